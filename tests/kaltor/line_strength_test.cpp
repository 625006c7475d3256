// Line strengths: the zero-field sum rule and the symmetric-top Honl-London
// factors through the zero-field calculator; the line store's cut, band type
// and the merge of true-intensity contributions; Stark line strengths of
// every delta M against an independent calculation in the |J K M> basis.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "kaltor_test_util.h"
#include "stark_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace ktref;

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
        const StarkReference ref_lo(m_lo, jmax + basis), ref_up(m_up, jmax + basis);
        std::vector<RefLevels> ind_lo(jmax + 1), ind_up(jmax + 1);
        for (int J = m_lo; J <= jmax; J++) ind_lo[J] = ref_lo.Levels(RefRotor{lo.A, lo.B, lo.C, {dp[0], dp[1], dp[2]}}, J, basis);
        for (int J = m_up; J <= jmax; J++) ind_up[J] = ref_up.Levels(RefRotor{up.A, up.B, up.C, {dp[0], dp[1], dp[2]}}, J, basis);
        eigenclc_nf(jmax, lo, -1);
        eigenclc(0, m_lo, jmax, lo, 0, basis, nullptr);
        eigenclc(0, m_up, jmax, up, 1, basis, nullptr);
        for (const Moment &mo : moments) {
            SCOPED_TRACE(std::string(mo.name) + " band, delta M " + std::to_string(dm));
            double tm[4] = {0, mo.a, mo.b, mo.c};
            const auto listed = kt_merged_lines(m_lo, m_up, jmax, tm);
            ASSERT_GT(listed.size(), 10u);
            const double tmg[3] = {mo.b, mo.c, mo.a};
            const CMat T = ref_lo.Moment(ref_up, tmg);
            int strong = 0;
            for (const auto &[key, line] : listed) {
                const RefLevel &gl = ind_lo[key[0]].at({key[1], key[2]});
                const RefLevel &el = ind_up[key[3]].at({key[4], key[5]});
                const double want = 10.0 * std::norm(Amplitude(T, gl, el));
                EXPECT_NEAR(line.second, want, 1e-9 * (1.0 + want)) << kt_line_name(key, m_lo, m_up);
                if (want > 0.1) strong++;
            }
            EXPECT_GT(strong, 2);
        }
    }
}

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
    std::vector<StarkReference> ref;
    for (int M = 0; M <= 3; M++) ref.emplace_back(M, jmax + basis);
    // the labelling of the independent calculation: the J = 1 levels without field
    const RefLevels j1 = ref[0].Levels(RefRotor{lo_abc[0], lo_abc[1], lo_abc[2], {0, 0, 0}}, 1, basis);
    EXPECT_NEAR(j1.at({0, 1}).E, lo_abc[1] + lo_abc[2], 1e-8);
    EXPECT_NEAR(j1.at({1, 1}).E, lo_abc[0] + lo_abc[2], 1e-8);
    EXPECT_NEAR(j1.at({1, 0}).E, lo_abc[0] + lo_abc[1], 1e-8);

    KTSTATE lo = rotor(lo_abc[0], lo_abc[1], lo_abc[2]), up = rotor(up_abc[0], up_abc[1], up_abc[2]);
    double tm[4] = {0, 1, 0, 0};
    const double tmg[3] = {0, 0, 1};
    int doublets = 0;
    for (double field : {200.0, 1000.0, 3000.0}) {
        lo.DPA = up.DPA = KT_DEBYE_VCM_MHZ * mu_a * field;
        for (int M = 0; M <= 3; M++) {
            SCOPED_TRACE("field " + std::to_string(field) + " M " + std::to_string(M));
            std::vector<RefLevels> ind_lo(jmax + 1), ind_up(jmax + 1);
            for (int J = M; J <= jmax; J++) {
                ind_lo[J] = ref[M].Levels(RefRotor{lo_abc[0], lo_abc[1], lo_abc[2], {0, 0, lo.DPA}}, J, basis);
                ind_up[J] = ref[M].Levels(RefRotor{up_abc[0], up_abc[1], up_abc[2], {0, 0, up.DPA}}, J, basis);
            }
            if (M == 0)
                for (int K = 6; K <= jmax; K++)
                    if (std::fabs(ind_lo[jmax].at({K, jmax - K}).E - ind_lo[jmax].at({K, jmax - K + 1}).E) < 1e-6)
                        doublets++;
            eigenclc_nf(jmax, lo, -1);
            eigenclc(0, M, jmax, lo, 0, basis, nullptr);
            eigenclc(0, M, jmax, up, 1, basis, nullptr);
            const auto listed = kt_merged_lines(M, M, jmax, tm);
            ASSERT_GT(listed.size(), 100u);
            const CMat T = ref[M].Moment(ref[M], tmg);
            for (const auto &[key, line] : listed) {
                const std::string what = kt_line_name(key, M, M);
                const RefLevel &gl = ind_lo[key[0]].at({key[1], key[2]});
                const RefLevel &el = ind_up[key[3]].at({key[4], key[5]});
                const double want = 10.0 * std::norm(Amplitude(T, gl, el));
                EXPECT_NEAR(line.second, want, 1e-8 * (1.0 + want)) << what;
                if (want > 1e-6) {
                    EXPECT_NEAR(line.first, el.E - gl.E, 1e-6) << what;
                }
                if (line.second > 1e-8) {
                    EXPECT_EQ((key[1] - key[4]) % 2, 0) << what;
                    if (M == 0) {
                        EXPECT_EQ((key[0] - key[3] + key[2] - key[5]) % 2, 0) << what;
                    }
                }
            }
            // every strong line of the independent calculation is listed
            for (int J = M; J <= jmax; J++)
                for (int Jp = std::max(M, J - 1); Jp <= std::min(jmax, J + 1); Jp++)
                    for (const auto &[lk, gl] : ind_lo[J])
                        for (const auto &[uk, el] : ind_up[Jp]) {
                            const double want = 10.0 * std::norm(Amplitude(T, gl, el));
                            const KtLineKey key{J, lk.first, lk.second, Jp, uk.first, uk.second};
                            if (want > 0.01) {
                                EXPECT_EQ(listed.count(key), 1u) << "missing " << kt_line_name(key, M, M) << " " << want;
                            }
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
