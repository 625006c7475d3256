// A HITRAN list of two molecules (carbon monoxide and water, interleaved)
// imported, saved and loaded again as the program does, and each of its
// lines at 296 K and 1000 K against the line-strength formula with the
// partition sums of the line's own molecule, interpolated from the published
// table the program is built from (tests/vexa/simulation/ht_reference.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "tests/vexa/simulation/cerf_reference.h"
#include "tests/vexa/simulation/ht_reference.h"
#include "tests/vexa/simulation/ht_set_builder.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/tips.h"

namespace ht_molecules {

using namespace ht_ref;

class TwoMolecules : public ImportTest {
 protected:
  // The other tests of this program take Sim as they find it: the set goes.
  void TearDown() override {
    ResetSets();
    for (short s = 0; s < SIM_SETS; s++) LFree1Dim(&Sim.FI_QN_List_Ary[s]);
    ImportTest::TearDown();
  }
};

TEST_F(TwoMolecules, EveryLineTakesItsOwnPartitionSums) {
  const std::vector<double> water = TableRow(1, 1), co = TableRow(5, 1);
  ASSERT_EQ(water.size(), 119u);
  ASSERT_EQ(co.size(), 119u);
  // The interpolation gives the published check value of water at 296 K, and
  // carbon monoxide's value of the table edition held (107.117).
  EXPECT_NEAR(Q(water, 296.0), 174.638, 5e-4);
  EXPECT_NEAR(Q(co, 296.0), 107.117, 5e-4);

  Fixture("hitran_two_molecules.par");
  boxes.Answer(IDNO);  // every isotopologue
  const short s = 3;
  ASSERT_TRUE(Import(s, L"hitran_two_molecules.par", L"HITRAN"));
  SimHooks.HTTipFunc = HTTipFunc;
  SaveAndReload(s, L"TwoMolecules");
  ASSERT_EQ(Sim.FI_Lines[s], 4);
  EXPECT_TRUE(Sim.HT_Tip_Stat[s]);
  EXPECT_EQ(boxes.Boxes().size(), 1u);  // the isotope question only

  // The lines after the load's sort, with the values the list gives.
  struct Want {
    short lbl;
    double nu, erg;
    double s296;
  } want[4] = {{11, 1000.288940, 1827.9484, 2.345e-21},
               {11, 1500.0, 200.0, 1.0e-20},
               {51, 2158.3004, 11.5350, 4.011e-19},
               {51, 2169.198, 19.2247, 4.394e-19}};
  Sim.HT_OD_Stat[s] = 0;
  Sim.HT_Trans_Stat[s] = 0;
  Sim.Dsp_Scalar[s] = 1.0;
  const double self = 0.01, path = 0.1;  // atm, m; no air: no shift
  for (double t : {296.0, 1000.0}) {
    const double column = 7.3388931384e21 / t * self * path * 100.0;
    for (LONG i = 0; i < 4; i++) {
      SCOPED_TRACE(testing::Message() << "T " << t << " line " << i);
      const Want &w = want[i];
      ASSERT_EQ(Sim.HT_Mol_Lbl[s][i], w.lbl);
      ASSERT_EQ(Sim.FI_Sim_Erg[s][i], w.nu);
      const std::vector<double> &row = w.lbl == 11 ? water : co;
      BOOL ok = FALSE;
      const HT2SIMDEF r = HtLineAt(s, i, t, 0.0, self, path, &ok);
      ASSERT_TRUE(ok);
      const double expect = column * w.s296 * StrengthRatio(w.nu, w.erg, t, Q(row, 296.0), Q(row, t));
      EXPECT_NEAR(r.SimItn_DVal, expect, 1e-9 * expect);
    }
  }
}

// The line of set s at t kelvin, self pressure `self` (atm) and path (m),
// from the line calculation the synthesis shares.
HT2SIMDEF LineAt(short s, LONG i, double t, double self, double path) {
  BOOL ok = FALSE;
  const HT2SIMDEF r = HtLineAt(s, i, t, 0.0, self, path, &ok);
  EXPECT_TRUE(ok);
  return r;
}

// Atomic masses (u, AME 2020) of the atoms of carbon dioxide's
// isotopologues, for the masses the Doppler widths take.
constexpr double kC13 = 13.00335483521, kO16 = 15.99491461957, kO17 = 16.99913175650, kO18 = 17.99915961286;

// HITRAN writes isotopologue 10 as "0" and 11, 12 as "A", "B". Carbon
// dioxide's 10 (838) and 11 (837) have partition sums and masses in the
// tables and are drawn with them: S(1000 K) by the line-strength formula
// with the table's own sums of each, the Doppler width by the mass of the
// atoms; 12 (737) has none and is refused, named in the report. The set
// keeps its labels through a save and a load.
TEST_F(TwoMolecules, CarbonDioxideIsotopologuesZeroAndLetters) {
  const std::string list = Record("021", 2300.25, 3.0e-19, 150.0) + Record("020", 2301.5, 2.0e-23, 420.5) +
                           Record("02A", 2302.75, 4.0e-22, 35.25) + Record("02B", 2303.0, 1.0e-24, 80.0);
  WriteText(dir.Work() / "co2_iso.par", list);
  SimHooks.HTTipFunc = HTTipFunc;
  boxes.Answer(IDNO);
  const short s = 1;
  ASSERT_TRUE(Import(s, L"co2_iso.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[s], 3);
  EXPECT_TRUE(boxes.Saw(L"RECORDS READ=[4]\nLINES KEPT=[3]\nRECORDS REFUSED=[1]"));
  EXPECT_TRUE(boxes.Saw(L"MOLECULE NOT 1 TO 99 OR ISOTOPOLOGUE NOT A DIGIT OR CAPITAL LETTER=[0]"));
  EXPECT_TRUE(boxes.Saw(L"NO PARTITION SUMS: MOLECULE [2] ISOTOPOLOGUE [12]=[1]"));
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "saved and loaded" : "imported");
    if (reloaded) SaveAndReload(s, L"Co2Iso");
    const short iso[3] = {1, 10, 11};
    for (LONG i = 0; i < 3; i++) {
      EXPECT_EQ(HtLabelMol(Sim.HT_Mol_Lbl[s][i]), 2) << i;
      EXPECT_EQ(HtLabelIso(Sim.HT_Mol_Lbl[s][i]), iso[i]) << i;
    }
  }
  // The masses of the tables against the atoms'.
  const double m838 = kO18 + kC13 + kO18, m837 = kO18 + kC13 + kO17;
  EXPECT_NEAR(Sim.HT_Tip_IsoMass[1][9], m838, 2e-6);
  EXPECT_NEAR(Sim.HT_Tip_IsoMass[1][10], m837, 2e-6);
  EXPECT_EQ(std::wstring(Sim.HT_Tip_MolStr[1][9]), L"838");
  EXPECT_EQ(std::wstring(Sim.HT_Tip_MolStr[1][10]), L"837");

  struct Want {
    LONG line;
    int row;
    double nu, erg, s296, mass;
  } want[2] = {{1, 10, 2301.5, 420.5, 2.0e-23, m838}, {2, 11, 2302.75, 35.25, 4.0e-22, m837}};
  const double t = 1000.0, self = 0.02, path = 0.5;
  const double column = 7.3388931384e21 / t * self * path * 100.0;
  Sim.HT_Doppler_Stat[s] = TRUE;
  for (const Want &w : want) {
    SCOPED_TRACE(testing::Message() << "isotopologue " << w.row);
    const std::vector<double> row = TableRow(2, w.row);
    ASSERT_EQ(row.size(), 119u);
    const HT2SIMDEF r = LineAt(s, w.line, t, self, path);
    const double expect = column * w.s296 * StrengthRatio(w.nu, w.erg, t, Q(row, 296.0), Q(row, t));
    EXPECT_NEAR(r.SimItn_DVal, expect, 1e-6 * expect);
    // Doppler FWHM: nu / c sqrt(8 k T ln 2 / m).
    const double k = 1.380649e-23, u = 1.66053906660e-27, c = 299792458.0;
    const double doppler = w.nu / c * std::sqrt(8.0 * k * t * std::log(2.0) / (w.mass * u));
    EXPECT_NEAR(r.GauWid_DVal, doppler, 1e-5 * doppler);
  }
}

// A high-temperature list of carbon monoxide whose hot-band lines lie far
// below the float's normal range at 296 K (1.18e-38) but carry a share of
// the absorption at 3000 K: every line is kept with its strength whole,
// through a save and a load, and the absorbance over the window, summed
// from the line calculation, agrees with the independent sum over every
// line of the list (strength formula, table sums, Doppler and self widths,
// libcerf's Voigt profile) to 1e-3 of its peak.
TEST_F(TwoMolecules, HighTemperatureListKeepsLinesBelowFloatAt296K) {
  const std::vector<HotCoLine> lines = HotCoLines();
  int below = 0;
  for (const HotCoLine &l : lines) below += Weak(l);
  ASSERT_GE(below, 10);
  WriteText(dir.Work() / "co_hot.par", HotCoList(lines));
  SimHooks.HTTipFunc = HTTipFunc;
  boxes.Answer(IDNO);
  const short s = 4;
  ASSERT_TRUE(Import(s, L"co_hot.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[s], (LONG)lines.size());
  SaveAndReload(s, L"CoHot");
  ASSERT_EQ(Sim.FI_Lines[s], (LONG)lines.size());

  const double t = 3000.0, self = 1.0, path = 0.1, ln2 = std::log(2.0);
  Sim.HT_Doppler_Stat[s] = TRUE;
  // The drawn lines by the line calculation; the lines of the list by hand.
  std::vector<HT2SIMDEF> drawn;
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) drawn.push_back(LineAt(s, i, t, self, path));
  const std::vector<RefLine> ref = HotCoReference(lines, t, self, path);
  double peak = 0.0, worst = 0.0, weak_peak = 0.0;
  for (double x = 2142.0; x <= 2148.0; x += 0.005) {
    double a = 0.0;
    for (const HT2SIMDEF &r : drawn)
      a += r.SimItn_DVal * voigt(x - r.SimFrq_DVal, r.GauWid_DVal / (2.0 * std::sqrt(2.0 * ln2)), r.LorWid_DVal / 2.0);
    const double want = Absorbance(ref, x);
    peak = std::max(peak, want);
    weak_peak = std::max(weak_peak, Absorbance(ref, x, true));
    worst = std::max(worst, std::fabs(a - want));
  }
  // The weak lines matter at this temperature: dropped, the window would be
  // off by far more than the tolerance.
  EXPECT_GT(weak_peak, 1e-2 * peak);
  EXPECT_LT(worst, 1e-3 * peak);
}

// An edit of a line's strength is the one drawn, saved and loaded, whatever
// its float makes of it: the weakest line of the high-temperature list (its
// float 0 already) set to 0 draws nothing at 3000 K, a fundamental line set
// to 1e-50 (a float holds 0) draws 1e-50 of its absorbance per unit
// strength, and a weak line not edited keeps its exact strength.
TEST_F(TwoMolecules, EditedStrengthIsDrawnSavedAndLoaded) {
  const std::vector<HotCoLine> lines = HotCoLines();
  WriteText(dir.Work() / "co_edit.par", HotCoList(lines));
  SimHooks.HTTipFunc = HTTipFunc;
  boxes.Answer(IDNO);
  const short s = 6;
  ASSERT_TRUE(Import(s, L"co_edit.par", L"HITRAN"));
  SaveAndReload(s, L"CoEdit");  // as the program does after an import
  Sim.HT_Doppler_Stat[s] = TRUE;
  const double t = 3000.0, self = 1.0, path = 0.1;
  // The line of the set whose exact strength is `strength`.
  auto line = [&](double strength) {
    for (LONG i = 0; i < Sim.FI_Lines[s]; i++)
      if (Sim.HT_Itn296[s][i] == strength) return i;
    ADD_FAILURE() << "no line of strength " << strength;
    return (LONG)0;
  };
  const double weakest = lines.back().s296, weak = lines[lines.size() - 2].s296, fundamental = lines[0].s296;
  ASSERT_EQ((float)weakest, 0.0f);
  ASSERT_GT(weakest, 0.0);
  const LONG w = line(weakest), g = line(fundamental), u = line(weak);
  ASSERT_GT(LineAt(s, w, t, self, path).SimItn_DVal, 0.0);
  const double per_strength = LineAt(s, g, t, self, path).SimItn_DVal / fundamental;
  const double untouched = LineAt(s, u, t, self, path).SimItn_DVal;
  ASSERT_GT(untouched, 0.0);
  SimSetLineItn(s, w, 0.0);
  SimSetLineItn(s, g, 1e-50);
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "saved and loaded" : "edited");
    if (reloaded) SaveAndReload(s, L"CoEdit");
    Sim.HT_Doppler_Stat[s] = TRUE;  // not kept in the file
    EXPECT_EQ(LineAt(s, line(0.0), t, self, path).SimItn_DVal, 0.0);
    EXPECT_NEAR(LineAt(s, line(1e-50), t, self, path).SimItn_DVal, 1e-50 * per_strength, 1e-9 * 1e-50 * per_strength);
    EXPECT_NEAR(LineAt(s, line(weak), t, self, path).SimItn_DVal, untouched, 1e-12 * untouched);
  }
}

// A HITRAN set saved before the layout was marked: the labels wrote
// isotopologue 10 as the digit 0, and the file holds the float strengths
// only. Such a file (the current file with its marker cleared, the exact
// strengths cut off and the label put back) loads with isotopologue 10 and
// its floats.
TEST_F(TwoMolecules, EarlierHitranSetLoadsIsotopologueTenFromItsZeroDigit) {
  WriteText(dir.Work() / "co2_ten.par", Record("021", 2300.25, 3.0e-19, 150.0) + Record("020", 2301.5, 2.0e-23, 420.5));
  boxes.Answer(IDNO);
  const short s = 2;
  ASSERT_TRUE(Import(s, L"co2_ten.par", L"HITRAN"));
  SaveAndReload(s, L"Co2Ten");
  SimFIFreeVXS(s, &Sim, FALSE);
  std::vector<unsigned char> f = ReadAll(dir.Work() / "Co2Ten.VXS");
  ASSERT_EQ(f.size(), 13344u + 2 * (37 + 8 + 8 + 4 + 18 + 8));  // lines, energies, widths, HITRAN blocks
  EXPECT_EQ(f[5808], VXS_LAYOUT_CURRENT);
  PutLE<int32_t>(f, 5808, VXS_LAYOUT_OLD);
  f.resize(f.size() - 16);
  PutLE<int16_t>(f, f.size() - 2, 20);  // the second line's label as written before
  WriteAll(dir.Work() / "Co2Ten.VXS", f);
  wcscpy(Sim.Dsp_TFlnm[s], L"Co2Ten");
  ASSERT_TRUE(SimFIReadVXS(s, &Sim, 0, 0));
  ASSERT_EQ(Sim.FI_Lines[s], 2);
  EXPECT_EQ(Sim.HT_Mol_Lbl[s][0], 21);
  EXPECT_EQ(Sim.HT_Mol_Lbl[s][1], HtLabel(2, 10));
  EXPECT_EQ(HtLineStrength(s, 1), (double)2.0e-23f);
}

}  // namespace ht_molecules
