// Peak finding in marker traces.
#include <cmath>
#include <random>
#include <sstream>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "vexa/calibration/peak_find.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/win.h"

namespace {

// Fixture that points the peak search at the binary trace "Trace" and the text marker list "Mks".
// Each test writes the trace and sets Cnl fields before calling PeakFindHWHM.
class PeakFindTest : public CalTest {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    wcscpy(Cnl.C_MkFlnm, L"Trace");
    wcscpy(Cnl.C_PosFlnm, L"Mks");
  }
  // Reads the marker list as whitespace-separated integers and stops at the first token that is
  // not one, so an empty list gives an empty vector.
  static std::vector<long> Peaks() {
    std::istringstream s(ReadText("Mks"));
    std::vector<long> p;
    for (long v; s >> v;) p.push_back(v);
    return p;
  }
  // Lorentzian peaks of height 1 and half width 6 at the centres, on a
  // sloped baseline with uniform noise.
  static std::vector<float> Trace(const std::vector<double> &centres, int n, double sign = 1.0) {
    // A fixed seed of 11 gives the same noise, and so the same peak positions, on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-0.02, 0.02);
    std::vector<float> t((size_t)n);
    for (int i = 0; i < n; i++) {
      // The baseline climbs 1e-4 per point, 0.6 over 6000 points, with noise in ±0.02 on top.
      double v = 0.2 + 1e-4 * i + noise(rng);
      // At i = c the term adds 1. At |i - c| = 6 it adds 1 / (1 + 1) = 0.5, which is the half
      // width.
      for (double c : centres) v += 1.0 / (1.0 + std::pow((i - c) / 6.0, 2));
      // A sign of -1 flips every peak into a dip for the inverted case.
      t[(size_t)i] = (float)(sign * v);
    }
    return t;
  }
};

TEST_F(PeakFindTest, SpikeOnFlatBaselineKeepsItsPosition) {
  std::vector<float> t(200, 0.0f);
  // A lone spike of 10. With C_Ave_Pts = 1 there is no averaging that could move it off index 50.
  t[50] = 10.0f;
  WriteFloats("Trace", t);
  Cnl.C_Ave_Pts = 1;
  Answer({IDYES});
  ASSERT_TRUE(PeakFindHWHM(0));
  EXPECT_EQ(Peaks(), (std::vector<long>{50}));
  EXPECT_EQ(CountBoxes(L"Info", L"PEAKS FOUND = [1]"), 1);
  // No marks are set, so the search is not limited to a range. With marks set, Limit_Stat becomes
  // 1.
  EXPECT_EQ(Cnv.Limit_Stat[0], 0);
}

struct PeakCase {
  const char *name;
  bool dips;
  bool minmax;
};

class PeakOracle : public PeakFindTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(PeakOracle, NonIntegerCentresWithinOnePoint) {
  // None of the centres is a whole number, so each found peak must land within one point of its
  // true centre.
  const std::vector<double> centres = {800.3, 1900.7, 3000.5, 4200.2, 5300.8};
  WriteFloats("Trace", Trace(centres, 6000, GetParam().dips ? -1.0 : 1.0));
  Cnl.C_NegPeak_Stat = GetParam().dips;
  Cnl.C_CutMinMax_Stat = GetParam().minmax;
  Cnl.C_CutMinOnly_Stat = !GetParam().minmax;
  Cnl.C_Cut_ValScalar = GetParam().minmax ? 1.0 / 3.0 : 0.4;
  Cnl.C_Ave_Pts = 8;
  Answer({IDYES});
  ASSERT_TRUE(PeakFindHWHM(0));
  std::vector<long> p = Peaks();
  // Peaks are compared to centres by index, so exactly one peak per centre must come back, in
  // ascending order.
  ASSERT_EQ(p.size(), centres.size());
  for (size_t i = 0; i < p.size(); i++) EXPECT_LE(std::fabs(p[i] - centres[i]), 1.0) << centres[i];
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, PeakOracle,
                         ::testing::Values(PeakCase{"ScaleDiff", false, true}, PeakCase{"FloatMin", false, false},
                                           PeakCase{"InvertedDips", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PeakFindTest, MarksLimitTheSearch) {
  const std::vector<double> centres = {800.3, 1900.7, 3000.5, 4200.2, 5300.8};
  WriteFloats("Trace", Trace(centres, 6000));
  Cnl.C_CutMinMax_Stat = 1;
  Cnl.C_Ave_Pts = 8;
  // The marks 1500 to 4600 enclose 1900.7, 3000.5 and 4200.2, which gives three peaks, the first
  // at 1900.7.
  Win.Mark_LAry[0][0] = 1500;
  Win.Mark_LAry[0][1] = 4600;
  Answer({IDYES});
  ASSERT_TRUE(PeakFindHWHM(0));
  EXPECT_EQ(Cnv.Limit_Stat[0], 1);
  std::vector<long> p = Peaks();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_LE(std::fabs(p[0] - 1900.7), 1.0);
}

TEST_F(PeakFindTest, CancelLowerCutoffAndNothingFound) {
  WriteFloats("Trace", Trace({300.0}, 1000));
  // The old list "5" shows that a cancelled search still empties the marker file.
  WriteText("Mks", "5\n");
  Cnl.C_Ave_Pts = 4;
  Answer({IDCANCEL});
  ASSERT_TRUE(PeakFindHWHM(0));
  EXPECT_EQ(ReadText("Mks"), "");
  // A cutoff no average reaches; No asks again with the scalar times 1,
  // then 0.8, 0.64 ...
  Cnl.C_CutMinOnly_Stat = 0;
  Cnl.C_Cut_ValScalar = 50.0;
  // Trace of the replies: the first question shows 50, the first No asks again at 50 × 1, and the
  // second No asks at 50 × 0.8 = 40, which Yes accepts.
  Answer({IDNO, IDNO, IDYES});
  ASSERT_TRUE(PeakFindHWHM(0));
  EXPECT_EQ(CountBoxes(L"Question", L"USE INITIAL VALUE FOR CUTOFF=[50.000000]"), 2);
  EXPECT_EQ(CountBoxes(L"Question", L"USE INITIAL VALUE FOR CUTOFF=[40.000000]"), 1);
  EXPECT_EQ(CountBoxes(L"Info", L"PEAKS FOUND = [0]"), 1);
  EXPECT_EQ(ReadText("Mks"), "");
}

TEST_F(PeakFindTest, PeakAtTheEndOfTheTraceIsNotWritten) {
  std::vector<float> t(100, 0.0f);
  // The values 1 to 10 still rise at the last index. With no fall after the top, no peak is
  // written.
  for (int i = 90; i < 100; i++) t[(size_t)i] = (float)(i - 89);  // still rising
  WriteFloats("Trace", t);
  Cnl.C_Ave_Pts = 2;
  Answer({IDYES});
  ASSERT_TRUE(PeakFindHWHM(0));
  EXPECT_TRUE(Peaks().empty());
}

TEST_F(PeakFindTest, Refusals) {
  // A zero average is refused with a warning before any file is read.
  Cnl.C_Ave_Pts = 0;
  EXPECT_FALSE(PeakFindHWHM(0));
  EXPECT_EQ(CountBoxes(L"Warning", L"PTS AVE [0] MUST BE POSITIVE"), 1);
  Cnl.C_Ave_Pts = 8;
  // With no trace file written, the open fails and the earlier marker list "5" stays untouched.
  WriteText("Mks", "5\n");
  EXPECT_FALSE(PeakFindHWHM(0));
  EXPECT_EQ(CountBoxes(L"Error", L"FAILED TO OPEN BINARY FILE [Trace] FOR READING"), 1);
  EXPECT_EQ(ReadText("Mks"), "5\n");
}

} // namespace
