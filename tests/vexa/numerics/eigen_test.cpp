// Symmetric eigenvalue routines against analytic spectra and the eigen-equation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/eigen.h"

namespace {

// Column-major n x n symmetric matrix.
struct ColMat {
  // Order of the matrix, which Solve also passes as the leading dimension, so storage rows and
  // matrix rows coincide.
  integer n;
  std::vector<double> v;
  // The n*n zeros are counted in size_t, and every entry starts at 0, so any triangle a test
  // leaves unset holds zeros.
  explicit ColMat(integer n_) : n(n_), v((size_t)n_ * n_, 0.0) {}
  // One-based (i, j) is stored column by column at (i-1) + (j-1)n, so each column is contiguous;
  // for n = 3, element (2, 3) sits at 1 + 2*3 = 7.
  double &operator()(integer i, integer j) { return v[(size_t)(i - 1) + (size_t)(j - 1) * n]; }
};

// Runs tred2_ + imtql2_ on a (lower triangle used) and returns eigenvalues and
// the eigenvector matrix.
static integer Solve(ColMat a, std::vector<double> &d, ColMat &z)
{
  // a is taken by value, so whatever the routines do to their input never reaches the caller's
  // matrix, which Check reads later; ierr starts at -1 so a returned 0 must have been written by
  // imtql2_.
  integer nm = a.n, n = a.n, ierr = -1;
  std::vector<double> e(n);
  d.assign(n, 0.0);
  // tred2_ must run first: imtql2_ takes d, e and z in the state tred2_ leaves them, and z then
  // comes back holding the eigenvectors.
  tred2_(&nm, &n, a.v.data(), d.data(), e.data(), z.v.data());
  imtql2_(&nm, &n, d.data(), e.data(), z.v.data(), &ierr);
  return ierr;
}

// Largest |A z_k - d_k z_k| and largest deviation of Z^T Z from the identity.
static void Check(ColMat &a, const std::vector<double> &d, ColMat &z, double tol)
{
  integer n = a.n;
  // res is the largest entry of any A z_k - d_k z_k; orth is the largest deviation of any column
  // dot product z_k . z_l from the identity.
  double res = 0.0, orth = 0.0;
  for (integer k = 1; k <= n; k++) {
    for (integer i = 1; i <= n; i++) {
      double s = 0.0;
      // Check multiplies by the whole matrix, so callers must fill both triangles even where the
      // routines read only one.
      for (integer j = 1; j <= n; j++) s += a(i, j) * z(j, k);
      res = std::max(res, std::fabs(s - d[k - 1] * z(i, k)));
    }
    for (integer l = 1; l <= n; l++) {
      double s = 0.0;
      for (integer i = 1; i <= n; i++) s += z(i, k) * z(i, l);
      orth = std::max(orth, std::fabs(s - (k == l ? 1.0 : 0.0)));
    }
  }
  EXPECT_LT(res, tol);
  EXPECT_LT(orth, tol);
  // Eigenvalues must come back in ascending order.
  for (integer k = 1; k < n; k++) EXPECT_LE(d[k - 1], d[k]);
}

// Symmetric tridiagonal matrix with a on the diagonal and b on both neighbouring diagonals, both
// triangles set.
static ColMat Toeplitz(integer n, double a, double b)
{
  ColMat m(n);
  for (integer i = 1; i <= n; i++) {
    m(i, i) = a;
    if (i > 1) m(i, i - 1) = m(i - 1, i) = b;
  }
  return m;
}

TEST(SymmetricEigen, TridiagonalToeplitzMatchesCosineFormula)
{
  struct Case {
    integer n;
    double a, b;
  } cases[] = {{2, 2.0, 1.0}, {7, 2.0, -1.0}, {51, -3.0, 0.5}, {120, 1.0, 2.0}};
  for (auto &c : cases) {
    ColMat a = Toeplitz(c.n, c.a, c.b);
    std::vector<double> d;
    ColMat z(c.n);
    ASSERT_EQ(Solve(a, d, z), 0);
    std::vector<double> want;
    // The spectrum is a + 2b cos(k pi / (n+1)); for n = 2, a = 2, b = 1 this gives 2 + 2cos(60
    // deg) = 3 and 2 + 2cos(120 deg) = 1.
    for (integer k = 1; k <= c.n; k++) want.push_back(c.a + 2.0 * c.b * std::cos(k * M_PI / (c.n + 1)));
    // For b > 0 the formula falls as k grows, so the list is sorted to match the ascending d.
    std::sort(want.begin(), want.end());
    for (integer k = 0; k < c.n; k++) EXPECT_NEAR(d[k], want[k], 1e-10 * (1 + std::fabs(want[k]))) << c.n;
    // The tolerance grows with n because every residual sums n products.
    Check(a, d, z, 1e-10 * c.n);
  }
}

TEST(SymmetricEigen, SmallCases)
{
  // 2 x 2 [[2,1],[1,2]]: 1 and 3, vectors (1,-1)/sqrt2 and (1,1)/sqrt2.
  ColMat a(2);
  a(1, 1) = a(2, 2) = 2;
  a(2, 1) = a(1, 2) = 1;
  std::vector<double> d;
  ColMat z(2);
  ASSERT_EQ(Solve(a, d, z), 0);
  EXPECT_NEAR(d[0], 1.0, 1e-14);
  EXPECT_NEAR(d[1], 3.0, 1e-14);
  // An eigenvector's sign is free, so the checks use sums and magnitudes: a zero sum for column 1
  // means it points along (1, -1).
  EXPECT_NEAR(std::fabs(z(1, 1) + z(2, 1)), 0.0, 1e-14);
  EXPECT_NEAR(std::fabs(z(1, 2) - z(2, 2)), 0.0, 1e-14);
  EXPECT_NEAR(std::fabs(z(1, 2)), M_SQRT1_2, 1e-14);

  // n = 1.
  ColMat one(1);
  one(1, 1) = 4.5;
  // ierr and e1 are seeded with nonzero values so the expected zeros show that the routines wrote
  // them.
  integer nm = 1, n = 1, ierr = 7;
  double d1 = 0, e1 = 9, z1 = 0;
  tred2_(&nm, &n, one.v.data(), &d1, &e1, &z1);
  EXPECT_EQ(d1, 4.5);
  EXPECT_EQ(e1, 0.0);
  EXPECT_EQ(z1, 1.0);
  imtql2_(&nm, &n, &d1, &e1, &z1, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(d1, 4.5);

  // Diagonal (3, 1, 2): sorted with the unit vectors permuted.
  ColMat g(3);
  g(1, 1) = 3;
  g(2, 2) = 1;
  g(3, 3) = 2;
  ColMat zg(3);
  ASSERT_EQ(Solve(g, d, zg), 0);
  // The diagonal matrix must give the exact values, each vector being a unit vector at the row
  // holding its eigenvalue; eigenvalue 1 sits in row 2, so column 1 is plus or minus e2.
  EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::fabs(zg(2, 1)), 1.0);
  EXPECT_EQ(std::fabs(zg(3, 2)), 1.0);
  EXPECT_EQ(std::fabs(zg(1, 3)), 1.0);
}

TEST(SymmetricEigen, ReadsOnlyLowerTriangleAndWorksInPlace)
{
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-1, 1);
  integer n = 12;
  ColMat a(n), junk(n);
  for (integer i = 1; i <= n; i++)
    for (integer j = 1; j <= i; j++) a(i, j) = a(j, i) = junk(i, j) = u(gen);
  for (integer i = 1; i <= n; i++)
    for (integer j = i + 1; j <= n; j++) junk(i, j) = 99.0;  // disagreeing upper triangle
  std::vector<double> d1, d2;
  ColMat z1(n), z2(n);
  ASSERT_EQ(Solve(a, d1, z1), 0);
  ASSERT_EQ(Solve(junk, d2, z2), 0);
  // Exactly equal eigenvalues, despite the 99s above the diagonal, show that the upper triangle is
  // never read.
  EXPECT_EQ(d1, d2);
  Check(a, d1, z1, 1e-12);

  // The matrix and the transformation in one array, as the rotor programs pass it.
  ColMat same = a;
  integer nm = n, nn = n, ierr = -1;
  std::vector<double> d(n), e(n);
  // The same array is both the input matrix and the eigenvector output.
  tred2_(&nm, &nn, same.v.data(), d.data(), e.data(), same.v.data());
  imtql2_(&nm, &nn, d.data(), e.data(), same.v.data(), &ierr);
  EXPECT_EQ(ierr, 0);
  for (integer k = 0; k < n; k++) EXPECT_NEAR(d[k], d1[k], 1e-12);
  Check(a, d, same, 1e-12);
}

TEST(SymmetricEigen, RowPointerFormAgrees)
{
  const long n = 20;
  // keep holds the input because a comes back with the eigenvectors in its columns, which the loop
  // at the end reads as a[j][k].
  Mat a(n, n), keep(n, n);
  for (long i = 1; i <= n; i++) {
    a[i][i] = keep[i][i] = 2.0;
    if (i > 1) a[i][i - 1] = a[i - 1][i] = keep[i][i - 1] = keep[i - 1][i] = -1.0;
  }
  // Sized n + 1 because these routines index from 1.
  std::vector<double> d(n + 1), e(n + 1);
  EXPECT_EQ(tred2(a.p(), n, d.data(), e.data()), 1);
  EXPECT_EQ(tqli(d.data(), e.data(), n, a.p()), 1);
  for (long k = 1; k <= n; k++) {
    // Compared at index k without sorting, so tqli must return the values ascending, as 2 - 2cos(k
    // pi / (n+1)) rises with k.
    EXPECT_NEAR(d[k], 2.0 - 2.0 * std::cos(k * M_PI / (n + 1)), 1e-12);
    for (long i = 1; i <= n; i++) {
      double s = 0.0;
      for (long j = 1; j <= n; j++) s += keep[i][j] * a[j][k];
      EXPECT_NEAR(s, d[k] * a[i][k], 1e-12);
    }
  }
}

TEST(SymmetricEigen, ConcurrentCallsKeepTheirOwnState)
{
  std::vector<std::thread> pool;
  // Each thread writes only its own slot, and the slots are read only after every join.
  std::vector<int> bad(6, 0);
  for (int t = 0; t < 6; t++) {
    pool.emplace_back([t, &bad] {
      // Each thread gets a different order and different coefficients, so results that crossed
      // between threads would not match.
      integer n = 40 + 13 * t;
      double a0 = t, b0 = 1.0 + 0.25 * t;
      for (int rep = 0; rep < 20; rep++) {
        ColMat a = Toeplitz(n, a0, b0);
        std::vector<double> d;
        ColMat z(n);
        if (Solve(a, d, z) != 0) bad[t]++;
        for (integer k = 1; k <= n; k++) {
          // Using n + 1 - k puts the formula's values in ascending order, matching d without a
          // sort; for k = 1 the cosine is near -1.
          double want = a0 + 2.0 * b0 * std::cos((n + 1 - k) * M_PI / (n + 1));
          if (std::fabs(d[k - 1] - want) > 1e-9) bad[t]++;
        }
      }
    });
  }
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0) << "thread " << t;
}

}  // namespace
