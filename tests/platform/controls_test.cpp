// The main window's furniture: toolbar with image strips, status bar with
// parts, menu bar from a table, the right-click pop-up menu.
#include "platform/test.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Each WM_COMMAND the frame gets, as (command id, lparam); SetUp clears it, so each test sees only
// the commands its own clicks and menu choices sent, and a toolbar click carries the toolbar's
// window in lparam.
std::vector<std::pair<int, LPARAM>> g_commands;

// Only WM_COMMAND is recorded and answered with 0; every other message goes to DefWindowProc, so
// the frame still sizes, paints and lays out its child bars.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    g_commands.push_back({LOWORD(wparam), lparam});
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// The first field is the nesting depth: 0 a top-level popup, 1 an item under it, 2 an item of a
// popup nested in that. So the bar has two entries, File holds three (separator included) and 501
// sits two deep. Popups and the separator take id 0; the greyed 502 sends nothing until enabled.
const MENUITEMDEF kMainItems[] = {
    {0, MF_POPUP, 0, L"&File"},
    {1, MF_STRING, 91, L"&Open"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 10017, L"&Dsp Scalar/Offset Dialog"},
    {0, MF_POPUP, 0, L"&Options"},
    {1, MF_POPUP, 0, L"&Debug"},
    {2, MF_STRING, 501, L"&Debug to File"},
    {2, MF_STRING | MF_GRAYED, 502, L"&Debug to Message"},
};
// One top-level popup whose two items are the right-click commands; the test opens it with
// GetSubMenu(loaded, 0).
const MENUITEMDEF kPopupItems[] = {
    {0, MF_POPUP, 0, L"POPUP"},
    {1, MF_STRING, 601, L"&Mark"},
    {1, MF_STRING, 602, L"&Unmark"},
};
// The main menu is found by its name "MainMenu" as the class menu, the pop-up by its number 10010
// through LoadMenu; each entry's last field is its item count (3 for the pop-up).
const MENUTEMPLATEDEF kMenus[] = {
    {0, L"MainMenu", kMainItems, (int)(sizeof kMainItems / sizeof kMainItems[0])},
    {10010, nullptr, kPopupItems, 3},
};

class ControlsTest : public ::testing::Test {
protected:
  // The menus are registered before the class that names "MainMenu" and before the window is
  // created, so GetMenu finds the class menu on the new window.
  void SetUp() override {
    TestGuiInit();
    g_commands.clear();
    PlatformRegisterMenus(kMenus, 2);
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameProc;
    wc.lpszMenuName = L"MainMenu";
    wc.lpszClassName = L"FRAME";
    RegisterClass(&wc);
    hwnd = CreateWindow(L"FRAME", L"VEXA 64", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
  }
  // Unregistering "FRAME" lets the next SetUp register the class afresh; the pump runs what the
  // destroyed window left queued.
  void TearDown() override {
    DestroyWindow(hwnd);
    UnregisterClass(L"FRAME", nullptr);
    TestPump();
  }
  HWND hwnd = nullptr;
};

} // namespace

TEST_F(ControlsTest, ToolbarButtonsFromStandardImagesAndAStripSendTheirCommands) {
  // A strip of 15 images of 24 x 24, each a different grey.
  std::vector<uint32_t> strip(360 * 24);
  for (int x = 0; x < 360; ++x)
    for (int y = 0; y < 24; ++y) strip[(size_t)y * 360 + x] = 0xFF000000u | (uint32_t)(x / 24) * 0x101010u;
  PlatformRegisterBitmap(301, 360, 24, strip.data());
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_ADJUSTABLE, 0, 0, 0,
                            0, hwnd, (HMENU)50, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  int std_first = (int)SendMessage(bar, TB_LOADIMAGES, IDB_STD_LARGE_COLOR, (LPARAM)HINST_COMMCTRL);
  TBBUTTON std_buttons[] = {{std_first + STD_FILENEW, 90, TBSTATE_ENABLED, BTNS_BUTTON, 0, -1},
                            {std_first + STD_PRINT, 92, TBSTATE_ENABLED, BTNS_BUTTON, 0, -1}};
  SendMessage(bar, TB_ADDBUTTONS, 2, (LPARAM)std_buttons);
  TBADDBITMAP ab{PlatformInstance(), 301};
  // Only 13 of the 15 images are asked for; the call returns the index the first added image gets
  // in the toolbar's list.
  int base = (int)SendMessage(bar, TB_ADDBITMAP, 13, (LPARAM)&ab);
  EXPECT_EQ(base, std_first + STD_IMAGE_COUNT) << "the strip's images follow the standard ones";
  // These use the strip's images 2 and 3; button 73 has state 0, so it starts disabled.
  TBBUTTON own[] = {{base + 2, 74, TBSTATE_ENABLED, BTNS_BUTTON, 0, -1}, {base + 3, 73, 0, BTNS_BUTTON, 0, -1}};
  SendMessage(bar, TB_ADDBUTTONS, 2, (LPARAM)own);
  EXPECT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 4);
  TBBUTTON third{};
  // Index 2 is the first own button, behind the two standard ones.
  ASSERT_TRUE(SendMessage(bar, TB_GETBUTTON, 2, (LPARAM)&third));
  EXPECT_EQ(third.idCommand, 74);
  EXPECT_EQ(third.iBitmap, base + 2);
  SendMessage(bar, TB_AUTOSIZE, 0, 0);
  RECT br, client;
  GetClientRect(bar, &br);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(br.right, client.right) << "the toolbar spans the window";
  EXPECT_GE(br.bottom, 24);
  TestClick(hwnd, 74);
  TestClick(hwnd, 73); // disabled: nothing
  TestClick(hwnd, 92);
  // Three clicks, two commands: the disabled 73 sent none.
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].first, 74);
  EXPECT_EQ(g_commands[0].second, (LPARAM)bar);
  EXPECT_EQ(g_commands[1].first, 92);
  SendMessage(bar, TB_ENABLEBUTTON, 73, TRUE);
  TestClick(hwnd, 73);
  EXPECT_EQ(g_commands.back().first, 73);
}

TEST_F(ControlsTest, StatusBarPartsHoldTheirTextsAndStayAtTheBottom) {
  HWND status = CreateStatusWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, L"", hwnd, 100);
  ASSERT_NE(status, nullptr);
  HDC dc = GetDC(status);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(status, dc);
  // Right edges at 42, 84 and 126 average character widths; -1 makes the last part run to the
  // bar's right end, so the parts are 0 to 3.
  int parts[] = {42 * tm.tmAveCharWidth, 84 * tm.tmAveCharWidth, 126 * tm.tmAveCharWidth, -1};
  EXPECT_TRUE(SendMessage(status, SB_SETPARTS, 4, (LPARAM)parts));
  EXPECT_TRUE(SendMessage(status, SB_SETTEXT, 2, (LPARAM)L"READ ABORTED"));
  EXPECT_TRUE(SendMessage(status, SB_SETTEXT, 0, (LPARAM)L"[1] X=12.5"));
  EXPECT_FALSE(SendMessage(status, SB_SETTEXT, 4, (LPARAM)L"no such part"));
  wchar_t text[64];
  // The low word of SB_GETTEXT is the text's length, 12 for "READ ABORTED".
  EXPECT_EQ(LOWORD(SendMessage(status, SB_GETTEXT, 2, (LPARAM)text)), 12);
  EXPECT_EQ(std::wstring(text), L"READ ABORTED");
  EXPECT_EQ(SendMessage(status, SB_GETTEXTLENGTH, 1, 0), 0);
  int back[4] = {0};
  EXPECT_EQ(SendMessage(status, SB_GETPARTS, 4, (LPARAM)back), 4);
  EXPECT_EQ(back[3], -1);
  // A text too long for its part shows its end; the part keeps the whole text.
  EXPECT_EQ(TestStatusPartShown(status, 2), L"READ ABORTED");
  // 120 'd' characters make the text too long for part 0: it shows an ellipsis followed by the
  // text's tail, while the length query still gives the whole text.
  const std::wstring path(120, L'd');
  const std::wstring started = L"[/" + path + L"/qor] STARTED WITH [QOR.in]";
  SendMessage(status, SB_SETTEXT, 0, (LPARAM)started.c_str());
  std::wstring shown = TestStatusPartShown(status, 0);
  ASSERT_GT(shown.size(), 30u);
  EXPECT_LT(shown.size(), started.size());
  EXPECT_EQ(shown[0], L'\u2026');
  EXPECT_EQ(started.substr(started.size() - (shown.size() - 1)), shown.substr(1));
  EXPECT_EQ(SendMessage(status, SB_GETTEXTLENGTH, 0, 0), (LRESULT)started.size());
  // The bar keeps its own height and sits at the bottom at every size.
  for (int height : {480, 300}) {
    MoveWindow(hwnd, 0, 0, 640, height, TRUE);
    TestPump();
    RECT c, s;
    GetClientRect(hwnd, &c);
    GetWindowRect(status, &s);
    POINT top{s.left, s.top};
    ScreenToClient(hwnd, &top);
    // The bar's top in client coordinates plus its height must equal the client bottom at both
    // sizes.
    EXPECT_EQ(top.y + (s.bottom - s.top), c.bottom) << height;
    EXPECT_LT(s.bottom - s.top, 40);
  }
}

TEST_F(ControlsTest, MenuBarFromATableSendsCommandsAndKeepsMarks) {
  HMENU menu = GetMenu(hwnd);
  ASSERT_NE(menu, nullptr) << "the class menu is loaded by name";
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  HMENU file = GetSubMenu(menu, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 2), 10017u);
  // CheckMenuItem returns the item's previous state, and -1 for 4242, which no menu holds.
  EXPECT_EQ(CheckMenuItem(menu, 10017, MF_BYCOMMAND | MF_CHECKED), (DWORD)MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(menu, 10017, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 4242, MF_BYCOMMAND | MF_CHECKED), (DWORD)-1);
  TestMenuCommand(hwnd, 10017);
  TestMenuCommand(hwnd, 502); // greyed: nothing
  TestMenuCommand(hwnd, 501); // nested two deep
  TestPump();
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].first, 10017);
  EXPECT_EQ(g_commands[1].first, 501);
  EnableMenuItem(menu, 502, MF_BYCOMMAND | MF_ENABLED);
  TestMenuCommand(hwnd, 502);
  TestPump();
  EXPECT_EQ(g_commands.back().first, 502);
}

TEST_F(ControlsTest, RightClickPopupMenuFromItsResource) {
  HMENU loaded = LoadMenu(PlatformInstance(), MAKEINTRESOURCE(10010));
  ASSERT_NE(loaded, nullptr);
  HMENU popup = GetSubMenu(loaded, 0);
  ASSERT_NE(popup, nullptr);
  // TestPopupMenuAnswer sets the choice the next TrackPopupMenu takes; 0 stands for a dismissed
  // menu.
  TestPopupMenuAnswer(602);
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 100, 100, 0, hwnd, nullptr));
  TestPump();
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].first, 602);
  TestPopupMenuAnswer(601);
  // With TPM_RETURNCMD the chosen id is returned instead of sent, so g_commands keeps its single
  // entry.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 601);
  TestPopupMenuAnswer(0);
  // Dismissed (Escape, a click elsewhere): shown all the same, no command.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 0, 0, 0, hwnd, nullptr)) << "dismissed";
  TestPopupMenuAnswer(0);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 0) << "dismissed, its command asked for";
  TestPump();
  EXPECT_EQ(g_commands.size(), 1u);
  DestroyMenu(loaded);
  // No menu 4 was registered, so loading it gives null.
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(4)), nullptr);
}
