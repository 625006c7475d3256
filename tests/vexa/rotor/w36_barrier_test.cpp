// The threefold barrier: constants from V3, F and the top axis and back, the
// limits of the direction cosines, and the refusals of input that has no
// barrier.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "rotor_set_util.h"
#include "support/msgbox_recorder.h"
#include "vexa/records/w36.h"
#include "vexa/records/w36f.h"
#include "vexa/rotor/w36_barrier.h"
#include "vexa/rotor/w36_kernel.h"

namespace {

const std::vector<std::pair<int, int>> kFlags = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};

class W36BarrierTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_w36 = std::make_unique<W36DEF>(W36);
    saved_w36f = std::make_unique<W36FDEF>(W36F);
    // Set A (0): A-state constants; set B (1): the E-state partner of A.
    RotorMakeDevSet(0, 3, kFlags, L"Astate");
    RotorMakeDevSet(1, 3, kFlags, L"Estate");
    const double abc[3] = {9000.0, 3500.0, 2800.0};
    for (int g = 0; g < 3; g++) Sim.FI_Prm[0][0][g] = Sim.FI_Prm[1][0][g] = abc[g];
    for (int k = 3; k < 6; k++) Sim.FI_Prm[1][0][k] = 1.0;  // positive linear terms
    W36.AA_Set[1][0] = 0;
  }
  void TearDown() override {
    RotorFreeSet(0);
    RotorFreeSet(1);
    W36 = *saved_w36;
    W36F = *saved_w36f;
  }
  void SetBarrier(double v3, double f, double ta, double tb, double tc) {
    W36.V3_Value[1][0] = v3;
    W36.F_RR_Value[1][0] = f;
    W36.Theta_Value[1][0][0] = ta;
    W36.Theta_Value[1][0][1] = tb;
    W36.Theta_Value[1][0][2] = tc;
  }
  std::unique_ptr<W36DEF> saved_w36;
  std::unique_ptr<W36FDEF> saved_w36f;
  MsgBoxRecorder boxes{IDOK};
};

double Deg(double c) { return std::acos(c) * 180.0 / 3.14159265358979323846; }

TEST_F(W36BarrierTest, DevRunThenInitValueGivesTheBarrierBack) {
  struct Case {
    double v3, f, la, lb;
  } cases[] = {{50.0, 5.3, 0.8, 0.5}, {180.0, 5.6, 0.3, 0.9}, {400.0, 5.2, 0.95, 0.2}};
  for (const Case &c : cases) {
    double lc = std::sqrt(1 - c.la * c.la - c.lb * c.lb);
    double ang[3] = {Deg(c.la), Deg(c.lb), Deg(lc)};
    SetBarrier(c.v3, c.f, ang[0], ang[1], ang[2]);
    ASSERT_TRUE(W36DevRun(1, 0, &Sim));
    // The set now holds E-state constants; lines follow the new constants.
    EXPECT_NEAR(Sim.FI_Sim_Erg[1][2], RotorDevFrq(1, 2, kFlags), 1e-9);
    for (int k = 6; k < 9; k++) EXPECT_EQ(Sim.FI_Prm[1][0][k], 0.0);
    W36.V3_Value[1][0] = 1.0;  // forgotten: InitValue must find them again
    W36.F_RR_Value[1][0] = c.f;
    ASSERT_TRUE(W36InitValue(1, 0, &Sim, TRUE));
    EXPECT_NEAR(W36.V3_Value[1][0] / c.v3, 1.0, 1e-5) << c.v3;
    EXPECT_NEAR(W36.F_RR_Value[1][0], c.f, 1e-12);
    for (int g = 0; g < 3; g++) {
      double got = W36.Theta_Value[1][0][g];
      EXPECT_TRUE(std::fabs(got - ang[g]) < 1e-4 || std::fabs(got - (180.0 - ang[g])) < 1e-4)
          << "axis " << g << " got " << got << " want " << ang[g];
    }
    // The A-state rigid-rotor constants lack their own second-order correction.
    for (int g = 0; g < 3; g++)
      EXPECT_DOUBLE_EQ(W36F.AL_RR_RCPrm[0][g], W36F.AL_RCPrm[0][g] - W36F.SOC_A[0][0][g]);
    EXPECT_EQ(W36F.FOC_A[0][0][0], 0.0);
    EXPECT_EQ(W36F.DOC_E[0][0][2], 0.0);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(W36BarrierTest, KeepsTheSignEachConstantHad) {
  Sim.FI_Prm[1][0][3] = -2.0;  // negative PX stays negative
  Sim.FI_Prm[1][0][7] = 5.0;   // a cross term of a principal-frame set goes to 0
  SetBarrier(100.0, 5.3, 40.0, 60.0, Deg(std::sqrt(1 - std::pow(std::cos(40 * 3.14159265358979 / 180), 2) - 0.25)));
  ASSERT_TRUE(W36DevRun(1, 0, &Sim));
  EXPECT_LT(Sim.FI_Prm[1][0][3], 0.0);
  EXPECT_GT(Sim.FI_Prm[1][0][4], 0.0);
  EXPECT_GT(Sim.FI_Prm[1][0][5], 0.0);
  EXPECT_EQ(Sim.FI_Prm[1][0][7], 0.0);
}

TEST_F(W36BarrierTest, ZeroLinearTermsPointTheTopAlongInverseConstants) {
  for (int k = 3; k < 6; k++) Sim.FI_Prm[1][0][k] = 0.0;
  W36.F_RR_Value[1][0] = 5.3;
  ASSERT_TRUE(W36InitValue(1, 0, &Sim, TRUE));
  const double *lam = W36.Lambda_Val[1][0][0];
  const double inv[3] = {1 / 9000.0, 1 / 3500.0, 1 / 2800.0};
  double norm = std::sqrt(inv[0] * inv[0] + inv[1] * inv[1] + inv[2] * inv[2]);
  // The last cycle takes the rigid-rotor constants, which differ from the
  // E-state ones by the small second-order corrections.
  for (int g = 0; g < 3; g++) {
    EXPECT_GT(lam[g], 0.0);
    EXPECT_NEAR(lam[g], inv[g] / norm, 1e-3);
  }
  EXPECT_NEAR(lam[0] * lam[0] + lam[1] * lam[1] + lam[2] * lam[2], 1.0, 1e-12);
}

TEST_F(W36BarrierTest, OnlyPzGivesTheTopAlongA) {
  Sim.FI_Prm[1][0][3] = Sim.FI_Prm[1][0][4] = 0.0;
  Sim.FI_Prm[1][0][5] = 50.0;
  W36.F_RR_Value[1][0] = 5.3;
  ASSERT_TRUE(W36InitValue(1, 0, &Sim, TRUE));
  EXPECT_EQ(W36.Lambda_Val[1][0][0][0], -1.0);
  EXPECT_NEAR(W36.Theta_Value[1][0][0], 180.0, 1e-12);
  EXPECT_NEAR(W36.Theta_Value[1][0][1], 90.0, 1e-12);
  EXPECT_NEAR(W36.Theta_Value[1][0][2], 90.0, 1e-12);
  EXPECT_FALSE(W36.IAF_Stat[1]);
}

TEST_F(W36BarrierTest, WithoutPartnerNothingChanges) {
  W36.AA_Set[1][0] = 1;
  double before[23];
  std::memcpy(before, Sim.FI_Prm[1][0], sizeof before);
  double v3 = W36.V3_Value[1][0];
  EXPECT_FALSE(W36InitValue(1, 0, &Sim, TRUE));
  EXPECT_TRUE(W36DevRun(1, 0, &Sim));
  EXPECT_EQ(std::memcmp(before, Sim.FI_Prm[1][0], sizeof before), 0);
  EXPECT_EQ(W36.V3_Value[1][0], v3);
}

// Input without a barrier is refused with a Warning and changes nothing:
// each case would otherwise search for ever or divide by zero.
TEST_F(W36BarrierTest, RefusesInputThatHasNoBarrier) {
  struct Case {
    const char *name;
    double px, f;
  } cases[] = {
      {"linear term beyond the free rotor", 1e6, 5.3},  // |W(1)| >= 2
      {"F zero", 1.0, 0.0},
      {"linear term not a number", NAN, 5.3},
  };
  for (const Case &c : cases) {
    boxes.Clear();
    Sim.FI_Prm[1][0][3] = c.px;
    Sim.FI_Prm[1][0][4] = Sim.FI_Prm[1][0][5] = 0.0;
    W36.F_RR_Value[1][0] = c.f;
    W36.V3_Value[1][0] = 77.0;
    auto w36f = std::make_unique<W36FDEF>(W36F);
    EXPECT_FALSE(W36InitValue(1, 0, &Sim, TRUE)) << c.name;
    EXPECT_EQ(W36.V3_Value[1][0], 77.0) << c.name;
    EXPECT_EQ(std::memcmp(w36f.get(), &W36F, sizeof W36F), 0) << c.name;
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u) << c.name;
    EXPECT_EQ(b[0].caption, L"Warning");
    EXPECT_NE(b[0].text.find(L"NOTHING CHANGED"), std::wstring::npos) << c.name;
  }
}

TEST_F(W36BarrierTest, DevRunRefusesZeroF) {
  SetBarrier(100.0, 0.0, 40.0, 60.0, 70.0);
  double before[23];
  std::memcpy(before, Sim.FI_Prm[1][0], sizeof before);
  EXPECT_FALSE(W36DevRun(1, 0, &Sim));
  EXPECT_EQ(std::memcmp(before, Sim.FI_Prm[1][0], sizeof before), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
}

TEST(W36AbcOrder, DescendingWithTiesAndNoLargest) {
  short o[3] = {7, 7, 7};
  double a[3] = {1.0, 3.0, 2.0};
  W36AbcOrder(a, o);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[1], 2);
  EXPECT_EQ(o[2], 0);
  double tie[3] = {5.0, 2.0, 2.0};
  W36AbcOrder(tie, o);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(o[1], 2);  // the later index first when equal
  EXPECT_EQ(o[2], 1);
  double none[3] = {4.0, 4.0, 1.0};
  W36AbcOrder(none, o);
  EXPECT_EQ(o[0], 0);  // unchanged
  EXPECT_EQ(o[1], 2);
}

} // namespace
