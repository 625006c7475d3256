// Position files: toggling lines in order, the format check of the first line,
// dropped title lines, CRLF input, and a failed rewrite that keeps the file.
#include "vexa/numerics/marker_file.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "support/file_size_limit.h"
#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/cnl.h"
#include "vexa/records/win.h"

namespace {

// The captured status texts live in a function-local static, so RecordStatus, a plain function
// pointer with no state of its own, can reach them; SetUp clears them before each test.
std::vector<std::wstring> &Status() {
  static std::vector<std::wstring> s;
  return s;
}
// Each text is stored as "part:text", so one string comparison checks both the status-bar part and
// the text, e.g. "3:NEW FILE [Freq.txt]".
void RecordStatus(int part, const TCHAR *text) { Status().push_back(std::to_wstring(part) + L":" + text); }

class MarkerFileTest : public ::testing::Test {
 protected:
  // Win.Mark_LAry[0][0] is reset to 0 so each test can see whether the call set it: accepted
  // toggles expect 1, refused files expect it to stay 0.
  void SetUp() override {
    Status().clear();
    ShellGui.StatusText = RecordStatus;
    Win.Mark_LAry[0][0] = 0;
  }
  // Unhooks the status capture so later tests do not push into this fixture's vector.
  void TearDown() override { ShellGui.StatusText = nullptr; }
  TempDir dir_;
  MsgBoxRecorder boxes_{IDOK};
};

// One toggle case: the file text written before the call, the line toggled, the text expected
// afterwards, and a name that becomes the test's suffix.
struct ToggleCase {
  const char *name;
  const char *before;
  const wchar_t *line;
  const char *after;
};

class MarkerToggle : public MarkerFileTest, public ::testing::WithParamInterface<ToggleCase> {};

// The file is written in binary so "\r\n" reaches the reader unchanged; with one field per line,
// Cnl.C_CStr must hold the plain one-integer format "%ld".
TEST_P(MarkerToggle, KeepsOnePositionPerLineInRisingOrder) {
  const ToggleCase &c = GetParam();
  std::ofstream("Mks", std::ios::binary) << c.before;
  EXPECT_TRUE(ManMarkerAddDelete(L"Mks", c.line, 1));
  EXPECT_EQ(TempDir::ReadText("Mks"), c.after);
  EXPECT_EQ(Win.Mark_LAry[0][0], 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_STREQ(Cnl.C_CStr, L"%ld");
}

// A position already present is removed (20) and an absent one is inserted in rising order; a word
// like "MARKERS" is dropped on rewrite, CRLF comes back as LF, and a last line without an end gets
// one.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerToggle,
                         ::testing::Values(ToggleCase{"DeleteMiddle", "10\n20\n30\n", L"20\n", "10\n30\n"},
                                           ToggleCase{"InsertMiddle", "10\n20\n30\n", L"25\n", "10\n20\n25\n30\n"},
                                           ToggleCase{"InsertFirst", "10\n20\n30\n", L"5\n", "5\n10\n20\n30\n"},
                                           ToggleCase{"AppendLast", "10\n20\n30\n", L"40\n", "10\n20\n30\n40\n"},
                                           ToggleCase{"TitleLineDropped", "10\nMARKERS\n30\n", L"20\n",
                                                      "10\n20\n30\n"},
                                           ToggleCase{"CrLfRead", "10\r\n30\r\n", L"20\n", "10\n20\n30\n"},
                                           ToggleCase{"LastLineWithoutEnd", "10\n20", L"30\n", "10\n20\n30\n"}),
                         [](const ::testing::TestParamInfo<ToggleCase> &i) { return std::string(i.param.name); });

// With three fields, the format skips two doubles and reads the third as the position; the second
// call matches on position 17 alone, although its first two fields differ.
TEST_F(MarkerFileTest, NewFileSaysSoAndHoldsTheLineAlone) {
  EXPECT_TRUE(ManMarkerAddDelete(L"Freq.txt", L"1.5  2.25 17\n", 3));
  EXPECT_EQ(TempDir::ReadText("Freq.txt"), "1.5  2.25 17\n");
  ASSERT_FALSE(Status().empty());
  EXPECT_EQ(Status()[0], L"3:NEW FILE [Freq.txt]");
  EXPECT_STREQ(Cnl.C_CStr, L"%*lf%*lf%ld");
  // The same position again removes the line: the file is left empty.
  EXPECT_TRUE(ManMarkerAddDelete(L"Freq.txt", L"9.0  9.0 17\n", 3));
  EXPECT_EQ(TempDir::ReadText("Freq.txt"), "");
}

// File a has two lines with no integer field at all; file b has two fields where one is asked for.
// Both are refused with a Warning box and left as they were.
TEST_F(MarkerFileTest, WrongFirstLinesAreRefusedAndTheFileKept) {
  std::ofstream("a", std::ios::binary) << "1.5 2.5\n3.5 4.5\n";
  EXPECT_FALSE(ManMarkerAddDelete(L"a", L"7\n", 1));
  std::ofstream("b", std::ios::binary) << "1.5 20\n";
  EXPECT_FALSE(ManMarkerAddDelete(L"b", L"7\n", 1));
  auto b = boxes_.Boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].caption, L"Warning");
  EXPECT_EQ(b[0].text,
            L"FILE [a] HAS WRONG FORMAT\n\nENTRIES=[2] CONTAIN NO INTEGER FIELD\n\nDELETE OR RENAME FILE");
  EXPECT_EQ(b[1].text, L"FILE [b] HAS WRONG FORMAT\n\nFILE FIELDS=[2] != [1]\n\nDELETE | RENAME FILE");
  EXPECT_EQ(TempDir::ReadText("a"), "1.5 2.5\n3.5 4.5\n");
  EXPECT_EQ(Win.Mark_LAry[0][0], 0);
}

// The file of 200 lines is far longer than the 100 bytes allowed while the toggle runs, so the
// rewrite fails. The old text must survive, one box must report it, and only one regular file may
// remain.
TEST_F(MarkerFileTest, FailedRewriteKeepsTheOldFile) {
  std::string old;
  for (int i = 0; i < 200; i++) old += std::to_string(10 * i) + "\n";
  std::ofstream("Mks", std::ios::binary) << old;
  BOOL ok;
  {
    FileSizeLimit limit(100);
    ok = ManMarkerAddDelete(L"Mks", L"5\n", 1);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(TempDir::ReadText("Mks"), old);
  auto b = boxes_.Boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].text, L"FAILED TO CREATE FILE [Mks]\n\nABORTING");
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Only plain decimal digits with an optional '+', from 0 to 2147483647, are positions. Fractions
// (even ".0"), exponents, trailing letters, a minus sign, overflow, nan and inf are BAD; words
// with no digits are NONE.
TEST(MarkerWord, OnlyWholeNumbersArePositions) {
  struct Case {
    const wchar_t *word;
    int kind;
    LONG pos;
  };
  const Case cases[] = {
      {L"100", MARKER_WORD_POSITION, 100},
      {L"+7", MARKER_WORD_POSITION, 7},
      {L"0", MARKER_WORD_POSITION, 0},
      {L"2147483647", MARKER_WORD_POSITION, 2147483647},
      {L"100.7", MARKER_WORD_BAD, 0},
      {L"100.0", MARKER_WORD_BAD, 0},
      {L"1e3", MARKER_WORD_BAD, 0},
      {L"12abc", MARKER_WORD_BAD, 0},
      {L"-5", MARKER_WORD_BAD, 0},
      {L"2147483648", MARKER_WORD_BAD, 0},
      {L"99999999999999999999", MARKER_WORD_BAD, 0},
      {L"nan", MARKER_WORD_BAD, 0},
      {L"inf", MARKER_WORD_BAD, 0},
      {L"+", MARKER_WORD_NONE, 0},
      {L"MARKERS", MARKER_WORD_NONE, 0},
      {L"#", MARKER_WORD_NONE, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(PlatformToUtf8(c.word));
    // pos starts at -1 and is checked only for POSITION results, since BAD and NONE give no value
    // to compare.
    LONG pos = -1;
    EXPECT_EQ(ManMarkerWordPosition(c.word, &pos), c.kind);
    if (c.kind == MARKER_WORD_POSITION) {
      EXPECT_EQ(pos, c.pos);
    }
  }
  LONG pos = 0;
  // The third whitespace-separated field is the position: a fourth field "x" is ignored, a word in
  // front shifts the count and gives NONE, too few fields give NONE, and "300.5" gives BAD.
  EXPECT_EQ(ManMarkerLinePosition(L" 1.5  2.5   300 x", 3, &pos), MARKER_WORD_POSITION);
  EXPECT_EQ(pos, 300);
  EXPECT_EQ(ManMarkerLinePosition(L"1.5 text 300", 3, &pos), MARKER_WORD_NONE);
  EXPECT_EQ(ManMarkerLinePosition(L"1.5", 3, &pos), MARKER_WORD_NONE);
  EXPECT_EQ(ManMarkerLinePosition(L"1.5 2.5 300.5", 3, &pos), MARKER_WORD_BAD);
}

// A line whose position is a fraction is refused, not cut, and the file stays.
TEST_F(MarkerFileTest, APositionWithAFractionRefusesTheToggle) {
  std::ofstream("Mks", std::ios::binary) << "10\n100.7\n300\n";
  EXPECT_FALSE(ManMarkerAddDelete(L"Mks", L"100\n", 1));
  EXPECT_EQ(TempDir::ReadText("Mks"), "10\n100.7\n300\n");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            L"MARKER FILE [Mks]\n\nLINE [2]: POSITION [100.7] IS NOT A WHOLE NUMBER FROM [0] TO [2147483647]\n"
            L"(MARKER POSITIONS ARE WRITTEN AS INTEGERS)\n\nABORTING");
}

}  // namespace
