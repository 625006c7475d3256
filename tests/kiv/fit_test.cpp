// kiv's fit, run through the program on CH3F with the stand-in Z-matrix
// program: the fitted variables against the geometry that produced the
// observed constants (closed forms), the error estimate against the test's
// own derivative of the closed forms, the report layout, the rotor angles,
// the runs of the outside program per pass, and a refused step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kiv/kiv.h"
#include "kiv_test_util.h"

namespace {

struct FinalPrm {
  std::string name;
  double value, error, init, diff;
};

std::vector<FinalPrm> FinalParameters(const std::string &out)
{
  std::vector<FinalPrm> prms;
  size_t at = out.find("FINAL PARAMETERS\n");
  if (at == std::string::npos) return prms;
  for (const std::string &l : Lines(out.substr(at))) {
    FinalPrm p;
    char name[64];
    long i;
    if (sscanf(l.c_str(), " [%ld] %63s =%lf (%lf) INIT=%lf INIT-FIT=%lf", &i, name, &p.value, &p.error, &p.init,
               &p.diff) == 6) {
      p.name = name;
      prms.push_back(p);
    }
  }
  return prms;
}

// Observed A, B, C of CH3F at the reference geometry, with uncertainties that
// give an error estimate large enough to be read from the report.
struct Ch3fData {
  double a, b;
  std::vector<double> obs, sig;
};

Ch3fData Reference()
{
  Ch3fData d;
  Ch3fConstants(1.383, 1.086, 108.8, &d.a, &d.b);
  d.obs = {d.a, d.b, d.b};
  d.sig = {10.0, 1.0, 1.0};
  return d;
}

// Fits CH3F from CF = cf0, HCF = hcf0 to the reference constants with the
// stand-in; checks the run ended well and returns "kiv.out".
std::string FitCh3f(double cf0, double hcf0, long cycles, double threshold, const std::string &prms)
{
  Ch3fData d = Reference();
  WriteFile("user.zmt", Ch3fZMatrix(cf0, 1.086, hcf0));
  WriteFile("kiv.in", KivInput("user.zmt", cycles, threshold, d.obs, d.sig, "0", prms));
  KivRun r = RunKiv({"kiv.in"});
  EXPECT_EQ(r.code, KIV_EXIT_OK) << r.err;
  return ReadFile("kiv.out");
}

size_t Count(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += what.size()) n++;
  return n;
}

} // namespace

TEST(KivFit, OneAngleReturnsToTheGeometryOfTheObservedConstants)
{
  KivDir dir;
  Ch3fData d = Reference();
  std::string out = FitCh3f(1.383, 105.0, 30, 1e-8, "1\n1 HCF");
  std::vector<FinalPrm> prms = FinalParameters(out);
  ASSERT_EQ(prms.size(), 1u) << out;
  EXPECT_EQ(prms[0].name, "HCF");
  EXPECT_NEAR(prms[0].value, 108.8, 1e-4);
  EXPECT_NEAR(prms[0].init, 105.0, 1e-12);
  EXPECT_NEAR(prms[0].diff, prms[0].value - 105.0, 1e-9);

  // The error estimate: 1 / sqrt(sum (dI/dHCF / s_I)^2) with the moments'
  // uncertainties s_I = K / B^2 s_B and the derivative of the closed forms.
  double sum = 0;
  for (int k = 0; k < 3; k++) {
    double up[2], dn[2];
    Ch3fConstants(1.383, 1.086, 108.8 + 1e-4, &up[0], &up[1]);
    Ch3fConstants(1.383, 1.086, 108.8 - 1e-4, &dn[0], &dn[1]);
    double dI = (kMhzAmuA2 / up[k ? 1 : 0] - kMhzAmuA2 / dn[k ? 1 : 0]) / 2e-4;
    double sI = kMhzAmuA2 / (d.obs[k] * d.obs[k]) * d.sig[k];
    sum += (dI / sI) * (dI / sI);
  }
  EXPECT_NEAR(prms[0].error, 1.0 / std::sqrt(sum), 2e-3 * prms[0].error + 2e-6);
  std::vector<double> chi = ValuesAfter(out, "  CHI^2=");
  ASSERT_FALSE(chi.empty());
  EXPECT_LT(chi.back(), 1e-6);
  EXPECT_NE(out.find("COVARIANCE MATRIX\n\n    "), std::string::npos);
  // Observed and fitted constants of the final geometry; no rotor, no angles.
  std::vector<double> obs_a = ValuesAfter(out, "OBS  A="), fit_a = ValuesAfter(out, "FIT  A=");
  ASSERT_EQ(obs_a.size(), 1u);
  ASSERT_EQ(fit_a.size(), 1u);
  EXPECT_NEAR(obs_a[0], d.a, 1e-6);
  EXPECT_NEAR(fit_a[0], d.a, 0.05);
  EXPECT_EQ(out.find("TA="), std::string::npos);
  EXPECT_EQ(out.find("ROTOR ANGLES"), std::string::npos);

  // The final job carries the fitted value, after the job header.
  std::string opt = ReadFile("Opt.gjf");
  EXPECT_EQ(opt, "# Temp\n\nCOMMENT\n\n0 1\n" + ReadFile("t1.job"));
  EXPECT_NE(opt.find("\nC1    \nF2    1     CF    \n"), std::string::npos) << opt;
  std::vector<double> hcf = ValuesAfter(opt, "\nHCF ");
  ASSERT_EQ(hcf.size(), 1u);
  EXPECT_NEAR(hcf[0], prms[0].value, 1e-9);

  // The exchange files are gone; the trial job, coordinates and final job stay.
  for (const char *gone : {"wq.in", "wq.job", "wq.out", "wq.menu", "quib.cor"}) EXPECT_FALSE(Exists(gone)) << gone;
  for (const char *kept : {"t1.job", "coord.out", "Opt.gjf", "kiv.out"}) EXPECT_TRUE(Exists(kept)) << kept;
}

TEST(KivFit, BondAndAngleTogetherReturn)
{
  KivDir dir;
  // The fit reaches the floor of the arithmetic (chi-square near 1e-22) on
  // its fourth cycle, improving by a few 1e-9 over the third; the threshold
  // ends it there: the cycles after it could only refuse their steps (each
  // runs the outside program five times).
  std::string out = FitCh3f(1.40, 105.0, 40, 1e-6, "2\n1 CF\n1 HCF");
  EXPECT_NE(out.find("\nCONVERGENCE LIMIT REACHED"), std::string::npos) << out;
  std::vector<FinalPrm> prms = FinalParameters(out);
  ASSERT_EQ(prms.size(), 2u) << out;
  EXPECT_EQ(prms[0].name, "CF");
  EXPECT_EQ(prms[1].name, "HCF");
  EXPECT_NEAR(prms[0].value, 1.383, 1e-5);
  EXPECT_NEAR(prms[1].value, 108.8, 1e-4);
  // A 2 x 2 covariance matrix whose diagonal squares give the errors.
  size_t at = out.find("COVARIANCE MATRIX\n");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> rows = Lines(out.substr(at));
  ASSERT_GE(rows.size(), 4u);
  double c11, c12, c21, c22;
  ASSERT_EQ(sscanf(rows[2].c_str(), "%lf %lf", &c11, &c12), 2) << rows[2];
  ASSERT_EQ(sscanf(rows[3].c_str(), "%lf %lf", &c21, &c22), 2) << rows[3];
  EXPECT_NEAR(std::sqrt(c11), prms[0].error, 0.06 * prms[0].error);
  EXPECT_NEAR(std::sqrt(c22), prms[1].error, 0.06 * prms[1].error);
  EXPECT_DOUBLE_EQ(c12, c21);
  std::vector<double> hcf = ValuesAfter(ReadFile("Opt.gjf"), "\nHCF "), cf = ValuesAfter(ReadFile("Opt.gjf"), "\nCF ");
  ASSERT_EQ(hcf.size(), 1u);
  ASSERT_EQ(cf.size(), 1u);
  EXPECT_NEAR(hcf[0], prms[1].value, 1e-9);
  EXPECT_NEAR(cf[0], prms[0].value, 1e-9);
}

TEST(KivFit, EveryPassRunsTheProgramForAllParametersAndTheFirstCycleTwice)
{
  KivDir dir;
  // CH is shown as varied (flag 2) but kept; CF is fixed: both are still differentiated.
  std::string out = FitCh3f(1.383, 105.0, 30, 1e-8, "3\n1 HCF\n2 CH\n0 CF");
  EXPECT_NE(out.find("   [1] HCF=    105.0000000000 VAR=YES\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   [2] CH =      1.0860000000 VAR=YES\n"), std::string::npos);
  EXPECT_NE(out.find("   [3] CF =      1.3830000000 VAR=NO\n"), std::string::npos);
  std::vector<FinalPrm> prms = FinalParameters(out);
  ASSERT_EQ(prms.size(), 1u);
  EXPECT_EQ(prms[0].name, "HCF");
  EXPECT_NEAR(prms[0].value, 108.8, 1e-4);
  // One pass before the first step and one per cycle, 1 + 2 x 3 runs each,
  // and one run for the final geometry.
  long cycles = (long)Count(out, "CYCLE = ");
  ASSERT_GE(cycles, 2);
  EXPECT_EQ(StandInRuns(), (cycles + 1) * 7 + 1);
  // The first cycle shows the difference lines of the start and of its step.
  size_t first = out.find("CYCLE = 1 "), chi = out.find("CHI^2=", first);
  std::string cycle1 = out.substr(first, chi - first);
  EXPECT_EQ(Count(cycle1, "INITIAL CALCULATED VALUES\n   A="), 1u);
  EXPECT_EQ(Count(cycle1, "\n   A="), 3u);
  EXPECT_NE(out.find("INITIAL DIFFERENCES\n   A="), std::string::npos);
  EXPECT_NE(out.find("\nCONVERGENCE LIMIT REACHED - CHANGE IN CHI_SQ="), std::string::npos);
}

TEST(KivFit, RotorAnglesOfEachMethodAndATiltedAxisFromTheSameCoordinates)
{
  KivDir dir;
  Ch3fData d = Reference();
  // Rotor 1: F, C and the hydrogens (methods 0, 1, 2 all give the C-F axis);
  // rotor 2: the first C-H bond, at HCF = 120 degrees to the a axis.
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 120.0));
  std::vector<double> obs = d.obs, sig = d.sig;
  obs.insert(obs.end(), {0, 90, 90, 60, 0, 0});
  sig.insert(sig.end(), {1, 1, 1, 1, 1, 1});
  WriteFile("kiv.in", KivInput("user.zmt", 1, 1e-8, obs, sig, "5 2 1 3 4 5 1\n2 3 1 0", "1\n0 CF"));
  KivRun r = RunKiv({"kiv.in"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  std::string out = ReadFile("kiv.out");
  EXPECT_NE(out.find("[0] ROTOR ANGLE DEFINITION=[1]=[C1-C2H3(COM) AXIS]\n[1] ROTOR ANGLE DEFINITION=[0]=[C1-C2 AXIS]\n\n"),
            std::string::npos);
  size_t at = out.find("INITIAL CALCULATED VALUES");
  ASSERT_NE(at, std::string::npos);
  std::string initial = out.substr(at, out.find("INITIAL DIFFERENCES") - at);
  std::vector<double> ta = ValuesAfter(initial, "TA="), tb = ValuesAfter(initial, "TB="),
                      tc = ValuesAfter(initial, "TC="), method = ValuesAfter(initial, "METHOD=");
  ASSERT_EQ(ta.size(), 4u) << initial;
  EXPECT_EQ(method, (std::vector<double>{0, 1, 2, 0}));
  for (int m = 0; m < 3; m++) {
    EXPECT_NEAR(ta[m], 0.0, 1e-5) << m;
    EXPECT_NEAR(tb[m], 90.0, 1e-5) << m;
    EXPECT_NEAR(tc[m], 90.0, 1e-5) << m;
  }
  EXPECT_NEAR(ta[3], 60.0, 1e-6);
  // TB and TC of the C-H axis from the coordinates the stand-in wrote (z = a, x = b, y = c).
  std::vector<std::string> coord = Lines(ReadFile("coord.out"));
  double p[2][3];
  for (int i = 0; i < 2; i++) {
    double x, y, z;
    ASSERT_EQ(sscanf(coord[i == 0 ? 2 : 0].c_str(), "%*s%*s%*s%lf%lf%lf", &x, &y, &z), 3);
    p[i][0] = z;
    p[i][1] = x;
    p[i][2] = y;
  }
  double dv[3], len = 0;
  for (int k = 0; k < 3; k++) {
    dv[k] = p[0][k] - p[1][k];
    len += dv[k] * dv[k];
  }
  len = std::sqrt(len);
  auto folded = [&](int k) {
    double t = std::acos(dv[k] / len) * 180.0 / std::acos(-1.0);
    return t > 90 ? 180 - t : t;
  };
  EXPECT_NEAR(tb[3], folded(1), 1e-6);
  EXPECT_NEAR(tc[3], folded(2), 1e-6);
  // The final block lists observed and fitted angles of both rotors.
  EXPECT_EQ(Count(out, "OBS TA="), 2u);
  EXPECT_EQ(Count(out, "FIT TA="), 2u);
  const double observed[2][3] = {{0, 90, 90}, {60, 0, 0}};
  double sum = 0;
  int r_no = 0;
  for (const std::string &l : Lines(out)) {
    double t[3];
    if (sscanf(l.c_str(), "FIT TA=%lf TB=%lf TC=%lf", &t[0], &t[1], &t[2]) != 3) continue;
    for (int k = 0; k < 3; k++) sum += std::pow(observed[r_no][k] - t[k], 2);
    r_no++;
  }
  ASSERT_EQ(r_no, 2);
  std::vector<double> sd = ValuesAfter(out, "ROTOR ANGLES - GLOBAL MIN STD DEV = ");
  ASSERT_EQ(sd.size(), 1u);
  EXPECT_NEAR(sd[0], std::sqrt(sum), 2e-6);
}

TEST(KivFit, ARefusedStepWritesNoFileAndShowsTheLastAcceptedValues)
{
  struct Case {
    const char *name;
    const char *prms;
    const char *script;  // the outside program
    const char *message;
  } cases[] = {
      // The fifth run (a derivative of the first trial step) writes nothing.
      {"outputs_missing", "1\n1 HCF",
       "n=$(cat count 2>/dev/null || echo 0); n=$((n+1)); echo $n > count\n[ $n -ge 5 ] && exit 0\nexec " WQ95_STANDIN
       "\n",
       "mrqmin() - NLLSF ABORTED ON CYCLE=[1]"},
      // A varied name that is not in the Z-matrix has no effect: a singular matrix.
      {"singular", "2\n1 HCF\n1 XYZ", "exec " WQ95_STANDIN "\n", "SINGULAR MATRIX"},
  };
  for (const Case &c : cases) {
    KivDir dir(false);
    WriteFakeWq(c.script);
    Ch3fData d = Reference();
    WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("kiv.in", KivInput("user.zmt", 30, 1e-8, d.obs, d.sig, "0", c.prms));
    KivRun r = RunKiv({"kiv.in"});
    EXPECT_EQ(r.code, KIV_EXIT_FAILED) << c.name << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << r.err;
    // A failed run writes no file; the last accepted values are on the console.
    EXPECT_NE(r.err.find("FIT FAILED - NO FILE WRITTEN; LAST ACCEPTED PARAMETER VALUES"), std::string::npos) << c.name;
    std::vector<double> hcf = ValuesAfter(r.err, "HCF=");
    ASSERT_EQ(hcf.size(), 1u) << c.name << r.err;
    EXPECT_EQ(hcf[0], 105.0) << c.name;
    for (const char *f : {"kiv.out", "Opt.gjf", "t1.job", "coord.out", "wq.in", "wq.job"})
      EXPECT_FALSE(Exists(f)) << c.name << " " << f;
  }
}
