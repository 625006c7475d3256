// Child plot windows: the three classes and titles, opening once, closing by
// the entry point and by the close box, the remembered geometry, the
// toolbar's ten buttons and the status bar's four parts.
#include "child_fixture.h"

#include <cwchar>

#include "vexa/display/gui/status_parts.h"

namespace {

TEST_F(ChildTest, EachKindHasItsTitleAndOpeningTwiceCreatesOnce) {
  const wchar_t *titles[3] = {L"TIME DOMAIN WINDOW [3]", L"FREQ DOMAIN WINDOW [3]", L"DATA WINDOW [3]"};
  const wchar_t *refresh[3] = {L"CHN=[0] TIME ALL", L"CHN=[0] FREQ FFT & ELSE", L"CHN=[0] DATA ELSE"};
  for (short t = 0; t < 3; t++) {
    HWND h = Open(3, t);
    ASSERT_NE(h, nullptr);
    TCHAR title[80] = {};
    GetWindowText(h, title, 80);
    EXPECT_STREQ(title, titles[t]);
    EXPECT_EQ(Status(3, t, 0), refresh[t]);
    // Opening again repaints and refreshes the status; no second window.
    SendMessage(Win.ChildStatusBar_Hwnd[3][t], SB_SETTEXT, 0, (LPARAM)L"OLD");
    EXPECT_TRUE(ChildWindowOpenClose(TRUE, 3, t));
    EXPECT_EQ(Win.Child_Hwnd[3][t], h);
    EXPECT_EQ(Status(3, t, 0), refresh[t]);
  }
  EXPECT_TRUE(TestBoxResponderRecords().empty());
}

TEST_F(ChildTest, ClosingByTheEntryPointAndByTheCloseBox) {
  EXPECT_FALSE(ChildWindowOpenClose(FALSE, 4, 2));  // not open: nothing happens
  EXPECT_FALSE(Win.Child_Stat[4][2]);
  HWND h = Open(4, 2);
  EXPECT_FALSE(ChildWindowOpenClose(FALSE, 4, 2));
  EXPECT_FALSE(Win.Child_Stat[4][2]);
  EXPECT_FALSE(IsWindow(h));
  h = Open(4, 2);
  SendMessage(h, WM_CLOSE, 0, 0);
  TestPump();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(Win.Child_Stat[4][2]);
  // Out of range sets and kinds are refused.
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 10, 0));
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 0, 3));
  // Through the shell's slot, as every other unit calls it.
  EXPECT_TRUE(ShellChildWindowOpenClose(TRUE, 4, 0));
  EXPECT_TRUE(IsWindow(Win.Child_Hwnd[4][0]));
  Win.Child_Stat[4][0] = TRUE;
}

// The size a window is created with: this platform gives it to the window
// (frame without the borders it draws outside, client without a menu).
SIZE CreatedSize(HWND h) {
  RECT c = {};
  GetClientRect(h, &c);
  return SIZE{c.right, c.bottom};
}

TEST_F(ChildTest, FirstWindowGetsTheDefaultGeometry) {
  HWND h = Open(0, 0);
  RECT r = {};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 450);
  EXPECT_EQ(CreatedSize(h).cx, 1000);
  EXPECT_EQ(CreatedSize(h).cy, 300);
}

TEST_F(ChildTest, MovedAndSizedWindowReopensAtTheRememberedRectangle) {
  HWND h = Open(2, 1);
  RECT sb = {};
  GetWindowRect(Win.ChildStatusBar_Hwnd[2][1], &sb);
  const LONG bar = sb.bottom - sb.top;
  ASSERT_GT(bar, 0);
  // The client area moved to (200, 100) and sized to 800 x 400.
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(200, 100));
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 400));
  EXPECT_EQ(Win.Child_XPos[2][1], 196);
  EXPECT_EQ(Win.Child_YPos[2][1], 100 - bar - 10);
  EXPECT_EQ(Win.Child_Width[2][1], 808);
  EXPECT_EQ(Win.Child_Height[2][1], 400 + bar + 14);
  Win.Child_Stat[2][1] = ChildWindowOpenClose(FALSE, 2, 1);
  h = Open(2, 1);
  RECT r = {};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 196);
  EXPECT_EQ(r.top, 90 - bar);  // (196, 70) with a status bar 20 pixels high
  EXPECT_EQ(CreatedSize(h).cx, 808);
  EXPECT_EQ(CreatedSize(h).cy, 414 + bar);
  // Positions left of and above the primary screen are signed.
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(-300, -50));
  EXPECT_EQ(Win.Child_XPos[2][1], -304);
  EXPECT_EQ(Win.Child_YPos[2][1], -50 - bar - 10);
}

TEST_F(ChildTest, ToolbarHasTheTenButtonsOfTheStrip) {
  HWND h = Open(5, 0);
  HWND tool = GetDlgItem(h, CHILD_TOOLBAR_ID);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(Win.ChildToolBar_Hwnd[5][0], tool);
  ASSERT_EQ(SendMessage(tool, TB_BUTTONCOUNT, 0, 0), 10);
  const int commands[10] = {71, 72, 74, 73, 76, 75, 82, 83, 84, 85};
  const int images[10] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 14};
  for (int b = 0; b < 10; b++) {
    TBBUTTON bt = {};
    ASSERT_TRUE(SendMessage(tool, TB_GETBUTTON, b, (LPARAM)&bt));
    EXPECT_EQ(bt.idCommand, commands[b]) << b;
    // The standard large images come first, then strip 301.
    EXPECT_EQ(bt.iBitmap, STD_IMAGE_COUNT + images[b]) << b;
    EXPECT_TRUE(bt.fsState & TBSTATE_ENABLED);
  }
  // The data area starts below the toolbar.
  RECT tr = {};
  GetClientRect(tool, &tr);
  EXPECT_EQ(Win.ChildToolBar_YOffSet[5][0], tr.bottom + 3);
}

TEST_F(ChildTest, StatusBarPartsScaleWithTheFont) {
  HWND h = Open(6, 2);
  HWND bar = GetDlgItem(h, CHILD_STATUSBAR_ID);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Win.ChildStatusBar_Hwnd[6][2], bar);
  // The bar writes in the GUI font, as the main window's does, and its parts
  // are measured in it: a 42-character text of capitals and digits fits.
  HFONT font = (HFONT)SendMessage(bar, WM_GETFONT, 0, 0);
  ASSERT_NE(font, nullptr);
  int unit = StatusBarCharWidth(bar);
  int edges[4] = {};
  ASSERT_EQ(SendMessage(bar, SB_GETPARTS, 4, (LPARAM)edges), 4);
  EXPECT_EQ(edges[0], 42 * unit);
  EXPECT_EQ(edges[1], 84 * unit);
  EXPECT_EQ(edges[2], 126 * unit);
  EXPECT_EQ(edges[3], -1);
  HDC dc = GetDC(bar);
  SelectObject(dc, font);
  const wchar_t text[] = L"AVERAGE PTS/PXL=[1234567] INIT=[1] CUR=[2]";
  SIZE sz = {};
  GetTextExtentPoint32(dc, text, (int)wcslen(text), &sz);
  ReleaseDC(bar, dc);
  EXPECT_LT(sz.cx, edges[0]) << "a 42-character status text fits its part";
  // The data area ends above the status bar.
  RECT cr = {}, sr = {};
  GetClientRect(h, &cr);
  GetWindowRect(bar, &sr);
  EXPECT_EQ(Win.Child_Y_Scr_Bot[6][2], cr.bottom - (sr.bottom - sr.top) - Win.ChildToolBar_YOffSet[6][2] - 1);
  EXPECT_EQ(Win.Child_X_Data_Sz[6][2], cr.right - 1);
}

}  // namespace
