// Stark level labels from the symmetry of the field: for dipoles along a, b,
// c and a + b, near-prolate, near-oblate and oblate rotors, bases 1 to 3,
// M 0 to 3 and fields up to 30 kV/cm (where the field mixes J far more than
// the rotor splits the levels), every line kaltor lists carries labels that
// the selection rules of the transition moment allow, and its strength and
// frequency are those of an independent calculation solved by the same
// symmetry classes.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "kaltor_test_util.h"
#include "stark_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace ktref;

namespace {

class KaltorSymmetryLabels : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kt_scratch_open()); }
    void TearDown() override { kt_scratch_close(); }
};

struct LabelCase {
    const char *name;
    double lo[3], up[3]; // A, B, C of the lower and upper state
    double mu[3];        // dipole a, b, c (Debye) of the lower state
    int tm;              // axis of the transition moment: 0 a, 1 b, 2 c
    int basis;
    double field = 1000.0; // V/cm
    double up_mu = 1.0;    // upper-state dipole over the lower-state one
};

void PrintTo(const LabelCase &c, std::ostream *os)
{
    *os << c.name;
}

// Eigenvalue exponent of the rotation by pi about axis h (0 a, 1 b, 2 c) on
// the level (J, Ka, Kc): (-1)^Ka, (-1)^(Ka+Kc), (-1)^Kc.
int rotation_parity(int h, int Ka, int Kc)
{
    return (h == 0 ? Ka : h == 1 ? Ka + Kc : Kc) & 1;
}

// Whether the symmetry the dipole leaves allows the line lo (M) -> up (M'):
// a rotation by pi about an axis h the dipole lies along commutes with both
// states at every M, and turns the transition moment over unless it lies
// along h; at M = M' = 0 the space rotation normal to the field, which
// turns every direction cosine of the field axis over and gives (-1)^J,
// commutes with it times the rotation about each axis the dipole has no
// component on.
bool allowed(const LabelCase &c, int Mlo, int Mup, const KtLineKey &key)
{
    const int Jl = key[0], Kal = key[1], Kcl = key[2], Ju = key[3], Kau = key[4], Kcu = key[5];
    for (int h = 0; h < 3; h++) {
        const bool along = c.mu[(h + 1) % 3] == 0.0 && c.mu[(h + 2) % 3] == 0.0;
        const int flip = c.tm == h ? 0 : 1; // the moment turns over under the rotation
        const int change = rotation_parity(h, Kal, Kcl) ^ rotation_parity(h, Kau, Kcu);
        if (along && change != flip) return false;
        if (Mlo == 0 && Mup == 0 && c.mu[h] == 0.0 && (change ^ ((Jl ^ Ju) & 1)) != (flip ^ 1)) return false;
    }
    return true;
}

} // namespace

class KaltorSymmetryLabelTable : public KaltorSymmetryLabels, public testing::WithParamInterface<LabelCase> {};

TEST_P(KaltorSymmetryLabelTable, LinesFollowTheSelectionRulesAndTheClassResolvedStrengths)
{
    const LabelCase &c = GetParam();
    const int jmax = 6, mmax = 3;
    KTSTATE lo{}, up{};
    lo.A = c.lo[0]; lo.B = c.lo[1]; lo.C = c.lo[2];
    up.A = c.up[0]; up.B = c.up[1]; up.C = c.up[2];
    lo.DPA = KT_DEBYE_VCM_MHZ * c.mu[0] * c.field;
    lo.DPB = KT_DEBYE_VCM_MHZ * c.mu[1] * c.field;
    lo.DPC = KT_DEBYE_VCM_MHZ * c.mu[2] * c.field;
    up.DPA = c.up_mu * lo.DPA;
    up.DPB = c.up_mu * lo.DPB;
    up.DPC = c.up_mu * lo.DPC;
    const RefRotor rlo{lo.A, lo.B, lo.C, {lo.DPB, lo.DPC, lo.DPA}}, rup{up.A, up.B, up.C, {up.DPB, up.DPC, up.DPA}};

    std::vector<StarkReference> ref;
    std::vector<std::vector<RefLevels>> ref_lo(mmax + 1), ref_up(mmax + 1);
    ASSERT_GE(eigenclc_nf(jmax, lo, -1), 1);
    for (int M = 0; M <= mmax; M++) {
        ref.emplace_back(M, jmax + c.basis);
        for (int J = 0; J <= jmax; J++) {
            ref_lo[M].push_back(J < M ? RefLevels{} : ref[M].Levels(rlo, J, c.basis));
            ref_up[M].push_back(J < M ? RefLevels{} : ref[M].Levels(rup, J, c.basis));
        }
        eigenclc(0, M, jmax, lo, 0, c.basis, nullptr);
        eigenclc(0, M, jmax, up, 1, c.basis, nullptr);
    }
    double tm[4] = {0, 0, 0, 0};
    tm[1 + c.tm] = 1.0;
    const double tmg[3] = {tm[2], tm[3], tm[1]}; // x = b, y = c, z = a
    int strong = 0, forbidden_pairs = 0;
    for (int dm : {0, 1, -1})
        for (int M = 0; M <= mmax; M++) {
            const int m_lo = dm == 1 ? M - 1 : M, m_up = dm == -1 ? M - 1 : M;
            if (m_lo < 0 || m_up < 0) continue;
            SCOPED_TRACE("M " + std::to_string(m_lo) + " -> " + std::to_string(m_up));
            const auto listed = kt_merged_lines(m_lo, m_up, jmax, tm);
            ASSERT_GT(listed.size(), 50u);
            const CMat T = ref[m_lo].Moment(ref[m_up], tmg);
            for (const auto &[key, line] : listed) {
                const RefLevel &gl = ref_lo[m_lo][key[0]].at({key[1], key[2]});
                const RefLevel &el = ref_up[m_up][key[3]].at({key[4], key[5]});
                const double want = 10.0 * std::norm(Amplitude(T, gl, el));
                EXPECT_NEAR(line.second, want, 1e-6 * (1.0 + want)) << kt_line_name(key, m_lo, m_up);
                if (want > 1e-6) {
                    EXPECT_NEAR(line.first, el.E - gl.E, 1e-6) << kt_line_name(key, m_lo, m_up);
                }
                if (line.second > 1e-10) {
                    EXPECT_TRUE(allowed(c, m_lo, m_up, key)) << kt_line_name(key, m_lo, m_up) << " " << line.second;
                }
                if (!allowed(c, m_lo, m_up, key)) forbidden_pairs++;
                if (want > 0.01) strong++;
            }
            // every strong line of the independent calculation is listed
            for (int J = m_lo; J <= jmax; J++)
                for (int Jp = std::max(m_up, J - 1); Jp <= std::min(jmax, J + 1); Jp++)
                    for (const auto &[lk, gl] : ref_lo[m_lo][J])
                        for (const auto &[uk, el] : ref_up[m_up][Jp]) {
                            const double want = 10.0 * std::norm(Amplitude(T, gl, el));
                            const KtLineKey key{J, lk.first, lk.second, Jp, uk.first, uk.second};
                            if (want > 0.01) {
                                EXPECT_EQ(listed.count(key), 1u) << "missing " << kt_line_name(key, m_lo, m_up);
                            }
                        }
        }
    EXPECT_GT(strong, 100);
    EXPECT_GT(forbidden_pairs, 0); // the selection rules had lines to refuse
}

// Dipole 2 D (a + b: 1.5 and 1 D) at 1000 V/cm, J up to 6; the strong-field
// rows: the rotor of the example input, dipole 1.5 D in the lower state and
// 1.2 D in the upper.
#define NEAR_PROLATE {9000, 1200, 1150}, {8990, 1199, 1149.3}
#define NEAR_OBLATE {3000, 2990, 1500}, {2990, 2980.5, 1495}
#define EXAMPLE_ROTOR {3001.5, 999.6, 900.3}, {2971.5, 994.6, 896.3}
INSTANTIATE_TEST_SUITE_P(
    Rows, KaltorSymmetryLabelTable,
    testing::Values(LabelCase{"a_near_prolate_basis1", NEAR_PROLATE, {2, 0, 0}, 0, 1},
                    LabelCase{"a_near_prolate_basis3", NEAR_PROLATE, {2, 0, 0}, 0, 3},
                    LabelCase{"a_near_oblate_basis2", NEAR_OBLATE, {2, 0, 0}, 0, 2},
                    LabelCase{"b_near_prolate_basis1", NEAR_PROLATE, {0, 2, 0}, 1, 1},
                    LabelCase{"b_near_prolate_basis2", NEAR_PROLATE, {0, 2, 0}, 1, 2},
                    LabelCase{"b_near_prolate_basis3_a_moment", NEAR_PROLATE, {0, 2, 0}, 0, 3},
                    LabelCase{"b_near_oblate_basis1", NEAR_OBLATE, {0, 2, 0}, 1, 1},
                    LabelCase{"c_near_prolate_basis1", NEAR_PROLATE, {0, 0, 2}, 2, 1},
                    LabelCase{"c_near_prolate_basis2", NEAR_PROLATE, {0, 0, 2}, 2, 2},
                    LabelCase{"c_near_oblate_basis1", NEAR_OBLATE, {0, 0, 2}, 2, 1},
                    LabelCase{"c_oblate_basis1", {3000, 3000, 1500}, {2990, 2990, 1495}, {0, 0, 2}, 2, 1},
                    LabelCase{"a_and_b_near_prolate_basis2", NEAR_PROLATE, {1.5, 1, 0}, 0, 2},
                    LabelCase{"a_and_b_near_prolate_basis1_b_moment", NEAR_PROLATE, {1.5, 1, 0}, 1, 1},
                    // Strong fields: the dipole times the field (7.6 and 22.7
                    // GHz) well above the rotational spacings mixes J so far
                    // that a class holds more or fewer levels of J with the
                    // largest weights in block J than it has labels of J.
                    LabelCase{"b_strong_10kV_basis1", EXAMPLE_ROTOR, {0, 1.5, 0}, 1, 1, 10000.0, 0.8},
                    LabelCase{"b_strong_30kV_basis2", EXAMPLE_ROTOR, {0, 1.5, 0}, 1, 2, 30000.0, 0.8},
                    LabelCase{"a_strong_30kV_basis1", EXAMPLE_ROTOR, {1.5, 0, 0}, 0, 1, 30000.0, 0.8},
                    LabelCase{"c_strong_10kV_basis1", EXAMPLE_ROTOR, {0, 0, 1.5}, 2, 1, 10000.0, 0.8},
                    LabelCase{"c_strong_30kV_basis1", EXAMPLE_ROTOR, {0, 0, 1.5}, 2, 1, 30000.0, 0.8},
                    LabelCase{"a_and_b_strong_30kV_basis1", EXAMPLE_ROTOR, {1.5, 0.5, 0}, 0, 1, 30000.0, 0.8}),
    [](const auto &info) { return std::string(info.param.name); });
#undef NEAR_PROLATE
#undef NEAR_OBLATE
#undef EXAMPLE_ROTOR

// The example input with b dipoles of 1.5 and 1.2 D and a b-type moment at
// 10 and 30 kV/cm, J up to 4, M up to 1, both delta-M lists: the rotation by
// pi about b commutes with both states at every M, so every listed line
// keeps the parity of Ka + Kc (eigenvalue (-1)^(Ka+Kc) under that rotation,
// the b-type moment unchanged by it); and at M = 0 -> 0 the products of the
// space rotation with the rotations about a and c keep (-1)^(J+Ka) and
// (-1)^(J+Kc) across the line up to the moment's sign under them.
TEST(KaltorStrongField, RunListsNoLineOnAPairTheDipoleForbids)
{
    for (double field : {10000.0, 30000.0}) {
        SCOPED_TRACE("field " + std::to_string(field));
        KtWorkDir wd;
        KtInput in;
        in.jmax = 4;
        in.mmax = 1;
        const double lo_abc[3] = {3001.5, 999.6, 900.3}, up_abc[3] = {2971.5, 994.6, 896.3};
        for (int i = 0; i < 3; i++) {
            in.lo_abc[i] = lo_abc[i];
            in.up_abc[i] = up_abc[i];
            in.tm[i] = i == 1 ? 1.0 : 0.0;
            in.lo_dip[i] = i == 1 ? 1.5 : 0.0;
            in.up_dip[i] = i == 1 ? 1.2 : 0.0;
        }
        in.field = field;
        in.dm = 2;
        in.temperature = 5.0;
        in.origin = 1000002.0;
        write_input("kaltor.in", in);
        std::ofstream("kaltor.asn").close();
        std::string out;
        ASSERT_EQ(run_kaltor({"kaltor.in"}, nullptr, &out), KT_EXIT_OK);
        EXPECT_EQ(out.find("follow the energies"), std::string::npos) << out;
        const LabelCase c{"b", {}, {}, {0, 1.5, 0}, 1, 1};
        int strong = 0;
        for (const char *name : {"KALTOR0.a", "KALTOR1.a"}) {
            const std::vector<KtLine> lines = read_line_list(name);
            ASSERT_GT(lines.size(), 100u) << name;
            for (const KtLine &l : lines) {
                const KtLineKey key{l.lo[0], l.lo[1], l.lo[2], l.up[0], l.up[1], l.up[2]};
                // The list gives every intensity whole: a pair the dipole
                // forbids carries the rounding rest of its moment (some
                // 1e-33 here), the weakest pair it allows some 1e-7.
                if (l.inten > 1e-20) {
                    EXPECT_TRUE(allowed(c, l.lo[3], l.up[3], key)) << name << " " << kt_line_name(key, l.lo[3], l.up[3]);
                }
                if (l.inten >= 0.002) strong++;
            }
        }
        EXPECT_GT(strong, 200);
    }
}

// Without field the levels of J labelled by their rank in the classes of
// the three rotations by pi (the labels' eigenvalues (-1)^Ka, (-1)^Kc,
// (-1)^(Ka+Kc)) lie in ascending energy: the eigenvalues the labels carry
// are those of the asymmetric-top levels. kaltor's zero-field files hold
// the same energies in the same order.
TEST_F(KaltorSymmetryLabels, ZeroFieldClassRanksAreTheEnergyOrder)
{
    const int jmax = 6;
    const double rotors[3][3] = {{9000, 1200, 1150}, {3000, 2990, 1500}, {3000, 1500, 1000}};
    for (const auto &abc : rotors) {
        SCOPED_TRACE("A " + std::to_string(abc[0]) + " B " + std::to_string(abc[1]));
        const StarkReference ref(0, jmax);
        KTSTATE s{};
        s.A = abc[0]; s.B = abc[1]; s.C = abc[2];
        ASSERT_EQ(eigenclc_nf(jmax, s, -1), 1);
        FILE *f = kt_fopen("GSE_NF.dbs", "rb");
        ASSERT_NE(f, nullptr);
        for (int J = 0; J <= jmax; J++) {
            const RefLevels lv = ref.Levels(RefRotor{abc[0], abc[1], abc[2], {0, 0, 0}}, J, 0);
            std::vector<double> e(2 * J + 1);
            ASSERT_EQ(fread(e.data(), sizeof(double), e.size(), f), e.size());
            double last = -1e300;
            for (int u = 1; u <= 2 * J + 1; u++) {
                const double E = lv.at({u / 2, J - (u - 1) / 2}).E;
                EXPECT_GT(E, last - 1e-9 * (1 + std::fabs(E))) << "J " << J << " label " << u;
                EXPECT_NEAR(e[u - 1], E, 1e-7 * (1 + std::fabs(E))) << "J " << J << " label " << u;
                last = E;
            }
        }
        fclose(f);
    }
}
