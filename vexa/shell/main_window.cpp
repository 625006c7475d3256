// Program entry, the main window class and window, its toolbar and status
// bar, the message loop and the repaint requests.
#include "vexa/shell/main_window.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/display/gui/status_parts.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/message_windows.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#define MAIN_CLASS_NAME L"VEXA 64"

namespace {

// The notices held in the last part of the main status bar until the user
// acts (the last few, oldest first), and the plain text of that part that
// waits behind them. Status texts come from every thread.
const int kNoticePart = 3;
const size_t kNoticesHeld = 3;
std::mutex NoticeLock;
std::vector<std::wstring> HeldNotices;
std::wstring WaitingText;
std::deque<std::wstring> PendingBoxes;

// The held notices as shown: the newest, and the ones before it as long as
// all fit the room the bar can give them whole (oldest first).
std::wstring HeldText(void) {
  std::wstring all;
  const int room = Win.StatusBar_Hwnd != nullptr ? StatusBarNoticeRoom(Win.StatusBar_Hwnd) : 0;
  for (size_t k = HeldNotices.size(); k-- > 0;) {
    const std::wstring more = all.empty() ? HeldNotices[k] : HeldNotices[k] + L"  |  " + all;
    if (!all.empty() && Win.StatusBar_Hwnd != nullptr && StatusBarTextWidth(Win.StatusBar_Hwnd, more.c_str()) > room)
      break;
    all = more;
  }
  return all;
}

// Shows the held notices, their part made wide enough for them. Every
// notice is shown through here: one wider than the room the bar can give
// keeps its start (the channel and the file) and its end and loses its
// middle, and the whole text is the part's tool tip.
void ShowNotices(const std::wstring &text) {
  HWND bar = Win.StatusBar_Hwnd;
  if (bar == nullptr) return;
  const std::wstring shown = text.empty() ? text : StatusBarNoticeFit(bar, text, StatusBarNoticeRoom(bar));
  SetStatusBarNoticeParts(bar, shown.empty() ? 0 : StatusBarTextWidth(bar, shown.c_str()));
  SendMessage(bar, SB_SETTEXT, (WPARAM)kNoticePart, (LPARAM)shown.c_str());
  SendMessage(bar, SB_SETTIPTEXT, (WPARAM)kNoticePart, (LPARAM)(shown == text ? L"" : text.c_str()));
}

}  // namespace

void StatusBarText(int part, const TCHAR *text) {
  if (part == kNoticePart) {
    std::lock_guard<std::mutex> hold(NoticeLock);
    if (!HeldNotices.empty()) {
      WaitingText = text != nullptr ? text : L"";
      return;
    }
  }
  if (Win.StatusBar_Hwnd != nullptr) SendMessage(Win.StatusBar_Hwnd, SB_SETTEXT, (WPARAM)part, (LPARAM)text);
}

void StatusBarNotice(const TCHAR *text) {
  if (Win.StatusBar_Hwnd == nullptr || text == nullptr) return;
  // Measured and shown on the GUI thread, where the bar's font lives.
  if (!PlatformIsGuiThread()) {
    std::wstring copy = text;
    PlatformRunOnGuiThread([](void *arg) { StatusBarNotice(((std::wstring *)arg)->c_str()); }, &copy);
    return;
  }
  std::wstring shown;
  {
    std::lock_guard<std::mutex> hold(NoticeLock);
    if (HeldNotices.empty()) {
      TCHAR was[1024] = {};
      if (SendMessage(Win.StatusBar_Hwnd, SB_GETTEXTLENGTH, (WPARAM)kNoticePart, 0) < 1024)
        SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, (WPARAM)kNoticePart, (LPARAM)was);
      WaitingText = was;
    }
    if (std::find(HeldNotices.begin(), HeldNotices.end(), std::wstring(text)) == HeldNotices.end())
      HeldNotices.push_back(text);
    if (HeldNotices.size() > kNoticesHeld) HeldNotices.erase(HeldNotices.begin());
    shown = HeldText();
  }
  ShowNotices(shown);
}

void StatusBarNoticeRelease(void) {
  if (!PlatformIsGuiThread()) {
    PlatformRunOnGuiThread([](void *) { StatusBarNoticeRelease(); }, nullptr);
    return;
  }
  std::wstring waiting;
  {
    std::lock_guard<std::mutex> hold(NoticeLock);
    if (HeldNotices.empty()) return;
    HeldNotices.clear();
    waiting.swap(WaitingText);
  }
  ShowNotices(L"");
  if (Win.StatusBar_Hwnd != nullptr)
    SendMessage(Win.StatusBar_Hwnd, SB_SETTEXT, (WPARAM)kNoticePart, (LPARAM)waiting.c_str());
}

void StatusBarNoticeRefit(void) {
  if (!PlatformIsGuiThread()) return;
  std::wstring shown;
  {
    std::lock_guard<std::mutex> hold(NoticeLock);
    if (HeldNotices.empty()) return;
    shown = HeldText();
  }
  ShowNotices(shown);
}

std::wstring StatusBarNoticeText(void) {
  std::lock_guard<std::mutex> hold(NoticeLock);
  return HeldText();
}

// A box asked for from anywhere (a paint, the view thread) is shown by the
// main window once the message under way is handled.
static void NoticeBoxLater(const TCHAR *text) {
  if (Win.Parent_Hwnd == nullptr) {
    MessageBox(nullptr, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(NoticeLock);
    PendingBoxes.push_back(text != nullptr ? text : L"");
  }
  PostMessage(Win.Parent_Hwnd, WM_NOTICE_BOX, 0, 0);
}

void ShowNoticeBoxes(void) {
  for (;;) {
    std::wstring text;
    {
      std::lock_guard<std::mutex> hold(NoticeLock);
      if (PendingBoxes.empty()) return;
      text = PendingBoxes.front();
      PendingBoxes.pop_front();
    }
    MessageBox(Win.Parent_Hwnd, text.c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  }
}

static void HookMsgWindowOk() {
  if (Dsp.MsgPostKill_Hwnd != nullptr) SendMessage(Dsp.MsgPostKill_Hwnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

static BOOL HookMsgWindowShow(BOOL show_stat) { return DspMsgPostKillDialog(show_stat, Win.Parent_Hwnd); }

void ShellGuiHooksInstall(void) {
  ShellGui.StatusText = StatusBarText;
  ShellGui.StatusNotice = StatusBarNotice;
  ShellGui.NoticeBox = NoticeBoxLater;
  ShellGui.MsgWindowShow = HookMsgWindowShow;
  ShellGui.MsgWindowOk = HookMsgWindowOk;
  ShellGui.WindowUpdate = WindowUpdate;
}

static void FillMainClass(WNDCLASS *wc, HINSTANCE hInstance) {
  *wc = WNDCLASS{};
  wc->style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc->lpfnWndProc = MainWndProc;
  wc->hInstance = hInstance;
  wc->hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_VEXA));
  wc->hCursor = LoadCursor(nullptr, IDC_CROSS);
  wc->hbrBackground = nullptr;
  wc->lpszMenuName = L"MainMenu";
  wc->lpszClassName = MAIN_CLASS_NAME;
}

ATOM InitApplication(HINSTANCE hInstance) {
  VexaRegisterResources();
  WNDCLASS wc;
  FillMainClass(&wc, hInstance);
  return RegisterClass(&wc);
}

int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  return WinMainT(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char *lpCmdLine, int nCmdShow) {
  (void)lpCmdLine;
  return WinMainT(hInstance, hPrevInstance, nullptr, nCmdShow);
}

int WinMainT(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  (void)hPrevInstance;
  (void)lpCmdLine;
  VexaRegisterResources();
  ShellGuiHooksInstall();
  WNDCLASS wc;
  FillMainClass(&wc, hInstance);
  if (RegisterClass(&wc) == 0) return 0;
  if (!InitInstance(hInstance, nCmdShow)) {
    UnregisterClass(MAIN_CLASS_NAME, hInstance);
    return 0;
  }
  Win.HInstance = hInstance;
  MSG msg;
  BOOL got;
  while ((got = GetMessage(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  UnregisterClass(MAIN_CLASS_NAME, hInstance);
  return (int)msg.wParam;
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow) {
  Win.Parent_Hwnd = CreateWindowEx(0, MAIN_CLASS_NAME, L"VEXA 64", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
  if (Win.Parent_Hwnd == nullptr) {
    MessageBox(nullptr, L"InitInstance()/CreateWindow() - RETURNED NULL", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return FALSE;
  }
  ShowWindow(Win.Parent_Hwnd, nCmdShow);
  if (GetMenu(Win.Parent_Hwnd) == nullptr)
    MessageBox(nullptr, L"InitInstance()/GetMenu() - RETURNED NULL", L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  return TRUE;
}

// Toolbar commands in button order: the four standard images, then strip 301,
// whose images 2/3 and 4/5 send 74/73 and 76/75.
static const int std_images[4] = {STD_FILENEW, STD_FILEOPEN, STD_FILESAVE, STD_PRINT};
static const int std_commands[4] = {IDM_TOGGLEPATH, IDM_OPEN, IDM_SAVE, IDM_PRINT};
static const int strip_commands[13] = {IDM_SCALE_DOUBLE, IDM_SCALE_HALF, IDM_VIEW_COARSER, IDM_VIEW_FINER,
                                       IDM_SCROLL_LEFT,  IDM_SCROLL_RIGHT, IDM_SIM_A,   IDM_SIM_B,
                                       IDM_SIM_SUM,      IDM_QN_A,       IDM_QN_B,      IDM_MARK_LOW,
                                       IDM_MARK_HIGH};

HWND CreateToolBarStatusBar(HWND hwndDlg) {
  InitCommonControls();
  HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_ADJUSTABLE, 0, 0,
                                0, 0, hwndDlg, (HMENU)(UINT_PTR)MAIN_TOOLBAR_ID, Win.HInstance, nullptr);
  if (toolbar == nullptr) {
    MessageBox(hwndDlg, L"MainWndProc()\n\nCreateToolBarStatusBar() RETURNED NULL\n\nABORTING", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return nullptr;
  }
  SendMessage(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessage(toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(TOOLBAR_IMAGE_SIZE, TOOLBAR_IMAGE_SIZE));

  int std_first = (int)SendMessage(toolbar, TB_LOADIMAGES, IDB_STD_LARGE_COLOR, (LPARAM)HINST_COMMCTRL);
  TBBUTTON buttons[MAIN_TOOLBAR_BUTTONS] = {};
  for (int b = 0; b < 4; b++) {
    buttons[b].iBitmap = std_first + std_images[b];
    buttons[b].idCommand = std_commands[b];
  }
  TBADDBITMAP strip = {};
  strip.hInst = nullptr;
  strip.nID = (UINT_PTR)CreateMappedBitmap(Win.HInstance, IDB_TOOLBAR, 0, nullptr, 0);
  int strip_first = (int)SendMessage(toolbar, TB_ADDBITMAP, 13, (LPARAM)&strip);
  // The toolbar holds its own copy of the images; the strip is ours to free.
  DeleteObject((HBITMAP)strip.nID);
  for (int b = 0; b < 13; b++) {
    buttons[4 + b].iBitmap = strip_first + b;
    buttons[4 + b].idCommand = strip_commands[b];
  }
  for (TBBUTTON &bt : buttons) {
    bt.fsState = TBSTATE_ENABLED;
    bt.fsStyle = BTNS_BUTTON;
    bt.dwData = 0;
    bt.iString = -1;
  }
  SendMessage(toolbar, TB_ADDBUTTONS, MAIN_TOOLBAR_BUTTONS, (LPARAM)buttons);

  // A new bar holds no notice of an earlier one.
  {
    std::lock_guard<std::mutex> hold(NoticeLock);
    HeldNotices.clear();
    WaitingText.clear();
    PendingBoxes.clear();
  }
  Win.StatusBar_Hwnd = CreateStatusWindow((LONG)(WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_BORDER), L"", hwndDlg,
                                          MAIN_STATUSBAR_ID);
  if (Win.StatusBar_Hwnd == nullptr) {
    MessageBox(hwndDlg, L"CreateToolBarStatusBar()\n\nCreateStatusWindow() RETURNED NULL\n\nABORTING", L"Error",
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  } else {
    SetStatusBarParts(Win.StatusBar_Hwnd);
  }
  ShowWindow(toolbar, SW_SHOW);
  return toolbar;
}

void WindowUpdate(const TCHAR *fun_txt, HWND hwndDlg, BOOL bg_stat) {
  (void)fun_txt;
  if (hwndDlg == nullptr) return;
  InvalidateRect(hwndDlg, nullptr, bg_stat);
  UpdateWindow(hwndDlg);
}

void WindowAllChildUpdate(short win_set) {
  if (win_set < 0 || win_set > 9) return;
  for (int t = 0; t < 3; t++)
    if (Win.Child_Stat[win_set][t] == 1) WindowUpdate(L"WIN_ALLCHILD", Win.Child_Hwnd[win_set][t], TRUE);
}
