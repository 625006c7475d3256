// ASCII output of a channel: raw rows averaged over groups, view rows of the
// shown reduced view, and simulation columns written through the link.
#include "opseq_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include <fstream>

#include "support/readback_values.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/views.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/sim.h"

namespace {

class AsciiOut : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    std::memcpy(&sim_saved_, &Sim, sizeof Sim);
    Dsp.Init_FrqAbs = 1000.0;
    Dsp.Frq_Stp[3] = 0.5;
  }
  void TearDown() override {
    std::memcpy(&Sim, &sim_saved_, sizeof Sim);
    OpseqTest::TearDown();
  }
  static std::string Text(const std::string &name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  static std::string Raw(double f, double v, std::vector<double> sims = {}) {
    char row[200];
    // The frequency in eight decimals, the values in seven digits of the
    // exponent.
    std::snprintf(row, sizeof row, "%-16.8lf %-16.6e ", f, v);
    std::string s = row;
    for (double x : sims) {
      std::snprintf(row, sizeof row, "%-16.6e ", x);
      s += row;
    }
    return s + "\n";
  }
  SIMDEF sim_saved_;
};

TEST_F(AsciiOut, RawRowsAveragedOverGroupsWithoutQuestions) {
  WriteFloats("in.bin", Ramp(95, 1.0f, 2.0f));
  Cnv.AvePts_LAry[0] = 10;
  ASSERT_TRUE(OSIFile(0, -1, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 1, FALSE, FALSE));
  std::string expect;
  for (int g = 0; g < 9; ++g) {
    double fs = 0.0, vs = 0.0;
    for (int p = 10 * g; p < 10 * g + 10; ++p) {
      fs += p * 0.5;
      vs += 1.0 + 2.0 * p;
    }
    expect += Raw(1000.0 + fs / 10, vs / 10);
  }
  EXPECT_EQ(Text("out.txt"), expect);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AsciiOut, ScaledRowsOfTheMarkedRange) {
  WriteFloats("in.bin", Ramp(300));
  wcscpy(Dsp.TFlnm[2], L"other.bin");
  Dsp.Mult[2] = 2.0;
  Dsp.OffSet[2] = 1.0;
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 100;
  Win.Mark_LAry[0][1] = 200;
  Answer({IDYES}); // display scale and offset
  ASSERT_TRUE(OSIFile(0, 2, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 3, FALSE, FALSE));
  std::string expect;
  for (int p = 100; p < 200; ++p) expect += Raw(1000.0 + p * 0.5, (p + 1.0) * 2.0);
  EXPECT_EQ(Text("out.txt"), expect);
  // No channel with a dialog call: nothing written, the input kept.
  EXPECT_FALSE(OSIFile(0, -1, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
}

TEST_F(AsciiOut, ViewRowsOfTheShownView) {
  WriteFloats("in.bin", Ramp(40));
  wcscpy(Dsp.TFlnm[1], L"in.bin");
  Dsp.Dsp_Stat[1] = TRUE;
  Win.X_View = 1;
  Dsp.Frq_Stp[1] = 5.0; // ten raw points per view point
  float view[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  EnterCriticalSection(DisplayViewLock());
  float *saved = Dsp.Fl_Pt[1][1];
  const ULONG saved_n = DisplayViewPoints[1][1];
  Dsp.Fl_Pt[1][1] = view;
  DisplayViewPoints[1][1] = 4;
  LeaveCriticalSection(DisplayViewLock());
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 10;
  Win.Mark_LAry[0][1] = 30;
  Answer({IDNO, IDYES}); // original data; the shown view
  const BOOL ok = OSIFile(0, 1, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 0, FALSE, FALSE);
  EnterCriticalSection(DisplayViewLock());
  Dsp.Fl_Pt[1][1] = saved;
  DisplayViewPoints[1][1] = saved_n;
  LeaveCriticalSection(DisplayViewLock());
  ASSERT_TRUE(ok);
  // Raw points 10 to 30 are 5 to 15 in frequency: view points 1, 2 and 3.
  EXPECT_EQ(Text("out.txt"), "1005.00000000 2.500000e+00\n1010.00000000 3.500000e+00\n1015.00000000 4.500000e+00\n");
}

// Every value of a channel, whatever its size, comes back through the column
// reader (the GA scoring and the ASCII tables read so) within a relative
// 1e-6 and never as 0 (before, the twelve decimals of the value column turned
// a value below 5e-13 into 0); the frequency of the axis as its eight
// decimals hold it.
TEST_F(AsciiOut, EveryValueComesBackWithinItsDigits) {
  std::vector<float> v;
  for (double x : ReadBackValues()) v.push_back((float)x);
  WriteFloats("in.bin", v);
  Dsp.Init_FrqAbs = 12345.678901234567;
  Dsp.Frq_Stp[3] = 0.1;
  Cnv.AvePts_LAry[0] = 1;
  ASSERT_TRUE(OSIFile(0, -1, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 1, FALSE, FALSE));
  double *frq = nullptr;
  float *val = nullptr;
  ULONG nf = 0, nv = 0;
  ASSERT_TRUE(ManAsciiFileRead(L"out.txt", 1, nullptr, nullptr, &frq, &nf, FALSE));
  ASSERT_TRUE(ManAsciiFileRead(L"out.txt", 2, nullptr, &val, nullptr, &nv, FALSE));
  ASSERT_EQ(nf, v.size());
  ASSERT_EQ(nv, v.size());
  for (size_t p = 0; p < v.size(); ++p) {
    char f[80];
    std::snprintf(f, sizeof f, "%-16.8lf", Dsp.Init_FrqAbs + (double)p * 0.1 / 1.0);
    EXPECT_EQ(frq[p], std::strtod(f, nullptr)) << p;
    if (v[p] == 0.0f) {
      EXPECT_EQ(val[p], 0.0f) << p;
    } else {
      EXPECT_NE(val[p], 0.0f) << p;
      EXPECT_LE(std::fabs((double)val[p] - v[p]), 1e-6 * std::fabs((double)v[p])) << p;
    }
  }
  DFree1Dim(&frq);
  FFree1Dim(&val);
}

BOOL SimStandIn(TCHAR *name, short set, BOOL) {
  std::vector<float> v(20, (float)(set + 1) * 10.0f);
  FILE *f = _wfopen(name, L"wb");
  if (!f) return FALSE;
  std::fwrite(v.data(), 4, v.size(), f);
  std::fclose(f);
  return TRUE;
}

TEST_F(AsciiOut, SimulationColumnsInSetOrderAndTheirScratchFilesGo) {
  WriteFloats("in.bin", Ramp(20));
  Sim.Dsp_Stat[1] = TRUE;
  Sim.Dsp_Assoc_Chn[1] = 9;
  Sim.Dsp_Stat[4] = TRUE;
  Sim.Dsp_Assoc_Chn[4] = 3;
  Sim.Dsp_Stat[5] = TRUE;
  Sim.Dsp_Assoc_Chn[5] = 0; // another channel: no column
  Answer({IDNO, IDYES}); // original data; with the simulations
  EXPECT_FALSE(OSIFile(0, 3, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SIMULATED SPECTRUM NOT AVAILABLE"), 1);
  OpsLinks.SimFIWriteBin = SimStandIn;
  Cnv.AvePts_LAry[0] = 2;
  Answer({IDNO, IDYES});
  ASSERT_TRUE(OSIFile(0, 3, OSI_ASCII_OUT, Name(L"in.bin"), Name(L"out.txt"), 0, FALSE, FALSE));
  std::string expect;
  for (int g = 0; g < 10; ++g) expect += Raw(1000.0 + (2 * g + 0.5) * 0.5, 2 * g + 0.5, {20.0, 50.0});
  EXPECT_EQ(Text("out.txt"), expect);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.txt"}));
}

} // namespace
