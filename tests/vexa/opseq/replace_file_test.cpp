// Channel-file editing across the cursor window: zero, connect, flat line,
// offset, replacement under simulated lines; the target replaced in one step.
#include "opseq_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"

#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/replace_file.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"

namespace {

class Replace : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    std::memcpy(&sim_saved_, &Sim, sizeof Sim);
    // The main plot shows the raw data from point 0, one point per column.
    Win.X_View = 3;
    Win.X_Data_Init = 0;
    Dsp.Pts_Pxl[3] = 1.0;
    WinActiveChannelMake(0);
    wcscpy(Dsp.TFlnm[0], L"chan.bin");
    // The view-building slot counts as busy: no builder starts behind the test.
    view_slot_ = Mti.FuncThread_Stat[0];
    Mti.FuncThread_Stat[0] = 1;
  }
  void TearDown() override {
    std::memcpy(&Sim, &sim_saved_, sizeof Sim);
    Mti.FuncThread_Stat[0] = view_slot_;
    OpseqTest::TearDown();
  }
  void Cursor(LONG centre, LONG half) {
    Win.X_Cursor = centre;
    Win.CW_X_Width = half;
  }
  static float Line(const std::vector<float> &v, int a, int b, int p) {
    return (float)(v[(size_t)a] + (double)(p - a) * ((double)v[(size_t)b] - v[(size_t)a]) / (double)(b - a));
  }
  SIMDEF sim_saved_;
  BOOL view_slot_ = 0;
};

std::vector<float> Wiggle(int n) {
  std::vector<float> v((size_t)n);
  for (int i = 0; i < n; ++i) v[(size_t)i] = (float)(i % 7) * 1.5f + (float)i * 0.01f;
  return v;
}

TEST_F(Replace, ZeroAndConnectAcrossTheCursorWindow) {
  const auto in = Wiggle(1000);
  WriteFloats("chan.bin", in);
  Cursor(110, 10);
  Answer({IDYES}); // overwrite channel 0's file
  ASSERT_TRUE(CnvReplaceFile(0, 0, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  std::vector<float> got = ReadFloats("chan.bin");
  for (int p = 0; p < 1000; ++p) EXPECT_EQ(got[(size_t)p], (p >= 100 && p <= 120) ? 0.0f : in[(size_t)p]) << p;
  WriteFloats("chan.bin", in);
  Answer({IDYES, IDYES}); // overwrite; connect the end points
  ASSERT_TRUE(CnvReplaceFile(0, 1, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  got = ReadFloats("chan.bin");
  for (int p = 0; p < 1000; ++p)
    EXPECT_FLOAT_EQ(got[(size_t)p], (p >= 100 && p <= 120) ? Line(in, 100, 120, p) : in[(size_t)p]) << p;
  EXPECT_EQ(Files(), (std::vector<std::string>{"chan.bin"}));
}

TEST_F(Replace, FlatLineIntoANewFileThatTheChannelShows) {
  WriteFloats("chan.bin", Wiggle(300));
  Cursor(50, 5);
  // Cursor height: my = -Y_Data_Sz * Mult / 10, by = Y_Scr_Bot + my * OffSet.
  Win.Y_Data_Sz = 200;
  Win.Y_Scr_Bot = 250;
  Win.ToolBar_YOffSet = 20;
  Win.Y_Cursor = 120;
  Dsp.Mult[0] = 1.0;
  Dsp.OffSet[0] = 0.5;
  Dsp.Dig_Stat[0] = FALSE;
  const double my = -200.0 / 10.0, by = 250.0 + my * 0.5, value = (120.0 - 20.0 - by) / my;
  Answer({IDNO, IDNO}); // a new "m" file; flat line at the cursor
  ASSERT_TRUE(CnvReplaceFile(0, 1, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[0]), L"chan.binm");
  std::vector<float> got = ReadFloats("chan.binm");
  EXPECT_EQ(got[44], Wiggle(300)[44]);
  for (int p = 45; p <= 55; ++p) EXPECT_FLOAT_EQ(got[(size_t)p], (float)value);
  EXPECT_EQ(ReadFloats("chan.bin"), Wiggle(300));
  // A second time the "m" file exists: refusing to overwrite it changes nothing.
  wcscpy(Dsp.TFlnm[0], L"chan.bin");
  Answer({IDNO, IDNO});
  EXPECT_FALSE(CnvReplaceFile(0, 1, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"chan.bin", "chan.binm"}));
}

TEST_F(Replace, CancelsAndANarrowWindowLeaveEverythingAlone) {
  WriteFloats("chan.bin", Wiggle(100));
  Cursor(50, 0);
  Answer({IDYES});
  EXPECT_FALSE(CnvReplaceFile(0, 0, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  Cursor(50, 5);
  Answer({IDCANCEL});
  EXPECT_FALSE(CnvReplaceFile(0, 0, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  Answer({IDYES, IDCANCEL});
  EXPECT_FALSE(CnvReplaceFile(0, 1, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  EXPECT_EQ(ReadFloats("chan.bin"), Wiggle(100));
  EXPECT_EQ(Files(), (std::vector<std::string>{"chan.bin"})); // no scratch file left
}

TEST_F(Replace, ScriptFormsOverSequences) {
  const auto in = Wiggle(500);
  struct Case {
    const char *what;
    short cmd;
    LONG seg_no, seq_sz, lo, hi;
  };
  const std::vector<Case> cases = {
      {"zero a window in five sequences", 0, 5, 100, 10, 20},
      {"connect a window in every sequence", 1, -1, 100, 10, 20},
      {"one window without sequences", 1, 1, 0, 10, 20},
      {"whole sequences joined", 1, 5, 100, -1, 200},
      {"a one-point section keeps its value", 1, 1, 0, 30, 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", in);
    ASSERT_TRUE(CnvReplaceFile(1, c.cmd, 0, Name(L"in.bin"), Name(L"out.bin"), c.seg_no, c.seq_sz, c.lo, c.hi, FALSE));
    std::vector<float> got = ReadFloats("out.bin");
    ASSERT_EQ(got.size(), in.size());
    for (int p = 0; p < 500; ++p) {
      float expect = in[(size_t)p];
      if (std::string(c.what) == "whole sequences joined") {
        const int s = p / 100;
        if (s < 4) expect = Line(in, 100 * s, 100 * s + 100, p);
      } else {
        const int seq = c.seq_sz > 0 ? c.seq_sz : 500;
        const int s = p / seq, q = p % seq;
        if (q >= c.lo && q <= c.hi) expect = c.cmd == 0 ? 0.0f : (c.lo == c.hi ? in[(size_t)p] : Line(in, s * seq + c.lo, s * seq + c.hi, p));
      }
      EXPECT_FLOAT_EQ(got[(size_t)p], expect) << p;
    }
  }
  // Refusals of the script form.
  EXPECT_FALSE(CnvReplaceFile(1, 1, 0, Name(L"in.bin"), Name(L"out.bin"), 1, 0, 400, 600, FALSE));
  EXPECT_FALSE(CnvReplaceFile(1, 1, 0, Name(L"in.bin"), Name(L"out.bin"), -1, 0, 1, 2, FALSE));
  EXPECT_FALSE(CnvReplaceFile(1, 1, 0, Name(L"missing.bin"), Name(L"out.bin"), 1, 0, 1, 2, FALSE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
}

TEST_F(Replace, OffsetToTheCursorWindowMean) {
  std::vector<float> in(200, 2.5f);
  for (int p = 0; p < 200; p += 2) in[(size_t)p] = 3.5f;
  WriteFloats("chan.bin", in);
  Cursor(100, 5); // points 95..105: five of 3.5 and six of 2.5
  const double mean = (5 * 3.5 + 6 * 2.5) / 11.0;
  Answer({IDYES, IDNO}); // overwrite; offset every value
  ASSERT_TRUE(CnvReplaceFile(0, 2, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE));
  EXPECT_FLOAT_EQ(Cnv.OffSet_FAry[0], (float)-mean);
  std::vector<float> got = ReadFloats("chan.bin");
  for (int p = 0; p < 200; ++p) EXPECT_FLOAT_EQ(got[(size_t)p], in[(size_t)p] + (float)-mean);
  EXPECT_EQ(Files(), (std::vector<std::string>{"chan.bin"}));
}

BOOL SimLines(TCHAR *name, short, BOOL) {
  std::vector<float> v(100, 0.0f);
  for (int p = 20; p < 30; ++p) v[(size_t)p] = 1.0f;
  for (int p = 60; p < 65; ++p) v[(size_t)p] = 2.0f;
  FILE *f = _wfopen(name, L"wb");
  std::fwrite(v.data(), 4, v.size(), f);
  std::fclose(f);
  return TRUE;
}

TEST_F(Replace, SectionsUnderTheSimulatedLines) {
  WriteFloats("chan.bin", Wiggle(100));
  EXPECT_FALSE(CnvReplaceFile(0, 3, 2, nullptr, nullptr, 1024, 0, 0, 0, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SIMULATED SPECTRUM NOT AVAILABLE"), 1);
  OpsLinks.SimFIWriteBin = SimLines;
  Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
  Answer({IDYES, IDCANCEL, IDNO}); // overwrite; zero the sections; all lines
  ASSERT_TRUE(CnvReplaceFile(0, 3, 2, nullptr, nullptr, 1024, 0, 0, 0, TRUE));
  std::vector<float> got = ReadFloats("chan.bin");
  for (int p = 0; p < 100; ++p) {
    // A section runs from the first point above 0 to the first point back at 0.
    const bool zeroed = (p >= 20 && p <= 30) || (p >= 60 && p <= 65);
    EXPECT_EQ(got[(size_t)p], zeroed ? 0.0f : Wiggle(100)[(size_t)p]) << p;
  }
  EXPECT_EQ(std::wstring(Sim.FI_BinFlnm), L"Sim__Tmp.bin");
  EXPECT_EQ(Files(), (std::vector<std::string>{"chan.bin"}));
}


// An input that holds no point, is no data file, or changes while it is read
// gives no file: the existing output stays as it was, no scratch file is
// left, and a warning names the input and the cause.
TEST_F(Replace, InputsThatGiveNoResultReplaceNothing) {
  for (const BadInput &k : BadInputs()) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove_all("in.bin");
    WriteFloats("out.bin", {9, 8, 7});
    MakeBadInput(k, "in.bin", Wiggle(100));
    boxes_.clear();
    EXPECT_FALSE(CnvReplaceFile(1, 1, 0, Name(L"in.bin"), Name(L"out.bin"), 1, 0, 10, 20, FALSE));
    EXPECT_EQ(NamedBoxes(k, "in.bin"), 1) << "no warning naming the input and the cause";
    EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{9, 8, 7}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"})) << "no scratch file left";
    ChangeAtCheck("", Change::kNone);
  }
}

} // namespace
