// Transitions and intensities against independent results: the line-strength
// sum rule of the direction cosines (each lower level, summed over all upper
// levels, gives 2J''+1 per transition-moment axis), the Honl-London factors of
// a prolate symmetric top, and the band-type and selection rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "qor/transitions.h"
#include "qor_fixture.h"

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

} // namespace
