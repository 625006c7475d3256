// The independent Stark calculation of the kaltor tests (stark_reference.h).
#include "stark_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

// LAPACK's complex Hermitian eigen-solver, declared by hand with every argument by pointer as
// Fortran expects.
extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda,
                       double *w, std::complex<double> *work, const int *lwork, double *rwork, int *info);

namespace ktref {

// Column-major r by c matrix of zeros, the layout every routine here indexes as [row + col *
// rows].
CMat Zeros(int r, int c)
{
    return CMat((size_t)r * c, 0.0);
}

// Same closed form as the direction cosine in the level tests. The J - 1 case swaps to J + 1;
// there a K beyond J gives zero, since only block J + 1 has that K.
double PhiZz(int J, int J2, int K, int M)
{
    if (J2 == J) return J == 0 ? 0.0 : (double)M * K / (J * (J + 1.0));
    if (J2 == J - 1) return PhiZz(J2, J, K, M);
    if (J2 != J + 1 || abs(K) > J) return 0.0;
    return std::sqrt(((J + 1.0) * (J + 1) - (double)K * K) * ((J + 1.0) * (J + 1) - (double)M * M)) /
           ((J + 1.0) * std::sqrt((2 * J + 1.0) * (2 * J + 3.0)));
}

void MoleculeFixed(const IndBasis &b, CMat P[3])
{
    // Entry [j + i n] is row j, column i. P_z is diagonal in K; with P_x = (P+ + P-)/2 and P_y =
    // (P+ - P-)/(2i), each K, K - 1 pair adds v/2 to both mirror entries of P_x and +-v/(2i) to
    // those of P_y, all within one J block.
    for (int g = 0; g < 3; g++) P[g] = Zeros(b.n, b.n);
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int K = -J; K <= J; K++) {
            int i = b.idx(J, K);
            P[2][i + (size_t)i * b.n] = K;
            if (K > -J) {
                int j = b.idx(J, K - 1);
                double v = std::sqrt(J * (J + 1.0) - K * (K - 1.0));
                // <K-1|P+|K> = v, <K|P-|K-1> = v
                P[0][j + (size_t)i * b.n] += 0.5 * v;
                P[0][i + (size_t)j * b.n] += 0.5 * v;
                P[1][j + (size_t)i * b.n] += v / cplx(0, 2);
                P[1][i + (size_t)j * b.n] -= v / cplx(0, 2);
            }
        }
}

// a (r x k) times b (k x c), by columns.
static CMat MulRect(const CMat &a, const CMat &b, int r, int k, int c)
{
    CMat out = Zeros(r, c);
    for (int j = 0; j < c; j++)
        for (int x = 0; x < k; x++) {
            const cplx bx = b[x + (size_t)j * k];
            if (bx == 0.0) continue;
            for (int i = 0; i < r; i++) out[i + (size_t)j * r] += a[i + (size_t)x * r] * bx;
        }
    return out;
}

CMat Mul(const CMat &a, const CMat &b, int n)
{
    return MulRect(a, b, n, n, n);
}

void PhiZ(const IndBasis &b, const CMat P[3], CMat phi[3])
{
    const int n = b.n;
    phi[2] = Zeros(n, n);
    // Phi_Zz joins only J and J +- 1 at equal K, clipped to the basis, with K over the range both
    // blocks share.
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int J2 = std::max(b.jlo, J - 1); J2 <= std::min(b.jhi, J + 1); J2++)
            for (int K = -std::min(J, J2); K <= std::min(J, J2); K++)
                phi[2][b.idx(J, K) + (size_t)b.idx(J2, K) * n] = PhiZz(J, J2, K, b.M);
    CMat yz = Mul(P[1], phi[2], n), zy = Mul(phi[2], P[1], n);
    CMat xz = Mul(P[0], phi[2], n), zx = Mul(phi[2], P[0], n);
    phi[0] = Zeros(n, n);
    phi[1] = Zeros(n, n);
    // Phi_Zx = i [P_y, Phi_Zz] and Phi_Zy = -i [P_x, Phi_Zz], built from the four products above.
    for (size_t i = 0; i < (size_t)n * n; i++) {
        phi[0][i] = cplx(0, 1) * (yz[i] - zy[i]);
        phi[1][i] = cplx(0, -1) * (xz[i] - zx[i]);
    }
}

// h is taken by value because zheev overwrites it with the eigenvectors, which v then receives;
// lwork 4n is above zheev's least 2n - 1 and rwork needs 3n - 2. A failing ASSERT returns from
// Eigen alone, and the caller carries on with the test marked failed.
void Eigen(CMat h, int n, std::vector<double> &w, CMat &v)
{
    w.assign(n, 0.0);
    int lwork = 4 * n, info = 0;
    std::vector<cplx> work(lwork);
    std::vector<double> rwork(3 * n);
    zheev_("V", "L", &n, h.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &info);
    ASSERT_EQ(info, 0);
    v = h;
}

// The basis holds every block J = M .. jhi of this M.
StarkReference::StarkReference(int M, int jhi) : b_(M, M, jhi)
{
    const int n = b_.n;
    CMat P[3];
    MoleculeFixed(b_, P);
    PhiZ(b_, P, phi_);
    // the constructions must give J_Z = sum_g Phi_Zg P_g = M
    CMat jz = Zeros(n, n);
    // The sum of Phi_Zg P_g over g must equal M times the identity, a check on both constructions
    // before any level is solved.
    for (int g = 0; g < 3; g++) {
        CMat t = Mul(phi_[g], P[g], n);
        for (size_t i = 0; i < t.size(); i++) jz[i] += t[i];
    }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) EXPECT_NEAR(std::abs(jz[i + (size_t)j * n] - (i == j ? (double)M : 0.0)), 0.0, 1e-12);
    // P_g^2 and the rotation by pi, exp(-i pi P_g): (-1)^m on the eigenvectors of P_g of eigenvalue m
    for (int g = 0; g < 3; g++) {
        // P_g^2 serves the rigid-rotor term; the rotation is built as the sum over eigenvectors of
        // (-1)^m v v^dagger.
        P2_[g] = Mul(P[g], P[g], n);
        std::vector<double> w;
        CMat v;
        Eigen(P[g], n, w, v);
        rot_[g] = Zeros(n, n);
        for (int m = 0; m < n; m++) {
            // P_g has integer eigenvalues, so lround recovers them; a negative odd m gives % 2 ==
            // -1, which still selects -1: m = -1 gives s = -1, m = 2 gives s = 1.
            const double s = std::lround(w[m]) % 2 == 0 ? 1.0 : -1.0;
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++) rot_[g][i + (size_t)j * n] += v[i + (size_t)m * n] * s * std::conj(v[j + (size_t)m * n]);
        }
    }
}

RefLevels StarkReference::Levels(const RefRotor &r, int J, int nbasis) const
{
    RefLevels out;
    const int jlo = std::max(J - nbasis, b_.M), jhi = J + nbasis, N = b_.n;
    // The window must lie within the blocks built in the constructor.
    EXPECT_LE(jhi, b_.jhi);
    // Example M = 0, J = 2, nbasis = 1: jlo = 1, jhi = 3, o = idx(1, -1) = 1 and ns = 3 + 5 + 7 =
    // 15.
    const int o = b_.idx(jlo, -jlo), ns = b_.idx(jhi, jhi) + 1 - o;
    auto sub = [&](const CMat &m) {
        CMat s = Zeros(ns, ns);
        for (int j = 0; j < ns; j++)
            for (int i = 0; i < ns; i++) s[i + (size_t)j * ns] = m[(o + i) + (size_t)(o + j) * N];
        return s;
    };
    // Maps the constants onto x = b, y = c, z = a, so h = B P_x^2 + C P_y^2 + A P_z^2 + the sum of
    // dp_g Phi_Zg.
    const double rc[3] = {r.B, r.C, r.A};
    CMat h = Zeros(ns, ns);
    for (int g = 0; g < 3; g++) {
        const CMat p2 = sub(P2_[g]), ph = sub(phi_[g]);
        for (size_t i = 0; i < h.size(); i++) h[i] += rc[g] * p2[i] + r.dp[g] * ph[i];
    }
    double scale = 0.0;
    // Largest element magnitude, which scales the commutation tolerance.
    for (const cplx &x : h) scale = std::max(scale, std::abs(x));

    // The operators the dipole leaves, with the exponents of their eigenvalue
    // (-1)^(ka Ka + kc Kc + kj J) on a level's label.
    struct Op {
        CMat m;
        int ka, kc, kj;
    };
    // Exponents of Ka and Kc in each axis's rotation eigenvalue: (-1)^(Ka+Kc) about b, (-1)^Kc
    // about c, (-1)^Ka about a.
    const int ka[3] = {1, 0, 1}, kc[3] = {1, 1, 0}; // about b, c, a
    std::vector<Op> ops;
    for (int g = 0; g < 3; g++) {
        // True when the dipole has no component off axis g, a zero dipole included.
        const bool along = r.dp[(g + 1) % 3] == 0.0 && r.dp[(g + 2) % 3] == 0.0;
        if (along) ops.push_back({sub(rot_[g]), ka[g], kc[g], 0});
        // At M = 0 an axis with no dipole component gives a second operator: negating the rows of
        // odd J multiplies the rotation by (-1)^J on the left.
        if (b_.M == 0 && r.dp[g] == 0.0) {
            CMat m = sub(rot_[g]);
            for (int Jb = jlo; Jb <= jhi; Jb++)
                if (Jb % 2)
                    for (int j = 0; j < ns; j++)
                        for (int K = -Jb; K <= Jb; K++) m[(b_.idx(Jb, K) - o) + (size_t)j * ns] *= -1.0;
            ops.push_back({m, ka[g], kc[g], 1});
        }
    }
    CMat x = Zeros(ns, ns);
    for (size_t q = 0; q < ops.size(); q++) {
        // Each operator must commute with h within the scaled tolerance, or the classes below
        // would not be conserved.
        const CMat oh = Mul(ops[q].m, h, ns), ho = Mul(h, ops[q].m, ns);
        double comm = 0.0;
        for (size_t i = 0; i < oh.size(); i++) comm = std::max(comm, std::abs(oh[i] - ho[i]));
        EXPECT_LE(comm, 1e-9 * (1.0 + scale)) << "operator " << q << " at J " << J << " M " << b_.M;
        // Weighting operator q by 2^q gives each set of signs its own eigenvalue of x: with two
        // operators, (+,+) 3, (-,+) 1, (+,-) -1, (-,-) -3.
        for (size_t i = 0; i < x.size(); i++) x[i] += (double)(1 << q) * ops[q].m[i];
    }
    // the classes: the eigenspaces of x, one for each set of eigenvalues
    std::vector<double> xw;
    CMat qv;
    Eigen(x, ns, xw, qv);
    struct Lv {
        double E, weight;
        long key;
        std::vector<cplx> vec;
    };
    std::vector<Lv> levels;
    std::vector<char> done(ns, 0);
    // Columns with the same rounded eigenvalue form one class; done marks each column so it joins
    // only one class.
    for (int m0 = 0; m0 < ns; m0++) {
        if (done[m0]) continue;
        const long key = std::lround(xw[m0]);
        std::vector<int> cols;
        for (int m = m0; m < ns; m++)
            if (!done[m] && std::lround(xw[m]) == key) {
                cols.push_back(m);
                done[m] = 1;
            }
        const int nc = (int)cols.size();
        CMat qc = Zeros(ns, nc);
        for (int c = 0; c < nc; c++)
            for (int i = 0; i < ns; i++) qc[i + (size_t)c * ns] = qv[i + (size_t)cols[c] * ns];
        // h projected on the class, hc = qc^dagger h qc, is solved on its own and its solutions
        // mapped back through qc.
        const CMat hq = MulRect(h, qc, ns, ns, nc);
        CMat hc = Zeros(nc, nc);
        for (int c2 = 0; c2 < nc; c2++)
            for (int c1 = 0; c1 < nc; c1++) {
                cplx s = 0.0;
                for (int i = 0; i < ns; i++) s += std::conj(qc[i + (size_t)c1 * ns]) * hq[i + (size_t)c2 * ns];
                hc[c1 + (size_t)c2 * nc] = s;
            }
        std::vector<double> e;
        CMat y;
        Eigen(hc, nc, e, y);
        const CMat vec = MulRect(qc, y, ns, nc, nc);
        for (int m = 0; m < nc; m++) {
            Lv l{e[m], 0.0, key, std::vector<cplx>(vec.begin() + (size_t)m * ns, vec.begin() + (size_t)(m + 1) * ns)};
            // Weight is the norm of the level on block J, used to pick the levels that belong to
            // J.
            for (int K = -J; K <= J; K++) l.weight += std::norm(l.vec[b_.idx(J, K) - o]);
            levels.push_back(std::move(l));
        }
    }
    // the class of each label of J in asymmetric-top order
    auto label_key = [&](int u) {
        // Labels in asymmetric-top order: for J = 1, u = 1, 2, 3 give (Ka, Kc) = (0, 1), (1, 1),
        // (1, 0). The key uses the same 2^q weighting as x, so it equals the rounded eigenvalue of
        // the label's class.
        const int Ka = u / 2, Kc = J - (u - 1) / 2;
        long key = 0;
        for (size_t q = 0; q < ops.size(); q++)
            key += (long)(1 << q) * (((ops[q].ka * Ka + ops[q].kc * Kc + ops[q].kj * J) % 2) ? -1 : 1);
        return key;
    };
    std::map<long, int> labels_of;
    // Counts the labels of J in each class, the number of levels each class must supply.
    for (int u = 1; u <= 2 * J + 1; u++) labels_of[label_key(u)]++;
    // from each class as many levels of largest weight in block J as it has
    // labels of J
    std::stable_sort(levels.begin(), levels.end(), [](const Lv &p, const Lv &q) { return p.weight > q.weight; });
    std::vector<Lv> taken;
    for (Lv &l : levels)
        if (labels_of[l.key] > 0) {
            labels_of[l.key]--;
            taken.push_back(std::move(l));
        }
    levels = std::move(taken);
    // Ascending energy, so the search below hands each label the lowest unused level of its class.
    std::sort(levels.begin(), levels.end(), [](const Lv &p, const Lv &q) { return p.E < q.E; });
    // labels of J in asymmetric-top order, each to the next level of its class
    std::vector<char> used(levels.size(), 0);
    for (int u = 1; u <= 2 * J + 1; u++) {
        const int Ka = u / 2, Kc = J - (u - 1) / 2;
        const long key = label_key(u);
        size_t m = 0;
        while (m < levels.size() && (used[m] || levels[m].key != key)) m++;
        // A class with fewer levels than labels reports a failure and leaves that label out of the
        // result.
        if (m == levels.size()) {
            ADD_FAILURE() << "no level of the class of " << J << " " << Ka << " " << Kc << " at M " << b_.M;
            continue;
        }
        used[m] = 1;
        // the vector over the whole basis of M, on the blocks J-1 .. J+1 only
        RefLevel lv{levels[m].E, std::vector<cplx>(N, 0.0)};
        for (int Jb = std::max(J - 1, jlo); Jb <= std::min(J + 1, jhi); Jb++)
            for (int K = -Jb; K <= Jb; K++) lv.vec[b_.idx(Jb, K)] = levels[m].vec[b_.idx(Jb, K) - o];
        // Each u gives a distinct (Ka, Kc), so no key is inserted twice.
        out.emplace(std::make_pair(Ka, Kc), std::move(lv));
    }
    return out;
}

CMat StarkReference::Moment(const StarkReference &up, const double tm[3]) const
{
    const IndBasis &bl = b_, &bu = up.b_;
    const int M = bl.M, Mp = bu.M;
    // <J Mp|J_Y|J M> = (<J Mp|J+|J M> - <J Mp|J-|J M>) / 2i; Phi_Xg = -i [J_Y, Phi_Zg]
    auto jy = [&](int J) {
        const double v = std::sqrt(J * (J + 1.0) - (double)M * Mp);
        return (Mp == M + 1 ? v : -v) / cplx(0, 2);
    };
    CMat T = Zeros(bu.n, bl.n);
    // Phi couples J within one and K within one, so each upper function meets at most nine lower
    // ones.
    for (int Ju = bu.jlo; Ju <= bu.jhi; Ju++)
        for (int Ku = -Ju; Ku <= Ju; Ku++)
            for (int Jl = std::max(bl.jlo, Ju - 1); Jl <= std::min(bl.jhi, Ju + 1); Jl++)
                for (int Kl = std::max(-Jl, Ku - 1); Kl <= std::min(Jl, Ku + 1); Kl++) {
                    cplx o = 0.0;
                    for (int g = 0; g < 3; g++) {
                        if (tm[g] == 0.0) continue;
                        // Same M: the element is the tm-weighted Phi_Z itself.
                        if (Mp == M) {
                            o += tm[g] * phi_[g][bl.idx(Ju, Ku) + (size_t)bl.idx(Jl, Kl) * bl.n];
                            continue;
                        }
                        // Phi_X = -i [J_Y, Phi_Z]: the J_Y Phi_Z term passes through block Ju at M
                        // and needs it in the lower basis, the Phi_Z J_Y term passes through Jl at
                        // M' and needs it in the upper basis; an absent block adds zero.
                        const cplx a = Ju >= bl.jlo ? jy(Ju) * phi_[g][bl.idx(Ju, Ku) + (size_t)bl.idx(Jl, Kl) * bl.n] : 0.0;
                        const cplx c = Jl >= bu.jlo ? up.phi_[g][bu.idx(Ju, Ku) + (size_t)bu.idx(Jl, Kl) * bu.n] * jy(Jl) : 0.0;
                        o += tm[g] * cplx(0, -1) * (a - c);
                    }
                    T[bu.idx(Ju, Ku) + (size_t)bl.idx(Jl, Kl) * bu.n] = o;
                }
    return T;
}

// sum over i, j of conj(up_i) T_ij lo_j. T joins a function to at most nine
// others, so its zeros are passed over; the sums run on the real and
// imaginary parts, which keeps the table test quick in the sanitizer build.
cplx Amplitude(const CMat &T, const RefLevel &lo, const RefLevel &up)
{
    // T has nu rows and nl columns, column-major, so element i, j is t[i + j nu].
    const size_t nu = up.vec.size(), nl = lo.vec.size();
    const cplx *t = T.data(), *u = up.vec.data();
    double re = 0.0, im = 0.0;
    for (size_t j = 0; j < nl; j++) {
        const double lr = lo.vec[j].real(), li = lo.vec[j].imag();
        // Zero components of lo and zero elements of T are skipped; the level vectors are nonzero
        // only on three blocks.
        if (lr == 0.0 && li == 0.0) continue;
        double sr = 0.0, si = 0.0;  // sum over i of conj(up_i) T_ij
        for (size_t i = 0; i < nu; i++) {
            const double tr = t[i + j * nu].real(), ti = t[i + j * nu].imag();
            if (tr == 0.0 && ti == 0.0) continue;
            const double ur = u[i].real(), ui = u[i].imag();
            // Real and imaginary parts of conj(u_i) T_ij.
            sr += ur * tr + ui * ti;
            si += ur * ti - ui * tr;
        }
        // Times lo_j: (sr + i si)(lr + i li).
        re += sr * lr - si * li;
        im += sr * li + si * lr;
    }
    return cplx(re, im);
}

} // namespace ktref
