// AOM calibration: synthetic sweeps of known ramp mapping.
#include <cmath>
#include <filesystem>
#include <sstream>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// The sweeps of AomSweeps (the shared fixture), calibrated onto the grid of
// the linear ramp table.
class AomCalibrateTest : public CalTest, protected AomSweeps {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    Write();
  }
  // Output records of o_sz points.
  std::vector<std::vector<float>> Records() {
    std::vector<float> out = ReadFloats("Out");
    std::vector<std::vector<float>> recs;
    for (size_t i = 0; i + (size_t)Dsp.Pts_FSR <= out.size(); i += (size_t)Dsp.Pts_FSR)
      recs.emplace_back(out.begin() + (long)i, out.begin() + (long)i + Dsp.Pts_FSR);
    EXPECT_EQ(out.size() % (size_t)Dsp.Pts_FSR, 0u);
    return recs;
  }
  static bool NoScratch() {
    for (auto &f : Files())
      if (f.rfind("__vx", 0) == 0) return false;
    return true;
  }
};

TEST_F(AomCalibrateTest, AJumpPointWithAFractionIsRefused) {
  WriteText("Mks", "2000\n4000.5\n6000\n");
  EXPECT_FALSE(AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER FILE [Mks]\n\nLINE [2]: POSITION [4000.5] IS NOT A WHOLE NUMBER"), 1);
  EXPECT_FALSE(std::filesystem::exists("Out"));
  EXPECT_TRUE(NoScratch());
}

TEST_F(AomCalibrateTest, SweepsGiveTheKnownFunctionOnTheOutputGrid) {
  ASSERT_TRUE(AomCalibrate(0, 0, 0, FALSE, FALSE, TRUE, TRUE));
  EXPECT_EQ(Dsp.Pts_FSR, 100);
  auto recs = Records();
  // An empty record before the first sweep, the sweeps, an empty one after.
  ASSERT_EQ(recs.size(), (size_t)K + 2);
  for (float v : recs[0]) EXPECT_EQ(v, 0.0f);
  const double cell = 520.0 / 400;  // cells a quarter output step wide
  for (int s = 0; s < K; s++) {
    for (int k = 0; k < 100; k++) {
      double f = k * 5.2;
      // A cell's mean sits half a cell above its left edge (up to a whole
      // cell at the segment's ends, whose first samples are rejected).
      EXPECT_NEAR(recs[(size_t)s + 1][(size_t)k], G(f), 2 * kPi / 520.0 * cell) << s << " " << k;
    }
  }
  // The per-sample frequencies, named after the marker channel, whose name stays.
  EXPECT_STREQ(Cnv.Out_TFlnm[0][3], L"Mk");
  std::vector<float> f = ReadFloats("Mkf");
  ASSERT_EQ(f.size(), (size_t)K * S);
  EXPECT_EQ(f[(size_t)S], 0.0f);  // a jump point is rejected
  EXPECT_NEAR(f[(size_t)S + 1000], 520.0 + Frq(S + 1000), cell);  // second sweep: one FSR up
  // Each jump point, the sample before it and the one after it; the last sample.
  EXPECT_EQ(CountBoxes(L"Info", L"DATA REJECTED BELOW MARKER MIN [0.050000]=[16]"), 1);
  EXPECT_TRUE(NoScratch());
  EXPECT_EQ(Aom.RmpVolt_pt, nullptr);
}

TEST_F(AomCalibrateTest, WithoutMarkerFileEverySampleIsRejected) {
  std::remove("Mks");
  ASSERT_TRUE(AomCalibrate(0, 0, 0, FALSE, TRUE, FALSE, TRUE));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 3u);
  for (auto &r : recs)
    for (float v : r) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"=[12000]"), 1);
  // The zeroed marker copy has the marker file's length.
  std::vector<float> m = ReadFloats("Mkm");
  ASSERT_EQ(m.size(), (size_t)K * S);
  for (float v : m) EXPECT_EQ(v, 0.0f);
}

TEST_F(AomCalibrateTest, ByProductsCoverTheWholeMarkerFile) {
  ASSERT_TRUE(AomCalibrate(0, 3000, 7000, FALSE, TRUE, TRUE, FALSE));
  std::vector<float> m = ReadFloats("Mkm"), f = ReadFloats("Mkmf");
  ASSERT_EQ(m.size(), (size_t)K * S);
  ASSERT_EQ(f.size(), (size_t)K * S);
  EXPECT_EQ(m[100], 1.0f);   // outside the interval: unchanged
  EXPECT_EQ(f[100], 0.0f);
  EXPECT_EQ(m[4000], 0.0f);  // a jump point inside: rejected
  EXPECT_EQ(m[4500], 1.0f);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(CountBoxes(L"Info", L"LINEAR CALIBRATION USED"), 1);
}

TEST_F(AomCalibrateTest, EvenOddSelectionKeepsEverySecondSegment) {
  struct Case {
    int answer;
    size_t records;
  } cases[] = {{IDNO, 4}, {IDYES, 5}};
  Aom.EvenOdd_Stat = 1;
  for (const Case &c : cases) {
    Answer({c.answer});
    ASSERT_TRUE(AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE));
    EXPECT_EQ(Records().size(), c.records);
    EXPECT_EQ(Aom.EvenOdd_Sel, c.answer == IDYES ? 1 : 0);
  }
}

TEST_F(AomCalibrateTest, GridAndMethodSettings) {
  Aom.Out_Frq_Stp = 0.3;
  Aom.VO_Max = 8.9f;  // the top of every sweep lies beyond the table
  wcscpy(Aom.InterMethod_TStr, L"EOL");
  ASSERT_TRUE(AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, TRUE));
  EXPECT_EQ(Dsp.Pts_FSR, 1733);
  EXPECT_DOUBLE_EQ(Aom.Out_Frq_Stp, 520.0 / 1733);
  // Ramp above 8.9 V: the accepted samples 1975 .. 1998 of each sweep.
  EXPECT_EQ(CountBoxes(L"Info", L"EXTRAPOLATED POINTS WITH RAMP VOLT OUTSIDE CALIB=[144]"), 1);
  EXPECT_TRUE(Exists("Out"));
  EXPECT_TRUE(ReadFloats("Out").empty());
}

TEST_F(AomCalibrateTest, AbortedRunKeepsTheOldOutputAndLeavesNoScratch) {
  WriteFloats("Out", {9.0f});
  Aom.Err_MaxV[0] = 1.0;
  Aom.Err_MinV[0] = 0.0;
  Aom.Err_Frq[0] = 5000.0;  // error signal far beyond three segments
  WriteFloats("Err1", std::vector<float>(K * S, 1.0f));
  Answer({IDNO});
  EXPECT_FALSE(AomCalibrate(0, 0, 0, FALSE, FALSE, TRUE, FALSE));
  EXPECT_EQ(CountBoxes(L"Question", L"INDEX OUTSIDE"), 1);
  EXPECT_EQ(ReadFloats("Out"), std::vector<float>{9.0f});
  EXPECT_FALSE(Exists("Mkf"));
  EXPECT_TRUE(NoScratch());
  EXPECT_EQ(Aom.RmpVolt_pt, nullptr);
}

TEST_F(AomCalibrateTest, MissingRoleFileIsNamed) {
  wcscpy(Cnv.Out_TFlnm[0][1], L"Nowhere");
  EXPECT_FALSE(AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY RAMP FILE [Nowhere] FOR READING"), 1);
  EXPECT_FALSE(Exists("Out"));
}

TEST(AomLinearizeItn, LineIsExactAndMarkedCellsAreZero) {
  float frq[5] = {0, 1, 2, 3, 4}, itn[5] = {1, 3, 5, 7, 9}, out[8];
  LONG cnt[6] = {1, 1, -1, 1, 1, 0};
  ASSERT_TRUE(AomLinearizeItn(itn, frq, 5, out, 8, 0.5, cnt, 1.0));
  for (int k = 0; k < 8; k++) {
    double x = 0.5 * k;
    // Output k lies in cell ceil(x): cell 2 (1 < x <= 2) is marked.
    if (x > 1.0 && x <= 2.0)
      EXPECT_EQ(out[k], 0.0f) << k;
    else
      EXPECT_NEAR(out[k], 1 + 2 * x, 1e-5) << k;
  }
  ASSERT_TRUE(AomLinearizeItn(itn, frq, 0, out, 8, 0.5, cnt, 1.0));
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

} // namespace
