// TIPS partition sums: the published check values, the compiled tables
// against the table file they come from, the range rule and its warning, and
// the Lagrange interpolation on polynomials it reproduces exactly.
#include "vexa/simulation/tips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/tips_tables.h"

namespace {

// Row 1 of a molecule: Q(60 K) and Q(3010 K) (the first and last entries)
// and Q(296 K), each with half a unit of its last printed digit.
struct CheckRow {
  const char *name;
  short mol;
  double q60, tol60, q3010, tol3010, q296, tol296;
};

std::string Name(const ::testing::TestParamInfo<CheckRow> &info) { return info.param.name; }

class TipsCheckValues : public ::testing::TestWithParam<CheckRow> {};

TEST_P(TipsCheckValues, RowOneMatches) {
  const CheckRow &c = GetParam();
  const TIPSTABLE &t = TipsTables[c.mol - 1];
  EXPECT_NEAR(t.q[0][0], c.q60, c.tol60);
  EXPECT_NEAR(t.q[0][TIPS_GRID_PTS - 1], c.q3010, c.tol3010);
  double q = -1.0;
  ASSERT_TRUE(HTTipFunc(c.mol, 296.0, 1, &q));
  EXPECT_NEAR(q, c.q296, c.tol296);
}

// CO (5) is checked against the values of the table edition held here, which
// differ from the published check values (21.948, 1753.6, 107.259) by up to
// 1.4 % at 3010 K.
INSTANTIATE_TEST_SUITE_P(Tips, TipsCheckValues,
                         ::testing::Values(CheckRow{"H2O", 1, 16.824, 5e-4, 16147, 0.5, 174.638, 5e-4},
                                           CheckRow{"CO2", 2, 53.642, 5e-4, 113510, 0.5, 286.936, 5e-4},
                                           CheckRow{"O3", 3, 303.33, 5e-3, 2488300, 0.5, 3483.75, 5e-3},
                                           CheckRow{"CO", 5, 21.942, 5e-4, 1729.6, 5e-2, 107.117, 5e-4},
                                           CheckRow{"CH4", 6, 54.8, 5e-2, 4285600, 0.5, 590.521, 5e-4},
                                           CheckRow{"HNO3", 12, 15010, 0.5, 4.1757e10, 5e5, 214117, 0.5},
                                           CheckRow{"N2", 22, 95.487, 5e-4, 7185.9, 5e-2, 465.978, 5e-4}),
                         Name);

std::vector<std::string> Split(const std::string &line) {
  std::vector<std::string> f;
  std::stringstream in(line);
  std::string x;
  while (std::getline(in, x, ',')) f.push_back(x);
  return f;
}

// The compiled tables hold every value of the table file, row by row, and the
// file's isotopologue codes are those the simulation record names.
TEST(Tips, CompiledTablesEqualTheTableFile) {
  std::ifstream in(VEXA_TEST_DATA "/../../vexa/simulation/data/tips_q.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> head = Split(line);
  ASSERT_EQ(head.size(), 5u + TIPS_GRID_PTS);
  for (int i = 0; i < TIPS_GRID_PTS; i++) {
    EXPECT_EQ(Tdat[i], 60.0 + 25.0 * i);
    EXPECT_EQ(head[5 + i], "Q" + std::to_string(60 + 25 * i));
  }
  int rows = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> f = Split(line);
    ASSERT_EQ(f.size(), 5u + TIPS_GRID_PTS);
    const int mol = std::stoi(f[0]), row = std::stoi(f[2]);
    ASSERT_GE(mol, 1);
    ASSERT_LE(mol, TIPS_MOLECULES);
    ASSERT_LE(row, TipsTables[mol - 1].rows);
    std::wstring code(f[3].begin(), f[3].end());
    EXPECT_EQ(code, Sim.HT_Tip_MolStr[mol - 1][row - 1]) << mol << " " << row;
    for (int i = 0; i < TIPS_GRID_PTS; i++) EXPECT_EQ(TipsTables[mol - 1].q[row - 1][i], std::stod(f[5 + i]));
    rows++;
  }
  EXPECT_EQ(rows, 90);
  int total = 0;
  for (const TIPSTABLE &t : TipsTables) total += t.rows;
  EXPECT_EQ(total, 90);
}

TEST(Tips, MoleculesAndIsotopologuesOutsideTheTablesAreRefused) {
  MsgBoxRecorder boxes;
  double q = 7.0;
  EXPECT_FALSE(HTTipFunc(0, 296.0, 1, &q));
  EXPECT_FALSE(HTTipFunc(26, 296.0, 1, &q));
  EXPECT_FALSE(HTTipFunc(1, 296.0, 0, &q));
  EXPECT_FALSE(HTTipFunc(1, 296.0, 7, &q));
  // The isotopologue table names a second HNO3 and HF; the sums hold one.
  EXPECT_EQ(Sim.HT_Tip_IsoTot[11], 2);
  EXPECT_FALSE(HTTipFunc(12, 296.0, 2, &q));
  EXPECT_FALSE(HTTipFunc(14, 296.0, 2, &q));
  EXPECT_FALSE(HTTipFunc(1, 20.0, 9, &q));  // refused before the range rule
  EXPECT_EQ(q, 7.0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(HTTipFunc(25, 296.0, 1, &q));
  EXPECT_TRUE(HTTipFunc(3, 296.0, 18, &q));
}

TEST(Tips, WaterAtTheGridEndsAndBeyondTheRange) {
  MsgBoxRecorder boxes;
  double q = 0.0;
  ASSERT_TRUE(HTTipFunc(1, 285.0, 1, &q));
  EXPECT_EQ(q, 165.03);  // a grid temperature gives its table value
  ASSERT_TRUE(HTTipFunc(1, 70.0, 1, &q));
  EXPECT_NEAR(q, 21.0000, 5e-5);  // three points 60, 85, 110 K
  ASSERT_TRUE(HTTipFunc(1, 3000.0, 1, &q));
  EXPECT_NEAR(q, 15989.24, 5e-3);  // three points 2960, 2985, 3010 K
  EXPECT_TRUE(boxes.Boxes().empty());

  double q296 = 0.0;
  ASSERT_TRUE(HTTipFunc(1, 296.0, 1, &q296));
  for (double t : {69.999, 3000.001, 3500.0}) {
    q = 0.0;
    ASSERT_TRUE(HTTipFunc(1, t, 1, &q));
    EXPECT_EQ(q, q296) << t;  // the ratio Q(296)/Q(T) is exactly 1
  }
  const auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].caption, L"Warning");
  EXPECT_EQ(b[0].text,
            L"HITRAN [H2O] TIPS\n\nTEMPERATURE=[69.999000] OUTSIDE OF RANGE [70] TO [3000] K\n\nQt SET TO 296 K "
            L"FOR UNITY SCALAR");
  boxes.Clear();
  ASSERT_TRUE(HTTipFunc(3, 50.0, 1, &q));
  ASSERT_TRUE(HTTipFunc(5, 50.0, 1, &q));
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text.substr(0, 18), L"HITRAN [O3]  TIPS\n");
  EXPECT_EQ(boxes.Boxes()[1].text.substr(0, 18), L"HITRAN [CO]  TIPS\n");
}

// The synthesis asks once per drawn line: the set's range warning comes once
// for its temperature, again after a temperature inside the range or another
// one outside it.
TEST(Tips, RangeWarningOncePerSetAndTemperature) {
  MsgBoxRecorder boxes;
  double q = 0.0;
  for (int line = 0; line < 5; line++) ASSERT_TRUE(HTTipFuncSet(2, 1, 50.0, 1, &q));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  ASSERT_TRUE(HTTipFuncSet(4, 1, 50.0, 2, &q));  // another set
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  ASSERT_TRUE(HTTipFuncSet(2, 1, 3500.0, 1, &q));
  ASSERT_TRUE(HTTipFuncSet(2, 1, 3500.0, 1, &q));
  EXPECT_EQ(boxes.Boxes().size(), 3u);
  ASSERT_TRUE(HTTipFuncSet(2, 1, 296.0, 1, &q));
  ASSERT_TRUE(HTTipFuncSet(2, 1, 3500.0, 1, &q));
  EXPECT_EQ(boxes.Boxes().size(), 4u);
  double q296 = 0.0;
  HTTipFunc(1, 296.0, 1, &q296);
  EXPECT_EQ(q, q296);
  EXPECT_FALSE(HTTipFuncSet(2, 14, 296.0, 2, &q));
  ASSERT_TRUE(HTTipFuncSet(2, 1, 296.0, 1, &q));  // leave the set's memory clear
}

// Lagrange interpolation through four points (three at the ends) reproduces
// polynomials of degree three (two at the ends) exactly.
TEST(Tips, InterpolationIsExactForCubicsInsideAndQuadraticsAtTheEnds) {
  std::vector<double> x(12), cubic(12), quad(12);
  for (int i = 0; i < 12; i++) {
    x[i] = 10.0 + 3.0 * i + 0.1 * i * i;  // uneven steps
    cubic[i] = 2.0 - x[i] + 0.3 * x[i] * x[i] - 0.01 * x[i] * x[i] * x[i];
    quad[i] = 1.5 + 0.2 * x[i] - 0.07 * x[i] * x[i];
  }
  auto c = [](double t) { return 2.0 - t + 0.3 * t * t - 0.01 * t * t * t; };
  auto p = [](double t) { return 1.5 + 0.2 * t - 0.07 * t * t; };
  double v = 0.0;
  for (double t : {x[1] + 0.5, 20.0, 33.3, x[10] - 0.01}) {
    ASSERT_TRUE(HTAtoB(t, &v, x.data(), cubic.data(), 12));
    EXPECT_NEAR(v, c(t), 1e-10 * (1.0 + std::fabs(c(t)))) << t;
  }
  for (double t : {x[0] - 2.0, x[0] + 0.7, x[1], x[10] + 0.3, x[11]}) {
    ASSERT_TRUE(HTAtoB(t, &v, x.data(), quad.data(), 12));
    EXPECT_NEAR(v, p(t), 1e-10 * (1.0 + std::fabs(p(t)))) << t;
  }
  // Above every abscissa the result is left as it was.
  v = 123.0;
  ASSERT_TRUE(HTAtoB(x[11] + 1.0, &v, x.data(), quad.data(), 12));
  EXPECT_EQ(v, 123.0);
  // Equal abscissas count as 0.0001 apart instead of dividing by zero.
  const double xx[4] = {1.0, 1.0, 2.0, 3.0}, yy[4] = {1.0, 1.0, 2.0, 3.0};
  ASSERT_TRUE(HTAtoB(1.5, &v, xx, yy, 4));
  EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
