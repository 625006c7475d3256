// Wavemeter linearization, phases 0 to V, on synthetic scans of known
// frequency.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cal_fixture.h"
#include "support/file_size_limit.h"
#include "platform/msgbox.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"

namespace {

// Fixture that names the nine channel outputs Chn0 to Chn8, with channel 8 as the scan input and
// channel 7 as its output. It also clears the frequency file name, ThzState and Msg_ID, so no test
// sees a frequency file or outcome code left by another.
class WavemeterTest : public CalTest {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    for (int c = 0; c < 9; c++) swprintf(Cnv.Out_TFlnm[0][c], 200, L"Chn%d", c);
    wcscpy(Cnv.Out_TFlnm[0][8], L"Scan");     // "IN" (Radio_Chn[0] = 8)
    wcscpy(Cnv.Out_TFlnm[0][7], L"ScanOut");  // "OUT" (Radio_Chn[4] = 7)
    wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
    Frq_TFlnm[0] = 0;
    ThzState = THZSTATE{0.0, 0.0, 0.0, 0, 0, 0, 0};
    Msg_ID = 0;
  }
  // Writes one reading per line as "frequency index" with ten fixed decimals. For example, 100.5
  // at index 3 becomes "100.5000000000 3".
  static void WriteReadings(const std::vector<double> &r) {
    std::ostringstream s;
    s.precision(10);
    for (size_t i = 0; i < r.size(); i++) s << std::fixed << r[i] << " " << i << "\n";
    WriteText("Wave.dat", s.str());
  }
};

TEST_F(WavemeterTest, PhaseZeroTakesTheMarkedLines) {
  std::vector<double> r;
  for (int i = 0; i < 10; i++) r.push_back(100.0 + i);
  WriteReadings(r);
  Aom.THz_LowerMk = 2;
  Aom.THz_UpperMk = 0;
  ASSERT_TRUE(THzLinearization(0, 0, TRUE));
  EXPECT_DOUBLE_EQ(Aom.THz_BegFrq, 102.0);
  EXPECT_DOUBLE_EQ(Aom.THz_EndFrq, 109.0);
  EXPECT_EQ(Aom.THz_UpperMk, 10);
  EXPECT_EQ(Aom.THz_FrqTotPts, 8);
  EXPECT_TRUE(MsgHas(L"PHASE [  0] END:\n"));

  // Equal marks leave no interval between them.
  Aom.THz_LowerMk = Aom.THz_UpperMk = 3;
  EXPECT_FALSE(THzLinearization(0, 0, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"TOTAL NUMBER OF INTERVALS IS ZERO"), 1);
  ClearBoxes();
  wcscpy(Aom.WaveMeter_TFlnm, L"Missing.dat");
  // With the last argument FALSE the missing file fails with no box. With TRUE the same failure
  // shows a warning.
  EXPECT_FALSE(THzLinearization(0, 0, FALSE));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(THzLinearization(0, 0, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN ASCII WAVEMETER FRQ FILE [Missing.dat]"), 1);
  // A phase number with no phase behind it still returns TRUE.
  EXPECT_TRUE(THzLinearization(0, 9, TRUE));  // no such phase
}

// Files phase 0 cannot take a range from are refused with a message naming
// the line at fault, and the range members keep their values.
TEST_F(WavemeterTest, PhaseZeroRefusesFilesWithoutFiniteFrequencies) {
  struct Case {
    const char *what;
    std::string text;
    LONG lower, upper;
    const wchar_t *box;
  };
  const std::vector<Case> cases = {
      {"NaN readings", "nan 0\nnan 1\nnan 2\n", 0, 0,
       L"BEGIN FREQUENCY ON LINE [0] OF WAVEMETER FILE [Wave.dat] IS NOT A FINITE NUMBER:\n[nan 0]"},
      {"an infinite end", "100.5 0\n101.5 1\ninf 2\n", 0, 0,
       L"END FREQUENCY ON LINE [2] OF WAVEMETER FILE [Wave.dat] IS NOT A FINITE NUMBER:\n[inf 2]"},
      {"text only", "wavemeter log\nno readings here\n", 0, 0, L"BEGIN FREQUENCY ON LINE [0]"},
      {"a text line at the upper mark", "100.5 0\nlost\n102.5 2\n", 0, 1, L"END FREQUENCY ON LINE [1]"},
      {"an empty file", "", 0, 0, L"WAVEMETER FILE [Wave.dat] IS EMPTY"},
      {"an upper mark beyond the file", "100.5 0\n101.5 1\n", 0, 7,
       L"UPPER LINE MARK [7] LIES OUTSIDE THE [2] LINES OF WAVEMETER FILE [Wave.dat]"},
      {"a negative lower mark", "100.5 0\n101.5 1\n", -1, 0, L"LOWER LINE MARK [-1] LIES OUTSIDE THE [2] LINES"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoxes();
    WriteText("Wave.dat", c.text);
    Aom.THz_LowerMk = c.lower;
    Aom.THz_UpperMk = c.upper;
    Aom.THz_BegFrq = 11.0;
    Aom.THz_EndFrq = 22.0;
    Aom.THz_FrqTotPts = 33;
    // Each refusal must leave the range members with the values set just above.
    EXPECT_FALSE(THzLinearization(0, 0, TRUE));
    EXPECT_EQ(CountBoxes(L"Warning", c.box), 1);
    EXPECT_EQ(Aom.THz_BegFrq, 11.0);
    EXPECT_EQ(Aom.THz_EndFrq, 22.0);
    EXPECT_EQ(Aom.THz_UpperMk, c.upper);
    EXPECT_EQ(Aom.THz_FrqTotPts, 33);
  }
}

TEST_F(WavemeterTest, PhaseOneRefusesReadingsThatAreNotFinite) {
  WriteText("Wave.dat", "1000.0 0\n1000.5 1\nnan 2\n1001.5 3\n");
  WriteFloats("Scan", std::vector<float>(300, 1.0f));
  Aom.THz_BegFrq = 1000.0;
  Aom.THz_EndFrq = 1001.5;
  Aom.THz_ItnTotPts = 100;
  EXPECT_FALSE(THzLinearization(0, 1, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"WAVEMETER FILE [Wave.dat]\n\nREADING [2] (FREQUENCY, COLUMN 1) IS NOT A FINITE NUMBER"),
            1);
  EXPECT_FALSE(std::filesystem::exists("FRQ_FRQ"));
}

TEST_F(WavemeterTest, PhaseOneIntervalSizeFromTheFileSizes) {
  std::vector<double> r;
  for (int i = 0; i <= 10; i++) r.push_back(1000.0 + 0.5 * i);
  WriteReadings(r);
  // 11 readings close 10 intervals. 5120 scan points / 10 gives the 512 points per interval
  // expected below.
  WriteFloats("Scan", std::vector<float>(5120, 1.0f));
  Aom.THz_BegFrq = 1000.0;
  Aom.THz_EndFrq = 1005.0;
  struct Case {
    LONG given;
    std::initializer_list<int> answers;
  } cases[] = {{0, {IDYES}}, {500, {IDNO, IDYES}}};
  for (const Case &c : cases) {
    ClearBoxes();
    Aom.THz_ItnTotPts = c.given;
    Answer(c.answers);
    ASSERT_TRUE(THzLinearization(0, 1, TRUE));
    EXPECT_EQ(Aom.THz_ItnTotPts, 512);
    EXPECT_EQ(CountBoxes(L"Question", L"OPSEQ INTERVAL SIZE=[500] DIFFERENT FROM CALC SIZE=[512]"), c.given ? 1 : 0);
  }
  // Every reading used: marks 0 and 10, ten intervals of 512 points; the
  // last interval, which no reading closes, holds the last reading's offset.
  EXPECT_EQ(Aom.THz_LowerMk, 0);
  EXPECT_EQ(Aom.THz_UpperMk, 10);
  std::vector<float> f = ReadFloats("FRQ_FRQ");
  ASSERT_EQ(f.size(), 10u * 512u);
  // The offset rises 0.5 per 512 points. For example, t = 97 gives 0.5 × 97 / 512 ≈ 0.0947.
  for (int t = 0; t < 9 * 512; t += 97) EXPECT_NEAR(f[(size_t)t], 0.5 * t / 512.0, 1e-4) << t;
  // 4.5 is the last reading, 1004.5, minus the first, 1000.
  for (int t = 9 * 512; t < 10 * 512; t++) EXPECT_NEAR(f[(size_t)t], 4.5, 1e-5);
  // 4608 = 9 × 512, the points covered by the nine intervals that a later reading closes.
  EXPECT_TRUE(MsgHas(L"INTP ERRS [511] IN TIME WIN=[0 - 4608]"));
  EXPECT_DOUBLE_EQ(ThzState.Beg_Frq, 1000.0);
  EXPECT_NEAR(ThzState.End_Frq, 1004.5, 1e-9);
  EXPECT_EQ(Aom.THz_In_USz, 9u * 512u);
}

TEST_F(WavemeterTest, PhaseOneDownwardScanAndRefusedRange) {
  std::vector<double> r;
  // Readings fall 0.5 per reading from 1000 to 995.
  for (int i = 0; i <= 10; i++) r.push_back(1000.0 - 0.5 * i);
  WriteReadings(r);
  // 1000 scan points in intervals of 100.
  WriteFloats("Scan", std::vector<float>(1000, 1.0f));
  Aom.THz_BegFrq = 1000.0;
  Aom.THz_EndFrq = 995.0;
  Aom.THz_ItnTotPts = 100;
  Answer({IDNO});
  EXPECT_FALSE(THzLinearization(0, 1, TRUE));
  EXPECT_EQ(Msg_ID, IDNO);
  // The offsets are positive. Point 500 lies five intervals in, so its offset is 1000 - 997.5 =
  // 2.5.
  std::vector<float> f = ReadFloats("FRQ_FRQ");  // written before the question
  ASSERT_EQ(f.size(), 1000u);
  EXPECT_NEAR(f[500], 2.5, 1e-5);  // positive offsets growing along the scan
  EXPECT_DOUBLE_EQ(ThzState.Beg_Frq, 1000.0);
  // 995.5 = 1000 - 9 × 0.5, the reading that closes the ninth interval.
  EXPECT_NEAR(ThzState.End_Frq, 995.5, 1e-9);
}

TEST_F(WavemeterTest, PhaseOneVariantARefusals) {
  WriteReadings(std::vector<double>(1000, 500.0));
  WriteFloats("Scan", std::vector<float>(1001, 1.0f));
  // With Asychron_Stat = 1 the wavemeter file must hold one reading per scan point. 1000 readings
  // against 1001 points is refused, with outcome code 2.
  Aom.Asychron_Stat = 1;
  EXPECT_FALSE(THzLinearization(0, 1, TRUE));
  EXPECT_EQ(CountBoxes(L"Info", L"FILE LENGTHS OF WAVEMETER [1000] & ITN FILES [1001] SHOULD BE THE SAME"), 1);
  EXPECT_EQ(Msg_ID, 2);
  // 600 to 400 is reversed. The next range, 0 to 1200, runs past both files, so the second case is
  // refused too and no frequency file appears.
  Aom.THz_MkLimLo_ULVal = 600;
  Aom.THz_MkLimHi_ULVal = 400;
  EXPECT_FALSE(THzLinearization(0, 1, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKED RANGE [600]-[400] IS EMPTY, REVERSED OR BEYOND"), 1);
  Aom.THz_MkLimLo_ULVal = 0;
  Aom.THz_MkLimHi_ULVal = 1200;
  EXPECT_FALSE(THzLinearization(0, 1, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKED RANGE [0]-[1200]"), 1);
  EXPECT_FALSE(Exists("FRQ_FRQ"));
}

// A scan of known frequency nu(t) with Lorentzian lines; the wavemeter
// holds its reading across a stretch (a mode hop) and then goes on.
struct KnownScan {
  // Nu(20000) = 15000 + 0.4 + 0.12 = 15000.52, so all four lines lie inside the scan.
  static constexpr int P = 20000;
  // The quadratic term makes the frequency step grow along the scan, so a fixed
  // points-per-frequency map would misplace the lines.
  static double Nu(double t) { return 15000.0 + 2e-5 * t + 3e-10 * t * t; }
  std::vector<double> lines{15000.05, 15000.15, 15000.30, 15000.45};
  // Half width of each line, in the frequency units of Nu.
  static constexpr double kWidth = 0.002;
  std::vector<float> Signal() const {
    std::vector<float> s(P);
    for (int t = 0; t < P; t++) {
      double v = 0.1;
      for (double l : lines) v += 1.0 / (1.0 + std::pow((Nu(t) - l) / kWidth, 2));
      s[(size_t)t] = (float)v;
    }
    return s;
  }
};

struct VariantCase {
  const char *name;
  BOOL one_per_point;
};

class WavemeterOracle : public WavemeterTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(WavemeterOracle, LinesLandOnTheirIndexAndHopsAreBlanked) {
  KnownScan scan;
  const bool per_point = GetParam().one_per_point;
  // The variant takes either one reading per scan point or one per 100 points.
  const int I = per_point ? 1 : 100;
  const int hop_lo = 8000, hop_hi = 9000;  // data points the wavemeter holds its value over
  std::vector<double> r;
  // With I = 100 the loop includes t = P, so 201 readings close 200 intervals. With I = 1 it stops
  // before P, giving 20000 readings, one per point.
  for (int t = 0; t <= KnownScan::P; t += I) {
    if (per_point && t == KnownScan::P) break;
    // Points 8000 to 8999 all report Nu(8000). The next reading, at 9000, jumps ahead.
    r.push_back(KnownScan::Nu(t >= hop_lo && t < hop_hi ? hop_lo : t));
  }
  WriteReadings(r);
  WriteFloats("Scan", scan.Signal());
  Aom.Asychron_Stat = per_point ? 1 : 0;
  Aom.THz_ItnTotPts = I;
  Aom.THz_MinResIntv = 1e-6;
  Aom.THz_OutFrqStp = 0.0005;
  ASSERT_TRUE(THzLinearization(0, 0, TRUE));
  EXPECT_DOUBLE_EQ(Aom.THz_BegFrq, 15000.0);
  Answer({IDYES});
  ASSERT_TRUE(THzLinearization(0, 1, TRUE));
  // The range of phase II: the data points of the readings used.
  Aom.THz_MkLimLo_ULVal = (ULONG)(Aom.THz_LowerMk * Aom.THz_ItnTotPts);
  Aom.THz_MkLimHi_ULVal = (ULONG)(Aom.THz_UpperMk * Aom.THz_ItnTotPts);
  ASSERT_TRUE(THzLinearization(0, 2, FALSE)) << Boxes().size();
  std::vector<float> out = ReadFloats("ScanOut");
  const double step = Aom.THz_OutFrqStp;
  // One output cell per step across the phase 0 range.
  ASSERT_EQ(out.size(), (size_t)std::lround((Aom.THz_EndFrq - Aom.THz_BegFrq) / step));
  for (double line : scan.lines) {
    long expect = std::lround((line - 15000.0) / step);
    // Looks for the largest value within ±10 cells of the expected index. It must be within one
    // cell.
    long best = expect - 10;
    for (long j = expect - 10; j <= expect + 10; j++)
      if (out[(size_t)j] > out[(size_t)best]) best = j;
    EXPECT_LE(std::labs(best - expect), 1) << "line " << line;
  }
  // The hop: offsets from the held reading up to the next one are blank.
  const double w_lo = KnownScan::Nu(hop_lo) - 15000.0, w_hi = KnownScan::Nu(hop_hi) - 15000.0;
  for (size_t c = 0; c < out.size(); c++) {
    const double g = c * step;
    if (g >= w_lo && g < w_hi) {
      EXPECT_EQ(out[c], 0.0f) << c;
    } else if (g > 0.01 && g < w_lo - 0.002) {
      EXPECT_GT(out[c], 0.05f) << c;
    }
  }
  EXPECT_TRUE(MsgHas(L"FROM MODE HOPS"));
}

INSTANTIATE_TEST_SUITE_P(Variants, WavemeterOracle,
                         ::testing::Values(VariantCase{"OneReadingPerInterval", FALSE},
                                           VariantCase{"OneReadingPerPoint", TRUE}),
                         [](const auto &info) { return std::string(info.param.name); });

// Fixture for a four-point scan whose frequency file FRQ_FRQ is given directly. The range 100 to
// 101 in steps of 0.01 gives 100 output cells.
class PhaseTwoTest : public WavemeterTest {
 protected:
  // Four points with the given frequencies, one reading per point.
  void FourPoints(const std::vector<float> &f) {
    WriteFloats("FRQ_FRQ", f);
    wcscpy(Frq_TFlnm, L"FRQ_FRQ");
    WriteFloats("Scan", {1.0f, 2.0f, 3.0f, 4.0f});
    WriteReadings({100.0, 100.1, 100.2, 100.3});
    Aom.Asychron_Stat = 1;
    Aom.THz_MkLimLo_ULVal = 0;
    Aom.THz_MkLimHi_ULVal = 4;
    Aom.THz_BegFrq = 100.0;
    Aom.THz_EndFrq = 101.0;
    Aom.THz_OutFrqStp = 0.01;
    Cnv.FFT_Win = 0.0f;  // no smoothing of the frequencies
  }
};

TEST_F(PhaseTwoTest, CoaddsWithinTheResolutionAndSizesTheOutput) {
  // 0.0005 and 0.0010 lie within 0.001 of their neighbours, and two of the four points are
  // co-added.
  FourPoints({0.0f, 0.0005f, 0.0010f, 0.0012f});
  Aom.THz_MinResIntv = 0.001;
  ASSERT_TRUE(THzLinearization(0, 2, FALSE));
  EXPECT_TRUE(MsgHas(L"FRQ SPACING COADDED PTS [2] OF [4]"));
  EXPECT_EQ(Aom.THz_Out_USz, 100u);
  EXPECT_EQ(ReadFloats("ScanOut").size(), 100u);
  // (100.996 - 100) / 0.01 = 99.6 and 100.4 both give 100 cells. 101.0051 gives 100.51, which
  // becomes 101 below.
  for (double end : {100.996, 101.004}) {
    Aom.THz_EndFrq = end;
    ASSERT_TRUE(THzLinearization(0, 2, FALSE));
    EXPECT_EQ(Aom.THz_Out_USz, 100u) << end;
  }
  Aom.THz_EndFrq = 101.0051;
  ASSERT_TRUE(THzLinearization(0, 2, FALSE));
  EXPECT_EQ(Aom.THz_Out_USz, 101u);
}

TEST_F(PhaseTwoTest, HalfCoveredCellIsTheMeanOfItsSubSamples) {
  FourPoints({0.0f, 0.1f, 0.2f, 0.305f});
  Aom.THz_MinResIntv = 1e-6;
  WriteFloats("Scan", {2.0f, 2.0f, 2.0f, 2.0f});
  Aom.THz_OutFrqStp = 0.01;
  ASSERT_TRUE(THzLinearization(0, 2, FALSE));
  std::vector<float> out = ReadFloats("ScanOut");
  // Cell 30 spans 0.300 .. 0.310; sub-samples 0.300 .. 0.305 are covered.
  EXPECT_NEAR(out[30], 2.0 * 6 / 10, 1e-6);
  // Cell 10 lies wholly within the covered frequencies. Cell 40 lies past the last frequency,
  // 0.305, and stays 0.
  EXPECT_NEAR(out[10], 2.0, 1e-6);
  EXPECT_EQ(out[40], 0.0f);
}

TEST_F(PhaseTwoTest, SizeMismatchKeepsTheOutcomeCode) {
  // Three frequencies for four scan points give a warning and a refusal. The outcome code set
  // before the call, 6, stays as it was.
  FourPoints({0.0f, 0.1f, 0.2f});
  Msg_ID = 6;
  EXPECT_FALSE(THzLinearization(0, 2, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FRQ FILE=[FRQ_FRQ] SZ=[3] != ITN INPUT FILE=[Scan] SZ=[4]\n\nCONTINUING"), 1);
  EXPECT_EQ(Msg_ID, 6);
}

TEST_F(PhaseTwoTest, DeclinedOverwriteIsNoSuccess) {
  FourPoints({0.0f, 0.1f, 0.2f, 0.3f});
  // An existing output that a No reply must keep and a Yes reply must overwrite.
  WriteFloats("ScanOut", {7.0f});
  Answer({IDNO});
  EXPECT_FALSE(THzLinearization(0, 2, TRUE));
  EXPECT_EQ(Msg_ID, IDNO);
  EXPECT_EQ(ReadFloats("ScanOut"), std::vector<float>{7.0f});
  Answer({IDYES});
  EXPECT_TRUE(THzLinearization(0, 2, TRUE));
  EXPECT_EQ(ReadFloats("ScanOut").size(), 100u);
}

TEST_F(PhaseTwoTest, ShortWavemeterFileFailsTheModeHopScan) {
  FourPoints({0.0f, 0.1f, 0.2f, 0.3f});
  // Three readings cannot cover four points at one reading per point. The phase fails with code 2
  // before any output is written.
  WriteReadings({100.0, 100.1, 100.2});
  EXPECT_FALSE(THzLinearization(0, 2, FALSE));
  EXPECT_EQ(Msg_ID, 2);
  EXPECT_FALSE(Exists("ScanOut"));
}

// Phase III over three sections of a scan with one reading per point.
class PhaseThreeTest : public WavemeterTest {
 protected:
  // Fixture with 3000 readings rising 1e-4 per point. MksRepeat positions 0, 1000, 2000 and 3000
  // cut three sections of 1000 points. Offsets 0 to 0.3 in steps of 0.001 make each output 300
  // cells.
  void SetUp() override {
    WavemeterTest::SetUp();
    std::vector<double> r;
    for (int t = 0; t < 3000; t++) r.push_back(15000.0 + 1e-4 * t);
    WriteReadings(r);
    WriteFloats("Scan", std::vector<float>(3000, 1.0f));
    WriteText("MksRepeat", "0\n1000\n2000\n3000\n");
    Aom.WaveMeter_Stat = 1;
    Aom.Asychron_Stat = 1;
    Aom.THz_BegFrq = 15000.0;
    Aom.THz_EndFrq = 15000.3;
    Aom.THz_OutFrqStp = 0.001;
    Aom.THz_MinResIntv = 1e-7;
    Aom.THz_FrqRangeMin = 0.0;
  }
};

TEST_F(PhaseThreeTest, EverySectionGetsItsOutputAndTheChannelsTakeThem) {
  Answer({IDNO, IDYES});  // no repair; the first section's range
  ASSERT_TRUE(THzLinearization(0, 3, FALSE));
  EXPECT_TRUE(MsgHas(L"   WAVEMETER   =[BURLEIGH]\n"));
  // The section outputs fill channels 0 to 2 in order. Channel 3 keeps its name, channel 7 gets
  // "ScanOut" back, and no per-section frequency file is left.
  for (const char *f : {"ScanOutl000", "ScanOutl001", "ScanOutl002"}) EXPECT_EQ(ReadFloats(f).size(), 300u) << f;
  EXPECT_STREQ(Cnv.Out_TFlnm[0][0], L"ScanOutl000");
  EXPECT_STREQ(Cnv.Out_TFlnm[0][2], L"ScanOutl002");
  EXPECT_STREQ(Cnv.Out_TFlnm[0][3], L"Chn3");
  EXPECT_STREQ(Cnv.Out_TFlnm[0][7], L"ScanOut");
  for (const char *f : {"FRQ_0_FRQ", "FRQ_1_FRQ", "FRQ_2_FRQ"}) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_EQ(ThzState.frqjmp_uset, 2u);
  // A section's output holds data only over the section's frequencies.
  std::vector<float> s1 = ReadFloats("ScanOutl001");
  // Section 1 covers points 1000 to 1999, offsets 0.1 to 0.1999, which are cells 100 to 199. Cell
  // 50 is therefore empty and cell 150 holds the signal 1.
  EXPECT_EQ(s1[50], 0.0f);
  EXPECT_NEAR(s1[150], 1.0f, 1e-5);
}

TEST_F(PhaseThreeTest, SkippedSectionIsDroppedAndTheNextTakesItsNumber) {
  Aom.THz_FrqRangeMin = 1000.0;  // every section's range is questioned
  // The replies are: No to the repair, Yes to section 0's range, No to section 1's, and Yes to
  // section 2's.
  Answer({IDNO, IDYES, IDNO, IDYES});
  ASSERT_TRUE(THzLinearization(0, 3, FALSE));
  EXPECT_TRUE(MsgHas(L"   PHASE IV ERROR:   SET   =[  1-  2]"));
  EXPECT_TRUE(Exists("ScanOutl000"));
  EXPECT_TRUE(Exists("ScanOutl001"));
  EXPECT_FALSE(Exists("ScanOutl002"));
  // The third section ran as number 1.
  std::vector<float> s1 = ReadFloats("ScanOutl001");
  // Cells 200 to 299 hold the third section's data, written under number 1.
  EXPECT_EQ(s1[150], 0.0f);
  EXPECT_NEAR(s1[250], 1.0f, 1e-5);
  EXPECT_STREQ(Cnv.Out_TFlnm[0][1], L"ScanOutl001");
  EXPECT_STREQ(Cnv.Out_TFlnm[0][2], L"Chn2");
}

TEST_F(PhaseThreeTest, AbortStopsAndRestoresTheOutputName) {
  // No to the repair, then Cancel on the first section's range.
  Answer({IDNO, IDCANCEL});
  EXPECT_FALSE(THzLinearization(0, 3, FALSE));
  EXPECT_EQ(Msg_ID, IDCANCEL);
  EXPECT_STREQ(Cnv.Out_TFlnm[0][7], L"ScanOut");
  EXPECT_STREQ(Cnv.Out_TFlnm[0][0], L"Chn0");
}

TEST_F(PhaseThreeTest, WavemeterKindAndNameChecks) {
  // The readings file is switched to one with a different name. The checks below show the name set
  // back to Wave.dat, HiFin_Stat and Asychron_Stat at 1, and the negative FFT_Win made positive.
  WriteReadings({15000.123, 15000.124});
  wcscpy(Aom.WaveMeter_TFlnm, L"WaveF.dat");
  WriteText("WaveF.dat", "1\n");
  WriteText("MksRepeat", "5\n");  // one position: no section
  Cnv.FFT_Win = -4.0f;
  Answer({IDNO, IDNO});  // asynchronous acquisition; no repair
  ASSERT_TRUE(THzLinearization(0, 3, FALSE));
  EXPECT_STREQ(Aom.WaveMeter_TFlnm, L"Wave.dat");
  EXPECT_EQ(CountBoxes(L"Warning", L"CHANGED ASCII WAVEMETER FILE NAME TO [Wave.dat]"), 1);
  EXPECT_EQ(Aom.HiFin_Stat, 1);
  EXPECT_EQ(Aom.Asychron_Stat, 1);
  EXPECT_FLOAT_EQ(Cnv.FFT_Win, 4.0f);
  EXPECT_TRUE(MsgHas(L"=[HIGH FINESSE]"));
}

TEST_F(PhaseThreeTest, MissingSectionFileIsRefused) {
  std::remove("MksRepeat");
  EXPECT_FALSE(THzLinearization(0, 3, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FILE POSITIONS IN [MksRepeat] OF REPEATED SECTIONS MUST BE DEFINED"), 1);
}

TEST_F(PhaseThreeTest, RepairedCopyIsUsedOnlyWhenEverySectionWasRepaired) {
  // One reading per interval of one point: the repair runs without asking.
  Aom.WaveMeter_Stat = 0;
  Aom.Asychron_Stat = 0;
  // Scan points 0 to 50 at one reading each.
  Aom.THz_ItnTotPts = 1;
  Aom.FSR_Scalar = 0.0;
  Aom.THz_OutFrqStp = 0.02;
  WriteText("MksRepeat", "0\n50\n");
  {
    // Under this limit the repair stops and the file name stays Wave.dat. The repair still sets
    // C_Jump_Diff to the output step and the zero FSR_Scalar to 1.
    FileSizeLimit limit(16);
    THzLinearization(0, 3, FALSE);
  }
  EXPECT_STREQ(Aom.WaveMeter_TFlnm, L"Wave.dat");
  EXPECT_TRUE(MsgHas(L"WAVEMETER REPAIR STOPPED"));
  EXPECT_DOUBLE_EQ(Cnl.C_Jump_Diff, 0.02);
  EXPECT_DOUBLE_EQ(Aom.FSR_Scalar, 1.0);
  // Without the limit, the repaired copy Wave.datF, with one line per point of the 50, becomes the
  // wavemeter file.
  THzLinearization(0, 3, FALSE);
  EXPECT_STREQ(Aom.WaveMeter_TFlnm, L"Wave.datF");
  const std::string copy = ReadText("Wave.datF");
  EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 50);
}

// Phase IV's length adjustment when only the markers place the section.
class PhaseFourTest : public WavemeterTest {
 protected:
  void SetUp() override {
    WavemeterTest::SetUp();
    wcscpy(Dsp.Abs_Units_TStr, L"GHz");
    // With 100 points per 250 FSR and 40 markers, the marker span is 10000 against a target of
    // 10500. The output is 10500 / 250 × 100 = 4200 points.
    Dsp.Fsr = 250.0;
    Dsp.Pts_FSR = 100;
    Cnl.Mks_UPts = 40;
    Aom.THz_BegFrq = 0.0;
    Aom.THz_EndFrq = 10500.0;
  }
};

TEST_F(PhaseFourTest, MarkerPlacementPadsBothEnds) {
  struct Case {
    int len;
    size_t tail_zeros;
  } cases[] = {{4000, 100}, {4150, 0}};
  for (const Case &c : cases) {
    WriteFloats("Scan", std::vector<float>((size_t)c.len, 3.0f));
    WriteFloats("ScanOutl000", std::vector<float>((size_t)c.len, 3.0f));
    Answer({IDYES, IDYES});  // the two in-place file operations
    ASSERT_TRUE(THzLinearization(0, 4, FALSE));
    std::vector<float> out = ReadFloats("ScanOutl000");
    // D1 = 40 x 250 = 10000: half of the missing 500 in whole FSRs goes in front.
    ASSERT_EQ(out.size(), 4200u) << c.len;
    EXPECT_EQ(out[99], 0.0f);
    EXPECT_EQ(out[100], 3.0f);
    EXPECT_EQ(out[4199], c.tail_zeros ? 0.0f : 3.0f);
    EXPECT_STREQ(Cnv.Out_TFlnm[0][7], L"ScanOutl000");
    // Puts back the output name that the phase replaced, so the next case starts like the first.
    wcscpy(Cnv.Out_TFlnm[0][7], L"ScanOut");
  }
}

TEST_F(PhaseFourTest, MarkerRouteLinearizesTheSectionAndPlacesIt) {
  std::vector<float> in(1000);
  // The values repeat 2.00 to 2.99 every 100 points, so the start and end of each interval can be
  // told apart.
  for (int i = 0; i < 1000; i++) in[(size_t)i] = 2.0f + (float)(i % 100) * 0.01f;
  WriteFloats("Scan", in);
  WriteText("Mks", "100\n200\n300\n400\n500\n600\n700\n800\n900\n");
  Aom.Marker_Stat = 1;
  Aom.THz_LowerMk = 0;
  Aom.THz_UpperMk = 10;
  Aom.THz_ItnTotPts = 100;  // the section: points 0 to 1000
  Dsp.Pts_FSR = 50;
  // Frequency step per point: 250 / 50 = 5.
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  Aom.THz_EndFrq = 2500.0;
  Answer({IDYES, IDYES});  // the two in-place file operations
  ASSERT_TRUE(THzLinearization(0, 4, FALSE));
  // Intervals 0-100 .. 700-800 (the last marker is not examined): 8 x 50
  // points; the span 8 x 250 = 2000 of a target 2500 puts one FSR in front
  // and the rest at the end: 500 points in all.
  std::vector<float> out = ReadFloats("ScanOutl000");
  ASSERT_EQ(out.size(), 500u);
  EXPECT_EQ(out[49], 0.0f);
  EXPECT_NEAR(out[50], 2.0f, 1e-5);
  EXPECT_NEAR(out[449], 2.0f + 0.98f, 0.02f);
  EXPECT_EQ(out[450], 0.0f);
  // The phase leaves eight marker positions counted and no marker array held. The output name is
  // recorded in Cnl.
  EXPECT_EQ(Cnl.Mks_UPts, 8u);
  EXPECT_EQ(Cnl.Mks_Pos, nullptr);
  EXPECT_STREQ(Cnl.L_OutFlnm, L"ScanOutl000");
}

TEST_F(PhaseFourTest, MarkerSpanNotBelowTheTargetIsRefused) {
  WriteFloats("Scan", std::vector<float>(4000, 3.0f));
  // 40 × 250 = 10000 already equals the target, so there is nothing to pad. The phase refuses with
  // code 2.
  Aom.THz_EndFrq = 10000.0;
  EXPECT_FALSE(THzLinearization(0, 4, FALSE));
  EXPECT_EQ(Msg_ID, 2);
  EXPECT_EQ(CountBoxes(L"Warning", L"TARGET DIFF=[10000.000000]\nACTUAL DIFF[40]=[10000.000000]"), 1);
}

TEST_F(PhaseFourTest, SectionWithoutMarkersBelowItIsSkipped) {
  WriteFloats("Scan", std::vector<float>(4000, 3.0f));
  // Markers 100 and 200 lie below the section, which runs from points 500 (mark 5 × 100) to 900.
  WriteText("Mks", "100\n200\n");
  Aom.Marker_Stat = 1;
  Aom.THz_LowerMk = 5;
  Aom.THz_UpperMk = 9;
  Aom.THz_ItnTotPts = 100;
  EXPECT_FALSE(THzLinearization(0, 4, FALSE));
  EXPECT_EQ(Msg_ID, IDNO);
  EXPECT_EQ(CountBoxes(L"Warning", L"AT OR ABOVE [500] AND AT OR BELOW [900]"), 1);
  EXPECT_EQ(CountBoxes(L"Info", L"MARKER SPACING STATISTICS"), 1);
}

TEST_F(WavemeterTest, PhaseFiveRemovesMarkersTooCloseInFrequency) {
  std::vector<float> f(1000);
  // Frequencies rise 0.001 per point.
  for (int k = 0; k < 1000; k++) f[(size_t)k] = 0.001f * k;
  WriteFloats("FRQ_FRQ", f);
  wcscpy(Frq_TFlnm, L"FRQ_FRQ");
  // Markers 300 and 320 are 0.02 apart, below the FSR 0.05, so one of them is dropped. Markers 320
  // and 500 are 0.18 apart, and both stay.
  WriteText("Mks", "300\n320\n500\n");
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  Aom.WaveMeter_Stat = 1;
  Aom.THz_MkLimLo_ULVal = 0;
  Aom.THz_MkLimHi_ULVal = 999;
  Aom.FSR_Scalar = 1.0;
  ThzState.fsr = 0.05;
  ASSERT_TRUE(THzLinearization(0, 5, FALSE));
  EXPECT_EQ(ReadText("Mks"), "320\n500\n");
  // With no marker file, phase 5 still succeeds and does not create one.
  std::remove("Mks");
  EXPECT_TRUE(THzLinearization(0, 5, FALSE));
  EXPECT_FALSE(Exists("Mks"));
}

} // namespace
