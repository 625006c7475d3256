// First-order quadrupole components: level shifts against the closed form of
// a linear rotor, strengths against the Racah 6j formula, and the list
// handling (cut, spin change, sizing call, second-order frequencies).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/msgbox_recorder.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/models/quad_calc.h"

namespace {

// ln n! for the Racah formula.
double LogFact(int n) { return std::lgamma(n + 1.0); }

// Triangle coefficient of doubled arguments (0 when the triangle fails).
bool Triangle(int a, int b, int c) {
  return (a + b + c) % 2 == 0 && c <= a + b && c >= std::abs(a - b);
}
double LogDelta(int a, int b, int c) {
  return 0.5 * (LogFact((a + b - c) / 2) + LogFact((a - b + c) / 2) + LogFact((-a + b + c) / 2) -
                LogFact((a + b + c) / 2 + 1));
}

// Wigner 6j symbol {j1 j2 j3; j4 j5 j6} of doubled arguments by Racah's sum.
double SixJ(int j1, int j2, int j3, int j4, int j5, int j6) {
  if (!Triangle(j1, j2, j3) || !Triangle(j1, j5, j6) || !Triangle(j4, j2, j6) || !Triangle(j4, j5, j3)) return 0.0;
  int a1 = (j1 + j2 + j3) / 2, a2 = (j1 + j5 + j6) / 2, a3 = (j4 + j2 + j6) / 2, a4 = (j4 + j5 + j3) / 2;
  int b1 = (j1 + j2 + j4 + j5) / 2, b2 = (j2 + j3 + j5 + j6) / 2, b3 = (j3 + j1 + j6 + j4) / 2;
  double pre = LogDelta(j1, j2, j3) + LogDelta(j1, j5, j6) + LogDelta(j4, j2, j6) + LogDelta(j4, j5, j3);
  double sum = 0.0;
  int tmin = std::max(std::max(a1, a2), std::max(a3, a4)), tmax = std::min(b1, std::min(b2, b3));
  for (int t = tmin; t <= tmax; t++) {
    double l = LogFact(t + 1) - LogFact(t - a1) - LogFact(t - a2) - LogFact(t - a3) - LogFact(t - a4) -
               LogFact(b1 - t) - LogFact(b2 - t) - LogFact(b3 - t);
    sum += (t % 2 ? -1.0 : 1.0) * std::exp(l + pre);
  }
  return sum;
}

// Normalised strengths (2F'+1)(2F''+1){J' F' I; F'' J'' 1}^2 keyed by
// doubled (F'', F').
std::map<std::pair<int, int>, double> RacahStrengths(int jlo, int jup, int i2) {
  std::map<std::pair<int, int>, double> s;
  double sum = 0.0;
  for (int flo = std::abs(2 * jlo - i2); flo <= 2 * jlo + i2; flo += 2)
    for (int fup = std::abs(2 * jup - i2); fup <= 2 * jup + i2; fup += 2) {
      double w = SixJ(2 * jup, fup, i2, flo, 2 * jlo, 2);
      double v = (fup + 1) * (flo + 1) * w * w;
      if (v > 1e-14) s[{flo, fup}] = v, sum += v;
    }
  for (auto &e : s) e.second /= sum;
  return s;
}

struct ItnCase {
  const char *name;
  int jl, jh, i2;
};

class QuadItnRacah : public ::testing::TestWithParam<ItnCase> {};

// QuadItn reproduces the 6j strengths for P/R and Q pairs (J_l <= J_h), with
// the F of the J_l level in QN_FG.
TEST_P(QuadItnRacah, MatchesSixJ) {
  const ItnCase &c = GetParam();
  double I = c.i2 / 2.0;
  std::vector<double> itn(QuadItnSize(I)), fg(itn.size()), fe(itn.size());
  LONG n1 = 0, n2 = 0, n3 = 0;
  QuadItn(c.jl, c.jh, I, itn.data(), &n1, &n2, &n3, fg.data(), fe.data());
  ASSERT_LE(n1, n2);
  ASSERT_LE(n2, n3);
  auto want = RacahStrengths(c.jl, c.jh, c.i2);
  std::map<std::pair<int, int>, double> got;
  for (LONG k = 0; k < n3; k++)
    if (itn[k] > 1e-14) got[{(int)std::lround(2 * fg[k]), (int)std::lround(2 * fe[k])}] += itn[k];
  ASSERT_EQ(got.size(), want.size());
  for (auto &[key, v] : want) {
    ASSERT_TRUE(got.count(key)) << "F''=" << key.first / 2.0 << " F'=" << key.second / 2.0;
    EXPECT_NEAR(got[key], v, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, QuadItnRacah,
                         ::testing::Values(ItnCase{"R_1_2_spin1", 1, 2, 2}, ItnCase{"R_2_3_spin3half", 2, 3, 3},
                                           ItnCase{"R_1_2_spin5half", 1, 2, 5}, ItnCase{"R_4_5_spin3", 4, 5, 6},
                                           ItnCase{"Q_1_spin1", 1, 1, 2}, ItnCase{"Q_3_spin3half", 3, 3, 3},
                                           ItnCase{"Q_2_spin5half", 2, 2, 5}, ItnCase{"R_0_1_spin3half", 0, 1, 3},
                                           ItnCase{"R_0_1_spin1", 0, 1, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

class QuadCalcTest : public ::testing::Test {
 protected:
  void SetUp() override { QuadResetSet(0); }
  void TearDown() override { QuadResetSet(0); }
};

// The upper level J = 1 of a linear rotor with I = 1 and eQq = -4 MHz splits
// into F = 2, 1, 0 at +0.2, -1.0, +2.0 MHz; each weighted sum (2F+1) E_Q of a
// level vanishes; the components sit at line + upper shift - lower shift.
TEST_F(QuadCalcTest, LinearRotorShiftsMatchClosedForm) {
  BuildLinearSet(0, 4, 5000.0, -4.0, 1.0);
  Quad.Itn_Cut[0] = 0.0f;
  ASSERT_TRUE(QuadCalc(0, 0, &Sim, &Quad));
  EXPECT_NEAR(Quad.Erg_1st[0][0], 0.2, 1e-12);
  EXPECT_NEAR(Quad.Erg_1st[0][2], -1.0, 1e-12);
  EXPECT_NEAR(Quad.Erg_1st[0][4], 2.0, 1e-12);
  for (int jl = 1; jl <= 4; jl++) {
    for (double I : {1.0, 1.5, 2.5, 3.0}) {
      BuildLinearSet(0, 4, 5000.0, -4.7, I);
      Quad.Itn_Cut[0] = 0.0f;
      ASSERT_TRUE(QuadCalc(0, jl, &Sim, &Quad));
      for (int st = 0; st < 2; st++) {
        double J = st == 0 ? jl : jl + 1, sum = 0.0;
        int nlev = (int)std::lround(std::min(2 * I, 2 * J)) + 1;
        for (int m = 0; m < nlev; m++) {
          double F = J + I - m, v = Quad.Erg_1st[0][2 * m + 1 - st];
          double want = LinearShift(-4.7, J, I, F) * (st == 0 ? -1.0 : 1.0);
          EXPECT_NEAR(v, want, 1e-11) << "J=" << J << " I=" << I << " F=" << F;
          sum += (2 * F + 1) * v;
        }
        EXPECT_NEAR(sum, 0.0, 1e-10);
      }
      for (LONG k = 0; k < Quad.Lns_tot[0]; k++) {
        double fu = Quad.QN_Lbl_1st[0][2 * k], fl = Quad.QN_Lbl_1st[0][2 * k + 1];
        EXPECT_LE(std::fabs(fu - fl), 1.0 + 1e-9);
        double want = LinearLineFrq(5000.0, jl) + LinearShift(-4.7, jl + 1, I, fu) - LinearShift(-4.7, jl, I, fl);
        EXPECT_NEAR(Quad.Sim_Frq_1st[0][k], want, 1e-9);
      }
    }
  }
}

// Spin 3/2 on the 1 <- 0 line: the J'' = 0 level has one F (3/2) at 0, the
// upper level F = 5/2, 3/2, 1/2; three components in the ratio 3 : 2 : 1; the
// strengths summed over F' go as 2F''+1 on a line with J'' > 0.
TEST_F(QuadCalcTest, StrengthsOfTheFirstLines) {
  BuildLinearSet(0, 3, 5000.0, -70.0, 1.5);
  Quad.Itn_Cut[0] = 0.0f;
  ASSERT_TRUE(QuadCalc(0, 0, &Sim, &Quad));
  ASSERT_EQ(Quad.Lns_tot[0], 3);
  EXPECT_EQ(Quad.Erg_1st[0][1], 0.0);
  std::map<double, double> by_fup;
  double sum = 0.0;
  for (LONG k = 0; k < 3; k++) {
    EXPECT_EQ(Quad.QN_Lbl_1st[0][2 * k + 1], 1.5);
    by_fup[Quad.QN_Lbl_1st[0][2 * k]] = Quad.Sim_Itn_1st[0][k];
    sum += Quad.Sim_Itn_1st[0][k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_NEAR(by_fup[2.5], 0.5, 1e-6);
  EXPECT_NEAR(by_fup[1.5], 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(by_fup[0.5], 1.0 / 6.0, 1e-6);

  ASSERT_TRUE(QuadCalc(0, 2, &Sim, &Quad));
  std::map<double, double> by_flo;
  for (LONG k = 0; k < Quad.Lns_tot[0]; k++) by_flo[Quad.QN_Lbl_1st[0][2 * k + 1]] += Quad.Sim_Itn_1st[0][k];
  double norm = 0.0;
  for (auto &e : by_flo) norm += 2 * e.first + 1;
  for (auto &e : by_flo) EXPECT_NEAR(e.second, (2 * e.first + 1) / norm, 1e-6) << "F''=" << e.first;
}

// Spins without a quadrupole moment (0, 1/2) leave the levels unshifted and
// give no division by zero; F labels and strengths still follow the spin.
TEST_F(QuadCalcTest, SpinsBelowOneAreNotShifted) {
  for (double I : {0.0, 0.5}) {
    BuildLinearSet(0, 3, 5000.0, -70.0, I);
    Quad.Itn_Cut[0] = 0.0f;
    ASSERT_TRUE(QuadCalc(0, 2, &Sim, &Quad));
    EXPECT_EQ(Quad.Lines[0], (LONG)std::lround((2 * I + 1) * (2 * I + 1)));
    double sum = 0.0;
    for (LONG k = 0; k < Quad.Lns_tot[0]; k++) {
      EXPECT_EQ(Quad.Sim_Frq_1st[0][k], LinearLineFrq(5000.0, 2));
      sum += Quad.Sim_Itn_1st[0][k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
  }
}

// Zero couplings become (4, -2, -2) with spin 1 before the arrays are sized;
// a spin change resizes them; -1 only sizes; the cut drops weak components.
TEST_F(QuadCalcTest, DefaultsSizingAndCut) {
  BuildLinearSet(0, 3, 5000.0, -70.0, 1.5);
  for (int g = 0; g < 3; g++) Quad.eQq_1st[0][1][g] = 0.0;
  EXPECT_FALSE(QuadCalc(0, -1, &Sim, &Quad));
  EXPECT_EQ(Quad.Lns_tot[0], 0);
  EXPECT_EQ(Quad.NSpin_1st[0], 1.0);
  EXPECT_EQ(Quad.Lines[0], 9);
  EXPECT_EQ(Quad.eQq_1st[0][1][0], 4.0);
  EXPECT_EQ(Quad.eQq_1st[0][1][1], -2.0);
  Quad.NSpin_1st[0] = 1.5;
  EXPECT_FALSE(QuadCalc(0, -1, &Sim, &Quad));
  EXPECT_EQ(Quad.Lines[0], 16);

  Quad.Itn_Cut[0] = 0.0f;
  ASSERT_TRUE(QuadCalc(0, 3, &Sim, &Quad));
  LONG all = Quad.Lns_tot[0];
  EXPECT_LE(all, Quad.Lines[0]);
  Quad.Itn_Cut[0] = 0.01f;
  ASSERT_TRUE(QuadCalc(0, 3, &Sim, &Quad));
  EXPECT_LT(Quad.Lns_tot[0], all);
  for (LONG k = 0; k < Quad.Lns_tot[0]; k++) EXPECT_GE(Quad.Sim_Itn_1st[0][k], 0.01f);

  EXPECT_FALSE(QuadCalc(0, 4, &Sim, &Quad));  // past the last line
  EXPECT_EQ(Quad.Lns_tot[0], 0);
  Sim.FI_Dvs_No[0][0] = Sim.FI_Dvs_No[1][0] = 0;
  EXPECT_FALSE(QuadCalc(0, 1, &Sim, &Quad));
}

// Components of lines of every branch (P, Q, R, |J' - J''| = 2, levels with
// J = 0) against all pairs of levels taken in turn: each pair with
// |F' - F''| <= 1, lower F'' falling and within it upper F' falling, at the
// line frequency plus the upper and minus the lower shift, with its 6j
// strength; the cut drops the weak ones in place.
TEST_F(QuadCalcTest, ComponentsOfEveryBranchAreThePairsOfLevelsInTurn) {
  struct Branch {
    int jlo, jup;
  };
  const double eqq = -4.7, line = 12345.0;
  for (double I : {0.0, 0.5, 1.0, 1.5, 2.5, 3.0})
    for (Branch b : {Branch{0, 1}, Branch{1, 0}, Branch{1, 1}, Branch{2, 1}, Branch{3, 4}, Branch{4, 3}, Branch{2, 2},
                     Branch{0, 2}, Branch{3, 1}})
      for (float cut : {0.0f, 0.06f}) {
        const bool dipole = std::abs(b.jup - b.jlo) <= 1;
        if (!dipole && cut > 0.0f) continue;
        SCOPED_TRACE(testing::Message() << "I=" << I << " J''=" << b.jlo << " J'=" << b.jup << " cut=" << cut);
        BuildLinearSet(0, 0, 5000.0, eqq, I);
        Sim.FI_Sim_Erg[0][0] = line;
        short *lbl = Sim.FI_Jkk_Lbl[0];
        lbl[0] = lbl[2] = (short)b.jup;
        lbl[3] = lbl[5] = (short)b.jlo;
        double *d = Sim.FI_Dev[0];
        d[1] = d[2] = -b.jlo * (b.jlo + 1) / 2.0;
        d[4] = d[5] = b.jup * (b.jup + 1) / 2.0;
        Quad.Itn_Cut[0] = cut;
        ASSERT_TRUE(QuadCalc(0, 0, &Sim, &Quad));

        const int i2 = (int)std::lround(2 * I);
        const auto racah = dipole ? RacahStrengths(b.jlo, b.jup, i2) : std::map<std::pair<int, int>, double>{};
        struct Component {
          double fup, flo, frq, itn;
        };
        std::vector<Component> want;
        for (double flo = b.jlo + I; flo >= std::fabs(b.jlo - I) - 1e-9; flo -= 1)
          for (double fup = b.jup + I; fup >= std::fabs(b.jup - I) - 1e-9; fup -= 1) {
            if (std::fabs(fup - flo) > 1 + 1e-9) continue;
            auto it = racah.find({(int)std::lround(2 * flo), (int)std::lround(2 * fup)});
            double itn = it == racah.end() ? 0.0 : it->second;
            if (dipole && itn < cut) continue;
            want.push_back({fup, flo, line + LinearShift(eqq, b.jup, I, fup) - LinearShift(eqq, b.jlo, I, flo), itn});
          }
        ASSERT_EQ(Quad.Lns_tot[0], (LONG)want.size());
        for (size_t k = 0; k < want.size(); k++) {
          EXPECT_EQ(Quad.QN_Lbl_1st[0][2 * k], want[k].fup) << "component " << k;
          EXPECT_EQ(Quad.QN_Lbl_1st[0][2 * k + 1], want[k].flo) << "component " << k;
          EXPECT_NEAR(Quad.Sim_Frq_1st[0][k], want[k].frq, 1e-9) << "component " << k;
          if (dipole) {
            EXPECT_NEAR(Quad.Sim_Itn_1st[0][k], want[k].itn, 1e-6) << "component " << k;
          }
        }
      }
}

// A second-order line with matching F and six labels replaces the
// first-order frequency; the others keep theirs. Derivatives are the level
// derivatives of the two states.
TEST_F(QuadCalcTest, SecondOrderFrequenciesAndDerivatives) {
  BuildLinearSet(0, 3, 5000.0, -70.0, 1.5);
  Quad.Itn_Cut[0] = 0.0f;
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  double first = Quad.Sim_Frq_1st[0][1], other = Quad.Sim_Frq_1st[0][0];
  DAlloc1Dim(&Quad.Sim_Frq_2nd[0], 1);
  DAlloc1Dim(&Quad.QN_Lbl_F_2nd[0], 2);
  SAlloc1Dim(&Quad.QN_Lbl_JKK_2nd[0], 6);
  Quad.Sim_Frq_2nd[0][0] = 12345.0;
  Quad.QN_Lbl_F_2nd[0][0] = Quad.QN_Lbl_1st[0][2];
  Quad.QN_Lbl_F_2nd[0][1] = Quad.QN_Lbl_1st[0][3];
  for (int i = 0; i < 6; i++) Quad.QN_Lbl_JKK_2nd[0][i] = Sim.FI_Jkk_Lbl[0][6 + i];
  Quad.Lines_2nd[0] = 1;
  Quad.SubStat_2nd[0] = 1;
  Quad.NLLsf_stat = 1;
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  EXPECT_EQ(Quad.Sim_Frq_1st[0][1], 12345.0);
  EXPECT_EQ(Quad.Sim_Frq_1st[0][0], other);
  EXPECT_NE(first, 12345.0);
  // d(freq)/d chi_bb of the upper level equals Y' J'(J'+1)/2 / ... : check by
  // a finite difference of the first-order frequency.
  Quad.SubStat_2nd[0] = 0;
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  double f0 = Quad.Sim_Frq_1st[0][2], d_up_bb = Quad.Der_1st[0][2][4], d_lo_bb = Quad.Der_1st[0][2][1];
  Quad.eQq_1st[0][1][1] += 1.0;
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  EXPECT_NEAR(Quad.Sim_Frq_1st[0][2] - f0, d_up_bb, 1e-12);
  Quad.eQq_1st[0][1][1] -= 1.0;
  Quad.eQq_1st[0][0][1] += 1.0;
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  EXPECT_NEAR(Quad.Sim_Frq_1st[0][2] - f0, d_lo_bb, 1e-12);
  Quad.NLLsf_stat = 0;
  DFree1Dim(&Quad.Sim_Frq_2nd[0]);
  DFree1Dim(&Quad.QN_Lbl_F_2nd[0]);
  SFree1Dim(&Quad.QN_Lbl_JKK_2nd[0]);
  Quad.Lines_2nd[0] = 0;
}

}  // namespace
