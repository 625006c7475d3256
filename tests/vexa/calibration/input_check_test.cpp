// Every input of the calibrations that write a result, checked from its open
// to the result: an input grown, cut or rewritten in place while it was read
// (changed at its check, as another program would), or one that is a FIFO or
// a folder, gives no result; the older output stays byte for byte and a
// warning names the input.
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "support/input_change.h"
#include "support/special_files.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/calibration/marker_files.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/peak_find.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

namespace fs = std::filesystem;

// One calibration: what it reads, what it writes, how its inputs are made
// and how it runs. A run that succeeds on good inputs asks `answers`.
struct CalRun {
  const char *what;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::function<void()> prepare;
  std::function<bool()> run;
  std::vector<int> answers;
  bool in_place = false;  // the output grows in place as the run goes (the peak finder)
};

std::string Lines(std::initializer_list<long> v) {
  std::ostringstream s;
  for (long x : v) s << x << "\n";
  return s.str();
}

// The signal "Ramp" of the jump-point and marker writers: steps of 5 every
// 10 points.
void WriteRamp() {
  std::vector<float> v(200);
  for (int i = 0; i < 200; i++) v[(size_t)i] = (float)(i % 20 < 10 ? 0 : 5);
  TestFiles::WriteFloats("Ramp", v);
  wcscpy(Cnl.C_MkFlnm, L"Ramp");
}

std::vector<CalRun> Runs() {
  using F = TestFiles;
  const std::string wave = "100.0\n100.1\n-103.0\n103.1\n103.2\n107.0\n107.1\n100.2\n100.2\n100.2\n100.3\n";
  return {
      {"marker-spline linearization", {"PmtF", "Mks"}, {"PmtFl"},
       [] {
         std::vector<float> s(2000);
         for (int i = 0; i < 2000; i++) s[(size_t)i] = (float)(1.0 + 0.001 * i);
         F::WriteFloats("PmtF", s);
         F::WriteText("Mks", Lines({100, 300, 500, 700, 900, 1100, 1300}));
         wcscpy(Cnl.L_InFlnm, L"PmtF");
         wcscpy(Cnl.L_OutFlnm, L"PmtFl");
         Cnl.Mks_UPts = 0;
         Cnl.L_Init_Mk = Cnl.L_Fin_Mk = 0;
         Cnl.L_NearMk_Stat = 0;
         Dsp.Fsr = 20.0;
         Dsp.Pts_FSR = 10;
         Dsp.Frq_Stp[3] = 2.0;
       },
       [] { return CsF2ISetup() == 1; }},
      {"ramp jump points", {"Ramp"}, {"Mks"}, WriteRamp,
       [] { return JumpPointFind(0, 0) == TRUE; }},
      {"TTL transitions", {"Ramp"}, {"Mks"}, WriteRamp,
       [] { return JumpPointFind(0, 4) == TRUE; }},
      {"threshold markers", {"Ramp"}, {"Mks"}, WriteRamp,
       [] { return CreateXYMarkerFile() == TRUE; }},
      {"wavemeter-log jump points", {"Wave.dat"}, {"Mks"}, [wave] { F::WriteText("Wave.dat", wave); },
       [] { return JumpPointFind(0, 1) == TRUE; }, {IDYES}},
      {"transmission points", {"Wave.dat"}, {"Mks"}, [wave] { F::WriteText("Wave.dat", wave); },
       [] { return JumpPointFind(0, 5) == TRUE; }},
      {"wavemeter read-error repair", {"Wave.dat"}, {"Wave.datF"}, [wave] { F::WriteText("Wave.dat", wave); },
       [] { return JumpPointFind(0, 2) == TRUE; }},
      {"wavemeter repeat repair", {"Wave.dat"}, {"Wave.datF"}, [wave] { F::WriteText("Wave.dat", wave); },
       [] { return JumpPointFind(0, 3) == TRUE; }},
      {"wavemeter section repair, first section", {"Wave.dat"}, {"Wave.datF"},
       [wave] {
         F::WriteText("Wave.dat", wave);
         Aom.Asychron_Stat = 1;
         Aom.THz_MkLimLo_ULVal = 0;
         Aom.THz_MkLimHi_ULVal = 5;
       },
       [] { return JumpPointFind(0, 6) == TRUE; }},
      {"wavemeter section repair, appended section", {"Wave.dat"}, {"Wave.datF"},
       [wave] {
         F::WriteText("Wave.dat", wave);
         Aom.Asychron_Stat = 1;
         Aom.THz_MkLimLo_ULVal = 5;
         Aom.THz_MkLimHi_ULVal = 9;
       },
       [] { return JumpPointFind(0, 6) == TRUE; }},
      {"frequency and value at the markers", {"Chn", "Mks"}, {"FrqItn.dat"},
       [] {
         F::WriteFloats("Chn", {1.5f, 2.5f, 3.5f, 4.5f});
         F::WriteText("Mks", Lines({1, 3}));
         wcscpy(Dsp.TFlnm[2], L"Chn");
       },
       [] { return ManMks2FrqItnFile(2) == TRUE; }},
      {"AOM demodulation", {"Sig", "Ref"}, {"Out", "Out1"},
       [] {
         std::vector<float> ref(500);
         for (int t = 0; t < 500; t++) ref[(size_t)t] = (t / 7) % 2 ? 0.0f : -0.8f;
         F::WriteFloats("Sig", std::vector<float>(500, 2.0f));
         F::WriteFloats("Ref", ref);
         wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[0]], L"Sig");
         wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[5]], L"Ref");
         wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[4]], L"Out");
       },
       [] { return DemodProc(0, 0, 0) == TRUE; }, {IDYES}},
      {"AOM calibration", {"Data", "Ramp", "Err1", "Err1b", "Mk", "Mks"}, {"Out"}, [] { AomSweeps::Write(); },
       [] { return AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE) == TRUE; }},
      {"peak finding", {"Trace"}, {"Mks"},
       [] {
         std::vector<float> t(200, 0.0f);
         t[50] = 10.0f;
         F::WriteFloats("Trace", t);
         wcscpy(Cnl.C_MkFlnm, L"Trace");
         Cnl.C_Ave_Pts = 1;
       },
       [] { return PeakFindHWHM(0) == TRUE; }, {IDYES}, true},
  };
}

struct Kind {
  const char *what;
  InputChange change;  // kNone: `special` stands under the input's name
  SpecialFile special;
};

const Kind kKinds[] = {{"grown while read", InputChange::kGrown, SpecialFile::kMissing},
                       {"cut while read", InputChange::kCut, SpecialFile::kMissing},
                       {"rewritten in place while read", InputChange::kRewritten, SpecialFile::kMissing},
                       {"rewritten in place while read, its modification time put back",
                        InputChange::kRewrittenTimeKept, SpecialFile::kMissing},
                       {"a FIFO", InputChange::kNone, SpecialFile::kFifo},
                       {"a folder", InputChange::kNone, SpecialFile::kFolder}};

class CalInputCheckTest : public CalTest {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    wcscpy(Cnl.C_PosFlnm, L"Mks");
    wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
    Cnl.C_Jump_Diff = 0.5;
    Cnl.C_Ave_Pts = 1;
    Cnl.C_Intv_Pts = 0;
  }
  void TearDown() override {
    ChangeInputAtCheck("", InputChange::kNone);
    CalTest::TearDown();
  }
  static void Clear() {
    for (auto &e : fs::directory_iterator(".")) fs::remove_all(e.path());
    ClearBoxes();
  }
  static bool Named(const std::string &input, const std::wstring &cause) {
    const std::wstring bracketed = L"[" + std::wstring(input.begin(), input.end()) + L"]";
    for (const auto &b : Boxes())
      if (b.text.find(bracketed) != std::wstring::npos && b.text.find(cause) != std::wstring::npos) return true;
    return false;
  }
};

TEST_F(CalInputCheckTest, AnInputChangedOrNoRegularFileLeavesTheOutputAsItWas) {
  const std::string old_text = "OLD OUTPUT\n";
  for (const CalRun &r : Runs()) {
    SCOPED_TRACE(r.what);
    // The calibration succeeds on good inputs and writes a new output.
    Clear();
    r.prepare();
    for (const auto &o : r.outputs) WriteText(o, old_text);
    answers_.assign(r.answers.begin(), r.answers.end());
    ASSERT_TRUE(r.run());
    EXPECT_NE(ReadText(r.outputs[0]), old_text);
    answers_.clear();
    for (const std::string &input : r.inputs) {
      for (const Kind &k : kKinds) {
        SCOPED_TRACE(input + " " + k.what);
        Clear();
        r.prepare();
        for (const auto &o : r.outputs) WriteText(o, old_text);
        if (k.change == InputChange::kNone) {
          fs::remove(input);
          MakeSpecialFile(k.special, input);
        } else {
          // A day old, so that a rewrite is seen however coarse the clock.
          fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours(24));
          ChangeInputAtCheck(input, k.change);
        }
        answers_.assign(r.answers.begin(), r.answers.end());
        EXPECT_FALSE(r.run());
        answers_.clear();
        ChangeInputAtCheck("", InputChange::kNone);
        EXPECT_TRUE(Named(input, k.change == InputChange::kNone ? L"" : L"CHANGED WHILE IT WAS READ"));
        if (!r.in_place) {
          for (const auto &o : r.outputs) EXPECT_EQ(ReadText(o), old_text) << o;
        }
        for (const auto &f : Files()) EXPECT_NE(f.rfind("__vx", 0), 0u) << f;
      }
    }
  }
  Clear();
}

// The text inputs whose contents set the calibration's records (the ramp
// table, the range of the wavemeter file, the marker positions): one changed
// while it was read is named, and the records stay as they were.
TEST_F(CalInputCheckTest, ATextInputChangedWhileReadSetsNothing) {
  struct Row {
    const char *what;
    std::string name, text;
    std::function<bool()> run;
    std::function<double()> record;  // a record the read would set
  } rows[] = {
      {"AOM ramp table", "AomRamp.dat",
       "RF 185.0 315.0 AVE 1 2 ROWS 3 25 A B C\n2.5 200.0 0\n4.0 250.0 0\n6.5 300.0 0\n",
       [] {
         Aom.RmpCal_Stat = 1;
         return AomRFCalib(&Aom.RmpVolt_pt, &Aom.RmpFrq_pt, &Aom.RmpV2F_pt) == TRUE;
       },
       [] { return (double)Aom.VO_Min; }},
      {"wavemeter range (phase 0)", "Wave.dat", "100.0 0\n101.0 1\n102.0 2\n103.0 3\n",
       [] {
         Aom.THz_LowerMk = 1;
         Aom.THz_UpperMk = 0;
         return THzLinearization(0, 0, TRUE) == TRUE;
       },
       [] { return Aom.THz_BegFrq; }},
      {"marker positions", "Mks", "100\n200\n300\n", [] { return CsMkOpenRead(TRUE) == TRUE; },
       [] { return (double)Cnl.Mks_UPts; }},
  };
  for (const Row &r : rows) {
    for (const Kind &k : kKinds) {
      if (k.change == InputChange::kNone) continue;
      SCOPED_TRACE(std::string(r.what) + " " + k.what);
      Clear();
      WriteText(r.name, r.text);
      const double before = r.record();
      fs::last_write_time(r.name, fs::last_write_time(r.name) - std::chrono::hours(24));
      ChangeInputAtCheck(r.name, k.change);
      EXPECT_FALSE(r.run());
      ChangeInputAtCheck("", InputChange::kNone);
      EXPECT_TRUE(Named(r.name, L"CHANGED WHILE IT WAS READ"));
      EXPECT_EQ(r.record(), before);
    }
    // Read undisturbed, the file sets the record.
    Clear();
    WriteText(r.name, r.text);
    const double before = r.record();
    EXPECT_TRUE(r.run());
    EXPECT_NE(r.record(), before);
  }
}

} // namespace
