// The line printer against the C library: printf's text wherever no two
// numbers meet, one blank where a conversion's output would run into the
// number before it (in the same call, or what the stream or line already
// holds), never a blank for the format's own text.
#include "vexa/core/line_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"
#include "vexa/core/text.h"

namespace {

// One line through FilePrintf into a fresh file.
class LinePrint : public ::testing::Test {
 protected:
  ScratchDir dir_;
  std::string Path(const char *name) const { return (dir_.Path() / name).string(); }
  std::string Read(const char *name) const { return TestFiles::ReadText(dir_.Path() / name); }
};

std::string Printf(const char *fmt, double a, double b) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

TEST_F(LinePrint, FormatsWhereNoNumbersMeetAreWrittenAsPrintfWritesThem) {
  // printf is the oracle: formats with text or blanks between their
  // conversions, over values of every size and sign.
  const char *const forms[] = {"%15.6lf %15.6lf\n", "%12.6e|%12.6e\n", "A=%lf B=%lf", "%-10.3f %10.3f;",
                               "%.8e x %.8e",        "[%g][%g]",        "%+.3f, %+.3f", "  %11.4lf %11.4lf"};
  const double values[] = {0.0, 1e-30, -1e-30, 0.5, -2.25, 1e7, 1e30, -1e30, 109634009422.5238, 1.0 / 3.0};
  for (const char *form : forms) {
    for (double a : values) {
      const std::string name = "f.txt";
      FILE *fp = std::fopen(Path("f.txt").c_str(), "wb");
      ASSERT_NE(fp, nullptr);
      FilePrintf(fp, form, a, -a / 7.0);
      std::fclose(fp);
      EXPECT_EQ(Read("f.txt"), Printf(form, a, -a / 7.0)) << form << " " << a;
      std::string line = "x";
      ASSERT_TRUE(LinePrintf(&line, form, a, -a / 7.0));
      EXPECT_EQ(line, "x" + Printf(form, a, -a / 7.0)) << form << " " << a;
    }
  }
}

TEST_F(LinePrint, AdjacentConversionsGetOneBlankWhereTheirNumbersWouldTouch) {
  struct Case {
    const char *what;
    std::string got, want;
  };
  auto line = [](const char *fmt, auto... a) {
    std::string s;
    EXPECT_TRUE(LinePrintf(&s, fmt, a...));
    return s;
  };
  const Case cases[] = {
      {"wide fixed columns", line("%15.3f%15.3f", 1e12, 2.0), "1000000000000.000          2.000"},
      {"a negative after a number", line("%d%d", 1, -2), "1 -2"},
      {"a plus sign", line("%d%+d", 7, 3), "7 +3"},
      {"a point after a point", line("%.0f%s", 3.0, ".5"), "3 .5"},  // "%.0f" of 3 is "3": a digit
      {"an ending point", line("%#.0f%d", 3.0, 4), "3. 4"},
      {"exponent then fixed", line("%.3e%.2f", 1.5, 2.0), "1.500e+00 2.00"},
      {"a text of a number then a number", line("%s%17.4f", "1.1432543e-01", 109634009422.5238),
       "1.1432543e-01 109634009422.5238"},
      {"a column that holds its value", line("%6.2f%6.2f", 1.5, 2.5), "  1.50  2.50"},
      {"a padded right column", line("%-6.2f%6.2f", 1.5, 2.5), "1.50    2.50"},
      {"left column filled", line("%-4.2f%-4.2f|", 12.5, 3.5), "12.50 3.50|"},
      {"a blank-flag number", line("%d% d", 5, 6), "5 6"},
      {"a word between", line("%d%s%d", 5, "x", 6), "5x6"},
      {"an empty text between", line("%d%s%d", 5, "", 6), "5 6"},
      {"a text ending in a letter", line("%s%d", "abc", 6), "abc6"},
      {"infinity ends in a letter", line("%f%f", INFINITY, 1.0), "inf1.000000"},
      {"the format's own point", line("%d.%02d", 3, 7), "3.07"},
      {"the format's own digits", line("%d1%d", 3, 7), "317"},
      {"a percent between", line("%d%%%d", 5, 6), "5%6"},
      {"star width and precision", line("%*.*f%*d", 4, 1, 12.25, 2, 345), "12.2 345"},
      {"integers of a matrix row", line("%3d%3d%3d", 1, 200, 3000), "  1 200 3000"},
      {"long and size", line("%ld%zu", 12L, (size_t)34), "12 34"},
      {"a character", line("%d%c", 5, '6'), "5 6"},
      {"long double", line("%Lf%Lf", 1.5L, 2.5L), "1.500000 2.500000"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(LinePrint, PercentNCountsTheBlanksWritten) {
  std::string s;
  int n = -1;
  ASSERT_TRUE(LinePrintf(&s, "%d%d%n|", 12, 34, &n));
  EXPECT_EQ(s, "12 34|");
  EXPECT_EQ(n, 5);
}

TEST_F(LinePrint, TheFirstConversionIsKeptApartFromWhatTheLineOrStreamHolds) {
  // A line built in pieces, and a matrix row written a number per call.
  std::string line = "J=12";
  ASSERT_TRUE(LinePrintf(&line, "%6.2f", 123.45));
  ASSERT_TRUE(LinePrintf(&line, "%6.2f", -1.5));
  ASSERT_TRUE(LinePrintf(&line, " %d", 3));
  EXPECT_EQ(line, "J=12 123.45 -1.50 3");

  FILE *fp = std::fopen(Path("row.txt").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  FilePrintf(fp, "%6.2lf", 123.45);  // a fresh stream: nothing before it
  FilePrintf(fp, "%6.2lf", 678.9);
  std::fputs("x", fp);
  FilePrintf(fp, "%6.2lf", 100.0);  // after a letter: as printf
  std::fputs("\n", fp);
  FilePrintf(fp, "%d", 5);
  std::fflush(fp);  // the buffer empties: the record of the last call serves
  FilePrintf(fp, "%d", 6);
  FilePrintf(fp, "%s", "text");  // a conversion of text that starts with a letter
  FilePrintf(fp, "%d\n", 7);
  std::fclose(fp);
  EXPECT_EQ(Read("row.txt"), "123.45 678.90x100.00\n5 6text7\n");
}

TEST_F(LinePrint, ALineFromAnotherFileIsKeptApartFromTheNextNumber) {
  // The prefix of a line read from another file ends in a digit; the next
  // number is a large frequency.
  FILE *fp = std::fopen(Path("d.txt").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fputs("    3 2 1  1.1432543e-01", fp);
  FilePrintf(fp, "%17.4f\n", 109634009422.5238);
  std::fclose(fp);
  EXPECT_EQ(Read("d.txt"), "    3 2 1  1.1432543e-01 109634009422.5238\n");
}

TEST_F(LinePrint, AStreamOpenedAtTheAddressOfAClosedOneStartsFresh) {
  for (int round = 0; round < 4; ++round) {
    FILE *fp = std::fopen(Path("a.txt").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    FilePrintf(fp, "%d", 5);
    std::fflush(fp);
    std::fclose(fp);
    fp = std::fopen(Path("b.txt").c_str(), "wb");  // often the same FILE
    ASSERT_NE(fp, nullptr);
    FilePrintf(fp, "%d", 6);
    std::fclose(fp);
    EXPECT_EQ(Read("b.txt"), "6");
  }
}

TEST_F(LinePrint, BigTextsAreWrittenWhole) {
  const std::string big(5000, '7');
  FILE *fp = std::fopen(Path("big.txt").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(FilePrintf(fp, "%s%s", big.c_str(), big.c_str()), 10001);
  char tail[400];
  std::snprintf(tail, sizeof tail, " %.1f\n", 1e300);
  EXPECT_EQ(FilePrintf(fp, "%.1f\n", 1e300), (int)std::string(tail).size());
  std::fclose(fp);
  EXPECT_EQ(Read("big.txt"), big + " " + big + tail);
}

TEST_F(LinePrint, WideTextsFollowTheSameRule) {
  FILE *fp = std::fopen(Path("w.txt").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(TStrFilePrintf(fp, L"%d%ls", 5, L"7"));
  EXPECT_TRUE(TStrFilePrintf(fp, L"%.2lf\n", 1.5));  // follows the 7 of the call before
  EXPECT_TRUE(TStrFilePrintf(fp, L"\u00c5=%d.%02d %ls\n", 3, 7, L"\u00e9"));
  const std::wstring long_text(3000, L'a');
  EXPECT_TRUE(TStrFilePrintf(fp, L"%ls\n", long_text.c_str()));
  std::fclose(fp);
  EXPECT_EQ(Read("w.txt"), "5 7 1.50\n\xc3\x85=3.07 \xc3\xa9\n" + std::string(3000, 'a') + "\n");

  std::wstring line = L"12";
  ASSERT_TRUE(LineWPrintf(&line, L"%d%ls", 3, L"4"));
  EXPECT_EQ(line, L"12 3 4");
}

}  // namespace
