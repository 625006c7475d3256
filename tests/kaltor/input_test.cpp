// The input-file token reader, the items, refused names, and the next input
// file read back.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "kaltor_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

FILE *from_text(const std::string &s)
{
    return fmemopen(const_cast<char *>(s.data()), s.size(), "r");
}

int fatal_code(const std::function<void()> &f)
{
    testing::internal::CaptureStderr();
    int code = -1;
    try {
        f();
    } catch (const KtFatal &e) {
        code = e.code;
    }
    testing::internal::GetCapturedStderr();
    return code;
}

} // namespace

TEST(KaltorInput, TokenReaderSkipsCommentsToTheEndOfTheirLine)
{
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
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        FILE *fp = from_text(text);
        EXPECT_EQ(read_input_item(fp, c.n), c.want) << c.text;
        fclose(fp);
    }
    std::string text = "# nothing but a comment\n";
    FILE *fp = from_text(text);
    EXPECT_EQ(fatal_code([&] { read_input_item(fp, 1); }), KT_EXIT_INPUT);
    fclose(fp);
}

TEST(KaltorInput, ItemsAreReadInOrderWithIntegerBases)
{
    KtWorkDir wd;
    KtInput in;
    in.jmax = 6;
    in.mmax = 2;
    in.origin = 123456.75;
    in.dm = 2;
    in.outname = "OUT";
    write_input("a.in", in);
    // Replace the J MAX line with octal and hexadecimal forms.
    std::string t = read_text("a.in");
    t.replace(t.find(" 6 2\n"), 5, " 010 0x3\n");
    FILE *fp = from_text(t);
    KALTORRUN r{};
    read_input(fp, r);
    fclose(fp);
    EXPECT_EQ(r.jmax, 8);
    EXPECT_EQ(r.mmax, 3);
    EXPECT_EQ(r.par[1], 3000.0);
    EXPECT_EQ(r.par[17], 896.0);
    EXPECT_EQ(r.par[29], 123456.75);
    EXPECT_EQ(r.dm, 2);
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
        {" 3 3\n", " 3 -0x80000001\n"}, // M max below int
        {" 3000 1000 900\n", " 3000 nan 900\n"},
        {" 3000 1000 900\n", " 3000 1000 -inf\n"},
        {" 3000 1000 900\n", " 1e999 1000 900\n"},
        {" 100000 0\n", " infinity 0\n"}, // origin
        {" 100000 0\n", " 100000 99999999999\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        std::string t = full;
        size_t at = t.find(c.from);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, strlen(c.from), c.to);
        FILE *fp = from_text(t);
        KALTORRUN r{};
        EXPECT_EQ(fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
        fclose(fp);
    }
}

TEST(KaltorInput, TruncatedFilesAndLongNamesAreRefused)
{
    KtWorkDir wd;
    KtInput in;
    write_input("a.in", in);
    std::string full = read_text("a.in");
    std::string cut = full.substr(0, full.find("# ASSIGNMENT FILE NAME"));
    KALTORRUN r{};
    FILE *fp = from_text(cut);
    EXPECT_EQ(fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
    fclose(fp);

    in.asnname = std::string(120, 'x');
    write_input("b.in", in);
    std::string longname = read_text("b.in");
    fp = from_text(longname);
    EXPECT_EQ(fatal_code([&] { read_input(fp, r); }), KT_EXIT_INPUT);
    fclose(fp);
}

TEST(KaltorInput, NextInputFileReadsBackExactly)
{
    KtWorkDir wd;
    for (int met : {0, 1, 2}) {
        KALTORRUN r{};
        r.jmax = 5; r.mmax = 4; r.updelta = 1; r.tm_met = met; r.dm = 1; r.trueint = 1; r.basis = 2;
        r.temperature = 1.2345678901; r.dksearch = 3; r.cutoff = 1.0 / 3.0; r.lsq_cutoff = 0.123456789;
        r.uncertainty = 0.0123456789; r.outname = "NEXT"; r.asnname = "x.asn"; r.fittype = 2;
        for (int i = 1; i <= 29; i++) {
            r.par[i] = 1000.0 / (i + 0.3) + i * 1e-7;
            r.fit[i] = i % 3 == 0;
        }
        r.tm0[1] = 1.0 / 7; r.tm0[2] = 33.3; r.tm0[3] = 44.4;
        for (int i = 1; i <= 6; i++) r.tilt[i] = 3.3 * i;
        r.dip[7] = 1234.5;
        r.spin[0][0] = 1; r.spin[0][1] = 3; r.spin[1][0] = 3; r.spin[1][1] = 1;
        write_next_input(r);
        FILE *fp = fopen("NEXT.in", "r");
        ASSERT_NE(fp, nullptr);
        KALTORRUN b{};
        read_input(fp, b);
        fclose(fp);
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 24, 25, 29}) EXPECT_EQ(b.par[i], r.par[i]) << i;
        for (int i = 15; i <= 17; i++) EXPECT_NEAR(b.par[i] + b.par[i - 14], r.par[i], 1e-12 * r.par[i]);
        for (int i = 1; i <= 29; i++)
            if (i < 12 || (i > 14 && i < 26) || i == 29) {
                EXPECT_EQ(b.fit[i], r.fit[i]) << i;
            }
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
            EXPECT_NEAR(b.dip[i], r.par[11 + i], 1e-9 * fabs(r.par[11 + i])) << "method " << met;
            EXPECT_NEAR(b.dip[3 + i], r.par[25 + i], 1e-9 * fabs(r.par[25 + i])) << "method " << met;
        }
    }
}
