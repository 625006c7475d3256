// Dense linear algebra: Gauss-Jordan, LU, SVD, and the SVD and normal-equation
// fits against NIST certified linear regressions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/linalg.h"

namespace {

// [[2, 1], [1, 3]] has determinant 5, so its inverse is [[3, -1], [-1, 2]] / 5. b = (3, 5) solves
// to (0.6*3 - 0.2*5, -0.2*3 + 0.4*5) = (0.8, 1.4). gaussj overwrites a with the inverse and b with
// the solution.
TEST(GaussJordan, InvertsAndSolves)
{
  BoxCapture boxes;
  // Mat(rows, cols) is indexed from 1, which matches the 1-based indices that gaussj uses.
  Mat a(2, 2), b(2, 1);
  a[1][1] = 2;
  a[1][2] = 1;
  a[2][1] = 1;
  a[2][2] = 3;
  b[1][1] = 3;
  b[2][1] = 5;
  ASSERT_EQ(gaussj(a.p(), 2, b.p(), 1), 1);
  EXPECT_NEAR(a[1][1], 0.6, 1e-15);
  EXPECT_NEAR(a[1][2], -0.2, 1e-15);
  EXPECT_NEAR(a[2][1], -0.2, 1e-15);
  EXPECT_NEAR(a[2][2], 0.4, 1e-15);
  EXPECT_NEAR(b[1][1], 0.8, 1e-15);
  EXPECT_NEAR(b[2][1], 1.4, 1e-15);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(GaussJordan, RandomMatrixTimesInverseIsIdentity)
{
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1, 1);
  const long n = 9;
  Mat a(n, n), keep(n, n), b(n, 2);
  for (long i = 1; i <= n; i++)
    for (long j = 1; j <= n; j++) keep[i][j] = a[i][j] = u(gen) + (i == j ? 3.0 : 0.0);
  ASSERT_EQ(gaussj(a.p(), n, b.p(), 2), 1);
  for (long i = 1; i <= n; i++)
    for (long j = 1; j <= n; j++) {
      double s = 0;
      // Entry (i, j) of keep times the inverse must be the identity entry.
      for (long k = 1; k <= n; k++) s += keep[i][k] * a[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
    }
}

TEST(GaussJordan, SingularMatrixIsReported)
{
  BoxCapture boxes;
  Mat a(2, 2), b(2, 1);
  a[1][1] = 1;
  a[1][2] = 2;
  a[2][1] = 1;
  a[2][2] = 2;
  // Both rows are equal, so the matrix is singular. gaussj returns -1 and shows a single box
  // captioned Error.
  EXPECT_EQ(gaussj(a.p(), 2, b.p(), 1), -1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, L"Error");
  EXPECT_EQ(boxes.boxes[0].text, L"gaussj()\n\nSINGULAR MATRIX (2)\n\nPRM=[1] OF [1]");
}

TEST(LuDecomposition, SolvesAndCountsInterchanges)
{
  BoxCapture boxes;
  // [[0,1],[1,0]] needs one interchange; solution of x2 = 3, x1 = 4.
  Mat a(2, 2);
  a[1][2] = 1;
  a[2][1] = 1;
  LONG indx[3];
  double d = 0;
  ASSERT_EQ(ludcmp(a.p(), 2, indx, &d), 1);
  EXPECT_EQ(d, -1.0);
  // Index 0 is unused. lubksb overwrites b with the solution x = (4, 3).
  double b[3] = {0, 3, 4};
  lubksb(a.p(), 2, indx, b);
  EXPECT_DOUBLE_EQ(b[1], 4.0);
  EXPECT_DOUBLE_EQ(b[2], 3.0);

  // A zero column (no zero row) succeeds; a zero row is refused.
  Mat z(2, 2);
  // z has a zero first column but no zero row, and ludcmp still returns 1. r below has an all-zero
  // second row and is refused with a box.
  z[1][2] = 1;
  z[2][2] = 2;
  EXPECT_EQ(ludcmp(z.p(), 2, indx, &d), 1);
  Mat r(2, 2);
  r[1][1] = 1;
  EXPECT_EQ(ludcmp(r.p(), 2, indx, &d), -1);
  EXPECT_TRUE(boxes.Saw(L"ludcmp()\n\nSINGULAR MATRIX\n\nPRM=[2] OF [2]"));
}

TEST(Svd, ReconstructsMatrixWithOrthogonalFactors)
{
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-2, 2);
  // m >= n in every case, including the square case m = n = 4.
  for (long m : {4L, 7L, 30L}) {
    long n = 4;
    Mat a(m, n), keep(m, n), v(n, n);
    std::vector<double> w(n + 1);
    for (long i = 1; i <= m; i++)
      for (long j = 1; j <= n; j++) keep[i][j] = a[i][j] = u(gen);
    // svdcmp overwrites a with U (m x n), fills w with the n singular values and v with the n x n
    // V.
    ASSERT_EQ(svdcmp(a.p(), m, n, w.data(), v.p()), 1);
    for (long i = 1; i <= m; i++)
      for (long j = 1; j <= n; j++) {
        double s = 0;
        // Rebuilds A = U diag(w) V^T, summing U[i][k] * w[k] * V[j][k] over k.
        for (long k = 1; k <= n; k++) s += a[i][k] * w[k] * v[j][k];
        EXPECT_NEAR(s, keep[i][j], 1e-12);
      }
    for (long j = 1; j <= n; j++) {
      EXPECT_GE(w[j], 0.0);
      for (long k = 1; k <= n; k++) {
        double uu = 0, vv = 0;
        // The columns of U must be orthonormal, and V must be orthogonal.
        for (long i = 1; i <= m; i++) uu += a[i][j] * a[i][k];
        for (long i = 1; i <= n; i++) vv += v[i][j] * v[i][k];
        EXPECT_NEAR(uu, j == k ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(vv, j == k ? 1.0 : 0.0, 1e-12);
      }
    }
  }
}

TEST(Svd, RefusesFewerRowsThanColumns)
{
  BoxCapture boxes;
  Mat a(2, 3), v(3, 3);
  double w[4];
  // Fewer rows (2) than columns (3) is refused with a box.
  EXPECT_EQ(svdcmp(a.p(), 2, 3, w, v.p()), -1);
  EXPECT_TRUE(boxes.Saw(L"svdcmp()\n\nAUGMENT MATRIX A MUST BE AUGMENTED WITH EXTRA ZERO ROWS"));
}

// Polynomial basis table of degree ma-1 at the points x[1..n].
static std::vector<double> PolyTable(const std::vector<double> &x, long ma)
{
  long n = (long)x.size() - 1;
  // The table is row-major with ma + 1 columns per row, and row 0 and column 0 stay zero. Row i,
  // column k holds x_i^(k-1); for example, ma = 3 and x = 2 give 1, 2, 4.
  std::vector<double> f((size_t)(n + 1) * (ma + 1), 0.0);
  for (long i = 1; i <= n; i++) {
    double p = 1.0;
    for (long k = 1; k <= ma; k++, p *= x[i]) f[(size_t)i * (ma + 1) + k] = p;
  }
  return f;
}

struct Certified {
  const char *file;
  long ma;
  std::vector<double> b;
  double resid_sd;
  double xscale;  // the abscissae are fitted as x * xscale (conditioning), B_k scaled back
};

TEST(LinearFits, NistCertifiedValues)
{
  // Pontius uses xscale 1e-6, so the quadratic term is fitted on rescaled abscissae.
  std::vector<Certified> cases = {
      {"norris.dat", 2, {-0.262323073774029, 1.00211681802045}, 0.884796396144373, 1.0},
      {"pontius.dat", 3, {0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14},
       0.205177424076185E-03, 1e-6},
  };
  for (auto &c : cases) {
    std::vector<double> y, x;
    ReadFixture(c.file, y, x);
    long n = (long)y.size() - 1;
    ASSERT_GT(n, 30) << c.file;
    // Scaling happens before PolyTable, so the basis table is built from the scaled x.
    for (auto &v : x) v *= c.xscale;
    std::vector<double> funcs = PolyTable(x, c.ma), sig(n + 1, 1.0), a(c.ma + 1, 0.0), w(c.ma + 1);
    std::vector<LONG> lista(c.ma + 1);
    for (long k = 1; k <= c.ma; k++) lista[k] = k;
    Mat u(n, c.ma), v(c.ma, c.ma);
    double chisq = 0;
    ASSERT_EQ(svdfit(x.data(), y.data(), n, a.data(), c.ma, lista.data(), c.ma, u.p(), v.p(), w.data(), &chisq,
                     funcs.data(), sig.data()),
              1);
    for (long k = 1; k <= c.ma; k++) {
      // y = sum of a_k * (x * s)^(k-1), so B_k = a_k * s^(k-1). For Pontius k = 3, that multiplies
      // a_3 by 1e-12.
      double bk = a[k] * std::pow(c.xscale, k - 1);
      EXPECT_NEAR(bk, c.b[k - 1], 1e-9 * std::fabs(c.b[k - 1])) << c.file << k;
    }
    // With unit sig, the residual standard deviation is sqrt(chisq / (n - p)).
    EXPECT_NEAR(std::sqrt(chisq / (n - c.ma)), c.resid_sd, 1e-9 * c.resid_sd) << c.file;

    // The normal equations give the same straight line on the well-conditioned set.
    if (c.ma == 2) {
      std::vector<double> a2(c.ma + 1, 0.0);
      Mat covar(c.ma, c.ma);
      double chi2 = 0;
      // lfit is run only on the two-parameter Norris case, and it takes no sig argument in this
      // call.
      ASSERT_EQ(lfit(x.data(), y.data(), n, a2.data(), c.ma, lista.data(), c.ma, covar.p(), &chi2, funcs.data()), 1);
      for (long k = 1; k <= c.ma; k++) EXPECT_NEAR(a2[k], c.b[k - 1], 1e-8 * std::fabs(c.b[k - 1]));
    }
  }
}

TEST(LinearFits, HeldParameterIsSubtractedAndKept)
{
  // y = 2 + 3x exactly; hold the intercept at 2 and fit the slope alone.
  const long n = 5, ma = 2;
  std::vector<double> x = {0, 1, 2, 3, 4, 5}, y(n + 1), sig(n + 1, 1.0), w(ma + 1);
  for (long i = 1; i <= n; i++) y[i] = 2 + 3 * x[i];
  std::vector<double> funcs = PolyTable(x, ma);
  std::vector<double> a = {0, 2.0, 0.0};
  // mfit = 1 fits only parameter 2. Parameter 1 is held at 2, and the exact a[2] = 3 with zero
  // chisq show that its contribution is taken out of y.
  LONG lista[] = {0, 2, 1};
  // u and v are sized by mfit (1), not ma.
  Mat u(n, 1), v(1, 1);
  double chisq = -1;
  ASSERT_EQ(svdfit(x.data(), y.data(), n, a.data(), ma, lista, 1, u.p(), v.p(), w.data(), &chisq, funcs.data(),
                   sig.data()),
            1);
  EXPECT_EQ(a[1], 2.0);
  EXPECT_NEAR(a[2], 3.0, 1e-13);
  EXPECT_NEAR(chisq, 0.0, 1e-20);
}

TEST(LinearFits, ZeroSingularValueIsLeftOut)
{
  // A basis function that is zero at every point: its singular value is 0, its
  // component is left out of the solution and the covariance stays finite.
  const long n = 6, ma = 2;
  std::vector<double> y(n + 1), sig(n + 1, 1.0), w(ma + 1), a(ma + 1, 0.0);
  // Three columns per row (ma + 1), hence i * 3 + 1. Column 2 is left zero at every point.
  std::vector<double> funcs((n + 1) * (ma + 1));
  for (long i = 1; i <= n; i++) {
    funcs[i * 3 + 1] = i;
    y[i] = 4.0 * i;
  }
  LONG lista[] = {0, 1, 2};
  Mat u(n, ma), v(ma, ma), cvm(ma, ma);
  double chisq;
  // No abscissae are passed, because the basis values come from funcs.
  ASSERT_EQ(svdfit(nullptr, y.data(), n, a.data(), ma, lista, ma, u.p(), v.p(), w.data(), &chisq, funcs.data(),
                   sig.data()),
            1);
  EXPECT_TRUE(w[1] == 0.0 || w[2] == 0.0);
  EXPECT_NEAR(a[1], 4.0, 1e-12);
  EXPECT_EQ(a[2], 0.0);
  // svdvar must build the covariance from v and w with the zero singular value present.
  ASSERT_EQ(svdvar(v.p(), ma, w.data(), cvm.p()), 1);
  for (long i = 1; i <= ma; i++)
    for (long j = 1; j <= ma; j++) EXPECT_TRUE(std::isfinite(cvm[i][j]));
}

TEST(LinearFits, BadListaIsRefused)
{
  BoxCapture boxes;
  std::vector<double> y = {0, 1, 2}, funcs(3 * 3, 1.0), a(3, 0.0);
  Mat covar(2, 2);
  double chisq;
  LONG twice[] = {0, 1, 1};
  // Parameter 1 listed twice gives message (1). Index 3 beyond ma = 2 gives message (2).
  EXPECT_EQ(lfit(nullptr, y.data(), 2, a.data(), 2, twice, 2, covar.p(), &chisq, funcs.data()), -1);
  LONG outside[] = {0, 3, 0};
  EXPECT_EQ(lfit(nullptr, y.data(), 2, a.data(), 2, outside, 1, covar.p(), &chisq, funcs.data()), -1);
  EXPECT_TRUE(boxes.Saw(L"lfit()\n\nBAD LISTA PERMUTATION (1)"));
  EXPECT_TRUE(boxes.Saw(L"lfit()\n\nBAD LISTA PERMUTATION (2)"));
}

TEST(GaussJordan, ConcurrentSolvesDoNotShareState)
{
  std::vector<int> bad(6, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 6; t++)
    pool.emplace_back([t, &bad] {
      // Each thread solves a different size, 5, 8, …, 20.
      long n = 5 + 3 * t;
      for (int rep = 0; rep < 200; rep++) {
        // Diagonally dominant tridiagonal system with known solution x_i = i.
        Mat a(n, n), b(n, 1);
        for (long i = 1; i <= n; i++) {
          a[i][i] = 4;
          if (i > 1) a[i][i - 1] = 1;
          if (i < n) a[i][i + 1] = 1;
        }
        // b is chosen so that x_i = i: row i gives 4i + (i - 1) + (i + 1), with the neighbour
        // terms dropped at the ends.
        for (long i = 1; i <= n; i++) b[i][1] = 4.0 * i + (i > 1 ? i - 1 : 0) + (i < n ? i + 1 : 0);
        if (gaussj(a.p(), n, b.p(), 1) != 1) bad[t]++;
        for (long i = 1; i <= n; i++)
          if (std::fabs(b[i][1] - i) > 1e-11) bad[t]++;
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0);
}

}  // namespace

namespace {

TEST(Svd, ConcurrentDecompositions)
{
  std::vector<int> bad(6, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 6; t++)
    pool.emplace_back([t, &bad] {
      // Each thread has its own generator and seed, so no random state is shared and every run
      // gets different matrices.
      std::mt19937 gen(100 + t);
      std::uniform_real_distribution<double> u(-1, 1);
      // m runs from 20 to 25 with n = 6, so every case has more rows than columns.
      long m = 20 + t, n = 6;
      for (int rep = 0; rep < 100; rep++) {
        Mat a(m, n), keep(m, n), v(n, n);
        std::vector<double> w(n + 1);
        for (long i = 1; i <= m; i++)
          for (long j = 1; j <= n; j++) keep[i][j] = a[i][j] = u(gen);
        if (svdcmp(a.p(), m, n, w.data(), v.p()) != 1) bad[t]++;
        for (long i = 1; i <= m; i++)
          for (long j = 1; j <= n; j++) {
            double s = 0;
            for (long k = 1; k <= n; k++) s += a[i][k] * w[k] * v[j][k];
            if (std::fabs(s - keep[i][j]) > 1e-12) bad[t]++;
          }
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace
