// The window procedure of the main window: creation and layout, painting,
// keys and mouse of the main plot with the cursor readout, the right-click
// menu, and the close box that runs the exit step.
#include <cmath>
#include <cwchar>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "vexa/core/links.h"
#include "vexa/core/text.h"
#include "vexa/display/readout.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/palette.h"

static short MouseX(LPARAM lParam) { return (short)LOWORD(lParam); }
static short MouseY(LPARAM lParam) { return (short)HIWORD(lParam); }

// Mouse-made keys reach CaseKeyVirtual with first argument 1, while real WM_KEYDOWN keys pass 0,
// and the key's modifier travels in the code argument instead of lParam; FALSE when the link is
// not connected.
static BOOL KeyVirtual(HWND hwnd, WPARAM key, LPARAM code) {
  return ShellLink.CaseKeyVirtual ? ShellLink.CaseKeyVirtual(1, hwnd, key, code) : FALSE;
}

// Keeps the status bar at the bottom edge and lets the toolbar size itself.
static void MainLayout(HWND hwnd, int width, int height) {
  // The bar keeps its own height, read from its current rectangle, and its top goes to height -
  // bar_h; the notices are then refitted because the room the bar can give them changed with the
  // width.
  if (Win.StatusBar_Hwnd != nullptr) {
    RECT r = {};
    GetWindowRect(Win.StatusBar_Hwnd, &r);
    int bar_h = r.bottom - r.top;
    MoveWindow(Win.StatusBar_Hwnd, 0, height - bar_h, width, height, TRUE);
    StatusBarNoticeRefit();
  }
  if (Win.ToolBar_Hwnd != nullptr) SendMessage(Win.ToolBar_Hwnd, TB_AUTOSIZE, 0, 0);
  (void)hwnd;
}

// The paint without the display subsystem: the plot area in the background
// colour below the toolbar, so the window never shows stale pixels.
static void MainPaintPlain(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  if (Win.ToolBar_Hwnd != nullptr) {
    RECT tr = {};
    GetWindowRect(Win.ToolBar_Hwnd, &tr);
    // The offset of the plot below the toolbar is the toolbar height plus 3 (a 28-pixel toolbar
    // gives 31); MainMouseMove subtracts it to turn client y into plot y.
    Win.ToolBar_YOffSet = (tr.bottom - tr.top) + 3;
  }
  // The brush is made and freed on each paint, white or black by Dsp.White_Bkg_Stat, and fills the
  // whole client rectangle, toolbar area included.
  HBRUSH brush = CreateSolidBrush(Dsp.White_Bkg_Stat ? RGB(255, 255, 255) : RGB(0, 0, 0));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
}

// Readout of the frequency, value and file position under the pointer into
// status-bar part 0.
static void MainMouseReadout(LONG x, LONG y) {
  short c = Win.Act_ChnNo;
  // Only channels 0 to 8 have a readout; 9 and anything out of range leave the status bar as it
  // was.
  if (c < 0 || c > 8) return;
  TCHAR text[400];
  DisplayReadoutText(text, 400, x, y, L" Y %-10.5lf");
  StatusBarText(0, text);
}

static void MainMouseMove(LPARAM lParam) {
  // With channel 9 active even the readout is skipped.
  if (Win.Act_ChnNo == 9) return;
  LONG x = MouseX(lParam);
  LONG y = MouseY(lParam) - Win.ToolBar_YOffSet;
  // While adjusting with the left button held, X2 follows the pointer only after it has gone at
  // least CW_X_Width from X1. With X1 100 and width 20, x = 125 gives 25 ≥ 20, so the width
  // becomes 0 and every later move updates X2.
  if (Win.LButton_Down_Stat && Win.CW_Adj_Stat == 1) {
    Win.MouseDrag_Stat = 1;
    if (std::labs((long)Win.CW_X1_Save - x) >= std::labs((long)Win.CW_X_Width)) {
      Win.CW_X_Width = 0;
      Win.CW_X2_Save = x;
      Win.CW_Y2_Save = y;
    }
  }
  MainMouseReadout(x, y);
}

static void MainLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // Modified left presses stand for keys: Shift gives Shift+Left, Ctrl gives Ctrl+Down, a held
  // right button gives Down; none of them moves the cursor.
  if (wParam & MK_SHIFT) {
    KeyVirtual(hwnd, VK_LEFT, VK_SHIFT);
  } else if (wParam & MK_CONTROL) {
    KeyVirtual(hwnd, VK_DOWN, VK_CONTROL);
  } else if (wParam & MK_RBUTTON) {
    KeyVirtual(hwnd, VK_DOWN, VK_RBUTTON);
  } else {
    Win.LButton_Down_Stat = 1;
    Win.X_Cursor = MouseX(lParam);
    Win.Y_Cursor = MouseY(lParam);
    // The drag start is recorded only in adjust mode; MainMouseMove and MainLButtonUp measure from
    // it.
    if (Win.CW_Adj_Stat == 1) {
      Win.CW_X1_Save = Win.X_Cursor;
      Win.CW_Y1_Save = Win.Y_Cursor;
    }
  }
  WindowUpdate(L"MAIN_LBD", hwnd, TRUE);
}

static void MainRButtonDown(HWND hwnd, WPARAM wParam) {
  // A plain right press does nothing here; the menu comes on the button-up.
  BOOL act = TRUE;
  if (wParam & MK_SHIFT)
    KeyVirtual(hwnd, VK_RIGHT, VK_SHIFT);
  else if (wParam & MK_CONTROL)
    KeyVirtual(hwnd, VK_UP, VK_CONTROL);
  else if (wParam & MK_LBUTTON)
    KeyVirtual(hwnd, VK_UP, VK_LBUTTON);
  else
    act = FALSE;
  if (act) WindowUpdate(L"MAIN_RBD", hwnd, TRUE);
}

static void MainLButtonUp(HWND hwnd, WPARAM wParam) {
  // The release of a press that was sent as a key is ignored, so the cursor and drag state stay
  // untouched.
  if (wParam & (MK_SHIFT | MK_CONTROL | MK_RBUTTON)) return;
  // After a drag the width is rebuilt from the two saved ends: X1 100 and X2 125 give 25.
  if (Win.CW_Adj_Stat == 1 && Win.CW_X_Width == 0) Win.CW_X_Width = std::labs((long)Win.CW_X1_Save - Win.CW_X2_Save);
  Win.MouseDrag_Stat = 0;
  Win.LButton_Down_Stat = 0;
  if (Win.CW_Adj_Stat == 1) WindowUpdate(L"MAIN_LBU", hwnd, TRUE);
}

BOOL OnContextMenu(HWND hwndDlg, int x, int y) {
  RECT r;
  GetClientRect(hwndDlg, &r);
  // A point outside the client area returns FALSE, and the caller hands the message to
  // DefWindowProc.
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return FALSE;
  POINT pt = {x, y};
  ClientToScreen(hwndDlg, &pt);
  DisplayContextMenu(hwndDlg, pt);
  return TRUE;
}

void DisplayContextMenu(HWND hwndDlg, POINT pt) {
  // The menu is loaded on each call and destroyed at the end on every path after a successful
  // load; the choice arrives at hwndDlg as WM_COMMAND.
  HMENU menu = LoadMenu(Win.HInstance, MAKEINTRESOURCE(IDR_RIGHT_CLICK_MENU));
  if (menu == nullptr) {
    MessageBox(Win.Parent_Hwnd, L"DisplayContextMenu()/LoadMenu() - PARENT RETURNED NULL!", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return;
  }
  HMENU popup = GetSubMenu(menu, 0);
  if (popup == nullptr) {
    MessageBox(Win.Parent_Hwnd, L"DisplayContextMenu/GetSubMenu() - PARENT RETURNED NULL!", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  } else if (!TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwndDlg, nullptr)) {
    MessageBox(Win.Parent_Hwnd, L"DisplayContextMenu/TrackPopupMenu() - PARENT RETURNED ZERO!", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  }
  DestroyMenu(menu);
}

BOOL WinExit(HWND hwnd) {
  // The working-file step takes precedence; when it refuses, FALSE keeps the window open and
  // nothing is released.
  if (ShellLink.WorkFileWin95 != nullptr) {
    if (!ShellLink.WorkFileWin95(1, hwnd)) return FALSE;
  } else if (Sim.FI_GlobalUpdate_Stat == 1 && ShellLink.SimFIUpdateVXS != nullptr) {
    // Without the working-file save the exit still offers the modified
    // simulations for saving, and returning to the program is honoured.
    if (!ShellLink.SimFIUpdateVXS()) return FALSE;
  }
  // Pens and brushes go only after the save step has accepted.
  WinPensBrushes(FALSE, TRUE, FALSE, FALSE, FALSE);
  return TRUE;
}

// The messages by which the user acts on the main window: the notices in the
// status bar have been seen.
static BOOL UserActs(UINT message) {
  switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_COMMAND:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT MainWndProc(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam) {
  // The release happens before the message is handled, so any key, click or command clears the
  // notices first.
  if (UserActs(Message)) StatusBarNoticeRelease();
  switch (Message) {
    case WM_NOTICE_BOX:
      ShowNoticeBoxes();
      return 0;
    case WM_CREATE:
      // CreateToolBarStatusBar also sets Win.StatusBar_Hwnd, which MainLayout needs on the first
      // WM_SIZE.
      Win.ToolBar_Hwnd = CreateToolBarStatusBar(hwndDlg);
      return 0;
    case WM_SIZE:
      MainLayout(hwndDlg, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      // The painter runs the start-up inside its first paint; without one
      // the start-up runs here before the plain paint.
      if (ShellLink.PaintParentWindowPaper != nullptr) {
        ShellLink.PaintParentWindowPaper(2, hwndDlg, Win.ToolBar_Hwnd, nullptr);
        return 0;
      }
      // The flag is set before VexaInitialize runs, so a paint that happens during initialization
      // does not start it a second time.
      if (Dsp.WorkingFileRead_Stat == 0 && ShellLink.VexaInitialize != nullptr) {
        Dsp.WorkingFileRead_Stat = 1;
        ShellLink.VexaInitialize();
      }
      MainPaintPlain(hwndDlg);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased, because the class has no brush and the paint
      // covers the client area; this avoids a flash.
      return 1;
    case WM_CLOSE:
      // Setting the flag makes WinExit offer the modified simulations when no working-file step is
      // linked.
      Sim.FI_GlobalUpdate_Stat = 1;
      if (WinExit(hwndDlg)) DestroyWindow(hwndDlg);
      return 0;
    case WM_DESTROY:
      // The quit code 0 ends the GetMessage loop of WinMainT.
      PostQuitMessage(0);
      return 0;
    case WM_CHAR:
      if (ShellLink.CaseKeyChar && ShellLink.CaseKeyChar(hwndDlg, wParam, lParam))
        WindowUpdate(L"MAIN_CHAR", hwndDlg, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (ShellLink.CaseKeyVirtual && ShellLink.CaseKeyVirtual(0, hwndDlg, wParam, lParam))
        WindowUpdate(L"MAIN_KEY", hwndDlg, TRUE);
      return 0;
    case WM_LBUTTONDBLCLK:
      Win.X_Cursor = MouseX(lParam);
      Win.Y_Cursor = MouseY(lParam);
      // A double click acts as the 'j' key at the clicked point stored just before.
      if (ShellLink.CaseKeyChar) ShellLink.CaseKeyChar(hwndDlg, L'j', lParam);
      WindowUpdate(L"MAIN_DBL", hwndDlg, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      MainLButtonDown(hwndDlg, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      MainRButtonDown(hwndDlg, wParam);
      return 0;
    case WM_LBUTTONUP:
      MainLButtonUp(hwndDlg, wParam);
      return 0;
    case WM_RBUTTONUP:
      if (wParam & (MK_SHIFT | MK_CONTROL | MK_LBUTTON)) return 0;
      if (!OnContextMenu(hwndDlg, MouseX(lParam), MouseY(lParam)))
        return DefWindowProc(hwndDlg, Message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      MainMouseMove(lParam);
      return 0;
    case WM_COMMAND:
      // The low word is the command id; the full wParam still carries the notification code in its
      // high word.
      MainCommand(hwndDlg, LOWORD(wParam), wParam, lParam);
      return 0;
    default:
      return DefWindowProc(hwndDlg, Message, wParam, lParam);
  }
}
