// Debug log: opening and closing by the menu switches, trace lines with their
// indentation and labels, the detail-line commands and their refusal.
#include "vexa/core/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"

namespace {

// Captures what the log asks of the GUI.
struct GuiSpy {
  // Kept in function statics so the hook lambdas, which capture nothing, can still record into
  // them; each GuiSpy clears all three before a test.
  static std::vector<std::wstring> &Status() {
    static std::vector<std::wstring> s;
    return s;
  }
  static std::vector<int> &Shows() {
    static std::vector<int> s;
    return s;
  }
  static int &Oks() {
    static int n = 0;
    return n;
  }
  GuiSpy() {
    Status().clear();
    Shows().clear();
    Oks() = 0;
    // The whole hook set is saved before the three hooks are replaced, so the destructor can put
    // back every hook as it was, including the ones left untouched.
    saved_ = ShellGui;
    ShellGui.StatusText = [](int part, const TCHAR *text) { Status().push_back(std::to_wstring(part) + L":" + text); };
    // Records the request and answers with the same value it was given.
    ShellGui.MsgWindowShow = [](BOOL show) -> BOOL {
      Shows().push_back(show);
      return show;
    };
    ShellGui.MsgWindowOk = [] { Oks()++; };
  }
  ~GuiSpy() { ShellGui = saved_; }
  SHELLGUIHOOKS saved_;
};

class DebugLogTest : public ::testing::Test {
 protected:
  // Debug is reset before and after each test so no level, switch or open stream carries over;
  // TearDown closes a log that a test left open.
  void SetUp() override { Debug = DEBUGDEF{}; }
  void TearDown() override {
    if (Debug.fp) fclose(Debug.fp);
    Debug = DEBUGDEF{};
  }
  TempDir dir_;
  GuiSpy gui_;
  MsgBoxRecorder boxes_;
};

TEST_F(DebugLogTest, DebugToFileTwiceOpensThenClosesTheLog) {
  DebugOpenClose(108, TRUE, TRUE);
  EXPECT_EQ(Debug.Local, 108);
  EXPECT_EQ(Debug.Func_Stat, 1);
  EXPECT_EQ(Debug.Msg_Stat, 1);
  ASSERT_NE(Debug.fp, nullptr);
  EXPECT_TRUE(std::filesystem::exists("Vexa_Debug.log"));
  EXPECT_EQ(Dsp.MsgPostKill_Stat, TRUE);
  DebugPrint(1, L"VexaInitialize()", 0);

  // The same switches given a second time toggle the log off: the level and both switches go back
  // to 0 and the stream closes, so the file holds only the line written while it was open.
  DebugOpenClose(108, TRUE, TRUE);
  EXPECT_EQ(Debug.Local, 0);
  EXPECT_EQ(Debug.Func_Stat, 0);
  EXPECT_EQ(Debug.Msg_Stat, 0);
  EXPECT_EQ(Debug.fp, nullptr);
  EXPECT_EQ(Dsp.MsgPostKill_Stat, FALSE);
  EXPECT_EQ(GuiSpy::Status(), (std::vector<std::wstring>{L"0:DEBUG FILE [Vexa_Debug.log] OPEN: LEVEL [108]",
                                                         L"0:DEBUG FILE [Vexa_Debug.log] CLOSED"}));
  EXPECT_EQ(GuiSpy::Shows(), (std::vector<int>{TRUE, FALSE}));
  EXPECT_EQ(TempDir::ReadText("Vexa_Debug.log"), "ENTER      VexaInitialize()\n");
}

TEST_F(DebugLogTest, SetWithoutToggleKeepsTracingAndOpensOnce) {
  Debug.Func_Stat = 1;
  // With a FALSE third argument Func_Stat keeps its earlier 1 rather than being set.
  DebugOpenClose(119, FALSE, FALSE);  // tracing left as it was
  EXPECT_EQ(Debug.Func_Stat, 1);
  EXPECT_EQ(Debug.Local, 119);
  FILE *first = Debug.fp;
  ASSERT_NE(first, nullptr);
  // A second open while the log is open keeps the same FILE and posts no second status line.
  DebugOpenClose(119, TRUE, FALSE);  // already open: nothing more happens
  EXPECT_EQ(Debug.fp, first);
  EXPECT_EQ(GuiSpy::Status().size(), 1u);
}

// Per the expected text, ee 0, 1 and 2 label ENTER, EXIT and ENTER/EXIT, other values print no
// label and -1 prints nothing, each level above 1 indents three blanks, and the message is never
// used as a format, so "%s" stays literal.
TEST_F(DebugLogTest, TraceLinesIndentAndLabel) {
  DebugOpenClose(108, TRUE, TRUE);
  struct Case {
    short level;
    const TCHAR *msg;
    short ee;
  } cases[] = {
      {1, L"A()", 0}, {2, L"B()", 1}, {3, L"C()", 2}, {3, L"D()", 7}, {1, L"E()", -1}, {1, L"SimFIReadVXS()", 1},
      {1, L"100%s done", 0}, {2, nullptr, 0},
  };
  for (const Case &c : cases) DebugPrint(c.level, c.msg, c.ee);
  // Closing flushes the stream before the file is read.
  DebugOpenClose(108, TRUE, TRUE);
  EXPECT_EQ(TempDir::ReadText("Vexa_Debug.log"),
            "ENTER      A()\n"
            "   EXIT       B()\n"
            "      ENTER/EXIT C()\n"
            "      D()\n"
            "EXIT       SimFIReadVXS()\n\n"
            "ENTER      100%s done\n"
            "   ENTER      \n");
}

TEST_F(DebugLogTest, LinesAreDroppedWhileNoLogIsOpen) {
  Debug.Func_Stat = 1;
  DebugPrint(1, L"Lost()", 0);
  DebugMsgBox(L"DF", 1, L"lost\n");
  // Only the line printed between this open and the close by level 0 reaches the file; earlier
  // lines had no stream to go to.
  DebugOpenClose(108, FALSE, FALSE);
  DebugPrint(1, L"Kept()", 2);
  DebugOpenClose(0, FALSE, FALSE);
  EXPECT_EQ(TempDir::ReadText("Vexa_Debug.log"), "ENTER/EXIT Kept()\n");
}

TEST_F(DebugLogTest, DetailCommands) {
  DebugOpenClose(150, FALSE, FALSE);
  DebugMsgBox(L"BF", 2, L"view");
  DebugMsgBox(L"EF", 1, L"view");
  DebugMsgBox(L"BEF", 1, nullptr);
  DebugMsgBox(L"DF", 3, L"as given");
  DebugMsgBox(L"MABDF", 1, L"|more");
  wcscpy(Debug.Msg_FullStr, L"old text");
  // MI starts Debug.Msg_FullStr afresh and MA appends to it, as the two checks below show.
  DebugMsgBox(L"MIBDF", 1, L"|cleared\n");
  EXPECT_EQ(Debug.Msg_FullStr[0], 0);
  DebugMsgBox(L"MIB", 1, L"first ");
  DebugMsgBox(L"MAB", 1, L"second");
  EXPECT_STREQ(Debug.Msg_FullStr, L"first second");
  EXPECT_EQ(GuiSpy::Oks(), 2);
  // Refused with a single Error box naming the command, and nothing of it is written.
  DebugMsgBox(L"MBDF", 1, L"refused");
  DebugOpenClose(0, FALSE, FALSE);
  // The D pieces run together on one line until a text ends in a newline.
  EXPECT_EQ(TempDir::ReadText("Vexa_Debug.log"),
            "   ENTER      view\nEXIT       view\nENTER/EXIT       as given|more|cleared\n");
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"DEBUG CMD STR=[MBDF] INVALID");
  EXPECT_EQ(got[0].caption, L"Error");
}

TEST_F(DebugLogTest, LogThatCannotBeCreatedWarnsAndStillSetsTheArea) {
  // A folder with the log's name makes creating the file fail.
  std::filesystem::create_directory("Vexa_Debug.log");  // a folder in its place
  DebugOpenClose(108, TRUE, TRUE);
  EXPECT_EQ(Debug.fp, nullptr);
  EXPECT_EQ(Debug.Local, 108);
  EXPECT_EQ(Debug.Msg_Stat, 1);
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"FAILED TO CREATE ASCII FILE [Vexa_Debug.log] FOR WRITING");
  EXPECT_EQ(got[0].caption, L"Warning");
  // With no stream, the print is dropped.
  DebugPrint(1, L"X()", 0);  // dropped, no crash
}

}  // namespace
