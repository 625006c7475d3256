// Band eigen-solver against LAPACK's dense Hermitian solver and against the
// eigen-equation itself: random real and complex band matrices of every
// half-bandwidth qor uses, exactly repeated eigenvalues (two copies of one
// block), the phase convention of the vectors and refused input.
#include "qor/band_eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::complex<double> cplx;

// LAPACK's Fortran routine takes every argument by pointer and a column-major dense matrix; with
// jobz "N" it returns only the eigenvalues, in ascending order, and "L" makes it read only the
// lower triangle.
extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, cplx *a, const int *lda, double *w,
                       cplx *work, const int *lwork, double *rwork, int *info);

// A Hermitian band matrix of order n and half-bandwidth b that keeps only its lower band, column
// by column; an empty im means the matrix is real.
struct Band {
    int n, b;
    std::vector<double> re, im; // lower band storage, leading dimension b+1
    // Entry (r, c) of the full matrix: an upper entry is the conjugate of its mirror, and entries
    // more than b off the diagonal are zero. For example, with b = 2, entry (4, 3) sits at index 1
    // + 3 * 3 = 10.
    cplx at(int r, int c) const
    {
        if (r < c) return std::conj(at(c, r));
        if (r - c > b) return 0.0;
        size_t i = (r - c) + (size_t)c * (b + 1);
        return {re[i], im.empty() ? 0.0 : im[i]};
    }
};

// Fills the band from a fixed seed, so every run builds the same matrix. The diagonal is a
// parabola with its lowest point at column n/3, which spreads the eigenvalues and brings them
// close together near that end; with n = 60, column 59 gets about 40 * 39 * 39 / 60 = 1014.
Band RandomBand(int n, int b, bool complex_band, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Band m{n, b, std::vector<double>((size_t)(b + 1) * n, 0.0), {}};
    if (complex_band) m.im.assign(m.re.size(), 0.0);
    // Band slots that would run past the last row (j + d >= n) stay zero.
    for (int j = 0; j < n; ++j)
        for (int d = 0; d <= b && j + d < n; ++d) {
            // a rotor-like spread of the diagonal with off-diagonal coupling
            m.re[d + (size_t)j * (b + 1)] = d == 0 ? 40.0 * (j - n / 3) * (j - n / 3) / n + u(rng) : 15.0 * u(rng);
            if (complex_band && d > 0) m.im[d + (size_t)j * (b + 1)] = 10.0 * u(rng);
        }
    return m;
}

// w holds the eigenvalues; zr and zi hold an n x n column-major matrix whose column i is the
// vector of w[i].
struct Solution {
    bool ok;
    std::vector<double> w, zr, zi;
};

Solution Solve(const Band &m)
{
    Solution s;
    s.w.assign(m.n, 0.0);
    s.zr.assign((size_t)m.n * m.n, 0.0);
    s.zi.assign((size_t)m.n * m.n, 0.0);
    BANDEIGWORK work;
    // The work is sized for the widest band allowed, so one allocation serves every b the tests
    // try.
    EXPECT_TRUE(BandEigAlloc(&work, m.n, BANDEIG_MAX_B));
    s.ok = BandEigSolve(m.n, m.b, m.re.data(), m.im.empty() ? nullptr : m.im.data(), m.b + 1, s.w.data(),
                        s.zr.data(), s.zi.data(), m.n, &work);
    BandEigFree(&work);
    return s;
}

// Expands the band into a dense column-major matrix through at(). lwork = 4n and rwork = 3n exceed
// LAPACK's minimums of 2n - 1 and 3n - 2.
std::vector<double> LapackValues(const Band &m)
{
    int n = m.n, lwork = 4 * n, info = 0;
    std::vector<cplx> a((size_t)n * n), work(lwork);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) a[r + (size_t)c * n] = m.at(r, c);
    std::vector<double> w(n), rwork(3 * n);
    zheev_("N", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &info);
    EXPECT_EQ(info, 0);
    return w;
}

// Largest residual |A v - w v|, largest departure from orthonormality, and
// whether each vector's largest component is real and positive.
void CheckVectors(const Band &m, const Solution &s, double norm, const std::string &what)
{
    const int n = m.n;
    // Component k of vector i; a real band's vectors are read as real, and zi is ignored.
    auto v = [&](int k, int i) { return cplx(s.zr[k + (size_t)i * n], m.im.empty() ? 0.0 : s.zi[k + (size_t)i * n]); };
    double res = 0.0, orth = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int r = 0; r < n; ++r) {
            // Sums row r of (A - w) v, visiting only the columns within b of r, because every
            // other entry is zero.
            cplx sum = -s.w[i] * v(r, i);
            for (int c = std::max(0, r - m.b); c <= std::min(n - 1, r + m.b); ++c) sum += m.at(r, c) * v(c, i);
            res = std::max(res, std::abs(sum));
        }
        // The lower triangle of the Gram matrix V*V, diagonal included, which should be the
        // identity.
        for (int j = 0; j <= i; ++j) {
            cplx dot = 0.0;
            for (int k = 0; k < n; ++k) dot += std::conj(v(k, j)) * v(k, i);
            orth = std::max(orth, std::abs(dot - (i == j ? 1.0 : 0.0)));
        }
        int big = 0;
        for (int k = 1; k < n; ++k)
            if (std::abs(v(k, i)) > std::abs(v(big, i)) * (1.0 + 1e-12)) big = k;
        EXPECT_GT(v(big, i).real(), 0.0) << what << " vector " << i;
        EXPECT_NEAR(v(big, i).imag(), 0.0, 1e-12) << what << " vector " << i;
    }
    EXPECT_LT(res, 1e-12 * norm) << what;
    EXPECT_LT(orth, 1e-10) << what;
}

} // namespace

TEST(QorBandEigen, RandomBandsAgreeWithLapack)
{
    for (bool complex_band : {false, true})
        for (int n : {1, 2, 5, 17, 60})
            for (int b = 0; b <= BANDEIG_MAX_B; ++b) {
                std::string what = std::string(complex_band ? "complex" : "real") + " n=" + std::to_string(n) +
                                   " b=" + std::to_string(b);
                // The seed mixes n, b and the kind of band, so each case always gets the same
                // matrix.
                Band m = RandomBand(n, b, complex_band, 1000u * n + 10u * b + complex_band);
                Solution s = Solve(m);
                ASSERT_TRUE(s.ok) << what;
                std::vector<double> ref = LapackValues(m);
                double norm = 1.0;
                // norm is at least 1, so a matrix whose eigenvalues are all tiny still gets a
                // usable tolerance.
                for (double x : ref) norm = std::max(norm, std::fabs(x));
                // The values are compared index by index, so Solve must also return them
                // ascending; the tolerance grows with n and the largest eigenvalue.
                for (int i = 0; i < n; ++i) EXPECT_NEAR(s.w[i], ref[i], 1e-13 * norm * n) << what << " value " << i;
                CheckVectors(m, s, norm, what);
            }
}

TEST(QorBandEigen, RepeatedEigenvaluesGetOrthogonalVectors)
{
    // two uncoupled copies of one band matrix: every eigenvalue twice
    for (bool complex_band : {false, true}) {
        Band half = RandomBand(20, 3, complex_band, 7u);
        // Order 40 with leading dimension 4: the second copy starts 4 * 20 slots later, at column
        // 20. Only couplings with j + d < 20 are copied, so no entry links the two blocks.
        Band m{40, 3, std::vector<double>(4 * 40, 0.0), {}};
        if (complex_band) m.im.assign(m.re.size(), 0.0);
        for (int j = 0; j < 20; ++j)
            for (int d = 0; d <= 3 && j + d < 20; ++d) {
                size_t from = d + (size_t)j * 4;
                m.re[from] = m.re[from + 4 * 20] = half.re[from];
                if (complex_band) m.im[from] = m.im[from + 4 * 20] = half.im[from];
            }
        Solution s = Solve(m);
        ASSERT_TRUE(s.ok);
        // Sorted, each eigenvalue of the block appears twice in a row: w[0] = w[1], w[2] = w[3],
        // and so on.
        for (int i = 0; i < 40; i += 2) EXPECT_NEAR(s.w[i], s.w[i + 1], 1e-12 * 60.0);
        CheckVectors(m, s, 60.0, complex_band ? "complex doubled" : "real doubled");
    }
}

TEST(QorBandEigen, DiagonalMatrixKeepsEqualValuesInIndexOrder)
{
    // With b = 0 the storage is just the diagonal. Sorted it gives -1, 0.5, 3, 3, and the two 3s
    // keep their index order: column 0 first, then column 2.
    Band m{4, 0, {3.0, -1.0, 3.0, 0.5}, {}};
    Solution s = Solve(m);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.w, (std::vector<double>{-1.0, 0.5, 3.0, 3.0}));
    const int column_of[4] = {1, 3, 0, 2}; // unit vector of each value
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s.zr[k + 4 * i], k == column_of[i] ? 1.0 : 0.0);
}

TEST(QorBandEigen, NonFiniteElementsAreRefused)
{
    // NaN, infinity, and a finite 1e308 that overflows once it is combined with other entries.
    for (double bad : {std::nan(""), (double)INFINITY, 1e308}) {
        Band m = RandomBand(8, 2, false, 3u);
        // Index 1 + 3 * 3 is entry (4, 3), since the leading dimension is 3.
        m.re[1 + 3 * 3] = bad;
        // Indices 0 and 3 are the diagonal entries (0, 0) and (1, 1).
        if (bad == 1e308) m.re[0] = m.re[3] = bad; // overflows on the way
        EXPECT_FALSE(Solve(m).ok) << bad;
    }
}

// The vectors of chosen eigenvalues only are those of the whole solution (up
// to their phase, which follows the same rule) and orthonormal to each other.
TEST(QorBandEigen, ChosenVectorsAreThoseOfTheWholeSolution)
{
    for (bool complex_band : {false, true}) {
        const int n = 45, b = 6;
        Band m = RandomBand(n, b, complex_band, 31u);
        Solution all = Solve(m);
        ASSERT_TRUE(all.ok);
        BANDEIGWORK work;
        ASSERT_TRUE(BandEigAlloc(&work, n, BANDEIG_MAX_B));
        std::vector<double> w(n);
        const double *im = complex_band ? m.im.data() : nullptr;
        ASSERT_TRUE(BandEigValues(n, b, m.re.data(), im, b + 1, w.data(), &work));
        // The values-only path must match the full solution exactly, not just to within a
        // tolerance.
        EXPECT_EQ(w, all.w);
        // Positions in the ascending eigenvalues, including the first and the last (n - 1); column
        // c of zr and zi receives the vector of w[sel[c]].
        const LONG sel[] = {0, 3, 4, 5, 20, 44};
        const int k = 6;
        std::vector<double> zr((size_t)n * k), zi((size_t)n * k);
        ASSERT_TRUE(BandEigVectors(n, b, m.re.data(), im, b + 1, w.data(), k, sel, zr.data(), zi.data(), n, &work));
        for (int c = 0; c < k; ++c)
            for (int r = 0; r < n; ++r) {
                EXPECT_NEAR(zr[r + (size_t)c * n], all.zr[r + (size_t)sel[c] * n], 1e-10) << c << " " << r;
                if (complex_band) { EXPECT_NEAR(zi[r + (size_t)c * n], all.zi[r + (size_t)sel[c] * n], 1e-10); }
            }
        // a band wider than the work was made for is refused
        BANDEIGWORK narrow;
        // Work made for b = 2 while the band has b = 6.
        ASSERT_TRUE(BandEigAlloc(&narrow, n, 2));
        EXPECT_FALSE(BandEigValues(n, b, m.re.data(), im, b + 1, w.data(), &narrow));
        EXPECT_FALSE(BandEigSolve(n, b, m.re.data(), im, b + 1, w.data(), zr.data(), zi.data(), n, &narrow));
        BandEigFree(&narrow);
        BandEigFree(&work);
    }
}

// A rotor-like band of order 301 (a spread diagonal, many eigenvalues close
// to each other at one end): the eigenvectors are orthonormal to 1e-14, as
// those of a dense solver.
TEST(QorBandEigen, LargeBandsGetOrthonormalVectorsToRounding)
{
    for (bool complex_band : {false, true})
        for (int b : {2, 4}) {
            Band m = RandomBand(301, b, complex_band, 5u + b);
            Solution s = Solve(m);
            ASSERT_TRUE(s.ok);
            const int n = m.n;
            double orth = 0.0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= i; ++j) {
                    cplx dot = 0.0;
                    for (int k = 0; k < n; ++k)
                        dot += std::conj(cplx(s.zr[k + (size_t)j * n], complex_band ? s.zi[k + (size_t)j * n] : 0.0)) *
                               cplx(s.zr[k + (size_t)i * n], complex_band ? s.zi[k + (size_t)i * n] : 0.0);
                    orth = std::max(orth, std::abs(dot - (i == j ? 1.0 : 0.0)));
                }
            // A tighter bound than CheckVectors' 1e-10, here for order 301.
            EXPECT_LT(orth, 1e-14) << (complex_band ? "complex" : "real") << " b=" << b;
        }
}
