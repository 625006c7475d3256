// The saturation-model fit and correction: the model's derivatives, the fit
// of noise-free and noisy signals with all or some parameters varied, the
// corrected signal on the line M x + B and its text files, the refusals, and
// the correction of values below the offset and beyond saturation.
#include "opseq_fixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/saturation.h"
#include "vexa/records/cnl.h"
#include "vexa/records/lsf.h"

namespace {

class Saturation : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    std::memcpy(&cnl_saved_, &Cnl, sizeof Cnl);
    OpsLinks.SatnCorrFile = SatnCorrFile;
    Lsf.Tot_Cycs = 50;
    Lsf.Chi_Sq_Limit = 0.0;
    Lsf.Sig_All[0] = 1.0;
    wcscpy(Cnl.S_Fit_SigFlnm, L"sig.bin");
    wcscpy(Cnl.S_Fit_PowFlnm, L"pow.bin");
    Cnl.S_Fit_Alpha = 0.1;
    Cnl.S_Fit_M = 1000.0;
    Cnl.S_Fit_B = 100.0;
    Cnl.S_Fit_Alpha_Stat = Cnl.S_Fit_M_Stat = Cnl.S_Fit_B_Stat = TRUE;
    Cnv.Limit_Stat[0] = TRUE;
    Win.Mark_LAry[0][0] = 10;
    Win.Mark_LAry[0][1] = 210;
  }
  void TearDown() override {
    std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
    OpseqTest::TearDown();
  }
  // Power rising from p0 to p1 over the marked points (files of 300 points)
  // and the saturated signal on it, plus noise of sigma.
  static void Signal(double a, double m, double b, double sigma = 0.0, double p0 = 2.0, double p1 = 6.0) {
    std::mt19937 gen(19);
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    std::vector<float> pow(300), sig(300);
    for (int i = 0; i < 300; ++i) {
      pow[(size_t)i] = (float)(p0 + (p1 - p0) * (i - 10) / 199.0);
      const double x = ((double)pow[(size_t)i] - (float)p0) / ((double)(float)p1 - (float)p0);
      sig[(size_t)i] = (float)(m * x / (1.0 + a * x) + b + (sigma > 0.0 ? noise(gen) : 0.0));
    }
    WriteFloats("pow.bin", pow);
    WriteFloats("sig.bin", sig);
  }
  CNLDEF cnl_saved_;
};

TEST_F(Saturation, ModelDerivatives) {
  double a[4] = {0, 0.3, 700.0, 50.0}, y = 0, dyda[4] = {0, 0, 0, 0};
  const double x = 0.7;
  SatnNLLsfFunc(0, 0, 0, x, a, &y, dyda, 3);
  EXPECT_DOUBLE_EQ(y, 700.0 * x / (1 + 0.3 * x) + 50.0);
  for (int j = 1; j <= 3; ++j) {
    double ap[4], am[4], yp, ym, d[4];
    std::memcpy(ap, a, sizeof a);
    std::memcpy(am, a, sizeof a);
    const double h = 1e-6 * std::max(1.0, std::fabs(a[j]));
    ap[j] += h;
    am[j] -= h;
    SatnNLLsfFunc(0, 0, 0, x, ap, &yp, d, 3);
    SatnNLLsfFunc(0, 0, 0, x, am, &ym, d, 3);
    EXPECT_NEAR(dyda[j], (yp - ym) / (2 * h), 1e-5 * std::max(1.0, std::fabs(dyda[j]))) << j;
  }
}

TEST_F(Saturation, NoiseFreeSignalGivesItsParameters) {
  const double A = 0.7, M = 850.0, B = 120.0;
  Signal(A, M, B);
  ASSERT_TRUE(SatnNLLsfRun(FALSE));
  EXPECT_NEAR(Cnl.S_Fit_Alpha, A, 1e-5 * A);
  EXPECT_NEAR(Cnl.S_Fit_M, M, 1e-5 * M);
  EXPECT_NEAR(Cnl.S_Fit_B, B, 1e-5 * B);
  EXPECT_EQ(Cnl.S_Cor_Alpha, Cnl.S_Fit_Alpha);
  EXPECT_EQ(Cnl.S_Cor_M, Cnl.S_Fit_M);
  EXPECT_EQ(Cnl.S_Cor_B, Cnl.S_Fit_B);
  EXPECT_FALSE(Lsf.Run_Stat[0]);
  EXPECT_EQ(Lsf.Fit_USz, 200u);
  // The correction puts the signal on the line M x + B.
  const std::vector<float> corr = ReadFloats("SatnCorr.bin");
  ASSERT_EQ(corr.size(), 300u);
  for (int i = 10; i < 210; ++i) {
    const double x = (i - 10) / 199.0;
    EXPECT_NEAR(corr[(size_t)i], M * x + B, 2e-3) << i;
  }
  const auto orig = ReadPairs("SatnOrig.txt"), line = ReadPairs("SatnCorr.txt");
  ASSERT_EQ(orig.size(), 200u);
  ASSERT_EQ(line.size(), 200u);
  for (size_t k = 0; k < 200; ++k) {
    const double x = (double)k / 199.0;
    EXPECT_NEAR(orig[k].first, x, 1e-6);
    EXPECT_NEAR(orig[k].second, M * x / (1 + A * x) + B, 1e-3);
    EXPECT_NEAR(line[k].second, M * x + B, 1e-3);
  }
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"SatnCorr.txt");
  std::ifstream log("SatnNLLLsf.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("INIT\n  PRM[ 1]=[0.100000  ]  PRM[ 2]=[1000.000000]  PRM[ 3]=[100.000000]\n"), std::string::npos);
  EXPECT_NE(text.find("CYCLE = 50\n"), std::string::npos); // no limit: every cycle runs
  EXPECT_NE(text.find("FINAL\n  ALPHA=[0.7000"), std::string::npos);
}

TEST_F(Saturation, NoisySignalWithinThreeDeviations) {
  const double A = 0.4, M = 600.0, B = 80.0, sigma = 0.8;
  Signal(A, M, B, sigma);
  ASSERT_TRUE(SatnNLLsfRun(FALSE));
  EXPECT_GT(Cnl.S_Fit_Alpha_SD, 0.0);
  EXPECT_NEAR(Cnl.S_Fit_Alpha, A, 3 * Cnl.S_Fit_Alpha_SD);
  EXPECT_NEAR(Cnl.S_Fit_M, M, 3 * Cnl.S_Fit_M_SD);
  EXPECT_NEAR(Cnl.S_Fit_B, B, 3 * Cnl.S_Fit_B_SD);
  // The deviations scale with the noise: a model error of 0.5 % at most.
  EXPECT_LT(Cnl.S_Fit_M_SD, 0.005 * M);

  // B held at its true value: A and M are fitted, B keeps it with deviation 0.
  Cnl.S_Fit_B_Stat = FALSE;
  Cnl.S_Fit_B = B;
  Cnl.S_Fit_Alpha = 0.1;
  Cnl.S_Fit_M = 1000.0;
  ASSERT_TRUE(SatnNLLsfRun(FALSE));
  EXPECT_EQ(Cnl.S_Fit_B, B);
  EXPECT_EQ(Cnl.S_Fit_B_SD, 0.0);
  EXPECT_NEAR(Cnl.S_Fit_Alpha, A, 3 * Cnl.S_Fit_Alpha_SD);
  EXPECT_EQ(Lsf.Fit_Prms[0], 2);
}

TEST_F(Saturation, PowerEndingAtZeroStillScales) {
  // Falling power 4 .. 0: x = (P - 4) / (0 - 4) runs from 0 to 1.
  Signal(0.5, 500.0, 60.0, 0.0, 4.0, 0.0);
  ASSERT_TRUE(SatnNLLsfRun(FALSE));
  EXPECT_NEAR(Cnl.S_Fit_M, 500.0, 5e-3);
}

TEST_F(Saturation, Refusals) {
  Signal(0.5, 500.0, 60.0);
  Cnv.Limit_Stat[0] = FALSE;
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][1] = 10;
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"NON-LINEAR FIT OF SATURATION\n\nDEFINE LIMITS WITH MARKS FIRST\n\nABORTING"), 2);
  // Equal first and last power: no relative scale.
  Signal(0.5, 500.0, 60.0, 0.0, 3.0, 3.0);
  Win.Mark_LAry[0][1] = 210;
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  EXPECT_EQ(CountBoxes(L"Error", L"SatnNLLsfRun()/REFERENCE CHN MAX VALUE=[3.000000]"), 1);
  // Not beside a running line-shape fit.
  ASSERT_TRUE(FitRunClaim(FIT_KIND_VOIGT, 2));
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  FitRunRelease();
  EXPECT_EQ(CountBoxes(L"Info", L"NLLSF CALC RUNNING FOR SIM [C]"), 1);
  // A missing file.
  wcscpy(Cnl.S_Fit_SigFlnm, L"none.bin");
  Signal(0.5, 500.0, 60.0);
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  wcscpy(Cnl.S_Fit_SigFlnm, L"sig.bin");
  // Arrays that cannot be made.
  DFree1Dim(&Lsf.Obl_XXX[0]);
  Lsf.Obl_XXX_1DSz_Old[0] = 0;
  TypedArraySetFailLimit(1000);
  EXPECT_FALSE(SatnNLLsfRun(FALSE));
  TypedArraySetFailLimit(0);
  EXPECT_EQ(CountBoxes(L"Error", L"SatnNLLsfRun()/Lsf.Obl_XXX/Lsf.Obl_Itn/Lsf.Obl_Sig\n\nCORE ALLOCATION ERROR"), 1);
  // Three points for three parameters: fitted, without deviations.
  Win.Mark_LAry[0][1] = 13;
  ASSERT_TRUE(SatnNLLsfRun(FALSE));
  EXPECT_EQ(Cnl.S_Fit_M_SD, 0.0);
  std::ifstream log("SatnNLLLsf.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("NO STANDARD DEVIATIONS: POINTS=[3] <= VARIED PARAMETERS=[3]"), std::string::npos);
}

TEST_F(Saturation, CorrectionLeavesValuesBelowOffsetAndBeyondSaturation) {
  Cnl.S_Cor_Alpha = 0.1;
  Cnl.S_Cor_M = 1000.0;
  Cnl.S_Cor_B = 100.0;
  // 1100: s = 1000 becomes 1000 / 0.9 + 100; 99 stays; s = 10000 and more
  // (1 - sA/M <= 0) stay.
  WriteFloats("in.bin", {1100.0f, 99.0f, 100.0f, 10100.0f, 20000.0f});
  ASSERT_TRUE(OSIFile(0, -1, OSI_SATNCORR, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"),
            (std::vector<float>{(float)(1000.0 / 0.9 + 100.0), 99.0f, 100.0f, 10100.0f, 20000.0f}));
  EXPECT_EQ(CountBoxes(L"Warning", L"SATURATION CORRECTED FILE=[out.bin]\n\nVALUES CORRECTED=[5]\n\nVALUES BELOW "
                                   L"OFFSET=[100.000000] IGNORED=[1]\n\nVALUES AT OR BEYOND SATURATION (1 - sA/M <= 0) "
                                   L"LEFT=[2]"),
            1);
  Cnl.S_Cor_M = 0.0;
  EXPECT_FALSE(OSIFile(0, -1, OSI_SATNCORR, Name(L"in.bin"), Name(L"out2.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Error", L"SATURATION CORRECTION\n\nSCALAR [M] IS ZERO\n\nABORTING"), 1);
  EXPECT_FALSE(std::filesystem::exists("out2.bin"));
}

} // namespace
