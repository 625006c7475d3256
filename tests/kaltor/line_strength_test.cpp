// Line strengths: the zero-field sum rule and the symmetric-top Honl-London
// factors through the zero-field calculator; the line store's cut, band type
// and the merge of true-intensity contributions; Stark line strengths of
// every delta M against an independent calculation in the |J K M> basis.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

class KaltorLines : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kt_scratch_open()); }
    void TearDown() override { kt_scratch_close(); }
};

struct NFLine {
    double freq, elo, eup, inten;
    int band, lo[3], up[3];
};

std::vector<NFLine> read_nf_lines(int n)
{
    std::vector<NFLine> out(n);
    FILE *fd = kt_fopen("TRSDAT2NF.dbs", "rb"), *fq = kt_fopen("TRSDAT3NF.dbs", "rb");
    EXPECT_TRUE(fd && fq);
    for (auto &l : out) {
        double d[4];
        int32_t q[8];
        EXPECT_EQ(fread(d, sizeof(double), 4, fd), 4u);
        EXPECT_EQ(fread(q, sizeof(int32_t), 8, fq), 8u);
        l = {d[0], d[1], d[2], d[3], q[1], {q[2], q[3], q[4]}, {q[5], q[6], q[7]}};
    }
    fclose(fd);
    fclose(fq);
    return out;
}

// Zero-field lines of lower and upper state with the given constants, T = 0,
// every line kept.
std::vector<NFLine> zero_field_lines(const KTSTATE &lo, const KTSTATE &up, int jmax, double tm_in[3])
{
    EXPECT_GE(eigenclc_nf(jmax, lo, -1), 1);
    EXPECT_GE(eigenclc_nf(jmax, up, 1), 1);
    double tm[4] = {0, tm_in[0], tm_in[1], tm_in[2]}, tilt[7] = {};
    tm_projections(0, tm, tilt);
    KTCALC c{jmax, tm, 0.0, -1.0, 99, 0.0, 0};
    int n = transclcnf(c);
    return read_nf_lines(n);
}

KTSTATE rotor(double A, double B, double C)
{
    KTSTATE s{};
    s.A = A; s.B = B; s.C = C;
    return s;
}

} // namespace

TEST_F(KaltorLines, ZeroFieldStrengthOfEachLowerLevelSumsTo2JPlus1)
{
    struct Case {
        KTSTATE lo, up;
        double tm[3];
    };
    KTSTATE cplx = rotor(3000, 1300, 1000);
    cplx.Py = 0.2;
    Case cases[] = {
        {rotor(3000, 1000, 900), rotor(2990, 995, 897), {1, 0, 0}},
        {rotor(3000, 1000, 900), rotor(2990, 995, 897), {0, 1, 0}},
        {rotor(3000, 1300, 1000), rotor(2950, 1310, 990), {0, 0, 1}},
        {rotor(3000, 1300, 1000), rotor(2950, 1310, 990), {1, 0, 1}},   // hybrid a/c band
        {rotor(3000, 1300, 1000), rotor(2950, 1310, 990), {1, 2, 1}},
        {cplx, rotor(2950, 1310, 990), {1, 1, 1}},                       // complex lower state
    };
    const int jmax = 4;
    for (const auto &c : cases) {
        auto lines = zero_field_lines(c.lo, c.up, jmax, const_cast<double *>(c.tm));
        std::map<std::tuple<int, int, int>, double> sum;
        for (const auto &l : lines) sum[{l.lo[0], l.lo[1], l.lo[2]}] += l.inten;
        int checked = 0;
        for (const auto &[key, s] : sum) {
            int J = std::get<0>(key);
            if (J >= jmax) continue;
            EXPECT_NEAR(s, 2 * J + 1, 1e-9) << "J " << J << " tm " << c.tm[0] << c.tm[1] << c.tm[2];
            checked++;
        }
        EXPECT_EQ(checked, jmax * jmax);
    }
}

TEST_F(KaltorLines, SymmetricTopZeroFieldStrengthsAreHonlLondonFactors)
{
    double tm[3] = {1, 0, 0};
    const int jmax = 4;
    auto lines = zero_field_lines(rotor(3000, 1000, 1000), rotor(2980, 990, 990), jmax, tm);
    std::map<std::tuple<int, int, int>, double> sum;  // lower J, upper J, K
    for (const auto &l : lines) {
        if (l.inten > 1e-12) {
            EXPECT_EQ(l.lo[1], l.up[1]);  // a-type keeps K
        }
        sum[{l.lo[0], l.up[0], l.lo[1]}] += l.inten;
    }
    for (int J = 0; J < jmax; J++)
        for (int K = 0; K <= J; K++) {
            double pairs = K == 0 ? 1 : 2;
            double R = ((J + 1.0) * (J + 1) - K * K) / (J + 1.0);
            EXPECT_NEAR(sum[std::make_tuple(J, J + 1, K)], pairs * R, 1e-9);
            if (J > 0) {
                double Q = K * K * (2 * J + 1.0) / (J * (J + 1.0));
                double P = (J * J - (double)K * K) / J;
                EXPECT_NEAR(sum[std::make_tuple(J, J, K)], pairs * Q, 1e-9);
                EXPECT_NEAR(sum[std::make_tuple(J, J - 1, K)], pairs * P, 1e-9);
            }
        }
}

TEST_F(KaltorLines, StoreCutBandTypeAndTrueIntensityMerge)
{
    FILE *fd = kt_fopen("TRSDAT1.dbs", "wb"), *fq = kt_fopen("TRSDAT4.dbs", "wb");
    ASSERT_TRUE(fd && fq);
    double der[14] = {};
    short l1[4] = {0, 1, 0, 1}, u1[4] = {0, 2, 0, 2}, u2[4] = {0, 2, 1, 2};
    // Exactly at the cut (population x strength = 0.05 x cutoff): dropped.
    KTAMP at_cut{1.0, 0.0, 1.0, 0.0, 0.0};
    EXPECT_EQ(store_line(1, at_cut, 2, 1, 0, 0, 1, 1, 0, 10, 1.0, 20.0, 0, fd, fq, l1, u1, der, der), 0);
    // Two contributions of one transition that cancel, and two that add.
    KTAMP plus{0.5, 0.0, 0.25, 0, 0}, minus{-0.5, 0.0, 0.25, 0, 0};
    EXPECT_EQ(store_line(1, plus, 2, 1, 0, 0, 1, 1, 0, 10, 1.0, 0.0, 0, fd, fq, l1, u1, der, der), 1);
    EXPECT_EQ(store_line(1, minus, 2, 1, 0, 0, 1, 1, 0, 10, 1.0, 0.0, 0, fd, fq, l1, u1, der, der), 1);
    KTAMP cplx{0.3, 0.4, 0.25, 0.25, 0.0};   // equal a and b strengths: band type 1
    EXPECT_EQ(store_line(1, cplx, 2, 1, 0, 0, 1, 1, 0, 12, 0.5, 0.0, 0, fd, fq, l1, u2, der, der), 1);
    EXPECT_EQ(store_line(1, cplx, 2, 1, 0, 0, 1, 1, 0, 12, 0.5, 0.0, 0, fd, fq, l1, u2, der, der), 1);
    fclose(fd);
    fclose(fq);
    testing::internal::CaptureStdout();
    int n = addfun(0, 4, 0.0, 1, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(n, 2);
    std::vector<double> d(60);
    std::vector<short> q(20);
    FILE *f2 = kt_fopen("TRSDAT2.dbs", "rb"), *f3 = kt_fopen("TRSDAT3.dbs", "rb");
    ASSERT_TRUE(f2 && f3);
    ASSERT_EQ(fread(d.data(), sizeof(double), 60, f2), 60u);
    ASSERT_EQ(fread(q.data(), sizeof(short), 20, f3), 20u);
    fclose(f2);
    fclose(f3);
    EXPECT_NEAR(d[1], 0.0, 1e-15);                       // cancelled
    EXPECT_NEAR(d[31], (0.36 + 0.64) * 0.5 * 10, 1e-12);  // |2 (0.3 + 0.4 i)|^2 x 0.5 x 10
    EXPECT_EQ(q[11], 1);                                  // band type
    EXPECT_EQ(q[0], 1);                                   // lower J - lower M
    EXPECT_FALSE(kt_exists("TRSDAT1.dbs"));
}

TEST_F(KaltorLines, PlainMergeKeepsALineExactlyAtTheCutoff)
{
    FILE *fd = kt_fopen("TRS1DAT1.dbs", "wb"), *fq = kt_fopen("TRS1DAT4.dbs", "wb");
    double der[14] = {};
    short l1[4] = {0, 1, 0, 1}, u1[4] = {0, 2, 0, 2};
    KTAMP a{1.0, 0.0, 1.0, 0, 0};
    store_line(1, a, 2, 1, 1, 0, 1, 1, 0, 10, 0.1, 0.0, 0, fd, fq, l1, u1, der, der);  // 1 x 0.1 x 10 = 1
    KTAMP b{0.9, 0.0, 0.81, 0, 0};
    store_line(1, b, 2, 1, 1, 0, 1, 1, 0, 11, 0.1, 0.0, 0, fd, fq, l1, u1, der, der);  // 0.81: below
    fclose(fd);
    fclose(fq);
    testing::internal::CaptureStdout();
    EXPECT_EQ(addfun(1, 2, 1.0, 0, 0), 1);
    testing::internal::GetCapturedStdout();
}

namespace {

// Direction cosine of the a axis with the field between blocks g and g2 at
// the same K and M.
double cos_z(int g, int g2, int K, int M)
{
    if (g2 == g) return g == 0 ? 0.0 : (double)M * K / (g * (g + 1.0));
    if (g2 == g - 1) return cos_z(g2, g, K, M);
    if (g2 != g + 1 || abs(K) > g) return 0.0;
    return sqrt(((g + 1.0) * (g + 1) - K * K) * ((g + 1.0) * (g + 1) - (double)M * M)) /
           ((g + 1.0) * sqrt((2 * g + 1.0) * (2 * g + 3.0)));
}

// Component on (block g, K) of level t of block J: the J-1, J and J+1 parts.
double component(const KTBLOCK &b, int t, int g, int K)
{
    int J = b.J;
    if (abs(K) > g) return 0.0;
    const std::vector<double> &v = g == J ? b.V : g == J - 1 ? b.VM : b.VP;
    if (g < J - 1 || g > J + 1 || v.empty()) return 0.0;
    int n = 2 * g + 1;
    return v[(size_t)(t - 1) * n + K + g];
}

} // namespace

TEST_F(KaltorLines, TrueIntensitiesAddTheContributionsOfWholeEigenvectors)
{
    // With basis 1 the J-1, J and J+1 parts are the whole eigenvector, so the
    // merged amplitude of a transition is the full matrix element of the
    // direction cosine between the two mixed states.
    const int jmax = 3, M = 1;
    KTSTATE lo{}, up{};
    lo.A = 3000; lo.B = 1000; lo.C = 900; lo.DPA = 300;
    up.A = 2950; up.B = 990; up.C = 895; up.DPA = 250;
    eigenclc_nf(jmax, lo, -1);
    eigenclc(0, M, jmax, lo, 0, 1, nullptr);
    eigenclc(0, M, jmax, up, 1, 1, nullptr);
    for (const char *n : {"TRSDAT1.dbs", "TRSDAT4.dbs"}) fclose(kt_fopen(n, "wb"));
    double tm[4] = {0, 1, 0, 0};
    KTCALC c{jmax, tm, 0.0, -1.0, 99, 0.0, 0};
    int n = transclc0gs(0, M, c) + transclc0gm(0, M, c) + transclc0gp(0, M, c);
    testing::internal::CaptureStdout();
    int merged = addfun(0, n, -1.0, 1, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(merged, 20);
    std::vector<double> d(30 * (size_t)merged);
    std::vector<short> q(10 * (size_t)merged);
    FILE *f2 = kt_fopen("TRSDAT2.dbs", "rb"), *f3 = kt_fopen("TRSDAT3.dbs", "rb");
    ASSERT_EQ(fread(d.data(), sizeof(double), d.size(), f2), d.size());
    ASSERT_EQ(fread(q.data(), sizeof(short), q.size(), f3), q.size());
    fclose(f2);
    fclose(f3);
    KTSTATEM L, U;
    kt_load_state(0, M, jmax, L, "");
    kt_load_state(1, M, jmax, U, "");
    auto position = [](int J, int Ka, int Kc) {
        for (int t = 1; t <= 2 * J + 1; t++)
            if (t / 2 == Ka && J - (t - 1) / 2 == Kc) return t;
        return 0;
    };
    int dj2 = 0;
    for (int r = 0; r < merged; r++) {
        const short *l = &q[10 * (size_t)r];
        int J = l[2], Jp = l[6];
        int t = position(J, l[3], l[4]), tp = position(Jp, l[7], l[8]);
        ASSERT_TRUE(t && tp);
        double amp = 0;
        for (int g = J - 1; g <= J + 1; g++)
            for (int g2 = g - 1; g2 <= g + 1; g2++)
                for (int K = -g; K <= g; K++) {
                    if (g < M || g2 < M) continue;
                    amp += component(*L.at(J), t, g, K) * cos_z(g, g2, K, M) * component(*U.at(Jp), tp, g2, K);
                }
        EXPECT_NEAR(d[30 * (size_t)r + 1], 10.0 * amp * amp, 1e-9 + 1e-9 * amp * amp) << J << " -> " << Jp;
        if (abs(Jp - J) == 2 && amp * amp > 1e-8) dj2++;
    }
    EXPECT_GT(dj2, 0);  // transitions two J apart appear through the mixing
}

namespace {

// An independent calculation of Stark levels and line strengths in the
// |J K M> basis: the rigid rotor from the molecule-fixed components of the
// angular momentum, the field term and the transition moment from the
// direction cosines. Phi_Zz comes from its closed form; Phi_Zx and Phi_Zy
// follow from the commutation rules of the molecule-fixed components
// (i [P_y, Phi_Zz] and -i [P_x, Phi_Zz]) and Phi_X from the space-fixed ones
// (-i [J_Y, Phi_Z]); each construction is checked by sum_g Phi_Fg P_g = J_F.
// Axes: x = b, y = c, z = a, as kaltor's.
using cplx = std::complex<double>;

extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, cplx *a, const int *lda, double *w,
                       cplx *work, const int *lwork, double *rwork, int *info);

struct IndBasis {
    int M, jlo, jhi, n;
    int idx(int J, int K) const
    {
        int i = 0;
        for (int j = jlo; j < J; j++) i += 2 * j + 1;
        return i + K + J;
    }
    IndBasis(int m, int lo, int hi) : M(m), jlo(lo), jhi(hi), n(0)
    {
        for (int j = lo; j <= hi; j++) n += 2 * j + 1;
    }
};

using CMat = std::vector<cplx>; // n x n by columns

CMat Zeros(int r, int c)
{
    return CMat((size_t)r * c, 0.0);
}

// <J K M|Phi_Zz|J2 K M> between blocks of one M.
double PhiZz(int J, int J2, int K, int M)
{
    if (J2 == J) return J == 0 ? 0.0 : (double)M * K / (J * (J + 1.0));
    if (J2 == J - 1) return PhiZz(J2, J, K, M);
    if (J2 != J + 1 || abs(K) > J) return 0.0;
    return std::sqrt(((J + 1.0) * (J + 1) - (double)K * K) * ((J + 1.0) * (J + 1) - (double)M * M)) /
           ((J + 1.0) * std::sqrt((2 * J + 1.0) * (2 * J + 3.0)));
}

// Molecule-fixed P_x, P_y, P_z of a basis (block diagonal): P+ = P_x + i P_y
// lowers K, <J K-1|P+|J K> = sqrt(J(J+1) - K(K-1)).
void MoleculeFixed(const IndBasis &b, CMat P[3])
{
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

CMat Mul(const CMat &a, const CMat &b, int n)
{
    CMat c = Zeros(n, n);
    for (int j = 0; j < n; j++)
        for (int k = 0; k < n; k++) {
            cplx bk = b[k + (size_t)j * n];
            if (bk == 0.0) continue;
            for (int i = 0; i < n; i++) c[i + (size_t)j * n] += a[i + (size_t)k * n] * bk;
        }
    return c;
}

// Phi_Zg (g = 0 x, 1 y, 2 z) over the basis of one M.
void PhiZ(const IndBasis &b, const CMat P[3], CMat phi[3])
{
    const int n = b.n;
    phi[2] = Zeros(n, n);
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int J2 = std::max(b.jlo, J - 1); J2 <= std::min(b.jhi, J + 1); J2++)
            for (int K = -std::min(J, J2); K <= std::min(J, J2); K++)
                phi[2][b.idx(J, K) + (size_t)b.idx(J2, K) * n] = PhiZz(J, J2, K, b.M);
    CMat yz = Mul(P[1], phi[2], n), zy = Mul(phi[2], P[1], n);
    CMat xz = Mul(P[0], phi[2], n), zx = Mul(phi[2], P[0], n);
    phi[0] = Zeros(n, n);
    phi[1] = Zeros(n, n);
    for (size_t i = 0; i < (size_t)n * n; i++) {
        phi[0][i] = cplx(0, 1) * (yz[i] - zy[i]);
        phi[1][i] = cplx(0, -1) * (xz[i] - zx[i]);
    }
}

// Hermitian eigen-solution by LAPACK: values ascending, vectors in columns.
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

struct IndLevel {
    IndBasis basis;
    double E;
    std::vector<cplx> vec;
};

// The levels of J at M of a rotor with dipole-field products dp (x, y, z
// axes) in the basis of the blocks J-1 .. J+1 (not below |M|), labelled by
// the energy order of the 2J+1 levels that lie mostly on block J.
void IndLevels(double A, double B, double C, const double dp[3], int J, int M, std::map<std::pair<int, int>, IndLevel> &out)
{
    IndBasis b(M, std::max(J - 1, M), J + 1);
    const int n = b.n;
    CMat P[3], phi[3];
    MoleculeFixed(b, P);
    PhiZ(b, P, phi);
    // the constructions must give J_Z = sum_g Phi_Zg P_g = M
    CMat jz = Zeros(n, n);
    for (int g = 0; g < 3; g++) {
        CMat t = Mul(phi[g], P[g], n);
        for (size_t i = 0; i < t.size(); i++) jz[i] += t[i];
    }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            ASSERT_NEAR(std::abs(jz[i + (size_t)j * n] - (i == j ? (double)M : 0.0)), 0.0, 1e-12);
    CMat h = Zeros(n, n), pz2 = Mul(P[2], P[2], n), px2 = Mul(P[0], P[0], n), py2 = Mul(P[1], P[1], n);
    for (size_t i = 0; i < h.size(); i++)
        h[i] = A * pz2[i] + B * px2[i] + C * py2[i] + dp[0] * phi[0][i] + dp[1] * phi[1][i] + dp[2] * phi[2][i];
    std::vector<double> w;
    CMat v;
    Eigen(h, n, w, v);
    std::vector<std::pair<double, int>> weight;
    for (int m = 0; m < n; m++) {
        double s = 0;
        for (int K = -J; K <= J; K++) s += std::norm(v[b.idx(J, K) + (size_t)m * n]);
        weight.push_back({-s, m});
    }
    std::sort(weight.begin(), weight.end());
    std::vector<int> mine;
    for (int i = 0; i < 2 * J + 1; i++) mine.push_back(weight[i].second);
    std::sort(mine.begin(), mine.end(), [&](int x, int y) { return w[x] < w[y]; });
    for (int t = 1; t <= 2 * J + 1; t++) {
        int m = mine[t - 1];
        IndLevel l{b, w[m], std::vector<cplx>(v.begin() + (size_t)m * n, v.begin() + (size_t)(m + 1) * n)};
        out.emplace(std::make_pair(t / 2, J - (t - 1) / 2), l);
    }
}

// <e|sum_g tm_g Phi_Fg|l> with F = Z (delta M 0) or X (delta M +-1), the two
// levels on their own bases (blocks of one M each).
cplx IndAmplitude(const IndLevel &lo, const IndLevel &up, const double tm[3])
{
    const int M = lo.basis.M, Mp = up.basis.M;
    const int jlo = std::min(lo.basis.jlo, up.basis.jlo), jhi = std::max(lo.basis.jhi, up.basis.jhi);
    IndBasis bl(M, std::max(jlo, M), jhi), bu(Mp, std::max(jlo, Mp), jhi);
    CMat P[3], phiL[3], phiU[3];
    MoleculeFixed(bl, P);
    PhiZ(bl, P, phiL);
    CMat Pu[3];
    MoleculeFixed(bu, Pu);
    PhiZ(bu, Pu, phiU);
    // operator from the lower M block (columns) to the upper M block (rows)
    auto op = [&](int g, int Ju, int Ku, int Jl, int Kl) -> cplx {
        if (Mp == M) return phiL[g][bl.idx(Ju, Ku) + (size_t)bl.idx(Jl, Kl) * bl.n];
        // Phi_Xg = -i [J_Y, Phi_Zg]; <J Mp|J_Y|J M> = (<J Mp|J+|J M> - <J Mp|J-|J M>) / 2i
        auto jy = [&](int J) {
            double v = std::sqrt(J * (J + 1.0) - (double)M * Mp);
            return (Mp == M + 1 ? v : -v) / cplx(0, 2);
        };
        cplx a = (Ju >= bl.jlo && abs(Ku) <= Ju) ? jy(Ju) * phiL[g][bl.idx(Ju, Ku) + (size_t)bl.idx(Jl, Kl) * bl.n] : 0.0;
        cplx c = (Jl >= bu.jlo && abs(Kl) <= Jl) ? phiU[g][bu.idx(Ju, Ku) + (size_t)bu.idx(Jl, Kl) * bu.n] * jy(Jl) : 0.0;
        return cplx(0, -1) * (a - c);
    };
    cplx amp = 0.0;
    for (int Jl = lo.basis.jlo; Jl <= lo.basis.jhi; Jl++)
        for (int Kl = -Jl; Kl <= Jl; Kl++) {
            cplx gl = lo.vec[lo.basis.idx(Jl, Kl)];
            if (gl == 0.0) continue;
            for (int Ju = std::max(up.basis.jlo, Jl - 1); Ju <= std::min(up.basis.jhi, Jl + 1); Ju++)
                for (int Ku = std::max(-Ju, Kl - 1); Ku <= std::min(Ju, Kl + 1); Ku++) {
                    cplx o = 0.0;
                    for (int g = 0; g < 3; g++)
                        if (tm[g] != 0.0) o += tm[g] * op(g, Ju, Ku, Jl, Kl);
                    amp += std::conj(up.vec[up.basis.idx(Ju, Ku)]) * o * gl;
                }
        }
    return amp;
}

} // namespace

// A hybrid a/c band between complex states (a c dipole in the field) for the
// three delta M, against the independent calculation: the c direction cosines
// of the transition moment are the same operator as the field's c term. The
// pure a, b and c bands are checked alongside.
TEST_F(KaltorLines, StarkLineStrengthsOfEveryDeltaMMatchTheDirectionCosines)
{
    const int jmax = 2, basis = 1, M = 1;
    const double field = 1000.0;
    KTSTATE lo{}, up{};
    lo.A = 6000; lo.B = 2500; lo.C = 2000;
    up.A = 5990; up.B = 2490; up.C = 1995;
    const double mu[3] = {1.0, 0.0, 2.0}; // a, b, c in Debye
    lo.DPA = up.DPA = KT_DEBYE_VCM_MHZ * mu[0] * field;
    lo.DPB = up.DPB = KT_DEBYE_VCM_MHZ * mu[1] * field;
    lo.DPC = up.DPC = KT_DEBYE_VCM_MHZ * mu[2] * field;
    ASSERT_TRUE(kt_complex_state(lo, true));
    const double dp[3] = {lo.DPB, lo.DPC, lo.DPA}; // x = b, y = c, z = a
    struct Moment {
        const char *name;
        double a, b, c;
    } moments[] = {{"hybrid a/c", 0.5, 0.0, 0.5}, {"a", 1, 0, 0}, {"b", 0, 1, 0}, {"c", 0, 0, 1},
                   {"hybrid a/b/c", 0.3, -0.4, 0.6}};
    for (int dm : {0, 1, -1}) {
        const int m_lo = dm == 1 ? M - 1 : M, m_up = dm == -1 ? M - 1 : M;
        std::map<std::pair<int, int>, IndLevel> ind_lo[jmax + 1], ind_up[jmax + 1];
        for (int J = m_lo; J <= jmax; J++) IndLevels(lo.A, lo.B, lo.C, dp, J, m_lo, ind_lo[J]);
        for (int J = m_up; J <= jmax; J++) IndLevels(up.A, up.B, up.C, dp, J, m_up, ind_up[J]);
        eigenclc_nf(jmax, lo, -1);
        eigenclc(0, m_lo, jmax, lo, 0, basis, nullptr);
        eigenclc(0, m_up, jmax, up, 1, basis, nullptr);
        for (const Moment &mo : moments) {
            SCOPED_TRACE(std::string(mo.name) + " band, delta M " + std::to_string(dm));
            const char *raw[2] = {dm == 0 ? "TRSDAT1.dbs" : "TRS1DAT1.dbs", dm == 0 ? "TRSDAT4.dbs" : "TRS1DAT4.dbs"};
            for (const char *f : raw) fclose(kt_fopen(f, "wb"));
            double tm[4] = {0, mo.a, mo.b, mo.c};
            KTCALC c{jmax, tm, 0.0, -1.0, 99, 0.0, 0};
            int n = 0;
            if (dm == 0) n = transclc0gs(0, M, c) + transclc0gm(0, M, c) + transclc0gp(0, M, c);
            if (dm == 1) n = transclcp1gs(0, m_lo, m_up, c) + transclcp1gm(0, m_lo, m_up, c) + transclcp1gp(0, m_lo, m_up, c);
            if (dm == -1) n = transclcm1gs(0, m_lo, m_up, c) + transclcm1gm(0, m_lo, m_up, c) + transclcm1gp(0, m_lo, m_up, c);
            testing::internal::CaptureStdout();
            int merged = addfun(dm == 0 ? 0 : 1, n, -1.0, 1, 0);
            testing::internal::GetCapturedStdout();
            ASSERT_GT(merged, 10);
            std::vector<double> d(30 * (size_t)merged);
            std::vector<short> q(10 * (size_t)merged);
            FILE *f2 = kt_fopen(dm == 0 ? "TRSDAT2.dbs" : "TRS1DAT2.dbs", "rb");
            FILE *f3 = kt_fopen(dm == 0 ? "TRSDAT3.dbs" : "TRS1DAT3.dbs", "rb");
            ASSERT_TRUE(f2 && f3);
            ASSERT_EQ(fread(d.data(), sizeof(double), d.size(), f2), d.size());
            ASSERT_EQ(fread(q.data(), sizeof(short), q.size(), f3), q.size());
            fclose(f2);
            fclose(f3);
            const double tmg[3] = {mo.b, mo.c, mo.a};
            int strong = 0;
            for (int r = 0; r < merged; r++) {
                const short *l = &q[10 * (size_t)r];
                ASSERT_EQ(l[5], m_lo);
                ASSERT_EQ(l[9], m_up);
                const IndLevel &gl = ind_lo[l[2]].at({l[3], l[4]});
                const IndLevel &el = ind_up[l[6]].at({l[7], l[8]});
                double want = 10.0 * std::norm(IndAmplitude(gl, el, tmg));
                EXPECT_NEAR(d[30 * (size_t)r + 1], want, 1e-9 * (1.0 + want))
                    << l[2] << "(" << l[3] << "," << l[4] << ") M" << l[5] << " -> " << l[6] << "(" << l[7] << ","
                    << l[8] << ") M" << l[9];
                if (want > 0.1) strong++;
            }
            EXPECT_GT(strong, 2);
        }
    }
}

namespace {

// The same independent Hamiltonian solved by its symmetry classes: the
// rotation by pi about a (exp(-i pi P_z), eigenvalue (-1)^Ka) and, at M = 0,
// the rotation by pi about c (exp(-i pi P_y), computed numerically from P_y,
// eigenvalue (-1)^Kc) times (-1)^J, the rotation by pi about a space axis
// normal to the field. Both commute with the Hamiltonian (checked), so each
// level is a pure class function also where two levels of different classes
// share their energy, and within a class the levels of J (by their weight
// in block J) take the asymmetric-top labels of that class in energy order.
std::map<std::pair<int, int>, IndLevel> ClassLevels(double A, double B, double C, double dpa, int J, int M)
{
    std::map<std::pair<int, int>, IndLevel> out;
    IndBasis b(M, std::max(J - 1, M), J + 1);
    const int n = b.n;
    CMat P[3], phi[3];
    MoleculeFixed(b, P);
    PhiZ(b, P, phi);
    CMat h = Zeros(n, n), pz2 = Mul(P[2], P[2], n), px2 = Mul(P[0], P[0], n), py2 = Mul(P[1], P[1], n);
    for (size_t i = 0; i < h.size(); i++) h[i] = A * pz2[i] + B * px2[i] + C * py2[i] + dpa * phi[2][i];
    // x = (-1)^K + 2 s, s the eigenvalue of the M = 0 symmetry (0 otherwise)
    std::vector<double> py_w;
    CMat py_v;
    Eigen(P[1], n, py_w, py_v);
    CMat x = Zeros(n, n);
    if (M == 0) {
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                cplx sum = 0.0;
                for (int m = 0; m < n; m++)
                    sum += py_v[i + (size_t)m * n] * (std::lround(py_w[m]) % 2 == 0 ? 1.0 : -1.0) *
                           std::conj(py_v[j + (size_t)m * n]);
                x[i + (size_t)j * n] = 2.0 * sum;
            }
        for (int Jb = b.jlo; Jb <= b.jhi; Jb++)
            if (Jb % 2 == 1)
                for (int j = 0; j < n; j++)
                    for (int K = -Jb; K <= Jb; K++) x[b.idx(Jb, K) + (size_t)j * n] *= -1.0;
    }
    for (int Jb = b.jlo; Jb <= b.jhi; Jb++)
        for (int K = -Jb; K <= Jb; K++) x[b.idx(Jb, K) * (size_t)(n + 1)] += (K % 2 == 0) ? 1.0 : -1.0;
    CMat hx = Mul(h, x, n), xh = Mul(x, h, n);
    for (size_t i = 0; i < hx.size(); i++) EXPECT_LT(std::abs(hx[i] - xh[i]), 1e-7 * (A + B + C));
    std::vector<double> xw;
    CMat q;
    Eigen(x, n, xw, q);
    struct Lv {
        double E, weight;
        int cls;
        std::vector<cplx> vec;
    };
    std::vector<Lv> levels;
    for (int c = -3; c <= 3; c += 2) {
        std::vector<int> cols;
        for (int m = 0; m < n; m++)
            if (std::lround(xw[m]) == c) cols.push_back(m);
        const int nc = (int)cols.size();
        if (nc == 0) continue;
        CMat hc = Zeros(nc, nc);
        for (int r = 0; r < nc; r++)
            for (int s = 0; s < nc; s++) {
                cplx sum = 0.0;
                for (int i = 0; i < n; i++)
                    for (int j = 0; j < n; j++)
                        sum += std::conj(q[i + (size_t)cols[r] * n]) * h[i + (size_t)j * n] * q[j + (size_t)cols[s] * n];
                hc[r + (size_t)s * nc] = sum;
            }
        std::vector<double> e;
        CMat y;
        Eigen(hc, nc, e, y);
        for (int m = 0; m < nc; m++) {
            Lv l{e[m], 0.0, c, std::vector<cplx>(n, 0.0)};
            for (int i = 0; i < n; i++)
                for (int r = 0; r < nc; r++) l.vec[i] += q[i + (size_t)cols[r] * n] * y[r + (size_t)m * nc];
            for (int K = -J; K <= J; K++) l.weight += std::norm(l.vec[b.idx(J, K)]);
            levels.push_back(l);
        }
    }
    std::sort(levels.begin(), levels.end(), [](const Lv &p, const Lv &r) { return p.weight > r.weight; });
    levels.resize(2 * J + 1);
    std::sort(levels.begin(), levels.end(), [](const Lv &p, const Lv &r) { return p.E < r.E; });
    // labels of J in asymmetric-top order, each to the next level of its class
    std::vector<char> used(levels.size(), 0);
    for (int u = 1; u <= 2 * J + 1; u++) {
        const int Ka = u / 2, Kc = J - (u - 1) / 2;
        const int a = Ka % 2 == 0 ? 1 : -1, s = (Kc + J) % 2 == 0 ? 1 : -1;
        const int c = M == 0 ? a + 2 * s : a;
        size_t m = 0;
        while (m < levels.size() && (used[m] || levels[m].cls != c)) m++;
        if (m == levels.size()) {
            ADD_FAILURE() << "no level of class " << c << " for label " << J << " " << Ka << " " << Kc;
            continue;
        }
        used[m] = 1;
        out.emplace(std::make_pair(Ka, Kc), IndLevel{b, levels[m].E, levels[m].vec});
    }
    return out;
}

// <up|Phi_Za|lo> of two levels of one M.
double AType(const IndLevel &lo, const IndLevel &up)
{
    cplx amp = 0.0;
    for (int Jl = lo.basis.jlo; Jl <= lo.basis.jhi; Jl++)
        for (int Ju = std::max(up.basis.jlo, Jl - 1); Ju <= std::min(up.basis.jhi, Jl + 1); Ju++)
            for (int K = -std::min(Jl, Ju); K <= std::min(Jl, Ju); K++)
                amp += std::conj(up.vec[up.basis.idx(Ju, K)]) * PhiZz(Ju, Jl, K, lo.basis.M) *
                       lo.vec[lo.basis.idx(Jl, K)];
    return std::norm(amp);
}

} // namespace

// A near-prolate rotor whose K doublets of high K agree to well below 1e-6
// MHz, with an a dipole, at fields from 200 to 3000 V/cm: every line at M = 0
// to 3 carries labels that the a-type selection rules allow (delta Ka even;
// at M = 0 also delta J + delta Kc even, the rotation symmetry the field
// keeps), and its strength and frequency are those of the independent
// calculation for the same labels; every strong line of the independent
// calculation is listed. Without field the doublet lines keep the
// symmetric-top strengths of their K.
TEST_F(KaltorLines, DegenerateKDoubletsAreLabelledByTheirSymmetry)
{
    const int jmax = 8, basis = 1;
    const double lo_abc[3] = {9000.0, 1200.0, 1150.0}, up_abc[3] = {8950.0, 1196.0, 1147.0}, mu_a = 2.0;
    // the labelling of the independent calculation: the J = 1 levels without field
    auto j1 = ClassLevels(lo_abc[0], lo_abc[1], lo_abc[2], 0.0, 1, 0);
    EXPECT_NEAR(j1.at({0, 1}).E, lo_abc[1] + lo_abc[2], 1e-8);
    EXPECT_NEAR(j1.at({1, 1}).E, lo_abc[0] + lo_abc[2], 1e-8);
    EXPECT_NEAR(j1.at({1, 0}).E, lo_abc[0] + lo_abc[1], 1e-8);

    KTSTATE lo = rotor(lo_abc[0], lo_abc[1], lo_abc[2]), up = rotor(up_abc[0], up_abc[1], up_abc[2]);
    double tm[4] = {0, 1, 0, 0};
    int doublets = 0;
    for (double field : {200.0, 1000.0, 3000.0}) {
        lo.DPA = up.DPA = KT_DEBYE_VCM_MHZ * mu_a * field;
        for (int M = 0; M <= 3; M++) {
            SCOPED_TRACE("field " + std::to_string(field) + " M " + std::to_string(M));
            std::vector<std::map<std::pair<int, int>, IndLevel>> ind_lo(jmax + 1), ind_up(jmax + 1);
            for (int J = M; J <= jmax; J++) {
                ind_lo[J] = ClassLevels(lo_abc[0], lo_abc[1], lo_abc[2], lo.DPA, J, M);
                ind_up[J] = ClassLevels(up_abc[0], up_abc[1], up_abc[2], up.DPA, J, M);
            }
            if (M == 0)
                for (int K = 6; K <= jmax; K++)
                    if (std::fabs(ind_lo[jmax].at({K, jmax - K}).E - ind_lo[jmax].at({K, jmax - K + 1}).E) < 1e-6)
                        doublets++;
            eigenclc_nf(jmax, lo, -1);
            eigenclc(0, M, jmax, lo, 0, basis, nullptr);
            eigenclc(0, M, jmax, up, 1, basis, nullptr);
            for (const char *f : {"TRSDAT1.dbs", "TRSDAT4.dbs"}) fclose(kt_fopen(f, "wb"));
            KTCALC c{jmax, tm, 0.0, -1.0, 99, 0.0, 0};
            const int n = transclc0gs(0, M, c) + transclc0gm(0, M, c) + transclc0gp(0, M, c);
            testing::internal::CaptureStdout();
            const int merged = addfun(0, n, -1.0, 1, 0);
            testing::internal::GetCapturedStdout();
            ASSERT_GT(merged, 100);
            std::vector<double> d(30 * (size_t)merged);
            std::vector<short> q(10 * (size_t)merged);
            FILE *f2 = kt_fopen("TRSDAT2.dbs", "rb"), *f3 = kt_fopen("TRSDAT3.dbs", "rb");
            ASSERT_TRUE(f2 && f3);
            ASSERT_EQ(fread(d.data(), sizeof(double), d.size(), f2), d.size());
            ASSERT_EQ(fread(q.data(), sizeof(short), q.size(), f3), q.size());
            fclose(f2);
            fclose(f3);
            std::map<std::array<int, 6>, double> listed;
            for (int r = 0; r < merged; r++) {
                const short *l = &q[10 * (size_t)r];
                const std::array<int, 6> key{l[2], l[3], l[4], l[6], l[7], l[8]};
                std::ostringstream what;
                what << "(" << l[2] << "," << l[3] << "," << l[4] << ")<-(" << l[6] << "," << l[7] << "," << l[8]
                     << ")";
                const double inten = d[30 * (size_t)r + 1];
                EXPECT_EQ(listed.count(key), 0u) << what.str() << " listed twice";
                listed[key] = inten;
                const IndLevel &gl = ind_lo[l[2]].at({l[3], l[4]});
                const IndLevel &el = ind_up[l[6]].at({l[7], l[8]});
                const double want = 10.0 * AType(gl, el);
                EXPECT_NEAR(inten, want, 1e-8 * (1.0 + want)) << what.str();
                if (want > 1e-6) {
                    EXPECT_NEAR(d[30 * (size_t)r], el.E - gl.E, 1e-6) << what.str();
                }
                if (inten > 1e-8) {
                    EXPECT_EQ((l[3] - l[7]) % 2, 0) << what.str();
                    if (M == 0) {
                        EXPECT_EQ((l[2] - l[6] + l[4] - l[8]) % 2, 0) << what.str();
                    }
                }
            }
            // every strong line of the independent calculation is listed
            for (int J = M; J <= jmax; J++)
                for (int Jp = std::max(M, J - 1); Jp <= std::min(jmax, J + 1); Jp++)
                    for (const auto &[lk, gl] : ind_lo[J])
                        for (const auto &[uk, el] : ind_up[Jp]) {
                            const double want = 10.0 * AType(gl, el);
                            if (want < 0.01) continue;
                            const std::array<int, 6> key{J, lk.first, lk.second, Jp, uk.first, uk.second};
                            EXPECT_EQ(listed.count(key), 1u) << "missing (" << J << "," << lk.first << ","
                                                             << lk.second << ")<-(" << Jp << "," << uk.first << ","
                                                             << uk.second << ") " << want;
                        }
        }
    }
    EXPECT_GE(doublets, 6); // K = 6, 7, 8 at J = 8, at each field

    // Without field: a-type labels, and for K >= 4 the strength of each
    // doublet line is the symmetric-top factor of its K.
    lo.DPA = up.DPA = 0.0;
    double tm3[3] = {1, 0, 0};
    for (const NFLine &l : zero_field_lines(lo, up, jmax, tm3)) {
        std::ostringstream what;
        what << "zero field (" << l.lo[0] << "," << l.lo[1] << "," << l.lo[2] << ")<-(" << l.up[0] << "," << l.up[1]
             << "," << l.up[2] << ")";
        if (l.inten > 1e-8) {
            EXPECT_EQ((l.lo[1] - l.up[1]) % 2, 0) << what.str();
            EXPECT_NE((l.lo[2] - l.up[2]) % 2, 0) << what.str();
        }
        const int J = l.lo[0], K = l.lo[1];
        if (K < 4 || l.up[1] != K || l.inten < 1e-8) continue;
        const double hl = l.up[0] == J + 1 ? ((J + 1.0) * (J + 1) - K * K) / (J + 1.0)
                          : l.up[0] == J   ? K * K * (2 * J + 1.0) / (J * (J + 1.0))
                                           : (J * J - (double)K * K) / J;
        EXPECT_NEAR(l.inten, hl, 1e-3 * hl) << what.str();
    }
}
