// The view arithmetic of the child plot windows: the horizontal window of a
// paint, the resampling onto pixel columns (against the cubic-spline
// resampler), the zoom and shift commands with their clamping and the shift
// step, the marker-spacing differences and the GA histogram.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vexa/core/typed_arrays.h"
#include "vexa/display/child_view.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/records/win.h"

namespace {

// Window [3][1] with the given view.
void SetView(LONG W, LONG A, LONG I, LONG cursor) {
  // Writes the view of window slot [3][1], the only slot these tests use, into the global Win
  // record, so each test sets its view through here rather than relying on an earlier one.
  Win.Child_X_Data_Sz[3][1] = W;
  Win.Child_X_Data_Ave[3][1] = A;
  Win.Child_X_Data_Init[3][1] = I;
  Win.Child_X_Cursor[3][1] = cursor;
}

struct SpanCase {
  const char *name;
  ULONG N;
  LONG W, A, I;
  LONG I_after, b, e, n;
};

class SpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTest, WindowOverTheData) {
  const SpanCase &c = GetParam();
  SetView(c.W, c.A, c.I, 0);
  // In InsideTheData b = 1000 / 4 = 250 and e = 250 + 500; in the scrolled case I = 9000 moves
  // back to 10000 − 500 × 4 = 8000, giving b = 2000 and e = 2500.
  ChildSpan s = ChildViewSpan(3, 1, c.N);
  EXPECT_EQ(s.I, c.I_after);
  EXPECT_EQ(s.b, c.b);
  EXPECT_EQ(s.e, c.e);
  EXPECT_EQ(s.n, c.n);
  EXPECT_EQ(s.A, c.A);
  // A negative first point is drawn from 0 but kept; a clamped one is stored.
  EXPECT_EQ(Win.Child_X_Data_Init[3][1], c.I < 0 ? c.I : c.I_after);
  // The last column shows a point inside the data.
  if (s.n > 0) {
    // Widened to long long so the product of count and points per pixel cannot overflow the check.
    EXPECT_LT((long long)s.I + (long long)(s.n - 1) * s.A, (long long)c.N);
  }
}

// ThreePointsPerPixel gives n = 1000 / 3 rounded down, 333, and ColumnsAreHeld keeps e at 30000
// while n stops at 20000.
INSTANTIATE_TEST_SUITE_P(
    Child, SpanTest,
    ::testing::Values(SpanCase{"InsideTheData", 10000, 500, 4, 1000, 1000, 250, 750, 500},
                      SpanCase{"ScrolledBeyondTheEndMovesBack", 10000, 500, 4, 9000, 8000, 2000, 2500, 500},
                      SpanCase{"EndingExactlyAtTheEndIsMovedBackToIt", 1000, 500, 1, 500, 500, 500, 1000, 500},
                      SpanCase{"WiderThanTheDataStartsAtZero", 300, 500, 1, 100, 0, 0, 300, 300},
                      SpanCase{"ThreePointsPerPixelOfAThousand", 1000, 800, 3, 0, 0, 0, 333, 333},
                      SpanCase{"NegativeFirstPointDrawnFromZero", 10000, 500, 4, -150, 0, 0, 500, 500},
                      SpanCase{"NoDataDrawsNothing", 0, 500, 1, 40, 0, 0, 0, 0},
                      SpanCase{"ColumnsAreHeldToTheDrawBuffer", 100000, 30000, 1, 0, 0, 0, 30000, 20000}),
    [](const ::testing::TestParamInfo<SpanCase> &i) { return std::string(i.param.name); });

// Each n is rest / A rounded up; e.g. A = 64, I = 17 gives rest 2983 and n = (2983 + 63) / 64 =
// 47.
TEST(ChildResampleTest, PicksEqualTheCubicSplineThroughThePoints) {
  // The spline resampler of the file operations, sampled every A points,
  // passes through the data: the columns are the data points themselves.
  std::mt19937 gen(7);
  // The fixed seed gives the same data on every run.
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  std::vector<double> d(3000);
  for (double &x : d) x = u(gen);
  for (LONG A : {1L, 3L, 64L}) {
    for (LONG I : {0L, 17L, 1000L}) {
      ULONG rest = (ULONG)(d.size() - I);
      LONG n = (LONG)((rest + A - 1) / A);
      float *spline = nullptr;
      ASSERT_EQ(FAlloc1Dim(&spline, n), 1);
      ASSERT_TRUE(ResizeFileAry(0, FALSE, nullptr, nullptr, FALSE, rest, n, 1.0, (double)A, nullptr, d.data() + I,
                                &spline, 1.0, FALSE));
      std::vector<float> out(n);
      LONG got = 0;
      // Room for n + 5 columns, so got == n shows the resampler stops at the end of the data, not
      // at the end of the buffer.
      ASSERT_TRUE(ChildResample(d.data(), nullptr, (ULONG)d.size(), I, A, n + 5, 1.0, out.data(), &got));
      ASSERT_EQ(got, n) << "A=" << A << " I=" << I;
      for (LONG k = 0; k < n; k++) EXPECT_NEAR(out[k], spline[k], 1e-5) << "A=" << A << " I=" << I << " k=" << k;
      FFree1Dim(&spline);
    }
  }
}

TEST(ChildResampleTest, FactorLimitsAndMissingData) {
  std::vector<float> f = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  std::vector<double> d = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()};
  float out[8];
  LONG got = -1;
  // A factor of −1 flips each sample's sign, so points 1 and 3 become −2 and −4.
  ASSERT_TRUE(ChildResample(nullptr, f.data(), 5, 1, 2, 8, -1.0, out, &got));
  ASSERT_EQ(got, 2);  // points 1 and 3; point 5 does not exist
  EXPECT_EQ(out[0], -2.0f);
  EXPECT_EQ(out[1], -4.0f);
  ASSERT_TRUE(ChildResample(d.data(), nullptr, 3, 0, 1, 3, 1.0, out, &got));
  // Values beyond float range are held to ±1e20, while NaN passes through.
  EXPECT_EQ(out[0], 1e20f);
  EXPECT_EQ(out[1], -1e20f);
  EXPECT_TRUE(std::isnan(out[2]));
  EXPECT_FALSE(ChildResample(nullptr, nullptr, 5, 0, 1, 5, 1.0, out, &got));
  // A first point equal to the data size has nothing to draw: FALSE, with got set to 0.
  EXPECT_FALSE(ChildResample(d.data(), nullptr, 3, 3, 1, 5, 1.0, out, &got));
  EXPECT_EQ(got, 0);
}

struct CommandCase {
  const char *name;
  int command;  // 73 zoom in, 74 zoom out, 75 shift right, 76 shift left
  ULONG N;
  LONG A, I, cursor;
  double shift;
  LONG A_after, I_after;
};

class ViewCommandTest : public ::testing::TestWithParam<CommandCase> {};

// W is 500 in every case, and only the first point and the points per pixel are checked.
TEST_P(ViewCommandTest, FirstPointAndPointsPerPixel) {
  const CommandCase &c = GetParam();
  SetView(500, c.A, c.I, c.cursor);
  Win.Dsp_Shift = c.shift;
  if (c.command == 73) ChildZoomIn(3, 1, c.N);
  if (c.command == 74) ChildZoomOut(3, 1);
  if (c.command == 75 || c.command == 76) ChildShift(3, 1, c.N, c.command == 75);
  EXPECT_EQ(Win.Child_X_Data_Ave[3][1], c.A_after);
  EXPECT_EQ(Win.Child_X_Data_Init[3][1], c.I_after);
}

// Zoom in keeps point 1000 + 100 × 4 = 1400 under the cursor, so I = 1400 − 100 × 2 = 1200; in the
// clamped case 10300 − 900 = 9400 is held to 10000 − 500 × 2 = 9000. Shift 100 moves half of 500 ×
// 4 points, 1000; shift 10 moves 10 columns × 4 = 40; shift 0.1 gives 0.4 points, none.
INSTANTIATE_TEST_SUITE_P(
    Child, ViewCommandTest,
    ::testing::Values(CommandCase{"ZoomInKeepsThePointUnderTheCursor", 73, 10000, 4, 1000, 100, 100, 2, 1200},
                      CommandCase{"ZoomInStopsAtOnePointPerPixel", 73, 10000, 1, 1000, 100, 100, 1, 1000},
                      CommandCase{"ZoomInIsClampedToTheEnd", 73, 10000, 4, 8500, 450, 100, 2, 9000},
                      CommandCase{"ZoomOutMayGoNegative", 74, 10000, 2, 50, 100, 100, 4, -150},
                      CommandCase{"ShiftRightByHalfAWindowClamped", 75, 10000, 4, 9000, 0, 100, 4, 8000},
                      CommandCase{"ShiftRightByHalfAWindow", 75, 10000, 4, 1000, 0, 100, 4, 2000},
                      CommandCase{"ShiftLeftStopsAtZero", 76, 10000, 4, 600, 0, 100, 4, 0},
                      CommandCase{"ShiftByTenPixels", 75, 10000, 4, 1000, 0, 10, 4, 1040},
                      CommandCase{"ShiftBelowOnePixelMovesNothing", 75, 10000, 4, 1000, 0, 0.1, 4, 1000},
                      CommandCase{"ShiftWithNoSourceReturnsToZero", 75, 0, 4, 1000, 0, 100, 4, 0}),
    [](const ::testing::TestParamInfo<CommandCase> &i) { return std::string(i.param.name); });

TEST(ChildViewTest, ZoomOutAndInReturnsTheSameWindowAtPowersOfTwo) {
  // Starting at A = 1, the point under column 137 is 3137, and exact doublings keep it there both
  // ways.
  SetView(500, 1, 3000, 137);
  LONG under = ChildPointAt(3, 1, 137);
  for (int k = 0; k < 6; k++) {
    ChildZoomOut(3, 1);
    EXPECT_EQ(ChildPointAt(3, 1, 137), under) << k;
  }
  EXPECT_EQ(Win.Child_X_Data_Ave[3][1], 64);
  for (int k = 0; k < 6; k++) {
    ChildZoomIn(3, 1, 100000000);
    EXPECT_EQ(ChildPointAt(3, 1, 137), under) << k;
  }
  EXPECT_EQ(Win.Child_X_Data_Init[3][1], 3000);
}

TEST(ChildViewTest, ZoomOutStopsBeforeTheViewLeavesThirtyTwoBits) {
  SetView(1000, 1, 0, 999);
  for (int k = 0; k < 40; k++) ChildZoomOut(3, 1);
  long long A = Win.Child_X_Data_Ave[3][1];
  // A stops at the last doubling where 1000 × A still fits CHILD_MAX_SPAN, since one more would
  // exceed it.
  EXPECT_LE(1000LL * A, (long long)CHILD_MAX_SPAN);
  EXPECT_GT(2000LL * A, (long long)CHILD_MAX_SPAN);
  // Every pixel's point is still a 32-bit number, and correct.
  EXPECT_EQ(ChildPointAt(3, 1, 999), (long long)Win.Child_X_Data_Init[3][1] + 999LL * A);
}

TEST(ChildViewTest, ShiftStepCyclesThroughFourSteps) {
  Win.Dsp_Shift = 100.0;
  const double steps[5] = {10.0, 1.0, 0.1, 100.0, 10.0};
  for (double s : steps) {
    // From 100 the step runs 10, 1, 0.1 and back to 100.
    ChildShiftStepNext();
    EXPECT_NEAR(Win.Dsp_Shift, s, 1e-12);
  }
}

TEST(ChildViewTest, MarkerSpacingDifferencesInPercent) {
  const LONG pos[] = {0, 100, 205, 300, 400, 400, 500, 610};
  const LONG m = 8;
  double out[8];
  // With m = 8, i runs from 2 to 6, five values; the repeated 400 gives di = 0 at i = 5, that is
  // −100, and no case here has dl + dr zero.
  LONG n = MarkerSpacingDiffs(pos, m, out);
  std::vector<double> want;
  for (LONG i = 2; i <= m - 2; i++) {
    double dl = pos[i - 1] - pos[i - 2], di = pos[i] - pos[i - 1], dr = pos[i + 1] - pos[i];
    if (dl + dr != 0.0) want.push_back((2.0 * di / (dl + dr) - 1.0) * 100.0);
  }
  ASSERT_EQ(n, (LONG)want.size());
  for (LONG k = 0; k < n; k++) EXPECT_DOUBLE_EQ(out[k], want[k]);
  // Spacing 95 between neighbours of 105 and 100: (190 / 205 - 1) x 100.
  EXPECT_NEAR(out[1], (190.0 / 205.0 - 1.0) * 100.0, 1e-12);
  // With m = 3 the range from 2 to m − 2 is empty, so nothing is written.
  EXPECT_EQ(MarkerSpacingDiffs(pos, 3, out), 0);
}

TEST(ChildViewTest, GaHistogramCountsMembersInTheirBins) {
  const std::vector<double> v = {2.5, 0.0, 10.0, 9.99, 5.0, 5.2, -3.0, 12.0, std::numeric_limits<double>::quiet_NaN()};
  const LONG B = 10;
  std::vector<float> bins(B);
  LONG best = -1;
  // Range 0 to 10 over 10 bins gives width 1.
  GaHistogram(v.data(), (LONG)v.size(), 0.0, 10.0, B, bins.data(), &best);
  std::vector<float> want(B, 0.0f);
  for (double x : v) {
    double r = (x - 0.0) / 1.0 + 0.5;
    // The rounding r = x + 0.5 puts 9.99 at 10.49 and 10.0 at 10.5, both out of range; NaN fails
    // both comparisons, so all of these go to bin 9.
    LONG k = (r >= 0.0 && r < B) ? (LONG)r : B - 1;
    want[k] += 1.0f;
  }
  for (LONG k = 0; k < B; k++) EXPECT_EQ(bins[k], want[k]) << k;
  EXPECT_EQ(best, 3);  // 2.5 + 0.5
  // Outside the range: the last bin (12.0, -3.0 and NaN there with 9.99 and 10.0).
  EXPECT_EQ(bins[9], 5.0f);
  // An empty range collapses into bin 0.
  GaHistogram(v.data(), 4, 1.0, 1.0, B, bins.data(), &best);
  EXPECT_EQ(bins[0], 4.0f);
  EXPECT_EQ(best, 0);
}

}  // namespace
