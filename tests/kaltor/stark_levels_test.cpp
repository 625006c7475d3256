// Rotor levels without and with field against closed forms, perturbation
// theory and an independent second-order sum; energy derivatives against the
// homogeneity of the Hamiltonian in its constants.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Scratch folder of the eigen files for the duration of one test.
class KaltorLevels : public testing::Test {
protected:
    // Every test reads and writes eigen files in the scratch folder, so a failed open stops the
    // test before any eigenclc call; TearDown closes the folder after each test.
    void SetUp() override { ASSERT_TRUE(kt_scratch_open()); }
    void TearDown() override { kt_scratch_close(); }
};

// Reads the file as back-to-back doubles until fread comes up short, so a trailing partial value
// is dropped; a file that cannot be opened gives an empty vector, which the callers' size checks
// then report.
std::vector<double> read_all(const std::string &name)
{
    std::vector<double> v;
    FILE *f = kt_fopen(name, "rb");
    if (!f) return v;
    double x;
    while (fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    fclose(f);
    return v;
}

KTSTATE rotor(double A, double B, double C)
{
    // Value-initialisation zeroes every other field, so the dipole products and other terms stay
    // zero unless a test sets them.
    KTSTATE s{};
    s.A = A; s.B = B; s.C = C;
    return s;
}

// Field-free levels of one J block by the test's own rigid-rotor matrix:
// energies ascending and eigenvectors (level-major, K = -J..J).
void rigid_block(double A, double B, double C, int J, std::vector<double> &E, std::vector<double> &V)
{
    int n = 2 * J + 1;
    double S = J * (J + 1.0);
    double **H = matrix(1, n, 1, n), **Hi = matrix(1, n, 1, n);
    double *d = vector(1, n);
    // Only the diagonal and the K, K+2 couplings are written below, so every other element is
    // cleared first.
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++) H[i][j] = 0;
    for (int K = -J; K <= J; K++) {
        int i = K + J + 1;
        // Diagonal A K^2 + (B+C)/2 (J(J+1) - K^2); for J = 1, K = 0 this gives B + C.
        H[i][i] = A * K * K + (B + C) / 2 * (S - K * K);
        if (K + 2 <= J) {
            // For J = 1, K = -1 both factors under the root are 2, so the coupling is (B - C)/2;
            // writing both mirror entries keeps H symmetric for the real solver.
            double v = (B - C) / 4 * sqrt((S - K * (K + 1.0)) * (S - (K + 1.0) * (K + 2.0)));
            H[i][i + 2] = H[i + 2][i] = v;
        }
    }
    // Route 3 is one of the real routes the solver test checks: eigenvalues ascending in d,
    // eigenvectors in the columns of H.
    diag(H, Hi, d, n, 3);
    E.assign(d + 1, d + n + 1);
    V.assign((size_t)n * n, 0);
    // Transposes the columns into level-major rows, so V[m n + K + J] is the K component of level
    // m, the layout the second-order sum indexes.
    for (int m = 1; m <= n; m++)
        for (int k = 1; k <= n; k++) V[(size_t)(m - 1) * n + k - 1] = H[k][m];
    free_vector(d, 1, n);
    free_matrix(H, 1, n, 1, n);
    free_matrix(Hi, 1, n, 1, n);
}

// Direction cosine of the a axis with the field, <J K M|cos|J2 K M>.
double cos_a(int J, int J2, int K, int M)
{
    // At J = 0 the diagonal element is zero, which also keeps J(J+1) out of the divisor; for J = K
    // = M = 1 it is 1/2. The J - 1 case swaps to the J + 1 form, and blocks further apart give
    // zero.
    if (J2 == J) return J == 0 ? 0.0 : (double)M * K / (J * (J + 1.0));
    if (J2 == J + 1)
        return sqrt(((J + 1.0) * (J + 1.0) - K * K) * ((J + 1.0) * (J + 1.0) - (double)M * M)) /
               ((J + 1.0) * sqrt((2 * J + 1.0) * (2 * J + 3.0)));
    if (J2 == J - 1) return cos_a(J2, J, K, M);
    return 0.0;
}

} // namespace

TEST_F(KaltorLevels, ZeroFieldLevelsOfJ1AndJ2MatchClosedForms)
{
    struct Case { double A, B, C; } cases[] = {{3000, 1000, 900}, {5000, 2100, 1900}, {2500, 2400, 800}};
    for (const auto &c : cases) {
        // Nine energies are the 1 + 3 + 5 levels of J = 0, 1, 2; a return of 1 is the real
        // zero-field case.
        ASSERT_EQ(eigenclc_nf(2, rotor(c.A, c.B, c.C), -1), 1);
        std::vector<double> e = read_all("GSE_NF.dbs");
        ASSERT_EQ(e.size(), 9u);
        // Every case has A > B > C, so B + C < A + C < A + B is already ascending, e.g. 1900,
        // 3900, 4000 for the first case; the J = 2 closed forms have no fixed order and are
        // sorted.
        std::vector<double> j1 = {c.B + c.C, c.A + c.C, c.A + c.B};
        double r = 2 * sqrt((c.B - c.C) * (c.B - c.C) + (c.A - c.C) * (c.A - c.B));
        double s = 2 * (c.A + c.B + c.C);
        std::vector<double> j2 = {s - r, s + r, 4 * c.A + c.B + c.C, c.A + 4 * c.B + c.C, c.A + c.B + 4 * c.C};
        std::sort(j2.begin(), j2.end());
        EXPECT_NEAR(e[0], 0.0, 1e-9);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(e[1 + i], j1[i], 1e-8);
        for (int i = 0; i < 5; i++) EXPECT_NEAR(e[4 + i], j2[i], 1e-8);
    }
    // Labels of J = 1 in ascending energy: (Ka, Kc) = (0,1), (1,1), (1,0).
    FILE *f = kt_fopen("GSK_NF.dbs", "rb");
    ASSERT_NE(f, nullptr);
    // Three 32-bit entries per level: the first three belong to J = 0, so the J = 1 levels begin
    // at lbl + 3.
    int32_t lbl[3 + 9];
    ASSERT_EQ(fread(lbl, sizeof(int32_t), 12, f), 12u);
    fclose(f);
    const int32_t *j1 = lbl + 3;
    EXPECT_EQ(j1[0], 1); EXPECT_EQ(j1[3], 0); EXPECT_EQ(j1[6], 1);
    EXPECT_EQ(j1[4], 1); EXPECT_EQ(j1[7], 1);
    EXPECT_EQ(j1[5], 1); EXPECT_EQ(j1[8], 0);
}

TEST_F(KaltorLevels, SymmetricTopStarkShiftsFollowPerturbationTheory)
{
    const double A = 3000, B = 1000;
    const int jmax = 4;
    // mu F = 5 MHz: first and second order for every level.
    {
        KTSTATE s = rotor(A, B, B);
        s.DPA = 5.0;
        double muF = s.DPA;
        for (int M = 0; M <= 3; M++) {
            eigenclc(0, M, jmax, s, 1, 2, nullptr);
            KTSTATEM st;
            kt_load_state(1, M, jmax, st, "");
            // The first-order term divides by J(J + 1) and t1 by J^3, so J = 0 is left to the
            // second block.
            for (int J = std::max(M, 1); J <= 3; J++) {
                std::vector<double> want;
                for (int K = -J; K <= J; K++) {
                    double e0 = B * J * (J + 1.0) + (A - B) * K * K;
                    double e1 = muF * M * K / (J * (J + 1.0));
                    // Coupling to J - 1; at J = M the factor J^2 - M^2 is zero, as it must be
                    // since J - 1 < M has no block at this M.
                    double t1 = (J * J - (double)K * K) * (J * J - (double)M * M) / (pow(J, 3) * (2 * J - 1.0) * (2 * J + 1.0));
                    double t2 = ((J + 1.0) * (J + 1) - (double)K * K) * ((J + 1.0) * (J + 1) - (double)M * M) /
                                (pow(J + 1.0, 3) * (2 * J + 1.0) * (2 * J + 3.0));
                    want.push_back(e0 + e1 + muF * muF / (2 * B) * (t1 - t2));
                }
                // The formula runs by K, not by energy, so the expected values are sorted to meet
                // the stored ascending order; 5e-4 MHz leaves room for terms beyond second order.
                std::sort(want.begin(), want.end());
                const KTBLOCK *b = st.at(J);
                ASSERT_NE(b, nullptr);
                for (int i = 0; i < 2 * J + 1; i++) EXPECT_NEAR(b->E[i], want[i], 5e-4) << "J " << J << " M " << M;
            }
        }
    }
    // mu F = 20 MHz: K = 0 levels (lowest of each J) against the closed
    // second-order shift, J = 0 against -mu^2 F^2 / (6 B).
    {
        KTSTATE s = rotor(A, B, B);
        s.DPA = 20.0;
        double m2f2 = s.DPA * s.DPA;
        for (int M = 0; M <= 3; M++) {
            eigenclc(0, M, jmax, s, 1, 2, nullptr);
            KTSTATEM st;
            kt_load_state(1, M, jmax, st, "");
            for (int J = M; J <= 3; J++) {
                double S = J * (J + 1.0);
                // With A > B the K = 0 level is the lowest of each J. J = 0, mu F = 20: -400 /
                // 6000 = -0.0667 MHz; J = 1, M = 0: 400 * 2 / (2000 * 2 * 1 * 5) = 0.04 MHz.
                double e2 = J == 0 ? -m2f2 / (6 * B)
                                   : m2f2 * (S - 3.0 * M * M) / (2 * B * S * (2 * J - 1.0) * (2 * J + 3.0));
                EXPECT_NEAR(st.at(J)->E[0] - B * S, e2, 1e-4) << "J " << J << " M " << M;
            }
        }
    }
}

TEST_F(KaltorLevels, AsymmetricTopShiftMatchesIndependentSecondOrderSum)
{
    const double A = 3000, B = 1500, C = 1000;
    const int jmax = 4;
    std::vector<double> E[jmax + 2], V[jmax + 2];
    // Field-free levels from the test's own matrix give the unperturbed energies and vectors of
    // the sum, apart from kaltor's zero-field path.
    for (int J = 0; J <= jmax + 1; J++) rigid_block(A, B, C, J, E[J], V[J]);
    for (double muF : {5.0, 10.0}) {
        KTSTATE s = rotor(A, B, C);
        s.DPA = muF;
        for (int M = 0; M <= 2; M++) {
            eigenclc(0, M, jmax, s, 1, 1, nullptr);
            KTSTATEM st;
            kt_load_state(1, M, jmax, st, "");
            for (int J = std::max(M, 1); J <= 2; J++) {
                int n = 2 * J + 1;
                for (int t = 0; t < n; t++) {
                    double e2 = 0;
                    // Blocks below M do not exist at this M, so the lower neighbour is clipped to
                    // M.
                    for (int J2 = std::max(J - 1, M); J2 <= J + 1; J2++) {
                        int n2 = 2 * J2 + 1;
                        for (int t2 = 0; t2 < n2; t2++) {
                            // The level itself is left out; other levels of the same J stay
                            // because the diagonal-in-J element of cos couples them.
                            if (J2 == J && t2 == t) continue;
                            double me = 0;
                            for (int K = -std::min(J, J2); K <= std::min(J, J2); K++)
                                me += V[J][(size_t)t * n + K + J] * V[J2][(size_t)t2 * n2 + K + J2] * cos_a(J, J2, K, M);
                            // Second-order term (mu F)^2 |<t|cos|t2>|^2 / (E_t - E_t2).
                            e2 += muF * muF * me * me / (E[J][t] - E[J2][t2]);
                        }
                    }
                    // Levels are matched by position in ascending order, which holds only while
                    // the field leaves the order within J unchanged.
                    double shift = st.at(J)->E[t] - E[J][t];
                    // 1% of the shift plus 1e-8 covers higher orders and shifts that vanish.
                    EXPECT_NEAR(shift, e2, 0.01 * fabs(e2) + 1e-8)
                        << "J " << J << " level " << t << " M " << M << " muF " << muF;
                }
            }
        }
    }
}

TEST_F(KaltorLevels, DerivativesTimesConstantsGiveTheEnergy)
{
    // The Hamiltonian is linear in each constant, so the energy equals the sum
    // of constants times energy derivatives, for the principal constants of a
    // tilted state too.
    struct Case {
        double abc[3], tilt[3], p[3], dist[5], dp[3];
        int st;
    } cases[] = {
        {{3000, 1000, 900}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, {2, 0, 0}, 1},
        {{3000, 1000, 900}, {0, 30, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, {2, 1, 0}, 1},
        {{3000, 1000, 900}, {20, 30, 40}, {1.5, 0.7, -2.0}, {1e-3, -2e-3, 3e-4, 1e-4, 2e-5}, {2, 1, 0.5}, 1},
        {{4100, 1200, 1000}, {10, -25, 5}, {0.3, 0, 0.2}, {2e-3, 1e-3, 1e-4, 0, 1e-5}, {1, -0.5, 0}, 0},
    };
    for (const auto &c : cases) {
        double par[30] = {}, dip[8] = {};
        // State 0 takes parameters from offset 0 and dipoles from offset 0, the other state from
        // 14 and 3; within each, 1-3 are the rotational constants, 4-8 the dist terms and 9-11 the
        // p terms.
        int o = c.st == 0 ? 0 : 14, d = c.st == 0 ? 0 : 3;
        for (int i = 0; i < 3; i++) par[o + 1 + i] = c.abc[i];
        for (int i = 0; i < 5; i++) par[o + 4 + i] = c.dist[i];
        for (int i = 0; i < 3; i++) par[o + 9 + i] = c.p[i];
        for (int i = 0; i < 3; i++) dip[d + 1 + i] = c.dp[i];
        double tilt[7] = {};
        for (int i = 0; i < 3; i++) tilt[(c.st == 0 ? 1 : 4) + i] = c.tilt[i];
        double principal[15];
        // Copied before rotate_state gets par, since the check is against the principal constants.
        for (int i = 1; i <= 14; i++) principal[i] = par[o + i];
        rotate_state(c.st, par, tilt);
        KTSTATE s = kt_state_of(c.st, par, dip);
        for (int M = 0; M <= 2; M++) {
            eigenclc(0, M, 3, s, c.st, 1, tilt);
            KTSTATEM st;
            kt_load_state(c.st, M, 3, st, "");
            for (const KTBLOCK &b : st.blk)
                for (int t = 0; t < 2 * b.J + 1; t++) {
                    double sum = 0;
                    // Each level has 14 derivatives: 11 for the constants, then 3 for the dipole
                    // products. With only A, B, C set, the energy is A dE/dA + B dE/dB + C dE/dC.
                    for (int i = 1; i <= 11; i++) sum += principal[i] * b.D[(size_t)t * 14 + i - 1];
                    for (int i = 0; i < 3; i++) sum += c.dp[i] * b.D[(size_t)t * 14 + 11 + i];
                    // For state 0 the sum is the negative of the stored energy.
                    double e = c.st == 0 ? -sum : sum;
                    EXPECT_NEAR(e, b.E[t], 1e-7 * (1 + fabs(b.E[t]))) << "J " << b.J << " M " << M;
                }
        }
    }
}

TEST_F(KaltorLevels, ComplexSwitchDiffersWithAndWithoutField)
{
    KTSTATE s = rotor(3000, 1000, 900);
    s.Py = 2e-6;
    // A tiny Py leaves the zero-field solution real (1) while the field solution turns complex
    // (2), so EXI_0.dbs is written and EXI_NF.dbs is not.
    EXPECT_EQ(eigenclc_nf(2, s, 1), 1);
    EXPECT_EQ(eigenclc(0, 0, 2, s, 1, 1, nullptr), 2);
    EXPECT_FALSE(kt_exists("EXI_NF.dbs"));
    EXPECT_TRUE(kt_exists("EXI_0.dbs"));
    // Above the zero-field threshold the zero-field state is complex too.
    s.Py = 5.0;
    EXPECT_EQ(eigenclc_nf(2, s, 1), 2);
}
