// The catalog kinds of the line-list import: fields of the generated
// Pickett and Kleiner records, Boltzmann removal against the formula worked
// out independently, half-integral F, spin weights, cancelled questions and
// the save-and-reload cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/simulation/line_intensity.h"

namespace {

const double kMHzPerCm = 29979.2458;

class CatalogImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    Fixture("pickett.cat");
    Fixture("kleiner.txt");
    CatalogRotorValues();
  }
};

void ExpectQN(short s, LONG i, std::initializer_list<short> q, float f1, float f2, char band) {
  SCOPED_TRACE("entry " + std::to_string(i));
  int k = 0;
  for (short v : q) EXPECT_EQ(Sim.FI_Jkk_Lbl[s][6 * i + k++], v) << "quantum number " << k - 1;
  EXPECT_EQ(Sim.FI_FM_Lbl[s][2 * i], f1);
  EXPECT_EQ(Sim.FI_FM_Lbl[s][2 * i + 1], f2);
  EXPECT_EQ(Sim.FI_BT_Lbl[s][i], band);
}

TEST_F(CatalogImport, PickettFieldsWithoutBoltzmannRemoval) {
  boxes.Answer(IDNO);  // keep the catalog's intensities
  boxes.Answer(IDNO);  // integer spin
  ASSERT_TRUE(Import(1, L"pickett.cat", L"PICKETT_8QN"));
  ASSERT_EQ(Sim.FI_Lines[1], 4);
  EXPECT_EQ(Sim.FI_Sim_Erg[1][0], 230538.0);
  EXPECT_EQ(Sim.FI_Exp_Erg[1][0], 230538.0);  // negative tag: experimental
  EXPECT_EQ(Sim.FI_Exp_Unc[1][0], 0.0005f);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[1][0], (float)std::pow(10.0, -4.1197));
  ExpectQN(1, 0, {2, 0, 2, 1, 0, 1}, 0.0f, 0.0f, 'A');
  EXPECT_EQ(Sim.FI_Sim_Erg[1][1], 100000.1234);
  EXPECT_EQ(Sim.FI_Exp_Erg[1][1], 0.0);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[1][1], 1e-5f);
  ExpectQN(1, 1, {3, 1, 2, 2, 1, 1}, 4.0f, 3.0f, 'A');
  // Above 1e8 MHz: the width switches to 14 on the first such line and stays.
  EXPECT_EQ(Sim.FI_Sim_Erg[1][2], 150000000.1234);
  EXPECT_EQ(Sim.FI_Exp_Unc[1][2], 0.02f);
  ExpectQN(1, 2, {4, 1, 3, 3, 1, 2}, 0.0f, 0.0f, 'A');
  EXPECT_EQ(Sim.FI_Sim_Erg[1][3], 150000001.0);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[1][3], (float)std::pow(10.0, -2.5));
  ExpectQN(1, 3, {5, 0, 5, 4, 1, 4}, 0.0f, 0.0f, 'B');
  EXPECT_EQ(Sim.FI_AsnLns[1], 1);
  ExpectImportFlags(1, L"PICKETT_8QN", TRUE, TRUE, FALSE, FALSE);
  EXPECT_EQ(Sim.Fit_State[1], 0);
  // The cut record is rejected; the spin-weight question is not asked with weights 1.
  EXPECT_EQ(Count(L"APPLY ROTOR DIALOG SPIN"), 0);
  EXPECT_EQ(boxes.Boxes().back().text, L"REJECTED LINES=[1]\n\nRECORD TOO SHORT=[1] FIRST AT LINE [5]");
}

// A linear molecule's catalog gives one quantum number per state (format
// 101) and leaves the columns of the others blank; its lines end behind
// their last number or are padded. Every line is taken: J in the J slots,
// the numbers the format does not give as 0.
TEST_F(CatalogImport, LinearMoleculeCatalogKeepsEveryLine) {
  Fixture("co_linear.cat");
  boxes.Answer(IDNO);  // keep the catalog's intensities
  boxes.Answer(IDNO);  // integer spin
  ASSERT_TRUE(Import(0, L"co_linear.cat", L"PICKETT_8QN"));
  ASSERT_EQ(Sim.FI_Lines[0], 4);
  const double frq[4] = {115271.2018, 230538.0, 345795.9899, 461040.7682};
  const double lgint[4] = {-5.0105, -4.1197, -3.6118, -3.2657};
  for (LONG i = 0; i < 4; i++) {
    EXPECT_EQ(Sim.FI_Sim_Erg[0][i], frq[i]) << i;
    EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][i], (float)std::pow(10.0, lgint[i])) << i;
    // Measured (negative tag) for the first two.
    EXPECT_EQ(Sim.FI_Exp_Erg[0][i], i < 2 ? frq[i] : 0.0) << i;
    ExpectQN(0, i, {(short)(i + 1), 0, 0, (short)i, 0, 0}, 0.0f, 0.0f, 'D');
  }
  EXPECT_EQ(Sim.FI_AsnLns[0], 2);
  EXPECT_EQ(Count(L"REJECTED LINES"), 0);
  SetImage before = SaveAndReload(0, L"CoLinear");
  ExpectSameSet(before, Snap(0));
}

// SPCAT output: quantum numbers of 100 and more with a capital letter for
// the hundreds and tens (A0 = 100, A9 = 109, B0 = 110), below -9 with a small
// letter (a0 = -10, b5 = -25), parity signs ('+' 1, '-' -1), tags of 3 to 6
// digits whose sign stands where the digits start, six numbers per state (F
// the fourth, J'' the first lower one), two numbers per state; a line whose
// Ka does not read and one whose intensity lies below the single-precision
// range are refused and named in the count.
TEST_F(CatalogImport, SpcatPackedQuantumNumbersSignsAndTags) {
  Fixture("spcat_packed.cat");
  boxes.Answer(IDNO);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(0, L"spcat_packed.cat", L"PICKETT_8QN"));
  ASSERT_EQ(Sim.FI_Lines[0], 7);
  ExpectQN(0, 0, {100, 3, 97, 99, 2, 98}, 0.0f, 0.0f, 'B');
  ExpectQN(0, 1, {109, 5, 105, 108, 4, 104}, 0.0f, 0.0f, 'B');
  ExpectQN(0, 2, {110, 0, 110, 109, 1, 109}, 0.0f, 0.0f, 'B');
  ExpectQN(0, 3, {12, -10, 3, 12, -25, 2}, 0.0f, 0.0f, 'B');
  ExpectQN(0, 4, {5, 2, 1, 4, 2, -1}, 0.0f, 0.0f, 'D');
  ExpectQN(0, 5, {3, 1, 2, 2, 1, 1}, 4.0f, 3.0f, 'A');
  ExpectQN(0, 6, {1, 2, 0, 0, 1, 0}, 0.0f, 0.0f, 'C');
  // Tags 12345, -123, -100001, 12345, 12345, -12345, 12345.
  const bool measured[7] = {false, true, true, false, false, true, false};
  for (LONG i = 0; i < 7; i++)
    EXPECT_EQ(Sim.FI_Exp_Erg[0][i] != 0.0 && Sim.FI_Exp_Erg[0][i] == Sim.FI_Sim_Erg[0][i], measured[i]) << i;
  EXPECT_EQ(Sim.FI_AsnLns[0], 3);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][2], 534567.8912);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][6], (float)std::pow(10.0, -6.4));
  EXPECT_EQ(boxes.Boxes().back().text,
            L"REJECTED LINES=[2]\n\nQUANTUM NUMBERS NOT READ=[1] FIRST AT LINE [8]\n"
            L"INTENSITY BELOW SINGLE PRECISION=[1] FIRST AT LINE [9]");
}

// One-state Boltzmann removal of the carbon monoxide catalog at 10 K with
// the rotor's energies in MHz and in cm-1: the population difference of the
// two levels is formed in one unit (the catalog's lower energy in cm-1, its
// frequency in MHz), so both settings store the same intensity. The level
// energies are kept in MHz, the unit of the set's frequencies, under either
// setting (the upper one is the lower one plus the frequency), and the set
// takes the rotor's energy per kelvin in MHz, with which the synthesis
// restores the catalog's intensity at 10 K.
TEST_F(CatalogImport, OneStateBoltzmannRemovalKeepsTheEnergiesInMHz) {
  Fixture("co_linear.cat");
  Qor.OneState_Stat = 1;
  const double c2 = 1.0 / 0.695038770005;  // second radiation constant, cm K
  const double e_cm = 3.8450, nu = 230538.0, nu_cm = nu / kMHzPerCm, t = 10.0;
  const double diff = std::exp(-c2 * e_cm / t) * (1.0 - std::exp(-c2 * nu_cm / t));
  const double want = std::pow(10.0, -4.1197) / (diff * nu * 1e-4);
  struct Unit {
    const wchar_t *name;
    double factor;  // energy per K
  } units[] = {{L"MHz", 0.695038770005 * kMHzPerCm}, {L"CM-1", 0.695038770005}};
  for (short s = 0; s < 2; s++) {
    const Unit &u = units[s];
    SCOPED_TRACE(testing::Message() << "unit " << (s == 0 ? "MHz" : "CM-1"));
    wcscpy(Qor.Erg_Units_TStr, u.name);
    Qor.T2Erg_Factor = u.factor;
    boxes.Answer(IDYES);
    boxes.Answer(IDNO);
    ASSERT_TRUE(Import(s, L"co_linear.cat", L"PICKETT_8QN"));
    EXPECT_NEAR(Sim.FI_Sim_Itn[s][1], want, 2e-7 * want);
    EXPECT_NEAR(Sim.FI_HamErg_Vector[s][0][1], e_cm * kMHzPerCm, 1e-12 * e_cm * kMHzPerCm);
    EXPECT_NEAR(Sim.FI_HamErg_Vector[s][1][1], e_cm * kMHzPerCm + nu, 1e-12 * (e_cm * kMHzPerCm + nu));
    EXPECT_NEAR(Sim.FI_T2Erg_Factor[s], 0.695038770005 * kMHzPerCm, 1e-12 * kMHzPerCm);
    // The population difference at 10 K with the set's own factor brings the
    // catalog intensity back.
    const double kt = t * Sim.FI_T2Erg_Factor[s], e0 = Sim.FI_HamErg_Vector[s][0][1];
    const double e1 = Sim.FI_HamErg_Vector[s][1][1];
    const double back = Sim.FI_Sim_Itn[s][1] * (std::exp(-e0 / kt) - std::exp(-e1 / kt)) * nu * 1e-4;
    EXPECT_NEAR(back, std::pow(10.0, -4.1197), 2e-7 * back);
  }
  EXPECT_NEAR(Sim.FI_Sim_Itn[1][1], Sim.FI_Sim_Itn[0][1], 1e-6 * Sim.FI_Sim_Itn[0][1]);
}

// A line of onestate_mw.cat or onestate_mw.txt as the file gives it:
// frequency (MHz), catalog intensity and lower-state energy (cm-1).
struct MwLine {
  double frq, itn, e_cm;
};

// The population difference of the line's two levels at t kelvin, worked
// out in cm-1 with k/hc = 0.695038770005 cm-1/K: exp(-E"/kT) (1 - exp(-h nu/kT)).
double PopulationDifference(const MwLine &l, double t) {
  const double kt = 0.695038770005 * t;
  return std::exp(-l.e_cm / kt) * (1.0 - std::exp(-l.frq / kMHzPerCm / kt));
}

// One microwave band, imported with its Boltzmann factor removed at 2 K for
// one state, with the rotor's energies in MHz and in cm-1, then drawn: at 2 K
// each line has the catalog's intensity again, at 6 K the catalog's
// intensity times the ratio of its population differences at 6 K and 2 K.
// Both unit settings draw the same intensities, before and after the set is
// saved and loaded again.
TEST_F(CatalogImport, OneStateCatalogDrawsAlikeInMHzAndInCm) {
  Fixture("onestate_mw.cat");
  Fixture("onestate_mw.txt");
  Qor.OneState_Stat = 1;
  Qor.RTemp[0] = 2.0;
  const double e_up = 62956.4162 / kMHzPerCm;
  struct Kind {
    const wchar_t *kind, *file;
    std::vector<MwLine> lines;
  } kinds[] = {{L"PICKETT_8QN",
                L"onestate_mw.cat",
                {{12000.0, std::pow(10.0, -5.5), 0.0},
                 {23900.5, std::pow(10.0, -5.0), 0.4003},
                 {6000.25, std::pow(10.0, -6.2), 2.1},
                 {33000.75, std::pow(10.0, -5.3), 2.1}}},
               {L"KLEINER_8QN",
                L"onestate_mw.txt",
                {{12000.0, 3.1623e-06, 0.0},
                 {23900.5, 1.0e-05, 12000.0 / kMHzPerCm},
                 {6000.25, 6.3096e-07, e_up},
                 {33000.75, 5.0119e-06, e_up}}}};
  struct Unit {
    const wchar_t *name;
    double factor;  // energy per K
  } units[] = {{L"MHz", 0.695038770005 * kMHzPerCm}, {L"CM-1", 0.695038770005}};
  short s = 0;
  for (const Kind &k : kinds)
    for (const Unit &u : units) {
      SCOPED_TRACE(testing::Message() << (k.kind[0] == L'P' ? "Pickett" : "Kleiner") << ", unit "
                                      << (u.name[0] == L'M' ? "MHz" : "CM-1"));
      wcscpy(Qor.Erg_Units_TStr, u.name);
      Qor.T2Erg_Factor = u.factor;
      boxes.Answer(IDYES);
      if (k.kind[0] == L'P') boxes.Answer(IDNO);  // integer spin
      ASSERT_TRUE(Import(s, k.file, k.kind));
      ASSERT_EQ(Sim.FI_Lines[s], 4);
      for (bool reloaded : {false, true}) {
        if (reloaded) SaveAndReload(s, L"OneStateMw");
        for (double t : {2.0, 6.0}) {
          Sim.FI_RTemp[s][0] = t;
          for (LONG i = 0; i < 4; i++) {
            const MwLine *l = nullptr;
            for (const MwLine &c : k.lines)
              if (c.frq == Sim.FI_Sim_Erg[s][i]) l = &c;
            ASSERT_NE(l, nullptr) << i;
            const double want = l->itn * PopulationDifference(*l, t) / PopulationDifference(*l, 2.0);
            EXPECT_NEAR(SimFIItnCalc(s, i), want, 1e-6 * want)
                << l->frq << " MHz at " << t << " K" << (reloaded ? ", reloaded" : "");
          }
        }
      }
      s++;
    }
}

// The catalog line of 230538.0000 MHz, log intensity -4.1197, lower-state
// energy 3.8450 cm-1 at T1 = 10 K in MHz, with the Boltzmann factor removed.
TEST_F(CatalogImport, PickettBoltzmannRemovalTwoStatesAndOneState) {
  const double e = 3.8450 * kMHzPerCm, nu = 230538.0, kt = 10.0 * 20836.7381265, i0 = std::pow(10.0, -4.1197);
  const double two_state = i0 / std::exp(-e / kt);
  const double one_state = i0 / ((std::exp(-e / kt) - std::exp(-(e + nu) / kt)) * nu * 0.0001);
  EXPECT_NEAR(two_state, 1.31994e-4, 1e-9);
  EXPECT_NEAR(one_state, 8.55503e-6, 1e-11);

  boxes.Answer(IDYES);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(0, L"pickett.cat", L"PICKETT_8QN"));
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], (float)two_state);
  EXPECT_EQ(Sim.RTemp_Global_Stat[0], 1);
  EXPECT_EQ(Sim.FI_Erg_Sz[0], 5);
  EXPECT_DOUBLE_EQ(Sim.FI_HamErg_Vector[0][0][0], e);
  EXPECT_EQ(Sim.FI_Erg_Idx[0][0][3], 3);

  Qor.OneState_Stat = 1;
  Sim.FI_RTemp[1][2] = 0.5;
  boxes.Answer(IDYES);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(1, L"pickett.cat", L"PICKETT_8QN"));
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[1][0], (float)one_state);
  EXPECT_EQ(Sim.OneState_Stat[1], 1);
  EXPECT_EQ(Sim.FI_RTemp[1][2], 0.0);
  EXPECT_DOUBLE_EQ(Sim.FI_HamErg_Vector[1][1][0], e + nu);
  EXPECT_EQ(Sim.FI_Erg_Idx[1][1][2], 2);
}

// With the rotor's energies in cm-1 the level energies are kept in MHz, as
// the frequencies are, with the rotor's energy per kelvin in MHz.
TEST_F(CatalogImport, PickettEnergiesUnderCmAreKeptInMHz) {
  wcscpy(Qor.Erg_Units_TStr, L"CM-1");
  Qor.T2Erg_Factor = 0.6950348;
  boxes.Answer(IDYES);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(0, L"pickett.cat", L"PICKETT_8QN"));
  EXPECT_DOUBLE_EQ(Sim.FI_HamErg_Vector[0][0][0], 3.8450 * kMHzPerCm);
  EXPECT_DOUBLE_EQ(Sim.FI_T2Erg_Factor[0], 0.6950348 * kMHzPerCm);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], (float)(std::pow(10.0, -4.1197) / std::exp(-3.8450 / (10.0 * 0.6950348))));
}

TEST_F(CatalogImport, PickettHalfIntegralSpinAndSpinWeights) {
  Qor.NSpin_Wt[0] = 1;
  Qor.NSpin_Wt[1] = 2;
  Qor.NSpin_Wt[2] = 3;
  Qor.NSpin_Wt[3] = 4;
  boxes.Answer(IDNO);   // no Boltzmann removal
  boxes.Answer(IDYES);  // spin weights
  boxes.Answer(IDYES);  // half-integral F
  ASSERT_TRUE(Import(0, L"pickett.cat", L"PICKETT_8QN"));
  EXPECT_TRUE(boxes.Saw(L"APPLY ROTOR DIALOG SPIN STATISTICAL WEIGHTS OF EE:EO:OO:OE=[1:2:3:4]?"));
  ExpectQN(0, 0, {2, 0, 2, 1, 0, 1}, -0.5f, -0.5f, 'A');  // no F given: 0 - 0.5
  ExpectQN(0, 1, {3, 1, 2, 2, 1, 1}, 3.5f, 2.5f, 'A');
  // Ka" 0, Kc" 1: even, odd (EO); Ka" 1, Kc" 1: odd, odd (OO); Ka" 1, Kc" 2 and 4: odd, even (OE).
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], 2.0f * (float)std::pow(10.0, -4.1197));
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][1], 3.0f * 1e-5f);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][2], 4.0f * (float)std::pow(10.0, -3.5));
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][3], 4.0f * (float)std::pow(10.0, -2.5));
}

struct CancelCase {
  const char *name;
  const wchar_t *kind;
  std::vector<int> answers;
};

class CatalogCancel : public CatalogImport, public testing::WithParamInterface<CancelCase> {};

TEST_P(CatalogCancel, CancelLeavesTheArraysAlone) {
  Qor.NSpin_Wt[0] = 3;
  BuildSet(2, 6, 0);
  SetImage before = Snap(2);
  for (int a : GetParam().answers) boxes.Answer(a);
  EXPECT_FALSE(Import(2, GetParam().kind == std::wstring(L"KLEINER_8QN") ? L"kleiner.txt" : L"pickett.cat",
                      GetParam().kind));
  SetImage after = Snap(2);
  EXPECT_EQ(after.n, before.n);
  EXPECT_EQ(after.erg, before.erg);
  EXPECT_EQ(after.jkk, before.jkk);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, CatalogCancel,
    testing::Values(CancelCase{"PickettBoltzmann", L"PICKETT_8QN", {IDCANCEL}},
                    CancelCase{"PickettSpin", L"PICKETT_8QN", {IDYES, IDCANCEL}},
                    CancelCase{"PickettHalfSpin", L"PICKETT_8QN", {IDYES, IDNO, IDCANCEL}},
                    CancelCase{"KleinerBoltzmann", L"KLEINER_8QN", {IDCANCEL}},
                    CancelCase{"KleinerSpin", L"KLEINER_8QN", {IDNO, IDCANCEL}}),
    [](const testing::TestParamInfo<CancelCase> &i) { return std::string(i.param.name); });

TEST_F(CatalogImport, KleinerLabelsSublevelsAndOwnWeights) {
  Qor.NSpin_Wt[2] = 5;  // the question is asked; the lines' own weights apply
  boxes.Answer(IDNO);
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(0, L"kleiner.txt", L"KLEINER_8QN"));
  ASSERT_EQ(Sim.FI_Lines[0], 3);
  ExpectQN(0, 0, {5, 2, 1, 4, 1, 2}, 3.0f, 4.0f, 'E');
  ExpectQN(0, 1, {3, 0, 2, 2, 0, 1}, 0.0f, 0.0f, 'A');
  ExpectQN(0, 2, {7, 3, 1, 6, 2, 2}, 0.0f, 0.0f, 'B');
  EXPECT_EQ(Sim.FI_Sim_Erg[0][0], 12345.6789);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], 3.0f * 1.2345e-5f);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][1], 5.0f * 2.5e-4f);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][2], 1.0f * 7.5e-6f);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);
  ExpectImportFlags(0, L"KLEINER_8QN", TRUE, TRUE, FALSE, FALSE);
}

TEST_F(CatalogImport, KleinerBoltzmannInMHzAndInCm) {
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(0, L"kleiner.txt", L"KLEINER_8QN"));
  const double kt = 10.0 * 20836.7381265;
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], (float)(1.2345e-5 / std::exp(-15000.0 / kt)));
  EXPECT_EQ(Sim.FI_HamErg_Vector[0][0][1], 2500.5);
  wcscpy(Qor.Erg_Units_TStr, L"CM-1");
  Qor.T2Erg_Factor = 0.6950348;
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(1, L"kleiner.txt", L"KLEINER_8QN"));
  EXPECT_EQ(Sim.FI_HamErg_Vector[1][0][0], 15000.0);  // kept in MHz
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[1][0], (float)(1.2345e-5 / std::exp(-15000.0 / kMHzPerCm / (10.0 * 0.6950348))));
}

// With a rotational temperature of 0 the factor is 0 (or not a number for
// a lower-state energy of 0): the intensities are clamped, never infinite.
TEST_F(CatalogImport, IntensitiesAfterRemovalAreClampedForBothKinds) {
  Qor.RTemp[0] = 0.0;
  for (const wchar_t *kind : {L"KLEINER_8QN", L"PICKETT_8QN"}) {
    short s = kind[0] == L'K' ? 0 : 1;
    boxes.Answer(IDYES);
    if (s == 1) boxes.Answer(IDNO);  // Pickett: integer spin
    ASSERT_TRUE(Import(s, kind[0] == L'K' ? L"kleiner.txt" : L"pickett.cat", kind));
    for (LONG i = 0; i < Sim.FI_Lines[s]; i++) {
      EXPECT_TRUE(std::isfinite(Sim.FI_Sim_Itn[s][i])) << i;
      EXPECT_EQ(Sim.FI_Sim_Itn[s][i], 1e20f) << i;
    }
  }
}

TEST_F(CatalogImport, BothKindsSaveAndReload) {
  Qor.OneState_Stat = 1;
  boxes.Answer(IDYES);
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(0, L"pickett.cat", L"PICKETT_8QN"));
  SetImage before = SaveAndReload(0, L"Pickett");
  ExpectSameSet(before, Snap(0));
  EXPECT_EQ(Sim.FI_AsnLns[0], 1);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(1, L"kleiner.txt", L"KLEINER_8QN"));
  before = SaveAndReload(1, L"Kleiner");
  ExpectSameSet(before, Snap(1));
}

} // namespace
