// The hindered-rotor kernel against independent results: the free rotor,
// published Mathieu characteristic values, a LAPACK diagonalisation of
// (p - kappa)^2 + V(alpha) in a large basis differentiated numerically, and
// the high-barrier limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexa/rotor/w36_kernel.h"

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info);

namespace {

// Eigenvalues (ascending) of a dense symmetric matrix, LAPACK.
std::vector<double> Eigenvalues(std::vector<double> a, int n, std::vector<double> *vectors = nullptr) {
  std::vector<double> w(n), work(1);
  int lwork = -1, info = 0;
  const char *job = vectors ? "V" : "N";
  dsyev_(job, "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
  lwork = (int)work[0];
  work.resize(lwork);
  dsyev_(job, "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  if (vectors) *vectors = a;
  return w;
}

// Lowest level of (p - kappa)^2 + (v3/2)(1 - cos 3a) in the basis
// k = 3m + sigma, |k| <= 300.
double LowestLevel(double s3, int sigma, double kappa) {
  std::vector<int> ks;
  for (int k = -300; k <= 300; k++)
    if (((k - sigma) % 3 + 3) % 3 == 0) ks.push_back(k);
  const int n = (int)ks.size();
  const double v3 = 2.25 * s3;
  std::vector<double> h((size_t)n * n, 0.0);
  for (int i = 0; i < n; i++) {
    h[(size_t)i * n + i] = (ks[i] - kappa) * (ks[i] - kappa) + 0.5 * v3;
    if (i + 1 < n) h[(size_t)(i + 1) * n + i] = h[(size_t)i * n + i + 1] = -0.25 * v3;
  }
  return Eigenvalues(h, n)[0];
}

struct KernelResult {
  double w1, wa2, we2;
  std::vector<double> a, e;  // listed eigenvalues
};

KernelResult RunKernel(double s3, double s6 = 0.0) {
  KernelResult r{};
  char *buf = nullptr;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  double pp[3] = {7.0, 8.0, 9.0};
  EXPECT_EQ(w36_(&s3, &s6, &r.w1, &r.wa2, &r.we2, &pp[0], &pp[1], &pp[2], fp), 1);
  fclose(fp);
  EXPECT_EQ(pp[0], 7.0);
  EXPECT_EQ(pp[1], 8.0);
  EXPECT_EQ(pp[2], 9.0);
  char *line = buf;
  while (line && *line) {
    char *next = strchr(line, '\n');
    long idx = -1;
    double v = 0;
    if (sscanf(line, "A[%ld]=%lf", &idx, &v) == 2) {
      EXPECT_EQ(idx, (long)r.a.size());
      r.a.push_back(v);
    } else if (sscanf(line, "E[%ld]=%lf", &idx, &v) == 2) {
      EXPECT_EQ(idx, (long)r.e.size());
      r.e.push_back(v);
    } else {
      ADD_FAILURE() << "unexpected listing line " << line;
    }
    line = next ? next + 1 : nullptr;
  }
  free(buf);
  EXPECT_EQ(r.a.size(), 40u);
  EXPECT_EQ(r.e.size(), 40u);
  return r;
}

// All levels of one block, at full precision, from the kernel's own matrix.
std::vector<double> Levels(double s3, LONG sigma) {
  double e[W36_LD * W36_LD], w[W36_LD], fv1[W36_LD], z[W36_LD * W36_LD];
  LONG nm = W36_LD, n = sigma == 0 ? W36_NA : W36_NE;
  double v3 = 2.25 * s3, v6 = 0.0;
  matrix_(e, &n, &v3, &v6, &sigma);
  EXPECT_EQ(di_(&nm, &n, e, w, fv1, z), 0);
  return std::vector<double>(w, w + n);
}

// Second derivative by central differences at h and 2h, combined so that the
// h^2 error cancels (a large basis makes each level uncertain by ~1e-11).
double SecondDerivative(double s3, int sigma, double h) {
  double f0 = LowestLevel(s3, sigma, 0.0);
  auto d2 = [&](double step) {
    return (LowestLevel(s3, sigma, step) - 2 * f0 + LowestLevel(s3, sigma, -step)) / (step * step);
  };
  return (4 * d2(h) - d2(2 * h)) / 3;
}

TEST(W36Kernel, FreeRotorLevelsAndCoefficients) {
  KernelResult r = RunKernel(0.0);
  const double a[] = {0, 9, 9, 36, 36}, e[] = {1, 4, 16, 25};
  for (int i = 0; i < 5; i++) EXPECT_NEAR(r.a[i], a[i], 1e-12) << i;
  for (int i = 0; i < 4; i++) EXPECT_NEAR(r.e[i], e[i], 1e-12) << i;
  EXPECT_EQ(r.w1, -2.0);
  EXPECT_EQ(r.wa2, 1.0);
  EXPECT_EQ(r.we2, 1.0);
}

// Lowest A level = (9/4) a0(q) + v3/2 with q = v3/9: the Mathieu equation in
// x = 3a/2. Characteristic values a0(q) as published.
struct MathieuCase {
  const char *name;
  double s3, a0;
};
class W36Mathieu : public testing::TestWithParam<MathieuCase> {};
TEST_P(W36Mathieu, LowestALevel) {
  const MathieuCase &c = GetParam();
  EXPECT_NEAR(Levels(c.s3, 0)[0], 2.25 * c.a0 + 0.5 * 2.25 * c.s3, 1e-7);
  EXPECT_NEAR(RunKernel(c.s3).a[0], 2.25 * c.a0 + 0.5 * 2.25 * c.s3, 1e-6);  // the listing's "%lf"
}
INSTANTIATE_TEST_SUITE_P(Published, W36Mathieu,
                         testing::Values(MathieuCase{"q1", 4.0, -0.4551386041}, MathieuCase{"q5", 20.0, -5.8000460208},
                                         MathieuCase{"q10", 40.0, -13.9369799424}),
                         [](const testing::TestParamInfo<MathieuCase> &i) { return std::string(i.param.name); });

// W(1) = dE_E/dkappa, W(2) = (1/2) d2E/dkappa2 of the lowest levels, by
// central differences of a LAPACK diagonalisation in a basis seven times wider.
struct DerivCase {
  const char *name;
  double s3;
};
class W36Derivatives : public testing::TestWithParam<DerivCase> {};
TEST_P(W36Derivatives, MatchFiniteDifferencesOfLapack) {
  const double s3 = GetParam().s3, h = 0.02;
  KernelResult r = RunKernel(s3);
  auto d1 = [&](double step) { return (LowestLevel(s3, 1, step) - LowestLevel(s3, 1, -step)) / (2 * step); };
  EXPECT_NEAR(r.w1, (4 * d1(0.1 * h) - d1(0.2 * h)) / 3, 1e-7);
  EXPECT_NEAR(r.we2, 0.5 * SecondDerivative(s3, 1, h), 1e-6);
  EXPECT_NEAR(r.wa2, 0.5 * SecondDerivative(s3, 0, h), 1e-6);
  EXPECT_NEAR(Levels(s3, 0)[0], LowestLevel(s3, 0, 0.0), 1e-9);
  EXPECT_NEAR(Levels(s3, 1)[0], LowestLevel(s3, 1, 0.0), 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Barriers, W36Derivatives,
                         testing::Values(DerivCase{"s3_0p5", 0.5}, DerivCase{"s3_4", 4.0}, DerivCase{"s3_20", 20.0},
                                         DerivCase{"s3_40", 40.0}),
                         [](const testing::TestParamInfo<DerivCase> &i) { return std::string(i.param.name); });

TEST(W36Kernel, KnownCoefficientsAtS3Of4) {
  KernelResult r = RunKernel(4.0);
  EXPECT_NEAR(r.w1, -0.794180, 1e-6);
  EXPECT_NEAR(r.wa2, 0.651938, 1e-6);
  EXPECT_NEAR(r.we2, -0.231949, 1e-6);
}

TEST(W36Kernel, HighBarrierLimits) {
  // Torsional spacing of the harmonic well with its first anharmonic term.
  std::vector<double> a = Levels(100.0, 0);
  double v3 = 225.0;
  EXPECT_NEAR((a[1] - a[0]) / (3 * std::sqrt(v3) - 2.25), 1.0, 5e-3);
  // Tunnelling limits of the coefficients in units of the A-E splitting D.
  KernelResult r = RunKernel(40.0);
  double D = Levels(40.0, 1)[0] - Levels(40.0, 0)[0];
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(std::fabs(r.w1) / (2 * pi / (3 * std::sqrt(3.0)) * D), 1.0, 1e-3);
  EXPECT_NEAR(r.wa2 / (4 * pi * pi / 27 * D), 1.0, 1e-3);
  EXPECT_NEAR(-r.we2 / (2 * pi * pi / 27 * D), 1.0, 1e-3);
}

TEST(W36Kernel, SixfoldTermEntersTheMatrix) {
  // With only a sixfold barrier the A and E blocks see cos 6a: the matrix
  // element couples k and k +- 6, which LAPACK checks on the same matrix.
  double e[W36_LD * W36_LD];
  LONG n = W36_NA, sig = 0;
  double v3 = 3.0, v6 = 5.0;
  matrix_(e, &n, &v3, &v6, &sig);
  std::vector<double> dense((size_t)n * n);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) dense[(size_t)j * n + i] = e[i + j * W36_LD];
  EXPECT_EQ(e[0 + 2 * W36_LD], -0.25 * v6);
  EXPECT_EQ(e[2 + 0 * W36_LD], -0.25 * v6);
  std::vector<double> ref = Eigenvalues(dense, n);
  double w[W36_LD], fv1[W36_LD], z[W36_LD * W36_LD];
  LONG nm = W36_LD;
  EXPECT_EQ(di_(&nm, &n, e, w, fv1, z), 0);
  for (int i = 0; i < n; i++) EXPECT_NEAR(w[i], ref[i], 1e-9 * (1 + std::fabs(ref[i]))) << i;
}

TEST(W36Kernel, EigenvectorsOfARandomSymmetricMatrix) {
  const LONG n = 37;
  std::vector<double> a(W36_LD * W36_LD, 0.0), dense((size_t)n * n);
  unsigned seed = 12345;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65536.0 - 0.5;
  };
  for (int j = 0; j < n; j++)
    for (int i = 0; i <= j; i++) {
      double v = rnd();
      a[i + j * W36_LD] = a[j + i * W36_LD] = v;
      dense[(size_t)j * n + i] = dense[(size_t)i * n + j] = v;
    }
  std::vector<double> refvec;
  std::vector<double> ref = Eigenvalues(dense, (int)n, &refvec);
  double w[W36_LD], fv1[W36_LD], z[W36_LD * W36_LD];
  LONG nm = W36_LD, nn = n;
  EXPECT_EQ(di_(&nm, &nn, a.data(), w, fv1, z), 0);
  for (int i = 0; i < n; i++) {
    EXPECT_NEAR(w[i], ref[i], 1e-9) << i;
    double dot = 0;
    for (int k = 0; k < n; k++) dot += z[k + i * W36_LD] * refvec[(size_t)i * n + k];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-8) << i;
  }
}

} // namespace
