// Mode frequencies of the two-mirror cavity against the textbook resonator,
// and the stick rows and labels of its child window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_fixture.h"
#include "vexa/fitting/cavity_modes.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kC = 29979.2458;  // MHz cm

class CavityModes : public FitTest {
 protected:
  void SetUp() override {
    FitTest::SetUp();
    for (auto *row : {&rows_[0], &rows_[1], &rows_[2]}) row->assign(CAVITY_DRAW_COLUMNS + 1, -1.0f);
    Win.CM_DrawAry1 = rows_[0].data();
    Win.CM_DrawAry2 = rows_[1].data();
    Win.CM_DrawAry3 = rows_[2].data();
    Win.Child_X_Data_Sz[9][0] = 1000;
    Win.Child_Y_Data_Sz[9][0] = 160;
  }
  // Textbook symmetric resonator.
  static double Nu(double len, double rad, int q, int m, int n) {
    return kC / (2.0 * len) * (q + (m + n + 1) * std::acos(1.0 - len / rad) / kPi);
  }
  std::vector<float> rows_[3];
};

TEST_F(CavityModes, DefaultCavityMatchesTheTextbookResonator) {
  std::vector<CAVITYLABEL> labels;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, &labels));
  EXPECT_NEAR(Rdf.Cavity_FSR, 129.22089, 5e-6);
  double gouy = 0.0;
  ASSERT_TRUE(CavityGouyTerm(116.0, 100.0, &gouy));
  EXPECT_NEAR(gouy, 0.5511494, 5e-8);
  EXPECT_NEAR(Rdf.Cavity_Carrier[0][0][0], 71.2200, 5e-5);
  EXPECT_NEAR(Rdf.Cavity_Carrier[1][0][0], 200.4409, 5e-5);
  EXPECT_NEAR(Rdf.Cavity_Carrier[0][1][0], 142.4400, 5e-5);
  for (int q = 0; q <= 4; q++)
    for (int m = 0; m <= 2; m++)
      for (int n = 0; n <= 2; n++)
        EXPECT_NEAR(Rdf.Cavity_Carrier[q][m][n], Nu(116.0, 100.0, q, m, n), 1e-9);
  EXPECT_NEAR(CavityEigenModeCalc(0.0, 2, 1, 1), Nu(116.0, 100.0, 2, 1, 1), 1e-9);
  // Sticks upward from the middle line in columns 165 and 330 (TEM010 and
  // TEM001 share it), labelled.
  EXPECT_EQ(rows_[0][165], 80.0f - 10.0f);
  EXPECT_EQ(rows_[0][330], 80.0f - 2 * 10.0f);
  EXPECT_EQ(rows_[0][100], 80.0f);
  bool l000 = false, l010 = false;
  for (const CAVITYLABEL &l : labels) {
    if (std::wstring(l.text) == L"000") l000 = l.x == 165 - 3 && l.y == 70 - 12;
    if (std::wstring(l.text) == L"010") l010 |= l.x == 330 - 3;
  }
  EXPECT_TRUE(l000);
  EXPECT_TRUE(l010);
  // No sidebands asked for: their rows stay on the middle line.
  for (int j = 0; j < 1000; j++) ASSERT_EQ(rows_[1][j], 80.0f);
}

TEST_F(CavityModes, SidebandsLieTheMicrowaveRemainderAway) {
  Rdf.Cavity_SideBand_Stat[0] = Rdf.Cavity_SideBand_Stat[1] = 1;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, nullptr));
  const double away = 15000.0 - 116.0 * kC / 232.0;
  EXPECT_NEAR(away, 10.3771, 5e-5);
  EXPECT_NEAR(Rdf.Cavity_pMW[1][1][0] - Rdf.Cavity_Carrier[1][1][0], away, 1e-9);
  EXPECT_NEAR(Rdf.Cavity_Carrier[1][1][0] - Rdf.Cavity_mMW[1][1][0], away, 1e-9);
  // Sidebands go downward from the middle line.
  const LONG j = (LONG)std::trunc(Rdf.Cavity_pMW[0][0][0] / Rdf.Cavity_FSR * 300);
  EXPECT_GE(rows_[1][j], 90.0f);
}

TEST_F(CavityModes, HalfConfocalAndConfocalGouyTerms) {
  double gouy = 0.0;
  ASSERT_TRUE(CavityGouyTerm(50.0, 100.0, &gouy));
  EXPECT_NEAR(gouy, 1.0 / 3.0, 1e-15);
  Rdf.Cavity_Length = Rdf.Cavity_MirRadius = 100.0;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, nullptr));
  EXPECT_NEAR(Rdf.Cavity_FSR, 149.896229, 1e-9);
  for (int q = 0; q <= 4; q++)
    for (int m = 0; m <= 2; m++)
      for (int n = 0; n <= 2; n++)
        EXPECT_NEAR(Rdf.Cavity_Carrier[q][m][n], (q + (m + n + 1) / 2.0) * 149.896229, 1e-9);
  // Modes with the same q + (m + n + 1)/2 share a column: their sticks add up.
  const LONG j = (LONG)std::trunc(Rdf.Cavity_Carrier[1][0][0] / Rdf.Cavity_FSR * 300);
  EXPECT_EQ(rows_[0][j], 80.0f - 4 * 10.0f);  // TEM100, TEM020, TEM011 and TEM002
}

TEST_F(CavityModes, CavityLongerThanTwoRadiiDrawsNothing) {
  Rdf.Cavity_Length = 250.0;
  std::vector<CAVITYLABEL> labels;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, &labels));
  EXPECT_TRUE(labels.empty());
  double gouy;
  EXPECT_FALSE(CavityGouyTerm(250.0, 100.0, &gouy));
  EXPECT_TRUE(std::isnan(CavityEigenModeCalc(0.0, 0, 0, 0)));
  for (int j = 0; j < 1000; j++) ASSERT_EQ(rows_[0][j], 80.0f);
}

TEST_F(CavityModes, LimitsAndColumnsBeyondTheBuffers) {
  Rdf.Cavity_Modes_Max[0] = 9;
  Win.Child_X_Data_Sz[9][0] = 30000;
  Rdf.Cavity_FSR_Pts = 3000;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, nullptr));
  EXPECT_EQ(Rdf.Cavity_Modes_Max[0], 5);
  EXPECT_EQ(rows_[0][CAVITY_DRAW_COLUMNS], -1.0f);  // one past the buffer: untouched
  EXPECT_EQ(rows_[0][CAVITY_DRAW_COLUMNS - 1], 80.0f);
}

TEST_F(CavityModes, OffsetPointsPerColumnAndTheWindowStart) {
  Rdf.Cavity_FSR_Ofs = 41;
  Win.Child_X_Data_Init[9][0] = 10;
  ASSERT_TRUE(CavityModeLayout(9, 2, 6, 12, nullptr));
  // TEM000: trunc(71.22 / FSR * 300 / 2 + 41 div 2 - 10) = trunc(82.67 + 20 - 10).
  EXPECT_EQ(rows_[0][92], 70.0f);
  // A zero length or radius is taken as 100 cm.
  Rdf.Cavity_Length = 0.0;
  ASSERT_TRUE(CavityModeLayout(9, 1, 6, 12, nullptr));
  EXPECT_EQ(Rdf.Cavity_Length, 100.0);
}

}  // namespace
