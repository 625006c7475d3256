// Least-squares fit of rotor constants: synthetic assignments made from known
// constants (with a small deterministic scatter) are fitted starting from
// perturbed constants; the fit must return the true constants within their
// standard deviations, for every fit kind that fits line frequencies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qor/assignments.h"
#include "qor/fit.h"
#include "qor/transitions.h"
#include "qor_fixture.h"
#include "support/readback_values.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"

namespace {

struct TrueRotor {
    double g[3], e[3], ori, dj;
};
const TrueRotor kTrue = {{3000.0, 1200.0, 900.0}, {2950.0, 1180.0, 890.0}, 30000.0, 2e-3};

class QorFit : public QorTest
{
protected:
    void Constants(const TrueRotor &r, bool one_state)
    {
        BandSettings(9, 60.0, 40.0, 0.0);
        Rotor(0, r.g[0], r.g[1], r.g[2]);
        Term(0, QOR_DJ, r.dj);
        if (one_state) {
            Qor.OneState_Stat = 1;
            Qor.Fit_State = 0;
            Qor.RC_Prm[1][QOR_ORI] = 0.0;
        } else {
            Rotor(1, r.e[0], r.e[1], r.e[2]);
            Term(1, QOR_DJ, r.dj);
            Qor.RC_Prm[1][QOR_ORI] = r.ori;
        }
    }
    // Assignment lines of every n-th calculated line up to J'' = jmax, with a
    // scatter of at most `noise`.
    static std::string Lines(int every, int jmax, double noise, bool mw_only)
    {
        std::string text;
        unsigned seed = 12345;
        char buf[200];
        for (long t = 0; t < Qor.Trs_NoLvls; t += every) {
            const short *q = Qor.FI_Jkk_Lbl + 6 * t;
            if (q[3] > jmax || q[0] > jmax) continue;
            if (mw_only && Qor.FI_Sim_Erg[t] <= 0.0) continue;
            seed = seed * 1103515245u + 12345u;
            double u = ((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
            std::snprintf(buf, sizeof buf, "A %hd %hd %hd %hd %hd %hd %.6lf 0.01\n", q[0], q[1], q[2], q[3], q[4], q[5],
                          Qor.FI_Sim_Erg[t] + 2.0 * noise * u);
            text += buf;
        }
        return text;
    }
};

TEST_F(QorFit, RecoversTrueConstantsForEachFitKind)
{
    struct Case {
        const char *name;
        int kind;
        bool one_state, ground, excited, origin;
        int every;
    } cases[] = {
        {"ground only", 0, true, true, false, false, 3},
        {"excited absolute", 1, false, true, true, true, 3},
        {"excited as difference", 2, false, true, true, true, 3},
        {"ground combination differences", 3, false, true, false, false, 1},
        {"excited combination differences", 4, false, false, true, false, 1},
    };
    for (const Case &c : cases) {
        TempFolder dir;
        SetUp();
        Constants(kTrue, c.one_state);
        ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
        std::ofstream("fit.asn") << Lines(c.every, 8, 0.02, c.one_state);
        QorCoreFree();

        SetUp();
        Constants(kTrue, c.one_state);
        Qor.Fit_State = (short)c.kind;
        Qor.Lsf_ECycs = 3;
        QorWiden(Qor.Asn_TFlnm, 200, "fit.asn");
        for (int s = 0; s < 2; ++s) {
            if ((s == 0 && !c.ground) || (s == 1 && !c.excited)) continue;
            for (int k = 0; k < 3; ++k) {
                Qor.Lsf_Stat[s][k] = 1;
                Qor.RC_Prm[s][k] *= 1.0 + 0.002 * (k + 1);
            }
            Qor.Lsf_Stat[s][QOR_DJ] = 1;
            Qor.RC_Prm[s][QOR_DJ] = 0.0;
        }
        if (c.origin) {
            Qor.Lsf_Stat[1][QOR_ORI] = 1;
            Qor.RC_Prm[1][QOR_ORI] += 2.0;
        }
        testing::internal::CaptureStdout();
        ASSERT_TRUE(QorCoreAlloc());
        ASSERT_TRUE(RdAsnLines());
        BOOL ok = LsfTrs();
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << c.name << "\n" << out;
        // combination differences share their lines, so the scatter of the
        // differences understates the uncertainty of the constants
        const double within = c.kind >= 3 ? 6.0 : 4.0;
        auto check = [&](int s, int k, double truth) {
            double sd = Qor.RC_StdDev[s][k];
            EXPECT_GT(sd, 0.0) << c.name << " s=" << s << " k=" << k;
            EXPECT_LE(std::fabs(Qor.RC_Prm[s][k] - truth), within * sd + 1e-9)
                << c.name << " s=" << s << " k=" << k << " fit=" << Qor.RC_Prm[s][k] << " sd=" << sd;
        };
        if (c.ground) {
            for (int k = 0; k < 3; ++k) check(0, k, kTrue.g[k]);
            check(0, QOR_DJ, kTrue.dj);
        }
        if (c.excited) {
            for (int k = 0; k < 3; ++k) check(1, k, kTrue.e[k]);
            check(1, QOR_DJ, kTrue.dj);
        }
        if (c.origin) check(1, QOR_ORI, kTrue.ori);
        EXPECT_LT(Qor.Omc_StdDev, 0.03) << c.name;
        QorCoreFree();
    }
}

TEST_F(QorFit, CombinationDifferencesNeedLinesSharingALevel)
{
    TempFolder dir;
    // 1_01 <- 0_00 and 2_12 <- 1_11 share no level
    std::ofstream("cd.asn") << "A 1 0 1 0 0 0 32100.0 0.1\nA 2 1 2 1 1 1 33600.0 0.1\n";
    Constants(kTrue, false);
    Qor.Fit_State = 3;
    Qor.Lsf_ECycs = 1;
    Qor.Lsf_Stat[0][QOR_B] = 1;
    QorWiden(Qor.Asn_TFlnm, 200, "cd.asn");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    BOOL ok = LsfTrs();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("NO COMBINATION DIFFERENCES FOUND - ABORTING!"), std::string::npos) << out;
}

TEST_F(QorFit, TwoSetFitKeepsEachSetsLinesApart)
{
    // first set: band lines; second set: ground-state lines of the same rotor
    TempFolder dir;
    Constants(kTrue, false);
    Term(1, QOR_PZ, 0.0); // the excited state carries one more derivative slot
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    std::string band = Lines(3, 8, 0.0, false);
    QorCoreFree();
    SetUp();
    Constants(kTrue, true);
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    std::string mw = Lines(5, 8, 0.0, true);
    QorCoreFree();
    std::ofstream("two.asn") << band << "//\n" << mw;

    SetUp();
    Constants(kTrue, false);
    Term(1, QOR_PZ, 0.0);
    Qor.Lsf_ECycs = 2;
    QorWiden(Qor.Asn_TFlnm, 200, "two.asn");
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            Qor.Lsf_Stat[s][k] = 1;
            Qor.RC_Prm[s][k] += 1.0;
        }
    Qor.Lsf_Stat[1][QOR_ORI] = 1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    EXPECT_EQ(Qor.Dual_Fit, 1);
    BOOL ok = LsfTrs();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << out;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(Qor.RC_Prm[0][k], kTrue.g[k], 1e-4);
        EXPECT_NEAR(Qor.RC_Prm[1][k], kTrue.e[k], 1e-4);
    }
    EXPECT_NEAR(Qor.RC_Prm[1][QOR_ORI], kTrue.ori, 1e-4);
    EXPECT_EQ(Qor.AsnAcp_NoLvls, Qor.Asn_NoLvls);
}

TEST_F(QorFit, RefusesFitsWithTooFewLinesAndRejectsOutliers)
{
    TempFolder dir;
    Constants(kTrue, false);
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    // three assigned lines for eight varied constants
    std::string all = Lines(3, 9, 0.0, false), text;
    for (int i = 0, at = 0; i < 3; ++i) {
        size_t nl = all.find('\n', at);
        text += all.substr(at, nl + 1 - at);
        at = (int)nl + 1;
    }
    QorCoreFree();
    std::ofstream("few.asn") << text;
    SetUp();
    Constants(kTrue, false);
    Qor.Lsf_ECycs = 1;
    QorWiden(Qor.Asn_TFlnm, 200, "few.asn");
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k <= QOR_C; ++k) Qor.Lsf_Stat[s][k] = 1;
    Qor.Lsf_Stat[1][QOR_ORI] = 1;
    Qor.Lsf_Stat[0][QOR_DJ] = 1;
    Qor.Log_Stat = 1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    EXPECT_EQ(Qor.Asn_NoLvls, 3);
    BOOL ok = LsfTrs();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("NUMBER OF ASSIGNED LINES [3] MUST BE >= NUMBER OF PARAMETERS TO FIT [8]"), std::string::npos)
        << out;
    QorCoreFree();

    // enough assigned lines, but after rejecting two the fit would have
    // fewer lines than varied constants: refused, no standard deviation formed
    SetUp();
    Constants(kTrue, false);
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    std::string five;
    for (long t = 0, kept = 0; kept < 5; t += 7, ++kept) {
        char buf[200];
        const short *qq = Qor.FI_Jkk_Lbl + 6 * t;
        std::snprintf(buf, sizeof buf, "A %hd %hd %hd %hd %hd %hd %.6lf 0.01\n", qq[0], qq[1], qq[2], qq[3], qq[4],
                      qq[5], Qor.FI_Sim_Erg[t] + (kept < 2 ? 700.0 : 0.0));
        five += buf;
    }
    QorCoreFree();
    std::ofstream("five.asn") << five;
    SetUp();
    Constants(kTrue, false);
    Qor.Lsf_ECycs = 1;
    QorWiden(Qor.Asn_TFlnm, 200, "five.asn");
    for (int k = 0; k <= QOR_C; ++k) Qor.Lsf_Stat[0][k] = 1;
    Qor.Lsf_Stat[1][QOR_ORI] = 1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    ok = LsfTrs();
    out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("NUMBER OF ASSIGNED LINES [3] MUST BE >= NUMBER OF PARAMETERS TO FIT [4] !"), std::string::npos)
        << out;
    QorCoreFree();

    // a line 600 off is rejected and marked 'R' after the fit
    SetUp();
    Constants(kTrue, false);
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    std::string good = Lines(3, 8, 0.0, false);
    long t_bad = 7;
    char bad[200];
    const short *q = Qor.FI_Jkk_Lbl + 6 * t_bad;
    std::snprintf(bad, sizeof bad, "A %hd %hd %hd %hd %hd %hd %.6lf 0.01\n", q[0], q[1], q[2], q[3], q[4], q[5],
                  Qor.FI_Sim_Erg[t_bad] + 600.0);
    QorCoreFree();
    std::ofstream("rej.asn") << good << bad;
    SetUp();
    Constants(kTrue, false);
    Qor.Lsf_ECycs = 1;
    QorWiden(Qor.Asn_TFlnm, 200, "rej.asn");
    for (int k = 0; k <= QOR_C; ++k) Qor.Lsf_Stat[0][k] = 1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    ASSERT_TRUE(RdAsnLines());
    ok = LsfTrs();
    out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("- REJECTED"), std::string::npos);
    int marked = 0;
    for (long t = 0; t < Qor.Trs_NoLvls; ++t) marked += Qor.FI_BT_Lbl[t] == 'R';
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(Qor.AsnAcp_NoLvls, Qor.Asn_NoLvls - 1);
}

// Varied constants that the lines cannot tell apart: B and C of a rotor
// whose B equals C beside a PXPY cross term (by the rotor's symmetry the
// derivatives with respect to B and C agree at every level), and a linear
// term at 0, whose derivative vanishes at every level. The fit names them,
// changes no constant and fails; varying B without C, it fits.
TEST_F(QorFit, NamesTheConstantsTheLinesCannotTellApart)
{
    auto rotor = [this]() {
        Constants(kTrue, false);
        Rotor(0, 9000.0, 2750.0, 2750.0);
        Term(0, QOR_PXPY, 250.0);
        Term(0, QOR_PX, 0.0);
        Rotor(1, 8950.0, 2745.0, 2740.0);
        Qor.Lsf_ECycs = 2;
    };
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> varied; // state, entry
        const char *names, *message;
    } cases[] = {
        {"B and C of a rotor with B = C", {{0, QOR_B}, {0, QOR_C}, {1, QOR_ORI}}, "GROUND B, GROUND C",
         "CANNOT TELL APART [GROUND B, GROUND C]"},
        {"a linear term at 0", {{0, QOR_A}, {0, QOR_PX}, {1, QOR_ORI}}, "GROUND PX", "DO NOT DETERMINE [GROUND PX]"},
        {"B without C", {{0, QOR_A}, {0, QOR_B}, {1, QOR_ORI}}, "", ""},
    };
    TempFolder dir;
    rotor();
    ASSERT_TRUE(QorCoreAlloc() && Ham2Trs());
    std::ofstream("rank.asn") << Lines(2, 8, 0.0, false);
    QorCoreFree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        rotor();
        QorWiden(Qor.Asn_TFlnm, 200, "rank.asn");
        for (const auto &[st, k] : c.varied) {
            Qor.Lsf_Stat[st][k] = 1;
            if (k != QOR_PX) Qor.RC_Prm[st][k] += 0.5; // PX stays at 0
        }
        double start[2][23];
        std::memcpy(start, Qor.RC_Prm, sizeof start);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(QorCoreAlloc());
        ASSERT_TRUE(RdAsnLines());
        const BOOL ok = LsfTrs();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(LsfUndetermined(), c.names);
        if (*c.names) {
            EXPECT_FALSE(ok);
            EXPECT_NE(out.find(std::string("LEAST SQUARES FIT - THE ASSIGNED LINES ") + c.message), std::string::npos)
                << out;
            EXPECT_EQ(std::memcmp(start, Qor.RC_Prm, sizeof start), 0);
        } else {
            ASSERT_TRUE(ok) << out;
            EXPECT_NEAR(Qor.RC_Prm[0][QOR_B], 2750.0, 1e-4);
            EXPECT_NEAR(Qor.RC_Prm[1][QOR_ORI], kTrue.ori, 1e-4);
        }
        QorCoreFree();
    }
}

// The assignment file vexa writes is what qor fits to: every frequency and
// uncertainty of it comes back as its column of four decimals holds it
// ("%15.4lf", "%15.4f"; printf the oracle), whatever its size.
TEST_F(QorFit, AssignmentsVexaWritesComeBackAsTheirColumnsHoldThem)
{
    TempFolder dir;
    ResetSets();
    // Distinct levels J Ka Kc (Ka + Kc = J) for lines J <- J of J up to 4.
    std::vector<std::pair<double, float>> written;
    // Uncertainties of the float's normal range, which the simulation file
    // keeps (qor refuses a subnormal one by name).
    std::vector<double> uncs;
    for (double x : ReadBackPositiveValues())
        if (x >= FLT_MIN) uncs.push_back(x);
    std::vector<std::array<short, 6>> levels;
    for (short j = 1; j <= 4; ++j)
        for (short ka = 0; ka <= j; ++ka) levels.push_back({j, ka, (short)(j - ka), j, 0, j});
    BuildSet(0, (LONG)levels.size(), 0, L"Qor");
    size_t u = 0;
    LONG n = 0;
    for (double v : ReadBackValues()) {
        if (v == 0.0) continue;  // 0: not assigned
        for (int k = 0; k < 6; ++k) Sim.FI_Jkk_Lbl[0][6 * n + k] = levels[(size_t)n][k];
        Sim.FI_Exp_Erg[0][n] = v;
        Sim.FI_Exp_Unc[0][n] = (float)uncs[u++ % uncs.size()];
        // An uncertainty that prints as 0.0000 is none to qor: 1e20.
        const double unc = FixedColumnValue("%15.4f", Sim.FI_Exp_Unc[0][n]);
        written.push_back({FixedColumnValue("%15.4lf", v), unc == 0.0 ? 1e20f : (float)unc});
        n++;
    }
    for (LONG i = n; i < (LONG)levels.size(); ++i) Sim.FI_Exp_Erg[0][i] = 0.0;
    ASSERT_TRUE(WriteAsnAsWrt(0, L"vx.asn", 0.0));
    ResetSets();

    SetUp();
    BandSettings(9, 60.0, 40.0, 0.0);
    QorWiden(Qor.Asn_TFlnm, 200, "vx.asn");
    ASSERT_TRUE(QorCoreAlloc());
    testing::internal::CaptureStdout();
    const BOOL read_ok = RdAsnLines();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read_ok) << out;
    ASSERT_EQ(Qor.Asn_NoLvls, n) << out;
    std::vector<std::pair<double, float>> read;
    for (LONG i = 0; i < n; ++i) read.push_back({Qor.AsnErg_Vector[i], (float)QorAsnUnc_Vector[i]});
    std::sort(written.begin(), written.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, written);
    QorCoreFree();
}

} // namespace
