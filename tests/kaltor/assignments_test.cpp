// The assignment file as kaltor reads it: each value as written and within
// its range, and the files vexa's "WRT" writes for a Stark set read back.
#include "kaltor/kaltor.h"
#include "kaltor_test_util.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "support/readback_values.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The assignments kaltor reads from `text`; the exit code of its refusal
// (-1: none) and its message.
std::vector<KTASSIGNMENT> asn_read(const std::string &text, int *code, std::string *message)
{
    std::ofstream("t.asn", std::ios::binary) << text;
    std::vector<KTASSIGNMENT> out;
    *code = kt_fatal_code([&] { kt_read_assignments("t.asn", out); }, message);
    return out;
}

} // namespace

// Every value read as written: J, Ka, Kc whole numbers in decimal notation
// naming a level, M a whole value from -J to J (3 or 3.0), the frequency
// finite. A spelling that another reader takes for something else
// (hexadecimal, octal, a second sign, a non-zero value that becomes 0), a
// fraction of M that would be cut to another M, a label of no level, a line
// that ends early or a word are refused with exit 3 naming the line and the
// field. Blank lines, the "//" of a JKK file's end, a byte-order mark and the
// uncertainty after the frequency hold nothing to read.
TEST(KaltorAssignments, SpellingsAndRangesOfTheValues)
{
    KtWorkDir wd;
    const std::string good = " A   2   1   2    1.0     1   1   1    0.0      12345.6789          0.0500\n";
    struct Case {
        const char *name;
        std::string text;
        const char *refusal; // "" when the file is taken
        size_t taken;        // then the assignments read, the first one `good`'s values
    } cases[] = {
        {"as_vexa_writes_it", good, "", 1},
        {"m_whole_and_crlf", "  2 1 2 1 1 1 1 0 12345.6789\r\n", "", 1},
        {"blank_and_separator_lines", "\n  \n" + good + "//\n", "", 1},
        {"byte_order_mark", "\xEF\xBB\xBF" + good, "", 1},
        {"last_line_without_line_end", good + "  2 1 2 1 1 1 1 0 100.0", "", 2},
        {"negative_m", good + "  2 1 2 -2 1 1 1 -1 100.0\n", "", 2},
        {"hexadecimal_j", good + "  0x2 1 2 1 1 1 1 0 100.0\n",
         "assignment file t.asn line 2, field upper J: the value 0x2 is not a whole number in decimal notation"},
        {"octal_j", good + "  2 1 2 1 01 1 1 0 100.0\n", "line 2, field lower J: the value 01 has a leading zero"},
        {"hexadecimal_frequency", good + "  2 1 2 1 1 1 1 0 0x1p12\n",
         "line 2, field frequency: the value 0x1p12 is not a number in decimal notation"},
        {"plus_minus_m", good + "  2 1 2 +-1 1 1 1 0 100.0\n",
         "line 2, field upper M: the value +-1 is not a number in decimal notation"},
        {"underflow_frequency", good + "  2 1 2 1 1 1 1 0 1e-400\n",
         "field frequency: the value 1e-400 is not 0 but below the smallest double"},
        {"nan_frequency", good + "  2 1 2 1 1 1 1 0 nan\n", "field frequency: the value nan is not finite"},
        {"fraction_of_m", good + "  2 1 2 1.5 1 1 1 0 100.0\n",
         "field upper M: the value 1.5 is no M of a level (a whole number from -J to J)"},
        {"huge_m", good + "  2 1 2 1e300 1 1 1 0 100.0\n", "field upper M: the value 1e300 is no M of a level"},
        {"m_beyond_j", good + "  2 1 2 1 1 1 1 2 100.0\n", "line 2, field lower M: M 2 is beyond J 1"},
        {"fraction_of_j", good + "  2.0 1 2 1 1 1 1 0 100.0\n",
         "field upper J: the value 2.0 is not a whole number in decimal notation"},
        {"label_of_no_level", good + "  2 2 2 1 1 1 1 0 100.0\n",
         "line 2, upper J Ka Kc: 2 2 2 name no level (Ka and Kc from 0 to J, Ka + Kc = J or J + 1)"},
        {"negative_j", good + "  2 1 2 1 -1 0 0 0 100.0\n", "lower J Ka Kc: -1 0 0 name no level"},
        {"line_ends_early", good + "  2 1 2 1\n", "line 2, field lower J: the line ends before it"},
        // the JKK kind of qor: its frequency would be read as a label
        {"jkk_line", " A   2   1   2     1   1   1       12345.6789          0.0500\n//\n",
         "line 1, field lower Kc: the value 12345.6789 is not a whole number in decimal notation"},
        {"header_line", "  J Ka Kc M\n" + good, "line 1, field upper J: the value J is not a whole number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int code;
        std::string message;
        std::vector<KTASSIGNMENT> out = asn_read(c.text, &code, &message);
        if (*c.refusal) {
            EXPECT_EQ(code, KT_EXIT_INPUT);
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
            continue;
        }
        EXPECT_EQ(code, -1) << message;
        ASSERT_EQ(out.size(), c.taken);
        const int lbl[8] = {2, 1, 2, 1, 1, 1, 1, 0};
        for (int k = 0; k < 8; k++) EXPECT_EQ(out[0].lbl[k], lbl[k]) << k;
        EXPECT_EQ(out[0].freq, 12345.6789);
    }
}

// The file vexa's "WRT" writes for a Stark set (the FJKK kind: labels, M as
// "%7.1f", frequency and uncertainty) is read with every label, M and
// frequency, also with the absolute frequencies the offset question adds.
TEST(KaltorAssignments, FilesVexaWritesReadBack)
{
    struct Line {
        short qn[6];
        float m[2];
        double obs;
    };
    const Line lines[] = {
        {{1, 0, 1, 0, 0, 0}, {0.0f, 0.0f}, 9123.4567}, {{2, 1, 2, 1, 1, 1}, {1.0f, 1.0f}, 12345.6789},
        {{3, 3, 0, 2, 2, 1}, {3.0f, 2.0f}, 98765.0001}, {{8, 4, 5, 8, 3, 6}, {-2.0f, -1.0f}, 20000.5},
    };
    const LONG n = (LONG)(sizeof lines / sizeof lines[0]);
    for (double offset : {0.0, 7.25e9}) {
        SCOPED_TRACE(offset);
        TempWorkDir dir;
        ResetSets();
        BuildSet(0, n + 1, OPT_FM, L"Stark");
        for (LONG i = 0; i < n; ++i) {
            for (int k = 0; k < 6; ++k) Sim.FI_Jkk_Lbl[0][6 * i + k] = lines[i].qn[k];
            Sim.FI_FM_Lbl[0][2 * i] = lines[i].m[0];
            Sim.FI_FM_Lbl[0][2 * i + 1] = lines[i].m[1];
            Sim.FI_Exp_Erg[0][i] = lines[i].obs;
            Sim.FI_Exp_Unc[0][i] = 0.05f;
        }
        Sim.FI_Exp_Erg[0][n] = 0.0; // not assigned: not written
        ASSERT_TRUE(WriteAsnAsWrt(0, L"Stark.asn", offset));

        std::vector<KTASSIGNMENT> out;
        std::string message;
        ASSERT_EQ(kt_fatal_code([&] { EXPECT_TRUE(kt_read_assignments("Stark.asn", out)); }, &message), -1)
            << message;
        ASSERT_EQ(out.size(), (size_t)n);
        for (LONG i = 0; i < n; ++i) {
            const Line &l = lines[i];
            const int lbl[8] = {l.qn[0], l.qn[1], l.qn[2], (int)l.m[0], l.qn[3], l.qn[4], l.qn[5], (int)l.m[1]};
            for (int k = 0; k < 8; k++) EXPECT_EQ(out[i].lbl[k], lbl[k]) << i << " " << k;
            // written with four decimals
            EXPECT_NEAR(out[i].freq, l.obs + offset, 5e-5) << i;
        }
        ResetSets();
    }
}

// Every frequency of the file vexa writes comes back as its column of four
// decimals holds it ("%15.4lf", printf the oracle), whatever its size.
TEST(KaltorAssignments, FrequenciesVexaWritesComeBackAsTheirColumnHoldsThem)
{
    TempWorkDir dir;
    ResetSets();
    std::vector<double> values;
    for (double v : ReadBackValues())
        if (v != 0.0) values.push_back(v);  // 0: not assigned
    const LONG n = (LONG)values.size();
    BuildSet(0, n, OPT_FM, L"Stark");
    for (LONG i = 0; i < n; ++i) {
        const short qn[6] = {(short)(i + 1), 0, (short)(i + 1), (short)i, 0, (short)i};
        for (int k = 0; k < 6; ++k) Sim.FI_Jkk_Lbl[0][6 * i + k] = qn[k];
        Sim.FI_FM_Lbl[0][2 * i] = 0.0f;
        Sim.FI_FM_Lbl[0][2 * i + 1] = 0.0f;
        Sim.FI_Exp_Erg[0][i] = values[(size_t)i];
        Sim.FI_Exp_Unc[0][i] = 0.05f;
    }
    ASSERT_TRUE(WriteAsnAsWrt(0, L"Whole.asn", 0.0));
    std::vector<KTASSIGNMENT> out;
    std::string message;
    ASSERT_EQ(kt_fatal_code([&] { EXPECT_TRUE(kt_read_assignments("Whole.asn", out)); }, &message), -1) << message;
    ASSERT_EQ(out.size(), (size_t)n);
    for (LONG i = 0; i < n; ++i) {
        EXPECT_EQ(out[i].lbl[0], i + 1);
        EXPECT_EQ(out[i].freq, FixedColumnValue("%15.4lf", values[(size_t)i])) << i;
    }
    ResetSets();
}
