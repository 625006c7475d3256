// kiv's surface scan through the program on CH3F with the stand-in: the grid
// order, Z of each grid point against the test's own closed forms, the
// global minimum, a one-point dimension, and one run of the outside program
// per grid point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "kiv/kiv.h"
#include "kiv_test_util.h"

namespace {

// The grid lines of "kiv.out": every parameter's value, then Z.
std::vector<std::vector<double>> GridRows(const std::string &out, size_t columns)
{
  std::vector<std::vector<double>> rows;
  std::vector<std::string> lines = Lines(out);
  // Index 0 is skipped because the caller's substring begins at the header line. Reading stops at
  // the first line whose number count differs from columns, so text after the grid is never taken
  // as a row.
  for (size_t i = 1; i < lines.size(); i++) {
    std::vector<double> row;
    const char *p = lines[i].c_str();
    char *end;
    // strtod leaves end equal to p when no further number can be read, which ends the line; each
    // parsed value moves p past itself.
    for (double v = strtod(p, &end); end != p; v = strtod(p, &end)) {
      row.push_back(v);
      p = end;
    }
    if (row.size() != columns) break;
    rows.push_back(row);
  }
  return rows;
}

// Gives the first number after each of the five keys, in this fixed order, with -1 for a missing
// key. The later tests use indices 0 to 4 as LINE, CHI^2, SQRT, RotCon and Ang.
std::vector<double> GlobalMin(const std::string &text)
{
  std::vector<double> v;
  for (const char *key : {"LINE   =", "CHI^2  =", "SQRT   =", "RotCon =", "Ang    ="}) {
    std::vector<double> x = ValuesAfter(text, key);
    v.push_back(x.empty() ? -1 : x[0]);
  }
  return v;
}

} // namespace

TEST(KivScan, OneAngleMinimumAtTheGridPointNearestTheTrueGeometry)
{
  KivDir dir;
  double a, b;
  // The observed constants come from the true angle 108.8, while the Z-matrix starts at 105.0.
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  // A, B, C and TA of the first C-H bond (71.2 degrees from a at HCF 108.8).
  std::vector<double> obs = {a, b, b, 71.2}, sig = {10, 1, 1, 0.5};
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  // "-1 HCF 100 115 16" spans 100 to 115 in 16 points: (115 - 100) / (16 - 1) = 1 degree apart.
  WriteFile("kiv.in", KivInput("user.zmt", 0, 0, obs, sig, "2 3 1 0\n0", "2\n0 CF\n-1 HCF 100 115 16"));
  KivRun r = RunKiv({"kiv.in"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  EXPECT_NE(r.out.find("VAR=HCF STPS=16 CNT=0 LIST=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nSURFACE SCAN WITH Z=SQRT(CHI^2)\nSCANNED DIMS=[1] TOTAL CALCS=[16]\n"), std::string::npos);
  std::string out = ReadFile("kiv.out");
  EXPECT_EQ(Lines(out)[2], "     HCF   Z=SQRT(CHI^2)") << out;
  size_t header = out.find("     HCF ");
  std::vector<std::vector<double>> rows = GridRows(out.substr(header), 3);
  ASSERT_EQ(rows.size(), 16u) << out;
  for (size_t i = 0; i < rows.size(); i++) {
    double hcf = 100.0 + (double)i;
    EXPECT_EQ(rows[i][0], 1.4);
    EXPECT_EQ(rows[i][1], hcf);
    // Z from the closed forms: moments weighted by their uncertainties, and TA.
    double ca, cb;
    Ch3fConstants(1.383, 1.086, hcf, &ca, &cb);
    double crc = 0;
    const double calc[3] = {ca, cb, cb};
    for (int k = 0; k < 3; k++) {
      // Turns a constant's uncertainty into a moment's: I = K / B, so dI = K / B^2 * dB.
      double sI = kMhzAmuA2 / (obs[k] * obs[k]) * sig[k];
      crc += std::pow((kMhzAmuA2 / obs[k] - kMhzAmuA2 / calc[k]) / sI, 2);
    }
    // The computed TA is 180 - HCF. At HCF 109 this is 71.0, giving ((71.2 - 71.0) / 0.5)^2 =
    // 0.16.
    double cang = std::pow((71.2 - (180.0 - hcf)) / 0.5, 2);
    EXPECT_NEAR(rows[i][2], std::sqrt(crc + cang), 0.006) << hcf;
  }
  std::vector<double> best = GlobalMin(out);
  EXPECT_EQ(best[0], 10);  // HCF 109, the grid point nearest 108.8
  EXPECT_NEAR(best[2], rows[9][2], 0.006);
  EXPECT_NEAR(best[1], best[2] * best[2], 2e-4);  // printed to 6 decimals
  EXPECT_NEAR(best[4], std::fabs(71.2 - 71.0) / 0.5, 1e-4);
  // The two printed contributions, squared and summed, must equal CHI^2.
  EXPECT_NEAR(best[3] * best[3] + best[4] * best[4], best[1], 2e-4);
  // Standard output and kiv.out must report the same minimum.
  EXPECT_EQ(GlobalMin(r.out), best);
  EXPECT_EQ(StandInRuns(), 16);
  // A scan writes no final job.
  EXPECT_FALSE(Exists("Opt.gjf"));
  EXPECT_FALSE(Exists("wq.job"));
}

TEST(KivScan, TwoDimensionsRunTheLastFastest)
{
  KivDir dir;
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  const std::vector<double> obs = {a, b, b}, sig = {10, 1, 1};
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  // HCF has 3 points at 107, 108 and 109, and CF has 3 points 0.01 apart, giving 3 x 3 = 9
  // evaluations.
  WriteFile("kiv.in", KivInput("user.zmt", 0, 0, obs, sig, "0", "3\n-1 HCF 107 109 3\n1 CH\n-1 CF 1.373 1.393 3"));
  KivRun r = RunKiv({"kiv.in"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  EXPECT_NE(r.out.find("SCANNED DIMS=[2] TOTAL CALCS=[9]"), std::string::npos);
  std::string out = ReadFile("kiv.out");
  EXPECT_NE(out.find("     HCF       CF   Z=SQRT(CHI^2)\n"), std::string::npos) << out;
  std::vector<std::vector<double>> rows = GridRows(out.substr(out.find("     HCF ")), 4);
  ASSERT_EQ(rows.size(), 9u);
  // Z of every grid point from the closed forms, CF changing fastest.
  size_t best = 0;
  double best_z = 1e300;
  for (size_t i = 0; i < 9; i++) {
    // i / 3 picks HCF and i % 3 picks CF, so CF changes fastest. For example, i = 5 gives HCF 108
    // and CF 1.393.
    double hcf = 107.0 + (double)(i / 3), cf = 1.373 + 0.01 * (double)(i % 3);
    EXPECT_EQ(rows[i][0], hcf) << i;
    EXPECT_EQ(rows[i][1], 1.1) << i;
    double ca, cb, z2 = 0;
    Ch3fConstants(cf, 1.086, hcf, &ca, &cb);
    const double calc[3] = {ca, cb, cb};
    for (int k = 0; k < 3; k++) {
      double sI = kMhzAmuA2 / (obs[k] * obs[k]) * sig[k];
      z2 += std::pow((kMhzAmuA2 / obs[k] - kMhzAmuA2 / calc[k]) / sI, 2);
    }
    EXPECT_NEAR(rows[i][3], std::sqrt(z2), 0.006) << i;
    // The strict comparison keeps the first grid point when two Z values tie.
    if (std::sqrt(z2) < best_z) {
      best_z = std::sqrt(z2);
      best = i;
    }
  }
  // best is 0-based and LINE is 1-based.
  EXPECT_EQ(GlobalMin(out)[0], (double)(best + 1));
  EXPECT_EQ(StandInRuns(), 9);
}

TEST(KivScan, AOnePointDimensionEvaluatesItsStartOnly)
{
  KivDir dir;
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  // With one point, only the start 108 is evaluated and the end 200 plays no part.
  WriteFile("kiv.in", KivInput("user.zmt", 0, 0, {a, b, b}, {10, 1, 1}, "0", "1\n-1 HCF 108 200 1"));
  KivRun r = RunKiv({"kiv.in"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  std::string out = ReadFile("kiv.out");
  std::vector<std::vector<double>> rows = GridRows(out.substr(out.find("     HCF ")), 2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 108.0);
  EXPECT_EQ(GlobalMin(out)[0], 1);
  EXPECT_EQ(StandInRuns(), 1);
}

TEST(KivScan, AFailedEvaluationEndsTheScan)
{
  KivDir dir(false);
  WriteFakeWq("n=$(cat count 2>/dev/null || echo 0); n=$((n+1)); echo $n > count\n[ $n -ge 3 ] && exit 0\nexec " WQ95_STANDIN
              "\n");
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", KivInput("user.zmt", 0, 0, {a, b, b}, {10, 1, 1}, "0", "1\n-1 HCF 100 115 16"));
  KivRun r = RunKiv({"kiv.in"});
  // The scan stops at the failing point instead of skipping it, even though 16 points were
  // requested.
  EXPECT_EQ(r.code, KIV_EXIT_FAILED);
  EXPECT_NE(r.err.find("FAILED TO OPEN FILE wq.out\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("SURFACE SCAN ABORTED AT GRID POINT [3]"), std::string::npos) << r.err;
  // A failed scan writes no report.
  EXPECT_FALSE(Exists("kiv.out"));
  // The report must also state that the folder was left unchanged.
  EXPECT_NE(r.err.find("NO FILE OF THE FOLDER WAS CHANGED"), std::string::npos) << r.err;
}
