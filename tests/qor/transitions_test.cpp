// Transitions and intensities against independent results: the line-strength
// sum rule of the direction cosines (each lower level, summed over all upper
// levels, gives 2J''+1 per transition-moment axis), the Honl-London factors of
// a prolate symmetric top, the band-type and selection rules of asymmetric
// rotors up to J = 30, the lines of the K-doublets against an independent
// rotor solved by symmetry species, and assignments above J = 127.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "qor/assignments.h"
#include "qor/solve.h"
#include "qor/transitions.h"
#include "qor_fixture.h"
#include "rigid_reference.h"

namespace {

class QorLines : public QorTest
{
protected:
    // Line strengths only: no Boltzmann factor, every non-zero line kept, the
    // whole Ka window.
    void StrengthSetup(long jmax)
    {
        Qor.J_Max = jmax;
        Qor.DK_Order = jmax + 1;
        Qor.RTemp[0] = 0.0;
        Qor.TDM_Method = 1;
    }
    static bool Run()
    {
        return QorCoreAlloc() && Ham2Trs();
    }
};

TEST_F(QorLines, StrengthSumRulePerAxis)
{
    struct Case {
        const char *name;
        double pc[3];
        bool py; // an imaginary term puts the calculation on the complex path
    } cases[] = {
        {"a axis", {100, 0, 0}, false}, {"b axis", {0, 100, 0}, false}, {"c axis", {0, 0, 100}, false},
        {"a axis complex", {100, 0, 0}, true}, {"b axis complex", {0, 100, 0}, true},
        {"c axis complex", {0, 0, 100}, true},
    };
    for (const Case &c : cases) {
        SetUp();
        StrengthSetup(6);
        Rotor(0, 3.1, 1.6, 1.1);
        Rotor(1, 3.0, 1.5, 1.05);
        Term(1, QOR_PX, 0.3);
        if (c.py) Term(0, QOR_PY, 0.2);
        for (int i = 0; i < 3; ++i) Qor.TDM_Pc[i] = c.pc[i];
        ASSERT_TRUE(Run()) << c.name;
        ASSERT_EQ(Qor.Imag_Stat, c.py ? 1 : 0);
        std::map<long, double> per_lower;
        for (long t = 0; t < Qor.Trs_NoLvls; ++t) per_lower[Qor.FI_Erg_Idx[0][t]] += Qor.FI_Sim_Itn[t];
        for (long J = 0; J < Qor.J_Max; ++J)
            for (long n = 0; n <= 2 * J; ++n)
                EXPECT_NEAR(per_lower[J * J + n], 2.0 * J + 1.0, 1e-4 * (2 * J + 1))
                    << c.name << " J=" << J << " n=" << n;
        QorCoreFree();
    }
}

TEST_F(QorLines, ProlateSymmetricTopHonlLondonFactors)
{
    StrengthSetup(5);
    Rotor(0, 5.0, 1.0, 1.0);
    Rotor(1, 4.8, 0.95, 0.95);
    Qor.TDM_Pc[0] = 100.0;
    Qor.TDM_Pc[1] = Qor.TDM_Pc[2] = 0.0;
    ASSERT_TRUE(Run());
    // summed over the degenerate +-K components of lower and upper level
    std::map<std::tuple<int, int, int>, double> sum; // (J'', K, J')
    for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
        const short *q = Qor.FI_Jkk_Lbl + 6 * t;
        EXPECT_EQ(q[1], q[4]) << "a-type lines keep K";
        EXPECT_EQ(Qor.FI_BT_Lbl[t], 'A');
        sum[std::make_tuple((int)q[3], (int)q[4], (int)q[0])] += Qor.FI_Sim_Itn[t];
    }
    for (int J = 1; J < 5; ++J)
        for (int K = 0; K <= J; ++K) {
            double deg = K == 0 ? 1.0 : 2.0;
            double r = ((J + 1.0) * (J + 1.0) - K * K) / (J + 1.0);
            double q = K * K * (2.0 * J + 1.0) / (J * (J + 1.0));
            double p = (J * 1.0 * J - K * K) / J;
            EXPECT_NEAR(sum[std::make_tuple(J, K, J + 1)], deg * r, 1e-6) << "R J=" << J << " K=" << K;
            EXPECT_NEAR(sum[std::make_tuple(J, K, J)], deg * q, 1e-6) << "Q J=" << J << " K=" << K;
            EXPECT_NEAR(sum[std::make_tuple(J, K, J - 1)], deg * p, 1e-6) << "P J=" << J << " K=" << K;
        }
    // the frequency of a line is the origin plus the upper minus the lower level
    for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
        const short *q = Qor.FI_Jkk_Lbl + 6 * t;
        double e1 = 0.95 * q[0] * (q[0] + 1) + (4.8 - 0.95) * q[1] * q[1];
        double e2 = 1.0 * q[3] * (q[3] + 1) + (5.0 - 1.0) * q[4] * q[4];
        EXPECT_NEAR(Qor.FI_Sim_Erg[t], e1 - e2, 1e-9);
    }
}

TEST_F(QorLines, BoltzmannWeightAndIntensityCut)
{
    // a thermal population at T1: the ratio of two lines from different lower
    // levels to their strengths is exp(-(E1'' - E2'')/kT)
    Qor.J_Max = 4;
    Qor.DK_Order = 5;
    Qor.RTemp[0] = 2.0;
    Qor.T2Erg_Factor = 20836.7381265;
    Qor.Itn_Cut = 0.0;
    Qor.TDM_Method = 1;
    Qor.TDM_Pc[0] = 100.0;
    Qor.TDM_Pc[1] = Qor.TDM_Pc[2] = 0.0;
    Rotor(0, 50000.0, 10000.0, 10000.0);
    Rotor(1, 48000.0, 9900.0, 9900.0);
    ASSERT_TRUE(Run());
    const double kT = 2.0 * 20836.7381265;
    for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
        const short *q = Qor.FI_Jkk_Lbl + 6 * t;
        double e2 = Qor.HamErg_Vector[0][Qor.FI_Erg_Idx[0][t]];
        int J = q[3], K = q[4];
        // strength of one +-K component of a prolate top
        double s = q[0] == J + 1 ? ((J + 1.0) * (J + 1.0) - K * K) / (J + 1.0)
                                 : (q[0] == J ? K * K * (2.0 * J + 1.0) / (J * (J + 1.0)) : (J * 1.0 * J - K * K) / J);
        EXPECT_NEAR(Qor.FI_Sim_Itn[t], s * std::exp(-e2 / kT), 1e-5 * s) << t;
    }
}

TEST_F(QorLines, ParitySelectionAndKaWindow)
{
    StrengthSetup(6);
    Qor.DK_Order = 1;
    Rotor(0, 3.1, 1.6, 1.1);
    Rotor(1, 3.0, 1.5, 1.05);
    for (int i = 0; i < 3; ++i) Qor.TDM_Pc[i] = 100.0;
    QorWiden(Qor.Parity_TStr, 10, "Y");
    QorWiden(Qor.ParKa_TStr, 10, "E");
    QorWiden(Qor.ParKc_TStr, 10, "O");
    ASSERT_TRUE(Run());
    ASSERT_GT(Qor.Trs_NoLvls, 0);
    for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
        const short *q = Qor.FI_Jkk_Lbl + 6 * t;
        EXPECT_LE(std::abs(q[1] - q[4]), 1);
        EXPECT_EQ((q[1] + q[4]) % 2, 0);
        EXPECT_EQ((q[2] + q[5] + 1) % 2, 0);
    }
}

TEST_F(QorLines, LowerCaseParityTextFailsTheSetUp)
{
    Qor.J_Max = 2;
    Rotor(0, 3.0, 2.0, 1.0);
    QorWiden(Qor.Parity_TStr, 10, "y");
    EXPECT_FALSE(QorCoreAlloc());
}

TEST_F(QorLines, ArraysGrowPastTheirCapacity)
{
    StrengthSetup(8);
    Qor.Trs_MaxLvls = 50;
    Rotor(0, 3.1, 1.6, 1.1);
    Rotor(1, 3.0, 1.5, 1.05);
    for (int i = 0; i < 3; ++i) Qor.TDM_Pc[i] = 100.0;
    ASSERT_TRUE(Run());
    EXPECT_GT(Qor.Trs_NoLvls, 50);
    EXPECT_EQ(Qor.Trs_MaxLvls % 10000, 50);
    EXPECT_GE(Qor.Trs_MaxLvls, Qor.Trs_NoLvls);
}

// Every line of a rigid or distorted asymmetric rotor obeys the selection
// rules of its band type, in (delta Ka, delta Kc) parities: a (even, odd),
// b (odd, odd), c (odd, even); near the prolate and the oblate limit too, on
// the real and on the complex path.
TEST_F(QorLines, EveryLineObeysTheSelectionRulesOfItsType)
{
    struct Rotors {
        const char *name;
        double g[3], e[3];
        bool distortion;
    } rotors[] = {
        {"near prolate (kappa -0.9997)", {5000.0, 1250.5, 1249.5}, {4980.0, 1245.5, 1244.6}, false},
        {"asymmetric", {5000.0, 1500.0, 1200.0}, {4950.0, 1480.0, 1190.0}, false},
        {"asymmetric with quartic distortion", {5000.0, 1500.0, 1200.0}, {4950.0, 1480.0, 1190.0}, true},
        {"near oblate (kappa 0.9995)", {5000.0, 4999.0, 1000.0}, {4990.0, 4988.0, 996.0}, false},
    };
    const int want[3][2] = {{0, 1}, {1, 1}, {1, 0}}; // (delta Ka, delta Kc) parities of a, b, c
    for (const Rotors &r : rotors)
        for (int axis = 0; axis < 3; ++axis)
            for (bool complex_path : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + " axis " + "abc"[axis] + (complex_path ? " complex path" : ""));
                SetUp();
                StrengthSetup(30);
                Qor.DK_Order = 3;
                Rotor(0, r.g[0], r.g[1], r.g[2]);
                Rotor(1, r.e[0], r.e[1], r.e[2]);
                if (r.distortion)
                    for (int s = 0; s < 2; ++s) {
                        Term(s, QOR_DK, 3e-3);
                        Term(s, QOR_DJK, 1e-3);
                        Term(s, QOR_DJ, 2e-4);
                        Term(s, QOR_dK, 1e-4);
                        Term(s, QOR_dJ, 5e-5);
                    }
                // a rotation by 180 degrees about z changes nothing but the path
                if (complex_path) Qor.AR_Phi_DC[0] = Qor.AR_Phi_DC[1] = 180.0;
                for (int i = 0; i < 3; ++i) Qor.TDM_Pc[i] = i == axis ? 100.0 : 0.0;
                ASSERT_TRUE(Run());
                ASSERT_EQ(Qor.Imag_Stat, complex_path ? 1 : 0);
                long checked = 0;
                for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
                    const short *q = Qor.FI_Jkk_Lbl + 6 * t;
                    if (Qor.FI_Sim_Itn[t] < 1e-9 * (2 * q[3] + 1)) continue; // rounding residue
                    ++checked;
                    EXPECT_EQ(std::abs(q[1] - q[4]) % 2, want[axis][0]) << t;
                    EXPECT_EQ(std::abs(q[2] - q[5]) % 2, want[axis][1])
                        << q[0] << " " << q[1] << " " << q[2] << " <- " << q[3] << " " << q[4] << " " << q[5];
                    EXPECT_EQ(Qor.FI_BT_Lbl[t], "ABC"[axis]);
                }
                EXPECT_GT(checked, 1000);
                QorCoreFree();
            }
}

// The lines of the K-doublets (and all others) against an independent rigid
// rotor solved by symmetry species: each line carries the strength of the
// independent calculation, from the stored intensities (single precision) and
// to 1e-9 from qor's eigenvectors; the doublets' forbidden partners carry none.
TEST_F(QorLines, KDoubletLinesCarryTheIndependentStrengths)
{
    namespace ref = rigid_reference;
    const int jmax = 14;
    const double g[3] = {5000.0, 1500.0, 1200.0}, e[3] = {4950.0, 1480.0, 1190.0};
    const ref::Rotor lower = ref::Solve(g[0], g[1], g[2], jmax), upper = ref::Solve(e[0], e[1], e[2], jmax);
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(std::string("axis ") + "abc"[axis]);
        SetUp();
        StrengthSetup(jmax);
        Rotor(0, g[0], g[1], g[2]);
        Rotor(1, e[0], e[1], e[2]);
        for (int i = 0; i < 3; ++i) Qor.TDM_Pc[i] = i == axis ? 100.0 : 0.0;
        ASSERT_TRUE(Run());
        const int ref_axis = axis == 0 ? 2 : axis - 1; // a = z, b = x, c = y
        std::map<std::pair<int, int>, std::vector<ref::cplx>> phi;
        long doublet_lines = 0;
        for (long t = 0; t < Qor.Trs_NoLvls; ++t) {
            const short *q = Qor.FI_Jkk_Lbl + 6 * t;
            const int J1 = q[0], J2 = q[3];
            auto key = std::make_pair(J2, J1);
            if (!phi.count(key)) phi[key] = ref::DirectionCosine(lower, upper, J2, J1, ref_axis);
            const ref::Level &lo = lower.levels[J2].at({q[4], q[5]}), &up = upper.levels[J1].at({q[1], q[2]});
            const double want = std::norm(ref::Amplitude(phi[key], lo.v, J2, up.v, J1));
            EXPECT_NEAR(Qor.FI_Sim_Itn[t], want, 1e-6 * (1.0 + want)) << t;
            // qor's own eigenvectors of the two levels
            const long L2 = Qor.FI_Erg_Idx[0][t], L1 = Qor.FI_Erg_Idx[1][t];
            std::vector<double> gb((size_t)(2 * J2 + 1) * (2 * J2 + 1)), eb((size_t)(2 * J1 + 1) * (2 * J1 + 1));
            HamBlockVectors(0, J2, gb.data(), nullptr);
            HamBlockVectors(1, J1, eb.data(), nullptr);
            const double *gv = gb.data() + (size_t)(L2 - J2 * J2) * (2 * J2 + 1);
            const double *ev = eb.data() + (size_t)(L1 - J1 * J1) * (2 * J1 + 1);
            const double got = std::norm(ref::Amplitude(phi[key], std::vector<ref::cplx>(gv, gv + 2 * J2 + 1), J2,
                                                         std::vector<ref::cplx>(ev, ev + 2 * J1 + 1), J1));
            EXPECT_NEAR(got, want, 1e-9 * (1.0 + want)) << t;
            // a line of a K-doublet: its lower level has a partner of equal energy
            auto partner = lower.levels[J2].find({q[4], q[4] + q[5] == J2 ? q[5] + 1 : q[5] - 1});
            if (partner != lower.levels[J2].end() && std::fabs(partner->second.E - lo.E) < 1e-6 && want > 0.01)
                ++doublet_lines;
        }
        EXPECT_GT(doublet_lines, 20);
        QorCoreFree();
    }
}

// The keys of assignments and lines hold J'' and J' + Ka - Kc (0 .. 2J) in 16
// bits each: assignments of J'' = 130 find their own lines. With one byte per
// field the R line 131 1 130 <- 130 1 129 would share its key with the Q line
// 130 129 1 <- 130 129 2 (J + Ka - Kc of 257 and 258 spill into the J' byte).
TEST_F(QorLines, AssignmentAboveJ127FindsItsOwnLine)
{
    TempFolder dir;
    Qor.J_Max = 131;
    Qor.DK_Order = 1;
    Qor.RTemp[0] = 5.0;
    Qor.Itn_Cut = 1e30; // only the assigned lines are kept
    Qor.TDM_Method = 1;
    Qor.TDM_Pc[0] = 100.0;
    Qor.TDM_Pc[1] = Qor.TDM_Pc[2] = 0.0;
    Rotor(0, 5000.0, 1500.0, 1200.0);
    Rotor(1, 4950.0, 1480.0, 1190.0);
    const short asn[3][6] = {{131, 129, 3, 130, 129, 2}, {131, 129, 2, 130, 129, 1}, {131, 1, 130, 130, 1, 129}};
    {
        std::ofstream f("high.asn");
        for (int i = 0; i < 3; ++i) {
            f << "A";
            for (int k = 0; k < 6; ++k) f << " " << asn[i][k];
            f << " " << i + 1 << ".0 0.1\n";
        }
    }
    QorWiden(Qor.Asn_TFlnm, 200, "high.asn");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    ASSERT_EQ(Qor.Asn_NoLvls, 3);
    ASSERT_TRUE(Ham2Trs());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("REJECTED"), std::string::npos) << out;
    ASSERT_EQ(QorAsnLn_Matched, 3);
    for (long m = 0; m < QorAsnLn_Matched; ++m) {
        const int which = (int)std::lround(Qor.AsnErg_Vector[QorAsnLn_Asn[m]]) - 1;
        ASSERT_TRUE(which >= 0 && which < 3);
        const short *q = Qor.FI_Jkk_Lbl + 6 * (size_t)Qor.FI_AsnLn_Idx[m];
        for (int k = 0; k < 6; ++k) EXPECT_EQ(q[k], asn[which][k]) << "assignment " << which << " field " << k;
    }
    // the codes keep the order J'', J', then each level's J + Ka - Kc
    EXPECT_LT(AsnLevelCode(130, 129, 1, 130, 129, 2), AsnLevelCode(131, 1, 130, 130, 1, 129));
    EXPECT_LT(AsnLevelCode(131, 1, 130, 130, 1, 129), AsnLevelCode(131, 129, 2, 130, 129, 1));
    EXPECT_LT(AsnLevelCode(131, 129, 3, 130, 129, 2), AsnLevelCode(130, 0, 130, 131, 0, 131));
}

} // namespace
