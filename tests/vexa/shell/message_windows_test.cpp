// Message window paging and keeping, the input dialog, the list printer, and
// workers whose status texts, lines and message boxes reach the GUI thread.
#include "vexa/shell/message_windows.h"

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "vexa/records/debug.h"
#include "vexa/core/threads.h"
#include "vexa/core/text.h"

namespace {

// Reads the message window's info text into a 3,000-character buffer, which holds the
// 2,495-character texts these tests build; GetDlgItemText cuts anything longer at the buffer size.
std::wstring ShownText() {
  TCHAR text[3000] = {};
  GetDlgItemText(Dsp.MsgPostKill_Hwnd, IDC_INFO_TEXT, text, 3000);
  return text;
}

// Posts one line: the line goes into MsgPostKill_DspStr, then the dialog call with TRUE on the
// current handle adds it and shows the window; its return is stored in MsgPostKill_Stat, which the
// tests read as the shown state.
void Append(const std::wstring &line) {
  TStrSet(Dsp.MsgPostKill_DspStr, line.c_str());
  Dsp.MsgPostKill_Stat = DspMsgPostKillDialog(TRUE, Dsp.MsgPostKill_Hwnd);
}

class MessageWindowTest : public MainWindowTest {
 protected:
  // The keep flag is cleared before the FALSE call because a set flag makes that call leave the
  // window visible, as OkKeepsTheWindowCancelHidesIt shows; each test thus starts with a hidden
  // window.
  void SetUp() override {
    MainWindowTest::SetUp();
    Dsp.MsgPostKill_Keep_Stat = 0;
    DspMsgPostKillDialog(FALSE, Win.Parent_Hwnd);
  }
  // Same order as in SetUp and before the base teardown, so a test that ended with the keep flag
  // on leaves no visible window behind.
  void TearDown() override {
    Dsp.MsgPostKill_Keep_Stat = 0;
    DspMsgPostKillDialog(FALSE, Win.Parent_Hwnd);
    MainWindowTest::TearDown();
  }
};

TEST_F(MessageWindowTest, AppendsHidesAndStartsAnew) {
  Append(L"one\n");
  Append(L"two\n");
  ASSERT_NE(Dsp.MsgPostKill_Hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  EXPECT_EQ(Dsp.MsgPostKill_Stat, TRUE);
  EXPECT_EQ(ShownText(), L"one\ntwo\n");
  EXPECT_EQ(Dsp.MsgPostKill_LineTot, 2);
  // Hiding returns FALSE, and the next Append below replaces the text instead of adding to it.
  EXPECT_FALSE(DspMsgPostKillDialog(FALSE, Win.Parent_Hwnd));
  EXPECT_FALSE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  Append(L"three\n");  // first line after a hide starts a new text
  EXPECT_EQ(ShownText(), L"three\n");
}

// Fifty lines still add up; the fifty-first, posted after the pause named below, clears the text,
// so the window shows only it and the line total starts again at 1.
TEST_F(MessageWindowTest, FiftyOneLinesShowOnlyTheLast) {
  for (int i = 1; i <= 50; i++) Append(L"L" + std::to_wstring(i) + L"\n");
  EXPECT_EQ(Dsp.MsgPostKill_LineTot, 50);
  std::wstring fifty = ShownText();
  EXPECT_EQ(fifty.substr(0, 7), L"L1\nL2\nL");
  Append(L"L51\n");  // after a pause of a second
  EXPECT_EQ(ShownText(), L"L51\n");
  EXPECT_EQ(Dsp.MsgPostKill_LineTot, 1);
}

TEST_F(MessageWindowTest, LongLinesNeverOverrunTheText) {
  // 498 characters and the newline make a 499-character line, the length that the 800-character
  // line is cut to further down.
  std::wstring long_line(498, L'x');
  long_line += L"\n";
  for (int i = 0; i < 5; i++) Append(long_line);  // 2,495 characters fit
  EXPECT_EQ(wcslen(Dsp.MsgPostKill_DspFullStr), 2495u);
  Append(long_line);  // the sixth would not: the text starts anew with it
  EXPECT_EQ(std::wstring(Dsp.MsgPostKill_DspFullStr), long_line);
  EXPECT_EQ(Dsp.MsgPostKill_LineTot, 1);
  // A line longer than the member is cut to it, not written past its end.
  std::wstring huge(800, L'y');
  DspMsgPostLine(huge.c_str());
  EXPECT_EQ(wcslen(Dsp.MsgPostKill_DspStr), 499u);
}

TEST_F(MessageWindowTest, OkKeepsTheWindowCancelHidesIt) {
  Append(L"kept\n");
  // With Debug.Msg_Stat set, OK replaces the shown text by Debug.Msg_FullStr and sets the keep
  // flag; the status is cleared right after the pump so later calls see no debug text.
  Debug.Msg_Stat = 1;
  TStrSet(Debug.Msg_FullStr, L"debug text");
  TestClick(Dsp.MsgPostKill_Hwnd, IDOK);
  TestPump();
  Debug.Msg_Stat = 0;
  EXPECT_EQ(Dsp.MsgPostKill_Keep_Stat, 1);
  EXPECT_EQ(ShownText(), L"debug text");
  // With the keep flag on, this hide call leaves the window shown.
  DspMsgPostKillDialog(FALSE, Win.Parent_Hwnd);
  EXPECT_TRUE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  // Cancel clears the keep flag and the shown state and hides the window, so the following Append
  // starts a new text just as after a hide.
  TestClick(Dsp.MsgPostKill_Hwnd, IDCANCEL);
  TestPump();
  EXPECT_EQ(Dsp.MsgPostKill_Keep_Stat, 0);
  EXPECT_EQ(Dsp.MsgPostKill_Stat, 0);
  EXPECT_FALSE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  Append(L"fresh\n");
  EXPECT_EQ(ShownText(), L"fresh\n");
}

// Each case loads the prompt and the default answer, then runs the modal input dialog; the
// callback checks that the edit starts with the default before typing or emptying it. Leading
// blanks are skipped and only the first word is kept; an emptied edit on OK and a Cancel both
// leave the default answer.
TEST_F(MainWindowTest, InputDialogTakesTheFirstWord) {
  struct Case {
    std::wstring typed;  // empty: type nothing
    int button;
    INT_PTR result;
    std::wstring answer;
  } cases[] = {
      {L"  first second", IDOK, IDOK, L"first"},
      {L"", IDOK, IDOK, L"default"},
      {L"", IDCANCEL, IDCANCEL, L"default"},
  };
  for (const Case &c : cases) {
    TStrSet(Dsp.EditPostKill_DspStr, L"NEW FILE NAME?");
    TStrSet(Dsp.EditPostKill_InputStr, L"default");
    std::wstring prompt;
    INT_PTR r = TestRunModal(MAKEINTRESOURCE(IDD_INPUT), Win.Parent_Hwnd, DspEditPostKillProc, 0, [&](HWND dlg) {
      TCHAR text[100] = {};
      GetDlgItemText(dlg, IDC_INPUT_PROMPT, text, 100);
      prompt = text;
      GetDlgItemText(dlg, IDC_INPUT_EDIT, text, 100);
      EXPECT_STREQ(text, L"default");
      if (!c.typed.empty()) TestType(dlg, IDC_INPUT_EDIT, c.typed);
      // The edit opens with the default text, so the empty cases clear it here; after OK the
      // answer still reads default, so an empty edit does not overwrite it.
      if (c.typed.empty()) SetDlgItemText(dlg, IDC_INPUT_EDIT, L"");
      TestClick(dlg, c.button);
    });
    EXPECT_EQ(prompt, L"NEW FILE NAME?");
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(std::wstring(Dsp.EditPostKill_InputStr), c.answer) << c.typed;
    // The exit text appears on status field 1 after OK and after Cancel alike.
    EXPECT_EQ(StatusText(1), L"EDIT POSTKILL MODAL DIALOG EXIT");
  }
}

// Answers the input dialog a worker opened: found by its caption once it
// shows, typed into and closed with OK, from a timer of the GUI thread.
std::atomic<int> input_answered{0};
// Runs on the 20 ms timer the test sets; until a visible window captioned INPUT exists it returns
// with the timer still running, so it polls. Killing the timer before answering keeps it from
// answering twice, which the counter checks.
void AnswerInputDialog(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND dlg = FindWindow(nullptr, L"INPUT");
  if (dlg == nullptr || !IsWindowVisible(dlg)) return;
  KillTimer(hwnd, id);
  TestType(dlg, IDC_INPUT_EDIT, L"FROM_WORKER");
  TestClick(dlg, IDOK);
  input_answered++;
}

TEST_F(MainWindowTest, WorkerAsksThroughTheInputDialog) {
  TStrSet(Dsp.EditPostKill_DspStr, L"NAME?");
  TStrSet(Dsp.EditPostKill_InputStr, L"none");
  std::atomic<bool> done{false};
  BOOL result = FALSE;
  SetTimer(Win.Parent_Hwnd, 77, 20, AnswerInputDialog);
  // The worker opens the input dialog off the GUI thread; the main thread must keep pumping so the
  // dialog and the timer run, and result is read only after the join.
  std::thread worker([&] {
    result = DspEditPostKillDialog();
    done = true;
  });
  EXPECT_TRUE(TestPumpUntil([&] { return done.load(); }, 20000));
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(input_answered.load(), 1);
  EXPECT_STREQ(Dsp.EditPostKill_InputStr, L"FROM_WORKER");
}

// Unlike the message window, OK with debug status here adds the debug text after the existing E1
// line instead of replacing it.
TEST_F(MainWindowTest, ErrorWindowAppendsTheDebugTextOnOk) {
  TStrSet(Dsp.ErrPostKill_DspStr, L"E1\n");
  ASSERT_TRUE(DspErrPostKillDialog(TRUE, Win.Parent_Hwnd));
  Debug.Msg_Stat = 1;
  TStrSet(Debug.Msg_FullStr, L"D\n");
  TestClick(Dsp.ErrPostKill_Hwnd, IDOK);
  TestPump();
  Debug.Msg_Stat = 0;
  TCHAR text[100] = {};
  GetDlgItemText(Dsp.ErrPostKill_Hwnd, IDC_INFO_TEXT, text, 100);
  EXPECT_STREQ(text, L"E1\nD\n");
  TestClick(Dsp.ErrPostKill_Hwnd, IDCANCEL);
  TestPump();
  EXPECT_FALSE(IsWindowVisible(Dsp.ErrPostKill_Hwnd));
  EXPECT_EQ(StatusText(1), L"ERROR POSTKILL MODELESS DIALOG EXIT");
  // Cancel only hides the error window, so the test destroys it and clears the handle itself.
  DestroyWindow(Dsp.ErrPostKill_Hwnd);
  Dsp.ErrPostKill_Hwnd = nullptr;
}

TEST_F(MainWindowTest, ListPrinterPages) {
  TestBoxResponderInstall(IDOK);
  float f[25];
  for (int i = 0; i < 25; i++) f[i] = (float)i;
  // 25 entries at 10 per box give three boxes, each text starting with its number in brackets
  // before the header; entries run 0 to 24, so no row 25 appears.
  EXPECT_TRUE(DspListPostKill(TRUE, L"H\n", 1, 10, 25, f, nullptr, FALSE, 1.0));
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text.substr(0, 6), L"[1] H\n");
  EXPECT_EQ(boxes[2].text.substr(0, 6), L"[3] H\n");
  EXPECT_NE(boxes[2].text.find(L" 24        24.000000  "), std::wstring::npos);
  EXPECT_EQ(boxes[2].text.find(L" 25 "), std::wstring::npos);
  EXPECT_EQ(boxes[0].caption, L"Info");
  TestBoxResponderRemove();

  // Six entries in two columns: rows (0, 4), (1, 5), (2), (3).
  TestBoxResponderInstall(IDOK);
  double d[6] = {0, 10, 20, 30, 40, 50};
  // The doubles 0 to 50 print as 0 to 5 with the last argument 10.0, just as the floats print as
  // themselves with 1.0.
  DspListPostKill(TRUE, L"", 2, 6, 6, nullptr, d, FALSE, 10.0);
  boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"[1]   0         0.000000    4         4.000000  \n"
            L"  1         1.000000    5         5.000000  \n"
            L"  2         2.000000  \n"
            L"  3         3.000000  \n");
  TestBoxResponderRemove();
  // Nothing to print: no box.
  TestBoxResponderInstall(IDOK, TRUE);
  // With FALSE as the first argument, or with neither array given, no box opens and the call still
  // returns TRUE.
  EXPECT_TRUE(DspListPostKill(FALSE, L"", 1, 10, 5, f, nullptr, FALSE, 1.0));
  EXPECT_TRUE(DspListPostKill(TRUE, L"", 1, 10, 5, nullptr, nullptr, FALSE, 1.0));
  EXPECT_TRUE(TestBoxResponderRecords().empty());
  TestBoxResponderRemove();
}

TEST_F(MessageWindowTest, WorkerReachesTheGuiThread) {
  TestBoxResponderInstall(IDOK);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Status text, a posted line and a message box all come from the worker; the pump loop below
    // lets each reach the window, and the box record confirms the box was shown on the GUI thread.
    StatusBarText(2, L"WORKER STATUS");
    DspMsgPostLine(L"WORKER LINE\n");
    MessageBox(Win.Parent_Hwnd, L"WORKER BOX", L"Warning", MB_OK | MB_ICONWARNING);
    done = true;
  });
  EXPECT_TRUE(TestPumpUntil([&] { return done.load(); }, 20000));
  worker.join();
  EXPECT_EQ(StatusText(2), L"WORKER STATUS");
  EXPECT_EQ(ShownText(), L"WORKER LINE\n");
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"WORKER BOX");
  EXPECT_TRUE(boxes[0].on_gui_thread);
  TestBoxResponderRemove();
}

}  // namespace
