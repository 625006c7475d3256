// Eigenvalue routines: checked against analytic spectra (the discrete Laplacian,
// matrices built as U D U^H from a known unitary U) and the eigen-equation itself.
#include "qor/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

// Checks qor's eigenvalue routines against spectra known in closed form. HermitianEigen chains the
// three routines: htridi_ turns the real and imaginary parts ar/ai into d, e, e2 and tau; tql2_
// turns d and e, plus a start matrix, into eigenvalues in d and vectors in z; htribk_ uses ar, ai
// and tau to turn m of those real vectors into complex vr/vi. Every matrix is stored by columns
// with leading dimension nm, and several tests make nm larger than n so that padding rows must
// stay unread. The edge-case tests cover order one, m = 0 and NaN input.
typedef std::complex<double> cplx;

// Runs htridi/tql2/htribk on a Hermitian matrix given by columns; returns
// eigenvalues and fills vr/vi (n x n by columns).
std::vector<double> HermitianEigen(integer nm, integer n, std::vector<cplx> a,
                                   std::vector<double> &vr, std::vector<double> &vi,
                                   integer &ierr)
{
    // The working arrays use leading dimension nm, while the input a is packed with stride n; tau
    // holds two values per row.
    std::vector<double> ar(nm * n), ai(nm * n), d(n), e(n), e2(n), tau(2 * n);
    for (integer j = 0; j < n; ++j)
        for (integer i = 0; i < n; ++i) {
            // Element (i, j) moves from index i + j*n to i + j*nm; for example, with n = 3 and nm
            // = 5, element (1, 2) goes from 7 to 11.
            ar[i + j * nm] = a[i + j * n].real();
            ai[i + j * nm] = a[i + j * n].imag();
        }
    htridi_(&nm, &n, ar.data(), ai.data(), d.data(), e.data(), e2.data(), tau.data());
    vr.assign(nm * n, 0.0);
    vi.assign(nm * n, 0.0);
    // tql2_ starts from the identity, so z ends up holding the tridiagonal matrix's own
    // eigenvectors for htribk_ to map back.
    for (integer i = 0; i < n; ++i) vr[i + i * nm] = 1.0;
    tql2_(&nm, &n, d.data(), e.data(), vr.data(), &ierr);
    // Setting m = n asks htribk_ to back-transform every vector.
    integer m = n;
    htribk_(&nm, &n, ar.data(), ai.data(), tau.data(), &m, vr.data(), vi.data());
    return d;
}

// A = U diag(lam) U^H with U the unitary discrete Fourier matrix.
std::vector<cplx> FourierConjugated(const std::vector<double> &lam)
{
    const int n = (int)lam.size();
    std::vector<cplx> u(n * n), a(n * n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            u[j + k * n] = std::polar(1.0 / std::sqrt((double)n), 2.0 * M_PI * j * k / n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            cplx s = 0.0;
            // Each entry is Σ_k u_ik λ_k conj(u_jk), so A is Hermitian with exactly the
            // eigenvalues lam.
            for (int k = 0; k < n; ++k) s += u[i + k * n] * lam[k] * std::conj(u[j + k * n]);
            a[i + j * n] = s;
        }
    return a;
}

} // namespace

TEST(QorEigen, ComplexModulus)
{
    // In the last case re² + im² would be 2e400, which overflows a double, yet the modulus
    // 1.414e200 is finite and is expected exactly.
    struct Case { double re, im, expect; } cases[] = {
        {0.0, 0.0, 0.0}, {3.0, -4.0, 5.0}, {1.0, 1e-20, 1.0}, {-1e200, 1e200, std::sqrt(2.0) * 1e200},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(cplx_abs(c.re, c.im), c.expect) << c.re << " " << c.im;
        double pair[2] = {c.re, c.im};
        // cplx_abs_ takes the same number as a two-element array {re, im}.
        EXPECT_DOUBLE_EQ(cplx_abs_(pair), c.expect);
    }
}

TEST(QorEigen, TridiagonalLaplacianSpectrum)
{
    // diag 2, off-diagonal -1: eigenvalues 2 - 2 cos(k pi / (n + 1)), vectors sin(j k pi / (n + 1))
    for (integer n : {1, 2, 7, 40}) {
        // nm = n + 3 leaves three padding rows in every column of z.
        integer nm = n + 3, ierr = -1;
        std::vector<double> d(n, 2.0), e(n, -1.0), z(nm * n, 0.0);
        // The subdiagonal occupies e[1] to e[n-1]; e[0] carries no entry and is zeroed.
        e[0] = 0.0;
        for (integer i = 0; i < n; ++i) z[i + i * nm] = 1.0;
        tql2_(&nm, &n, d.data(), e.data(), z.data(), &ierr);
        ASSERT_EQ(ierr, 0);
        for (integer k = 1; k <= n; ++k) {
            // For n = 2 this gives 2 − 2cos(π/3) = 1 for k = 1 and 3 for k = 2.
            double lam = (n == 1) ? 2.0 : 2.0 - 2.0 * std::cos(k * M_PI / (n + 1));
            EXPECT_NEAR(d[k - 1], lam, 1e-12) << "n=" << n << " k=" << k;
            if (n == 1) continue;
            // compare with the normalised analytic vector up to sign
            double norm = std::sqrt((n + 1) / 2.0), dot = 0.0;
            for (integer j = 1; j <= n; ++j)
                dot += z[(j - 1) + (k - 1) * nm] * std::sin(j * k * M_PI / (n + 1)) / norm;
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-10);
        }
    }
}

TEST(QorEigen, DiagonalInputSortsAndPermutesColumns)
{
    integer n = 4, nm = 4, ierr = -1;
    std::vector<double> d = {3.0, -1.0, 2.0, -1.0}, e(4, 0.0), z(16, 0.0);
    for (int i = 0; i < 4; ++i) z[i + i * 4] = 1.0;
    tql2_(&nm, &n, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    // The eigenvalues come back in ascending order.
    EXPECT_EQ(d, (std::vector<double>{-1.0, -1.0, 2.0, 3.0}));
    // the two equal values keep their original order: columns 2 then 4
    EXPECT_EQ(z[1 + 0 * 4], 1.0);
    EXPECT_EQ(z[3 + 1 * 4], 1.0);
    EXPECT_EQ(z[2 + 2 * 4], 1.0);
    EXPECT_EQ(z[0 + 3 * 4], 1.0);
}

TEST(QorEigen, OrderOneLeavesEverythingAlone)
{
    integer n = 1, nm = 2, ierr = -1, m = 1;
    // e, e2 and tau are preset to 9 so that the checks below show the routine wrote them.
    std::vector<double> ar = {5.0, 0.0}, ai = {0.0, 0.0}, d(1), e(1, 9.0), e2(1, 9.0), tau(2, 9.0);
    htridi_(&nm, &n, ar.data(), ai.data(), d.data(), e.data(), e2.data(), tau.data());
    EXPECT_EQ(d[0], 5.0);
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e2[0], 0.0);
    EXPECT_EQ(ai[0], 0.0);
    EXPECT_EQ(tau[0], 1.0);
    EXPECT_EQ(tau[1], 0.0);
    std::vector<double> z = {1.0, 0.0}, zi(2, 0.0);
    tql2_(&nm, &n, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(d[0], 5.0);
    htribk_(&nm, &n, ar.data(), ai.data(), tau.data(), &m, z.data(), zi.data());
    EXPECT_EQ(z[0], 1.0);
    EXPECT_EQ(zi[0], 0.0);
}

TEST(QorEigen, HermitianFromKnownUnitary)
{
    struct Case { std::vector<double> lam; } cases[] = {
        {{-3.0, 1.5, 4.0}},
        {{0.5, -2.0, 7.0, 7.0, 1.0}},            // a degenerate pair
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12}},
    };
    for (const Case &c : cases) {
        // Two padding rows per column (nm = n + 2).
        integer n = (integer)c.lam.size(), nm = n + 2, ierr = -1;
        std::vector<cplx> a = FourierConjugated(c.lam);
        std::vector<double> vr, vi;
        std::vector<double> d = HermitianEigen(nm, n, a, vr, vi, ierr);
        ASSERT_EQ(ierr, 0);
        std::vector<double> sorted = c.lam;
        std::sort(sorted.begin(), sorted.end());
        // d is ascending, so it matches lam after sorting; the repeated 7.0 appears twice.
        for (integer k = 0; k < n; ++k) EXPECT_NEAR(d[k], sorted[k], 1e-10);
        // A v = lambda v and orthonormal vectors
        for (integer k = 0; k < n; ++k) {
            for (integer i = 0; i < n; ++i) {
                cplx s = 0.0;
                // A is read with stride n, while the vectors are read with stride nm.
                for (integer j = 0; j < n; ++j) s += a[i + j * n] * cplx(vr[j + k * nm], vi[j + k * nm]);
                cplx lv = d[k] * cplx(vr[i + k * nm], vi[i + k * nm]);
                EXPECT_NEAR(std::abs(s - lv), 0.0, 1e-10);
            }
            for (integer l = 0; l < n; ++l) {
                cplx dot = 0.0;
                for (integer i = 0; i < n; ++i)
                    dot += std::conj(cplx(vr[i + k * nm], vi[i + k * nm])) * cplx(vr[i + l * nm], vi[i + l * nm]);
                EXPECT_NEAR(std::abs(dot - (k == l ? 1.0 : 0.0)), 0.0, 1e-10);
            }
            // the last component comes out real
            EXPECT_NEAR(vi[(n - 1) + k * nm], 0.0, 1e-12);
        }
    }
}

TEST(QorEigen, ZeroVectorCountLeavesVectorsAlone)
{
    // With m = 0 the arbitrary values in ar, ai and tau must leave vr and vi untouched.
    integer n = 3, nm = 3, m = 0;
    std::vector<double> ar(9, 1.0), ai(9, 0.5), tau(6, 0.3), vr(9, 2.0), vi(9, -2.0);
    htribk_(&nm, &n, ar.data(), ai.data(), tau.data(), &m, vr.data(), vi.data());
    EXPECT_EQ(vr, std::vector<double>(9, 2.0));
    EXPECT_EQ(vi, std::vector<double>(9, -2.0));
}

TEST(QorEigen, NonFiniteInputStaysInsideTheArrays)
{
    // a NaN defeats every convergence test: the routine must end without writing
    // past its arrays and leave a result the caller can recognise as failed
    integer n = 3, nm = 3, ierr = 0;
    std::vector<double> d = {1.0, NAN, 2.0}, e = {0.0, 1.0, 1.0}, z(9, 0.0);
    for (int i = 0; i < 3; ++i) z[i + i * 3] = 1.0;
    std::vector<double> guard = z;
    // The guard extends z from 9 to 12 entries filled with 77, so any write past nm*n changes a
    // value that is checked below.
    guard.resize(12, 77.0);
    tql2_(&nm, &n, d.data(), e.data(), guard.data(), &ierr);
    // Either signal counts as a recognisable failure: a positive ierr or a NaN eigenvalue.
    EXPECT_TRUE(ierr > 0 || std::isnan(d[0]) || std::isnan(d[1]) || std::isnan(d[2]));
    EXPECT_EQ(guard[9], 77.0);
    EXPECT_EQ(guard[11], 77.0);
}
