// Message boxes route through the installed handler and fall back to the console.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
// Records the caption given to the handler, so the test can check it was passed through.
std::wstring g_caption;
int Answer(HWND, const TCHAR *, const TCHAR *caption, UINT) {
  g_caption = caption;
  return IDYES;
}
} // namespace

TEST(MessageBox, HandlerAnswersAndConsoleDefaultChangesNothing) {
  // The previous handler is kept and restored at the end, so later tests keep it.
  MessageBoxHandler old = SetMessageBoxHandler(Answer);
  EXPECT_EQ(MessageBox(nullptr, L"SAVE?", L"Question", MB_YESNO), IDYES);
  EXPECT_EQ(g_caption, L"Question");
  // With no handler, MessageBox takes its console form.
  SetMessageBoxHandler(nullptr);
  // Standard error in a file, not a terminal: nobody can answer.
  fflush(stderr);
  // stderr is flushed, then fd 2 duplicated so it can be put back after the redirect.
  int saved = dup(2);
  FILE *caught = tmpfile();
  dup2(fileno(caught), 2);
  // With nobody to answer, each box takes its default: NO for YESNO, CANCEL for YESNOCANCEL, OK
  // for OK.
  EXPECT_EQ(MessageBox(nullptr, L"SAVE?", L"Question", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, L"GO ON?", L"Question", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, L"DONE", L"Info", MB_OK), IDOK);
  fflush(stderr);
  // stderr is flushed before fd 2 is restored, so buffered text still goes to the temporary file.
  dup2(saved, 2);
  close(saved);
  fclose(caught);
  SetMessageBoxHandler(old);
}

TEST(MessageBox, CaptionFixesIconAndButtons) {
  struct Case { const wchar_t *caption; UINT type; } cases[] = {
      {L"Warning", MB_OK | MB_ICONWARNING},   {L"Error", MB_OK | MB_ICONERROR},
      {L"Question", MB_YESNO | MB_ICONQUESTION}, {L"Info", MB_OK | MB_ICONINFORMATION},
      {L"Corrupted Line", MB_OK | MB_ICONWARNING}};
  // "Corrupted Line" is not one of the four standard captions yet maps to a warning.
  for (const Case &c : cases) EXPECT_EQ(MessageBoxTypeForCaption(c.caption), c.type) << c.caption;
}

// The console form of a box on given streams: what it writes and what it
// answers, with an answer typed, with none, and with nobody to type one.
struct ConsoleCase {
  const char *name;
  UINT type;
  const char *typed;  // nullptr: no one can answer
  int answer;
  std::string shown;  // the whole text written
};

class ConsoleBox : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleBox, WritesTheBoxAndTakesItsAnswer) {
  const ConsoleCase &c = GetParam();
  FILE *in = nullptr;
  // in stays null when nobody can type, which is how ConsoleMessageBoxOn learns that no answer can
  // come.
  if (c.typed) {
    in = tmpfile();
    fputs(c.typed, in);
    rewind(in);
  }
  FILE *out = tmpfile();
  // The text holds "\n\n". kBox shows the empty line dropped and the next line indented by two
  // spaces.
  int answer = ConsoleMessageBoxOn(in, out, L"RUN FAILED\n\nOPEN LOG FILE?", L"Question", c.type);
  EXPECT_EQ(answer, c.answer);
  rewind(out);
  std::string shown;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) shown += buf;
  EXPECT_EQ(shown, c.shown);
  fclose(out);
  if (in) fclose(in);
}

const std::string kBox = "Question: RUN FAILED\n  OPEN LOG FILE?\n";
// The prompt ends in a space with no newline, since the answer is typed on the same line.
const std::string kYesNo = "  [Y]es / [N]o (Enter: NO)? ";

// An OK box reads nothing even when input waits. An unknown word repeats the prompt. End of input
// prints a newline, then takes the default.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsoleBox,
    ::testing::Values(
        ConsoleCase{"ok_box_needs_no_answer", MB_OK, nullptr, IDOK, kBox},
        ConsoleCase{"ok_box_reads_nothing", MB_OK, "y\n", IDOK, kBox},
        ConsoleCase{"nobody_takes_no", MB_YESNO, nullptr, IDNO,
                    kBox + "  no one can answer: the default answer [NO] is taken\n"},
        ConsoleCase{"nobody_takes_cancel", MB_YESNOCANCEL, nullptr, IDCANCEL,
                    kBox + "  no one can answer: the default answer [CANCEL] is taken\n"},
        ConsoleCase{"typed_yes", MB_YESNO, "y\n", IDYES, kBox + kYesNo},
        ConsoleCase{"typed_word_in_capitals", MB_YESNO, "NO\n", IDNO, kBox + kYesNo},
        ConsoleCase{"enter_takes_the_default", MB_YESNO, "\n", IDNO, kBox + kYesNo},
        ConsoleCase{"unknown_word_asks_again", MB_YESNOCANCEL, "maybe\nc\n", IDCANCEL,
                    kBox + "  [Y]es / [N]o / [C]ancel (Enter: CANCEL)?   [Y]es / [N]o / [C]ancel (Enter: CANCEL)? "},
        ConsoleCase{"end_of_input_takes_the_default", MB_OKCANCEL, "", IDCANCEL,
                    kBox + "  [O]K / [C]ancel (Enter: CANCEL)? \n  no one can answer: the default answer [CANCEL] is taken\n"}),
    [](const auto &info) { return std::string(info.param.name); });
