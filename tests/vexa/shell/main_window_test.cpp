// The main window driven as a user drives it: menu and toolbar commands, the
// status bar, the layout, the mouse, the right-click menu and the exit step.
#include <cstdio>
#include <filesystem>
#include <thread>

#include "gui_fixture.h"
#include "platform/file.h"
#include "support/temp_dir.h"
#include "vexa/display/gui/status_parts.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/debug.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// What the later subsystems were asked to do, through stand-ins in ShellLink.
struct Calls {
  std::vector<std::wstring> log;
  BOOL key_result = TRUE;
  BOOL save_result = TRUE;
} calls;

BOOL KeyCharSpy(HWND, WPARAM key, LPARAM) {
  calls.log.push_back(std::wstring(L"char ") + (TCHAR)key);
  return calls.key_result;
}
BOOL KeyVirtualSpy(short mouse, HWND, WPARAM key, LPARAM code) {
  calls.log.push_back(L"virt " + std::to_wstring(mouse) + L" " + std::to_wstring(key) + L" " + std::to_wstring(code));
  return calls.key_result;
}
BOOL WorkFileSpy(short io_cmd, HWND) {
  calls.log.push_back(L"workfile " + std::to_wstring(io_cmd) + L" update " + std::to_wstring(Sim.FI_GlobalUpdate_Stat));
  return calls.save_result;
}
int paints = 0;
BOOL PaintSpy(short paint, HWND hwnd, HWND toolbar, HDC) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  paints++;
  EXPECT_EQ(paint, 2);
  EXPECT_EQ(toolbar, Win.ToolBar_Hwnd);
  return TRUE;
}
BOOL CursorInfoSpy(BOOL show, HWND) {
  calls.log.push_back(L"cursorinfo " + std::to_wstring(show));
  return show;
}

class MainWindowDrive : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    calls = Calls{};
    ShellLink.CaseKeyChar = KeyCharSpy;
    ShellLink.CaseKeyVirtual = KeyVirtualSpy;
  }
};

std::vector<int> MenuIds(HMENU menu) {
  std::vector<int> ids;
  for (int i = 0; i < GetMenuItemCount(menu); i++) ids.push_back((int)GetMenuItemID(menu, i));
  return ids;
}

std::wstring MenuText(HMENU menu, int pos) {
  TCHAR text[100] = {};
  GetMenuString(menu, (UINT)pos, text, 100, MF_BYPOSITION);
  return text;
}

TEST_F(MainWindowTest, TitleMenuAndRightClickMenu) {
  TCHAR title[100];
  GetWindowText(Win.Parent_Hwnd, title, 100);
  EXPECT_STREQ(title, L"VEXA 64");
  HMENU bar = GetMenu(Win.Parent_Hwnd);
  ASSERT_NE(bar, nullptr);
  const std::vector<std::wstring> top = {L"&File", L"&Analysis", L"&RotCalc", L"&VibCalc", L"&Genetic Algorithms",
                                         L"&Manipulation", L"&Help"};
  ASSERT_EQ(GetMenuItemCount(bar), (int)top.size());
  for (int i = 0; i < (int)top.size(); i++) EXPECT_EQ(MenuText(bar, i), top[i]);
  EXPECT_EQ(GetMenuItemID(bar, 1), 100u);
  EXPECT_EQ(GetMenuItemID(bar, 2), 107u);
  EXPECT_EQ(GetMenuItemID(bar, 3), 113u);
  EXPECT_EQ(GetMenuItemID(bar, 4), 116u);
  HMENU file = GetSubMenu(bar, 0);
  std::vector<int> file_ids = MenuIds(file);
  ASSERT_EQ(file_ids.size(), 13u);
  const int want_file[] = {90, 91, -1, 102, 101, 115, -1, 92, -1, 93, 94, 95, 96};
  for (int i = 0; i < 13; i++) {
    if (want_file[i] < 0) {
      EXPECT_TRUE(GetMenuState(file, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR) << i;
    } else {
      EXPECT_EQ(file_ids[i], want_file[i]) << i;
    }
  }
  EXPECT_EQ(MenuText(file, 12), L"&Update+Exit");
  EXPECT_EQ(MenuIds(GetSubMenu(bar, 5)), (std::vector<int>{106, 103, 104}));
  EXPECT_EQ(MenuIds(GetSubMenu(bar, 6)), (std::vector<int>{130, 97, 98}));
  EXPECT_EQ(MenuText(GetSubMenu(bar, 6), 2), L"&Debug to Message");

  HMENU rc = LoadMenu(Win.HInstance, MAKEINTRESOURCE(IDR_RIGHT_CLICK_MENU));
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(MenuText(rc, 0), L"RIGHT CLICK");
  HMENU pop = GetSubMenu(rc, 0);
  std::vector<int> rc_ids = MenuIds(pop);
  ASSERT_EQ(rc_ids.size(), 9u);
  const int want_rc[] = {10017, -1, 10019, -1, 10020, -1, 10022, 10021, 10023};
  for (int i = 0; i < 9; i++) {
    if (want_rc[i] > 0) {
      EXPECT_EQ(rc_ids[i], want_rc[i]) << i;
    } else {
      EXPECT_TRUE(GetMenuState(pop, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR) << i;
    }
  }
  DestroyMenu(rc);
}

TEST_F(MainWindowDrive, ToolbarButtonsSendTheirCommands) {
  HWND tb = Win.ToolBar_Hwnd;
  ASSERT_NE(tb, nullptr);
  ASSERT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), MAIN_TOOLBAR_BUTTONS);
  const int want[MAIN_TOOLBAR_BUTTONS] = {90, 91, 93, 92, 71, 72, 74, 73, 76, 75, 77, 78, 79, 80, 81, 82, 83};
  int strip_first = -1;
  for (int b = 0; b < MAIN_TOOLBAR_BUTTONS; b++) {
    TBBUTTON bt = {};
    ASSERT_TRUE(SendMessage(tb, TB_GETBUTTON, (WPARAM)b, (LPARAM)&bt));
    EXPECT_EQ(bt.idCommand, want[b]) << b;
    EXPECT_EQ(bt.iString, -1);
    EXPECT_TRUE(bt.fsState & TBSTATE_ENABLED);
    if (b == 4) strip_first = bt.iBitmap;
    if (b >= 4) {
      EXPECT_EQ(bt.iBitmap, strip_first + b - 4) << b;  // strip images in order
    }
  }
  // Third and fourth strip buttons: coarser and finer view; fifth and sixth:
  // half a window left and right.
  struct Case {
    int command;
    std::wstring call;
  } cases[] = {
      {74, L"char o"},
      {73, L"char x"},
      {76, L"virt 1 " + std::to_wstring(VK_LEFT) + L" " + std::to_wstring(VK_SHIFT)},
      {75, L"virt 1 " + std::to_wstring(VK_RIGHT) + L" " + std::to_wstring(VK_SHIFT)},
      {71, L"virt 1 " + std::to_wstring(VK_UP) + L" " + std::to_wstring(VK_LBUTTON)},
      {83, L"char M"},
  };
  for (const Case &c : cases) {
    calls.log.clear();
    TestClick(Win.Parent_Hwnd, c.command);
    TestPump();
    ASSERT_EQ(calls.log.size(), 1u) << c.command;
    EXPECT_EQ(calls.log[0], c.call);
  }
}

TEST_F(MainWindowTest, StatusBarHasFourParts) {
  ASSERT_NE(Win.StatusBar_Hwnd, nullptr);
  int edges[8] = {};
  ASSERT_EQ(SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 8, (LPARAM)edges), 4);
  TEXTMETRIC tm = {};
  HDC dc = GetDC(Win.StatusBar_Hwnd);
  // Measured in the font the bar writes in.
  HFONT font = (HFONT)SendMessage(Win.StatusBar_Hwnd, WM_GETFONT, 0, 0);
  ASSERT_NE(font, nullptr);
  SelectObject(dc, font);
  GetTextMetrics(dc, &tm);
  int unit = StatusBarCharWidth(Win.StatusBar_Hwnd);
  ASSERT_GE(unit, tm.tmAveCharWidth);
  EXPECT_EQ(edges[0], 42 * unit);
  EXPECT_EQ(edges[1], 84 * unit);
  EXPECT_EQ(edges[2], 126 * unit);
  EXPECT_EQ(edges[3], -1);
  // The longest texts the view builder and the working-file reader write fit
  // their parts, and the fourth part at the window's default width.
  struct Case {
    const wchar_t *text;
    int width;
  } cases[] = {{L"[0] [spectrum.bin] WRT VXM&VXI&VXO FILES", edges[0]},
               {L"[0] [spectrum.bin] READING VXM&VXI&VXO FILES", edges[0]},
               {L"TOTAL VIEWS=[4]: USE ANALYSIS MENU TO CHANGE", edges[2] - edges[1]},
               {L"WORK FILE VERSION [v6.02.00]", 1280 - edges[2]},
               {L"ZERO POINTS REJECTED IN MOMENT CALC=[1234567]", 1280 - edges[2]}};
  for (const Case &c : cases) {
    SIZE sz = {};
    GetTextExtentPoint32(dc, c.text, (int)wcslen(c.text), &sz);
    EXPECT_LT(sz.cx, c.width) << c.text;
  }
  ReleaseDC(Win.StatusBar_Hwnd, dc);
  StatusBarText(3, L"NOTE");
  EXPECT_EQ(StatusText(3), L"NOTE");
  // Longer texts show the end that names the result: the file a rotor run
  // started with, a simulation file's flags.
  MoveWindow(Win.Parent_Hwnd, 0, 0, 1280, 800, TRUE);
  TestPump();
  struct Tail {
    int part;
    std::wstring text, end;
  } tails[] = {{0, L"[/home/ana/projects/rotor/build/bin/qor] STARTED WITH [QOR.in]", L"STARTED WITH [QOR.in]"},
               {3, L"[A] SIM VER=[VXS v1.6] SIM TYPE=[QOR v5.6] FLAGS(W)=[DM 0 HT 0 QC 0 LN 0]",
                L"FLAGS(W)=[DM 0 HT 0 QC 0 LN 0]"}};
  for (const Tail &t : tails) {
    StatusBarText(t.part, t.text.c_str());
    std::wstring shown = TestStatusPartShown(Win.StatusBar_Hwnd, t.part);
    ASSERT_GE(shown.size(), t.end.size()) << t.part;
    EXPECT_EQ(shown.substr(shown.size() - t.end.size()), t.end) << t.part;
    EXPECT_EQ(StatusText(t.part), t.text);
  }
}

// A notice (a changed channel, views rebuilt) stays in the last part, whole
// and with its file first, until the user acts: the plain texts written to
// the part meanwhile (the moments line of every repaint) wait behind it; a
// second notice joins it; a key takes them away and shows the last plain
// text, the bar back to its four usual parts.
TEST_F(MainWindowDrive, NoticesStayWholeUntilTheUserActs) {
  MoveWindow(Win.Parent_Hwnd, 0, 0, 1280, 800, TRUE);
  TestPump();
  int usual[4] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 4, (LPARAM)usual);
  StatusBarText(3, L"ZERO POINTS REJECTED IN MOMENT CALC=[0]");
  const std::wstring first =
      L"[2] [spectrum.bin] WAS WRITTEN AFTER ITS VIEWS WERE BUILT: THE FILE CHANGED SINCE: VIEWS REBUILT";
  ShellStatusNotice(first.c_str());
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), first);
  int edges[4] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 4, (LPARAM)edges);
  EXPECT_LT(edges[2], usual[2]) << "the part grew for the notice";
  StatusBarText(3, L"ZERO POINTS REJECTED IN MOMENT CALC=[7]");
  TestMouseMove(Win.Parent_Hwnd, 300, 200);
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), first);
  // A second notice, from a worker thread, joins the first while both fit
  // whole; a third that leaves no room for them shows alone, whole.
  const std::wstring second = L"[1] [e.bin.VXOm] DOES NOT EXIST: VIEWS REBUILT";
  std::thread worker([&] { ShellStatusNotice(second.c_str()); });
  ASSERT_TRUE(TestPumpUntil([] { return StatusBarNoticeText().find(L"DOES NOT EXIST") != std::wstring::npos; }, 5000));
  worker.join();
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), first + L"  |  " + second);
  const std::wstring third = L"[2] [spectrum.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE - RESIDUAL OF SET [A] NOT "
                             L"COMPUTED, VIEWS REBUILT; [2] [spectrum.bin] NOT SHOWN UNTIL IT IS A CHANNEL FILE AGAIN";
  ShellStatusNotice(third.c_str());
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), third);
  // The user acts.
  TestKey(Win.Parent_Hwnd, 'A');
  TestPump();
  EXPECT_EQ(StatusText(3), L"ZERO POINTS REJECTED IN MOMENT CALC=[7]");
  SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 4, (LPARAM)edges);
  for (int k = 0; k < 4; k++) EXPECT_EQ(edges[k], usual[k]) << k;
  EXPECT_EQ(StatusBarNoticeText(), L"");
}

// A notice longer than the room the bar can give it, at every width from
// 1024 pixels (and narrower): the bar shows its start whole, the channel and
// the file that it names, and its end, and loses its middle; the part holds
// what it shows without cutting it again, and its tool tip is the whole
// notice. A window made narrower while it stands fits it again.
TEST_F(MainWindowDrive, NoticesKeepTheirStartAndEndAtEveryWidth) {
  struct Notice {
    std::wstring text, head;
  };
  const std::wstring long_name(120, L'n');
  const Notice notices[] = {
      {L"[2] [spectrum_run0042.bin] HOLDS [62500] POINTS, ITS VIEWS WERE BUILT FROM [125000]: THE FILE CHANGED "
       L"SINCE - RESIDUAL OF SET [A] NOT COMPUTED, VIEWS REBUILT",
       L"[2] [spectrum_run0042.bin] "},
      {L"[2] [spectrum_run0042.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE: NOT SHOWN UNTIL IT IS A CHANNEL FILE "
       L"AGAIN",
       L"[2] [spectrum_run0042.bin] "},
      {L"VIEW FOLDER [DARURAR] IS A FILE, NOT A FOLDER: NO REDUCED VIEW, THE RAW VIEW SHOWS THE CHANNELS",
       L"VIEW FOLDER [DARURAR] "},
      // A name too long to stand whole: still the channel first.
      {L"[4] [" + long_name + L".bin] IS NEWER THAN ITS VIEW FILES: VIEWS REBUILT", L"[4] ["}};
  auto tip = [] {
    TCHAR text[2000] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETTIPTEXT, MAKEWPARAM(3, 2000), (LPARAM)text);
    return std::wstring(text);
  };
  auto expect_fitted = [&](const Notice &n, int width) {
    SCOPED_TRACE(PlatformToUtf8(n.text) + " at " + std::to_string(width));
    const std::wstring shown = TestStatusPartShown(Win.StatusBar_Hwnd, 3);
    EXPECT_EQ(shown, StatusText(3)) << "cut again by the bar";
    EXPECT_EQ(shown.rfind(n.head, 0), 0u) << PlatformToUtf8(shown);
    const std::wstring end = n.text.substr(n.text.size() - 6);
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << PlatformToUtf8(shown);
    int edges[4] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 4, (LPARAM)edges);
    RECT bar = {};
    GetClientRect(Win.StatusBar_Hwnd, &bar);
    EXPECT_LE(StatusBarTextWidth(Win.StatusBar_Hwnd, shown.c_str()) + 6, bar.right - edges[2]);
    if (shown == n.text) {
      EXPECT_EQ(tip(), L"");
    } else {
      EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos);
      EXPECT_EQ(tip(), n.text);
    }
    EXPECT_EQ(StatusBarNoticeText(), n.text);
  };
  bool shortened = false;
  for (const Notice &n : notices) {
    for (int width : {1366, 1280, 1024, 800}) {
      MoveWindow(Win.Parent_Hwnd, 0, 0, width, 768, TRUE);
      TestPump();
      ShellStatusNotice(n.text.c_str());
      expect_fitted(n, width);
      shortened = shortened || TestStatusPartShown(Win.StatusBar_Hwnd, 3) != n.text;
      TestKey(Win.Parent_Hwnd, 'A');
      TestPump();
      EXPECT_EQ(tip(), L"");
    }
    // Made narrower while the notice stands.
    MoveWindow(Win.Parent_Hwnd, 0, 0, 1366, 768, TRUE);
    TestPump();
    ShellStatusNotice(n.text.c_str());
    MoveWindow(Win.Parent_Hwnd, 0, 0, 1024, 768, TRUE);
    TestPump();
    expect_fitted(n, 1024);
    TestKey(Win.Parent_Hwnd, 'A');
    TestPump();
  }
  EXPECT_TRUE(shortened) << "the table holds notices wider than the bar";
}

// A box asked for by a worker or during a message is shown by the main
// window once the message under way is handled.
TEST_F(MainWindowDrive, NoticeBoxesAreShownAfterTheMessageUnderWay) {
  TestBoxResponderInstall(IDOK);
  ShellNoticeBox(L"CHANNEL FILE NOT SHOWN\n\n[2] [spectrum.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE");
  EXPECT_TRUE(TestBoxResponderRecords().empty()) << "not inside the caller";
  std::thread worker([] { ShellNoticeBox(L"SECOND"); });
  worker.join();
  TestPump();
  const std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  TestBoxResponderRemove();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, L"Warning");
  EXPECT_EQ(boxes[0].text, L"CHANNEL FILE NOT SHOWN\n\n[2] [spectrum.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE");
  EXPECT_TRUE(boxes[0].on_gui_thread);
  EXPECT_EQ(boxes[1].text, L"SECOND");
}

TEST_F(MainWindowTest, DefaultWindowIsWideEnoughForTheStatusTexts) {
  RECT r;
  GetClientRect(Win.Parent_Hwnd, &r);
  EXPECT_GE(r.right - r.left, 1280) << "the main window opens at the default size";
}
TEST_F(MainWindowTest, ResizeKeepsBarsAtTheirEdges) {
  const SIZE sizes[] = {{1200, 800}, {500, 300}, {1600, 1000}};
  for (SIZE s : sizes) {
    MoveWindow(Win.Parent_Hwnd, 10, 10, s.cx, s.cy, TRUE);
    TestPump();
    RECT client, bar, tb;
    GetClientRect(Win.Parent_Hwnd, &client);
    GetWindowRect(Win.StatusBar_Hwnd, &bar);
    GetWindowRect(Win.ToolBar_Hwnd, &tb);
    POINT bar_tl = {bar.left, bar.top}, bar_br = {bar.right, bar.bottom}, tb_tl = {tb.left, tb.top};
    ScreenToClient(Win.Parent_Hwnd, &bar_tl);
    ScreenToClient(Win.Parent_Hwnd, &bar_br);
    ScreenToClient(Win.Parent_Hwnd, &tb_tl);
    EXPECT_EQ(bar_br.y, client.bottom) << s.cx;
    EXPECT_EQ(bar_tl.x, 0);
    EXPECT_EQ(bar_br.x, client.right) << s.cx;
    EXPECT_GT(bar_br.y - bar_tl.y, 0);
    EXPECT_EQ(tb_tl.y, 0);
  }
}

TEST_F(MainWindowDrive, UpdateExitAskedAndAnswered) {
  // Set A has unsaved assignments; the exit offers them through the
  // simulation update, whose CANCEL keeps the program running. YES tries to
  // save them (no assignment picker in this build) and asks to go on without.
  const std::wstring question = L"UPDATE ALL [YES] | UPDATE NONE [NO] | RETURN TO PROGRAM [CANCEL]?";
  struct Case {
    int command;
    std::vector<int> answers;
    bool ends;
    size_t boxes;
  } cases[] = {
      {IDM_UPDATE_EXIT, {IDCANCEL}, false, 1},
      {IDM_UPDATE_EXIT, {IDNO}, true, 1},
      {IDM_UPDATE_EXIT, {IDYES, IDYES}, true, 2},
      {IDM_UPDATE_EXIT, {IDYES, IDNO}, false, 2},
      {IDM_EXIT, {}, true, 0},
  };
  for (const Case &c : cases) {
    if (!IsWindow(Win.Parent_Hwnd)) MainWindowDrive::SetUp();
    ShellLink.SimFIUpdateVXS = SimFIUpdateVXS;
    Sim.FI_Lines[0] = 1;
    Sim.FI_AsnMod_Stat[0] = 1;
    TestBoxResponderInstall(IDCANCEL, TRUE);
    for (int a : c.answers) TestBoxResponderQueue(a);
    TestMenuCommand(Win.Parent_Hwnd, c.command);
    TestPump();
    auto boxes = TestBoxResponderRecords();
    TestBoxResponderRemove();
    Sim.FI_Lines[0] = 0;
    Sim.FI_AsnMod_Stat[0] = 0;
    ASSERT_EQ(boxes.size(), c.boxes) << c.command;
    if (c.boxes > 0) {
      EXPECT_NE(boxes[0].text.find(question), std::wstring::npos);
      EXPECT_EQ(boxes[0].owner, Win.Parent_Hwnd);
    }
    EXPECT_EQ(IsWindow(Win.Parent_Hwnd) == FALSE, c.ends) << c.command << " " << c.answers.size();
    if (c.ends) {
      MSG msg;
      bool quit = false;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
      EXPECT_TRUE(quit);
    }
  }
}

TEST_F(MainWindowDrive, CloseBoxRunsTheExitStepWithTheUpdate) {
  ShellLink.WorkFileWin95 = WorkFileSpy;
  calls.save_result = FALSE;
  SendMessage(Win.Parent_Hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(Win.Parent_Hwnd));
  calls.save_result = TRUE;
  SendMessage(Win.Parent_Hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Win.Parent_Hwnd));
  EXPECT_EQ(calls.log, (std::vector<std::wstring>{L"workfile 1 update 1", L"workfile 1 update 1"}));
}

TEST_F(MainWindowDrive, AboutTogglePathAndDebugSwitches) {
  TempDir dir;
  TestBoxResponderInstall(IDOK, TRUE);
  TestBoxResponderQueue(IDOK);
  TestMenuCommand(Win.Parent_Hwnd, IDM_ABOUT);
  TestPump();
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"v6.02.00");
  EXPECT_EQ(boxes[0].caption, L"Info");
  EXPECT_EQ(boxes[0].owner, Win.Parent_Hwnd);

  // A command starts with the notices of the one before gone.
  for (int part = 1; part <= 3; part++) StatusBarText(part, L"STALE");
  BOOL before = Dsp.SetCWDPath_Stat;
  TestMenuCommand(Win.Parent_Hwnd, IDM_TOGGLEPATH);
  TestPump();
  EXPECT_EQ(Dsp.SetCWDPath_Stat, !before);
  EXPECT_EQ(StatusText(2), Dsp.SetCWDPath_Stat ? L"TITLE BAR PATH USED FOR FILE OPEN DIALOG"
                                               : L"LAST OPEN PATH USED FOR FILE OPEN DIALOG");
  EXPECT_EQ(StatusText(1), L"");
  EXPECT_EQ(StatusText(3), L"");

  // "&Debug to File" opens the log and shows the message window; "&Debug to
  // Message" afterwards switches the area off, not to 204.
  TestMenuCommand(Win.Parent_Hwnd, IDM_DEBUG_FILE);
  TestPump();
  EXPECT_EQ(Debug.Local, 108);
  EXPECT_TRUE(std::filesystem::exists("Vexa_Debug.log"));
  EXPECT_EQ(StatusText(0), L"DEBUG FILE [Vexa_Debug.log] OPEN: LEVEL [108]");
  ASSERT_NE(Dsp.MsgPostKill_Hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  TestMenuCommand(Win.Parent_Hwnd, IDM_DEBUG_MESSAGE);
  TestPump();
  EXPECT_EQ(Debug.Local, 0);
  TestMenuCommand(Win.Parent_Hwnd, IDM_DEBUG_MESSAGE);
  TestPump();
  EXPECT_EQ(Debug.Local, 204);
  Debug.Local = 0;
  DebugOpenClose(0, FALSE, FALSE);
  Debug.Func_Stat = 0;
  TestBoxResponderRemove();
}

TEST_F(MainWindowDrive, KeysGoToTheCommandLanguageAndRepaintOnlyWhenAccepted) {
  ShellLink.PaintParentWindowPaper = PaintSpy;
  struct Case {
    int key;
    BOOL shift;
    BOOL accepted;
    std::wstring call;
  } cases[] = {
      {VK_LEFT, FALSE, TRUE, L"virt 0 " + std::to_wstring(VK_LEFT)},
      {'X', TRUE, TRUE, L"char X"},
      {'X', FALSE, FALSE, L"char x"},
  };
  for (const Case &c : cases) {
    calls.log.clear();
    calls.key_result = c.accepted;
    TestPump();
    paints = 0;
    TestKey(Win.Parent_Hwnd, c.key, c.shift);
    TestPump();
    bool found = false;
    for (const std::wstring &l : calls.log) found |= l.rfind(c.call, 0) == 0;
    EXPECT_TRUE(found) << c.key;
    EXPECT_EQ(paints > 0, c.accepted == TRUE) << c.key;
  }
  // A refused toolbar command does not repaint either.
  calls.key_result = FALSE;
  paints = 0;
  TestClick(Win.Parent_Hwnd, IDM_VIEW_FINER);
  TestPump();
  EXPECT_EQ(paints, 0);
}

TEST_F(MainWindowDrive, UnconnectedCommandSaysSo) {
  TestMenuCommand(Win.Parent_Hwnd, IDM_ROTCALC);
  TestPump();
  EXPECT_EQ(StatusText(3), L"COMMAND [107] NOT AVAILABLE IN THIS BUILD");
}

TEST_F(MainWindowDrive, MouseReadoutAndPresses) {
  // No channel: no readout.
  WinActiveChannelMake(9);
  StatusBarText(0, L"");
  TestMouseMove(Win.Parent_Hwnd, 100, 200);
  TestPump();
  EXPECT_EQ(StatusText(0), L"");

  DSPDEF saved = Dsp;
  WinActiveChannelMake(0);
  Win.X_View = 3;
  Win.X_Data_Init = 1000;
  Win.RelPos_Anchor = 0;
  Win.RelFrq_Anchor = 0.0;
  Win.RelFrq_Stat = 0;
  Dsp.Init_FrqAbs = 100000.0;
  Dsp.Frq_Stp[3] = 0.5;
  Dsp.Pts_Pxl[3] = 1.0;
  Dsp.Fl_Sz[3][0] = 5000;
  Dsp.Mult[0] = 1.0;
  Dsp.OffSet[0] = 0.0;
  Dsp.Dig_Stat[0] = 0;
  Win.Y_Data_Sz = 500;
  Win.Y_Scr_Bot = 500;
  // Pointer at column 10, plot row 250: frequency 100000 + 1010 * 0.5, value
  // (250 - 500) / (-50) = 5, file position 1010.
  TestMouseMove(Win.Parent_Hwnd, 10, 250 + Win.ToolBar_YOffSet);
  TestPump();
  EXPECT_EQ(StatusText(0), L"[0] X(MHz) 100505.0000" L"      Y 5.00000    Pt   1010");
  Win.RelFrq_Stat = 1;
  Win.RelFrq_Anchor = 100500.0;
  Win.RelPos_Anchor = 1000;
  TestMouseMove(Win.Parent_Hwnd, 10, 250 + Win.ToolBar_YOffSet);
  TestPump();
  EXPECT_EQ(StatusText(0), L"[0] X(MHz) 5.0000" L"           Y 5.00000    Pt     10(REL)");
  Dsp = saved;

  // Shift press scrolls and leaves the cursor; a plain press moves it.
  Win.X_Cursor = 7;
  calls.log.clear();
  SendMessage(Win.Parent_Hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(300, 40));
  EXPECT_EQ(Win.X_Cursor, 7);
  ASSERT_EQ(calls.log.size(), 1u);
  EXPECT_EQ(calls.log[0], L"virt 1 " + std::to_wstring(VK_LEFT) + L" " + std::to_wstring(VK_SHIFT));
  SendMessage(Win.Parent_Hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
  SendMessage(Win.Parent_Hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 40));
  EXPECT_EQ(Win.X_Cursor, 300);
  EXPECT_EQ(Win.Y_Cursor, 40);
  EXPECT_EQ(Win.LButton_Down_Stat, 0);
  WinActiveChannelMake(9);
}

TEST_F(MainWindowDrive, CursorWindowDragSetsItsHalfWidth) {
  WinActiveChannelMake(0);
  Win.CW_Adj_Stat = 1;
  Win.CW_X_Width = 10;
  TestMouseDown(Win.Parent_Hwnd, 200, 100, 0);
  TestMouseMove(Win.Parent_Hwnd, 205, 100);  // inside the old half width
  TestPump();
  EXPECT_EQ(Win.CW_X_Width, 10);
  EXPECT_EQ(Win.MouseDrag_Stat, 1);
  TestMouseMove(Win.Parent_Hwnd, 240, 100);
  TestMouseUp(Win.Parent_Hwnd, 240, 100, 0);
  TestPump();
  EXPECT_EQ(Win.CW_X_Width, 40);
  EXPECT_EQ(Win.MouseDrag_Stat, 0);
  EXPECT_EQ(Win.LButton_Down_Stat, 0);
  Win.CW_Adj_Stat = 0;
  Win.CW_X_Width = 10;
  WinActiveChannelMake(9);
}

TEST_F(MainWindowDrive, RightClickMenuInsideTheClientArea) {
  ShellLink.WinCursorInfoDialog = CursorInfoSpy;
  Win.CursorInfo_Stat = 0;
  TestPopupMenuAnswer(IDM_RC_CURSOR_INFO);
  TestMouseDown(Win.Parent_Hwnd, 300, 200, 1);
  TestMouseUp(Win.Parent_Hwnd, 300, 200, 1);
  TestPump();
  EXPECT_EQ(calls.log, (std::vector<std::wstring>{L"cursorinfo 1"}));
  EXPECT_EQ(Win.CursorInfo_Stat, 1);
  // Outside the client area no menu is shown.
  EXPECT_FALSE(OnContextMenu(Win.Parent_Hwnd, -5, 10));
  Win.CursorInfo_Stat = 0;
  // A menu dismissed (Escape, a click elsewhere) runs nothing and shows no box.
  calls.log.clear();
  TestBoxResponderInstall(IDOK, TRUE);
  TestPopupMenuAnswer(0);
  TestMouseDown(Win.Parent_Hwnd, 300, 200, 1);
  TestMouseUp(Win.Parent_Hwnd, 300, 200, 1);
  TestPump();
  EXPECT_TRUE(TestBoxResponderRecords().empty());
  TestBoxResponderRemove();
  EXPECT_TRUE(calls.log.empty());
}

TEST_F(MainWindowDrive, QuantumNumberButtonTwice) {
  Sim.Jkk_QN_Stat[0] = 0;
  TestClick(Win.Parent_Hwnd, IDM_QN_A);
  TestPump();
  EXPECT_EQ(Sim.Act_ChnNo, 0);
  EXPECT_EQ(Sim.Jkk_QN_Stat[0], 1);
  TestClick(Win.Parent_Hwnd, IDM_QN_A);
  TestPump();
  EXPECT_EQ(Sim.Jkk_QN_Stat[0], 0);
  EXPECT_EQ(calls.log, (std::vector<std::wstring>{L"char j", L"char J"}));
}

TEST_F(MainWindowTest, PicturesOfTheWindowToolbarAndStatusBar) {
  MoveWindow(Win.Parent_Hwnd, 0, 0, 1000, 600, TRUE);
  StatusBarText(0, L"[0] X(MHz) 100505.0000");
  StatusBarText(2, L"TITLE BAR PATH USED FOR FILE OPEN DIALOG");
  WindowUpdate(L"TEST", Win.Parent_Hwnd, TRUE);
  TestPump();
  TempDir dir;
  const char *keep = getenv("VEXA_SCREENSHOT_DIR");
  struct Shot {
    HWND hwnd;
    const char *name;
    int min_w, min_h;
  } shots[] = {
      {Win.Parent_Hwnd, "vexa_main_window.png", 900, 400},
      {Win.ToolBar_Hwnd, "vexa_toolbar.png", 17 * 24, 24},
      {Win.StatusBar_Hwnd, "vexa_statusbar.png", 900, 10},
  };
  std::vector<uint32_t> px[3];
  int w[3] = {}, h[3] = {};
  for (int i = 0; i < 3; i++) {
    std::filesystem::path png = dir.Path() / shots[i].name;
    ASSERT_TRUE(TestSaveWindowPng(shots[i].hwnd, png.wstring())) << shots[i].name;
    ASSERT_TRUE(TestReadPng(png.wstring(), &w[i], &h[i], &px[i]));
    EXPECT_GE(w[i], shots[i].min_w) << shots[i].name;
    EXPECT_GE(h[i], shots[i].min_h) << shots[i].name;
    if (keep)
      std::filesystem::copy_file(png, std::filesystem::path(keep) / shots[i].name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // The plot is white; the toolbar shows the red arrows of the strip; the
  // status bar carries its text (dark pixels).
  EXPECT_EQ(px[0][(size_t)(h[0] / 2) * w[0] + w[0] / 2] & 0xFFFFFF, 0xFFFFFFu);
  auto count = [](const std::vector<uint32_t> &p, bool (*match)(uint32_t)) {
    int n = 0;
    for (uint32_t v : p) n += match(v);
    return n;
  };
  EXPECT_GT(count(px[1], [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }), 20);
  EXPECT_GT(count(px[2], [](uint32_t p) { return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; }), 20);
}

TEST_F(MainWindowTest, OnePictureShowsMenuToolbarAndStatusBar) {
  MoveWindow(Win.Parent_Hwnd, 0, 0, 1000, 600, TRUE);
  StatusBarText(2, L"STATUS PART TWO");
  WindowUpdate(L"TEST", Win.Parent_Hwnd, TRUE);
  TestPump();
  TempDir dir;
  std::filesystem::path png = dir.Path() / "vexa_main_frame.png";
  ASSERT_TRUE(TestSaveWindowFramePng(Win.Parent_Hwnd, png.wstring()));
  if (const char *keep = getenv("VEXA_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::filesystem::path(keep) / "vexa_main_frame.png",
                               std::filesystem::copy_options::overwrite_existing);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(png.wstring(), &w, &h, &px));
  ASSERT_GE(w, 900);
  ASSERT_GE(h, 400);
  auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; };
  auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; };
  auto count_rows = [&](int y0, int y1, auto match) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); y++)
      for (int x = 0; x < w; x++) n += match(px[(size_t)y * w + x]);
    return n;
  };
  // Menu captions at the top, the toolbar's red arrows below them, the status
  // text in the bottom band, and the white plot in between.
  EXPECT_GT(count_rows(0, 30, dark), 20);
  EXPECT_GT(count_rows(0, 90, red), 20);
  EXPECT_GT(count_rows(h - 30, h, dark), 20);
  EXPECT_EQ(px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
