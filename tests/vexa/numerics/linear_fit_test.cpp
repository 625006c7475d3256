// Linear least squares with rejection: certified straight line, rejection of
// outliers and of zeroed points, held parameters, refusals, and the report.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/records/lsf.h"

namespace {

// Runs the test body in a temporary working folder and returns the log text.
struct InTempFolder : TempDir {
  InTempFolder() : TempDir("vexa_numerics_") {}
  std::string Log() const
  {
    std::ifstream in(Path() / "LLsf.log", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

static size_t Occurrences(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

TEST(LineFit, NorrisCertifiedValues)
{
  InTempFolder here;
  std::vector<double> y, x;
  ReadFixture("norris.dat", y, x);
  double slp = 1.0, itp = 1.0;
  ASSERT_TRUE(LsfLineFit((LONG)y.size() - 1, x.data() + 1, y.data() + 1, TRUE, TRUE, &slp, &itp, 1e6));
  EXPECT_NEAR(slp, 1.00211681802045, 1e-12);
  EXPECT_NEAR(itp, -0.262323073774029, 1e-10);
  std::string log = here.Log();
  EXPECT_EQ(Occurrences(log, "REJECTION CYCLE 1 PARAMETERS"), 1u);
  EXPECT_EQ(Occurrences(log, "REJECTION CYCLE 2 PARAMETERS"), 0u);
  EXPECT_NE(log.find("REJECTION CYCLE EXIT - NO REJECTS BASED ON NEW PARAMETERS & OLD DERIVATIVES"), std::string::npos);
  EXPECT_NE(log.find("ASN LINES ACCEPTED  =    36"), std::string::npos);
  EXPECT_NE(log.find("2 PRMS TO BE VARIED\n\n\nSLP ITP \n\n"), std::string::npos);
  EXPECT_EQ(Lsf.Log_Fp, nullptr);
}

TEST(LineFit, OutlierAndZeroedPointsAreRejected)
{
  InTempFolder here;
  // y = 2x + 1 at x = 1..10, one point moved by 5, one observation zeroed.
  std::vector<double> x, y;
  for (int i = 1; i <= 10; i++) {
    x.push_back(i);
    y.push_back(2.0 * i + 1.0);
  }
  y[4] += 5.0;
  y[7] = 0.0;
  double slp = 2.1, itp = 0.9;
  ASSERT_TRUE(LsfLineFit(10, x.data(), y.data(), TRUE, TRUE, &slp, &itp, 2.0));
  EXPECT_NEAR(slp, 2.0, 1e-12);
  EXPECT_NEAR(itp, 1.0, 1e-12);
  std::string log = here.Log();
  EXPECT_NE(log.find("ZEROED REGIONS EXCLUDED FROM FIT: BEFORE LSF=[1]+DURING FIT=[0]"), std::string::npos);
  EXPECT_NE(log.find("ASN LINES ACCEPTED  =     8"), std::string::npos);
}

TEST(LineFit, HeldInterceptAndRejectionAtTheLevel)
{
  InTempFolder here;
  std::vector<double> x = {1, 2, 3, 4}, y = {3, 5, 7, 9};  // y = 2x + 1
  double slp = 1.0, itp = 1.0;
  ASSERT_TRUE(LsfLineFit(4, x.data(), y.data(), TRUE, FALSE, &slp, &itp, 100.0));
  EXPECT_NEAR(slp, 2.0, 1e-13);
  EXPECT_EQ(itp, 1.0);
  EXPECT_NE(here.Log().find("1 PRMS HELD FIXED\n\n\nITP \n\n"), std::string::npos);

  // With start values whose O - C is exactly the level everywhere, every point is
  // rejected at once and the fit fails.
  std::vector<double> flat = {2, 2, 2};
  std::vector<double> xs = {1, 1, 1};
  slp = 1.0;
  itp = 0.0;
  EXPECT_FALSE(LsfLineFit(3, xs.data(), flat.data(), TRUE, TRUE, &slp, &itp, 1.0));
  EXPECT_EQ(slp, 1.0);
  std::string log = here.Log();
  EXPECT_NE(log.find("NUMBER OF ASSIGNED LINES [0] MUST BE >= NUMBER OF PRMS TO FIT [2] \n"), std::string::npos);
  EXPECT_EQ(log.find("OMC STD DEV"), std::string::npos);
}

TEST(LsfCycle, SixParametersAreRefused)
{
  BoxCapture boxes;
  BOOL stat[6] = {1, 0, 0, 0, 0, 0};
  double prm[6] = {1, 1, 1, 1, 1, 1}, obs[1] = {1}, dvs[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(LsfCyc(1, 6, stat, prm, obs, dvs, 10.0));
  EXPECT_TRUE(boxes.Saw(L"\nLsfCyc()\n\nTOTAL PRMS=[6] > LSF MAX PRMS=[5]"));
}

TEST(LsfCycle, FourParametersFitAndPrintInGroups)
{
  InTempFolder here;
  // y = 1 + 2 t + 3 t^2 - t^3, exact; four varied parameters.
  const LONG n = 12;
  std::vector<double> obs(n), dvs(n * 4);
  for (LONG i = 0; i < n; i++) {
    double t = 0.5 * (i + 1);
    dvs[i * 4 + 0] = 1;
    dvs[i * 4 + 1] = t;
    dvs[i * 4 + 2] = t * t;
    dvs[i * 4 + 3] = t * t * t;
    obs[i] = 1 + 2 * t + 3 * t * t - t * t * t;
  }
  for (int k = 0; k < 4; k++) {
    const wchar_t *names[] = {L"A0", L"A1", L"A2", L"A3"};
    wcscpy(LsfPrm_TStr[k], names[k]);
  }
  BOOL stat[4] = {1, 1, 1, 1};
  double prm[4] = {0.5, 0.5, 0.5, 0.5};
  Lsf.Log_Fp = fopen("LLsf.log", "w");
  ASSERT_NE(Lsf.Log_Fp, nullptr);
  ASSERT_TRUE(LsfCyc(n, 4, stat, prm, obs.data(), dvs.data(), 1e9));
  fclose(Lsf.Log_Fp);
  Lsf.Log_Fp = nullptr;
  EXPECT_NEAR(prm[0], 1.0, 1e-10);
  EXPECT_NEAR(prm[1], 2.0, 1e-10);
  EXPECT_NEAR(prm[2], 3.0, 1e-10);
  EXPECT_NEAR(prm[3], -1.0, 1e-10);
  std::string log = here.Log();
  // First group of three ends with the third old value in the short form.
  EXPECT_NE(log.find("A0 = 5.0000e-01             A1 = 5.0000e-01             A2 = 5.0000e-01  \n"),
            std::string::npos);
  EXPECT_NE(log.find("A3 = 5.0000e-01             \n"), std::string::npos);
}

}  // namespace
