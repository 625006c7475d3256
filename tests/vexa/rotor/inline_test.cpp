// The token reader: comment handling, counts, the rest-of-line form, the
// line-skipping form, CRLF, and over-long input that must not overflow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "rotor_test_util.h"
#include "vexa/rotor/inline.h"

namespace {

// A stream over a text (tmpfile based).
FILE *Stream(const std::string &text) {
  // The stream is rewound after writing so the reader starts at the first byte, and fclose later
  // removes the temporary file.
  FILE *fp = tmpfile();
  fwrite(text.data(), 1, text.size(), fp);
  rewind(fp);
  return fp;
}

// Reads n values into a fresh string, with no end-of-file flag.
std::string Read(FILE *fp, short n) {
  std::string s;
  InLineUtf8(fp, s, n, nullptr);
  return s;
}

// arg_no is the count passed to the reader; 0 selects the rest-of-line form, which keeps the
// line's newline.
struct InLineCase {
  const char *name;
  const char *text;
  short arg_no;
  const char *expect;
};

TEST(InLine, TableOfForms) {
  const InLineCase cases[] = {
      {"comment line form 0", "# COMMENT LINE:\n  NO COMMENT\n", 0, "NO COMMENT\n"},
      {"only comments", "# a\n#b c\n   # d\n", 3, ""},
      {"mid-line comment", "1 2 # 3 4\n5\n", 3, "1 2 5"},
      {"hash inside token is a value", "a#b c\n", 2, "a#b c"},
      {"words between hashes", "### WORDS ### 7\n8 9\n", 2, "8 9"},
      {"packed", "1 2 3\n", 3, "1 2 3"},
      {"split over lines", "1\n  2\n\t3\n", 3, "1 2 3"},
      {"crlf", "# c\r\n1\r\n2 3\r\n", 3, "1 2 3"},
      {"crlf rest of line", "  NO COMMENT\r\nX\r\n", 0, "NO COMMENT\n"},
      {"form 0 keeps leading blanks of the rest", "A   b  c\n", 0, "A   b  c\n"},
      {"short at end of file", "1 2", 3, "1 2"},
  };
  for (const auto &c : cases) {
    FILE *fp = Stream(c.text);
    EXPECT_EQ(Read(fp, c.arg_no), c.expect) << c.name;
    fclose(fp);
  }
}

// With -2 the reader first drops the rest of the current line (" 2 3") and the comment line, so it
// gives "4 5". The next read of 2 continues mid-line and crosses into the next one, giving "6 7".
TEST(InLine, NegativeCountSkipsRestOfLine) {
  FILE *fp = Stream("1 2 3\n# c\n4 5 6\n7 8\n");
  EXPECT_EQ(Read(fp, 1), "1");
  EXPECT_EQ(Read(fp, -2), "4 5");
  EXPECT_EQ(Read(fp, 2), "6 7");
  fclose(fp);
}

// The flag stays false while a value is found and turns true only on the read past the end, which
// leaves the string empty.
TEST(InLine, EndOfFileIsReported) {
  FILE *fp = Stream("1\n");
  std::string s;
  BOOL eof = FALSE;
  InLineUtf8(fp, s, 1, &eof);
  EXPECT_FALSE(eof);
  InLineUtf8(fp, s, 1, &eof);
  EXPECT_TRUE(eof);
  EXPECT_EQ(s, "");
  fclose(fp);
}

TEST(InLine, OverlongTokenIsLeftOutAndStreamStaysAligned) {
  std::string big(800, 'x');
  FILE *fp = Stream("1 " + big + " 2\n3\n");
  std::string s = Read(fp, 3);
  EXPECT_EQ(s, "1 2");  // the scan of three values then fails
  EXPECT_EQ(Read(fp, 1), "3");
  fclose(fp);

  // Joined result beyond the buffer: nothing past it, later values intact.
  std::string t;
  // Sixty 20-letter tokens, each followed by a blank, make 1260 bytes on one line.
  for (int i = 0; i < 60; ++i) t += std::string(20, 'a' + i % 26) + " ";
  fp = Stream(t + "\nEND\n");
  s = Read(fp, 60);
  EXPECT_LE(s.size(), (size_t)INLINE_SIZE - 1);
  EXPECT_EQ(Read(fp, 1), "END");
  fclose(fp);
}

// Rewinding lets both forms read the same line. The wide form decodes UTF-8, while the byte form
// keeps the raw bytes and the newline.
TEST(InLine, WideAndByteFormsAgree) {
  FILE *fp = Stream("# x\n  Gr\xc3\xbc\xc3\x9f e 1.5\n");
  TCHAR line[INLINE_SIZE];
  InLine(fp, line, 3);
  EXPECT_EQ(std::wstring(line), L"Gr\u00fc\u00df e 1.5");
  rewind(fp);
  char cl[INLINE_SIZE];
  InLineA(fp, cl, 0);
  EXPECT_EQ(std::string(cl), "Gr\xc3\xbc\xc3\x9f e 1.5\n");
  fclose(fp);
}

}  // namespace
