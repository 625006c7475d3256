// Test support: answers for boxes, pickers and print dialogs, and input given
// to dialogs and windows through the same Qt input a user's click, key or
// drag produces.
#include "platform/test.h"

#include "../gui/gui.h"
#include "platform/file.h"
#include "platform/thread.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <random>

namespace {

// Guards the records and answer queues below, which the hooks fill or drain while tests set and
// read them; g_buttons is touched only inside RunOnGui and is not under it.
std::mutex g_mutex;
// Every message box seen since the last TestBoxResponderInstall, in the order they were asked.
std::vector<TestBoxRecord> g_boxes;
// Answers queued by TestBoxResponderQueue are used first in, first out, one per box. When the
// queue is empty, g_box_default answers and g_box_strict decides whether the test fails.
std::deque<int> g_box_answers;
int g_box_default = IDOK;
bool g_box_strict = false;

// Paths queued by TestFilePickerAnswer, one per picker opened; an empty path answers as a cancel.
std::deque<std::wstring> g_picker_answers;
std::vector<TestPickerRecord> g_pickers;

// The printer and PDF file that PrintHook hands out. g_print_set stays true once
// TestPrintDialogAnswer has run; nothing here resets it.
std::wstring g_print_printer, g_print_file;
bool g_print_set = false;

// Raw print jobs caught by RawHook while capture is on; every TestRawJobsCapture call clears them.
std::vector<TestRawJob> g_raw_jobs;
// Command ids for popup menus, used first in, first out; PopupAnswer gives 0 when the queue is
// empty.
std::deque<int> g_popup_answers;

// Answers a message box instead of showing it. The window in front is looked up on the GUI thread
// before g_mutex is taken, so the lock is never held across that wait. Example: with IDNO queued
// and a default of IDOK, the first box gets IDNO and the second gets IDOK.
int Responder(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  HWND over = GuiReady() ? OnGui<HWND>([&] { return OwnerInFront(owner); }) : nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A null caption or text is recorded as empty. The record also keeps whether the box was asked
  // from the GUI thread and which window was found in front.
  g_boxes.push_back(
      TestBoxRecord{owner, caption ? caption : L"", text ? text : L"", type, PlatformIsGuiThread(), over});
  if (!g_box_answers.empty()) {
    int a = g_box_answers.front();
    g_box_answers.pop_front();
    return a;
  }
  // A strict responder fails the test but still answers with the default, so the code under test
  // carries on.
  if (g_box_strict) {
    ADD_FAILURE() << "unexpected message box \"" << PlatformToUtf8(caption ? caption : L"") << "\": "
                  << PlatformToUtf8(text ? text : L"");
  }
  return g_box_default;
}

// Stands in for the open or save picker: it records the request and copies the next queued path
// into ofn->lpstrFile. It returns FALSE, as a cancel does, when no answer is queued, the answer is
// empty or the answer does not fit.
BOOL PickerHook(LPOPENFILENAME ofn, BOOL save) {
  std::wstring filter;
  // lpstrFilter is a run of NUL-terminated strings ended by an empty one; they are joined with
  // "|", so "Text\0*.txt\0\0" is recorded as "Text|*.txt".
  for (const TCHAR *p = ofn->lpstrFilter; p && *p; p += wcslen(p) + 1) {
    if (!filter.empty()) filter += L"|";
    filter += p;
  }
  TestPickerRecord rec{save, ofn->lpstrFile ? ofn->lpstrFile : L"", filter, ofn->nFilterIndex,
                       ofn->lpstrDefExt ? ofn->lpstrDefExt : L""};
  std::wstring answer;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pickers.push_back(rec);
    if (g_picker_answers.empty()) return FALSE;
    answer = g_picker_answers.front();
    g_picker_answers.pop_front();
  }
  // nMaxFile counts characters including the terminating NUL, so a 5-character path needs nMaxFile
  // of at least 6.
  if (answer.empty() || !ofn->lpstrFile || answer.size() + 1 > ofn->nMaxFile) return FALSE;
  wmemcpy(ofn->lpstrFile, answer.c_str(), answer.size() + 1);
  return TRUE;
}

// Fills the print dialog's answer. printer is cut to size-1 characters and always terminated.
// pdf_file must hold at least 1024 characters (1023 plus the terminator). Returns FALSE when no
// answer is set or the printer name is empty.
BOOL PrintHook(TCHAR *printer, TCHAR *pdf_file, int size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_print_set || g_print_printer.empty()) return FALSE;
  wcsncpy(printer, g_print_printer.c_str(), size - 1);
  printer[size - 1] = 0;
  wcsncpy(pdf_file, g_print_file.c_str(), 1023);
  pdf_file[1023] = 0;
  return TRUE;
}

// Copies the job's bytes so the record outlives the caller's buffer; null names are kept as empty.
void RawHook(LPCTSTR printer, LPCTSTR document, const BYTE *bytes, size_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_raw_jobs.push_back(TestRawJob{printer ? printer : L"", document ? document : L"",
                                  std::vector<BYTE>(bytes, bytes + count)});
}

// The menu handle is not looked at; queued answers go to popups in the order they open.
int PopupAnswer(HMENU) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_popup_answers.empty()) return 0;
  int a = g_popup_answers.front();
  g_popup_answers.pop_front();
  return a;
}

// Qt widget of the dialog's control `id`, or null when there is no such control or it has no
// platform window. The click, type, select, scroll and drag helpers route their events through it.
QWidget *Control(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  PlatformWindow *w = Win(c);
  return w ? w->frame.data() : nullptr;
}

// Moves the focus off `control` as a user tabbing out of it does.
void LeaveControl(HWND dialog, HWND control) {
  // The next tab stop after `control` takes the focus. When there is none, or it is the control
  // itself, FocusChanged(dialog) is called instead, since the focus does not move.
  HWND next = GetNextDlgTabItem(dialog, control, FALSE);
  if (next && next != control) SetFocus(next);
  else FocusChanged(dialog);
}

// Maps a virtual-key code to a Qt key. Letters, digits and F1 to F12 run in the same order in both
// sets, so an offset works: 'C' gives Qt::Key_A + 2. Codes not listed pass through unchanged.
int QtKeyOfVk(int vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
  case VK_BACK: return Qt::Key_Backspace;
  case VK_TAB: return Qt::Key_Tab;
  case VK_RETURN: return Qt::Key_Return;
  case VK_SHIFT: return Qt::Key_Shift;
  case VK_CONTROL: return Qt::Key_Control;
  case VK_ESCAPE: return Qt::Key_Escape;
  case VK_SPACE: return Qt::Key_Space;
  case VK_PRIOR: return Qt::Key_PageUp;
  case VK_NEXT: return Qt::Key_PageDown;
  case VK_END: return Qt::Key_End;
  case VK_HOME: return Qt::Key_Home;
  case VK_LEFT: return Qt::Key_Left;
  case VK_UP: return Qt::Key_Up;
  case VK_RIGHT: return Qt::Key_Right;
  case VK_DOWN: return Qt::Key_Down;
  case VK_INSERT: return Qt::Key_Insert;
  case VK_DELETE: return Qt::Key_Delete;
  case VK_ADD: return Qt::Key_Plus;
  case VK_SUBTRACT: return Qt::Key_Minus;
  default: return vk;
  }
}

// Text a key press carries: letters are lower case unless shift is held, digits are themselves
// with shift ignored, and keys not listed carry no text. For example, 'Q' without shift gives "q".
QString TextOfKey(int vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  if (vk == VK_SPACE) return " ";
  if (vk == VK_ADD) return "+";
  if (vk == VK_SUBTRACT) return "-";
  return QString();
}

// Input goes to the window's client widget when it has one, else to its frame; null for an unknown
// handle.
QWidget *InputTarget(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return nullptr;
  return w->client ? w->client.data() : w->frame.data();
}

// Button 1 is right and 2 is middle; 0 and any other number are left.
Qt::MouseButton QtButton(int button) {
  return button == 1 ? Qt::RightButton : button == 2 ? Qt::MiddleButton : Qt::LeftButton;
}

// Buttons held down across TestMouseDown and TestMouseUp calls, so a move or a second press
// reports every button still held, as real mouse events do.
Qt::MouseButtons g_buttons;

} // namespace

// Uses Qt's offscreen platform unless the environment already names one, so tests run without a
// display.
void TestGuiInit(void) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  PlatformGuiInit(0, nullptr);
}

// Clears the records and queued answers under the lock, then routes boxes to GuiMessageBox.
// Responder is installed as the answerer on the GUI thread.
void TestBoxResponderInstall(int default_answer, BOOL fail_unexpected) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_boxes.clear();
    g_box_answers.clear();
    g_box_default = default_answer;
    g_box_strict = fail_unexpected != FALSE;
  }
  SetMessageBoxHandler(GuiMessageBox);
  RunOnGui([] { SetGuiBoxAnswerer(Responder); });
}

void TestBoxResponderQueue(int answer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_box_answers.push_back(answer);
}

// Returns a copy, so a test can read it while more boxes arrive.
std::vector<TestBoxRecord> TestBoxResponderRecords(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_boxes;
}

// Removes only the answerer; records and queued answers stay until the next install.
void TestBoxResponderRemove(void) {
  RunOnGui([] { SetGuiBoxAnswerer(nullptr); });
}

// Reinstalls the hook on every call; paths queue in order, so a test can answer several pickers
// one after another.
void TestFilePickerAnswer(const std::wstring &path) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_picker_answers.push_back(path);
  }
  PlatformSetFilePickerHook(PickerHook);
}

std::vector<TestPickerRecord> TestFilePickerRecords(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_pickers;
}

// Keeps the hook installed, so pickers opened after a reset are still recorded and answered as
// cancels.
void TestFilePickerReset(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pickers.clear();
  g_picker_answers.clear();
  PlatformSetFilePickerHook(PickerHook);
}

void TestPrintDialogAnswer(const std::wstring &printer, const std::wstring &pdf_file) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_print_printer = printer;
    g_print_file = pdf_file;
    g_print_set = true;
  }
  PlatformSetPrintDialogHook(PrintHook);
}

// Each call clears the captured jobs and lifts any refusal limit (-1); FALSE removes the hook.
void TestRawJobsCapture(BOOL on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_raw_jobs.clear();
  PlatformSetRawJobRefusal(-1);
  PlatformSetRawJobHook(on ? RawHook : nullptr);
}

// The byte count goes to the platform unchanged; the next TestRawJobsCapture sets it back to -1.
void TestRawJobsRefuseAfter(long long bytes) { PlatformSetRawJobRefusal(bytes); }

std::vector<TestRawJob> TestRawJobs(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_raw_jobs;
}

// Arms a hook for the next modal dialog. Pending messages are pumped first so the dialog is set
// up, then `drive` runs. A dialog still open after that gets WM_CLOSE through its procedure, and
// then EndDialog(IDCANCEL) if still open, so the modal loop always returns.
void TestDriveNextModal(std::function<void(HWND)> drive) {
  SetModalHook([drive](HWND dialog) {
    TestPump();
    if (drive) drive(dialog);
    PlatformWindow *w = Win(dialog);
    if (w && !w->ended) {
      CallProc(dialog, WM_CLOSE, 0, 0); // the close box
      // Looked up again because handling WM_CLOSE may have ended or destroyed the dialog.
      w = Win(dialog);
      if (w && !w->ended) EndDialog(dialog, IDCANCEL);
    }
  });
}

// Runs a dialog modally with `drive` acting in it. The hook is cleared afterwards so a later
// dialog is not driven. The result is IDCANCEL when neither `drive` nor WM_CLOSE ended the dialog.
INT_PTR TestRunModal(LPCTSTR name, HWND owner, DLGPROC proc, LPARAM param, std::function<void(HWND)> drive) {
  TestDriveNextModal(std::move(drive));
  INT_PTR r = DialogBoxParam(PlatformInstance(), name, owner, proc, param);
  SetModalHook(nullptr);
  return r;
}

// Clicks control `id`. A button goes through QAbstractButton::click, which emits its signals. Any
// other widget gets a left press at its centre. With no widget, the dialog's toolbars are searched
// for a tool button with that command.
void TestClick(HWND dialog, int id) {
  RunOnGui([&] {
    QWidget *w = Control(dialog, id);
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
      // A click takes the focus first, as the mouse press does.
      if (b->isEnabled() && (b->focusPolicy() & Qt::ClickFocus)) SetFocus(GetDlgItem(dialog, id));
      b->click();
      return;
    }
    if (w) {
      // The centre of the widget: an 80x20 widget is pressed at (40,10). Only the press is sent,
      // with no release.
      QPointF c(w->width() / 2.0, w->height() / 2.0);
      QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &press);
      return;
    }
    // A toolbar button: `id` is its command.
    PlatformWindow *d = Win(dialog);
    if (!d) return;
    // Only direct children of the dialog are searched, and the first matching tool button is
    // clicked.
    for (HWND c : d->children) {
      PlatformWindow *t = Win(c);
      if (!t || t->kind != K_TOOLBAR) continue;
      for (ToolButtonRec &r : t->tool_buttons)
        if (r.command == id && r.widget)
          if (auto *b = qobject_cast<QToolButton *>(r.widget)) {
            b->click();
            return;
          }
    }
  });
}

// Sets the focus and selects the whole text, so the typed text replaces it. Each character then
// goes as a press and a release, and the focus moves on as tabbing out does.
void TestType(HWND dialog, int id, const std::wstring &text) {
  RunOnGui([&] {
    HWND control = GetDlgItem(dialog, id);
    QWidget *w = Control(dialog, id);
    if (!w) return;
    SetFocus(control);
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) e->selectAll();
    for (wchar_t ch : text) {
      QString s(QChar((char16_t)ch));
      // Letters of either case map to Qt::Key_A to Key_Z, with the case kept in the text. Other
      // characters use their code as the key: '5' is 0x35, which is Qt::Key_5.
      int key = ch >= L'a' && ch <= L'z' ? Qt::Key_A + (ch - L'a') : ch >= L'A' && ch <= L'Z' ? Qt::Key_A + (ch - L'A') : (int)ch;
      // Both newline and carriage return become the Return key carrying "\r".
      if (ch == L'\n' || ch == L'\r') {
        key = Qt::Key_Return;
        s = "\r";
      }
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
      QApplication::sendEvent(w, &release);
    }
    // The focus moves on only if the control still has a window after the keys.
    if (Win(control)) LeaveControl(dialog, control);
  });
}

// Selects the item, then emits the signal a user's choice emits (itemClicked or activated), since
// setting the current item alone does not emit it. An index out of range does nothing.
void TestSelect(HWND dialog, int id, int index) {
  RunOnGui([&] {
    QWidget *w = Control(dialog, id);
    if (auto *l = qobject_cast<QListWidget *>(w)) {
      QListWidgetItem *item = l->item(index);
      if (!item) return;
      l->setCurrentItem(item);
      emit l->itemClicked(item);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
      if (index < 0 || index >= c->count()) return;
      c->setCurrentIndex(index);
      emit c->activated(index);
    }
  });
}

void TestScroll(HWND dialog, int id, int code) {
  RunOnGui([&] {
    QWidget *w = Control(dialog, id);
    QAbstractSlider *s = qobject_cast<QAbstractSlider *>(w);
    // A list scrolls through its vertical scroll bar.
    if (auto *l = qobject_cast<QListWidget *>(w)) s = l->verticalScrollBar();
    if (!s) return;
    QAbstractSlider::SliderAction a = QAbstractSlider::SliderNoAction;
    switch (code) {
    case SB_LINEUP: a = QAbstractSlider::SliderSingleStepSub; break;
    case SB_LINEDOWN: a = QAbstractSlider::SliderSingleStepAdd; break;
    case SB_PAGEUP: a = QAbstractSlider::SliderPageStepSub; break;
    case SB_PAGEDOWN: a = QAbstractSlider::SliderPageStepAdd; break;
    case SB_TOP: a = QAbstractSlider::SliderToMinimum; break;
    case SB_BOTTOM: a = QAbstractSlider::SliderToMaximum; break;
    default: return;
    }
    // triggerAction moves the slider as a user action would; unknown codes returned earlier
    // without moving it.
    s->triggerAction(a);
  });
}

// Holds the slider down while setting the position, so the move counts as a drag and emits
// sliderMoved, then releases it. pos is in slider units.
void TestDrag(HWND dialog, int id, int pos) {
  RunOnGui([&] {
    QAbstractSlider *s = qobject_cast<QAbstractSlider *>(Control(dialog, id));
    if (!s) return;
    s->setSliderDown(true);
    s->setSliderPosition(pos);
    s->setSliderDown(false);
  });
}

// Sends one key to `hwnd`, or to the focus window when `hwnd` is null. With control held no text
// is sent, since a Ctrl chord types nothing. VK 'A' with shift gives Qt::Key_A and the text "A".
void TestKey(HWND hwnd, int key, BOOL shift, BOOL control) {
  RunOnGui([&] {
    HWND target = hwnd ? hwnd : GetFocus();
    QWidget *w = InputTarget(target);
    if (!w) return;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (shift) mods |= Qt::ShiftModifier;
    if (control) mods |= Qt::ControlModifier;
    QString text = control ? QString() : TextOfKey(key, shift);
    QKeyEvent press(QEvent::KeyPress, QtKeyOfVk(key), mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKeyOfVk(key), mods, text);
    QApplication::sendEvent(w, &release);
    // The modifiers are held only for this key.
    SetKeyState(VK_SHIFT, false);
    SetKeyState(VK_CONTROL, false);
  });
}

void TestMouseDown(HWND hwnd, int x, int y, int button, BOOL double_click) {
  RunOnGui([&] {
    QWidget *w = InputTarget(hwnd);
    if (!w) return;
    QPointF p(x, y);
    // The button is added before the event is built, so the event's held buttons include it;
    // double_click sends a double-click event in place of the press.
    g_buttons |= QtButton(button);
    QMouseEvent e(double_click ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, p, w->mapToGlobal(p),
                  QtButton(button), g_buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  });
}

void TestMouseUp(HWND hwnd, int x, int y, int button) {
  RunOnGui([&] {
    QWidget *w = InputTarget(hwnd);
    if (!w) return;
    QPointF p(x, y);
    // The button is removed first, so the release reports only the buttons still held after it.
    g_buttons &= ~QtButton(button);
    QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), QtButton(button), g_buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  });
}

void TestMouseMove(HWND hwnd, int x, int y) {
  RunOnGui([&] {
    QWidget *w = InputTarget(hwnd);
    if (!w) return;
    QPointF p(x, y);
    // No button of its own; the held buttons come from g_buttons, so a move between down and up is
    // a drag.
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, g_buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  });
}

// Triggers the menu-bar action whose data equals `id`, searching submenus depth-first. The first
// match ends the search, and a disabled match is found but not triggered.
void TestMenuCommand(HWND hwnd, int id) {
  RunOnGui([&] {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->menubar) return;
    // A std::function, so the lambda can call itself for each submenu.
    std::function<bool(QWidget *)> find = [&](QWidget *m) -> bool {
      for (QAction *a : m->actions()) {
        if (a->menu() && find(a->menu())) return true;
        if (!a->menu() && a->data().isValid() && a->data().toInt() == id) {
          if (a->isEnabled()) a->trigger();
          return true;
        }
      }
      return false;
    };
    find(w->menubar);
  });
}

void TestPopupMenuAnswer(int id) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_popup_answers.push_back(id);
  }
  // The answerer is installed on the GUI thread on every call.
  RunOnGui([] { SetPopupAnswerer(PopupAnswer); });
}

// Drains the platform message queue on the GUI thread, letting Qt process events whenever the
// queue is empty. It stops once both are empty, or after 10000 messages so a window that keeps
// posting cannot hang the test.
void TestPump(void) {
  RunOnGui([] {
    MSG msg;
    for (int guard = 0; guard < 10000; ++guard) {
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Qt's event processing may post more messages, so the queue is checked once more before
        // stopping.
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
      }
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again, so the loop that owns it still sees it.
        PostQuitMessage((int)msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  });
}

// Pumps until done() holds or `ms` elapse, sleeping 1 ms between rounds. done() is checked right
// after each pump, so a finished wait returns without sleeping. If done() already holds, the
// result is TRUE even with an ms of 0.
BOOL TestPumpUntil(std::function<bool()> done, DWORD ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return FALSE;
    TestPump();
    if (!done()) Sleep(1);
  }
  return TRUE;
}

void TestTextLayoutCache(BOOL on) { SetTextLayoutCache(on != FALSE); }

std::vector<const DLGTEMPLATEDEF *> TestRegisteredDialogs(void) {
  return OnGui<std::vector<const DLGTEMPLATEDEF *>>([] { return PlatformRegisteredDialogs(); });
}

std::vector<HWND> TestTopLevelWindows(void) {
  return OnGui<std::vector<HWND>>([] { return TopLevelWindows(); });
}

// Direct children only; an unknown parent gives an empty list.
std::vector<HWND> TestChildWindows(HWND parent) {
  return OnGui<std::vector<HWND>>([&] {
    PlatformWindow *w = Win(parent);
    return w ? w->children : std::vector<HWND>();
  });
}

TestTextFit TestControlTextFit(HWND control) {
  return OnGui<TestTextFit>([&] {
    TextFit f = ControlTextFit(control);
    return TestTextFit{f.needed, f.room, f.lines, f.line_room};
  });
}

std::wstring TestStatusPartShown(HWND status_bar, int part) {
  return OnGui<std::wstring>([&] { return StatusPartShown(status_bar, part); });
}

// QRect's right and bottom are inclusive and RECT's are exclusive, hence the +1. A mark at (2,3)
// of size 10x5 gives {2,3,12,8}; an empty mark gives all zeros.
RECT TestControlMark(HWND control) {
  return OnGui<RECT>([&] {
    QRect m = ControlMark(control);
    return m.isEmpty() ? RECT{0, 0, 0, 0} : RECT{m.left(), m.top(), m.right() + 1, m.bottom() + 1};
  });
}

// Sends a close event to a top-level frame, as the title-bar close box does; children and unknown
// handles are ignored.
void TestCloseBox(HWND hwnd) {
  RunOnGui([&] {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->top_level || !w->frame) return;
    QCloseEvent close;
    QApplication::sendEvent(w->frame, &close);
  });
}

// The window a top-level frame is transient for: its Qt parent's window mapped back to a handle.
// Null for child windows and frames without a parent.
HWND TestTransientOwner(HWND hwnd) {
  return OnGui<HWND>([&]() -> HWND {
    PlatformWindow *w = Win(hwnd);
    if (!w || !w->top_level || !w->frame || !w->frame->parentWidget()) return nullptr;
    return WindowOfWidget(w->frame->parentWidget()->window());
  });
}

unsigned long TestNativeWindow(HWND hwnd) {
  return OnGui<unsigned long>([&]() -> unsigned long {
    PlatformWindow *w = Win(hwnd);
    // 0 for child windows, unknown handles and windows without a frame.
    return w && w->top_level && w->frame ? (unsigned long)w->frame->winId() : 0;
  });
}

namespace {
// The shown window of Qt's own class T (a box, a picker), or null.
template <class T> T *Shown() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *shown = qobject_cast<T *>(w))
      if (shown->isVisible()) return shown;
  return nullptr;
}
QMessageBox *ShownBox() { return Shown<QMessageBox>(); }
} // namespace

unsigned long TestShownBoxNativeWindow(void) {
  return OnGui<unsigned long>([]() -> unsigned long {
    QMessageBox *box = ShownBox();
    return box ? (unsigned long)box->winId() : 0;
  });
}

// Only Escape and Return are sent, to the box's focus widget or else the box itself. Any other key
// returns FALSE without sending anything.
BOOL TestShownBoxKey(int key) {
  return OnGui<BOOL>([&]() -> BOOL {
    QMessageBox *box = ShownBox();
    if (!box) return FALSE;
    Qt::Key k = key == VK_ESCAPE ? Qt::Key_Escape : key == VK_RETURN ? Qt::Key_Return : Qt::Key_unknown;
    if (k == Qt::Key_unknown) return FALSE;
    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier), release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return TRUE;
  });
}

BOOL TestShownBoxAnswer(int answer) {
  return OnGui<BOOL>([&]() -> BOOL {
    QMessageBox *box = ShownBox();
    if (!box) return FALSE;
    // Any answer other than IDYES, IDNO or IDCANCEL clicks Ok. The result is FALSE when the box
    // lacks that button.
    QMessageBox::StandardButton b = answer == IDYES      ? QMessageBox::Yes
                                    : answer == IDNO     ? QMessageBox::No
                                    : answer == IDCANCEL ? QMessageBox::Cancel
                                                         : QMessageBox::Ok;
    QAbstractButton *button = box->button(b);
    if (!button) return FALSE;
    button->click();
    return TRUE;
  });
}

unsigned long TestShownPickerNativeWindow(void) {
  return OnGui<unsigned long>([]() -> unsigned long {
    QFileDialog *picker = Shown<QFileDialog>();
    return picker ? (unsigned long)picker->winId() : 0;
  });
}

BOOL TestShownPickerCancel(void) {
  return OnGui<BOOL>([]() -> BOOL {
    QFileDialog *picker = Shown<QFileDialog>();
    if (!picker) return FALSE;
    // reject closes the picker as its Cancel button does.
    picker->reject();
    return TRUE;
  });
}

// The visible part of the client, in client coordinates: the viewport's rectangle is mapped into
// the client and cut to the client's size. For example, a 400x600 client scrolled down 100 in a
// 400x300 viewport gives {0,100,400,400}.
RECT TestVisibleClientRect(HWND dialog) {
  return OnGui<RECT>([&]() -> RECT {
    PlatformWindow *w = Win(dialog);
    if (!w || !w->client) return RECT{0, 0, 0, 0};
    QWidget *c = w->client;
    // A scrolled client shows the part under its area's viewport.
    QWidget *shown = c->parentWidget() && qobject_cast<QScrollArea *>(c->parentWidget()->parentWidget())
                         ? c->parentWidget()
                         : c;
    QRect r = QRect(shown == c ? QPoint(0, 0) : c->mapFrom(shown, QPoint(0, 0)), shown->size()) & c->rect();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  });
}

void TestSetScreenArea(int x, int y, int width, int height) {
  // A zero or negative width or height passes an empty QRect, which clears the pretend area.
  RunOnGui([&] { SetPretendScreenArea(width > 0 && height > 0 ? QRect(x, y, width, height) : QRect()); });
}

// Lays the PNGs out in rows on one grey sheet, each under its label, and saves the sheet as a PNG.
// If any image fails to load, it returns FALSE and writes nothing; images without a label get a
// blank one.
BOOL TestSaveContactSheet(const std::vector<std::wstring> &pngs, const std::vector<std::wstring> &labels, int width,
                          const std::wstring &path) {
  return OnGui<BOOL>([&]() -> BOOL {
    std::vector<QImage> images;
    for (const std::wstring &p : pngs) {
      QImage img;
      if (!img.load(QString::fromStdString(PlatformNativePath(p.c_str())), "PNG")) return FALSE;
      images.push_back(img);
    }
    QFont font;
    font.setPointSize(9);
    const int label_h = QFontMetrics(font).height() + 2, gap = 8;
    // Rows: left to right while the row has room.
    std::vector<QPoint> at(images.size());
    int x = gap, y = gap, row_h = 0, sheet_w = 0;
    for (size_t i = 0; i < images.size(); ++i) {
      const QSize s = images[i].size() + QSize(0, label_h);
      // A new row starts when the image would pass `width`, unless it is first in its row, so an
      // image wider than `width` gets a row of its own. With width 300 and gap 8, images 200 and
      // 150 wide put the second at x 216, and 216+150+8 is 374, over 300, so it moves down.
      if (x > gap && x + s.width() + gap > width) {
        x = gap;
        y += row_h + gap;
        row_h = 0;
      }
      at[i] = QPoint(x, y);
      x += s.width() + gap;
      row_h = std::max(row_h, s.height());
      sheet_w = std::max(sheet_w, x);
    }
    // The width is the widest row end, trailing gap included, and at least 1. The height ends one
    // gap below the last row, so no images give a 1x16 sheet.
    QImage sheet(std::max(sheet_w, 1), y + row_h + gap, QImage::Format_RGB32);
    sheet.fill(QColor(96, 96, 96));
    QPainter p(&sheet);
    p.setFont(font);
    p.setPen(Qt::white);
    for (size_t i = 0; i < images.size(); ++i) {
      // The label's baseline sits 4 pixels above its image.
      p.drawText(at[i] + QPoint(0, label_h - 4), i < labels.size() ? ToQString(labels[i]) : QString());
      p.drawImage(at[i] + QPoint(0, label_h), images[i]);
    }
    p.end();
    return sheet.save(QString::fromStdString(PlatformNativePath(path.c_str())), "PNG") ? TRUE : FALSE;
  });
}

BOOL TestSaveWindowPng(HWND hwnd, const std::wstring &path) { return PlatformSaveWindowPng(hwnd, path.c_str()); }
BOOL TestSaveWindowFramePng(HWND hwnd, const std::wstring &path) { return PlatformSaveWindowFramePng(hwnd, path.c_str()); }
COLORREF TestWindowPixel(HWND hwnd, int x, int y) { return PlatformWindowPixel(hwnd, x, y); }

// Converts to ARGB32 and copies width*height pixels row by row; any output pointer may be null.
// Returns FALSE, with the outputs untouched, when loading fails.
BOOL TestReadPng(const std::wstring &path, int *width, int *height, std::vector<uint32_t> *pixels) {
  QImage img;
  if (!img.load(QString::fromStdString(PlatformNativePath(path.c_str())), "PNG")) return FALSE;
  img = img.convertToFormat(QImage::Format_ARGB32);
  if (width) *width = img.width();
  if (height) *height = img.height();
  if (pixels) {
    pixels->resize((size_t)img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
      memcpy(pixels->data() + (size_t)y * img.width(), img.constScanLine(y), (size_t)img.width() * 4);
  }
  return TRUE;
}

std::wstring TestMakeTempFolder(void) {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    // create_directory fails when the name is taken, so another random name is tried, up to 100
    // times. An empty string means every try failed.
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("platform_test_" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return PlatformFromUtf8(p.string());
  }
  return L"";
}

void TestRemoveFolder(const std::wstring &folder) {
  // An empty path does nothing, so a failed TestMakeTempFolder result can be passed straight in;
  // removal errors are kept in ec and ignored.
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(PlatformToUtf8(folder), ec);
}
