// Window classes, window records and their Qt widgets, input, paint
// scheduling, focus, and the calls that move, show and name windows.
#include "gui.h"

#include "platform/thread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <unordered_set>

namespace {

// Emulates Win32 windows on Qt widgets. Each HWND is a PlatformWindow record: a top-level window
// gets a FrameWidget holding a ClientWidget, and a child gets a ClientWidget inside its parent's
// client area; the record's canvas image is what the client paints. Live handles are kept in
// g_windows under g_windows_mutex, and every lookup goes through Win, which rejects unknown and
// destroyed handles; g_order keeps creation order for paint scanning, owner searches and
// FindWindow. Qt input becomes queued messages, while focus, capture and activation are kept in
// globals and reported to window procedures or parents through FocusChanged. Most public calls run
// their body on the GUI thread through OnGui.
struct ClassRec {
  // A copy of the registered class with both string pointers set to null, so it never points into
  // the caller's memory; the names are kept in the fields below.
  WNDCLASS wc;
  std::wstring name;
  std::wstring menu_name;
  // Non-zero when the class menu was given as an integer resource; otherwise menu_name is used.
  UINT_PTR menu_id = 0;
};
// Keyed by the lowercased class name, so every lookup ignores case.
std::map<std::wstring, ClassRec> g_classes;
std::unordered_set<HWND> g_windows; // live windows; also read by PostMessage on workers
// Guards g_windows and each record's destroyed flag together, since Win may run on worker threads.
std::mutex g_windows_mutex;
std::vector<HWND> g_order; // creation order, for paint scanning
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;
// Indexed by virtual key masked to one byte; an entry is true from a Qt press event until the
// matching release.
bool g_keys[256];

std::wstring Lower(const std::wstring &s) {
  std::wstring r = s;
  for (wchar_t &c : r) c = (wchar_t)towlower(c);
  return r;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// Rewrites the three modifier entries from each event's flags, so a modifier released while no
// window saw it is corrected at the next event.
void NoteModifiers(Qt::KeyboardModifiers mods) {
  g_keys[VK_SHIFT] = (mods & Qt::ShiftModifier) != 0;
  g_keys[VK_CONTROL] = (mods & Qt::ControlModifier) != 0;
  g_keys[VK_MENU] = (mods & Qt::AltModifier) != 0;
}

bool DialogKey(HWND hwnd, int key);

// The client area of windows and dialogs: shows the window's image and turns
// Qt input into queued messages.
class ClientWidget : public QWidget {
public:
  // Rechecked through Win on each event, since the widget can outlive its window until deleteLater
  // runs.
  HWND hwnd;
  // Mouse tracking makes moves without a pressed button send WM_MOUSEMOVE; the canvas covers the
  // whole widget, so it paints opaque.
  explicit ClientWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  // Only copies the canvas; window procedures draw into the canvas elsewhere.
  void paintEvent(QPaintEvent *) override {
    PlatformWindow *w = Win(hwnd);
    if (!w) return;
    QPainter p(this);
    p.drawImage(0, 0, w->canvas);
  }
  void resizeEvent(QResizeEvent *e) override {
    PlatformWindow *w = Win(hwnd);
    if (!w) return;
    // The canvas is resized before WM_SIZE, so a handler that draws or measures already sees the
    // new size.
    ResizeCanvas(w, e->size());
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e->size().width(), e->size().height()));
    PlaceStatusBars(hwnd);
    InvalidateWhole(hwnd, true);
  }
  void Mouse(QMouseEvent *e, UINT message) {
    NoteModifiers(e->modifiers());
    QPoint p = e->position().toPoint();
    // The client coordinates are packed as the low and high words of lparam.
    QueueMessage(hwnd, message, MouseKeys(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y()));
  }
  // Relies on the Win32 numbering: a button's up message is its down message plus 1, and its
  // double-click message is down plus 2, so WM_LBUTTONDOWN + 1 is WM_LBUTTONUP.
  static UINT Down(Qt::MouseButton b) {
    return b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  }
  static int Vk(Qt::MouseButton b) { return b == Qt::RightButton ? VK_RBUTTON : b == Qt::MiddleButton ? VK_MBUTTON : VK_LBUTTON; }
  void mousePressEvent(QMouseEvent *e) override {
    g_keys[Vk(e->button())] = true;
    // A click gives the focus to any window but a dialog; a dialog's focus belongs to its
    // controls.
    if (g_focus != hwnd && Win(hwnd) && !(Win(hwnd)->kind == K_DIALOG)) SetFocus(hwnd);
    Mouse(e, Down(e->button()));
  }
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    g_keys[Vk(e->button())] = true;
    PlatformWindow *w = Win(hwnd);
    UINT down = Down(e->button());
    // Without CS_DBLCLKS the second click is a plain button-down.
    Mouse(e, w && (w->class_style & CS_DBLCLKS) ? down + 2 : down);
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    g_keys[Vk(e->button())] = false;
    Mouse(e, Down(e->button()) + 1);
  }
  void mouseMoveEvent(QMouseEvent *e) override { Mouse(e, WM_MOUSEMOVE); }
  void wheelEvent(QWheelEvent *e) override {
    QPoint g = e->globalPosition().toPoint();
    // One notch of a common wheel is 120, carried as a signed short in the high word; lparam holds
    // screen coordinates, as WM_MOUSEWHEEL uses.
    int delta = e->angleDelta().y();
    QueueMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(e->buttons(), e->modifiers()), (WORD)(short)delta),
                 MAKELPARAM(g.x(), g.y()));
  }
  void keyPressEvent(QKeyEvent *e) override {
    NoteModifiers(e->modifiers());
    // Enter and Esc in a dialog are consumed here and never become WM_KEYDOWN.
    if (DialogKey(hwnd, e->key())) return;
    int vk = VirtualKeyOfQt(e->key());
    // Keys with no virtual key are dropped.
    if (vk == 0) return;
    g_keys[vk & 0xFF] = true;
    uint64_t ch = 0;
    QString t = e->text();
    // With Control held the text is ignored, so Ctrl+C carries character 0, while Return, Esc and
    // Backspace still get their control characters.
    if (!t.isEmpty() && !(e->modifiers() & Qt::ControlModifier)) ch = (uint64_t)t.at(0).unicode();
    else if (vk == VK_RETURN) ch = L'\r';
    else if (vk == VK_ESCAPE) ch = 0x1B;
    else if (vk == VK_BACK) ch = 8;
    // The character goes in the upper 32 bits of lparam and a repeat count of 1 in the low bits;
    // the A key without modifiers sends vk 'A' with character 'a'.
    QueueMessage(hwnd, WM_KEYDOWN, (WPARAM)vk, (LPARAM)((ch << 32) | 1u));
  }
  void keyReleaseEvent(QKeyEvent *e) override {
    NoteModifiers(e->modifiers());
    int vk = VirtualKeyOfQt(e->key());
    if (vk == 0) return;
    g_keys[vk & 0xFF] = false;
    // The previous-state and transition bits are set with a repeat count of 1, as a Win32 key-up
    // carries.
    QueueMessage(hwnd, WM_KEYUP, (WPARAM)vk, (LPARAM)0xC0000001);
  }
  void focusInEvent(QFocusEvent *) override {
    // Reports focus that Qt moved by a click, unless this window already holds it.
    if (g_focus != hwnd && Win(hwnd) && Win(hwnd)->kind != K_DIALOG) FocusChanged(hwnd);
  }
  // Tab and Shift+Tab move between the controls of a dialog, modal or
  // modeless, as its dialog manager does; elsewhere Tab reaches the focused
  // window as a plain key.
  bool focusNextPrevChild(bool next) override {
    PlatformWindow *w = Win(hwnd);
    if (!w || w->kind != K_DIALOG) return false;
    // Qt asks this too when it hides the control that has its focus; only a
    // move from a control of this dialog that has the focus is the user's.
    HWND from = Win(g_focus) && Win(g_focus)->parent == hwnd ? g_focus : nullptr;
    if (!from) return false;
    // Passing TRUE as the previous flag walks backwards, for Shift+Tab.
    HWND to = GetNextDlgTabItem(hwnd, from, next ? FALSE : TRUE);
    if (to && to != from) {
      SetFocus(to);
      // An edit entered from the keyboard has its whole text selected.
      if (Win(to) && Win(to)->kind == K_EDIT && !(Win(to)->style & ES_MULTILINE)) SendMessage(to, EM_SETSEL, 0, -1);
    }
    // Returning true even when no other control takes the focus keeps Qt from moving the focus on
    // its own.
    return true;
  }
};

bool IsPushButton(PlatformWindow *w) {
  // Counts as a push button only when it is a button of type BS_PUSHBUTTON or BS_DEFPUSHBUTTON.
  return w && w->kind == K_BUTTON && (w->button_type == (int)BS_PUSHBUTTON || w->button_type == (int)BS_DEFPUSHBUTTON);
}

// The keys a dialog manager handles. Enter presses the focused push button,
// else the default push button, else the OK button: the focus moves to the
// button first, as a click on it does, so the field the user typed into
// reports leaving it before the button acts. With no such button, Enter
// makes the field typed into take effect as on leaving it, and the dialog
// hears IDOK. Esc sends IDCANCEL.
bool DialogKey(HWND hwnd, int key) {
  PlatformWindow *w = Win(hwnd);
  if (!w || w->kind != K_DIALOG) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    HWND focus = Win(g_focus) && Win(g_focus)->parent == hwnd ? g_focus : nullptr;
    HWND button = IsPushButton(Win(focus)) ? focus : nullptr;
    // The first child marked BS_DEFPUSHBUTTON, in child order, is the default button.
    for (HWND c : w->children)
      if (!button && IsPushButton(Win(c)) && Win(c)->button_type == (int)BS_DEFPUSHBUTTON) button = c;
    if (!button) button = GetDlgItem(hwnd, IDOK);
    if (button) {
      // Enter on a disabled button is consumed and does nothing.
      if (!IsWindowEnabled(button)) return true;
      if (focus != button) SetFocus(button);
      // Both handles are checked again, since SetFocus can run handlers that destroy them.
      if (Win(button) && Win(hwnd))
        CallProc(hwnd, WM_COMMAND, MAKEWPARAM(Win(button)->id, BN_CLICKED), (LPARAM)button);
      return true;
    }
    // Moving the focus to the dialog itself makes the edit report losing it; the focus comes back
    // only if no handler moved it elsewhere meanwhile.
    if (Win(focus) && Win(focus)->kind == K_EDIT) {
      FocusChanged(hwnd);
      if (Win(focus) && Win(hwnd) && g_focus == hwnd) SetFocus(focus);
    }
    if (Win(hwnd)) CallProc(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  if (key == Qt::Key_Escape) {
    // lparam is the Cancel button's handle, or null when the dialog has none.
    CallProc(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
    return true;
  }
  return false;
}

// The outer frame of a top-level window: the menu bar above the client area.
// A window with an owner is a Qt window inside its owner's frame, so that the
// X server knows it as a transient of the owner and every window manager keeps
// it above the owner (a dialog as a dialog window, any other as a plain one).
class FrameWidget : public QWidget {
public:
  HWND hwnd;
  FrameWidget(HWND h, QWidget *owner, bool dialog)
      : QWidget(owner, owner && dialog ? Qt::Dialog : Qt::Window), hwnd(h) {}

protected:
  // The window manager frames a window only after it is shown: once its frame
  // and title bar are known, the window is fitted on the screen again.
  void showEvent(QShowEvent *e) override {
    // Shows that the window system makes on its own are skipped, as are shows with no display.
    QWidget::showEvent(e);
    if (!PlatformHasDisplay() || e->spontaneous()) return;
    QPointer<FrameWidget> self(this);
    // Two checks, at 100 and 400 ms; each first checks that the widget and the window still exist.
    for (int ms : {100, 400})
      QTimer::singleShot(ms, this, [self] {
        if (self && Win(self->hwnd)) FitOnScreen(self->hwnd);
      });
  }
  // The close box asks the window's procedure; a disabled window (the owner
  // of a running modal dialog) takes no input, its close box included.
  void closeEvent(QCloseEvent *e) override {
    // Qt never closes the frame itself; the procedure decides, and DefWindowProc answers WM_CLOSE
    // by destroying the window.
    e->ignore();
    if (Win(hwnd) && !(Win(hwnd)->style & WS_DISABLED)) CallProc(hwnd, WM_CLOSE, 0, 0);
  }
  void moveEvent(QMoveEvent *e) override {
    // The position is the frame's, in the parent's coordinates or on the screen.
    if (Win(hwnd)) CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(e->pos().x(), e->pos().y()));
  }
  // The owner of a running modal dialog is disabled and never the active
  // window: when the window manager activates it all the same (a click on
  // it or on its title bar), the modal dialog over it is made active again,
  // with the keyboard focus where it was in the dialog.
  void changeEvent(QEvent *e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !ModalDialogOver(hwnd)) return;
    QPointer<FrameWidget> self(this);
    // Deferred until Qt has finished the activation, and dropped if the frame is no longer active
    // by then.
    QTimer::singleShot(0, this, [self] {
      if (!self || !self->isActiveWindow()) return;
      HWND modal = ModalDialogOver(self->hwnd);
      if (!modal) return;
      SetActiveWindow(modal);
      RestoreFocus(modal);
    });
  }
  void keyPressEvent(QKeyEvent *e) override {
    // Takes Enter and Esc that reach the frame outside its client area.
    if (DialogKey(hwnd, e->key())) return;
    QWidget::keyPressEvent(e);
  }
};

Qt::CursorShape QtCursor(HCURSOR c) {
  // Cursor handles are the resource id pointers LoadCursor returns, so they compare directly with
  // the IDC_ values; any other id gives the arrow.
  LPCTSTR id = (LPCTSTR)(void *)c;
  if (id == IDC_CROSS) return Qt::CrossCursor;
  if (id == IDC_WAIT) return Qt::WaitCursor;
  if (id == IDC_IBEAM) return Qt::IBeamCursor;
  if (id == IDC_HAND) return Qt::PointingHandCursor;
  if (id == IDC_SIZEALL) return Qt::SizeAllCursor;
  return Qt::ArrowCursor;
}

const ClassRec *FindClass(LPCTSTR name) {
  if (!name) return nullptr;
  auto it = g_classes.find(Lower(name));
  return it == g_classes.end() ? nullptr : &it->second;
}

// Compares lowercased names; found set to false, with K_CUSTOM, means the name must be looked up
// among the registered classes.
WinKind PredefinedKind(const std::wstring &lower, bool *found) {
  *found = true;
  if (lower == L"button") return K_BUTTON;
  if (lower == L"static") return K_STATIC;
  if (lower == L"edit") return K_EDIT;
  if (lower == L"listbox") return K_LISTBOX;
  if (lower == L"combobox") return K_COMBO;
  if (lower == L"scrollbar") return K_SCROLLBAR;
  if (lower == Lower(TRACKBAR_CLASS)) return K_TRACKBAR;
  if (lower == Lower(TOOLBARCLASSNAME)) return K_TOOLBAR;
  if (lower == Lower(STATUSCLASSNAME)) return K_STATUS;
  *found = false;
  return K_CUSTOM;
}

void DestroyTree(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  // Already destroyed windows return at once, so a procedure calling DestroyWindow again from
  // WM_DESTROY does no harm.
  if (!w || w->destroyed) return;
  if (w->kind != K_DIALOG && w->kind != K_CUSTOM) {
    // Controls have no procedure of their own to tell.
  } else {
    // The window hears WM_DESTROY before its children and its owned windows are destroyed, and
    // WM_NCDESTROY after them.
    CallProc(hwnd, WM_DESTROY, 0, 0);
  }
  // A copy, since each child's destruction removes it from this list.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) DestroyTree(c);
  // Owned top-level windows go with their owner.
  std::vector<HWND> owned;
  for (HWND o : g_order)
    if (Win(o) && Win(o)->top_level && Win(o)->parent == hwnd) owned.push_back(o);
  for (HWND o : owned) DestroyTree(o);
  if (w->kind == K_DIALOG || w->kind == K_CUSTOM) CallProc(hwnd, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(g_windows_mutex);
    // Set under the same lock as the erase, so a worker's Win never sees the record half gone.
    w->destroyed = true;
    g_windows.erase(hwnd);
  }
  KillWindowTimers(hwnd);
  // Focus, capture and activation never keep naming a destroyed window.
  if (g_focus == hwnd) g_focus = nullptr;
  if (g_capture == hwnd) g_capture = nullptr;
  if (g_active == hwnd) g_active = nullptr;
  for (auto it = g_order.begin(); it != g_order.end(); ++it)
    if (*it == hwnd) {
      g_order.erase(it);
      break;
    }
  if (w->parent && Win(w->parent)) {
    auto &sib = Win(w->parent)->children;
    for (auto it = sib.begin(); it != sib.end(); ++it)
      if (*it == hwnd) {
        sib.erase(it);
        break;
      }
  }
  // The handle property is cleared so WindowOfWidget maps the widget to nothing, and deleteLater
  // lets the events already under way finish; for a child, the frame is its client widget.
  if (w->frame) {
    w->frame->hide();
    w->frame->setProperty("platform_hwnd", QVariant());
    w->frame->deleteLater();
  }
  w->canvas = QImage();
  // The record stays allocated so that the stale handle never names another
  // window. It goes on the list of retired records, which keeps it reachable
  // (retained on purpose, not lost), emptied of what it held.
  static auto *retired = new std::vector<PlatformWindow *>;
  w->children = {};
  w->text = {};
  w->status_parts = {};
  w->status_texts = {};
  w->tool_images = {};
  w->tool_buttons = {};
  w->item_data = {};
  w->data = {};
  retired->push_back(w);
}

} // namespace

void SetWindowEnabled(PlatformWindow *w, bool enable) {
  // The style bit is always updated, even for a window without widgets.
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (!w->frame) return;
  if (!w->top_level) {
    // A child's frame is its client widget, so disabling it also disables the controls inside it.
    w->frame->setEnabled(enable);
    return;
  }
  // A top-level window switches its own widgets (menu bar, client area and
  // the controls in it), never its frame: Qt passes a disabled frame on to
  // the windows inside it, the windows it owns, and a modal dialog must stay
  // usable while its owner is disabled.
  for (QObject *o : w->frame->children()) {
    QWidget *c = qobject_cast<QWidget *>(o);
    if (c && !c->isWindow()) c->setEnabled(enable);
  }
}

void AdoptWindow(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(g_windows_mutex);
    // Inserted under the mutex because Win may run on worker threads.
    g_windows.insert(hwnd);
  }
  g_order.push_back(hwnd);
}

// Builds the widgets of a window or dialog: a frame with a client area for a
// top-level one (`width` x `height` is then the client size when
// `client_size`), a client area inside the parent's for a child.
void MakeWindowWidgets(HWND hwnd, bool child, int x, int y, int width, int height, bool client_size) {
  PlatformWindow *w = Win(hwnd);
  // A child's client widget is also its frame, placed in the parent's client coordinates.
  if (child) {
    ClientWidget *c = new ClientWidget(hwnd, ChildArea(w->parent));
    w->frame = c;
    w->client = c;
    RegisterWidget(c, hwnd);
    c->setGeometry(x, y, width, height);
    return;
  }
  // The owner is the top-level window above the parent; the new frame becomes a child of that
  // owner's Qt window.
  PlatformWindow *owner = Win(TopWindowOf(w->parent));
  QWidget *owner_frame = owner && owner->frame ? owner->frame->window() : nullptr;
  FrameWidget *f = new FrameWidget(hwnd, owner_frame, w->kind == K_DIALOG);
  RegisterWidget(f, hwnd);
  QVBoxLayout *layout = new QVBoxLayout(f);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ClientWidget *c = new ClientWidget(hwnd, f);
  layout->addWidget(c, 1);
  w->frame = f;
  w->client = c;
  f->setWindowTitle(ToQString(w->text));
  // A minimum size on the client makes the layout grow the frame around it; the minimum is removed
  // after activation so the window can still shrink.
  if (client_size) c->setMinimumSize(width, height);
  f->resize(width, height);
  layout->activate();
  if (client_size) c->setMinimumSize(0, 0);
  // With CW_USEDEFAULT, the placement is left to Qt and the window manager.
  if (x != CW_USEDEFAULT) f->move(x, y);
}

namespace {
QRect g_pretend_area; // a test's screen area, used in place of the screen's
} // namespace

void SetPretendScreenArea(const QRect &area) { g_pretend_area = area; }

// Top-level windows in creation order.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> all;
  for (HWND h : g_order)
    if (Win(h) && Win(h)->top_level) all.push_back(h);
  return all;
}

// The free area of the screen a window lies on (without the desktop's
// panels), or an empty rectangle offscreen, where no screen limits a window.
static QRect AvailableArea(QWidget *frame) {
  if (g_pretend_area.isValid()) return g_pretend_area;
  if (!PlatformHasDisplay()) return QRect();
  // The screen the frame lies on, or the primary screen when it has none.
  QScreen *screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frame and title bar the window manager puts around a window: its own
// once it is shown and framed, else those of another framed window of the
// program, else a title bar of the style's height (none offscreen).
static QMargins FrameMargins(QWidget *frame) {
  // The margins are the differences between the outer and inner geometries: an outer top of 100
  // and an inner top of 130 give a top margin of 30.
  auto of = [](QWidget *f) {
    QRect outer = f->frameGeometry(), inner = f->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  };
  if (frame->isVisible() && !of(frame).isNull()) return of(frame);
  for (HWND h : g_order) {
    PlatformWindow *o = Win(h);
    if (o && o->top_level && o->frame && o->frame->isVisible() && !of(o->frame).isNull()) return of(o->frame);
  }
  if (!PlatformHasDisplay()) return QMargins();
  return QMargins(0, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

// The scrolled area a dialog's client lies in (in the area's viewport), or null.
static QScrollArea *ScrollAreaOf(PlatformWindow *w) {
  // Walks from the client to the viewport, then to the viewport's parent.
  QWidget *viewport = w->client ? w->client->parentWidget() : nullptr;
  return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
}

// Puts the client area of a dialog into a scrolled area: a dialog larger than
// the screen keeps its layout in dialog units and scrolls. Returns the area.
static QScrollArea *ScrollDialogClient(PlatformWindow *w) {
  QWidget *f = w->frame, *c = w->client;
  if (!c) return nullptr;
  // Calling this again returns the area already built.
  if (QScrollArea *scrolled = ScrollAreaOf(w)) return scrolled;
  QBoxLayout *layout = f ? qobject_cast<QBoxLayout *>(f->layout()) : nullptr;
  // Works only when the client sits directly in the frame's box layout.
  if (!layout || c->parentWidget() != f) return nullptr;
  const int index = layout->indexOf(c);
  layout->removeWidget(c);
  QScrollArea *area = new QScrollArea(f);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  // A disabled dialog is disabled at its frame's own widgets: now the area.
  c->setEnabled(true);
  area->setEnabled(!(w->style & WS_DISABLED));
  area->setWidget(c);
  // The area takes the client's place with stretch 1, so the widgets above it keep their order.
  layout->insertWidget(index < 0 ? layout->count() : index, area, 1);
  return area;
}

// The size of a scrolled dialog's frame inside `room`, for a client of
// `client` pixels and `extra` pixels of the frame around it: a scroll bar
// takes room from the viewport, so the side it lies along grows by the bar
// as far as the room allows, and a bar that the grown side still cannot
// hold brings the other bar in turn. No control is then covered by a bar.
static QSize ScrolledSize(QSize client, QSize extra, QSize room, int across_bar, int down_bar) {
  // Client 800x600, extra 0x20, room 1000x500 and bars of 16: whole is 800x620, so only the
  // vertical bar is needed; 800 + 16 still fits in 1000, so the result is 816x500.
  const QSize whole = client + extra;
  bool across = whole.width() > room.width(), down = whole.height() > room.height();
  // Two passes are enough: each bar can bring in the other only once.
  for (int pass = 0; pass < 2; ++pass) {
    if (across && whole.height() + across_bar > room.height()) down = true;
    if (down && whole.width() + down_bar > room.width()) across = true;
  }
  return QSize(std::min(room.width(), whole.width() + (down ? down_bar : 0)),
               std::min(room.height(), whole.height() + (across ? across_bar : 0)));
}

// Does nothing offscreen, where there is no area, and nothing for maximized, minimized or
// full-screen frames. The room is the free area less the frame margins. A dialog that is too
// large, or already scrolled, gets a scrolled client sized by ScrolledSize; any other window is
// cut down to the room.
void FitOnScreen(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  if (!w || !w->top_level || !w->frame) return;
  QWidget *f = w->frame;
  const QRect area = AvailableArea(f);
  if (!area.isValid() || f->isMaximized() || f->isMinimized() || f->isFullScreen()) return;
  const QMargins m = FrameMargins(f);
  const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
  if (room.width() < 1 || room.height() < 1) return;
  QSize size = f->size();
  QScrollArea *scrolled = ScrollAreaOf(w);
  const bool too_large = size.width() > room.width() || size.height() > room.height();
  QScrollArea *bars = nullptr;
  if (w->kind == K_DIALOG && w->client && (scrolled || too_large)) {
    // What the frame holds around the client (or around its scrolled area).
    const QSize extra = size - (scrolled ? scrolled->size() : w->client->size());
    const QSize client = w->client->size();
    bars = ScrollDialogClient(w);
    if (bars) {
      size = ScrolledSize(client, extra, room, bars->horizontalScrollBar()->sizeHint().height(),
                          bars->verticalScrollBar()->sizeHint().width());
      if (f->layout()) f->layout()->activate(); // the frame's least size from what it holds now
      if (size != f->size()) f->resize(size);
    }
  }
  if (!bars && too_large) {
    // The minimum size is cleared first so the client can shrink with the frame.
    if (w->client) w->client->setMinimumSize(0, 0);
    size = size.boundedTo(room);
    if (f->layout()) f->layout()->activate(); // the frame's least size from what it holds now
    f->resize(size);
  }
  // The outer rectangle, frame included, is moved inside the area.
  const QSize outer(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
  QPoint at = f->pos();
  // The outer rectangle is clamped inside the area: with an area 1920 wide starting at 0, an outer
  // width of 500 and x 1700, x becomes min(1700, 1420) = 1420.
  at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height())));
  if (at != f->pos()) f->move(at);
}

// Size of a top-level window created with CW_USEDEFAULT: wide enough for the
// main window's menu, toolbar and status-bar texts, held inside the screen's
// free area on a display (an offscreen window is only ever saved as a picture).
static QSize DefaultTopLevelSize() {
  // 1280x800, cut down to the primary screen's free area when there is a display.
  QSize size(1280, 800);
  QScreen *screen = QGuiApplication::primaryScreen();
  if (PlatformHasDisplay() && screen != nullptr) size = size.boundedTo(screen->availableGeometry().size());
  return size;
}

// A null text gives an empty QString.
QString ToQString(LPCTSTR text) { return text ? QString::fromWCharArray(text) : QString(); }
QString ToQString(const std::wstring &text) { return QString::fromWCharArray(text.c_str(), (qsizetype)text.size()); }
std::wstring FromQString(const QString &text) { return text.toStdWString(); }

// Every use of a handle goes through here: an unknown or destroyed handle yields null, never a
// record.
PlatformWindow *Win(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(g_windows_mutex);
  if (!g_windows.count(hwnd)) return nullptr;
  return hwnd->destroyed ? nullptr : hwnd;
}

// The handle is stored as a property, so WindowOfWidget can walk up from any widget to the nearest
// window.
void RegisterWidget(QWidget *w, HWND hwnd) { w->setProperty("platform_hwnd", QVariant::fromValue((qulonglong)(uintptr_t)hwnd)); }

HWND WindowOfWidget(QWidget *w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property("platform_hwnd");
    // The stored handle is checked through Win, so a destroyed window gives null.
    if (v.isValid()) return Win((HWND)(uintptr_t)v.toULongLong());
  }
  return nullptr;
}

QWidget *ChildArea(HWND parent) {
  PlatformWindow *w = Win(parent);
  if (!w) return nullptr;
  // Children go in the client area, or in the frame when there is no client.
  return w->client ? w->client.data() : w->frame.data();
}

void SetKeyState(int vk, bool down) { g_keys[vk & 0xFF] = down; }

int VirtualKeyOfQt(int k) {
  // Letters map to uppercase ASCII, digits to ASCII digits, and F1 to F12 to consecutive virtual
  // keys.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
  case Qt::Key_Backspace: return VK_BACK;
  case Qt::Key_Tab: return VK_TAB;
  case Qt::Key_Return:
  case Qt::Key_Enter: return VK_RETURN;
  case Qt::Key_Shift: return VK_SHIFT;
  case Qt::Key_Control: return VK_CONTROL;
  case Qt::Key_Alt: return VK_MENU;
  case Qt::Key_Pause: return VK_PAUSE;
  case Qt::Key_CapsLock: return VK_CAPITAL;
  case Qt::Key_Escape: return VK_ESCAPE;
  case Qt::Key_Space: return VK_SPACE;
  case Qt::Key_PageUp: return VK_PRIOR;
  case Qt::Key_PageDown: return VK_NEXT;
  case Qt::Key_End: return VK_END;
  case Qt::Key_Home: return VK_HOME;
  case Qt::Key_Left: return VK_LEFT;
  case Qt::Key_Up: return VK_UP;
  case Qt::Key_Right: return VK_RIGHT;
  case Qt::Key_Down: return VK_DOWN;
  case Qt::Key_Insert: return VK_INSERT;
  case Qt::Key_Delete: return VK_DELETE;
  case Qt::Key_Asterisk: return VK_MULTIPLY;
  case Qt::Key_Plus: return VK_ADD;
  case Qt::Key_Minus: return VK_SUBTRACT;
  case Qt::Key_Period: return VK_DECIMAL;
  case Qt::Key_Slash: return VK_DIVIDE;
  default: break;
  }
  // For other ASCII keys, Qt's key code is the character itself, so Qt::Key_Comma gives ','. 0
  // means no virtual key, and callers drop the event.
  if (k > 0 && k < 0x7F) return k; // other printable keys: their character
  return 0;
}

void ResizeCanvas(PlatformWindow *w, QSize size) {
  // At least 1x1 pixels; a canvas already of that size is left untouched.
  if (size.width() < 1) size.setWidth(1);
  if (size.height() < 1) size.setHeight(1);
  if (w->canvas.size() == size) return;
  QImage next(size, QImage::Format_RGB32);
  // Dialogs start light gray and other windows white; the old image is copied at the top left, so
  // growing keeps the drawing and shrinking crops it.
  next.fill(w->kind == K_DIALOG ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
  if (!w->canvas.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, w->canvas);
  }
  w->canvas = next;
}

void InvalidateWhole(HWND hwnd, bool erase) {
  PlatformWindow *w = Win(hwnd);
  // Only custom windows and dialogs have canvases that their procedures paint.
  if (!w || !(w->kind == K_CUSTOM || w->kind == K_DIALOG)) return;
  w->invalid = true;
  // Once requested, erase stays set until the window is painted or validated.
  w->erase = w->erase || erase;
  w->invalid_rect = QRect(QPoint(0, 0), w->canvas.size());
  RequestWake();
}

// Returns the first invalid window in creation order, skipping windows without widgets.
bool AnyInvalidWindow(HWND *which) {
  for (HWND h : g_order) {
    PlatformWindow *w = Win(h);
    if (w && w->invalid && w->frame && (w->kind == K_CUSTOM || w->kind == K_DIALOG)) {
      *which = h;
      return true;
    }
  }
  return false;
}

HWND TopWindowOf(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  // Follows parent links until it reaches a top-level window or a parent that no longer exists; an
  // invalid handle gives null.
  while (w && !w->top_level && Win(w->parent)) {
    hwnd = w->parent;
    w = Win(hwnd);
  }
  return w ? hwnd : nullptr;
}

void RestoreFocus(HWND top) {
  PlatformWindow *t = Win(top);
  if (!t || !t->frame || !t->frame->isVisible()) return;
  HWND to = top;
  HWND last = t->last_focus;
  PlatformWindow *l = Win(last);
  // The last focus is used only while it is still inside this window, visible and enabled;
  // otherwise the focus goes to the top-level window itself.
  if (l && TopWindowOf(last) == top && l->frame && l->frame->isVisible() && l->frame->isEnabled()) to = last;
  SetFocus(to);
}

// When a top-level window holding the focus is hidden or destroyed, the focus returns to its
// owner's top-level window.
void FocusLeavesWindow(HWND top) {
  PlatformWindow *t = Win(top);
  if (!t || !t->top_level || !Win(g_focus) || TopWindowOf(g_focus) != top) return;
  HWND owner = TopWindowOf(t->parent);
  if (Win(owner) && owner != top) RestoreFocus(owner);
}

void FocusChanged(HWND now) {
  HWND before = g_focus;
  if (before == now) return;
  // Set before any notification, so handlers already see the new focus.
  g_focus = now;
  if (PlatformWindow *top = Win(TopWindowOf(now))) top->last_focus = now;
  PlatformWindow *b = Win(before);
  if (b) {
    // Custom windows get the focus messages themselves; edits, list boxes and combo boxes notify
    // their parents.
    if (b->kind == K_CUSTOM) CallProc(before, WM_KILLFOCUS, (WPARAM)now, 0);
    else if (b->kind == K_EDIT) NotifyParent(before, EN_KILLFOCUS);
    else if (b->kind == K_LISTBOX) NotifyParent(before, LBN_KILLFOCUS);
    else if (b->kind == K_COMBO) NotifyParent(before, CBN_KILLFOCUS);
  }
  PlatformWindow *n = Win(now);
  // The set-focus notice is skipped when a kill-focus handler has moved the focus again meanwhile.
  if (n && g_focus == now) {
    if (n->kind == K_CUSTOM) CallProc(now, WM_SETFOCUS, (WPARAM)before, 0);
    else if (n->kind == K_EDIT) NotifyParent(now, EN_SETFOCUS);
    else if (n->kind == K_LISTBOX) NotifyParent(now, LBN_SETFOCUS);
    else if (n->kind == K_COMBO) NotifyParent(now, CBN_SETFOCUS);
  }
}

ATOM RegisterClass(const WNDCLASS *wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return OnGui<ATOM>([&]() -> ATOM {
    std::wstring key = Lower(wc->lpszClassName);
    // Duplicate names fail regardless of case.
    if (g_classes.count(key)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return 0;
    }
    ClassRec r;
    r.wc = *wc;
    r.name = wc->lpszClassName;
    r.wc.lpszClassName = nullptr;
    if (wc->lpszMenuName) {
      if (IS_INTRESOURCE(wc->lpszMenuName)) r.menu_id = (UINT_PTR)wc->lpszMenuName;
      else r.menu_name = wc->lpszMenuName;
    }
    r.wc.lpszMenuName = nullptr;
    g_classes[key] = r;
    // The first class registered gets 0xC001, the second 0xC002.
    return (ATOM)(0xC000 + g_classes.size());
  });
}

ATOM RegisterClassEx(const WNDCLASSEX *wc) {
  if (!wc) return 0;
  // Only the fields WNDCLASS shares are copied.
  WNDCLASS c{wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
             wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
  return RegisterClass(&c);
}

BOOL UnregisterClass(LPCTSTR class_name, HINSTANCE) {
  if (!class_name) return FALSE;
  // Windows already created keep what they copied from the class.
  return OnGui<BOOL>([&]() -> BOOL { return g_classes.erase(Lower(class_name)) ? TRUE : FALSE; });
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR class_name, WNDCLASS *wc) {
  return OnGui<BOOL>([&]() -> BOOL {
    const ClassRec *r = FindClass(class_name);
    if (!r || !wc) return FALSE;
    *wc = r->wc;
    // The stored copy holds no name, so the caller's own name pointer is returned.
    wc->lpszClassName = class_name;
    return TRUE;
  });
}

HWND CreateWindowEx(DWORD ex_style, LPCTSTR class_name, LPCTSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // A call from another thread, once the GUI is ready, runs again on the GUI thread.
  if (!OnGuiThread() && GuiReady())
    return OnGui<HWND>([&] {
      return CreateWindowEx(ex_style, class_name, title, style, x, y, width, height, parent, menu, instance, param);
    });
  if (!class_name || !QCoreApplication::instance()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (child && !Win(parent)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool predefined = false;
  WinKind kind = PredefinedKind(Lower(class_name), &predefined);
  if (predefined) {
    // A predefined class is created only as a child; a top-level request returns null without
    // setting an error.
    if (!child) return nullptr;
    return CreateControl(kind, class_name, title, style, ex_style, x, y, width, height, parent,
                         (int)(intptr_t)menu);
  }
  const ClassRec *cls = FindClass(class_name);
  if (!cls) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  PlatformWindow *w = new PlatformWindow;
  HWND hwnd = w;
  w->kind = K_CUSTOM;
  w->class_name = cls->name;
  w->proc = cls->wc.lpfnWndProc;
  w->class_style = cls->wc.style;
  w->class_brush = cls->wc.hbrBackground;
  w->cursor = cls->wc.hCursor;
  w->style = style;
  w->ex_style = ex_style;
  w->text = title ? title : L"";
  w->instance = instance;
  w->parent = parent;
  w->top_level = !child;
  AdoptWindow(hwnd);
  if (child) {
    // For a child, the menu argument is the control id.
    w->id = (int)(intptr_t)menu;
    Win(parent)->children.push_back(hwnd);
    // CW_USEDEFAULT gives a child position 0 and size 100.
    MakeWindowWidgets(hwnd, true, x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                      width == CW_USEDEFAULT ? 100 : width, height == CW_USEDEFAULT ? 100 : height, false);
  } else {
    QSize def = DefaultTopLevelSize();
    int ww = width == CW_USEDEFAULT ? def.width() : width, hh = height == CW_USEDEFAULT ? def.height() : height;
    // y is passed as 0 whenever x is CW_USEDEFAULT, and the frame is then not moved.
    MakeWindowWidgets(hwnd, false, x, x == CW_USEDEFAULT ? 0 : (y == CW_USEDEFAULT ? 0 : y), ww, hh, false);
    // The class menu is loaded only when no menu handle was passed.
    HMENU m = menu;
    if (!m && (cls->menu_id || !cls->menu_name.empty()))
      m = LoadMenu(instance, cls->menu_id ? (LPCTSTR)cls->menu_id : cls->menu_name.c_str());
    if (m) AttachMenuBar(hwnd, m);
  }
  if (w->cursor) w->client->setCursor(QtCursor(w->cursor));
  if (style & WS_DISABLED) SetWindowEnabled(w, false);
  // The client needs its size before WM_CREATE paints or measures anything.
  w->frame->ensurePolished();
  if (w->top_level && w->frame->layout()) w->frame->layout()->activate();
  ResizeCanvas(w, w->client->size());
  // Fields in Win32 order; position and size are as passed, CW_USEDEFAULT included.
  CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, (LONG)style, title, class_name, ex_style};
  // A result of -1 from WM_CREATE destroys the window and fails the creation.
  if (CallProc(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The WM_CREATE handler may have destroyed the window itself.
  if (!Win(hwnd)) return nullptr;
  CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client->width(), w->client->height()));
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  InvalidateWhole(hwnd, true);
  return hwnd;
}

HWND CreateWindow(LPCTSTR class_name, LPCTSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL {
    if (!Win(hwnd)) return FALSE;
    // The focus moves to the owner first, while the window tree still exists.
    if (Win(hwnd)->top_level) FocusLeavesWindow(hwnd);
    DestroyTree(hwnd);
    return TRUE;
  });
}

BOOL IsWindow(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL { return Win(hwnd) ? TRUE : FALSE; });
}

BOOL ShowWindow(HWND hwnd, int command) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->frame) return FALSE;
    // Returns whether the window was visible before the call.
    BOOL was = w->frame->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
      if (w->top_level) FocusLeavesWindow(hwnd);
      w->frame->hide();
      w->style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // Children cannot be minimized or maximized; they are only shown.
      if (w->top_level) w->frame->showMinimized();
      else w->frame->show();
      w->style |= WS_VISIBLE;
      break;
    case SW_SHOWMAXIMIZED:
      if (w->top_level) w->frame->showMaximized();
      else w->frame->show();
      w->style |= WS_VISIBLE;
      break;
    default:
      if (w->top_level && (command == SW_SHOWNOACTIVATE || command == SW_SHOWNA))
        w->frame->setAttribute(Qt::WA_ShowWithoutActivating);
      // A hidden window is fitted on the screen before it is shown.
      if (w->top_level && !was) FitOnScreen(hwnd);
      if (w->top_level && command == SW_RESTORE) w->frame->showNormal();
      else w->frame->show();
      w->style |= WS_VISIBLE;
      break;
    }
    if (command != SW_HIDE) InvalidateWhole(hwnd, true);
    // A window shown and activated takes the keyboard focus, as activation
    // gives it, unless the focus is already in it.
    bool activates = command != SW_HIDE && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                     command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
    // Only custom top-level windows take the focus here.
    if (w->top_level && w->kind == K_CUSTOM && activates && TopWindowOf(g_focus) != hwnd) RestoreFocus(hwnd);
    return was;
  });
}

BOOL IsWindowVisible(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    return w && w->frame && w->frame->isVisible() ? TRUE : FALSE;
  });
}

BOOL UpdateWindow(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    if (w->invalid) {
      CallProc(hwnd, WM_PAINT, 0, 0);
      // A dialog still marked invalid after its WM_PAINT is marked valid, so AnyInvalidWindow
      // stops reporting it.
      if (Win(hwnd) && w->invalid && w->kind == K_DIALOG) w->invalid = false;
    }
    return TRUE;
  });
}

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
  RECT r{};
  // Copied before the hop to the GUI thread.
  if (rect) r = *rect;
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    if (w->kind != K_CUSTOM && w->kind != K_DIALOG) {
      // Controls are only repainted by Qt; they keep no invalid state.
      if (w->frame) w->frame->update();
      return TRUE;
    }
    // RECT {10, 10, 30, 20} becomes a 20x10 rectangle at (10, 10); a null rect means the whole
    // canvas.
    QRect q = rect ? QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) : QRect(QPoint(0, 0), w->canvas.size());
    // Repeated calls before painting add up to the union of their rectangles.
    w->invalid_rect = w->invalid ? w->invalid_rect.united(q) : q;
    w->invalid = true;
    w->erase = w->erase || erase;
    RequestWake();
    return TRUE;
  });
}

BOOL ValidateRect(HWND hwnd, const RECT *) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    // The rectangle is ignored: the whole window becomes valid.
    w->invalid = false;
    w->erase = false;
    return TRUE;
  });
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->frame) return FALSE;
    if (w->kind == K_STATUS) {
      // A status bar ignores the coordinates and is placed along its parent.
      PlaceStatusBars(w->parent);
      return TRUE;
    }
    if (w->top_level) {
      // For a top-level window the position is the frame's, decorations included, and the size is
      // the frame widget's.
      w->frame->move(x, y);
      w->frame->resize(width, height);
    } else {
      w->frame->setGeometry(x, y, width, height);
    }
    return TRUE;
  });
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->frame) return FALSE;
    // SWP_NOMOVE and SWP_NOSIZE keep the current geometry: a top-level window's includes the
    // decorations. The z-order handle is ignored.
    QRect g = w->top_level ? w->frame->frameGeometry() : w->frame->geometry();
    if (flags & SWP_NOMOVE) {
      x = g.x();
      y = g.y();
    }
    if (flags & SWP_NOSIZE) {
      width = g.width();
      height = g.height();
    }
    MoveWindow(hwnd, x, y, width, height, TRUE);
    // Showing through here never activates the window.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
  });
}

BOOL GetClientRect(HWND hwnd, RECT *rect) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !rect) return FALSE;
    QWidget *c = w->client ? w->client.data() : w->frame.data();
    if (!c) return FALSE;
    *rect = RECT{0, 0, c->width(), c->height()};
    return TRUE;
  });
}

BOOL GetWindowRect(HWND hwnd, RECT *rect) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !rect || !w->frame) return FALSE;
    QRect g = w->frame->frameGeometry();
    // A child's frame is mapped to screen coordinates.
    QPoint tl = w->top_level ? g.topLeft() : w->frame->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height()};
    return TRUE;
  });
}

BOOL ClientToScreen(HWND hwnd, POINT *point) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !point) return FALSE;
    QWidget *c = w->client ? w->client.data() : w->frame.data();
    // Mapped through the client, or through the frame when there is none.
    QPoint g = c->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{g.x(), g.y()};
    return TRUE;
  });
}

BOOL ScreenToClient(HWND hwnd, POINT *point) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !point) return FALSE;
    QWidget *c = w->client ? w->client.data() : w->frame.data();
    QPoint l = c->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{l.x(), l.y()};
    return TRUE;
  });
}

BOOL SetWindowText(HWND hwnd, LPCTSTR text) {
  std::wstring t = text ? text : L"";
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    if (w->kind == K_CUSTOM || w->kind == K_DIALOG) {
      w->text = t;
      // The serial lets PlatformWindowTextSerial callers notice that the text changed.
      w->text_serial++;
      if (w->top_level && w->frame) w->frame->setWindowTitle(ToQString(t));
      return TRUE;
    }
    // A control's text is set by the control's own code.
    ControlSetText(w, t);
    return TRUE;
  });
}

int GetWindowTextLength(HWND hwnd) {
  return OnGui<int>([&]() -> int {
    PlatformWindow *w = Win(hwnd);
    if (!w) return 0;
    // Sent as WM_GETTEXTLENGTH, so controls answer through their handlers.
    return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  });
}

int GetWindowText(HWND hwnd, LPTSTR text, int size) {
  if (!text || size <= 0) return 0;
  // size includes the terminator.
  return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)size, (LPARAM)text);
}

HWND GetParent(HWND hwnd) {
  return OnGui<HWND>([&]() -> HWND {
    PlatformWindow *w = Win(hwnd);
    return w ? w->parent : nullptr;
  });
}

HWND GetDlgItem(HWND parent, int id) {
  return OnGui<HWND>([&]() -> HWND {
    PlatformWindow *w = Win(parent);
    if (!w) return nullptr;
    // Only direct children are searched, and the first match is returned.
    for (HWND c : w->children)
      if (Win(c) && Win(c)->id == id) return c;
    return nullptr;
  });
}

int GetDlgCtrlID(HWND hwnd) {
  return OnGui<int>([&]() -> int {
    PlatformWindow *w = Win(hwnd);
    return w ? w->id : 0;
  });
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->frame) return FALSE;
    // Returns TRUE when the window was disabled before, as Win32 does.
    BOOL was_disabled = IsWindowEnabled(hwnd) ? FALSE : TRUE;
    SetWindowEnabled(w, enable != FALSE);
    return was_disabled;
  });
}

BOOL IsWindowEnabled(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->frame) return FALSE;
    // A top-level window's frame is never disabled, so its state comes from the style bit.
    if (w->top_level) return (w->style & WS_DISABLED) ? FALSE : TRUE;
    // A child's widget state also reflects disabled ancestors.
    return w->frame->isEnabled() ? TRUE : FALSE;
  });
}

HWND SetFocus(HWND hwnd) {
  return OnGui<HWND>([&]() -> HWND {
    HWND before = g_focus;
    PlatformWindow *w = Win(hwnd);
    // A null handle clears the focus; an invalid non-null handle changes nothing and returns null.
    if (hwnd && !w) return nullptr;
    if (w && w->kind == K_DIALOG) {
      // A dialog passes the focus to its first control that takes it.
      for (HWND c : w->children) {
        PlatformWindow *cw = Win(c);
        if (cw && (cw->style & WS_TABSTOP) && cw->frame && cw->frame->isEnabled()) {
          hwnd = c;
          w = cw;
          break;
        }
      }
    }
    FocusChanged(hwnd);
    if (w && w->frame) {
      QWidget *target = ControlWidget(hwnd);
      // Qt's focus goes to the control's own widget, else to the client area or the frame.
      if (!target) target = w->client ? w->client.data() : w->frame.data();
      target->setFocus(Qt::OtherFocusReason);
    }
    // Returns the previous focus.
    return before;
  });
}

HWND GetFocus(void) {
  return OnGui<HWND>([&]() -> HWND { return Win(g_focus) ? g_focus : nullptr; });
}

HWND SetActiveWindow(HWND hwnd) {
  return OnGui<HWND>([&]() -> HWND {
    HWND before = g_active;
    PlatformWindow *w = Win(hwnd);
    if (w && w->frame) {
      // Raises the window's Qt top-level window; g_active changes only for a window with widgets.
      w->frame->window()->activateWindow();
      w->frame->window()->raise();
      g_active = hwnd;
    }
    return before;
  });
}
HWND GetActiveWindow(void) {
  return OnGui<HWND>([&]() -> HWND { return Win(g_active) ? g_active : nullptr; });
}
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != hwnd || Win(hwnd) ? TRUE : FALSE; }
BOOL BringWindowToTop(HWND hwnd) { return SetForegroundWindow(hwnd); }

HWND SetCapture(HWND hwnd) {
  return OnGui<HWND>([&]() -> HWND {
    HWND before = g_capture;
    g_capture = hwnd;
    // Grabbing the mouse sends every mouse event to this client until ReleaseCapture.
    if (Win(hwnd) && Win(hwnd)->client) Win(hwnd)->client->grabMouse();
    return before;
  });
}
BOOL ReleaseCapture(void) {
  return OnGui<BOOL>([&]() -> BOOL {
    if (Win(g_capture) && Win(g_capture)->client) Win(g_capture)->client->releaseMouse();
    g_capture = nullptr;
    return TRUE;
  });
}
HWND GetCapture(void) {
  return OnGui<HWND>([&]() -> HWND { return Win(g_capture) ? g_capture : nullptr; });
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  return OnGui<LONG_PTR>([&]() -> LONG_PTR {
    PlatformWindow *w = Win(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_USERDATA: return w->userdata;
    case GWLP_WNDPROC: return (LONG_PTR)(void *)w->proc;
    case GWLP_ID: return w->id;
    case GWL_STYLE: return (LONG_PTR)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->ex_style;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case DWLP_USER: return w->dlg_user;
    case DWLP_MSGRESULT: return w->msg_result;
    // Unknown indexes return 0.
    default: return 0;
    }
  });
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  return OnGui<LONG_PTR>([&]() -> LONG_PTR {
    PlatformWindow *w = Win(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_USERDATA: old = w->userdata; w->userdata = value; break;
    case GWLP_WNDPROC: old = (LONG_PTR)(void *)w->proc; w->proc = (WNDPROC)(void *)value; break;
    case GWLP_ID: old = w->id; w->id = (int)value; break;
    // Only the stored value changes: setting GWL_STYLE does not show, hide or enable any widget.
    case GWL_STYLE: old = (LONG_PTR)w->style; w->style = (DWORD)value; break;
    case GWL_EXSTYLE: old = (LONG_PTR)w->ex_style; w->ex_style = (DWORD)value; break;
    case DWLP_USER: old = w->dlg_user; w->dlg_user = value; break;
    case DWLP_MSGRESULT: old = w->msg_result; w->msg_result = value; break;
    // Unknown indexes, GWLP_HINSTANCE included, change nothing and return 0.
    default: break;
    }
    return old;
  });
}

BOOL PlatformSetWindowData(HWND hwnd, LPCTSTR name, const void *data, size_t size) {
  if (!name) return FALSE;
  const unsigned char *bytes = (const unsigned char *)data;
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    // Replaces any entry of the same name; null data stores an empty entry.
    w->data[name].assign(bytes, bytes + (bytes ? size : 0));
    return TRUE;
  });
}

size_t PlatformGetWindowData(HWND hwnd, LPCTSTR name, void *data, size_t capacity) {
  if (!name) return 0;
  return OnGui<size_t>([&]() -> size_t {
    PlatformWindow *w = Win(hwnd);
    if (!w) return 0;
    auto it = w->data.find(name);
    if (it == w->data.end()) return 0;
    // Copies at most the capacity but returns the full size; a 10-byte entry read with a capacity
    // of 4 copies 4 and returns 10, and null data only asks for the size.
    if (data) memcpy(data, it->second.data(), std::min(capacity, it->second.size()));
    return it->second.size();
  });
}

DWORD PlatformWindowTextSerial(HWND hwnd) {
  return OnGui<DWORD>([&]() -> DWORD {
    PlatformWindow *w = Win(hwnd);
    return w ? w->text_serial : 0;
  });
}

BOOL PlatformRemoveWindowData(HWND hwnd, LPCTSTR name) {
  if (!name) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    return w && w->data.erase(name) > 0 ? TRUE : FALSE;
  });
}

HWND FindWindow(LPCTSTR class_name, LPCTSTR title) {
  return OnGui<HWND>([&]() -> HWND {
    for (HWND h : g_order) {
      PlatformWindow *w = Win(h);
      if (!w || !w->top_level) continue;
      // The class name matches regardless of case and the title exactly; a null argument matches
      // any window.
      if (class_name && Lower(w->class_name) != Lower(class_name)) continue;
      if (title && w->text != title) continue;
      return h;
    }
    return nullptr;
  });
}

// Minimizes the window, as the Win32 call of that name does.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE) || Win(hwnd) ? TRUE : FALSE; }
BOOL IsIconic(HWND hwnd) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    return w && w->frame && w->frame->isMinimized() ? TRUE : FALSE;
  });
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return 0;
  // Dialogs go to the dialog manager, custom windows to their procedure (or DefWindowProc without
  // one), and controls to ControlMessage, with DefWindowProc for what it leaves unhandled.
  if (w->kind == K_DIALOG) return DialogManagerProc(hwnd, message, wparam, lparam);
  if (w->kind == K_CUSTOM) return w->proc ? w->proc(hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
  bool handled = false;
  LRESULT r = ControlMessage(hwnd, message, wparam, lparam, &handled);
  return handled ? r : DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return 0;
  switch (message) {
  case WM_CLOSE: DestroyWindow(hwnd); return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_ERASEBKGND: {
    // Returns 1 only when a class brush filled the canvas.
    if (!w->class_brush) return 0;
    RECT r{0, 0, w->canvas.width(), w->canvas.height()};
    FillRect((HDC)wparam, &r, w->class_brush);
    return 1;
  }
  case WM_SETTEXT:
    w->text = lparam ? (LPCTSTR)lparam : L"";
    w->text_serial++;
    if (w->top_level && w->frame) w->frame->setWindowTitle(ToQString(w->text));
    if (w->kind != K_CUSTOM && w->kind != K_DIALOG) ControlSetText(w, w->text);
    return TRUE;
  case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
  case WM_GETTEXT: {
    int size = (int)wparam;
    TCHAR *out = (TCHAR *)lparam;
    if (!out || size <= 0) return 0;
    // Copies at most size - 1 characters and terminates: "Hello" with size 4 gives "Hel" and
    // returns 3.
    int n = std::min<int>((int)w->text.size(), size - 1);
    wmemcpy(out, w->text.c_str(), n);
    out[n] = 0;
    return n;
  }
  case WM_RBUTTONUP: {
    // The coordinates are cast through short so negative positions keep their sign.
    POINT p{(short)LOWORD(lparam), (short)HIWORD(lparam)};
    ClientToScreen(hwnd, &p);
    CallProc(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(p.x, p.y));
    return 0;
  }
  case WM_SYSCOMMAND:
    // The low four bits of the command are masked off before comparing.
    if ((wparam & 0xFFF0) == SC_CLOSE) CallProc(hwnd, WM_CLOSE, 0, 0);
    return 0;
  case WM_SETFONT: w->font = (HFONT)wparam; return 0;
  case WM_GETFONT: return (LRESULT)w->font;
  default: return 0;
  }
}

SHORT GetKeyState(int vk) {
  // The high bit 0x8000 means down; the toggle bit is never set.
  bool down = g_keys[vk & 0xFF];
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
    // On the GUI thread the modifiers are also asked of Qt directly, so a modifier held outside
    // the program's windows counts as down.
    if (OnGuiThread() && QCoreApplication::instance()) {
      Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
      if (vk == VK_SHIFT) down = down || (m & Qt::ShiftModifier);
      if (vk == VK_CONTROL) down = down || (m & Qt::ControlModifier);
      if (vk == VK_MENU) down = down || (m & Qt::AltModifier);
    }
  }
  return down ? (SHORT)0x8000 : 0;
}
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL GetCursorPos(POINT *point) {
  if (!point) return FALSE;
  QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}

// The handle is the name pointer itself, so built-in IDC_ ids compare directly in QtCursor.
HCURSOR LoadCursor(HINSTANCE, LPCTSTR name) { return (HCURSOR)(void *)name; }
HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR before = current;
  current = cursor;
  // The wait cursor covers every window until another cursor is set.
  if (OnGuiThread() && QCoreApplication::instance()) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (cursor == (HCURSOR)(void *)IDC_WAIT) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  return before;
}
int ShowCursor(BOOL show) {
  static int count = 0;
  // Only a counter; the cursor's visibility never changes.
  return show ? ++count : --count;
}
// A null name gives IDI_APPLICATION.
HICON LoadIcon(HINSTANCE, LPCTSTR name) { return (HICON)(void *)(name ? name : IDI_APPLICATION); }

int GetSystemMetrics(int index) {
  QScreen *s = QCoreApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  switch (index) {
  // Without a Qt application, the screen size is reported as 1024x768; every metric other than the
  // screen size is a fixed number.
  case SM_CXSCREEN: return s ? s->geometry().width() : 1024;
  case SM_CYSCREEN: return s ? s->geometry().height() : 768;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL: return 16;
  case SM_CYCAPTION: return 22;
  case SM_CXBORDER:
  case SM_CYBORDER: return 1;
  case SM_CYMENU: return 20;
  default: return 0;
  }
}

BOOL MessageBeep(UINT) {
  // Silent off the GUI thread, yet TRUE is still returned.
  if (OnGuiThread() && QCoreApplication::instance()) QApplication::beep();
  return TRUE;
}

void InitCommonControls(void) {}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *) { return TRUE; }
