// The program as vexa runs it: input file in, output files out, in a folder of
// its own. Checks the simulation file against the calculation and against the
// simulation-file reader of vexa, the exit codes, the removal of stale outputs,
// the assignment-file faults and the scan that must not rewrite its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/thread.h"
#include "qor/assignments.h"
#include "qor/input_file.h"
#include "qor/transitions.h"
#include "support/readback_values.h"
#include "qor_fixture.h"
#include "support/run_program.h"
#include "vexa/core/console_args.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/vxs_header.h"
#include "support/sim_read_lock.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"

namespace {

namespace fs = std::filesystem;

// The n little-endian doubles at byte `at` of the file bytes (any alignment).
std::vector<double> Doubles(const std::string &bytes, size_t at, size_t n)
{
    std::vector<double> v(n);
    if (at + 8 * n <= bytes.size()) std::memcpy(v.data(), bytes.data() + at, 8 * n);
    return v;
}

std::string Slurp(const std::string &name)
{
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The packed header at the start of the simulation file's bytes.
QORSIMDEF HeaderOf(const std::string &vxs)
{
    QORSIMDEF hdr;
    std::memset(&hdr, 0, sizeof hdr);
    EXPECT_EQ(VxsHeaderDecode((const unsigned char *)vxs.data(), vxs.size(), TRUE, &hdr), 0);
    return hdr;
}

// The text of file `name` with the first `from` replaced by `to`.
std::string Edited(const std::string &name, const std::string &from, const std::string &to)
{
    std::string text = Slurp(name);
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class QorProgram : public QorTest
{
protected:
    // A small asymmetric rotor band; the input file <base>.in written by the
    // program's own writer, the record then back at its defaults.
    void WriteInput(const char *base, const char *asn, short cycles, void (*adjust)() = nullptr)
    {
        BandSettings(6, 100.0, 0.0, 0.0);
        Qor.Lsf_ECycs = cycles;
        Rotor(0, 3000.0, 1200.0, 900.0);
        Rotor(1, 2950.0, 1180.0, 890.0);
        Qor.RC_Prm[1][QOR_ORI] = 30000.0;
        QorWiden(Qor.Base_TFlnm, 200, base);
        QorWiden(Qor.Asn_TFlnm, 200, asn);
        if (adjust) adjust();
        ASSERT_TRUE(QorWriteNextInput(std::string(base) + ".in"));
        SetUp();
    }
    static int Run(const char *input)
    {
        testing::internal::CaptureStdout();
        int code = QorMain(input);
        last_out = testing::internal::GetCapturedStdout();
        return code;
    }
    static std::string last_out;
};
std::string QorProgram::last_out;

TEST_F(QorProgram, MissingInputFileFailsWithCodeOne)
{
    TempFolder dir;
    EXPECT_EQ(Run("nothing.in"), QOR_EXIT_INPUT);
    EXPECT_NE(last_out.find("ERROR ON INPUT FILE [nothing.in]!"), std::string::npos) << last_out;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Every number of the next input file comes back as its column holds it,
// whatever its size: the constants in ten decimals of the exponent (the
// origin fifteen), angles, moments, temperatures and levels in six decimals
// (printf's text of the column read back); the intensity cut-off and the
// two scale factors, which span decades, within a relative 1e-6 and never
// as 0. Each quantity takes the values of its range (the rotational
// constants above 0, the cut-off and temperatures not below it, the
// rejection level above it in six decimals).
TEST_F(QorProgram, NextInputGivesEveryNumberBackInItsColumn)
{
    TempFolder dir;
    for (double v : ReadBackValues()) {
        SCOPED_TRACE(v);
        SetUp();
        BandSettings(6, 100.0, 0.0, 0.0);
        const double above0 = v > 0.0 ? v : 0.5, not_negative = std::fabs(v);
        for (int st = 0; st < 2; ++st) {
            Rotor(st, 3.0 * above0, 2.0 * above0, above0);
            for (int k = QOR_PX; k < QOR_ORI; ++k) Qor.RC_Prm[st][k] = v;
            Qor.AR_Phi_DC[st] = Qor.AR_The_DC[st] = Qor.AR_Chi_DC[st] = v;
        }
        Qor.RC_Prm[1][QOR_ORI] = v;
        Qor.Itn_Cut = not_negative;
        Qor.RTemp[0] = Qor.RTemp[1] = Qor.RTemp_Wt = not_negative;
        Qor.Lsf_RejLvl = above0 >= 5e-7 ? above0 : 0.5;
        for (double &p : Qor.TDM_Pc) p = v;
        Qor.MC_ErgFactor = Qor.MC_ItnFactor = Qor.MC_Fsr = v;
        QorWiden(Qor.Base_TFlnm, 200, "Next");
        ASSERT_TRUE(QorWriteNextInput("Next.in"));
        const QORDEF want = Qor;
        SetUp();
        QorWiden(Qor.Input_TFlnm, 200, "Next.in");
        testing::internal::CaptureStdout();
        const BOOL ok = QorReadRunInput();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << out << Slurp("Next.in");
        for (int st = 0; st < 2; ++st) {
            for (int k = 0; k < QOR_ORI; ++k)
                EXPECT_EQ(Qor.RC_Prm[st][k], FixedColumnValue("%.10le", want.RC_Prm[st][k])) << st << " " << k;
            EXPECT_EQ(Qor.AR_Phi_DC[st], FixedColumnValue("%lf", v));
            EXPECT_EQ(Qor.AR_The_DC[st], FixedColumnValue("%lf", v));
            EXPECT_EQ(Qor.AR_Chi_DC[st], FixedColumnValue("%lf", v));
        }
        EXPECT_EQ(Qor.RC_Prm[1][QOR_ORI], FixedColumnValue("%.15le", v));
        EXPECT_TRUE(DecadeClose(Qor.Itn_Cut, not_negative));
        EXPECT_EQ(Qor.RTemp[0], FixedColumnValue("%.6lf", not_negative));
        EXPECT_EQ(Qor.RTemp[1], FixedColumnValue("%.6lf", not_negative));
        EXPECT_EQ(Qor.RTemp_Wt, FixedColumnValue("%.6lf", not_negative));
        EXPECT_EQ(Qor.Lsf_RejLvl, FixedColumnValue("%lf", want.Lsf_RejLvl));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Qor.TDM_Pc[i], FixedColumnValue("%lf", v));
        EXPECT_TRUE(DecadeClose(Qor.MC_ErgFactor, v));
        EXPECT_TRUE(DecadeClose(Qor.MC_ItnFactor, v));
        EXPECT_EQ(Qor.MC_Fsr, FixedColumnValue("%lf", v));
    }
}

// Every value of the input file as written and within the range qor
// computes with. The spellings that other readers take for something else
// (hexadecimal, a second sign, a non-zero value that becomes 0) and each
// value outside its range are refused with exit code 3 when the input is
// read, before anything is sized or written, naming the line, the place in
// the row and the field; the values with a meaning of their own are taken: a
// first temperature of 0 (line strengths), a second of 0 (none), cut-off,
// weights and orders of 0, assignment limits -1 (all) and -2, and an excited
// state of zeros when only the ground state is calculated.
TEST_F(QorProgram, ValuesAreReadAsWrittenAndWithinTheirRanges)
{
    TempFolder dir;
    struct Case {
        const char *name;
        void (*adjust)();      // of the record written
        const char *caption;   // then the value line below this comment replaced (null: none)
        const char *line;
        const char *refusal;   // "" when the file is taken and the run succeeds
    } cases[] = {
        {"plus_minus", nullptr, "# GROUND STATE A, B AND C", "  +-1  1200  900",
         "VALUE 1 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]: [+-1] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"underflow_to_zero", nullptr, "# GROUND STATE A, B AND C", "  3000  1e-400  900",
         "VALUE 2 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]: [1e-400] IS NOT 0 BUT BELOW THE SMALLEST DOUBLE"},
        {"overflow", nullptr, "# GROUND STATE A, B AND C", "  3000  1200  1e400", "[1e400] IS TOO LARGE FOR ITS TYPE"},
        {"hexadecimal_real", nullptr, "# GROUND STATE A, B AND C", "  0x1p12  1200  900",
         "[0x1p12] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"hexadecimal_whole", nullptr, "# MAX J", "  0x5  2  0.01", "[0x5] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"fraction_for_j_max", nullptr, "# MAX J", "  6.5  2  0.01", "[6.5] IS NOT A WHOLE NUMBER"},
        {"not_finite", nullptr, "# MAX J", "  6  2  nan", "[nan] IS NOT FINITE"},
        {"leading_plus_and_zero", nullptr, "# MAX J", "  +06  2  +0.01", ""},
        {"j_max_2^31-1", [] { Qor.J_Max = 2147483647; }, nullptr, nullptr, "MAX J [2147483647] OUT OF RANGE [0 TO 200]"},
        {"j_max_1000", [] { Qor.J_Max = 1000; }, nullptr, nullptr, "MAX J [1000] OUT OF RANGE"},
        {"fit_cycles_1000", [] { Qor.Lsf_ECycs = 1000; }, nullptr, nullptr, "LS FIT CYCLES [1000] OUT OF RANGE"},
        {"negative_constant", [] { Qor.RC_Prm[0][QOR_A] = -5000; }, nullptr, nullptr,
         "LINE 13, VALUE 1 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]: [-5.0000000000e+03] REFUSED: GROUND A "
         "[-5.0000000000e+03] MUST BE ABOVE 0"},
        {"zero_constant", [] { Qor.RC_Prm[0][QOR_C] = 0; }, nullptr, nullptr, "GROUND C [0.0000000000e+00] MUST BE ABOVE 0"},
        {"excited_zero_with_both_states", [] { Qor.RC_Prm[1][QOR_B] = 0; }, nullptr, nullptr,
         "VALUE 2 OF [EXCITED STATE A, B AND C ROTATIONAL CONSTANTS]: [0.0000000000e+00] REFUSED: EXCITED B"},
        {"excited_zeros_with_the_ground_state_alone",
         [] { Qor.Fit_State = 0; for (int k = QOR_A; k <= QOR_C; ++k) Qor.RC_Prm[1][k] = 0; }, nullptr, nullptr, ""},
        {"status_2", [] { Qor.RC_Stat[0][QOR_PZ] = 2; }, nullptr, nullptr, "GROUND STATUS OF PZ [2] OUT OF RANGE [0 TO 1]"},
        {"fit_flag_2", [] { Qor.Lsf_Stat[1][QOR_B] = 2; }, nullptr, nullptr, "EXCITED FIT OF B [2] OUT OF RANGE [0 TO 1]"},
        {"origin_fit_flag_2", [] { Qor.Lsf_Stat[1][QOR_ORI] = 2; }, nullptr, nullptr, "FIT OF ORI [2] OUT OF RANGE"},
        {"fit_state_5", [] { Qor.Fit_State = 5; }, nullptr, nullptr, "FIT STATE [5] OUT OF RANGE [0 TO 4]"},
        {"fit_state_-1", [] { Qor.Fit_State = -1; }, nullptr, nullptr, "FIT STATE [-1] OUT OF RANGE [0 TO 4]"},
        {"a_reduction_4", [] { Qor.AReduction_Stat = 4; }, nullptr, nullptr, "A REDUCTION STATUS [4] OUT OF RANGE [0 TO 3]"},
        {"delta_k_order_7", [] { Qor.DK_Order = 7; }, nullptr, nullptr, "DELTA K ORDER [7] OUT OF RANGE [0 TO 2]"},
        {"delta_k_order_2^31-1", [] { Qor.DK_Order = 2147483647; }, nullptr, nullptr,
         "DELTA K ORDER [2147483647] OUT OF RANGE"},
        {"delta_k_order_0", [] { Qor.DK_Order = 0; }, nullptr, nullptr, ""},
        {"negative_cut_off", [] { Qor.Itn_Cut = -1; }, nullptr, nullptr,
         "INTENSITY CUT-OFF [-1.000000e+00] MUST BE AT LEAST 0"},
        {"cut_off_0", [] { Qor.Itn_Cut = 0; }, nullptr, nullptr, ""},
        {"negative_spin_weight", [] { Qor.NSpin_Wt[3] = -1; }, nullptr, nullptr, "SPIN WEIGHT OE [-1] MUST BE AT LEAST 0"},
        {"spin_weight_0", [] { Qor.NSpin_Wt[1] = 0; }, nullptr, nullptr, ""},
        {"moment_method_5", [] { Qor.TDM_Method = 5; }, nullptr, nullptr,
         "TRANSITION MOMENT METHOD [5] OUT OF RANGE [0 TO 1]"},
        {"moment_frame_2", [] { Qor.TDM_Frame = 2; }, nullptr, nullptr, "TRANSITION MOMENT FRAME [2] OUT OF RANGE [0 TO 1]"},
        {"negative_squared_moment", [] { Qor.TDM_Method = 0; Qor.TDM_Ang[0] = -1; }, nullptr, nullptr,
         "SQUARED TRANSITION MOMENT [-1.000000] MUST BE AT LEAST 0"},
        {"negative_t1", [] { Qor.RTemp[0] = -5; }, nullptr, nullptr, "T1 [-5.000000] MUST BE AT LEAST 0"},
        {"negative_t2", [] { Qor.RTemp[1] = -1; }, nullptr, nullptr, "T2 [-1.000000] MUST BE AT LEAST 0"},
        {"negative_weight", [] { Qor.RTemp_Wt = -0.5; }, nullptr, nullptr, "T2 WEIGHT [-0.500000] MUST BE AT LEAST 0"},
        {"t1_above_0", [] { Qor.RTemp[0] = 5; }, nullptr, nullptr, ""},
        {"unknown_unit", [] { QorWiden(Qor.Erg_Units_TStr, 25, "CM"); }, nullptr, nullptr,
         "[CM] REFUSED: UNDEFINED TEMPERATURE CONVERSION UNIT [CM] - MHz OR CM-1"},
        {"uniform_uncertainty_2", [] { Qor.Lsf_Nrm_Stat = 2; }, nullptr, nullptr,
         "UNIFORM UNCERTAINTY STATUS [2] OUT OF RANGE"},
        {"rejection_level_0", [] { Qor.Lsf_RejLvl = 0; }, nullptr, nullptr, "REJECTION LEVEL [0.000000] MUST BE ABOVE 0"},
        {"assignment_limits_-2", [] { Qor.Asn_Ka_Max = -2; Qor.Asn_Kc_Max = -2; }, nullptr, nullptr, ""},
        {"old_format_2", [] { Qor.MC_Stat = 2; }, nullptr, nullptr, "OLD MC FORMAT STATUS [2] OUT OF RANGE"},
        {"debug_2", [] { Qor.Debug3_Stat = 2; }, nullptr, nullptr, "DEBUG STATUS III [2] OUT OF RANGE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto &e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        WriteInput("LIM", "none.asn", 0, c.adjust);
        if (c.caption) {
            std::string text = Slurp("LIM.in");
            size_t at = text.find(c.caption);
            ASSERT_NE(at, std::string::npos);
            size_t b = text.find('\n', at) + 1, e = text.find('\n', b);
            text.replace(b, e - b, c.line);
            std::ofstream("LIM.in", std::ios::binary) << text;
        }
        int code = Run("LIM.in");
        if (*c.refusal) {
            EXPECT_EQ(code, QOR_EXIT_INPUT);
            EXPECT_NE(last_out.find(c.refusal), std::string::npos) << last_out;
            EXPECT_FALSE(fs::exists("LIM.VXS"));
        } else {
            EXPECT_EQ(code, QOR_EXIT_OK) << last_out;
            EXPECT_TRUE(fs::exists("LIM.VXS"));
        }
    }
}

TEST_F(QorProgram, PredictionWritesTheSimulationFileVexaReads)
{
    TempFolder dir;
    WriteInput("RUN", "none.asn", 0);
    ASSERT_EQ(Run("RUN.in"), QOR_EXIT_OK) << last_out;
    ASSERT_TRUE(fs::exists("RUN.VXS"));
    ASSERT_TRUE(fs::exists("RUN.asc"));
    ASSERT_TRUE(fs::exists("RUN.log"));
    for (auto &e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

    std::string vxs = Slurp("RUN.VXS");
    ASSERT_GE(vxs.size(), (size_t)VXS_HDR_PACKED_SIZE);
    QORSIMDEF hdr = HeaderOf(vxs);
    EXPECT_STREQ(hdr.Version_CStr, "VXS v1.6");
    EXPECT_STREQ(hdr.SimType_CStr, "QOR v5.6");
    const long N = hdr.Trs_NoLvls;
    ASSERT_GT(N, 0);
    EXPECT_EQ(hdr.Amp_Stat, 1);
    EXPECT_EQ(hdr.RTemp_Global_Stat, 1);
    EXPECT_EQ(hdr.Erg_Sz, 49);
    EXPECT_EQ(hdr.Lsf_No, 0);
    // the whole file is the header and the blocks its header announces
    size_t expect = VXS_HDR_PACKED_SIZE + N * (8 + 8 + 4 + 4 + 12 + 1 + 12) + (size_t)N * hdr.Dvs_No * 8 +
                    hdr.Erg_Sz * 8 + N * 4;
    EXPECT_EQ(vxs.size(), expect);
    const std::vector<double> frq = Doubles(vxs, VXS_HDR_PACKED_SIZE, N);
    for (long i = 1; i < N; ++i) EXPECT_LE(frq[i - 1], frq[i]);
    // a-type lines of a near-prolate rotor: every line is origin + E' - E''
    // of the levels the file names, and the first ground level is 0
    const std::vector<double> erg = Doubles(vxs, expect - hdr.Erg_Sz * 8 - N * 4, hdr.Erg_Sz);
    EXPECT_EQ(erg[0], 0.0);
    EXPECT_NEAR(erg[1], 1200.0 + 900.0, 1e-9); // 1_01: B + C
    // the text table: a header line and one line per calculated line
    std::string asc = Slurp("RUN.asc");
    EXPECT_EQ((long)std::count(asc.begin(), asc.end(), '\n'), N + 1);
    EXPECT_EQ(asc.rfind("BT J'Ka'Kc'  J\"Ka\"Kc\" Sij*Mu**2", 0), 0u);

    // vexa's reader loads the same lines
    TestSimReadLock();
    wcscpy(Sim.Dsp_TFlnm[0], L"RUN");
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
    ASSERT_EQ(Sim.FI_Lines[0], N);
    for (long i = 0; i < N; ++i) EXPECT_EQ(Sim.FI_Sim_Erg[0][i], frq[i]);
}

// The transition table gives every line of the run back to the line-list
// import: the frequency as its "%11.4lf" column holds the simulation file's,
// the intensity (seven digits of the exponent form) within a relative 1e-6
// of it, weak lines included: a cold band up to J 12, whose high lines lie
// far below four decimals (which wrote them as 0.0000).
TEST_F(QorProgram, TransitionTableGivesTheSimulationFileBack)
{
    TempFolder dir;
    WriteInput("ASC", "none.asn", 0, [] {
        Qor.J_Max = 12;
        Qor.RTemp[0] = 0.5;
        Qor.Itn_Cut = 0.0;
    });
    ASSERT_EQ(Run("ASC.in"), QOR_EXIT_OK) << last_out;
    TestSimReadLock();
    BoxRecorder boxes;
    wcscpy(Sim.Dsp_TFlnm[0], L"ASC");
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, FALSE));
    ASSERT_TRUE(SimFIAscii2Binary(1, L"ASC.asc", L"ASCII_6QN"));
    const LONG n = Sim.FI_Lines[0];
    ASSERT_GT(n, 50);
    ASSERT_EQ(Sim.FI_Lines[1], n) << "the heading alone is passed over";
    std::vector<std::pair<double, float>> vxs, asc;
    int weak = 0;
    for (LONG i = 0; i < n; ++i) {
        vxs.push_back({FixedColumnValue("%11.4lf", Sim.FI_Sim_Erg[0][i]), Sim.FI_Sim_Itn[0][i]});
        asc.push_back({Sim.FI_Sim_Erg[1][i], Sim.FI_Sim_Itn[1][i]});
        if (Sim.FI_Sim_Itn[0][i] > 0.0f && Sim.FI_Sim_Itn[0][i] < 5e-5f) ++weak;
    }
    EXPECT_GT(weak, 10) << "lines below the table's four decimals";
    std::sort(vxs.begin(), vxs.end());
    std::sort(asc.begin(), asc.end());
    for (size_t i = 0; i < vxs.size(); ++i) {
        EXPECT_EQ(asc[i].first, vxs[i].first) << i;
        EXPECT_TRUE(DecadeClose(asc[i].second, vxs[i].second)) << i;
    }
    SimFIFreeVXS(0, &Sim, FALSE);
    SimFIFreeVXS(1, &Sim, FALSE);
}

TEST_F(QorProgram, FileBlocksFollowTheSettings)
{
    struct Case {
        const char *name;
        void (*adjust)();
        int amp, erg;
        bool asc;
        const char *asc_head;
    } cases[] = {
        {"pure a-type, no temperature", [] {}, 1, 1, true, "BT J'Ka'Kc'  J\"Ka\"Kc\" Sij*Mu**2"},
        {"hybrid band",
         [] {
             Qor.TDM_Pc[0] = 50.0;
             Qor.TDM_Pc[1] = 50.0;
         },
         0, 1, true, "BT J'Ka'Kc'  J\"Ka\"Kc\" Sij*Mu**2"},
        {"temperature 5 K",
         [] {
             Qor.RTemp[0] = 5.0;
             Qor.Itn_Cut = 1e-6;
         },
         1, 0, true, "BT J'Ka'Kc'  J\"Ka\"Kc\"     ITN"},
        {"table suppressed",
         [] {
             Qor.Asn_Ka_Max = -2;
             Qor.Asn_Kc_Max = -2;
         },
         1, 1, false, ""},
        {"table kept with one limit off",
         [] {
             Qor.Asn_Ka_Max = -2;
             Qor.Asn_Kc_Max = -1;
         },
         1, 1, true, "BT J'Ka'Kc'"},
    };
    for (const Case &c : cases) {
        TempFolder dir;
        SetUp();
        WriteInput("SET", "none.asn", 0, c.adjust);
        ASSERT_EQ(Run("SET.in"), QOR_EXIT_OK) << c.name << last_out;
        std::string vxs = Slurp("SET.VXS");
        QORSIMDEF hdr = HeaderOf(vxs);
        EXPECT_EQ(hdr.Amp_Stat, c.amp) << c.name;
        EXPECT_EQ(hdr.TDM_Global_Stat, c.amp) << c.name;
        EXPECT_EQ(hdr.RTemp_Global_Stat, c.erg) << c.name;
        const size_t N = hdr.Trs_NoLvls;
        size_t expect = VXS_HDR_PACKED_SIZE + N * (8 + 8 + 4 + 4 + 1 + 12) + (c.amp ? 12 * N : 0) +
                        N * hdr.Dvs_No * 8 + (c.erg ? hdr.Erg_Sz * 8 + 4 * N : 0);
        EXPECT_EQ(vxs.size(), expect) << c.name;
        EXPECT_EQ(fs::exists("SET.asc"), c.asc) << c.name;
        if (c.asc) {
          EXPECT_EQ(Slurp("SET.asc").rfind(c.asc_head, 0), 0u) << c.name;
        }
    }
}

TEST_F(QorProgram, FailedRunLeavesNoOldSimulationFile)
{
    TempFolder dir;
    WriteInput("BAD", "none.asn", 0);
    // a lower-case parity switch fails the run after the input was read
    std::string in = Edited("BAD.in", "  N                  E                  O", "  y                  E                  O");
    std::ofstream("BAD.in") << in;
    std::ofstream("BAD.VXS") << "an old result";
    std::ofstream("BAD.asc") << "an old table";
    EXPECT_EQ(Run("BAD.in"), QOR_EXIT_FAILED);
    EXPECT_FALSE(fs::exists("BAD.VXS"));
    EXPECT_FALSE(fs::exists("BAD.asc"));
    // ... but nothing is lost: the earlier results wait under their backup names.
    EXPECT_EQ(Slurp("BAD.VXS.previous"), "an old result");
    EXPECT_EQ(Slurp("BAD.asc.previous"), "an old table");
    EXPECT_NE(last_out.find("THE PREVIOUS RESULTS ARE KEPT AS [BAD.VXS.previous] [BAD.asc.previous]"),
              std::string::npos) << last_out;
    EXPECT_TRUE(Slurp("BAD.in") == in) << "a failed run replaced its input file";
    // The failed run's log under a name of its own, never under a result name.
    EXPECT_FALSE(fs::exists("BAD.log"));
    EXPECT_NE(Slurp("BAD.log.failed").find("PARITY SELECTION STATUS 'y' INCORRECT"), std::string::npos);
}

TEST_F(QorProgram, AFolderPartOfTheOutputBaseNameIsHonouredOrRefused)
{
    TempFolder dir;
    WriteInput("escape", "none.asn", 0);
    // The results go into the folder the base name names.
    fs::create_directory("sub");
    std::ofstream("run.in") << Edited("escape.in", "  escape ", "  sub/escape ");
    ASSERT_EQ(Run("run.in"), QOR_EXIT_OK) << last_out;
    for (const char *f : {"sub/escape.VXS", "sub/escape.asc", "sub/escape.in", "sub/escape.log"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("escape.VXS"));
    // A folder that does not exist is refused before anything is computed.
    std::ofstream("lost.in") << Edited("escape.in", "  escape ", "  nosuch/escape ");
    EXPECT_EQ(Run("lost.in"), QOR_EXIT_OUTPUT);
    EXPECT_NE(last_out.find("FOLDER [nosuch] DOES NOT EXIST"), std::string::npos) << last_out;
    EXPECT_EQ(last_out.find("PHASE    I"), std::string::npos) << last_out;
    EXPECT_FALSE(fs::exists("nosuch"));
}

TEST_F(QorProgram, AssignmentFileFaults)
{
    const std::string long_label = std::string(3000, 'X') + " 1 0 1 0 0 0 2100.0 0.5\n";
    struct Case {
        const char *name;
        const char *text;
        BOOL ok;
        long stored, split;
        BOOL dual;
        double unc_last; // uncertainty stored for the last line of the file
    } cases[] = {
        // an eight-field line has no uncertainty of its own
        {"eight fields", "A 1 0 1 0 0 0 2100.0 0.5\nA 1 1 1 0 0 0 3900.0\n", TRUE, 2, 2, FALSE, 1.0e20},
        // a trailing separator ends the file without a further set
        {"trailing separator", "A 1 0 1 0 0 0 2100.0 0.5\n//\n\n", TRUE, 1, 1, FALSE, 0.5},
        {"two sets", "A 2 0 2 1 0 1 4000.0 0.1\nA 1 0 1 0 0 0 2100.0 0.2\n//\nA 1 0 1 0 0 0 2099.0 0.3\n", TRUE, 3, 2,
         TRUE, 0.3},
        // a label far longer than any buffer
        {"long label", long_label.c_str(), TRUE, 1, 1, FALSE, 0.5},
        {"only bad lines", "A 1 0 1\n", FALSE, 0, 0, FALSE, 0.0},
        {"over the J limit", "A 1 0 1 0 0 0 2100.0 0.5\nA 9 0 9 8 0 8 1.0 0.5\n", TRUE, 1, 1, FALSE, 0.5},
    };
    for (const Case &c : cases) {
        TempFolder dir;
        SetUp();
        Qor.J_Max = 6;
        Qor.Lsf_Nrm_Stat = 0;
        std::string text = c.name == std::string("long label") ? std::string(3000, 'X') + " 1 0 1 0 0 0 2100.0 0.5\n"
                                                               : std::string(c.text);
        std::ofstream("t.asn") << text;
        QorWiden(Qor.Asn_TFlnm, 200, "t.asn");
        testing::internal::CaptureStdout();
        BOOL ok = RdAsnLines();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok) << c.name << "\n" << out;
        if (!c.ok) continue;
        EXPECT_EQ(Qor.Asn_NoLvls, c.stored) << c.name;
        EXPECT_EQ(Qor.Asn_Split, c.split) << c.name;
        EXPECT_EQ(Qor.Dual_Fit, c.dual) << c.name;
        // the last line of the file is the last stored one in these cases
        bool found = false;
        for (long i = 0; i < Qor.Asn_NoLvls; ++i) found |= QorAsnUnc_Vector[i] == c.unc_last;
        EXPECT_TRUE(found) << c.name;
        AsnFree();
    }
}

// Every value of the assignment file as written and within its range: a
// spelling that other readers take for something else (hexadecimal, a second
// sign, a non-zero value that becomes 0), a fraction or a negative number
// where a quantum number belongs, a label that names no level, and an
// uncertainty below 0 or beyond the float the simulation file keeps refuse
// the file, naming its line and field; the values the reader gives a meaning
// are taken: an uncertainty of 0 (none), a line without one, words after it.
TEST_F(QorProgram, AssignmentValuesAreReadAsWrittenAndWithinTheirRanges)
{
    struct Case {
        const char *name;
        const char *line;    // the second line of the file, after a good one
        const char *refusal; // "" when the file is taken
        double erg, unc;     // then the values stored for the line
        double factor = 0.0; // the old-format frequency factor (MC_Stat 1), 0: off
    } cases[] = {
        {"hexadecimal_j", "A 0x2 0 2 1 0 1 4000.0 0.1", "FIELD 2 (J'): [0x2] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"hexadecimal_frequency", "A 2 0 2 1 0 1 0x1p12 0.1",
         "FIELD 8 (FREQUENCY): [0x1p12] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"plus_minus_uncertainty", "A 2 0 2 1 0 1 4000.0 +-1",
         "FIELD 9 (UNCERTAINTY): [+-1] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"plus_minus_ka", "A 2 +-0 2 1 0 1 4000.0 0.1", "FIELD 3 (KA'): [+-0] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"underflow_frequency", "A 2 0 2 1 0 1 1e-400 0.1",
         "FIELD 8 (FREQUENCY): [1e-400] IS NOT 0 BUT BELOW THE SMALLEST DOUBLE"},
        {"underflow_uncertainty", "A 2 0 2 1 0 1 4000.0 1e-400", "FIELD 9 (UNCERTAINTY): [1e-400] IS NOT 0 BUT BELOW"},
        {"nan_frequency", "A 2 0 2 1 0 1 nan 0.1", "FIELD 8 (FREQUENCY): [nan] IS NOT FINITE"},
        {"infinite_uncertainty", "A 2 0 2 1 0 1 4000.0 inf", "FIELD 9 (UNCERTAINTY): [inf] IS NOT FINITE"},
        {"fraction_kc", "A 2 0 2.0 1 0 1 4000.0 0.1", "FIELD 4 (KC'): [2.0] IS NOT A WHOLE NUMBER"},
        {"word_j", "A 2 0 2 J 0 1 4000.0 0.1", "FIELD 5 (J\"): [J] IS NOT A NUMBER IN DECIMAL NOTATION"},
        {"negative_kc", "A 2 0 2 1 0 -1 4000.0 0.1", "FIELD 7 (KC\"): [-1] IS BELOW 0"},
        {"beyond_32_bits", "A 2 0 2 4294967297 0 1 4000.0 0.1", "FIELD 5 (J\"): [4294967297] IS TOO LARGE"},
        // (2 2 2) would pack as the level 2 1 1, (1 0 0) as 1 1 1
        {"upper_label_of_no_level", "A 2 2 2 1 0 1 4000.0 0.1",
         "FIELDS 2-4 (J' KA' KC'): [2 2 2] NAME NO LEVEL"},
        {"lower_label_of_no_level", "A 2 0 2 1 0 0 4000.0 0.1", "FIELDS 5-7 (J\" KA\" KC\"): [1 0 0] NAME NO LEVEL"},
        {"ka_beyond_j", "A 2 3 0 1 0 1 4000.0 0.1", "FIELDS 2-4 (J' KA' KC'): [2 3 0] NAME NO LEVEL"},
        {"negative_uncertainty", "A 2 0 2 1 0 1 4000.0 -0.1", "FIELD 9 (UNCERTAINTY): [-0.1] IS BELOW 0"},
        {"uncertainty_beyond_float", "A 2 0 2 1 0 1 4000.0 1e39", "[1e39] IS NOT 0 AND OUTSIDE THE FLOAT RANGE"},
        {"uncertainty_below_float", "A 2 0 2 1 0 1 4000.0 1e-39", "[1e-39] IS NOT 0 AND OUTSIDE THE FLOAT RANGE"},
        {"scaled_beyond_double", "A 2 0 2 1 0 1 1e300 0.1",
         "FIELD 8 (FREQUENCY): [1e300] TIMES THE OLD-FORMAT FREQUENCY FACTOR [1e+10] IS NOT FINITE", 0, 0, 1e10},
        {"as_vexa_writes_it", " A   2   0   2     1   0   1       4000.0000          0.1000", "", 4000.0, 0.1},
        {"exponent_and_sign", "A +2 0 2 1 0 1 4.5e3 1E-2", "", 4500.0, 0.01},
        {"uncertainty_0_is_none", "A 2 0 2 1 0 1 4000.0 0", "", 4000.0, 1.0e20},
        {"no_uncertainty", "A 2 0 2 1 0 1 4000.0", "", 4000.0, 1.0e20},
        {"words_after_the_uncertainty", "A 2 0 2 1 0 1 4000.0 0.1 1.0 0x5", "", 4000.0, 0.1},
        {"crlf", "A 2 0 2 1 0 1 4000.0 0.1\r", "", 4000.0, 0.1},
        {"negative_frequency", "A 2 0 2 1 0 1 -4000.0 0.1", "", -4000.0, 0.1},
        {"old_format_factor", "A 2 0 2 1 0 1 400.0 0.1", "", 4000.0, 0.1, 10.0},
        {"uncertainty_largest_float", "A 2 0 2 1 0 1 4000.0 3.4e38", "", 4000.0, 3.4e38},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        SetUp();
        Qor.J_Max = 6;
        Qor.Lsf_Nrm_Stat = 0;
        Qor.MC_Stat = c.factor != 0.0;
        Qor.MC_ErgFactor = c.factor;
        const double scale = c.factor != 0.0 ? c.factor : 1.0;
        // the refusal names the line of the file, blank lines counted
        std::ofstream("t.asn") << "A 1 0 1 0 0 0 " << 2100.0 / scale << " 0.5\n\n" << c.line << "\n";
        QorWiden(Qor.Asn_TFlnm, 200, "t.asn");
        testing::internal::CaptureStdout();
        int code = QorAsnPrepare();
        std::string out = testing::internal::GetCapturedStdout();
        if (*c.refusal) {
            EXPECT_EQ(code, QOR_EXIT_INPUT) << out;
            EXPECT_NE(out.find("ASSIGNMENT FILE [t.asn] LINE 3, "), std::string::npos) << out;
            EXPECT_NE(out.find(c.refusal), std::string::npos) << out;
            EXPECT_NE(out.find("ASSIGNMENT FILE [t.asn] REFUSED - NOTHING CHANGED"), std::string::npos) << out;
            continue;
        }
        ASSERT_EQ(code, QOR_EXIT_OK) << out;
        EXPECT_TRUE(RdAsnLines()); // the prepared reading goes into the log
        ASSERT_EQ(Qor.Asn_NoLvls, 2) << out;
        // sorted by level code: 1_01 <- 0_00 before 2_02 <- 1_01
        EXPECT_EQ(Qor.AsnQN_Vector[1], AsnLevelCode(2, 0, 2, 1, 0, 1));
        EXPECT_DOUBLE_EQ(Qor.AsnErg_Vector[0], 2100.0);
        EXPECT_DOUBLE_EQ(Qor.AsnErg_Vector[1], c.erg);
        EXPECT_DOUBLE_EQ(QorAsnUnc_Vector[1], c.unc);
        AsnFree();
    }
}

// The assignment files vexa's "WRT" writes (the JKK kind, with its closing
// "//") are read with every line, level, frequency and uncertainty they hold:
// also the absolute frequencies the offset question adds, a line of J = 0,
// and an uncertainty of 0 (none).
TEST_F(QorProgram, AssignmentFilesVexaWritesReadBack)
{
    struct Line {
        short qn[6];
        double obs;
        float unc;
    };
    const Line lines[] = {
        {{1, 0, 1, 0, 0, 0}, 32110.1234, 0.05f}, {{2, 1, 2, 1, 1, 1}, 34100.5, 0.0f},
        {{6, 3, 4, 5, 2, 3}, 123456.7891, 0.002f}, {{3, 3, 0, 2, 2, 1}, 98765.0001, 12.5f},
        {{2, 2, 1, 3, 0, 3}, 8.25, 1.0f},
    };
    const LONG n = (LONG)(sizeof lines / sizeof lines[0]);
    for (double offset : {0.0, 7.25e9}) {
        SCOPED_TRACE(offset);
        TempWorkDir dir;
        SetUp();
        ResetSets();
        BuildSet(0, n + 1, 0, L"RT");
        for (LONG i = 0; i < n; ++i) {
            for (int k = 0; k < 6; ++k) Sim.FI_Jkk_Lbl[0][6 * i + k] = lines[i].qn[k];
            Sim.FI_Exp_Erg[0][i] = lines[i].obs;
            Sim.FI_Exp_Unc[0][i] = lines[i].unc;
        }
        Sim.FI_Exp_Erg[0][n] = 0.0; // not assigned: not written
        ASSERT_TRUE(WriteAsnAsWrt(0, L"RT.asn", offset));

        Qor.J_Max = 10;
        Qor.Lsf_Nrm_Stat = 0;
        QorWiden(Qor.Asn_TFlnm, 200, "RT.asn");
        testing::internal::CaptureStdout();
        int code = QorAsnPrepare();
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, QOR_EXIT_OK) << out;
        ASSERT_TRUE(RdAsnLines());
        ASSERT_EQ(Qor.Asn_NoLvls, n) << out;
        EXPECT_EQ(Qor.AsnRej_NoLvls, 0);
        for (const Line &l : lines) {
            const LONGLONG code_of = AsnLevelCode(l.qn[0], l.qn[1], l.qn[2], l.qn[3], l.qn[4], l.qn[5]);
            LONG at = -1;
            for (LONG i = 0; i < Qor.Asn_NoLvls; ++i)
                if (Qor.AsnQN_Vector[i] == code_of) at = i;
            ASSERT_GE(at, 0) << l.obs;
            // written with four decimals
            EXPECT_NEAR(Qor.AsnErg_Vector[at], l.obs + offset, 5e-5) << l.obs;
            if (l.unc == 0.0f) EXPECT_EQ(QorAsnUnc_Vector[at], 1.0e20);
            else EXPECT_NEAR(QorAsnUnc_Vector[at], l.unc, 5e-5);
        }
        AsnFree();
        ResetSets();
    }
}

TEST_F(QorProgram, UnmatchedAssignmentIsReportedNotLeftDangling)
{
    TempFolder dir;
    WriteInput("ASN", "ASN.asn", 0);
    // 1_01 <- 0_00 exists; 6_06 <- 0_00 is no transition at all; 2_02 <- 1_01 exists
    std::ofstream("ASN.asn") << "A 1 0 1 0 0 0 32110.0 0.1\nA 6 0 6 0 0 0 1.0 0.1\nA 2 0 2 1 0 1 34100.0 0.1\n";
    ASSERT_EQ(Run("ASN.in"), QOR_EXIT_OK) << last_out;
    EXPECT_NE(last_out.find("[1] ASSIGNED FRQ [1.000000] REJECTED - SIMULATED LINE MISSING"), std::string::npos)
        << last_out;
    std::string vxs = Slurp("ASN.VXS");
    QORSIMDEF hdr = HeaderOf(vxs);
    EXPECT_EQ(hdr.Asn_NoLvls, 3);
    EXPECT_EQ(hdr.AsnAcp_NoLvls, 2);
    EXPECT_EQ(hdr.AsnRej_NoLvls, 1);
    // the two matched lines carry their own observed frequencies
    const long N = hdr.Trs_NoLvls;
    const std::vector<double> obs = Doubles(vxs, VXS_HDR_PACKED_SIZE + 8 * N, N);
    std::vector<double> seen;
    for (long i = 0; i < N; ++i)
        if (obs[i] != 0.0) seen.push_back(obs[i]);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 32110.0);
    EXPECT_EQ(seen[1], 34100.0);
}

TEST_F(QorProgram, ScanNeverRewritesItsInputFile)
{
    TempFolder dir;
    WriteInput("QOR", "QOR.asn", -1);
    // ground-state constants fitted at every angle from a few assigned lines
    std::string in = Slurp("QOR.in");
    std::ofstream("QOR.asn") << "A 1 0 1 0 0 0 32110.0 0.1\nA 2 0 2 1 0 1 34100.0 0.1\n"
                                "A 1 1 1 0 0 0 33900.0 0.1\nA 2 1 2 1 1 1 35600.0 0.1\n";
    EXPECT_EQ(Run("QOR.in"), QOR_EXIT_OK) << last_out;
    EXPECT_TRUE(Slurp("QOR.in") == in) << "the scan rewrote its input file";
    std::string scan = Slurp("QorScan.txt");
    EXPECT_EQ(scan.rfind("PARAMETER SCANNED [PYPZ ] ANGLE SCANNED [2]", 0), 0u) << scan;
    EXPECT_EQ((long)std::count(scan.begin(), scan.end(), '\n'), 2 + 360);
    EXPECT_TRUE(fs::exists("QOR.VXS"));
}

// A ground-state fit (fit state 0) at T1 = 0: the file holds a second
// level-energy block and its line indices, and its header says so with the
// one-state switch, so that vexa reads every block where it stands (the
// covariance last), clears the excited-state constants, which such a run does
// not compute, and takes the run's fit state. Written as 0, the switch would
// hide the two blocks and vexa would take the second energy block for the
// covariance.
TEST_F(QorProgram, OneStateRunSaysSoInTheSimulationFile)
{
    TempFolder dir;
    WriteInput("GND", "GND.asn", 2, [] {
        Qor.Fit_State = 0;
        Qor.OneState_Stat = 1;
        Qor.RC_Prm[1][QOR_ORI] = 0.0;
        for (int k = 0; k < 3; ++k) {
            Qor.Lsf_Stat[0][k] = 1;
            Qor.RC_Prm[0][k] += 1.0;
        }
    });
    // a-type lines of the rigid rotor 3000/1200/900 from its closed-form levels
    const double A = 3000.0, B = 1200.0, C = 900.0;
    const double e202 = 2.0 * (A + B + C) - 2.0 * std::sqrt((B - C) * (B - C) + (A - C) * (A - B));
    std::ostringstream asn;
    asn.precision(12);
    asn << "A 1 0 1 0 0 0 " << B + C << "\nA 2 0 2 1 0 1 " << e202 - (B + C) << "\nA 2 1 2 1 1 1 " << B + 3 * C
        << "\nA 2 1 1 1 1 0 " << 3 * B + C << "\nA 1 1 0 1 1 1 " << B - C << "\nA 2 1 1 2 1 2 " << 3 * (B - C) << "\n";
    std::ofstream("GND.asn") << asn.str();
    ASSERT_EQ(Run("GND.in"), QOR_EXIT_OK) << last_out;

    std::string vxs = Slurp("GND.VXS");
    QORSIMDEF hdr = HeaderOf(vxs);
    EXPECT_EQ(hdr.OneState_Stat, 1);
    EXPECT_EQ(hdr.Fit_State, 0);
    ASSERT_EQ(hdr.Lsf_No, 3);
    const size_t N = hdr.Trs_NoLvls;
    const size_t expect = VXS_HDR_PACKED_SIZE + N * (8 + 8 + 4 + 4 + 12 + 1 + 12) + N * hdr.Dvs_No * 8 +
                          2 * (hdr.Erg_Sz * 8 + 4 * N) + 9 * 8;
    ASSERT_EQ(vxs.size(), expect);
    const std::vector<double> cov = Doubles(vxs, expect - 9 * 8, 9);
    EXPECT_GT(cov[0], 0.0);

    TestSimReadLock();
    wcscpy(Sim.Dsp_TFlnm[0], L"GND");
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
    EXPECT_EQ(Sim.OneState_Stat[0], 1);
    EXPECT_EQ(Sim.Fit_State[0], 0);
    EXPECT_EQ(Sim.Dvs_Stat[0], 1);
    EXPECT_NEAR(Sim.FI_Prm[0][0][QOR_B], B, 1e-6);
    for (int k = 0; k < 23; ++k) EXPECT_EQ(Sim.FI_Prm[0][1][k], 0.0) << k;
    ASSERT_EQ(Sim.FI_CovSz[0], 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Sim.FI_CovMat[0][i], cov[i]) << i;

    // the same file with the switch at 0, as qor wrote it before: the
    // second energy block is read as the covariance
    hdr.OneState_Stat = 0;
    VxsHeaderEncode(&hdr, TRUE, (unsigned char *)&vxs[0]);
    std::ofstream("GND.VXS", std::ios::binary) << vxs;
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
    EXPECT_NE(Sim.FI_CovMat[0][0], cov[0]);
}

// A ground-state fit has no origin among its constants, while every line
// it calculates carries the origin of the input: the fit holds the origin
// fixed, so the O-C of its log is the O-C of the lines it writes to the
// simulation file and the table, at every size of the origin, and the log
// names a non-zero origin whether or not lines are refused for it. Lines
// within the ground state (made at origin 0) and lines made with the origin,
// against origins from a fraction of a MHz to far beyond the rejection level.
double g_ground_origin = 0.0;

TEST_F(QorProgram, GroundStateFitWritesTheOmCItsLogReports)
{
    TempFolder dir;
    auto ground = [] {
        Qor.Fit_State = 0;
        Qor.OneState_Stat = 1;
        Qor.RC_Prm[1][QOR_ORI] = g_ground_origin;
    };
    // the lines of the true rotor at origin 0, and their labels
    g_ground_origin = 0.0;
    WriteInput("TRUE", "none.asn", 0, ground);
    ASSERT_EQ(Run("TRUE.in"), QOR_EXIT_OK) << last_out;
    const std::string truth = Slurp("TRUE.VXS");
    const QORSIMDEF th = HeaderOf(truth);
    const long NT = th.Trs_NoLvls;
    const std::vector<double> tf = Doubles(truth, VXS_HDR_PACKED_SIZE, NT);
    const size_t tlbl = VXS_HDR_PACKED_SIZE + NT * (8 + 8 + 4 + 4 + 12 + 1);
    auto assignments = [&](double shift) {
        std::ostringstream asn;
        asn.precision(12);
        for (long i = 0; i < NT; i += 2) {
            short q[6];
            std::memcpy(q, truth.data() + tlbl + 12 * i, sizeof q);
            if (tf[i] <= 0.0) continue;
            asn << "A";
            for (short v : q) asn << ' ' << v;
            asn << ' ' << tf[i] + shift << "\n";
        }
        return asn.str();
    };

    struct Case {
        double origin;
        bool lines_carry_origin;
        int code;
    } cases[] = {{0.3, false, QOR_EXIT_OK},   {30.0, false, QOR_EXIT_OK},   {300.0, false, QOR_EXIT_OK},
                 {300.0, true, QOR_EXIT_OK},  {30000.0, true, QOR_EXIT_OK}, {30000.0, false, QOR_EXIT_FAILED},
                 {0.0, false, QOR_EXIT_OK}};
    for (const Case &c : cases) {
        SCOPED_TRACE("origin " + std::to_string(c.origin) + (c.lines_carry_origin ? ", lines with it" : ", lines without"));
        g_ground_origin = c.origin;
        WriteInput("GND", "GND.asn", 3, [] {
            Qor.Fit_State = 0;
            Qor.OneState_Stat = 1;
            Qor.RC_Prm[1][QOR_ORI] = g_ground_origin;
            for (int k = 0; k < 3; ++k) {
                Qor.Lsf_Stat[0][k] = 1;
                Qor.RC_Prm[0][k] += 0.5;
            }
        });
        std::ofstream("GND.asn") << assignments(c.lines_carry_origin ? c.origin : 0.0);
        ASSERT_EQ(Run("GND.in"), c.code) << last_out;
        const std::string log = Slurp(c.code == QOR_EXIT_OK ? "GND.log" : "GND.log.failed");
        char said[200];
        std::snprintf(said, sizeof said, "BUT THE ORIGIN [%.6f] IS ADDED TO EVERY CALCULATED LINE AND HELD FIXED",
                      c.origin);
        EXPECT_EQ(log.find(said) != std::string::npos, c.origin != 0.0) << log;
        if (c.code != QOR_EXIT_OK) {
            // lines within the ground state are off by the whole origin
            EXPECT_NE(log.find("- REJECTED\n"), std::string::npos) << log;
            continue;
        }
        // the O-C of the last listing in the log
        const size_t at = log.rfind("OMC STD DEV        = ");
        ASSERT_NE(at, std::string::npos) << log;
        const double logged = std::atof(log.c_str() + at + 21);

        // ... and of the lines in the simulation file and in the table
        const std::string vxs = Slurp("GND.VXS");
        const long N = HeaderOf(vxs).Trs_NoLvls;
        const std::vector<double> calc = Doubles(vxs, VXS_HDR_PACKED_SIZE, N),
                                  obs = Doubles(vxs, VXS_HDR_PACKED_SIZE + 8 * N, N);
        double s = 0.0;
        long n = 0;
        for (long i = 0; i < N; ++i)
            if (obs[i] != 0.0) {
                s += (obs[i] - calc[i]) * (obs[i] - calc[i]);
                ++n;
            }
        ASSERT_GT(n, 10);
        const double written = std::sqrt(s / n);
        EXPECT_NEAR(written, logged, 1e-3 * logged + 2e-6) << log;
        std::istringstream asc(Slurp("GND.asc"));
        std::string row;
        std::getline(asc, row);
        double t = 0.0;
        long m = 0;
        while (std::getline(asc, row)) {
            std::istringstream f(row);
            std::string bt;
            double q, itn, o, cl, omc;
            f >> bt;
            for (int k = 0; k < 6; ++k) f >> q;
            if (f >> itn >> o >> cl >> omc && o != 0.0) {
                t += omc * omc;
                ++m;
            }
        }
        EXPECT_EQ(m, n);
        EXPECT_NEAR(std::sqrt(t / std::max(m, 1L)), logged, 1e-3 * logged + 1e-4);
        if (c.lines_carry_origin || c.origin == 0.0) EXPECT_LT(logged, 1e-4) << log;
        else EXPECT_GT(logged, 1e-3 * c.origin) << log;
    }
}

// The program as a user starts it from a shell: help, version, a refused
// option, and no input file at all (nothing computed: a failure, not a success).
class QorCommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(QorCommandLine, AnswersAsEveryProgramDoes)
{
    TempFolder dir;
    ExpectCommandLine(QOR_EXE, GetParam(), dir.path());
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Words, QorCommandLine,
    ::testing::Values(
        CommandLineCase{"no_input_file", {}, CONSOLE_EXIT_USAGE, "USAGE: qor 'INPUT FILENAME (*.in)' : ABORTED!\n",
                        "Usage: qor [--threads N] INPUT.in\n"},
        CommandLineCase{"help", {"--help"}, 0, "Usage: qor [--threads N] INPUT.in\n", ""},
        CommandLineCase{"version", {"--version"}, 0, std::string("qor ") + VexaVersionText() + "\n", ""},
        CommandLineCase{"unknown_option", {"-v", "QOR.in"}, CONSOLE_EXIT_USAGE, "", "qor: unknown option '-v'\n"},
        CommandLineCase{"no_threads", {"--threads", "0", "QOR.in"}, CONSOLE_EXIT_USAGE, "",
                        "qor: option '--threads' needs a whole number from 1 to 4096, not '0'\n"},
        CommandLineCase{"missing_input_file", {"--", "nothing.in"}, QOR_EXIT_INPUT, "ERROR ON INPUT FILE [nothing.in]!", ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
