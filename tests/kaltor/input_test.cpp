// The input-file token reader, the items, refused names, and the next input
// file read back.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "kaltor_test_util.h"
#include "support/readback_values.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/rotor_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Wraps a string as a read-only stream on the string's own bytes, with no copy. The string must
// therefore outlive the FILE until fclose. The const_cast is only there because fmemopen takes a
// char pointer; mode "r" never writes through it.
FILE *from_text(const std::string &s)
{
    return fmemopen(const_cast<char *>(s.data()), s.size(), "r");
}

} // namespace

TEST(KaltorInput, TokenReaderSkipsCommentsToTheEndOfTheirLine)
{
    // text is fed to the reader, n is how many values to ask for, and want is the values joined by
    // single blanks; the last case expects n of 0 to return the next non-comment line whole, with
    // its '#' kept.
    struct Case {
        std::string text;
        int n;
        std::string want;
    } cases[] = {
        {"# J MAX AND M MAX\n 4 3\n", 2, "4 3"},
        {" 4 3 # two values, then a comment 9 9\n", 2, "4 3"},
        {" 4 # comment 5\n 6\n", 2, "4 6"},
        {"#a\n#b\n\n 7", 1, "7"},
        {"\r\n 1.5\t2.5\r\n 3.5\r\n", 3, "1.5 2.5 3.5"},
        {"# text\n NAME and # the rest\n 9\n", 0, "NAME and # the rest"},
    };
    for (const auto &c : cases) {
        // A local copy, so the buffer that fmemopen reads stays alive and unchanged until fclose
        // at the end of the iteration.
        std::string text = c.text;
        FILE *fp = from_text(text);
        KtInputFile in{fp};
        EXPECT_EQ(read_input_item(in, c.n), c.want) << c.text;
        fclose(fp);
    }
    // The line of each value, a byte-order mark passed over.
    std::string marked = "\xEF\xBB\xBF# J MAX AND M MAX\n 4\n # two\n 3\n";
    FILE *fp = from_text(marked);
    KtInputFile in{fp};
    EXPECT_EQ(read_input_item(in, 2), "4 3");
    EXPECT_EQ(in.lines, (std::vector<long>{2, 4}));
    fclose(fp);
    std::string text = "# nothing but a comment\n";
    fp = from_text(text);
    KtInputFile none{fp};
    // A file of comments alone holds no value, so asking for one ends in the fatal input error,
    // whose code kt_fatal_code reports.
    EXPECT_EQ(kt_fatal_code([&] { read_input_item(none, 1); }), KT_EXIT_INPUT);
    fclose(fp);
}

TEST(KaltorInput, ItemsAreReadInOrder)
{
    KtWorkDir wd;
    KtInput in;
    in.jmax = 6;
    in.mmax = 2;
    // 123456.75 is exact in binary, so the %.17g text write_input prints reads back equal and
    // EXPECT_EQ holds.
    in.origin = 123456.75;
    in.dm = 2;
    in.outname = "OUT";
    write_input("a.in", in);
    std::string t = read_text("a.in");
    // " 6 2\n" is 5 characters. The test expects a leading plus sign on J max to be read as the
    // decimal 6.
    t.replace(t.find(" 6 2\n"), 5, " +6 2\n");
    FILE *fp = from_text(t);
    KALTORRUN r{};
    read_input(fp, r);
    fclose(fp);
    EXPECT_EQ(r.jmax, 6);
    EXPECT_EQ(r.mmax, 2);
    // par[1] is the lower A (3000). par[17] is the upper C, 14 places after the lower C, and holds
    // the default 896 because updelta is 0.
    EXPECT_EQ(r.par[1], 3000.0);
    EXPECT_EQ(r.par[17], 896.0);
    EXPECT_EQ(r.par[29], 123456.75);
    EXPECT_EQ(r.dm, 2);
    // dip[7] holds the field strength line's value, the default 1000.
    EXPECT_EQ(r.dip[7], 1000.0);
    EXPECT_EQ(r.outname, "OUT");
    EXPECT_EQ(r.asnname, "kaltor.asn");
}

// A number that does not fit its type, NaN or infinity is refused with the
// input exit code; it is never converted.
TEST(KaltorInput, NumbersThatDoNotFitAreRefused)
{
    KtWorkDir wd;
    KtInput in;
    write_input("a.in", in);
    const std::string full = read_text("a.in");
    struct Case {
        const char *from, *to;
    } cases[] = {
        {" 3 3\n", " 3000000000 3\n"},  // J max beyond int
        {" 3 3\n", " 3 -2147483649\n"}, // M max below int
        {" 3000 1000 900\n", " 3000 nan 900\n"},
        {" 3000 1000 900\n", " 3000 1000 -inf\n"},
        {" 3000 1000 900\n", " 1e999 1000 900\n"},
        {" 100000 0\n", " infinity 0\n"}, // origin
        {" 100000 0\n", " 100000 99999999999\n"},
    };
    // Each case starts from the same default file and changes one text. 3000000000 is above
    // INT_MAX (2147483647) and -2147483649 is one below INT_MIN. 99999999999 sits in the origin's
    // fit-flag field, an int.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        std::string t = full;
        size_t at = t.find(c.from);
        // Stops the case if its from text is not in the file; otherwise the unchanged file would
        // be read and the case would test nothing.
        ASSERT_NE(at, std::string::npos);
        t.replace(at, strlen(c.from), c.to);
        FILE *fp = from_text(t);
        // A fresh record for every case, so nothing read by an earlier case carries over.
        KALTORRUN r{};
        EXPECT_EQ(kt_fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
        fclose(fp);
    }
}

// Every value as written and within the range the run computes with: the
// spellings the C conversions read as something else (hexadecimal, octal,
// "+-1", a non-zero value that becomes 0) and each value outside its range
// are refused, naming the line and the field; the values with a meaning of
// their own (a temperature, cut-off or Delta K search of 0, an upper state of
// differences, an origin of 0 that copies the lower state) are taken.
TEST(KaltorInput, SpellingsAndRangesOfTheItems)
{
    KtWorkDir wd;
    struct Case {
        const char *name;
        std::function<void(KtInput &)> set;  // the settings written
        const char *from, *to;               // then one text replaced (null: none)
        const char *refusal;                 // "" when the file is taken
    } cases[] = {
        {"hexadecimal_j_max", nullptr, " 3 3\n", " 0x3 3\n",
         "line 2: J MAX AND M MAX, field J MAX: the value 0x3 is not a whole number in decimal notation"},
        {"octal_j_max", nullptr, " 3 3\n", " 010 3\n", "field J MAX: the value 010 has a leading zero, which would make it octal"},
        {"zero_j_max", nullptr, " 3 3\n", " 0 0\n", ""},
        {"hexadecimal_constant", nullptr, " 3000 1000 900\n", " 0x1p12 1000 900\n",
         "line 4: LOWER STATE RIGID ROTOR CONSTANTS (A/B/C), field A: the value 0x1p12 is not a number in decimal notation"},
        {"plus_minus", nullptr, " 3000 1000 900\n", " +-1 1000 900\n", "field A: the value +-1 is not a number in decimal notation"},
        {"underflow_to_zero", nullptr, " 3000 1000 900\n", " 3000 1e-400 900\n",
         "field B: the value 1e-400 is not 0 but below the smallest double (it would be read as 0)"},
        {"overflow", nullptr, " 3000 1000 900\n", " 3000 1000 1e999\n", "field C: the value 1e999 is too large for a double"},
        {"negative_constant", [](KtInput &i) { i.lo_abc[0] = -3000; }, nullptr, nullptr,
         "field A: the value -3000 must be above 0"},
        {"zero_constant", [](KtInput &i) { i.lo_abc[2] = 0; }, nullptr, nullptr, "field C: the value 0 must be above 0"},
        {"fit_flag_2", [](KtInput &i) { i.lo_fit_p[1] = 2; }, nullptr, nullptr,
         "line 12: FIT ON|OFF 1|0, field PY: the flag 2 must be 0 or 1"},
        {"delta_switch_2", [](KtInput &i) { i.updelta = 2; }, nullptr, nullptr,
         "field ABS OR DELTA: the switch 2 must be 0 (absolute) or 1 (differences)"},
        {"upper_constant_zero", [](KtInput &i) { i.up_abc[1] = 0; }, nullptr, nullptr,
         "line 20: UPPER STATE RIGID ROTOR CONSTANTS (A/B/C), field B: the value 0 must be above 0"},
        {"upper_state_copied_at_origin_0", [](KtInput &i) { i.up_abc[1] = 0; i.origin = 0; }, nullptr, nullptr, ""},
        {"upper_differences", [](KtInput &i) { i.updelta = 1; i.up_abc[0] = -10; i.up_abc[1] = -5; i.up_abc[2] = -4; },
         nullptr, nullptr, ""},
        {"upper_difference_below_0", [](KtInput &i) { i.updelta = 1; i.up_abc[2] = -950; }, nullptr, nullptr,
         "field C: the upper constant -50 (lower plus difference) must be above 0"},
        {"method_3", [](KtInput &i) { i.tm_met = 3; }, nullptr, nullptr, "field METHOD: the method must be 0, 1 or 2, not 3"},
        {"direction_3", [](KtInput &i) { i.dm = 3; }, nullptr, nullptr, "field DIRECTION: delta M must be 0, 1 or 2 (both), not 3"},
        {"dipole_fit_flag_2", [](KtInput &i) { i.dipfit[4] = 2; }, nullptr, nullptr,
         "FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C, field B: the flag 2 must be 0 or 1"},
        {"true_intensities_2", [](KtInput &i) { i.trueint = 2; }, nullptr, nullptr,
         "field TRUE INTENSITIES: the flag 2 must be 0 or 1"},
        {"negative_temperature", [](KtInput &i) { i.temperature = -5; }, nullptr, nullptr,
         "ROTATIONAL TEMPERATURE (K), field TEMPERATURE: the value -5 must not be negative"},
        {"temperature_0", [](KtInput &i) { i.temperature = 0; }, nullptr, nullptr, ""},
        {"negative_spin_weight", nullptr, " 1 1 1 1\n", " 1 1 -1 1\n", "field OE: the value -1 must not be negative"},
        {"negative_delta_k_search", [](KtInput &i) { i.dksearch = -1; }, nullptr, nullptr,
         "field DELTA K SEARCH: the value -1 must not be negative"},
        {"delta_k_search_0", [](KtInput &i) { i.dksearch = 0; }, nullptr, nullptr, ""},
        {"cutoff_below_0_keeps_every_line", [](KtInput &i) { i.cutoff = -1; }, nullptr, nullptr, ""},
        {"negative_fit_cutoff", [](KtInput &i) { i.lsq_cutoff = -5; }, nullptr, nullptr,
         "field FIT CUTOFF: the value -5 must not be negative"},
        {"negative_uncertainty", [](KtInput &i) { i.uncertainty = -0.1; }, nullptr, nullptr,
         "field UNCERTAINTY: the value -0.1 must not be negative"},
        {"uncertainty_0", [](KtInput &i) { i.uncertainty = 0; }, nullptr, nullptr, ""},
        {"fitting_type_9", [](KtInput &i) { i.fittype = 9; }, nullptr, nullptr,
         "field FITTING TYPE: the fitting type must be 0 (predict), 1, 2 or 3, not 9"},
        {"fitting_type_3", [](KtInput &i) { i.fittype = 3; }, nullptr, nullptr, ""},
        {"output_name_with_a_blank", [](KtInput &i) { i.outname = "my run"; }, nullptr, nullptr,
         "OUTPUT FILE NAME: the output file name is one word without blanks: [my run] has more than one"},
        {"assignment_name_with_a_blank", [](KtInput &i) { i.asnname = "my lines.asn"; }, nullptr, nullptr,
         "ASSIGNMENT FILE NAME: the assignment file name is one word without blanks: [my lines.asn] has more than one"},
        {"names_followed_by_comments_and_crlf", [](KtInput &i) { i.outname = "run # the base\r"; i.asnname = "x.asn\t"; },
         nullptr, nullptr, ""},
    };
    // Either the settings or one replaced text make each case. For example,
    // upper_difference_below_0 has lower C 900 plus difference -950, which gives -50 and is
    // refused.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KtInput in;
        // set is null for cases that only replace text.
        if (c.set) c.set(in);
        // write_input puts each item's '#' line above its values, so values sit on even lines: J
        // MAX on 2, lower A/B/C on 4, lower PX/PY/PZ fit flags on 12, upper A/B/C on 20.
        write_input("a.in", in);
        std::string t = read_text("a.in");
        if (c.from) {
            size_t at = t.find(c.from);
            ASSERT_NE(at, std::string::npos);
            t.replace(at, strlen(c.from), c.to);
        }
        FILE *fp = from_text(t);
        KALTORRUN r{};
        std::string message;
        // The file name is passed so the message can name the file along with the line and field
        // the cases look for.
        int code = kt_fatal_code([&] { read_input(fp, r, "a.in"); }, &message);
        fclose(fp);
        if (*c.refusal) {
            EXPECT_EQ(code, KT_EXIT_INPUT);
            // The message need only contain the refusal text, so a case can give just the part it
            // checks, with or without the line prefix.
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        } else {
            // -1 means read_input returned without a fatal error; the captured message is shown if
            // it did not.
            EXPECT_EQ(code, -1) << message;
        }
    }
}

TEST(KaltorInput, TruncatedFilesAndLongNamesAreRefused)
{
    KtWorkDir wd;
    KtInput in;
    write_input("a.in", in);
    std::string full = read_text("a.in");
    // Cut just before the assignment name's comment line, so the assignment name and fitting type
    // are missing.
    std::string cut = full.substr(0, full.find("# ASSIGNMENT FILE NAME"));
    KALTORRUN r{};
    FILE *fp = from_text(cut);
    EXPECT_EQ(kt_fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
    fclose(fp);

    // The test expects a name of 120 characters to be refused with the input exit code.
    in.asnname = std::string(120, 'x');
    write_input("b.in", in);
    std::string longname = read_text("b.in");
    fp = from_text(longname);
    EXPECT_EQ(kt_fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
    fclose(fp);
}

TEST(KaltorInput, NextInputFileReadsBackExactly)
{
    KtWorkDir wd;
    // Each tm_met method writes and reads the dipole lines in its own form, so the round trip is
    // checked for all three.
    for (int met : {0, 1, 2}) {
        KALTORRUN r{};
        r.jmax = 5; r.mmax = 4; r.updelta = 1; r.tm_met = met; r.dm = 1; r.trueint = 1; r.basis = 2;
        r.temperature = 1.2345678901; r.dksearch = 3; r.cutoff = 1.0 / 3.0; r.lsq_cutoff = 0.123456789;
        r.uncertainty = 0.0123456789; r.outname = "NEXT"; r.asnname = "x.asn"; r.fittype = 2;
        for (int i = 1; i <= 29; i++) {
            // Values with long, non-round digits (e.g. 1000/1.3 + 1e-7 for i = 1), so any digits
            // lost in the written text would make the exact comparisons fail.
            r.par[i] = 1000.0 / (i + 0.3) + i * 1e-7;
            // Every third parameter is flagged for fitting, so both flag values are read back.
            r.fit[i] = i % 3 == 0;
        }
        r.tm0[1] = 1.0 / 7; r.tm0[2] = 33.3; r.tm0[3] = 44.4;
        for (int i = 1; i <= 6; i++) r.tilt[i] = 3.3 * i;
        r.dip[7] = 1234.5;
        r.spin[0][0] = 1; r.spin[0][1] = 3; r.spin[1][0] = 3; r.spin[1][1] = 1;
        // Writes NEXT.in, the output name plus ".in", which is opened next.
        write_next_input(r);
        FILE *fp = fopen("NEXT.in", "r");
        ASSERT_NE(fp, nullptr);
        KALTORRUN b{};
        read_input(fp, b);
        fclose(fp);
        // Compared exactly. 12 to 14 and 26 to 28 are checked through the dipole projection below,
        // and 15 to 17 through the differences.
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 24, 25, 29}) EXPECT_EQ(b.par[i], r.par[i]) << i;
        // With updelta 1, the read-back par[15..17] holds the upper A/B/C as differences from the
        // lower par[1..3]. Their sum must give the absolute value written, within a relative
        // 1e-12.
        for (int i = 15; i <= 17; i++) EXPECT_NEAR(b.par[i] + b.par[i - 14], r.par[i], 1e-12 * r.par[i]);
        for (int i = 1; i <= 29; i++)
            if (i < 12 || (i > 14 && i < 26) || i == 29) {
                EXPECT_EQ(b.fit[i], r.fit[i]) << i;
            }
        // The tm0 values written come back in tm.
        for (int i = 1; i <= 3; i++) EXPECT_EQ(b.tm[i], r.tm0[i]);
        for (int i = 1; i <= 6; i++) EXPECT_EQ(b.tilt[i], r.tilt[i]);
        EXPECT_EQ(b.tm_met, met);
        EXPECT_EQ(b.temperature, r.temperature);
        EXPECT_EQ(b.cutoff, r.cutoff);
        EXPECT_EQ(b.lsq_cutoff, r.lsq_cutoff);
        EXPECT_EQ(b.uncertainty, r.uncertainty);
        EXPECT_EQ(b.dip[7], r.dip[7]);
        EXPECT_EQ(b.spin[0][1], 3);
        // The dipole lines, read under their method line and projected again,
        // give the fitted components in MHz.
        dipole_projections(b.tm_met, b.dip, b.tilt);
        for (int i = 1; i <= 3; i++) {
            // The lower dipole's fitted components are par[12..14], matched to dip[1..3]; the
            // upper's are par[26..28], matched to dip[4..6].
            EXPECT_NEAR(b.dip[i], r.par[11 + i], 1e-9 * fabs(r.par[11 + i])) << "method " << met;
            EXPECT_NEAR(b.dip[3 + i], r.par[25 + i], 1e-9 * fabs(r.par[25 + i])) << "method " << met;
        }
    }
}

// The Stark input file vexa writes gives kaltor every number as its column
// holds it, whatever its size, within each item's range (the constants A, B,
// C above 0, the temperature, fit cutoff and uncertainty not below 0): the
// constants in ten decimals of the exponent, the angles, dipoles, field,
// temperature and levels in six decimals (printf's text of the column read
// back), the intensity cutoff within a relative 1e-6 and never 0.
TEST(KaltorInput, FilesVexaWritesReadBackInTheirColumns)
{
    KtWorkDir wd;
    // A copy of the global record, so each value starts from the same settings.
    const QORDEF start = Qor;
    for (double v : ReadBackValues()) {
        SCOPED_TRACE(v);
        QORDEF q = start;
        q.Stark_Stat = 1;
        q.J_Max = 3;
        q.DM_J_Span = 1;
        // For example, v = -2 gives above0 = 0.5 and not_negative = 2. The constants must be above
        // 0, and the temperature, cutoff and uncertainty must not be negative.
        const double above0 = v > 0.0 ? v : 0.5, not_negative = std::fabs(v);
        for (int st = 0; st < 2; ++st) {
            // A = 3, B = 2, C = 1 times above0, keeping A >= B >= C.
            q.RC_Prm[st][QOR_A] = 3.0 * above0;
            q.RC_Prm[st][QOR_B] = 2.0 * above0;
            q.RC_Prm[st][QOR_C] = above0;
            for (int k : {QOR_PX, QOR_PY, QOR_PZ, QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ, QOR_PXPZ, QOR_PXPY, QOR_PYPZ})
                q.RC_Prm[st][k] = v;
            q.AR_Phi_DC[st] = q.AR_The_DC[st] = q.AR_Chi_DC[st] = v;
        }
        q.RC_Prm[1][QOR_ORI] = v == 0.0 ? 1.0 : v;  // an origin of 0 is the one-state model
        q.TDM_Method = 0;                           // magnitude and two angles
        q.TDM_Ang[0] = not_negative;
        q.TDM_Ang[1] = q.TDM_Ang[2] = v;
        q.DM_Field = v;
        q.RTemp[0] = not_negative;
        q.Itn_Cut = v;
        q.Lsf_RejLvl = not_negative;
        q.Lsf_LPU = not_negative;
        // One-word names, since the reader refuses names with blanks.
        RotorSetText(q.Base_TFlnm, "WHOLE");
        RotorSetText(q.Asn_TFlnm, "whole.asn");
        ASSERT_TRUE(KaltorWriteInputPrm(&q, L"whole.in"));
        FILE *fp = fopen("whole.in", "r");
        ASSERT_NE(fp, nullptr);
        KALTORRUN r{};
        std::string message;
        const int code = kt_fatal_code([&] { read_input(fp, r, "whole.in"); }, &message);
        fclose(fp);
        // On failure, the written file is printed with the message to show which column was
        // refused.
        ASSERT_EQ(code, -1) << message << read_text("whole.in");
        for (int st = 0; st < 2; ++st) {
            // The upper state's parameters lie 14 places after the lower state's, so par[15..28]
            // mirrors par[1..14].
            const int o = 14 * st;
            EXPECT_EQ(r.par[o + 1], FixedColumnValue("%.10le", 3.0 * above0));
            EXPECT_EQ(r.par[o + 2], FixedColumnValue("%.10le", 2.0 * above0));
            EXPECT_EQ(r.par[o + 3], FixedColumnValue("%.10le", above0));
            for (int i = 4; i <= 11; i++) EXPECT_EQ(r.par[o + i], FixedColumnValue("%.10le", v)) << st << " " << i;
            for (int i = 1; i <= 3; i++) {
                // tilt and dip_read hold three values per state: 1 to 3 for the lower and 4 to 6
                // for the upper.
                EXPECT_EQ(r.tilt[3 * st + i], FixedColumnValue("%lf", v));
                EXPECT_EQ(r.dip_read[3 * st + i], FixedColumnValue("%lf", v));
            }
        }
        // The origin is the upper state's only and is written with fifteen decimals.
        EXPECT_EQ(r.par[29], FixedColumnValue("%.15le", q.RC_Prm[1][QOR_ORI]));
        EXPECT_EQ(r.tm[1], FixedColumnValue("%lf", not_negative));
        EXPECT_EQ(r.tm[2], FixedColumnValue("%lf", v));
        EXPECT_EQ(r.tm[3], FixedColumnValue("%lf", v));
        EXPECT_EQ(r.dip[7], FixedColumnValue("%lf", v));
        EXPECT_EQ(r.temperature, FixedColumnValue("%lf", not_negative));
        EXPECT_TRUE(DecadeClose(r.cutoff, v));
        EXPECT_EQ(r.lsq_cutoff, FixedColumnValue("%lf", not_negative));
        EXPECT_EQ(r.uncertainty, FixedColumnValue("%lf", not_negative));
    }
}
