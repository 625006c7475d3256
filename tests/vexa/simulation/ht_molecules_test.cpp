// A HITRAN list of two molecules (carbon monoxide and water, interleaved)
// imported, saved and loaded again as the program does, and each of its
// lines at 296 K and 1000 K against the line-strength formula with the
// partition sums of the line's own molecule. The partition sums are
// interpolated here from the published table the program is built from
// (vexa/simulation/data/tips_q.csv: the TIPS-2003 total internal partition
// sums with their later public updates), four-point Lagrange between the two
// grid temperatures below and the two at or above T.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "tests/vexa/simulation/cerf_reference.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/tips.h"

namespace ht_molecules {

// Row `row` of molecule `mol` of the table: Q at 60, 85, ..., 3010 K.
std::vector<double> TableRow(int mol, int row) {
  std::ifstream in(VEXA_TEST_DATA "/../../vexa/simulation/data/tips_q.csv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string f;
    std::vector<std::string> v;
    while (std::getline(fields, f, ',')) v.push_back(f);
    if (v.size() < 6 || std::stoi(v[0]) != mol || std::stoi(v[2]) != row) continue;
    std::vector<double> q;
    for (size_t k = 5; k < v.size(); k++) q.push_back(std::stod(v[k]));
    return q;
  }
  return {};
}

// Q(T) between grid temperatures (not on one, not at the ends of the grid).
double Q(const std::vector<double> &row, double t) {
  const int i = (int)std::floor((t - 60.0) / 25.0);  // grid index just below T
  double q = 0.0;
  for (int m = i - 1; m <= i + 2; m++) {
    double w = row[(size_t)m];
    for (int k = i - 1; k <= i + 2; k++)
      if (k != m) w *= (t - (60.0 + 25.0 * k)) / (25.0 * (m - k));
    q += w;
  }
  return q;
}

// Q(T) in the last grid interval (2985 to 3010 K): the quadratic through
// the last three grid points.
double QTop(const std::vector<double> &row, double t) {
  const size_t n = row.size();
  const double x[3] = {60.0 + 25.0 * (double)(n - 3), 60.0 + 25.0 * (double)(n - 2), 60.0 + 25.0 * (double)(n - 1)};
  double q = 0.0;
  for (int m = 0; m < 3; m++) {
    double w = row[n - 3 + (size_t)m];
    for (int k = 0; k < 3; k++)
      if (k != m) w *= (t - x[k]) / (x[m] - x[k]);
    q += w;
  }
  return q;
}

// S(T) / S(296 K) with c2 = hc/k = 1 / 0.695038770005 cm K: the Boltzmann
// factor of the lower level, stimulated emission and the partition sums.
double StrengthRatio(double nu, double erg, double t, double q296, double qt) {
  const double c2 = 1.0 / 0.695038770005;
  return q296 / qt * std::exp(-c2 * erg / t) / std::exp(-c2 * erg / 296.0) * (1.0 - std::exp(-c2 * nu / t)) /
         (1.0 - std::exp(-c2 * nu / 296.0));
}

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
      HT2SIMDEF r{};
      r.HT_Set = s;
      r.HT_Ln = i;
      r.AirPres_DVal = 0.0;
      r.SelfPres_DVal = self;
      r.AirTemp_DVal = t;
      r.PathLength = path;
      ASSERT_TRUE(SimHTLineCalc(TRUE, &r));
      const double expect = column * w.s296 * StrengthRatio(w.nu, w.erg, t, Q(row, 296.0), Q(row, t));
      EXPECT_NEAR(r.SimItn_DVal, expect, 1e-9 * expect);
    }
  }
}

// A HITRAN record of carbon monoxide's form (linear-molecule quanta) with
// columns 1-3, the frequency, the 296 K strength and the lower-state energy
// given.
std::string Record(const char *mol_iso, double nu, double s296, double erg) {
  std::string r = ReadText(DataFile("hitran_two_molecules.par"));
  r = r.substr(0, r.find('\n'));
  char field[32];
  r.replace(0, 3, mol_iso);
  std::snprintf(field, sizeof field, "%12.6f", nu);
  r.replace(3, 12, field);
  std::snprintf(field, sizeof field, "%10.3E", s296);
  r.replace(15, 10, field);
  std::snprintf(field, sizeof field, "%10.4f", erg);
  r.replace(45, 10, field);
  return r + "\n";
}

// The line of set s at t kelvin, self pressure `self` (atm) and path (m),
// from the line calculation the synthesis shares.
HT2SIMDEF LineAt(short s, LONG i, double t, double self, double path) {
  HT2SIMDEF r{};
  r.HT_Set = s;
  r.HT_Ln = i;
  r.SelfPres_DVal = self;
  r.AirTemp_DVal = t;
  r.PathLength = path;
  EXPECT_TRUE(SimHTLineCalc(TRUE, &r));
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
  struct Line {
    double nu, s296, erg;
  };
  std::vector<Line> lines = {{2143.2716, 3.5e-19, 76.9}, {2147.0811, 4.2e-19, 57.7}};
  // Hot-band lines about the first line's centre, 296 K strengths of
  // 1e-19 x exp(-c2 E" / 296).
  for (int k = 0; k < 12; k++) {
    const double erg = 9000.0 + 300.0 * k;
    lines.push_back({2143.2716 + 0.004 * (k - 6), 1e-19 * std::exp(-erg / (0.695038770005 * 296.0)), erg});
  }
  std::string list;
  int below = 0;
  for (const Line &l : lines) {
    list += Record(" 51", l.nu, l.s296, l.erg);
    below += l.s296 < 1.18e-38;
  }
  ASSERT_GE(below, 10);
  WriteText(dir.Work() / "co_hot.par", list);
  SimHooks.HTTipFunc = HTTipFunc;
  boxes.Answer(IDNO);
  const short s = 4;
  ASSERT_TRUE(Import(s, L"co_hot.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[s], (LONG)lines.size());
  SaveAndReload(s, L"CoHot");
  ASSERT_EQ(Sim.FI_Lines[s], (LONG)lines.size());

  const double t = 3000.0, self = 1.0, path = 0.1;
  const double column = 7.3388931384e21 / t * self * path * 100.0;
  const std::vector<double> row = TableRow(5, 1);
  const double q296 = Q(row, 296.0), qt = QTop(row, t);
  Sim.HT_Doppler_Stat[s] = TRUE;
  // The drawn lines by the line calculation; the lines of the list by hand.
  std::vector<HT2SIMDEF> drawn;
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) drawn.push_back(LineAt(s, i, t, self, path));
  const double mass = 27.994915, ln2 = std::log(2.0);
  auto reference = [&](double x, bool weak_only) {
    double a = 0.0;
    for (const Line &l : lines) {
      if (weak_only && l.s296 >= 1.18e-38) continue;
      const double st = l.s296 * StrengthRatio(l.nu, l.erg, t, q296, qt);
      const double g = 7.16234729e-07 * l.nu * std::sqrt(t / mass);
      const double lor = 2.0 * 0.067 * std::pow(296.0 / t, 0.71) * self;
      a += column * st * voigt(x - l.nu, g / (2.0 * std::sqrt(2.0 * ln2)), lor / 2.0);
    }
    return a;
  };
  double peak = 0.0, worst = 0.0, weak_peak = 0.0;
  for (double x = 2142.0; x <= 2148.0; x += 0.005) {
    double a = 0.0;
    for (const HT2SIMDEF &r : drawn)
      a += r.SimItn_DVal * voigt(x - r.SimFrq_DVal, r.GauWid_DVal / (2.0 * std::sqrt(2.0 * ln2)), r.LorWid_DVal / 2.0);
    const double want = reference(x, false);
    peak = std::max(peak, want);
    weak_peak = std::max(weak_peak, reference(x, true));
    worst = std::max(worst, std::fabs(a - want));
  }
  // The weak lines matter at this temperature: dropped, the window would be
  // off by far more than the tolerance.
  EXPECT_GT(weak_peak, 1e-2 * peak);
  EXPECT_LT(worst, 1e-3 * peak);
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
