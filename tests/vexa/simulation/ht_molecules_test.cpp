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
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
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
    float s296;
  } want[4] = {{11, 1000.288940, 1827.9484, 2.345e-21f},
               {11, 1500.0, 200.0, 1.0e-20f},
               {51, 2158.3004, 11.5350, 4.011e-19f},
               {51, 2169.198, 19.2247, 4.394e-19f}};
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
      const double expect = column * (double)w.s296 * StrengthRatio(w.nu, w.erg, t, Q(row, 296.0), Q(row, t));
      EXPECT_NEAR(r.SimItn_DVal, expect, 1e-9 * expect);
    }
  }
}

}  // namespace ht_molecules
