// Vibrational hot bands against direct sums: level energies, Boltzmann
// populations and partition functions, combination-level populations against
// an enumeration of every combination, and the Morse transition moments
// against matrix elements of the Morse eigenfunctions (Laguerre polynomials)
// integrated numerically here.
#include "vexa/simulation/vib_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "support/msgbox_recorder.h"
#include "support/record_keeper.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"

namespace {

constexpr short S = 6;
constexpr double kKb = 0.695038770005;

// <m|q|n> of the Morse oscillator of k = 1/x: psi_n(z) is proportional to
// z^s e^(-z/2) L_n^(2s)(z), s = (k - 1)/2 - n, with z = k e^(-q) (unit range
// parameter), so dq = dz/z; integrated in u = ln z by the trapezoid rule,
// which converges geometrically for these smooth, fast-decaying integrands.
double Laguerre(int n, double a, double z) {
  double l0 = 1.0, l1 = 1.0 + a - z;
  if (n == 0) return l0;
  for (int m = 1; m < n; m++) {
    double l2 = ((2.0 * m + 1.0 + a - z) * l1 - (m + a) * l0) / (m + 1.0);
    l0 = l1;
    l1 = l2;
  }
  return l1;
}

double MorseMoment(double k, int m, int n) {
  auto psi = [k](int v, double u) {
    const double z = std::exp(u), s = (k - 1.0) / 2.0 - v;
    return std::exp(s * u - z / 2.0) * Laguerre(v, 2.0 * s, z);
  };
  const double lo = std::log(k) - 12.0, hi = std::log(k) + 3.0;
  const int steps = 40000;
  const double h = (hi - lo) / steps;
  double nm = 0.0, nn = 0.0, q = 0.0;
  for (int i = 0; i <= steps; i++) {
    const double u = lo + i * h, w = (i == 0 || i == steps) ? 0.5 : 1.0;
    const double a = psi(m, u), b = psi(n, u);
    nm += w * a * a;
    nn += w * b * b;
    q += w * a * b * (std::log(k) - u);
  }
  return q / std::sqrt(nm * nn);
}

double MorseRatio(double k, int f) {
  const double r = MorseMoment(k, f, f + 1) / MorseMoment(k, 0, 1);
  return r * r;
}

class VibBands : public ::testing::Test {
 public:
  MsgBoxRecorder boxes;
  std::vector<double> erg, x;

  void SetUp() override {
    ShellGui.StatusText = [](int, const TCHAR *) {};
    Vib.Temp[S] = 298.0;
    Vib.Erg_KTCut[S] = 5.0;
    Vib.Comb_Stat[S] = 0;
    Vib.PopUpdate_Stat[S] = 1;
    Vib.ElecAnharm_Stat[S] = 0;
    Lsf.TDM_Active_Stat[S] = 0;
    Sim.FI_Shift_New[S] = 0.0;
    Sim.FI_Truncate[S] = 0.0;
  }
  void TearDown() override {
    VibAllocFree(S, FALSE, 0);
    for (short s : {S, (short)(S + 1)}) DFree1Dim(&Vib.PopRef[s]);
  }
  // The records and hooks the tests change, put back after each test (the
  // set's line arrays point into erg and x).
  RecordKeeper<VIBDEF> vib_{Vib};
  RecordKeeper<SIMDEF> sim_{Sim};
  RecordKeeper<LSFDEF> lsf_{Lsf};
  RecordKeeper<SHELLGUIHOOKS> gui_{ShellGui};
  // Modes of wavenumbers w and anharmonicities xs, all in range.
  void Modes(std::vector<double> w, std::vector<double> xs) {
    erg = w;
    x = xs;
    Sim.FI_Sim_Erg[S] = erg.data();
    Sim.FI_Exp_Erg[S] = x.data();
    Sim.FI_Lines[S] = (LONG)erg.size();
    Range(0, (LONG)erg.size() - 1);
    ASSERT_TRUE(VibAllocFree(S, TRUE, (LONG)erg.size()));
  }
  void Range(LONG beg, LONG end) {
    Sim.FI_Idx_Beg[S] = beg;
    Sim.FI_Idx_End[S] = end;
  }
  double KT() const { return kKb * Vib.Temp[S]; }
  // E_v - E_0 = w v - w x v (v + 1).
  double Level(LONG ln, LONG v) const { return erg[ln] * v - erg[ln] * x[ln] * v * (v + 1); }
};

TEST_F(VibBands, HarmonicModeAtRoomTemperature) {
  Modes({1000.0}, {0.0});
  ASSERT_TRUE(VibAnharmCalc(S));
  EXPECT_NEAR(Vib_KT, 207.12, 5e-3);
  ASSERT_EQ(Vib.Seq_Lns[S][0], 2);  // level 2 lies above the cut of 5 kT
  EXPECT_EQ(Vib.We[S][0][0], 1000.0);
  EXPECT_EQ(Vib.We[S][0][1], 1000.0);
  const double p1 = std::exp(-1000.0 / KT()), p2 = std::exp(-2000.0 / KT());
  EXPECT_NEAR(Vib.Itn[S][0][1] / Vib.Itn[S][0][0], 2.0 * (p1 - p2) / (1.0 - p1), 1e-12);
  EXPECT_NEAR(Vib.Itn[S][0][1] / Vib.Itn[S][0][0], 0.0160, 5e-5);
  EXPECT_NEAR(Vib.Itn[S][0][0] + Vib.Itn[S][0][1], 1.0, 1e-15);
  // Partition functions: the harmonic closed form and the level sum.
  EXPECT_NEAR(Vib.PartFun_A[S], 1.0 / (1.0 - p1), 1e-12);
  EXPECT_NEAR(Vib.PartFun_E[S], 1.0 + p1 + p2, 1e-12);
  EXPECT_NEAR(Vib.PartFun[S][0], 1.0 + p1 + p2, 1e-12);
}

TEST_F(VibBands, LevelsMembersAndPopulationsOfAnharmonicModes) {
  Modes({300.0, 450.0, 700.0}, {0.005, 0.01, 0.002});
  Vib.Temp[S] = 900.0;
  ASSERT_TRUE(VibAnharmCalc(S));
  double part_a = 1.0, part_e = 1.0;
  for (LONG ln = 0; ln < 3; ln++) {
    const LONG n = Vib.Seq_Lns[S][ln];
    double sum = 0.0, itn = 0.0;
    for (LONG v = 0; v <= n; v++) {
      EXPECT_NEAR(Vib.Erg[S][ln][v], Level(ln, v), 1e-9) << ln << " " << v;
      EXPECT_NEAR(Vib.We[S][ln][v], Level(ln, v + 1) - Level(ln, v), 1e-9);
      EXPECT_NEAR(Vib.Pop[S][ln][v], std::exp(-Level(ln, v) / KT()), 1e-12);
      sum += std::exp(-Level(ln, v) / KT());
    }
    // The levels stop at the first one above 5 kT.
    EXPECT_GT(Level(ln, n), 5.0 * KT());
    EXPECT_LE(Level(ln, n - 1), 5.0 * KT());
    for (LONG f = 0; f < n; f++) {
      const double del = std::exp(-Level(ln, f) / KT()) - std::exp(-Level(ln, f + 1) / KT());
      const double ratio = (del * Vib.We[S][ln][f] * (f + 1)) / ((1.0 - std::exp(-Level(ln, 1) / KT())) *
                                                                Vib.We[S][ln][0]);
      EXPECT_NEAR(Vib.Itn[S][ln][f] / Vib.Itn[S][ln][0], ratio, 1e-12);
      itn += Vib.Itn[S][ln][f];
    }
    EXPECT_NEAR(itn, 1.0, 1e-13);
    part_a /= 1.0 - std::exp(-erg[ln] / KT());
    part_e *= sum;
  }
  EXPECT_NEAR(Vib.PartFun_A[S], part_a, 1e-12 * part_a);
  EXPECT_NEAR(Vib.PartFun_E[S], part_e, 1e-12 * part_e);
  // A calculation over part of the lines leaves the partition functions.
  Vib.PartFun_A[S] = Vib.PartFun_E[S] = -1.0;
  Range(1, 2);
  ASSERT_TRUE(VibAnharmCalc(S));
  EXPECT_EQ(Vib.PartFun_A[S], -1.0);
  EXPECT_EQ(Vib.PartFun_E[S], -1.0);
}

TEST_F(VibBands, PopulationsStayWithoutUpdate) {
  Modes({500.0}, {0.0});
  ASSERT_TRUE(VibAnharmCalc(S));
  const std::vector<double> pop(Vib.Pop[S][0], Vib.Pop[S][0] + 4);
  Vib.PopUpdate_Stat[S] = 0;
  x[0] = 0.01;
  ASSERT_TRUE(VibAnharmCalc(S));
  EXPECT_NEAR(Vib.We[S][0][1], 500.0 * (1.0 - 0.04), 1e-12);
  for (int v = 0; v < 4; v++) EXPECT_EQ(Vib.Pop[S][0][v], pop[v]);
}

// The closed form of the Morse moments against the eigenfunctions' matrix
// elements, and the intensities the model draws with them.
TEST_F(VibBands, MorseTransitionMomentsFromTheEigenfunctions) {
  const double published[4] = {1.0, 2.041588, 3.127401, 4.260303};
  for (int f = 0; f < 4; f++) EXPECT_NEAR(MorseRatio(50.0, f), published[f], 5e-7) << f;
  Modes({200.0}, {0.02});
  Vib.Temp[S] = 1000.0;
  Vib.ElecAnharm_Stat[S] = 1;
  ASSERT_TRUE(VibAnharmCalc(S));
  const LONG n = Vib.Seq_Lns[S][0];
  ASSERT_GE(n, 8);
  auto weight = [&](LONG f) {
    const double del = std::exp(-Level(0, f) / KT()) - std::exp(-Level(0, f + 1) / KT());
    return del * Vib.We[S][0][f] * MorseRatio(50.0, (int)f);
  };
  for (LONG f = 1; f < 8; f++) EXPECT_NEAR(Vib.Itn[S][0][f] / Vib.Itn[S][0][0], weight(f) / weight(0), 1e-7) << f;
  // A second k, not an integer (at 300 K, where the levels stop at the cut
  // long before they turn down).
  x[0] = 1.0 / 37.3;
  Vib.Temp[S] = 300.0;
  ASSERT_TRUE(VibAnharmCalc(S));
  for (LONG f = 1; f < 6; f++) {
    const double del = std::exp(-Level(0, f) / KT()) - std::exp(-Level(0, f + 1) / KT());
    const double del0 = 1.0 - std::exp(-Level(0, 1) / KT());
    EXPECT_NEAR(Vib.Itn[S][0][f] / Vib.Itn[S][0][0],
                del * Vib.We[S][0][f] * MorseRatio(37.3, (int)f) / (del0 * Vib.We[S][0][0]), 1e-7);
  }
}

// Where the Morse oscillator runs out of bound levels its closed form has
// poles (k = 3, 2f + 2, f + 1): those members get no intensity.
TEST_F(VibBands, MorseMembersEndWithTheBoundLevels) {
  Modes({100.0}, {1.0 / 42.0});
  Vib.ElecAnharm_Stat[S] = 1;
  ASSERT_TRUE(VibAnharmCalc(S));
  ASSERT_EQ(Vib.Seq_Lns[S][0], 40);  // every level below the cut
  double sum = 0.0;
  for (LONG f = 0; f < 40; f++) {
    EXPECT_TRUE(std::isfinite(Vib.Itn[S][0][f]));
    if (f >= 20) {
      EXPECT_EQ(Vib.Itn[S][0][f], 0.0) << f;
    } else {
      EXPECT_GT(Vib.Itn[S][0][f], 0.0) << f;
    }
    sum += Vib.Itn[S][0][f];
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // k = 3: not even 0 -> 1 is bound (at 50 K the levels stop at v = 1).
  x[0] = 1.0 / 3.0;
  erg[0] = 1000.0;
  Vib.Temp[S] = 50.0;
  EXPECT_FALSE(VibAnharmCalc(S));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"VIBRATIONAL INTENSITY SUM ZERO FOR LINE [0]!\n\nABORTING");
}

// Every combination of the fundamental's level f with one or more other
// modes, each once at level 1 or above, below the combination cut.
double BruteForcePop(const VibBands &t, LONG fund, LONG f, double cut, double kt,
                     const std::function<double(double)> &factor) {
  const LONG n = (LONG)t.erg.size();
  double sum = std::exp(-t.Level(fund, f) / kt);
  std::vector<LONG> lv(n, 0);
  std::function<void(LONG)> walk = [&](LONG m) {
    if (m == n) {
      double e = t.Level(fund, f);
      bool any = false;
      for (LONG j = 0; j < n; j++)
        if (j != fund && lv[j] > 0) {
          e += t.Level(j, lv[j]);
          any = true;
        }
      if (any && e < cut) sum += factor(e);
      return;
    }
    const LONG top = m == fund ? 0 : Vib.Seq_Lns[S][m];
    for (LONG c = 0; c <= top; c++) {
      lv[m] = c;
      walk(m + 1);
    }
    lv[m] = 0;
  };
  walk(0);
  return sum;
}

TEST_F(VibBands, CombinationPopulationsAgainstEnumeration) {
  Modes({300.0, 450.0, 700.0, 520.0}, {0.005, 0.01, 0.0, 0.003});
  Vib.Temp[S] = 600.0;
  ASSERT_TRUE(VibAnharmCombPartCalc(S));  // as a change of TEMP does
  Vib.Comb_Stat[S] = 1;
  Lsf.TDM_Active_Stat[S] = 1;  // exact exponentials
  ASSERT_TRUE(VibAnharmCalc(S));
  const double kt = KT(), cut = 2.0 * 5.0 * kt;
  auto exact = [kt](double e) { return std::exp(-e / kt); };
  for (LONG ln = 0; ln < 4; ln++)
    for (LONG f = 0; f <= Vib.Seq_Lns[S][ln]; f++)
      EXPECT_NEAR(Vib.Pop[S][ln][f], BruteForcePop(*this, ln, f, cut, kt, exact), 1e-12) << ln << " " << f;
  // The direct level sum of line 0 with its combinations.
  double direct = 0.0;
  for (LONG f = 0; f <= Vib.Seq_Lns[S][0]; f++) direct += BruteForcePop(*this, 0, f, cut, kt, exact);
  EXPECT_NEAR(Vib.PartFun_A[S], direct, 1e-12 * direct);
  // From the reference table: within its step of 2 x 5 / 10000 kT.
  Lsf.TDM_Active_Stat[S] = 0;
  ASSERT_TRUE(VibAnharmCalc(S));
  for (LONG ln = 0; ln < 4; ln++)
    for (LONG f = 0; f <= Vib.Seq_Lns[S][ln]; f++) {
      const double ref = BruteForcePop(*this, ln, f, cut, kt, exact);
      EXPECT_NEAR(Vib.Pop[S][ln][f], ref, 1e-3 * ref) << ln << " " << f;
    }
  // Another set's table, built since, does not change this set's lookups.
  Vib.Temp[S + 1] = 200.0;
  ASSERT_TRUE(VibAnharmCombPartCalc(S + 1));
  ASSERT_TRUE(VibAnharmCalc(S));
  for (LONG f = 0; f <= Vib.Seq_Lns[S][3]; f++) {
    const double ref = BruteForcePop(*this, 3, f, cut, kt, exact);
    EXPECT_NEAR(Vib.Pop[S][3][f], ref, 1e-3 * ref) << f;
  }
  DFree1Dim(&Vib.PopRef[S + 1]);
  // A cut raised after the table was built, or no table: exact beyond it.
  Vib.Erg_KTCut[S] = 8.0;
  ASSERT_TRUE(VibAnharmCalc(S));
  const double cut8 = 2.0 * 8.0 * kt;
  for (LONG f = 0; f <= Vib.Seq_Lns[S][1]; f++) {
    const double ref = BruteForcePop(*this, 1, f, cut8, kt, exact);
    EXPECT_NEAR(Vib.Pop[S][1][f], ref, 1e-3 * ref) << f;
  }
  DFree1Dim(&Vib.PopRef[S]);
  ASSERT_TRUE(VibAnharmCalc(S));
  EXPECT_NEAR(Vib.Pop[S][2][0], BruteForcePop(*this, 2, 0, cut8, kt, exact), 1e-12);
}

TEST_F(VibBands, OneModeHasNoCombinations) {
  Modes({300.0}, {0.004});
  Vib.Temp[S] = 800.0;
  Vib.Comb_Stat[S] = 1;
  ASSERT_TRUE(VibAnharmCalc(S));
  for (LONG f = 0; f <= Vib.Seq_Lns[S][0]; f++) EXPECT_NEAR(Vib.Pop[S][0][f], std::exp(-Level(0, f) / KT()), 1e-14);
}

TEST_F(VibBands, RefusalsAndTheirMessages) {
  Modes({100.0}, {0.1});
  EXPECT_FALSE(VibAnharmCalc(S));  // levels fall back below 0 at v = 10
  Vib.Temp[S] = 0.0;
  EXPECT_FALSE(VibAnharmCalc(S));
  Vib.Temp[S] = 298.0;
  erg[0] = 0.0;
  EXPECT_FALSE(VibAnharmCalc(S));
  erg[0] = 100.0;
  x[0] = 3.0;
  EXPECT_FALSE(VibAnharmCalc(S));
  x[0] = 0.0;
  Range(0, 3);
  EXPECT_FALSE(VibAnharmCalc(S));
  const auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[0].text, L"VibAnharmErgs()\n\nVIB ENERGY <= ZERO FOR LINE [0]!\n\nABORTING");
  EXPECT_EQ(b[0].caption, L"Warning");
  EXPECT_EQ(b[1].text, L"VIBRATIONAL TEMPERATURE ZERO!\n\nABORTING");
  EXPECT_EQ(b[1].caption, L"Error");
  EXPECT_EQ(b[2].text, L"We ZERO FOR LINE [0]!\n\nABORTING");
  EXPECT_EQ(b[3].text, L"VIBRATIONAL ZPE ENERGY <= ZERO FOR LINE [0]!\n\nABORTING");
  EXPECT_EQ(b[4].text, L"VibAnharmCalc()\n\nLINES [0] TO [3] OUTSIDE THE SET'S [1] LINES\n\nABORTING");
}

TEST_F(VibBands, ReferenceTableAtZeroTemperature) {
  Modes({100.0}, {0.0});
  Vib.Temp[S] = 0.0;
  ASSERT_TRUE(VibAnharmCombPartCalc(S));
  for (LONG i : {0L, 1L, 500L, 9999L}) EXPECT_NEAR(Vib.PopRef[S][i], std::exp(-0.01 * i), 1e-12 * (1 + i));
  Vib.Temp[S] = 400.0;
  ASSERT_TRUE(VibAnharmCombPartCalc(S));
  EXPECT_NEAR(Vib_Erg_KTCombMult, 10000.0 / (2.0 * 5.0 * kKb * 400.0), 1e-9);
  EXPECT_NEAR(Vib.PopRef[S][9999], std::exp(-9999.0 * 10.0 / 10000.0), 1e-12);
}

// The rows follow the set: a set grown since the model was switched on gets
// rows for its new lines, and release frees what was made.
TEST_F(VibBands, RowsFollowTheSetsLines) {
  Modes({300.0, 400.0}, {0.0, 0.0});
  erg = {300.0, 400.0, 500.0, 600.0};
  x = {0.0, 0.0, 0.0, 0.0};
  Sim.FI_Sim_Erg[S] = erg.data();
  Sim.FI_Exp_Erg[S] = x.data();
  Sim.FI_Lines[S] = 4;
  Range(0, 3);
  ASSERT_TRUE(VibAnharmCalc(S));
  EXPECT_EQ(Vib.We[S][3][0], 600.0);
  ASSERT_TRUE(VibAllocFree(S, FALSE, 1));
  EXPECT_EQ(Vib.We[S], nullptr);
  EXPECT_EQ(Vib.Seq_Lns[S], nullptr);
  EXPECT_NE(Vib.PopRef[S], nullptr);  // the table stays
}

}  // namespace
