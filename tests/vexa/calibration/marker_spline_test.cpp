// Marker position file and marker-spline linearization.
#include <cmath>
#include <sstream>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Fixture for the marker tests: markers go to the file "Mks" one per line, and the markers the
// reader keeps are read back from Cnl.Mks_Pos.
class MarkerSplineTest : public CalTest {
 protected:
  // Any text in extra_first is written ahead of the positions, so a test can put a header or a
  // non-number line before them.
  void WriteMarkers(const std::vector<long> &pos, const std::string &extra_first = "") {
    std::ostringstream s;
    s << extra_first;
    for (long p : pos) s << p << "\n";
    WriteText("Mks", s.str());
  }
  // Reads from index 1 to Mks_UPts inclusive, because index 0 holds the 0 the reader puts in front
  // of the markers, not a marker from the file.
  std::vector<long> Held() {
    std::vector<long> v;
    for (ULONG i = 1; i <= Cnl.Mks_UPts; i++) v.push_back(Cnl.Mks_Pos[i]);
    return v;
  }
};

// Markers spaced evenly by 100 give 100 as both the average and the largest difference, with zero
// RMS linearity.
TEST_F(MarkerSplineTest, EvenMarkersGiveTheirSpacingAndNoNonlinearity) {
  WriteMarkers({100, 200, 300, 400, 500});
  ASSERT_TRUE(CsMkOpenRead(TRUE));
  EXPECT_EQ(Cnl.Mks_UPts, 5u);
  EXPECT_EQ(Cnl.C_Ave_Dif, 100);
  EXPECT_EQ(Cnl.Mk_MaxDif, 100);
  EXPECT_DOUBLE_EQ(Cnl.C_RelLin_RMS, 0.0);
  EXPECT_EQ(Cnl.Mks_Pos[0], 0);
  EXPECT_EQ(Cnl.Mks_Dif[1], 100);  // the first difference is the first position
  EXPECT_EQ(Cnl.L_Init_Mk, 0);
  EXPECT_EQ(Cnl.L_Fin_Mk, 5);
  EXPECT_EQ(CountBoxes(L"Info", L"NUMBER OF MARKERS=[5]\nAVE DIFF=[100]\nRMS LINEARITY=[0.000000]"), 1);
}

TEST_F(MarkerSplineTest, LinearityTermOfUnevenMarkers) {
  WriteMarkers({100, 210, 300, 400});
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  // Differences 100, 110, 90, 100: the one term (2 x 90 / 210 - 1) x 100,
  // divided by 4 - 3.
  EXPECT_NEAR(Cnl.C_RelLin_RMS, std::fabs((2.0 * 90 / 210 - 1) * 100), 1e-12);
  // The largest difference is 210 - 100 = 110.
  EXPECT_EQ(Cnl.Mk_MaxDif, 110);
  // The four differences add up to the last position, 400, so their average is 400 / 4 = 100.
  EXPECT_EQ(Cnl.C_Ave_Dif, 100);
  EXPECT_TRUE(Boxes().empty());
}

// The first pass shows that a leading 0 is dropped; the second shows that a text line ending in CR
// LF is skipped, leaving the same two markers.
TEST_F(MarkerSplineTest, LeadingZeroAndTextLinesDoNotCount) {
  WriteMarkers({0, 100, 200}, "");
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  std::vector<long> with_zero = Held();
  WriteText("Mks", "100\nMARKERS\r\n200\n");
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  EXPECT_EQ(Held(), with_zero);
  EXPECT_EQ(Held(), (std::vector<long>{100, 200}));
}

// A marker written with a fraction is refused, not cut to a whole point: the
// markers held stay as they were.
TEST_F(MarkerSplineTest, AMarkerWithAFractionIsRefused) {
  WriteMarkers({100, 200});
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  for (const char *text : {"100\n200.7\n300\n", "100\nnan\n", "100\n-200\n"}) {
    SCOPED_TRACE(text);
    ClearBoxes();
    WriteText("Mks", text);
    EXPECT_FALSE(CsMkOpenRead(FALSE));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(CsMkOpenRead(TRUE));
    EXPECT_EQ(CountBoxes(L"Warning", L"MARKER FILE [Mks]\n\nLINE [2]: POSITION ["), 1);
    EXPECT_EQ(CountBoxes(L"Warning", L"(MARKER POSITIONS ARE WRITTEN AS INTEGERS)"), 1);
    EXPECT_EQ(Held(), (std::vector<long>{100, 200}));
  }
}

TEST_F(MarkerSplineTest, MissingFileIsToldOnlyWhenPrompting) {
  EXPECT_FALSE(CsMkOpenRead(FALSE));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(CsMkOpenRead(TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN MARKER POSITION FILE [Mks]"), 1);
}

TEST_F(MarkerSplineTest, NearSelectsTheMarkersNearestTheMarks) {
  WriteMarkers({100, 200, 300, 400, 500});
  Cnl.L_NearMk_Stat = 1;
  Win.Mark_LAry[0][0] = 240;
  Win.Mark_LAry[0][1] = 450;  // a tie between 400 and 500 keeps 400
  ASSERT_TRUE(CsMkOpenRead(FALSE));
  // 240 is nearest 200, the second marker, and 450 resolves to 400, the fourth, so the range is 2
  // to 4.
  EXPECT_EQ(Cnl.L_Init_Mk, 2);
  EXPECT_EQ(Cnl.L_Fin_Mk, 4);
}

// A scan of known nonlinear frequency nu(i) with a marker at every crossing
// of a free spectral range and Lorentzian lines at known frequencies.
struct EtalonScan {
  static constexpr double kFsr = 20.0;
  // A quadratic frequency against the sample index, so the spacing between markers shrinks as the
  // scan goes on.
  static double Nu(double i) { return 0.05 * i + 2.5e-6 * i * i; }
  // The inverse of Nu by the quadratic formula; for example, Crossing(20) = (sqrt(0.0027) - 0.05)
  // / 5e-6 ≈ 392.3, where the first marker lies.
  static double Crossing(double f) { return (-0.05 + std::sqrt(0.0025 + 4 * 2.5e-6 * f)) / (2 * 2.5e-6); }
  std::vector<double> lines{150.3, 777.7, 1234.5, 1888.8};
  std::vector<float> Signal(int n) const {
    std::vector<float> s((size_t)n);
    for (int i = 0; i < n; i++) {
      double v = 0.1;
      // Each line adds a Lorentzian of width 1 in frequency on top of a baseline of 0.1.
      for (double l : lines) v += 1.0 / (1.0 + std::pow((Nu(i) - l) / 1.0, 2));
      s[(size_t)i] = (float)v;
    }
    return s;
  }
  std::vector<long> Markers(int count) const {
    std::vector<long> m;
    for (int k = 1; k <= count; k++) m.push_back(std::lround(Crossing(k * kFsr)));
    return m;
  }
};

class EtalonTest : public MarkerSplineTest {
 protected:
  // The scan "PmtF" and its markers, to be linearized onto pts points per FSR.
  void Prepare(LONG pts) {
    WriteFloats("PmtF", scan.Signal(20000));
    // 99 markers reach Crossing(1980), which is below the 20000 samples, since Nu(19999) ≈
    // 1999.85.
    WriteMarkers(scan.Markers(99));
    Dsp.Fsr = EtalonScan::kFsr;
    Dsp.Pts_FSR = pts;
    // Each output point is one frequency step, Fsr / Pts_FSR; for example, 20 / 100 = 0.2.
    Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  }
  EtalonScan scan;
};

TEST_F(EtalonTest, LinesLandOnTheirFrequencies) {
  Prepare(100);
  ASSERT_EQ(CsF2ISetup(), 1);
  std::vector<float> out = ReadFloats("PmtFl");
  ASSERT_EQ(out.size(), 99u * 100u);
  for (double line : scan.lines) {
    long expect = std::lround(line / Dsp.Frq_Stp[3]);
    long best = expect - 25;
    for (long j = expect - 25; j <= expect + 25; j++)
      if (out[(size_t)j] > out[(size_t)best]) best = j;
    EXPECT_LE(std::labs(best - expect), 1) << "line at " << line;
  }
}

TEST_F(EtalonTest, OutputIsTheSameOnOneThreadOrMany) {
  Prepare(333);
  CsF2ISetThreadCount(1);
  ASSERT_EQ(CsF2ISetup(), 1);
  std::string one = ReadText("PmtFl");
  CsF2ISetThreadCount(7);
  ASSERT_EQ(CsF2ISetup(), 1);
  // Sets the count back to 0 so that seven threads do not carry over into later tests.
  CsF2ISetThreadCount(0);
  EXPECT_EQ(ReadText("PmtFl"), one);
}

TEST_F(MarkerSplineTest, ZeroSamplesStayZero) {
  std::vector<float> in(400, 1.0f);
  for (int i = 120; i < 160; i++) in[(size_t)i] = 0.0f;
  WriteFloats("PmtF", in);
  WriteMarkers({100, 200, 300});
  Dsp.Fsr = 10.0;
  Dsp.Pts_FSR = 100;
  Dsp.Frq_Stp[3] = 0.1;
  ASSERT_EQ(CsF2ISetup(), 1);
  std::vector<float> out = ReadFloats("PmtFl");
  ASSERT_EQ(out.size(), 300u);
  // Interval 2 spans samples 100..199; its samples 20..59 are zero.
  for (int j = 121; j < 159; j++) EXPECT_EQ(out[(size_t)(100 + j - 100)], 0.0f) << j;
  // Sample 180 lies inside interval 2 but outside the zero block, so it reads back as 1.
  EXPECT_NEAR(out[100 + 80], 1.0f, 1e-6f);
  EXPECT_NEAR(out[10], 1.0f, 1e-6f);
}

// With only 250 samples, the last interval (200 to 300) does not fit, so only 2 intervals of 10
// points each are written.
TEST_F(MarkerSplineTest, ShortInputEndsWithTheLastWholeInterval) {
  WriteFloats("PmtF", std::vector<float>(250, 2.0f));
  WriteMarkers({100, 200, 300});
  Dsp.Fsr = 10.0;
  Dsp.Pts_FSR = 10;
  Dsp.Frq_Stp[3] = 1.0;
  ASSERT_EQ(CsF2ISetup(), 1);
  EXPECT_EQ(ReadFloats("PmtFl").size(), 20u);
  EXPECT_EQ(Cnl.L_Fin_Mk, 3);
  // The warning weighs the last marker difference, 300 - 200, against what remains of the input,
  // 250 - 200.
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER DIFFERENCE=[100] > INPUT FILE SIZE DIFFERENCE=[50]"), 1);
}

TEST_F(MarkerSplineTest, RefusalsLeaveTheOutputAlone) {
  WriteFloats("PmtF", std::vector<float>(400, 1.0f));
  // A single 7.0 is put in place first, so any write to the output would show up.
  WriteFloats("PmtFl", {7.0f});
  struct Case {
    const char *marks;
    const wchar_t *in, *out;
    const wchar_t *text;
  } cases[] = {
      {"100\n200\n", L"PmtF", L"PmtF", L"INPUT & OUTPUT FILENAMES ARE IDENTICAL"},
      {"100\n300\n200\n", L"PmtF", L"PmtFl", L"MARKER POSITIONS MUST ASCEND BY 2 OR MORE POINTS"},
      {"100\n101\n", L"PmtF", L"PmtFl", L"HOLDS [1] POINTS"},
      {"100\n200\n", L"Missing", L"PmtFl", L"FAILED TO OPEN BINARY INPUT FILE [Missing]"},
  };
  Dsp.Fsr = 10.0;
  Dsp.Pts_FSR = 10;
  Dsp.Frq_Stp[3] = 1.0;
  for (const Case &c : cases) {
    ClearBoxes();
    WriteText("Mks", c.marks);
    Cnl.L_Fin_Mk = 0;
    ASSERT_TRUE(CsMkOpenRead(FALSE));
    wcscpy(Cnl.L_InFlnm, c.in);
    wcscpy(Cnl.L_OutFlnm, c.out);
    EXPECT_EQ(CsF2ISetup(), 0) << c.marks;
    EXPECT_EQ(CountBoxes(L"Warning", c.text), 1) << c.marks;
    EXPECT_EQ(ReadFloats("PmtFl"), std::vector<float>{7.0f});
  }
}

// This test reads no marker file, so no markers are held and no output file is created.
TEST_F(MarkerSplineTest, NoMarkersIsRefused) {
  WriteFloats("PmtF", std::vector<float>(10, 1.0f));
  EXPECT_EQ(CsF2ISetup(), 0);
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER POSITIONS NOT DEFINED | MARKER DIFFERENCE ZERO"), 1);
  EXPECT_FALSE(Exists("PmtFl"));
}

} // namespace
