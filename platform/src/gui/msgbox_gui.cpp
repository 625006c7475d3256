// The message-box handler of the GUI: every box is shown on the GUI thread,
// whichever thread asked; the caller waits for the answer. With no display
// present nobody could see a box: it takes its console form instead.
#include "gui.h"

#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <atomic>

namespace {
std::atomic<GuiBoxAnswerer> g_answerer{nullptr};

// Escape and the close box of a box without a Cancel button: nothing happens,
// the user answers with a button (where "No" is the answer that changes
// things, a stray Escape must not give it).
class NoEscape : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) return true;
    if (e->type() == QEvent::Close) {
      e->ignore();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }
};

int ShowBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  if (GuiBoxAnswerer answerer = g_answerer.load()) return answerer(owner, text, caption, type);
  // The box is a transient of the window it is asked over, which gets the
  // focus back when the box closes.
  HWND over = OwnerInFront(owner);
  QWidget *parent = Win(over) && Win(over)->frame ? Win(over)->frame->window() : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (type & MB_ICONMASK) {
  case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
  case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
  case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
  case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  struct B {
    QMessageBox::StandardButton q;
    int id;
  };
  std::vector<B> buttons;
  switch (type & MB_BUTTONMASK) {
  case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
  case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
  case MB_YESNOCANCEL:
    buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    break;
  default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const B &b : buttons) all |= b.q;
  box.setStandardButtons(all);
  box.setDefaultButton(buttons[(type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0].q);
  NoEscape no_escape;
  if ((type & MB_BUTTONMASK) == MB_YESNO) {
    box.installEventFilter(&no_escape);
    box.setWindowFlag(Qt::WindowCloseButtonHint, false);
  }
  int r;
  {
    ForeignLoop foreign;
    r = box.exec();
  }
  if (Win(over) && Win(over)->frame && Win(over)->frame->isVisible()) {
    SetActiveWindow(over);
    RestoreFocus(over);
  }
  for (const B &b : buttons)
    if (r == b.q) return b.id;
  // Closed without a button: the answer that changes nothing.
  return MessageBoxDefaultAnswer(type);
}
} // namespace

void SetGuiBoxAnswerer(GuiBoxAnswerer answerer) { g_answerer = answerer; }

int GuiMessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  if (g_answerer.load() == nullptr && !PlatformHasDisplay()) return ConsoleMessageBox(owner, text, caption, type);
  int answer = IDOK;
  std::wstring t = text ? text : L"", c = caption ? caption : L"";
  RunOnGui([&] { answer = ShowBox(owner, t.c_str(), c.c_str(), type); });
  return answer;
}
