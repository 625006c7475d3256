// Independent rigid asymmetric rotor of the qor tests (see rigid_reference.h).
#include "rigid_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// LAPACK's Hermitian eigensolver, called in its Fortran form: every argument goes by pointer, and
// matrices are column-major.
extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda,
                       double *w, std::complex<double> *work, const int *lwork, double *rwork, int *info);

namespace rigid_reference {

namespace {

// Element (i, j) of a matrix with rows rows sits at i + j * rows; non-square matrices use the same
// layout.
typedef std::vector<cplx> CMat; // n x n by columns

// Returns a * b for a of rows x inner and b of inner x cols; zero entries of b are skipped because
// the angular momentum matrices are mostly zeros.
CMat Mul(const CMat &a, const CMat &b, int rows, int inner, int cols)
{
    CMat c((size_t)rows * cols, 0.0);
    for (int j = 0; j < cols; ++j)
        for (int k = 0; k < inner; ++k) {
            const cplx bk = b[k + (size_t)j * inner];
            if (bk == 0.0) continue;
            for (int i = 0; i < rows; ++i) c[i + (size_t)j * rows] += a[i + (size_t)k * rows] * bk;
        }
    return c;
}

// Conjugate transpose: a is rows x cols, the result is cols x rows.
CMat Adjoint(const CMat &a, int rows, int cols)
{
    CMat t((size_t)rows * cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) t[j + (size_t)i * cols] = std::conj(a[i + (size_t)j * rows]);
    return t;
}

// Hermitian eigen-solution: values ascending, vectors in the columns of a.
std::vector<double> Eigen(CMat &a, int n)
{
    std::vector<double> w(n);
    if (n == 0) return w;
    // A workspace of 4n exceeds zheev's minimum of 2n - 1.
    int lwork = 4 * n, info = 0;
    std::vector<cplx> work(lwork);
    std::vector<double> rwork(3 * n);
    // Only the lower triangle is read; a is overwritten by the orthonormal eigenvectors.
    zheev_("V", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &info);
    EXPECT_EQ(info, 0);
    return w;
}

// exp(-i pi P) of a Hermitian P with integer eigenvalues: (-1)^m on its eigenvectors.
CMat RotationByPi(const CMat &p, int n)
{
    CMat u = p;
    std::vector<double> m = Eigen(u, n);
    CMat d((size_t)n * n, 0.0);
    // The eigenvalues come back only near their integers, so they are rounded first; an odd
    // negative m gives -1 % 2 == -1, which still selects -1.0.
    for (int i = 0; i < n; ++i) d[i + (size_t)i * n] = (std::lround(m[i]) % 2 == 0) ? 1.0 : -1.0;
    return Mul(Mul(u, d, n, n, n), Adjoint(u, n, n), n, n, n);
}

// Kept in double so that the large arguments of Racah's formula (up to j1 + j2 + j + 1) do not
// overflow an int.
double Factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

// <j1 m1 j2 m2|j m> by Racah's formula.
double Clebsch(int j1, int m1, int j2, int m2, int j, int m)
{
    // Selection rules: a coupling that is not allowed returns 0 without evaluating the formula.
    if (m1 + m2 != m || j < std::abs(j1 - j2) || j > j1 + j2 || std::abs(m1) > j1 || std::abs(m2) > j2 ||
        std::abs(m) > j)
        return 0.0;
    double pre = std::sqrt((2.0 * j + 1) * Factorial(j + j1 - j2) * Factorial(j - j1 + j2) * Factorial(j1 + j2 - j) /
                           Factorial(j1 + j2 + j + 1)) *
                 std::sqrt(Factorial(j + m) * Factorial(j - m) * Factorial(j1 - m1) * Factorial(j1 + m1) *
                           Factorial(j2 - m2) * Factorial(j2 + m2));
    double sum = 0.0;
    for (int k = 0; k <= j1 + j2 + j; ++k) {
        int a = j1 + j2 - j - k, b = j1 - m1 - k, c = j2 + m2 - k, d = j - j2 + m1 + k, e = j - j1 - m2 + k;
        // Only k with all five factorial arguments non-negative contribute.
        if (a < 0 || b < 0 || c < 0 || d < 0 || e < 0) continue;
        sum += (k % 2 ? -1.0 : 1.0) / (Factorial(k) * Factorial(a) * Factorial(b) * Factorial(c) * Factorial(d) *
                                       Factorial(e));
    }
    return pre * sum;
}

} // namespace

// For each J, builds Px, Py, Pz in the |J K> basis (K = -J..J at index K + J) and the Hamiltonian
// A Pz^2 + B Px^2 + C Py^2. It then splits the levels into the four symmetry species under pi
// rotations about z and y, and labels each level by Ka, Kc.
Rotor Solve(double A, double B, double C, int jmax)
{
    Rotor r;
    r.jmax = jmax;
    r.levels.resize(jmax + 1);
    r.px.resize(jmax + 1);
    r.py.resize(jmax + 1);
    for (int J = 0; J <= jmax; ++J) {
        const int n = 2 * J + 1;
        CMat px((size_t)n * n, 0.0), py((size_t)n * n, 0.0), pz((size_t)n * n, 0.0);
        for (int K = -J; K <= J; ++K) {
            int i = K + J;
            pz[i + (size_t)i * n] = K;
            if (K > -J) {
                // <K-1|P+|K> = v, P+ = Px + i Py
                double v = std::sqrt(J * (J + 1.0) - K * (K - 1.0));
                px[(i - 1) + (size_t)i * n] += 0.5 * v;
                px[i + (size_t)(i - 1) * n] += 0.5 * v;
                // Dividing by 2i builds Py = (P+ - P-) / 2i from the same element and its mirror.
                py[(i - 1) + (size_t)i * n] += v / cplx(0, 2);
                py[i + (size_t)(i - 1) * n] -= v / cplx(0, 2);
            }
        }
        r.px[J] = px;
        r.py[J] = py;
        CMat h((size_t)n * n), pz2 = Mul(pz, pz, n, n, n), px2 = Mul(px, px, n, n, n), py2 = Mul(py, py, n, n, n);
        for (size_t i = 0; i < h.size(); ++i) h[i] = A * pz2[i] + B * px2[i] + C * py2[i];
        // ra = exp(-i pi Pz) and rc = exp(-i pi Py), the rotations by pi about the a and c axes.
        const CMat ra = RotationByPi(pz, n), rc = RotationByPi(py, n);
        for (int pa = 0; pa < 2; ++pa)
            for (int pc = 0; pc < 2; ++pc) {
                // projector on the species, then an orthonormal basis of its range
                CMat proj((size_t)n * n);
                CMat prod = Mul(ra, rc, n, n, n);
                const double sa = pa ? -1.0 : 1.0, sc = pc ? -1.0 : 1.0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        size_t at = i + (size_t)j * n;
                        // (1 + sa Ra)(1 + sc Rc) / 4 expanded: it projects onto states with
                        // eigenvalue sa of Ra and sc of Rc.
                        proj[at] = ((i == j ? 1.0 : 0.0) + sa * ra[at] + sc * rc[at] + sa * sc * prod[at]) / 4.0;
                    }
                CMat q = proj;
                std::vector<double> ones = Eigen(q, n);
                std::vector<int> keep;
                for (int i = 0; i < n; ++i)
                    if (ones[i] > 0.5) keep.push_back(i);
                const int m = (int)keep.size();
                CMat basis((size_t)n * m);
                for (int k = 0; k < m; ++k)
                    std::copy(q.begin() + (size_t)keep[k] * n, q.begin() + (size_t)(keep[k] + 1) * n,
                              basis.begin() + (size_t)k * n);
                // H restricted to the species; Eigen then leaves its eigenvectors in hs with
                // energies ascending.
                CMat hs = Mul(Adjoint(basis, n, m), Mul(h, basis, n, n, m), m, n, m);
                std::vector<double> w = Eigen(hs, m);
                // The eigenvectors expressed back in the full 2J + 1 basis.
                CMat vecs = Mul(basis, hs, n, m, m);
                // labels of the species in the order of tau = J + Ka - Kc
                std::vector<std::pair<int, int>> labels;
                for (int tau = 0; tau < n; ++tau) {
                    // tau runs 0..2J; for J = 1 it yields (0,1), (1,1), (1,0). The k-th lowest
                    // energy of the species takes the k-th label of that species.
                    int ka = (tau + 1) / 2, kc = J - tau / 2;
                    if (ka % 2 == pa && kc % 2 == pc) labels.push_back({ka, kc});
                }
                // Fails the test when the species has a different number of labels than levels.
                EXPECT_EQ((int)labels.size(), m) << "J=" << J;
                for (int k = 0; k < m && k < (int)labels.size(); ++k)
                    r.levels[J][labels[k]] =
                        Level{w[k], std::vector<cplx>(vecs.begin() + (size_t)k * n, vecs.begin() + (size_t)(k + 1) * n)};
            }
    }
    return r;
}

std::vector<cplx> DirectionCosine(const Rotor &lower, const Rotor &upper, int J2, int J1, int g)
{
    const int n2 = 2 * J2 + 1, n1 = 2 * J1 + 1;
    CMat z((size_t)n2 * n1, 0.0);
    for (int K = -std::min(J1, J2); K <= std::min(J1, J2); ++K)
        z[(K + J2) + (size_t)(K + J1) * n2] = std::sqrt(2.0 * J2 + 1.0) * Clebsch(J2, K, 1, 0, J1, K);
    if (g == 2) return z;
    // [P_g, phi_h] = -i eps_ghk phi_k for molecule-fixed components:
    // phi_x = i [P_y, phi_z], phi_y = -i [P_x, phi_z]
    const CMat &p2 = g == 0 ? lower.py[J2] : lower.px[J2], &p1 = g == 0 ? upper.py[J1] : upper.px[J1];
    CMat left = Mul(p2, z, n2, n2, n1), right = Mul(z, p1, n2, n1, n1);
    const cplx f = g == 0 ? cplx(0, 1) : cplx(0, -1);
    // Forms f (P phi - phi P), the commutator given above.
    for (size_t i = 0; i < z.size(); ++i) z[i] = f * (left[i] - right[i]);
    return z;
}

// Returns g^dagger phi e: g is a lower-state vector of length 2 J2 + 1, and e is an upper-state
// vector of length 2 J1 + 1.
cplx Amplitude(const std::vector<cplx> &phi, const std::vector<cplx> &g, int J2, const std::vector<cplx> &e, int J1)
{
    const int n2 = 2 * J2 + 1, n1 = 2 * J1 + 1;
    cplx sum = 0.0;
    for (int c = 0; c < n1; ++c)
        for (int r = 0; r < n2; ++r) sum += std::conj(g[r]) * phi[r + (size_t)c * n2] * e[c];
    return sum;
}

} // namespace rigid_reference
