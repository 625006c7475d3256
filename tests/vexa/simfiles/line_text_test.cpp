// The text reader of the line-list import: lines too long, CRLF, the
// last line without a line end, column form, number conversions and the
// label finder.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/line_text.h"

namespace {

struct Piece {
  std::string text;
  bool ended;
  bool too_long = false;
  bool operator==(const Piece &o) const { return text == o.text && ended == o.ended && too_long == o.too_long; }
};

std::vector<Piece> Pieces(const std::string &content) {
  FILE *fp = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), fp);
  std::rewind(fp);
  SimLineReader rd(fp);
  std::vector<Piece> out;
  SimTextLine line;
  while (rd.Next(&line)) out.push_back({std::string(line.text), line.ended, line.too_long});
  std::fclose(fp);
  return out;
}

// Readers of parts that begin at line starts: together they give the lines
// of the whole file, long lines, CRLF and the last line without an end
// included, for any place the parts are cut.
TEST(LineReader, PartsFromLineStartsGiveTheWholeFilesPieces) {
  std::string content;
  for (int k = 0; k < 60; k++)
    content += std::string((size_t)(k * 37) % 1200, (char)('a' + k % 26)) + (k % 7 == 3 ? "\r\n" : "\n");
  content += "\xc3\xa9 last";
  FILE *fp = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), fp);
  std::rewind(fp);
  const long long size = (long long)content.size();
  const std::vector<Piece> whole = Pieces(content);
  for (int parts : {1, 2, 5, 13}) {
    std::vector<Piece> got;
    long long begin = 0;
    for (int k = 1; k <= parts; k++) {
      long long end = k == parts ? size : SimLineStartFrom(fp, size * k / parts, size);
      ASSERT_TRUE(end == size || content[(size_t)end - 1] == '\n') << "cut at " << end;
      SimLineReader rd(fp, begin, end);
      SimTextLine line;
      while (rd.Next(&line)) got.push_back({std::string(line.text), line.ended, line.too_long});
      begin = end;
    }
    EXPECT_EQ(got, whole) << parts << " parts";
  }
  // A line start at the offset itself, inside a line, and none after it.
  EXPECT_EQ(SimLineStartFrom(fp, 0, size), 0);
  const long long second = (long long)content.find('\n') + 1;
  EXPECT_EQ(SimLineStartFrom(fp, second, size), second);
  EXPECT_EQ(SimLineStartFrom(fp, 1, size), second);
  EXPECT_EQ(SimLineStartFrom(fp, size - 2, size), size);
  // Readers by position leave the stream where it was.
  EXPECT_EQ(std::ftell(fp), 0);
  std::fclose(fp);
}

TEST(LineReader, LinesCrlfAndLastLineWithoutEnd) {
  std::vector<Piece> want = {{"a b", true}, {"", true}, {"c", true}, {"d\r", false}};
  EXPECT_EQ(Pieces("a b\r\n\nc\nd\r"), want);
  EXPECT_TRUE(Pieces("").empty());
}

// A line that does not fit the 498 characters of the line buffer (its line
// end included) comes once, as its first 498 characters marked too long, and
// the next line follows; no part of it passes for a line of its own, however
// long it is.
TEST(LineReader, LongLinesComeOnceMarkedTooLong) {
  std::string l497(497, 'x'), l498(498, 'y'), digits(200000, '7');
  for (size_t i = 0; i < digits.size(); i += 11) digits[i] = (char)('0' + i % 10);
  const std::string content = l497 + "\n" + l498 + "\r\n" + digits + "\nnext\n" + std::string(600, 'z');
  FILE *fp = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), fp);
  std::rewind(fp);
  SimLineReader rd(fp);
  struct Want {
    std::string text;
    bool ended, too_long;
  };
  const std::vector<Want> want = {{l497, true, false},
                                  {l498, true, true},
                                  {digits.substr(0, 498), true, true},
                                  {"next", true, false},
                                  {std::string(498, 'z'), false, true}};
  SimTextLine line;
  for (const Want &w : want) {
    ASSERT_TRUE(rd.Next(&line));
    EXPECT_EQ(std::string(line.text), w.text);
    EXPECT_EQ(line.ended, w.ended);
    EXPECT_EQ(line.too_long, w.too_long);
  }
  EXPECT_FALSE(rd.Next(&line));
  // 498 characters and the end of the file fit.
  EXPECT_EQ(Pieces(l498), (std::vector<Piece>{{l498, false}}));
  std::fclose(fp);
}

TEST(LineReader, LinesCountCharactersNotBytes) {
  // 497 two-byte characters fit (994 bytes); 600 do not, and come as 498.
  std::string fits, two;
  for (int i = 0; i < 497; i++) fits += "\xc3\xa9";
  for (int i = 0; i < 600; i++) two += "\xc3\xa9";
  std::vector<Piece> got = Pieces(fits + "\n" + two + "\nend\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].text.size(), 994u);
  EXPECT_EQ(got[1].text.size(), 996u);
  EXPECT_TRUE(got[1].ended);
  EXPECT_EQ(got[2].text, "end");
}

TEST(LineReader, ManyLinesAcrossBufferRefills) {
  std::string content;
  for (int i = 0; i < 20000; i++) content += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  std::vector<Piece> got = Pieces(content);
  ASSERT_EQ(got.size(), 20000u);
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ(got[(size_t)i].text, std::to_string(i));
}

TEST(LineText, ColumnsOfANonAsciiLine) {
  std::string store;
  std::string_view cols = SimColumns("\xc3\xa9" "ab\xe2\x82\xac" "c", &store);
  EXPECT_EQ(std::string(cols), "?ab?c");
  EXPECT_EQ(std::string(SimField(cols, 2, 2)), "ab");
  EXPECT_EQ(std::string(SimField(cols, 5, 3)), "c");
  EXPECT_TRUE(SimField(cols, 6, 3).empty());
  std::string_view plain = SimColumns("abc", &store);
  EXPECT_EQ(std::string(plain), "abc");
}

struct RealCase {
  const char *name, *text;
  bool ok;
  double value;
};

class ParseReal : public testing::TestWithParam<RealCase> {};

TEST_P(ParseReal, ReadsTheWholeFieldOrNothing) {
  const RealCase &c = GetParam();
  double v = -999.0;
  EXPECT_EQ(SimParseReal(c.text, &v), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(v, c.value) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ParseReal,
    testing::Values(RealCase{"Fixed", "  1000.288940", true, 1000.288940},
                    RealCase{"FortranNoLeadingZero", ".0693", true, 0.0693},
                    RealCase{"FortranNegative", "-.002700", true, -0.0027},
                    RealCase{"Exponent", " 2.345E-21", true, 2.345e-21},
                    RealCase{"LowerExponent", "1.5e+03", true, 1500.0},
                    RealCase{"Plus", "+12.5", true, 12.5},
                    RealCase{"ManyDigits", "0.12345678901234567890", true, 0.12345678901234567890},
                    RealCase{"Integer", "42", true, 42.0},
                    RealCase{"Blank", "     ", false, 0.0},
                    RealCase{"TrailingText", "1.5x", false, 0.0},
                    RealCase{"TwoNumbers", "1.5 2.5", false, 0.0},
                    RealCase{"FortranExponentWithoutE", "1.234-100", false, 0.0},
                    RealCase{"NotFinite", "inf", false, 0.0},
                    RealCase{"OnlyDot", ".", false, 0.0},
                    RealCase{"DoubleSign", "+-1", false, 0.0}),
    [](const testing::TestParamInfo<RealCase> &i) { return std::string(i.param.name); });

// The inline conversions against the library's correctly rounded ones, over
// decimals of the forms line lists print (F and E fields, 1 to 17 digits,
// exponents from -45 to 38).
TEST(LineText, ConversionsRoundLikeTheLibrary) {
  std::mt19937_64 rng(20);
  char text[64];
  for (int k = 0; k < 200000; k++) {
    const int digits = 1 + (int)(rng() % 17), point = (int)(rng() % (digits + 1));
    std::string mant;
    for (int d = 0; d < digits; d++) mant += (char)('0' + rng() % 10);
    mant.insert((size_t)point, ".");
    const int exp = (int)(rng() % 84) - 45;
    std::snprintf(text, sizeof text, k % 3 ? "%s%sE%+03d" : "%s%s", rng() % 2 ? "-" : " ", mant.c_str(), exp);
    const std::string bare = text[0] == ' ' ? text + 1 : text;
    double want_d = 0.0, got_d = 0.0;
    float want_f = 0.0f, got_f = 0.0f;
    std::from_chars_result rd = std::from_chars(bare.data(), bare.data() + bare.size(), want_d);
    std::from_chars_result rf = std::from_chars(bare.data(), bare.data() + bare.size(), want_f);
    if (rd.ec == std::errc()) {
      ASSERT_TRUE(SimParseReal(text, &got_d)) << text;
      ASSERT_EQ(got_d, want_d) << text;
    }
    if (rf.ec == std::errc()) {
      ASSERT_TRUE(SimParseFloat(text, &got_f)) << text;
      ASSERT_EQ(got_f, want_f) << text;
    }
  }
}

TEST(LineText, IntegersShortsAndWords) {
  long long v = 0;
  short s = 0;
  EXPECT_TRUE(SimParseLong(" 121", &v));
  EXPECT_EQ(v, 121);
  EXPECT_FALSE(SimParseLong(" 2A", &v));
  EXPECT_FALSE(SimParseLong("1.0", &v));
  EXPECT_TRUE(SimParseShort("-32768", &s));
  EXPECT_FALSE(SimParseShort("32768", &s));
  std::string_view rest = "a  12 x\t3.5";
  char c = 0;
  EXPECT_TRUE(SimWordLetter(&rest, &c));
  EXPECT_EQ(c, 'a');
  EXPECT_TRUE(SimWordShort(&rest, &s));
  EXPECT_EQ(s, 12);
  EXPECT_FALSE(SimWordShort(&rest, &s));  // "x" stays
  EXPECT_TRUE(SimWordLetter(&rest, &c));
  double d = 0.0;
  EXPECT_TRUE(SimWordReal(&rest, &d));
  EXPECT_EQ(d, 3.5);
  std::string_view two = "BT J'Ka'";
  EXPECT_FALSE(SimWordLetter(&two, &c));
  std::string_view utf = "\xc3\xa9 1";
  EXPECT_TRUE(SimWordLetter(&utf, &c));
  EXPECT_EQ((unsigned char)c, 0xc3);
}

TEST(LabelFinder, FindsTheNthLabelAndSkipsLines) {
  TempWorkDir dir;
  std::ofstream("list.txt") << "HEAD x\nSEC one\nh1\nd1\n\nSEC two\r\nh2\nd2\n";
  FILE *fp = std::fopen("list.txt", "rb");
  char buf[100];
  EXPECT_TRUE(SimFindLineLabel(fp, L"SEC", 1, 2));
  ASSERT_TRUE(std::fgets(buf, sizeof buf, fp));
  EXPECT_STREQ(buf, "d2\n");
  EXPECT_TRUE(SimFindLineLabel(fp, L"SEC", 0, 1));
  ASSERT_TRUE(std::fgets(buf, sizeof buf, fp));
  EXPECT_STREQ(buf, "h1\n");
  EXPECT_FALSE(SimFindLineLabel(fp, L"SEC", 0, 3));  // only two
  EXPECT_FALSE(SimFindLineLabel(fp, L"SEC", 3, 2));  // the file ends while skipping
  EXPECT_FALSE(SimFindLineLabel(fp, L"SE", 0, 1));   // whole words only
  std::fclose(fp);
}

} // namespace
