// The stand-in Z-matrix program on hand-written jobs: its rotational
// constants against moments the test computes from in-plane coordinates of
// its own (and against published-style values), its principal-axis
// coordinates, its keystroke input and run log, and a job it cannot build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "kiv/kiv.h"
#include "kiv_test_util.h"

namespace {

struct PlanarAtom {
  double m, x, y;
};

// A, B, C (MHz) of a planar molecule: the in-plane 2x2 inertia tensor about
// the centre of mass in closed form, I_c = I_a + I_b.
void PlanarConstants(const std::vector<PlanarAtom> &atoms, double abc[3])
{
  double ms = 0, cx = 0, cy = 0;
  for (const PlanarAtom &a : atoms) {
    ms += a.m;
    cx += a.m * a.x;
    cy += a.m * a.y;
  }
  cx /= ms;
  cy /= ms;
  double ixx = 0, iyy = 0, ixy = 0;
  for (const PlanarAtom &a : atoms) {
    ixx += a.m * (a.y - cy) * (a.y - cy);
    iyy += a.m * (a.x - cx) * (a.x - cx);
    ixy -= a.m * (a.x - cx) * (a.y - cy);
  }
  double half = (ixx + iyy) / 2, d = std::sqrt((ixx - iyy) * (ixx - iyy) / 4 + ixy * ixy);
  abc[0] = kMhzAmuA2 / (half - d);
  abc[1] = kMhzAmuA2 / (half + d);
  abc[2] = kMhzAmuA2 / (2 * half);
}

// The stand-in's constants A, B, C from "wq.out" (x = B, y = C, z = A).
void StandInConstants(double abc[3])
{
  double v[3] = {0, 0, 0};
  std::vector<std::string> lines = Lines(ReadFile("wq.out"));
  const char *keys[3] = {"RCMHz(x)", "RCMHz(y)", "RCMHz(z)"};
  for (int k = 0; k < 3; k++)
    for (const std::string &l : lines)
      if (l.compare(0, 8, keys[k]) == 0) v[k] = std::strtod(l.c_str() + 12, nullptr);
  abc[0] = v[2];
  abc[1] = v[0];
  abc[2] = v[1];
}

struct Molecule {
  const char *name;
  const char *job;
  std::vector<PlanarAtom> atoms;
  double published[3];
};

std::vector<Molecule> Molecules()
{
  const double deg = std::acos(-1.0) / 180.0;
  const double rw = 0.9572, tw = 104.52 * deg / 2;
  const double tf = 121.65 * deg;
  return {
      {"water",
       "O1    \nH2    1     R     \nH3    1     R     2     A     \n\nR       0.9572000000\nA     104.5200000000\n",
       {{kMassO, 0, 0}, {kMassH, rw * std::sin(tw), rw * std::cos(tw)}, {kMassH, -rw * std::sin(tw), rw * std::cos(tw)}},
       {822482.76, 437589.97, 285626.53}},
      {"formaldehyde",
       "C1    \nO2    1     CO    \nH3    1     CH    2     HCO   \nH4    1     CH    2     HCO   3     D     \n\n"
       "CO     1.203\nCH     1.101\nHCO    121.65\nD      180.0\n",
       {{kMassC, 0, 0},
        {kMassO, 0, 1.203},
        {kMassH, 1.101 * std::sin(tf), 1.101 * std::cos(tf)},
        {kMassH, -1.101 * std::sin(tf), 1.101 * std::cos(tf)}},
       {285425.98, 39081.20, 34374.55}},
  };
}

} // namespace

TEST(WqStandIn, ConstantsMatchMomentsComputedFromPlanarCoordinates)
{
  for (const Molecule &mol : Molecules()) {
    KivDir dir;
    WriteFile("t1.job", mol.job);
    WriteFile("wq.in", "\nq\n");
    ASSERT_TRUE(RunWq()) << mol.name;
    double got[3], want[3];
    StandInConstants(got);
    PlanarConstants(mol.atoms, want);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(got[k], want[k], 1e-6 * want[k]) << mol.name << " constant " << k;
      EXPECT_NEAR(got[k], mol.published[k], 0.01) << mol.name << " constant " << k;
    }
    // A planar molecule has no inertial defect.
    EXPECT_NEAR(kMhzAmuA2 / got[2] - kMhzAmuA2 / got[0] - kMhzAmuA2 / got[1], 0.0, 1e-8) << mol.name;
  }
}

TEST(WqStandIn, CoordinatesAreInThePrincipalFrameWithZAlongA)
{
  KivDir dir;
  WriteFile("t1.job", Molecules()[1].job);
  WriteFile("wq.in", "\nq\n");
  ASSERT_TRUE(RunWq());
  double abc[3];
  StandInConstants(abc);
  // Inertia tensor from the listed coordinates and masses, axes (a, b, c) = (z, x, y).
  double t[3][3] = {}, com[3] = {}, ms = 0;
  std::vector<std::string> lines = Lines(ReadFile("coord.out"));
  ASSERT_EQ(lines.size(), 4u);
  const double masses[4] = {kMassC, kMassO, kMassH, kMassH};
  for (size_t i = 0; i < lines.size(); i++) {
    double x, y, z, m;
    ASSERT_EQ(sscanf(lines[i].c_str(), "%*s%*s%*s%lf%lf%lf%*f%*f%*f%lf", &x, &y, &z, &m), 4) << lines[i];
    EXPECT_DOUBLE_EQ(m, masses[i]);
    double p[3] = {z, x, y};
    ms += m;
    for (int r = 0; r < 3; r++) {
      com[r] += m * p[r];
      for (int c = 0; c < 3; c++) t[r][c] += m * ((r == c ? p[0] * p[0] + p[1] * p[1] + p[2] * p[2] : 0) - p[r] * p[c]);
    }
  }
  for (int r = 0; r < 3; r++) {
    EXPECT_NEAR(com[r] / ms, 0.0, 1e-9);
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(t[r][c], r == c ? kMhzAmuA2 / abc[r] : 0.0, 1e-7) << r << "," << c;
  }
}

TEST(WqStandIn, ReadsItsKeystrokesAndLogsEveryRun)
{
  KivDir dir;
  WriteFile("t1.job", Molecules()[0].job);
  WriteFile("wq.in", "\nq\n");
  for (int i = 0; i < 3; i++) ASSERT_TRUE(RunWq());
  EXPECT_EQ(StandInRuns(), 3);
  EXPECT_NE(ReadFile("wq95.log").find("keys=[\\nq\\n]"), std::string::npos);
  EXPECT_NE(ReadFile("wq.menu").find("keys [\\nq\\n]"), std::string::npos);
  EXPECT_TRUE(Exists("quib.cor"));
}

TEST(WqStandIn, AJobItCannotBuildLeavesNoOutputs)
{
  KivDir dir;
  WriteFile("wq.in", "\nq\n");
  const char *jobs[] = {
      "Xx1   \nH2    1     R     \n\nR 1.0\n",     // no mass for the atom
      "O1    \nH2    1     R     \n\nS 1.0\n",      // variable without a value
      "O1    \nH2    1     \n\nR 1.0\n",            // short line
  };
  for (const char *job : jobs) {
    WriteFile("t1.job", job);
    ASSERT_TRUE(RunWq());
    EXPECT_FALSE(Exists("wq.out")) << job;
    EXPECT_FALSE(Exists("coord.out")) << job;
  }
  EXPECT_EQ(StandInRuns(), 0);
}
