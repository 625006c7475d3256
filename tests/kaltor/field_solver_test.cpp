// The structured solution of the in-field blocks (band order in K, joint
// classes of the rotations by pi that commute with the block, dense classes
// where the band is too wide, vectors of the taken levels only) against
// LAPACK's dense Hermitian solver on the whole matrix of the same block:
// every eigenvalue, the eigen equation of every vector, the levels of J
// chosen by their weight in block J from LAPACK's vectors, and each taken
// vector an eigenvector of every rotation the state's terms leave.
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
    int rotations = -1; // number of rotations that commute with the block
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

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class KaltorFieldSolver : public ::testing::TestWithParam<FieldCase> {};

// The rotations by pi that commute with the block of state s at M, with
// their action phi(J, K) |J flip(K)> on the basis: C2a (-1)^K |J K>, C2b
// (-1)^J |J -K>, C2c (-1)^(J+K) |J -K>, each where the field and the P
// terms it holds are unchanged by it (a term turns over with its axis,
// the rotor is unchanged); at M = 0 the space rotation normal to the field
// ((-1)^J, turning every field term over) times each of them.
struct Rotation {
    bool flip;
    int a, k; // phi = (-1)^(a J + k K)
};
std::vector<Rotation> rotations_of(const KTSTATE &s, int M)
{
    // the field term and the P term of each axis (a, b, c); the products
    // Pxy (b c), Pxz (b a), Pyz (c a), each kept only by the rotation about
    // the third axis (a, c, b)
    const bool field[3] = {s.DPA != 0.0, s.DPB != 0.0, s.DPC != 0.0};
    const bool p[3] = {s.Pz != 0.0, s.Px != 0.0, s.Py != 0.0};
    const bool pp[3] = {s.Pxy != 0.0, s.Pxz != 0.0, s.Pyz != 0.0};
    const int kept_by[3] = {0, 2, 1};
    std::vector<Rotation> out;
    const Rotation about[3] = {{false, 0, 1}, {true, 1, 0}, {true, 1, 1}};
    for (int h = 0; h < 3; h++) {
        bool rotor = true;
        for (int g = 0; g < 3; g++)
            if ((g != h && p[g]) || (pp[g] && kept_by[g] != h)) rotor = false;
        bool keeps = rotor, space = rotor && M == 0 && !field[h];
        for (int g = 0; g < 3; g++)
            if (g != h && field[g]) keeps = false;
        if (keeps) out.push_back(about[h]);
        if (space) out.push_back({about[h].flip, about[h].a ^ 1, about[h].k});
    }
    return out;
}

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
    // every taken vector is a pure class function: an eigenvector of each
    // rotation that commutes with the block
    const std::vector<Rotation> rot = rotations_of(c.s, c.M);
    for (const Rotation &r : rot)
        for (int t = 0; t < nj; t++) {
            const double *vr = &w.V[(size_t)t * n], *vi = c.cplx ? &w.VI[(size_t)t * n] : nullptr;
            double plus = 0.0, minus = 0.0; // |R v - v|, |R v + v|
            int o2 = 0;
            for (int J = jlo; J <= jhi; J++) {
                for (int K = -J; K <= J; K++) {
                    const int i = o2 + K + J, m = o2 + (r.flip ? -K : K) + J;
                    const double ph = ((r.a * J + r.k * K) & 1) ? -1.0 : 1.0;
                    const cplx x(vr[i], vi ? vi[i] : 0.0), y = ph * cplx(vr[m], vi ? vi[m] : 0.0);
                    plus = std::max(plus, std::abs(y - x));
                    minus = std::max(minus, std::abs(y + x));
                }
                o2 += 2 * J + 1;
            }
            EXPECT_LT(std::min(plus, minus), 1e-9) << "taken vector " << t;
        }
    if (c.rotations >= 0) {
        EXPECT_EQ((int)rot.size(), c.rotations);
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
                      FieldCase{"J_equal_M", state(380, 125, 0, 0, 0), false, 5, 5, 1},
                      FieldCase{"b_dipole_C2b_classes", state(0, 380, 0, 0, 0), false, 2, 10, 1, 1},
                      FieldCase{"b_dipole_M0_joint_classes", state(0, 380, 0, 0, 0), false, 0, 9, 1, 3},
                      FieldCase{"b_dipole_basis4_dense_classes", state(0, 380, 0, 0, 0), false, 1, 6, 4, 1},
                      FieldCase{"a_dipole_M0_basis3_dense_classes", state(380, 0, 0, 0, 0), false, 0, 8, 3, 3},
                      FieldCase{"complex_c_dipole_and_py_C2c_classes", state(0, 0, 380, 0.5, 0), true, 1, 8, 1, 1},
                      FieldCase{"complex_c_dipole_M0_joint_classes", state(0, 0, 380, 0, 0), true, 0, 8, 1, 3},
                      FieldCase{"complex_c_dipole_tilt_term_M0", state(0, 0, 380, 0, 40.0), true, 0, 7, 1, 1},
                      FieldCase{"complex_c_dipole_basis10_dense_classes", state(0, 0, 380, 0, 0), true, 8, 9, 10, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
