// The line printer against the C library: printf's text wherever no two
// numbers meet, one blank where a conversion's output would run into the
// number before it (in the same call, or what the stream or line already
// holds), never a blank for the format's own text.
#include "vexa/core/line_print.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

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

// The fixed columns of a file written for another program: printf's text
// exactly, numbers that fill their columns touching, also against what the
// stream holds; a line written through FilePrintf after them still keeps its
// numbers apart.
TEST_F(LinePrint, FixedColumnsAreWrittenAsPrintfWritesThemNumbersTouching) {
  struct Case {
    const char *fmt;
    short q[8];
  };
  const Case cases[] = {
      {"%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd", {178, 0, 0, 0, 177, 0, 0, 0}},
      {"%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd", {22, -10, 1, 0, 21, -10, 1, 0}},
      {"%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd", {999, -99, 999, -99, 999, 100, -10, 999}},
      {"%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd", {1000, 5, -100, 5, 1, 1, 1, 1}},  // wider than the columns: whole
  };
  for (const Case &c : cases) {
    FILE *fp = std::fopen(Path("c.txt").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fputs("12", fp);  // a number before the first column
    FileColumnsPrintf(fp, c.fmt, c.q[0], c.q[1], c.q[2], c.q[3], c.q[4], c.q[5], c.q[6], c.q[7]);
    FileColumnsPrintf(fp, "%3hd", c.q[0]);
    FilePrintf(fp, "%3hd\n", c.q[4]);
    std::fclose(fp);
    char want[200];
    std::snprintf(want, sizeof want, c.fmt, c.q[0], c.q[1], c.q[2], c.q[3], c.q[4], c.q[5], c.q[6], c.q[7]);
    char first[16], next[16];
    std::snprintf(first, sizeof first, "%3hd", c.q[0]);
    std::snprintf(next, sizeof next, "%3hd", c.q[4]);
    const bool touch = next[0] != ' ';
    EXPECT_EQ(Read("c.txt"), "12" + std::string(want) + first + (touch ? " " : "") + next + "\n") << want;
  }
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

// ---- the conversions the printer formats itself, against the C library ----

// The forms are built at run time: these take them without the compiler's
// format check.
std::string Ours(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s;
  EXPECT_TRUE(VLinePrintf(&s, fmt, ap)) << fmt;
  va_end(ap);
  return s;
}

std::string Theirs(const char *fmt, ...) {
  va_list ap, ap2;
  va_start(ap, fmt);
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  std::string s(n < 0 ? 0 : (size_t)n + 1, '\0');
  if (n >= 0) std::vsnprintf(&s[0], s.size(), fmt, ap2);
  s.resize(n < 0 ? 0 : (size_t)n);
  va_end(ap2);
  va_end(ap);
  return s;
}

std::wstring WOurs(const wchar_t *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::wstring s;
  EXPECT_TRUE(VLineWPrintf(&s, fmt, ap));
  va_end(ap);
  return s;
}

std::wstring WTheirs(const wchar_t *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vector<wchar_t> buf(4096);
  const int n = std::vswprintf(buf.data(), buf.size(), fmt, ap);
  va_end(ap);
  return std::wstring(buf.data(), n < 0 ? 0 : (size_t)n);
}

// Every combination of the flags the printer formats itself.
std::vector<std::string> FlagSets() {
  std::vector<std::string> sets;
  for (int m = 0; m < 16; ++m) {
    std::string f;
    if (m & 1) f += '-';
    if (m & 2) f += '+';
    if (m & 4) f += ' ';
    if (m & 8) f += '0';
    sets.push_back(f);
  }
  sets.push_back("0-");  // any order
  sets.push_back(" +");
  return sets;
}

// Doubles whose text is hard to get right: ties of every kind, the ends of
// the range, subnormals, signed zeros, values just below a power of ten.
std::vector<double> HardDoubles() {
  std::vector<double> v = {0.0,
                           -0.0,
                           0.125,  // "%.2f": a tie, to even
                           0.375,
                           -0.125,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           9.5,
                           0.05,
                           0.15,
                           0.25,
                           2.675,
                           4.35,
                           9.9999995,  // "%.6f"
                           99999.95,
                           999999.5,
                           0.95,
                           1e-5,
                           1e-4,
                           0.1,
                           1.0 / 3.0,
                           -2.0 / 3.0,
                           1e15,
                           1e16,
                           1e17,
                           1e22,
                           1e23,
                           123456789.0,
                           109634009422.5238,
                           1.0000005e-7,
                           std::nextafter(1.0, 0.0),
                           std::nextafter(10.0, 0.0),
                           1e-320,
                           5e-324,
                           -5e-324,
                           DBL_MIN,
                           DBL_MIN / 3.0,
                           DBL_MAX,
                           -DBL_MAX,
                           1e308,
                           HUGE_VAL,
                           -HUGE_VAL,
                           std::nan(""),
                           -std::nan("")};
  // Random values across 1e-320 .. 1e308 of both signs, and random bits.
  std::mt19937_64 g(20261216);
  std::uniform_int_distribution<int> decade(-320, 308);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int i = 0; i < 40; ++i) {
    const double x = mantissa(g) * std::pow(10.0, decade(g));
    v.push_back(i % 2 ? -x : x);
  }
  for (int i = 0; i < 20; ++i) {
    const uint64_t bits = g();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

TEST(LinePrintForms, FloatingConversionsAreWrittenAsPrintfWritesThem) {
  const std::vector<double> values = HardDoubles();
  const char *const widths[] = {"", "1", "9", "13", "40", "330"};
  std::vector<std::string> precisions = {"", ".30", ".60"};
  for (int p = 0; p <= 17; ++p) precisions.push_back("." + std::to_string(p));
  int failures = 0;
  for (const char conv : {'f', 'F', 'e', 'E', 'g', 'G'})
    for (const std::string &flags : FlagSets())
      for (const char *width : widths)
        for (const std::string &prec : precisions) {
          const std::string form = "%" + flags + width + prec + conv;
          for (double v : values) {
            const std::string want = Theirs(form.c_str(), v);
            const std::string got = Ours(form.c_str(), v);
            if (got != want && ++failures <= 20) ADD_FAILURE() << form << " of " << v << ": " << got << " != " << want;
          }
        }
  EXPECT_EQ(failures, 0);
}

TEST(LinePrintForms, ManyRandomDoublesInTheCommonForms) {
  std::mt19937_64 g(75);
  std::uniform_int_distribution<int> decade(-320, 308);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> cents(-100000, 100000);
  const char *const forms[] = {"%f", "%11.4lf", "%12.6e", "%.3e", "%g", "%.17g", "%15.6lf", "%.2f", "%-9.1f"};
  int failures = 0;
  for (int i = 0; i < 20000; ++i) {
    double v = mantissa(g) * std::pow(10.0, decade(g));
    if (i % 3 == 0) v = cents(g) / 8.0;  // exact ties at two and three decimals
    if (i % 2) v = -v;
    for (const char *form : forms) {
      const std::string want = Theirs(form, v);
      const std::string got = Ours(form, v);
      if (got != want && ++failures <= 20) ADD_FAILURE() << form << " of " << v << ": " << got << " != " << want;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Each integer length with its own argument type, values at its limits.
template <typename T>
void CheckIntegers(const char *length, char conv, const std::vector<T> &values, int *failures) {
  const char *const widths[] = {"", "1", "5", "25"};
  const char *const precisions[] = {"", ".0", ".1", ".5", ".22"};
  for (const std::string &flags : FlagSets())
    for (const char *width : widths)
      for (const char *prec : precisions) {
        const std::string form = "%" + flags + width + prec + length + conv;
        for (T v : values) {
          const std::string want = Theirs(form.c_str(), v);
          const std::string got = Ours(form.c_str(), v);
          if (got != want && ++*failures <= 20) ADD_FAILURE() << form << " of " << v << ": " << got << " != " << want;
        }
      }
}

TEST(LinePrintForms, IntegerConversionsAreWrittenAsPrintfWritesThem) {
  int failures = 0;
  // hh and h take an int and write it cut to their size, as printf does.
  const std::vector<int> ints = {0, 1, -1, 7, -42, 127, -128, 255, 32767, -32768, 65535, 70000, INT_MAX, INT_MIN};
  const std::vector<unsigned> uints = {0u, 1u, 255u, 256u, 65535u, 65536u, UINT_MAX};
  for (const char *len : {"hh", "h", ""}) {
    for (char conv : {'d', 'i'}) CheckIntegers(len, conv, ints, &failures);
    CheckIntegers(len, 'u', uints, &failures);
  }
  CheckIntegers<long>("l", 'd', {0L, -1L, LONG_MAX, LONG_MIN, 1234567890123L}, &failures);
  CheckIntegers<unsigned long>("l", 'u', {0UL, ULONG_MAX, 1234567890123UL}, &failures);
  CheckIntegers<long long>("ll", 'd', {0LL, LLONG_MAX, LLONG_MIN, -9LL}, &failures);
  CheckIntegers<unsigned long long>("ll", 'u', {0ULL, ULLONG_MAX}, &failures);
  CheckIntegers<intmax_t>("j", 'd', {INTMAX_MIN, INTMAX_MAX}, &failures);
  CheckIntegers<ssize_t>("z", 'd', {(ssize_t)-5, (ssize_t)SSIZE_MAX}, &failures);
  CheckIntegers<size_t>("z", 'u', {(size_t)0, SIZE_MAX}, &failures);
  CheckIntegers<ptrdiff_t>("t", 'd', {PTRDIFF_MIN, PTRDIFF_MAX}, &failures);
  EXPECT_EQ(failures, 0);
}

TEST(LinePrintForms, StarWidthsAndPrecisionsIncludingNegativeOnes) {
  // A negative '*' width is the '-' flag; a negative '*' precision is none.
  int failures = 0;
  for (const std::string &flags : FlagSets())
    for (int w : {-20, -1, 0, 7, 25})
      for (int p : {-3, 0, 4, 12}) {
        for (const char *conv : {"f", "e", "g"}) {
          const std::string form = "%" + flags + "*.*" + conv;
          for (double v : {0.0, -0.0, 2.5, -1234.5678, 6.02214076e23}) {
            const std::string want = Theirs(form.c_str(), w, p, v), got = Ours(form.c_str(), w, p, v);
            if (got != want && ++failures <= 20) ADD_FAILURE() << form << " " << w << " " << p << " " << v;
          }
        }
        for (const char *conv : {"d", "u"}) {
          const std::string form = "%" + flags + "*.*" + conv;
          for (int v : {0, 5, -77, INT_MIN}) {
            const std::string want = Theirs(form.c_str(), w, p, v), got = Ours(form.c_str(), w, p, v);
            if (got != want && ++failures <= 20) ADD_FAILURE() << form << " " << w << " " << p << " " << v;
          }
        }
      }
  EXPECT_EQ(failures, 0);
}

TEST(LinePrintForms, CharactersAndTexts) {
  int failures = 0;
  for (const std::string &flags : FlagSets())
    for (const char *width : {"", "1", "4", "30"}) {
      const std::string cform = "%" + flags + width + "c";
      for (int c : {(int)'a', (int)'0', (int)' ', 0, 200}) {
        const std::string want = Theirs(cform.c_str(), c), got = Ours(cform.c_str(), c);
        if (got != want && ++failures <= 20) ADD_FAILURE() << cform << " of " << c;
      }
      for (const char *prec : {"", ".0", ".3", ".40"}) {
        const std::string sform = "%" + flags + width + prec + "s";
        for (const char *t : {"", "abc", "a longer text of words", (const char *)nullptr}) {
          const std::string want = Theirs(sform.c_str(), t), got = Ours(sform.c_str(), t);
          if (got != want && ++failures <= 20) ADD_FAILURE() << sform << " of " << (t ? t : "null");
        }
      }
    }
  EXPECT_EQ(failures, 0);
}

TEST(LinePrintForms, FormsLeftToTheCLibraryAreItsText) {
  // Flags, lengths and letters the printer does not format itself.
  EXPECT_EQ(Ours("%#.0f|%#x|%#o|%'d", 3.0, 255u, 8u, 1234567), Theirs("%#.0f|%#x|%#o|%'d", 3.0, 255u, 8u, 1234567));
  EXPECT_EQ(Ours("%Lf|%La|%a|%10.3Le", 1.5L, 2.0L, 0.1, 3.25L), Theirs("%Lf|%La|%a|%10.3Le", 1.5L, 2.0L, 0.1, 3.25L));
  EXPECT_EQ(Ours("%08.3f|%-8f|%+f|% e", INFINITY, -INFINITY, NAN, -NAN),
            Theirs("%08.3f|%-8f|%+f|% e", INFINITY, -INFINITY, NAN, -NAN));
  EXPECT_EQ(Ours("%hhx|%llX|%5ls|%lc", 300u, ULLONG_MAX, L"ab", (wint_t)L'z'),
            Theirs("%hhx|%llX|%5ls|%lc", 300u, ULLONG_MAX, L"ab", (wint_t)L'z'));
}

TEST(LinePrintForms, WideFormsWriteTheSameNumbers) {
  int failures = 0;
  for (const std::string &flags : FlagSets())
    for (const char *width : {"", "12"})
      for (const char *prec : {"", ".0", ".4", ".17"})
        for (const char conv : {'f', 'e', 'G', 'd'}) {
          const std::string narrow = "%" + flags + width + prec + conv;
          const std::wstring form(narrow.begin(), narrow.end());
          for (double v : {0.0, -0.0, 0.125, -9.9999995, 1e-300, 6.02214076e23, DBL_MAX}) {
            std::wstring want, got;
            if (conv == 'd') {
              want = WTheirs(form.c_str(), (int)v), got = WOurs(form.c_str(), (int)v);
            } else {
              want = WTheirs(form.c_str(), v), got = WOurs(form.c_str(), v);
            }
            if (got != want && ++failures <= 20) ADD_FAILURE() << narrow << " of " << v;
          }
        }
  EXPECT_EQ(failures, 0);
}

TEST_F(LinePrint, AFormatBuiltInABufferIsReadAnewEachCall) {
  // The printer keeps the formats it has taken apart; a buffer that holds
  // another format on the next call, and more formats than it keeps, still
  // give printf's text.
  char form[32];
  std::string line;
  for (int w = 1; w <= 40; ++w) {
    std::snprintf(form, sizeof form, "%%%d.%df|", w, w % 7);
    line.clear();
    ASSERT_TRUE(LinePrintf(&line, form, 2.5));
    EXPECT_EQ(line, Theirs(form, 2.5)) << form;
  }
  std::snprintf(form, sizeof form, "%%1$d");  // positional: whole to the C library
  FILE *fp = std::fopen(Path("p.txt").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(FilePrintf(fp, form, 42), 2);
  std::snprintf(form, sizeof form, "%%d%%d");
  EXPECT_EQ(FilePrintf(fp, form, 4, 3), 4);  // "42" before it: " 4 3"
  std::fclose(fp);
  EXPECT_EQ(Read("p.txt"), "42 4 3");
}

TEST(LinePrintForms, ACallAsAThreadEndsAfterThePrinterHasFreedItsRecord) {
  // A thread's objects end in the reverse order of their making: one made
  // before the thread's first call ends after the printer's record of its
  // formats, and may still print.
  std::string got;
  std::thread worker([&got] {
    struct Late {
      std::string *out;
      ~Late() { LinePrintf(out, "%d|%.2f", 7, 2.5); }
    };
    thread_local Late late{&got};
    (void)late;
    std::string first;
    LinePrintf(&first, "%d", 1);
  });
  worker.join();
  EXPECT_EQ(got, "7|2.50");
}

TEST(LinePrintForms, AnotherDecimalPointIsTheCLibrarys) {
  // Where the numeric locale in force writes another decimal point, the
  // numbers are the C library's.
  locale_t other = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", (locale_t)0);
  if (other == (locale_t)0) other = newlocale(LC_NUMERIC_MASK, "fr_FR.UTF-8", (locale_t)0);
  if (other == (locale_t)0) GTEST_SKIP() << "no locale with a decimal comma here";
  const locale_t old = uselocale(other);
  const std::string want = Theirs("%.3f %e %g", 1.25, 2.5, 0.5), got = Ours("%.3f %e %g", 1.25, 2.5, 0.5);
  uselocale(old);
  freelocale(other);
  EXPECT_EQ(got, want);
  EXPECT_NE(want.find(','), std::string::npos);
}

}  // namespace
