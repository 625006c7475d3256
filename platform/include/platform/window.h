// Windows, window classes, messages and the message loop, over Qt 6 Widgets.
//
// A window is a record of this layer with a Qt widget behind it. A window of
// a registered class gets its messages through its window procedure; the
// controls of controls.h are predefined classes. Every window paints into its
// own image (gdi.h); the screen shows that image, so any window can be saved.
//
// Threads: GUI objects live on the GUI thread (the one that ran the entry
// helper). SendMessage from the GUI thread calls the procedure at once; from
// any other thread it waits until the GUI thread has run it, and so do the
// other calls here that touch a window (SetWindowText, InvalidateRect,
// UpdateWindow, ShowWindow, ...). PostMessage only queues, from any thread.
// While the GUI thread waits for a lock, an event or a thread (thread.h) it
// keeps running what workers send to it, so a worker that holds a lock while
// it sends cannot dead-lock the program.
//
// Input comes through the queue as the familiar messages: key downs, which
// TranslateMessage turns into character messages, mouse buttons with double
// clicks when the class has CS_DBLCLKS, mouse moves with the MK_ key state.
// Paint messages come when the queue is empty and a window is invalid.
#pragma once

#include "platform/types.h"

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_GETMINMAXINFO 0x0024u
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_NOTIFY 0x004Eu
#define WM_CONTEXTMENU 0x007Bu
#define WM_NCDESTROY 0x0082u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_INITMENUPOPUP 0x0117u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
#define WM_MOUSEWHEEL 0x020Au
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// Key state in wParam of mouse messages.
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u

// Kinds of WM_SIZE.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND codes.
#define SC_CLOSE 0xF060u

// Virtual keys (letters and digits are their upper-case characters 'A'..'Z', '0'..'9').
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F12 0x7B

// Class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_SAVEBITS 0x0800u

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_TABSTOP 0x00010000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_GROUP 0x00020000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_THICKFRAME 0x00040000u
#define WS_SIZEBOX WS_THICKFRAME
#define WS_SYSMENU 0x00080000u
#define WS_HSCROLL 0x00100000u
#define WS_VSCROLL 0x00200000u
#define WS_DLGFRAME 0x00400000u
#define WS_BORDER 0x00800000u
#define WS_CAPTION 0x00C00000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_DISABLED 0x08000000u
#define WS_VISIBLE 0x10000000u
#define WS_MINIMIZE 0x20000000u
#define WS_CHILD 0x40000000u
#define WS_POPUP 0x80000000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_TOPMOST 0x00000008u

// Position and size left to the layer.
#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define HWND_TOP ((HWND)0)
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// Get/SetWindowLongPtr.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_USER 16

// Cursors and icons of the system (LoadCursor / LoadIcon with a null instance).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CYMENU 15

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCTSTR lpszMenuName;
  LPCTSTR lpszClassName;
};
struct WNDCLASSEX {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCTSTR lpszMenuName;
  LPCTSTR lpszClassName;
  HICON hIconSm;
};
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCTSTR lpszName;
  LPCTSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT *LPCREATESTRUCT;
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG *LPMSG;
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

// Classes. The class name is compared without regard to case. Registering
// a name twice fails. The menu name (text or number) is looked up among the
// menu tables registered by PlatformRegisterMenus (menu.h) when a window of
// the class is created.
ATOM RegisterClass(const WNDCLASS *wc);
ATOM RegisterClassEx(const WNDCLASSEX *wc);
BOOL UnregisterClass(LPCTSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCTSTR class_name, WNDCLASS *wc);

// Creates a window of a registered or predefined class. A top-level window
// (no WS_CHILD) is a frame with the class menu above its client area; a child
// lies at (x, y) in its parent's client area. `menu` is the menu of a
// top-level window or the control id of a child. Sends WM_CREATE (a result of
// -1 destroys the window and returns nullptr) and then WM_SIZE.
HWND CreateWindowEx(DWORD ex_style, LPCTSTR class_name, LPCTSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCTSTR class_name, LPCTSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the window and its children: WM_DESTROY to the window, then to the
// children; the handle is invalid afterwards (IsWindow FALSE).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command); // TRUE when the window was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL UpdateWindow(HWND hwnd);            // sends WM_PAINT now when the window is invalid
BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT *rect);
// Moves and sizes: a top-level window by its outer rectangle on the screen,
// a child within its parent's client area. Sends WM_MOVE / WM_SIZE as they change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
BOOL GetClientRect(HWND hwnd, RECT *rect);  // left = top = 0
BOOL GetWindowRect(HWND hwnd, RECT *rect);  // screen co-ordinates of the outer frame
BOOL ClientToScreen(HWND hwnd, POINT *point);
BOOL ScreenToClient(HWND hwnd, POINT *point);
BOOL SetWindowText(HWND hwnd, LPCTSTR text);
int GetWindowText(HWND hwnd, LPTSTR text, int size); // characters copied, without the terminator
int GetWindowTextLength(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // TRUE when the window was disabled before
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);  // returns the window that had the focus
HWND GetFocus(void);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow(void);
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture(void);
HWND GetCapture(void);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
HWND FindWindow(LPCTSTR class_name, LPCTSTR title);
// Window data: named bytes that code above the layer keeps with one window,
// beside the single GWLP_USERDATA slot, which belongs to the window's owner.
// The data lives exactly as long as the window: destroying it drops the data,
// and a stale handle has none. Setting a name again replaces its bytes.
// FALSE when hwnd is no live window.
BOOL PlatformSetWindowData(HWND hwnd, LPCTSTR name, const void *data, size_t size);
// The size in bytes of the named data (0 when the window has none of that
// name); its first min(size, capacity) bytes are copied to `data` (when not
// null).
size_t PlatformGetWindowData(HWND hwnd, LPCTSTR name, void *data, size_t capacity);
// Drops the named data; FALSE when there was none.
BOOL PlatformRemoveWindowData(HWND hwnd, LPCTSTR name);
// A count that changes whenever the window's text is set (SetWindowText,
// WM_SETTEXT, EM_REPLACESEL) or edited by the user (typed, pasted, cut),
// also when the new text equals the old; 0 for no live window. Code that
// remembers something about a text compares it to know the text is still
// the one it saw.
DWORD PlatformWindowTextSerial(HWND hwnd);
BOOL CloseWindow(HWND hwnd); // minimises, as the familiar call does
BOOL IsIconic(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);

// Messages.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Posts WM_QUIT with `code` to the GUI thread's queue.
void PostQuitMessage(int code);
// Waits for the next message of the GUI thread: posted and input messages in
// order, then paints, then timers. 0 for WM_QUIT, else 1. `hwnd` and the
// filter must be null / 0 (the program takes every message).
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
// Like GetMessage without waiting; FALSE when nothing is there.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Posts the WM_CHAR of a WM_KEYDOWN that stands for a character.
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
// The default treatment: WM_CLOSE destroys, WM_PAINT validates, WM_ERASEBKGND
// fills with the class brush, WM_SETTEXT / WM_GETTEXT the title, others 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Whether the calling thread is in a SendMessage from another thread.
BOOL InSendMessage(void);
DWORD GetMessageTime(void);

// Timers: WM_TIMER with the id in wParam (or `proc` called) every `ms`
// milliseconds; a timer message not yet taken is not queued twice.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Keyboard and mouse state. GetKeyState: high bit (the result is negative)
// when the key or button is down now.
SHORT GetKeyState(int virtual_key);
SHORT GetAsyncKeyState(int virtual_key);
BOOL GetCursorPos(POINT *point);
BOOL SetCursorPos(int x, int y);
HCURSOR LoadCursor(HINSTANCE instance, LPCTSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
HICON LoadIcon(HINSTANCE instance, LPCTSTR name);
int GetSystemMetrics(int index);
BOOL MessageBeep(UINT type);

// Common controls need no set-up here; these exist for the program's start.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_BAR_CLASSES 0x0004u
#define ICC_WIN95_CLASSES 0x00FFu
void InitCommonControls(void);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init);

// The entry helper of a GUI program. It creates the Qt application, makes the
// calling thread the GUI thread, installs the message-box handler that shows
// boxes on the GUI thread, keeps the numeric locale "C", records the command
// line (process.h GetCommandLine: program path in double quotes, then each
// argument quoted) and calls `win_main` with the instance of the program, no
// previous instance, the arguments after the program path and SW_SHOWDEFAULT.
// Returns what `win_main` returns. A program's main() is just
//   int main(int argc, char **argv) { return PlatformRunWinMain(argc, argv, wWinMain); }
typedef int (*PlatformWinMainFunc)(HINSTANCE, HINSTANCE, LPTSTR, int);
int PlatformRunWinMain(int argc, char **argv, PlatformWinMainFunc win_main);
// Makes the GUI part ready without an entry function (for tests): creates the
// Qt application when none exists, makes the calling thread the GUI thread and
// installs the GUI message-box handler. Later calls change nothing.
void PlatformGuiInit(int argc, char **argv);
// TRUE on the GUI thread.
BOOL PlatformIsGuiThread(void);
// Runs fn(arg) on the GUI thread: at once on the GUI thread (or before the GUI
// part is ready), else it waits until the GUI thread has run it, as a sent
// message does. For window work that a worker asks for (creating, showing
// and refreshing dialogs).
void PlatformRunOnGuiThread(void (*fn)(void *arg), void *arg);
// TRUE when the GUI shows its windows on a display; FALSE on Qt's offscreen
// (or minimal) platform and before the GUI part is ready. Without a display
// message boxes take their console form (msgbox.h) and Qt's notes about the
// missing display are not printed.
BOOL PlatformHasDisplay(void);
// The instance handle of the running program.
HINSTANCE PlatformInstance(void);
