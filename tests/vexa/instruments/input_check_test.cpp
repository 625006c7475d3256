// Every input of the imports and conversions, as another program could leave
// it: a FIFO or a folder in its place, or cut, grown or rewritten in place
// while it was read. Each gives no result: the old outputs stay byte for
// byte, and a warning names the input and the cause.
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>

#include "instr_fixture.h"
#include "nc_fixtures.h"
#include "platform/msgbox.h"
#include "support/input_change.h"
#include "support/special_files.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/instruments/sensor_match.h"
#include "vexa/instruments/vaisala_log.h"
#include "vexa/records/cnv.h"
#include "vexa/records/mti.h"

namespace {

// One import or conversion: how its inputs are made, its run, the input
// spoiled, the outputs it would replace and the answers to its questions
// when the input opens (`answers`) or is refused at its open (`refused`).
struct Case {
  const char *what;
  std::function<void()> make;
  std::function<void()> run;
  std::string input;
  std::vector<std::string> outputs;
  std::vector<int> answers, refused;
};

class InputCheckTest : public InstrTest {
protected:
  void TearDown() override {
    ChangeInputAtCheck("", InputChange::kNone);
    InstrTest::TearDown();
  }
  static void Import(const wchar_t *name) {
    std::wcsncpy(Cnv.NetCdf_TFlnm, name, 199);
    Mti.FuncThread_Stat[1] = TRUE;
    EXPECT_EQ(NetCDFFileRead(), FALSE);
  }
  static std::vector<Case> Cases() {
    auto vaisala_series = [] {
      WriteLongs("Gage_EpochTime.dat", {101, 102});
      WriteLongs("Vaisala_EpochTime.dat", {101, 102});
      WriteFloats("Vaisala_Ta_deg_cel_float.dat", {20, 21});
      WriteFloats("Vaisala_Pa_Torr_float.dat", {700, 701});
      WriteFloats("Vaisala_h2o_PCM_float.dat", {1, 2});
    };
    // The run goes on to the later passes when only a group failed.
    auto match = [] { NetCDFFilePostProc(); };
    const std::vector<std::string> matched = {"Vaisala_Ta_deg_cel_floatC.dat", "Vaisala_Pa_Torr_floatC.dat",
                                              "Vaisala_h2o_PCM_floatC.dat"};
    // Weather station matched; the other passes skipped; FINISH.
    const std::vector<int> match_all = {IDYES, IDNO, IDNO, IDYES};
    return {
        {"FTMW conversion", [] { WriteBytes("scan.bin", KorvalScanBytes(100, 1.0, 2).b); },
         [] {
           std::wcscpy(Cnv.FTMW_In_Path, L"scan.bin");
           TCHAR kind[20];
           EXPECT_FALSE(CnvFTMWFileRead(kind, 2));
         },
         "scan.bin", {"MW"}, {IDYES}, {}},
        {"LeCroy conversion", [] { WriteBytes("C1.TRC", LecroyTraceBytes(std::vector<int16_t>(64, 300)).b); },
         [] {
           std::wcscpy(Cnv.FTMW_In_Path, L"C1.TRC");
           EXPECT_FALSE(CnvLecroyWaveformRead());
         },
         "C1.TRC", {"MW"}, {IDYES}, {}},
        {"weather-station log",
         [] { std::ofstream("wx.log", std::ios::binary) << "2015-06-01,12:34:56,0R2,Ta=23.6C,Ua=45.2P,Pa=999.9H\r\n"; },
         [] {
           TCHAR name[] = L"wx.log";
           EXPECT_FALSE(SimVaisalaExtract(name));
         },
         "wx.log", {"_Vaisala.txt"}, {}, {}},
        {"matching: time grid", vaisala_series, match, "Gage_EpochTime.dat",
         matched, match_all, {}},
        {"matching: epoch times", vaisala_series, match, "Vaisala_EpochTime.dat", matched, match_all, {IDYES}},
        {"matching: series", vaisala_series, match, "Vaisala_Pa_Torr_float.dat", matched, match_all, match_all},
        {"netCDF sensor import",
         [] { NcWriteSensor("THORLABS_1.nc", {7, 8}, {{"temperature_int", {21, 22}}, {"thorlabs_partial_pressure_h2o_magnus", {9, 1}}}); },
         [] { Import(L"THORLABS_1"); }, "THORLABS_1.nc",
         {"Thorlabs_EpochTime.dat", "Thorlabs_temperature_int.dat", "Thorlabs_partial_pressure_h2o_magnus.dat"}, {IDYES},
         {}},
        {"netCDF lidar import",
         [] { NcWriteLidar("GaGe_p.nc", {10, 11}, 5, [](int r, int i, int ch) { return r + 0.1 * i + 7 * ch; }); },
         [] { Import(L"GaGe_p"); }, "GaGe_p.nc", {"GaGe_EpochTime.dat", "SG100F", "BG100F"}, {IDYES, IDYES}, {}},
    };
  }
};

TEST_F(InputCheckTest, AnInputThatIsNoFileOrChangedWhileReadLeavesTheOutputs) {
  struct Spoil {
    const char *what;
    SpecialFile special;  // kMissing: a regular file, changed at its check
    InputChange change;
    std::wstring cause;
  };
  const std::vector<Spoil> spoils = {
      {"a FIFO", SpecialFile::kFifo, InputChange::kNone, L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"a folder", SpecialFile::kFolder, InputChange::kNone, L"IS A FOLDER, NOT A DATA FILE"},
      {"cut", SpecialFile::kMissing, InputChange::kCut, L"CHANGED WHILE IT WAS READ"},
      {"grown", SpecialFile::kMissing, InputChange::kGrown, L"CHANGED WHILE IT WAS READ"},
      {"rewritten in place", SpecialFile::kMissing, InputChange::kRewritten, L"CHANGED WHILE IT WAS READ"},
      {"rewritten in place, its modification time put back", SpecialFile::kMissing, InputChange::kRewrittenTimeKept,
       L"CHANGED WHILE IT WAS READ"}};
  for (const Case &c : Cases()) {
    for (const Spoil &s : spoils) {
      SCOPED_TRACE(std::string(c.what) + ", input " + s.what);
      c.make();
      for (const std::string &o : c.outputs) WriteBytes(o, {'o', 'l', 'd', ' ', 'o', 'u', 't'});
      if (s.change == InputChange::kNone) {
        std::filesystem::remove(c.input);
        MakeSpecialFile(s.special, c.input);
      } else {
        // A day old, so that a rewrite of the same length is seen by its time.
        std::filesystem::last_write_time(c.input, std::filesystem::last_write_time(c.input) - std::chrono::hours(24));
        ChangeInputAtCheck(c.input, s.change);
      }
      const std::vector<int> &answers = s.change == InputChange::kNone ? c.refused : c.answers;
      for (int a : answers) Answer({a});
      boxes_.clear();
      c.run();
      for (const std::string &o : c.outputs)
        EXPECT_EQ(ReadBytes(o), (std::vector<unsigned char>{'o', 'l', 'd', ' ', 'o', 'u', 't'})) << o;
      int named = 0;
      for (const QueuedBox &b : boxes_)
        named += b.caption == L"Warning" && b.text.find(L"[" + std::wstring(c.input.begin(), c.input.end()) + L"]") !=
                                                std::wstring::npos &&
                 b.text.find(s.cause) != std::wstring::npos;
      EXPECT_EQ(named, 1);
      ChangeInputAtCheck("", InputChange::kNone);
      std::filesystem::remove_all(c.input);
    }
  }
}

}  // namespace
