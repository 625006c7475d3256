// Internal records of the GUI part: windows, device contexts, GDI objects,
// menus, and the services the units share (GUI-thread calls, the queue).
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/window.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMenuBar;
class QMenu;

enum WinKind {
  K_CUSTOM,  // a window of a registered class
  K_DIALOG,  // a dialog from a template
  K_BUTTON,  // push button, check box, radio button, group box
  K_STATIC,
  K_EDIT,
  K_LISTBOX,
  K_COMBO,
  K_SCROLLBAR,
  K_TRACKBAR,
  K_TOOLBAR,
  K_STATUS
};

struct ToolButtonRec {
  int image;
  int command;
  BYTE state;
  BYTE style;
  DWORD_PTR data;
  QWidget *widget;
};

struct PlatformWindow {
  WinKind kind = K_CUSTOM;
  std::wstring class_name;
  WNDPROC proc = nullptr;
  DLGPROC dlgproc = nullptr;
  UINT class_style = 0;
  HBRUSH class_brush = nullptr;
  HCURSOR cursor = nullptr;
  DWORD style = 0, ex_style = 0;
  int id = 0;
  HWND parent = nullptr; // parent of a child, owner of a top-level window
  std::vector<HWND> children;
  bool destroyed = false;
  bool top_level = false;
  QPointer<QWidget> frame;  // outer widget (the control itself for controls)
  QPointer<QWidget> client; // client area of windows and dialogs
  QMenuBar *menubar = nullptr;
  HMENU menu = nullptr;
  // Image the window paints into and its pending paint.
  QImage canvas;
  bool invalid = false;
  bool erase = false;
  QRect invalid_rect;
  std::wstring text;
  DWORD text_serial = 1; // changes with every setting or edit of the text (0: no window)
  LONG_PTR userdata = 0;
  std::map<std::wstring, std::vector<unsigned char>> data; // PlatformSetWindowData
  LONG_PTR dlg_user = 0;
  LONG_PTR msg_result = 0;
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;
  // Dialogs.
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  double base_x = 6, base_y = 13; // dialog base units in pixels
  // Top-level windows: the window that last had the keyboard focus in it,
  // which gets it back when the window becomes active again.
  HWND last_focus = nullptr;
  // Controls.
  int button_type = 0;      // BS_ type of a button
  UINT check = BST_UNCHECKED;
  bool modified = false;    // edit modified mark
  int sb_min = 0, sb_max = 100, sb_pos = 0, sb_page = 0; // scroll bar control
  int tb_page = 0, tb_line = 1; // trackbar
  bool tb_dragging = false;
  std::vector<int> status_parts;
  std::vector<std::wstring> status_texts;
  std::vector<std::wstring> status_tips;
  std::vector<QImage> tool_images;
  std::vector<ToolButtonRec> tool_buttons;
  QSize tool_image_size{16, 16};
  std::vector<LONG_PTR> item_data; // list and combo boxes
};

struct PlatformGdi {
  enum Kind { PEN, BRUSH, FONT, BITMAP } kind;
  bool stock = false;
  int selected = 0; // device contexts it is selected into
  // Pen.
  int pen_style = PS_SOLID;
  int pen_width = 1;
  COLORREF color = 0;
  // Brush.
  bool null_brush = false;
  int hatch = -1;
  // Font.
  LOGFONT logfont{};
  QFont qfont; // set when the font is made, never changed afterwards
  // Texts TextOut has laid out in this font (kept and used on the GUI thread only).
  std::shared_ptr<struct PlatformTextCache> text_cache;
  // Bitmap.
  QImage image;
};

struct PlatformDc {
  enum Kind { WINDOW, MEMORY, PRINTER } kind = WINDOW;
  HWND hwnd = nullptr;
  QImage *image = nullptr;        // the surface of window and memory DCs
  QPaintDevice *device = nullptr; // the surface of printer DCs
  QPainter *painter = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP own_bitmap = nullptr;   // the default bitmap of a memory DC, freed with it
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  COLORREF dc_brush = 0xFFFFFF, dc_pen = 0;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = 0;
  POINT pos{0, 0};
  QRect clip;
  bool clipped = false;
  struct Saved {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    COLORREF text_color, bk_color;
    int bk_mode, rop2;
    UINT align;
    POINT pos;
    QRect clip;
    bool clipped;
  };
  std::vector<Saved> saved;
  // Printer jobs.
  struct PrinterJob *job = nullptr;
};

// TextOut keeps the layout of the texts it draws on images (see gdi.cpp);
// off, every text is laid out anew. On by default.
void SetTextLayoutCache(bool on);

// Colours.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor &c) { return RGB(c.red(), c.green(), c.blue()); }
inline COLORREF FromPixel(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }
QString ToQString(LPCTSTR text);
QString ToQString(const std::wstring &text);
std::wstring FromQString(const QString &text);

// The GUI thread and calls made on it.
bool GuiReady();
bool OnGuiThread();
// Runs `fn` on the GUI thread and waits for it (at once on the GUI thread).
void RunOnGui(const std::function<void()> &fn);
template <class T> T OnGui(const std::function<T()> &fn) {
  T result{};
  RunOnGui([&] { result = fn(); });
  return result;
}
// Wakes the GUI thread's loop so that it looks at the queue again.
void RequestWake();
// Queues a message for the GUI thread (any thread).
void QueueMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Windows.
PlatformWindow *Win(HWND hwnd); // the record of a live window, or nullptr
// Calls the window's procedure (dialogs: the dialog manager), on the GUI thread.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Sends a notification WM_COMMAND of a control to its parent.
void NotifyParent(HWND control, int code);
// Sends WM_HSCROLL / WM_VSCROLL of a trackbar or scroll bar to its parent.
void ScrollParent(HWND control, bool vertical, int code, int pos);
QWidget *ChildArea(HWND parent); // the widget children are placed in
void FocusChanged(HWND now);      // focus bookkeeping with notifications
HWND TopWindowOf(HWND hwnd);      // the top-level window a window lies in
// Gives the keyboard focus back to a top-level window that becomes active:
// to the window in it that had the focus last, else to the window itself
// (a dialog passes it to its first control that takes it).
void RestoreFocus(HWND top);
// Called when a top-level window is hidden or destroyed: when the focus was
// in it, it returns to the window's owner.
void FocusLeavesWindow(HWND top);
HWND WindowOfWidget(QWidget *w);  // the window a widget belongs to, or nullptr
void RegisterWidget(QWidget *w, HWND hwnd);
bool AnyInvalidWindow(HWND *which);
void InvalidateWhole(HWND hwnd, bool erase);
void ResizeCanvas(PlatformWindow *w, QSize size);
extern int g_block_depth; // GetMessage waiting in Qt
// Marks a loop of Qt's own (message box, menu, picker) for its lifetime, so
// that posted messages and paints are dispatched while it runs.
struct ForeignLoop {
  int saved;
  ForeignLoop() : saved(g_block_depth) { g_block_depth = 0; }
  ~ForeignLoop() { g_block_depth = saved; }
};
void KillWindowTimers(HWND hwnd);
void DispatchPendingOutsideLoop();
void SetKeyState(int vk, bool down);
int VirtualKeyOfQt(int qt_key);

void AdoptWindow(HWND hwnd);
// Keeps a top-level window inside the free area of its screen, its frame and
// title bar included: a window larger than the area is made smaller (a dialog
// keeps its layout in dialog units and scrolls, another window gets a smaller
// client area), then it is moved to lie inside. Nothing offscreen, where no
// screen limits a window, unless a test set a screen area.
void FitOnScreen(HWND hwnd);
// The live top-level windows in the order they were made.
std::vector<HWND> TopLevelWindows();
// A test's screen area for FitOnScreen (an empty rectangle: the screen's own).
void SetPretendScreenArea(const QRect &area);
// Enables or disables a window as EnableWindow does (keeps WS_DISABLED).
void SetWindowEnabled(PlatformWindow *w, bool enable);
void MakeWindowWidgets(HWND hwnd, bool child, int x, int y, int width, int height, bool client_size);
// The top-level window a modal window asked for by `owner` (a modal dialog or
// a message box) stands over and gives the focus back to when it closes: the
// innermost modal dialog running over the owner's top-level window; else the
// window the user works in when the owner owns it (a panel that asks); else
// the owner's top-level window. Null without a live owner.
HWND OwnerInFront(HWND owner);
// The innermost modal dialog running over the top-level window `top` while
// `top` is disabled by it (directly or through the dialogs between them);
// null when none runs over it.
HWND ModalDialogOver(HWND top);
// Called once by the next modal dialog after WM_INITDIALOG, when it is shown.
void SetModalHook(std::function<void(HWND)> hook);

// Controls.
HWND CreateControl(WinKind kind, const std::wstring &class_name, LPCTSTR text, DWORD style, DWORD ex_style,
                   int x, int y, int w, int h, HWND parent, int id);
LRESULT ControlMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool *handled);
// How the text of a control fits it: `needed` the pixels its widest line takes
// along the line, `room` the pixels the control gives a line (along its height
// for a caption written upward), `lines` the lines it is shown on and
// `line_room` the lines the control has room for.
struct TextFit {
  int needed = 0, room = 0, lines = 1, line_room = 1;
};
TextFit ControlTextFit(HWND hwnd);
// The text part `part` of a status bar shows: its whole text, or its end
// behind an ellipsis when the part is too narrow for it.
std::wstring StatusPartShown(HWND hwnd, int part);
// The box or circle of a check box or radio button, in the control's own
// coordinates; empty for other controls.
QRect ControlMark(HWND hwnd);
void PlaceStatusBars(HWND parent);
void ControlSetText(PlatformWindow *w, const std::wstring &text);
QWidget *ControlWidget(HWND hwnd);

// Dialogs.
std::vector<const DLGTEMPLATEDEF *> PlatformRegisteredDialogs(); // ordered by id, then the named ones
LRESULT DialogManagerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Menus.
void AttachMenuBar(HWND hwnd, HMENU menu);
struct PlatformMenu;

// Drawing.
HDC MakeWindowDc(HWND hwnd);
void DeleteDcRecord(HDC dc);
QPainter *DcPainter(HDC dc);
HBRUSH StockBrush(int index);
QFont DialogFont(LPCTSTR face, int points);
// Pixels of four horizontal and eight vertical dialog units in this font.
void DialogBaseUnits(const QFont &font, double *base_x, double *base_y);

// Message boxes on the GUI thread.
int GuiMessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type);
typedef int (*GuiBoxAnswerer)(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type);
void SetGuiBoxAnswerer(GuiBoxAnswerer answerer);
typedef int (*PopupAnswerer)(HMENU menu);
void SetPopupAnswerer(PopupAnswerer answerer);
