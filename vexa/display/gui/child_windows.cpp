// Child plot windows: their three window classes, creation and the open and
// close entry point, the toolbar and status bar every child window carries,
// and the texts written into that status bar.
#include "vexa/display/gui/child_windows.h"

#include <cstdarg>
#include <cwchar>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/display/gui/status_parts.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/core/text.h"

// Holds win_set only while the CreateWindowEx call in InitChildInstance runs; it goes back to -1
// as soon as that call returns, whether or not a window was made.
short Win_Set = -1;

namespace {

// One window kind: its class name, its caption format (the %d takes the set number) and its window
// procedure.
struct ChildKind {
  const TCHAR *class_name;
  const TCHAR *title;
  WNDPROC proc;
};

// Indexed by win_type, in the header's order: 0 TIME, 1 FREQ, 2 DATA. Each kind has its own class
// name, so each registers its own class.
const ChildKind kKinds[3] = {
    {L"TIME DOMAIN WINDOW", L"TIME DOMAIN WINDOW [%d]", ChildWndProc0},
    {L"FREQ DOMAIN WINDOW", L"FREQ DOMAIN WINDOW [%d]", ChildWndProc1},
    {L"DATA PROCESSING WINDOW", L"DATA WINDOW [%d]", ChildWndProc2},
};

// The ten toolbar buttons: command and image of strip 301.
const int kButtonCommands[10] = {CHILD_CMD_SCALE_UP,   CHILD_CMD_SCALE_DOWN,  CHILD_CMD_ZOOM_OUT, CHILD_CMD_ZOOM_IN,
                                 CHILD_CMD_SHIFT_LEFT, CHILD_CMD_SHIFT_RIGHT, CHILD_CMD_MARK_LOW, CHILD_CMD_MARK_HIGH,
                                 CHILD_CMD_TOGGLE,     CHILD_CMD_FIX_OFFSET};
// Pairs index by index with kButtonCommands. Button b shows image base + kButtonImages[b] of the
// added strip; for example CHILD_CMD_MARK_LOW uses base + 11. Images 6 to 10 of the strip go
// unused.
const int kButtonImages[10] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 14};

// Bounds of the [10][3] Win window arrays. ChildStatus, InitChildInstance and ChildWindowOpenClose
// check them before any indexing.
BOOL ValidWindow(short win_set, short win_type) {
  return win_set >= 0 && win_set <= 9 && win_type >= 0 && win_type <= 2;
}

// Every creation registers the class again; a repeated registration fails
// harmlessly.
void RegisterChildClass(short win_type) {
  // Zero-initialised, so the fields not set below, such as the extra class and window bytes, are
  // zero.
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = kKinds[win_type].proc;
  wc.hInstance = Win.HInstance;
  wc.hIcon = nullptr;  // the class default
  wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kKinds[win_type].class_name;
  RegisterClass(&wc);
}

}  // namespace

void ChildStatus(short win_set, short win_type, short part, const TCHAR *fmt, ...) {
  if (!ValidWindow(win_set, win_type)) return;
  HWND bar = Win.ChildStatusBar_Hwnd[win_set][win_type];
  // A write is dropped while the window or its status bar has no handle, or while the stored bar
  // handle no longer names a window.
  if (Win.Child_Hwnd[win_set][win_type] == nullptr || bar == nullptr || !IsWindow(bar)) return;
  TCHAR text[1024];
  va_list ap;
  va_start(ap, fmt);
  // The limit is a count of characters (1024), not bytes.
  TStrVPrintf(text, sizeof text / sizeof text[0], fmt, ap);
  va_end(ap);
  SendMessage(bar, SB_SETTEXT, (WPARAM)part, (LPARAM)text);
}

HWND CreateChildToolBarStatusBar(HWND hwndDlg, short win_set, short win_type) {
  InitCommonControls();
  HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_ADJUSTABLE, 0, 0,
                                0, 0, hwndDlg, (HMENU)(UINT_PTR)CHILD_TOOLBAR_ID, Win.HInstance, nullptr);
  if (toolbar != nullptr) {
    // The button structure size has to be sent before any buttons are added.
    SendMessage(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The standard large images set the 24 x 24 size; the strip's images
    // follow them.
    SendMessage(toolbar, TB_LOADIMAGES, IDB_STD_LARGE_COLOR, (LPARAM)HINST_COMMCTRL);
    TBADDBITMAP strip = {};
    HBITMAP bitmap = CreateMappedBitmap(Win.HInstance, IDB_TOOLBAR, 0, nullptr, 0);
    strip.nID = (UINT_PTR)bitmap;
    // base is the index of the strip's first image, which comes after the standard images loaded
    // above. The button images are offsets from it.
    int base = (int)SendMessage(toolbar, TB_ADDBITMAP, TOOLBAR_IMAGE_COUNT, (LPARAM)&strip);
    if (bitmap != nullptr) DeleteObject(bitmap);
    TBBUTTON buttons[10] = {};
    for (int b = 0; b < 10; b++) {
      buttons[b].iBitmap = base + kButtonImages[b];
      buttons[b].idCommand = kButtonCommands[b];
      buttons[b].fsState = TBSTATE_ENABLED;
      buttons[b].fsStyle = BTNS_BUTTON;
      // -1 gives the button no text label.
      buttons[b].iString = -1;
    }
    SendMessage(toolbar, TB_ADDBUTTONS, 10, (LPARAM)buttons);
  }
  HWND bar = CreateStatusWindow((LONG)(WS_CHILD | WS_VISIBLE | WS_BORDER), L"", hwndDlg, CHILD_STATUSBAR_ID);
  // The handle is stored even when it is null, so ChildStatus then skips this window's status
  // texts.
  Win.ChildStatusBar_Hwnd[win_set][win_type] = bar;
  if (bar == nullptr)
    MessageBox(hwndDlg, L"CreateChildToolBarStatusBar()\n\nCreateStatusWindow() RETURNED NULL\n\nABORTING", L"Error",
               MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
  else
    SetStatusBarParts(bar);
  // The return is the toolbar alone; it is null when the toolbar failed, even if the status bar
  // was made.
  if (toolbar != nullptr) ShowWindow(toolbar, SW_SHOW);
  return toolbar;
}

BOOL InitChildInstance(short win_set, short win_type) {
  if (!ValidWindow(win_set, win_type)) return FALSE;
  RegisterChildClass(win_type);
  TCHAR title[64];
  TStrPrintf(title, 64, kKinds[win_type].title, (int)win_set);
  const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  Win_Set = win_set;
  HWND hwnd = CreateWindowEx(0, kKinds[win_type].class_name, title, style, Win.Child_XPos[win_set][win_type],
                             Win.Child_YPos[win_set][win_type], Win.Child_Width[win_set][win_type],
                             Win.Child_Height[win_set][win_type], Win.Parent_Hwnd, nullptr, Win.HInstance, nullptr);
  Win_Set = -1;
  if (hwnd == nullptr) {
    MessageBox(nullptr, L"InitChildInstance()\n\nCreateWindow() RETURNED NULL\n\nABORTING", L"Error",
               MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    return FALSE;
  }
  // The handle is recorded only after a successful creation.
  Win.Child_Hwnd[win_set][win_type] = hwnd;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

BOOL ChildWindowOpenClose(BOOL open_stat, short win_set, short win_type) {
  if (!ValidWindow(win_set, win_type)) return FALSE;
  // These are references into Win, so assigning open writes Win.Child_Stat directly, including the
  // result of InitChildInstance.
  HWND &hwnd = Win.Child_Hwnd[win_set][win_type];
  BOOL &open = Win.Child_Stat[win_set][win_type];
  // A window gone without its destroy handling (its owner went first) counts
  // as closed.
  if (open && (hwnd == nullptr || !IsWindow(hwnd))) open = FALSE;
  if (!open_stat) {
    if (open) DestroyWindow(hwnd);
    return FALSE;
  }
  if (!open) {
    open = InitChildInstance(win_set, win_type);
    if (!open) {
      ShellMessage(L"Warning", L"CHILD WINDOW [%hd] NOT CREATED\n\nABORTING", win_set);
      return FALSE;
    }
  }
  // UpdateWindow runs the paint at once, so the check of open below already sees whether that
  // paint closed the window.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  // A window whose data could not be loaded has closed during its paint.
  if (!open) return FALSE;
  // The status refresh goes only to a window that survived its first paint.
  SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(CHILD_CMD_STATUS, 0), 0);
  return TRUE;
}
