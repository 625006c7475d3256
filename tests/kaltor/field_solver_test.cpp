// The structured solution of the in-field blocks (band order in K, classes of
// K parity and, at M = 0, of the mirror functions, vectors of the taken levels
// only) against LAPACK's dense Hermitian solver on the whole matrix of the
// same block: every eigenvalue, the eigen equation of every vector, and the
// levels of J chosen by their weight in block J from LAPACK's vectors.
#include "kaltor/kaltor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda,
                       double *w, std::complex<double> *work, const int *lwork, double *rwork, int *info);

namespace {

typedef std::complex<double> cplx;

struct FieldCase {
    const char *name;
    KTSTATE s;
    bool cplx;
    int M, J, basis;
};

KTSTATE state(double dpa, double dpb, double dpc, double py, double pxz)
{
    KTSTATE s{};
    s.A = 3000;
    s.B = 1000;
    s.C = 900;
    s.DK = 2e-3;
    s.DPA = dpa;
    s.DPB = dpb;
    s.DPC = dpc;
    s.Py = py;
    s.Pxz = pxz;
    return s;
}

class KaltorFieldSolver : public ::testing::TestWithParam<FieldCase> {};

TEST_P(KaltorFieldSolver, AgreesWithLapackOnTheWholeBlock)
{
    const FieldCase &c = GetParam();
    const int jlo = std::max(c.J - c.basis, c.M), jhi = c.J + c.basis;
    std::vector<double> hr, hi;
    const int n = kt_hamiltonian(c.s, c.M, jlo, jhi, true, hr, hi);
    ASSERT_EQ(kt_complex_state(c.s, true), c.cplx);
    // LAPACK: values and vectors of the whole matrix (row-major H, Hermitian)
    std::vector<cplx> a((size_t)n * n), work(4 * n);
    for (int r = 0; r < n; r++)
        for (int k = 0; k < n; k++) a[r + (size_t)k * n] = {hr[(size_t)r * n + k], c.cplx ? hi[(size_t)r * n + k] : 0.0};
    std::vector<double> ref(n), rwork(3 * n);
    int lwork = 4 * n, info = 0;
    zheev_("V", "L", &n, a.data(), &n, ref.data(), work.data(), &lwork, rwork.data(), &info);
    ASSERT_EQ(info, 0);
    double norm = 1.0;
    for (double x : ref) norm = std::max(norm, std::fabs(x));

    KTFIELDWORK w;
    auto residual = [&](int t) {
        double res = 0.0;
        const double e = w.E[w.take[t]];
        for (int r = 0; r < n; r++) {
            cplx sum = 0.0;
            for (int k = 0; k < n; k++) {
                cplx v(w.V[(size_t)t * n + k], c.cplx ? w.VI[(size_t)t * n + k] : 0.0);
                sum += cplx(hr[(size_t)r * n + k], c.cplx ? hi[(size_t)r * n + k] : 0.0) * v;
            }
            sum -= e * cplx(w.V[(size_t)t * n + r], c.cplx ? w.VI[(size_t)t * n + r] : 0.0);
            res = std::max(res, std::abs(sum));
        }
        return res;
    };
    // every level
    ASSERT_EQ(kt_field_solve(c.s, c.M, jlo, jhi, -1, c.cplx, w), n);
    ASSERT_EQ((int)w.take.size(), n);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(w.E[i], ref[i], 1e-13 * norm * n) << "value " << i;
        EXPECT_LT(residual(i), 1e-11 * norm) << "vector " << i;
    }
    // the levels of J: the 2J+1 largest weights on block J of LAPACK's vectors
    const int nj = 2 * c.J + 1;
    int o = 0;
    for (int j = jlo; j < c.J; j++) o += 2 * j + 1;
    std::vector<std::pair<double, int>> weight;
    for (int i = 0; i < n; i++) {
        double sum = 0.0;
        for (int k = o; k < o + nj; k++) sum += std::norm(a[k + (size_t)i * n]);
        weight.push_back({sum, i});
    }
    std::sort(weight.rbegin(), weight.rend());
    std::vector<double> want;
    for (int t = 0; t < nj; t++) want.push_back(ref[weight[t].second]);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(kt_field_solve(c.s, c.M, jlo, jhi, c.J, c.cplx, w), n);
    ASSERT_EQ((int)w.take.size(), nj);
    for (int t = 0; t < nj; t++) {
        EXPECT_NEAR(w.E[w.take[t]], want[t], 1e-13 * norm * n) << "taken level " << t;
        EXPECT_LT(residual(t), 1e-11 * norm) << "taken vector " << t;
    }
}

// dipole times field of about 1.5 D at 500 V/cm: 380 MHz
INSTANTIATE_TEST_SUITE_P(
    Blocks, KaltorFieldSolver,
    ::testing::Values(FieldCase{"a_and_b_dipole", state(380, 125, 0, 0, 0), false, 3, 12, 1},
                      FieldCase{"a_dipole_only_K_parity_classes", state(380, 0, 0, 0, 0), false, 2, 12, 1},
                      FieldCase{"M0_mirror_classes", state(380, 125, 0, 0, 0), false, 0, 12, 1},
                      FieldCase{"M0_mirror_and_parity_classes", state(380, 0, 0, 0, 0), false, 0, 9, 1},
                      FieldCase{"complex_py_and_c_dipole", state(380, 125, 50, 0.5, 0), true, 1, 10, 1},
                      FieldCase{"complex_M0", state(380, 125, 50, 0.5, 0), true, 0, 10, 1},
                      FieldCase{"tilt_term", state(380, 0, 0, 0, 40.0), false, 4, 8, 1},
                      FieldCase{"wide_basis_dense_route", state(380, 125, 0, 0, 0), false, 1, 6, 2},
                      FieldCase{"lowest_block", state(380, 125, 0, 0, 0), false, 0, 0, 1},
                      FieldCase{"J_equal_M", state(380, 125, 0, 0, 0), false, 5, 5, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
