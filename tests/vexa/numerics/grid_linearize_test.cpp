// Intensity linearization onto the output grid: bin sums of sticks (also
// beyond the last bin and for unsorted input), zeros across gaps, the
// spline reproducing the input at grid points, the scale factor and the
// extremes kept only for outputs that are not appended to.
#include "vexa/numerics/grid_linearize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/msgbox_recorder.h"
#include "vexa/records/cnv.h"

namespace {

class LinItnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Cnv.A2B_Stick_Stat = 0;
    Cnv.A2B_Max_FrqLns = 0;
    Cnv.A2B_Max_FrqSp = 0.0;
    Cnv.A2B_FlAppend_Stat[1] = 0;
    Cnv.A2B_MaxValue[1] = -1e20f;
    Cnv.A2B_MinValue[1] = 1e20f;
    ItnScl_DVal = 1.0;
  }
  void TearDown() override { ItnScl_DVal = 1.0; }
  MsgBoxRecorder boxes_{IDNO};
};

struct StickCase {
  const char *name;
  std::vector<double> frq, itn;
  std::vector<float> start; // what the output held before (appended data)
  std::vector<float> expect;
};

class StickSums : public LinItnTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickSums, FallIntoTheirBins) {
  const StickCase &c = GetParam();
  Cnv.A2B_Stick_Stat = 1;
  std::vector<double> frq = c.frq, itn = c.itn;
  std::vector<float> out = c.start;
  ASSERT_TRUE(LinItn(1, itn.data(), frq.data(), (LONG)frq.size(), out.data(), (LONG)out.size(), 1.0, 0.0));
  EXPECT_EQ(out, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StickSums,
    ::testing::Values(
        // 0.4 < 0.5 falls into bin 0, 0.6 into bin 1.
        StickCase{"TwoBins", {0, 0.4, 0.6, 1.0}, {1, 2, 3, 4}, {0, 0}, {3, 7}},
        // A point beyond the last bin goes to the last point.
        StickCase{"BeyondLastBin", {0, 1.0, 7.5}, {1, 2, 5}, {0, 0}, {1, 7}},
        // An unsorted point below the bin reached stops the binning: it and
        // every later point end in the last point.
        StickCase{"UnsortedPileUp", {0, 1.2, 0.1, 1.0}, {1, 2, 4, 8}, {0, 0, 0}, {1, 2, 12}},
        // Sums add to what the output holds (data of an appended file).
        StickCase{"AddsToExisting", {0, 1.0}, {1, 2}, {10, 20}, {11, 22}}),
    [](const ::testing::TestParamInfo<StickCase> &i) { return std::string(i.param.name); });

TEST_F(LinItnTest, GapsBecomeZerosAndTheRestIsInterpolated) {
  // y = 2x + 1 at 0, 1, 2, 10, 11; the step 2 -> 10 exceeds the largest
  // accepted step 3.
  std::vector<double> frq = {0, 1, 2, 10, 11}, itn;
  for (double f : frq) itn.push_back(2 * f + 1);
  Cnv.A2B_Max_FrqLns = 1;
  Cnv.A2B_Max_FrqSp = 3.0;
  std::vector<float> out(25, -1.0f);
  ASSERT_TRUE(LinItn(1, itn.data(), frq.data(), 5, out.data(), 25, 0.5, 0.0));
  for (int j = 0; j < 25; j++) {
    double f = 0.5 * j;
    if (f > 2.0 && f <= 10.0)
      EXPECT_EQ(out[j], 0.0f) << "f=" << f;
    else
      EXPECT_NEAR(out[j], 2 * f + 1, 1e-4) << "f=" << f;
  }
}

TEST_F(LinItnTest, SplineReproducesInputAtGridPointsScaledAndTracksExtremes) {
  // A curved, unevenly sampled series; grid points that coincide with input
  // frequencies give the input values, times the scale factor.
  std::vector<double> frq = {0, 0.5, 2, 3, 3.5, 5, 6}, itn;
  for (double f : frq) itn.push_back(std::sin(f) + 0.1 * f * f);
  ItnScl_DVal = 1000.0;
  std::vector<float> out(13);
  ASSERT_TRUE(LinItn(1, itn.data(), frq.data(), (LONG)frq.size(), out.data(), 13, 0.5, 0.0));
  for (size_t i = 0; i < frq.size(); i++) {
    int j = (int)std::lround(frq[i] / 0.5);
    EXPECT_NEAR(out[j], 1000.0 * itn[i], 1e-3) << "f=" << frq[i];
  }
  float mx = out[0], mn = out[0];
  for (float v : out) mx = std::max(mx, v), mn = std::min(mn, v);
  EXPECT_EQ(Cnv.A2B_MaxValue[1], mx);
  EXPECT_EQ(Cnv.A2B_MinValue[1], mn);
}

TEST_F(LinItnTest, AppendedOutputKeepsItsExtremes) {
  std::vector<double> frq = {0, 1, 2}, itn = {5, 6, 7};
  Cnv.A2B_FlAppend_Stat[1] = 1;
  Cnv.A2B_MaxValue[1] = 42.0f;
  Cnv.A2B_MinValue[1] = -42.0f;
  std::vector<float> out(3);
  ASSERT_TRUE(LinItn(1, itn.data(), frq.data(), 3, out.data(), 3, 1.0, 0.0));
  EXPECT_FLOAT_EQ(out[2], 7.0f);
  EXPECT_EQ(Cnv.A2B_MaxValue[1], 42.0f);
  EXPECT_EQ(Cnv.A2B_MinValue[1], -42.0f);
}

TEST_F(LinItnTest, CoincidingFrequenciesAskOnceAndAbortOnYes) {
  // The last two input frequencies coincide: the grid point at 2 has no
  // interval to be evaluated in.
  std::vector<double> frq = {0, 1, 2, 2}, itn = {0, 1, 2, 3};
  std::vector<float> out(5, 9.0f);
  boxes_.Answer(IDYES);
  EXPECT_FALSE(LinItn(1, itn.data(), frq.data(), 4, out.data(), 5, 0.5, 0.0));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            L"LinItn()/DSplint()\n\nCUBIC SPINE FUNCTION FAILED\n\nABORT [YES] | CONTINUE [NO]?");
  // NO: the failing point repeats the value of the point before it.
  boxes_.Clear();
  boxes_.Answer(IDNO);
  std::vector<float> out2(5, 9.0f);
  EXPECT_TRUE(LinItn(1, itn.data(), frq.data(), 4, out2.data(), 5, 0.5, 0.0));
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(std::memcmp(&out2[4], &out2[3], sizeof(float)), 0);
}

}  // namespace
