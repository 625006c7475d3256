// The predefined controls: Qt widgets that speak the familiar control messages
// and tell their parent what the user did through the familiar notifications.
#include "gui.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <cwctype>
#include <type_traits>

namespace {

// Reports focus changes of control widgets to the focus bookkeeping.
class FocusFilter : public QObject {
public:
  // Only FocusIn is examined, and the filter never consumes an event. Widgets with no registered
  // window are ignored.
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::FocusIn) {
      QWidget *w = qobject_cast<QWidget *>(o);
      HWND h = w ? WindowOfWidget(w) : nullptr;
      if (h) FocusChanged(h);
    }
    return false;
  }
};
// Created by the first CreateControl and installed on every control created afterward.
FocusFilter *g_focus_filter = nullptr;

// Removes access-key marks: a single "&" is dropped and "&&" becomes one "&". Example: "&Save &&
// Quit" gives "Save & Quit"; a trailing lone "&" disappears.
QString StripAccel(const std::wstring &t) {
  QString out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == L'&') {
      if (i + 1 < t.size() && t[i + 1] == L'&') {
        out += QChar('&');
        ++i;
      }
      continue;
    }
    out += QChar((char16_t)t[i]);
  }
  return out;
}

// Qt text of a button keeps the access key marks ("&&" for a plain "&").
QString ButtonText(const std::wstring &t) { return ToQString(t); }

// A caption that does not fit across a tall, narrow control but fits along
// its height is written upward along it, as on the spine of a book, instead
// of being cut or broken into pieces of a word.
bool WrittenUpward(QSize room, const QFontMetrics &fm, const QString &text) {
  // Every condition must hold: a non-empty single-line text, a room taller than wide, a text wider
  // than the room, a text no longer than the room's height, and a line height that fits across.
  // Example: a 20×100 room, a 60-pixel text and a 14-pixel font gives true.
  if (text.isEmpty() || text.contains('\n') || room.height() <= room.width()) return false;
  int needed = fm.horizontalAdvance(text);
  return needed > room.width() && needed <= room.height() && fm.height() <= room.width();
}

void DrawUpward(QPainter &p, const QRect &room, const QString &text, int flags) {
  p.save();
  // The origin moves to the bottom-left corner and the painter turns a quarter to the left, so x
  // runs up the control. That is why the text rectangle is height by width.
  p.translate(room.left(), room.bottom() + 1);
  p.rotate(-90);
  p.drawText(QRect(0, 0, room.height(), room.width()), flags | Qt::AlignHCenter | Qt::AlignVCenter, text);
  p.restore();
}

// Push buttons: a caption is never broken into lines; one that fits only
// along a tall button's height is written upward.
class PushWidget : public QPushButton {
public:
  using QPushButton::QPushButton;
  // The style's content rectangle of the button, inside its bevel; both the upward test and the
  // fit report measure against it.
  QRect Room() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  }
  bool Upward() const { return WrittenUpward(Room().size(), fontMetrics(), text()); }

protected:
  // For an upward caption, the style draws the button with an empty caption, and the caption is
  // then drawn turned, in the disabled colour when the button is disabled.
  void paintEvent(QPaintEvent *e) override {
    if (!Upward()) {
      QPushButton::paintEvent(e);
      return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // TextShowMnemonic underlines the access key, as the ordinary button painting does.
    DrawUpward(p, Room(), text(), Qt::TextShowMnemonic);
  }
};

// List boxes. A one-row list, the spinner of the dialogs, shows exactly one
// entry: its row is as tall as the list's inside, so no part of the next
// entry peeks in under it.
class ListWidget : public QListWidget {
public:
  // Set by CreateControl from the list's height.
  bool one_row = false;
  using QListWidget::QListWidget;
  // Every row's size hint is set to the viewport's size, at least 1×1. Rows that already match are
  // left alone.
  void FitRows() {
    if (!one_row) return;
    QSize row(std::max(viewport()->width(), 1), std::max(viewport()->height(), 1));
    for (int i = 0; i < count(); ++i)
      if (item(i)->sizeHint() != row) item(i)->setSizeHint(row);
  }

protected:
  // Rows follow the viewport after each resize.
  void resizeEvent(QResizeEvent *e) override {
    QListWidget::resizeEvent(e);
    FitRows();
  }
  // New rows get the full-height size as soon as they are inserted.
  void rowsInserted(const QModelIndex &parent, int start, int end) override {
    QListWidget::rowsInserted(parent, start, end);
    FitRows();
  }
};

// Check boxes and radio buttons whose check changes only as this layer says.
template <class Base> class CheckButton : public Base {
public:
  // The window record this button reports to; CreateControl sets it right after construction.
  HWND hwnd = nullptr;
  using Base::Base;
  // The part of the control its text is written in (right of the box).
  QRect Room() const { return Part(QStyle::SE_RadioButtonContents, QStyle::SE_CheckBoxContents); }
  // The box (or circle) the control draws.
  QRect Mark() const { return Part(QStyle::SE_RadioButtonIndicator, QStyle::SE_CheckBoxIndicator); }

protected:
  // The same code serves both bases; the base type picks the radio or the check sub-element.
  QRect Part(QStyle::SubElement radio_part, QStyle::SubElement check_part) const {
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    bool radio = std::is_same<Base, QRadioButton>::value;
    return this->style()->subElementRect(radio ? radio_part : check_part, &opt, this);
  }
  // Qt calls this when a click would change the check. The new state goes through BM_SETCHECK, so
  // w->check and the widget always change together. Styles that are not automatic keep their
  // check.
  void nextCheckState() override {
    PlatformWindow *w = Win(hwnd);
    if (!w) return;
    int t = w->button_type;
    if (t == (int)BS_AUTOCHECKBOX) {
      SendMessage(hwnd, BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (t == (int)BS_AUTO3STATE) {
      // Cycles unchecked, checked, indeterminate, then back to unchecked.
      SendMessage(hwnd, BM_SETCHECK, (w->check + 1) % 3, 0);
    } else if (t == (int)BS_AUTORADIOBUTTON) {
      // Check this one and clear the automatic radio buttons of its group.
      PlatformWindow *p = Win(w->parent);
      if (p) {
        auto &kids = p->children;
        // If the button is not among its siblings, me stays 0.
        size_t me = 0;
        for (size_t i = 0; i < kids.size(); ++i)
          if (kids[i] == hwnd) me = i;
        // The group starts at the nearest sibling at or before this one that has WS_GROUP, or at
        // the first child. It ends before the next WS_GROUP sibling. Example: with A(WS_GROUP) B C
        // D(WS_GROUP), clicking C clears A and B, and D is untouched.
        size_t first = me;
        while (first > 0 && !(Win(kids[first]) && (Win(kids[first])->style & WS_GROUP))) --first;
        for (size_t i = first; i < kids.size(); ++i) {
          if (i > first && Win(kids[i]) && (Win(kids[i])->style & WS_GROUP)) break;
          PlatformWindow *k = Win(kids[i]);
          if (k && k->kind == K_BUTTON && k->button_type == (int)BS_AUTORADIOBUTTON && kids[i] != hwnd)
            SendMessage(kids[i], BM_SETCHECK, BST_UNCHECKED, 0);
        }
      }
      // This button is checked last, after its group has been cleared.
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    // Other kinds keep their check; the program sets it.
  }
};

// SS_CENTER, SS_RIGHT and SS_LEFT wrap words within the width. Every other type draws one
// left-aligned line. All text is aligned to the top.
int StaticFlags(UINT type) {
  int flags = Qt::AlignTop;
  if (type == SS_CENTER) flags |= Qt::AlignHCenter | Qt::TextWordWrap;
  else if (type == SS_RIGHT) flags |= Qt::AlignRight | Qt::TextWordWrap;
  else if (type == SS_LEFT) flags |= Qt::AlignLeft | Qt::TextWordWrap;
  else flags |= Qt::AlignLeft;
  return flags;
}

// Statics: text or a rectangle, painted over the brush the parent returns
// for WM_CTLCOLORSTATIC.
class StaticWidget : public QWidget {
public:
  // The window record painted by this widget; each paint looks it up again.
  HWND hwnd;
  explicit StaticWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h) {}

protected:
  // Paints into an offscreen image through a memory DC. The parent's WM_CTLCOLORSTATIC handler can
  // then change the colours, and the brush it returns fills the background.
  void paintEvent(QPaintEvent *) override {
    PlatformWindow *w = Win(hwnd);
    if (!w) return;
    // The image is at least 1×1, so a zero-sized control still has a valid image.
    QImage img(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(palette().color(QPalette::Window));
    PlatformDc *dc = new PlatformDc;
    dc->kind = PlatformDc::MEMORY;
    dc->image = &img;
    dc->bk_color = FromQColor(palette().color(QPalette::Window));
    dc->text_color = FromQColor(palette().color(QPalette::WindowText));
    HBRUSH brush = nullptr;
    UINT type = w->style & SS_TYPEMASK;
    bool rect_kind = type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT;
    // The filled-rectangle kinds do not ask the parent, since their colour is fixed.
    if (Win(w->parent) && !rect_kind) brush = (HBRUSH)CallProc(w->parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)hwnd);
    // The parent's handler may have destroyed this control, so the handle is checked again; the DC
    // record is deleted on both paths.
    if (!Win(hwnd)) {
      DeleteDcRecord(dc);
      return;
    }
    RECT all{0, 0, img.width(), img.height()};
    if (brush) FillRect(dc, &all, brush);
    // The colour is read before the record is deleted, so any change the handler made to
    // dc->text_color is used.
    COLORREF text_color = dc->text_color;
    DeleteDcRecord(dc);
    QPainter p(&img);
    if (type == SS_BLACKRECT) p.fillRect(img.rect(), Qt::black);
    else if (type == SS_GRAYRECT) p.fillRect(img.rect(), Qt::gray);
    else if (type == SS_WHITERECT) p.fillRect(img.rect(), Qt::white);
    else if (type == SS_BLACKFRAME || type == SS_ETCHEDFRAME) {
      p.setPen(type == SS_BLACKFRAME ? Qt::black : Qt::gray);
      // The rectangle is shrunk by one so the right and bottom lines fall inside the image.
      p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    } else {
      p.setFont(font());
      p.setPen(ToQColor(text_color));
      QString text = StripAccel(w->text);
      if (WrittenUpward(img.size(), fontMetrics(), text)) {
        DrawUpward(p, img.rect(), text, 0);
      } else {
        p.drawText(img.rect(), StaticFlags(type), text);
      }
    }
    // SS_SUNKEN draws a dark grey outline over whatever was painted.
    if (w->style & SS_SUNKEN) {
      p.setPen(Qt::darkGray);
      p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    }
    p.end();
    QPainter out(this);
    // The finished image reaches the widget in a single draw.
    out.drawImage(0, 0, img);
  }
  // Sends STN_CLICKED only when the static has SS_NOTIFY.
  void mousePressEvent(QMouseEvent *) override {
    PlatformWindow *w = Win(hwnd);
    if (w && (w->style & SS_NOTIFY)) NotifyParent(hwnd, STN_CLICKED);
  }
};

// A status bar: its parts side by side, each with its text. A text wider
// than its part shows its end, behind an ellipsis (the end of the program's
// status texts names what was done: the file, the result), and the whole
// text is the part's tool tip. A part given a tip text of its own
// (SB_SETTIPTEXT: the whole of a text the program shortened itself) shows
// that as its tool tip.
class StatusWidget : public QWidget {
public:
  // The status bar's window record; parts, texts and tips are read from it on each use.
  HWND hwnd;
  explicit StatusWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h) {}

  // The rectangle of part i and the text written in it.
  QRect PartRect(PlatformWindow *w, size_t i) const {
    // status_parts holds each part's right edge, and a negative edge means the bar's right edge. A
    // part starts where the previous one ends. Example: {100, 250, -1} on a 400-wide bar gives
    // 0–100, 100–250 and 250–400. With no parts the whole width is one part, inset one pixel top
    // and bottom.
    int left = 0;
    for (size_t k = 0; k < i && k < w->status_parts.size(); ++k)
      left = w->status_parts[k] < 0 ? width() : w->status_parts[k];
    int right = w->status_parts.empty() || i >= w->status_parts.size() || w->status_parts[i] < 0
                    ? width()
                    : w->status_parts[i];
    return QRect(left, 1, right - left, height() - 2);
  }
  QString Shown(PlatformWindow *w, size_t i) const {
    // The text is elided on the left to the part's width less 3 pixels each side, so its end stays
    // visible. A part with no text shows nothing.
    if (i >= w->status_texts.size()) return QString();
    return fontMetrics().elidedText(ToQString(w->status_texts[i]), Qt::ElideLeft,
                                    PartRect(w, i).adjusted(3, 0, -3, 0).width());
  }

protected:
  void paintEvent(QPaintEvent *) override {
    PlatformWindow *w = Win(hwnd);
    if (!w) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    // With no parts set, one part spanning the bar is drawn.
    size_t n = w->status_parts.empty() ? 1 : w->status_parts.size();
    for (size_t i = 0; i < n; ++i) {
      QRect r = PartRect(w, i);
      p.setPen(Qt::gray);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, Shown(w, i));
    }
  }
  // The tool tip shows the part's own tip text if it has one, otherwise its whole text, and only
  // when that differs from what is drawn. In every other case any tip is hidden and the event is
  // ignored. Tool-tip events always return true.
  bool event(QEvent *e) override {
    PlatformWindow *w = Win(hwnd);
    if (e->type() == QEvent::ToolTip && w) {
      QPoint at = static_cast<QHelpEvent *>(e)->pos();
      size_t n = w->status_parts.empty() ? 1 : w->status_parts.size();
      for (size_t i = 0; i < n && i < w->status_texts.size(); ++i) {
        if (!PartRect(w, i).contains(at)) continue;
        const std::wstring &tip = i < w->status_tips.size() ? w->status_tips[i] : std::wstring();
        const QString whole = ToQString(tip.empty() ? w->status_texts[i] : tip);
        if (Shown(w, i) != whole) {
          QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), whole, this);
          return true;
        }
      }
      QToolTip::hideText();
      e->ignore();
      return true;
    }
    return QWidget::event(e);
  }
};

// Each returns null when the widget is of another class; every message handler checks this before
// use.
QSlider *Slider(PlatformWindow *w) { return qobject_cast<QSlider *>(w->frame.data()); }
QScrollBar *Bar(PlatformWindow *w) { return qobject_cast<QScrollBar *>(w->frame.data()); }
QListWidget *List(PlatformWindow *w) { return qobject_cast<QListWidget *>(w->frame.data()); }
QComboBox *Combo(PlatformWindow *w) { return qobject_cast<QComboBox *>(w->frame.data()); }
QLineEdit *Line(PlatformWindow *w) { return qobject_cast<QLineEdit *>(w->frame.data()); }
QPlainTextEdit *Multi(PlatformWindow *w) { return qobject_cast<QPlainTextEdit *>(w->frame.data()); }
QAbstractButton *Button(PlatformWindow *w) { return qobject_cast<QAbstractButton *>(w->frame.data()); }

// Maps a Qt slider action to the matching SB_ code. Any other action gives -1, which every caller
// drops.
int ScrollCode(int action) {
  switch (action) {
  case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
  case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
  case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
  case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
  case QAbstractSlider::SliderToMinimum: return SB_TOP;
  case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
  case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
  default: return -1;
  }
}

// Multi-line edits hold "\r\n" line ends as the program sees them.
QString ToEditText(const std::wstring &t) {
  // Only "\r\n" pairs are converted, and the back conversion turns every "\n" into "\r\n".
  // Example: "a\r\nb" is shown as "a\nb" and read back as "a\r\nb"; a lone "\r" passes through
  // unchanged.
  QString q = ToQString(t);
  q.replace("\r\n", "\n");
  return q;
}
std::wstring FromEditText(const QString &q) {
  QString t = q;
  t.replace("\n", "\r\n");
  return FromQString(t);
}

// Edits and combo boxes are read live from their widgets. A non-editable combo box with nothing
// selected reads as empty. Every other kind returns the stored text.
std::wstring TextOf(PlatformWindow *w) {
  switch (w->kind) {
  case K_EDIT:
    if (Line(w)) return FromQString(Line(w)->text());
    if (Multi(w)) return FromEditText(Multi(w)->toPlainText());
    return w->text;
  case K_COMBO:
    if (Combo(w) && Combo(w)->isEditable()) return FromQString(Combo(w)->currentText());
    if (Combo(w) && Combo(w)->currentIndex() >= 0) return FromQString(Combo(w)->currentText());
    return L"";
  default: return w->text;
  }
}

// Draws STD_IMAGE_COUNT transparent size×size images with a margin of size/6. Example: size 16
// gives margin 2 and a 12×12 drawing area. Indices without their own drawing show their number.
std::vector<QImage> StandardImages(int size) {
  // Simple drawn images for the standard toolbar list (new, open, save, print, ...).
  std::vector<QImage> out;
  for (int i = 0; i < STD_IMAGE_COUNT; ++i) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    int m = size / 6;
    QRect r(m, m, size - 2 * m, size - 2 * m);
    switch (i) {
    case STD_FILENEW:
      p.fillRect(r.adjusted(m, 0, -m, 0), Qt::white);
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(m, 0, -m - 1, -1));
      break;
    case STD_FILEOPEN:
      p.fillRect(r.adjusted(0, m, 0, 0), QColor(230, 200, 80));
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(0, m, -1, -1));
      break;
    case STD_FILESAVE:
      p.fillRect(r, QColor(60, 60, 160));
      p.fillRect(r.adjusted(m, 0, -m, -r.height() / 2), Qt::white);
      break;
    case STD_PRINT:
      p.fillRect(r.adjusted(0, r.height() / 3, 0, -r.height() / 4), Qt::gray);
      p.fillRect(r.adjusted(m, 0, -m, -2 * r.height() / 3), Qt::white);
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(0, r.height() / 3, -1, -r.height() / 4));
      break;
    default:
      p.setPen(Qt::black);
      p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
      break;
    }
    out.push_back(img);
  }
  return out;
}

// Places buttons left to right from x = 2; each is the image size plus 8 each way, and a separator
// is 8 wide. Hidden buttons take no width. Example: 16×15 images give 24×23 buttons and a
// 29-pixel-tall bar across the parent area.
void LayoutToolbar(PlatformWindow *w) {
  QWidget *bar = w->frame;
  if (!bar) return;
  int x = 2;
  int bw = w->tool_image_size.width() + 8, bh = w->tool_image_size.height() + 8;
  for (ToolButtonRec &b : w->tool_buttons) {
    if (!b.widget) continue;
    if (b.style & TBSTYLE_SEP) {
      b.widget->setGeometry(x, 2, 8, bh);
      x += 8;
      continue;
    }
    b.widget->setGeometry(x, 2, bw, bh);
    b.widget->setVisible(!(b.state & TBSTATE_HIDDEN));
    if (!(b.state & TBSTATE_HIDDEN)) x += bw;
  }
  QWidget *area = bar->parentWidget();
  int width = area ? area->width() : x + 2;
  bar->setGeometry(0, 0, width, bh + 6);
}

// Returns the first button with this command; separators never match.
ToolButtonRec *FindTool(PlatformWindow *w, int command) {
  for (ToolButtonRec &b : w->tool_buttons)
    if (b.command == command && !(b.style & TBSTYLE_SEP)) return &b;
  return nullptr;
}

// Cuts the strip into count images from the left. If the strip is too narrow, each width shrinks
// to strip width / count, and the height is capped at the strip's height. Example: a 64-wide
// strip, count 5 and width 16 gives 80 > 64, so each image is 12 wide.
void AddToolImages(PlatformWindow *w, const QImage &strip, int count) {
  if (count <= 0 || strip.isNull()) return;
  int iw = w->tool_image_size.width();
  if (iw * count > strip.width()) iw = strip.width() / count;
  int ih = std::min(strip.height(), w->tool_image_size.height());
  for (int i = 0; i < count; ++i) w->tool_images.push_back(strip.copy(i * iw, 0, iw, ih));
}

} // namespace

// Reports how wide the caption needs to be (needed) against the room it has (room), plus lines for
// statics and push buttons. A handle with no widget gives a default TextFit.
TextFit ControlTextFit(HWND hwnd) {
  TextFit fit;
  PlatformWindow *w = Win(hwnd);
  QWidget *qw = w ? w->frame.data() : nullptr;
  if (!qw) return fit;
  QFontMetrics fm(qw->font());
  QString text = StripAccel(TextOf(w));
  auto across = [&](int room) {
    fit.needed = fm.horizontalAdvance(text);
    fit.room = room;
  };
  if (auto *b = dynamic_cast<PushWidget *>(qw)) {
    QRect room = b->Room();
    // A push button never wraps its caption, so line_room is 1 and lines counts the caption's own
    // line breaks.
    fit.lines = (int)text.count('\n') + 1;
    fit.line_room = 1;
    if (b->Upward()) {
      fit.needed = fm.horizontalAdvance(text);
      fit.room = room.height();
    } else {
      for (const QString &line : text.split('\n')) fit.needed = std::max(fit.needed, fm.horizontalAdvance(line));
      fit.room = room.width();
    }
  } else if (auto *c = dynamic_cast<CheckButton<QCheckBox> *>(qw)) {
    // A check box or radio button with no text reports 0 for both room and needed.
    across(text.isEmpty() ? 0 : c->Room().width());
  } else if (auto *r = dynamic_cast<CheckButton<QRadioButton> *>(qw)) {
    across(text.isEmpty() ? 0 : r->Room().width());
  } else if (auto *g = qobject_cast<QGroupBox *>(qw)) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.lineWidth = 1;
    QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // A group box title has room equal to the box's width less the label's left offset on both
    // sides.
    across(g->width() - 2 * std::max(label.left(), 0));
  } else if (auto *e = qobject_cast<QLineEdit *>(qw)) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    QMargins m = e->textMargins();
    const int kLineEditMargin = 2; // the line edit's own space on either side of its text
    // The room is the style's content rectangle less the text margins and the line edit's inner
    // margins.
    across(r.width() - m.left() - m.right() - 2 * kLineEditMargin);
  } else if (auto *l = qobject_cast<QListWidget *>(qw)) {
    // A list needs its widest item plus the focus-frame margin and one pixel each side, measured
    // against the viewport's width.
    const int margin = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
    for (int i = 0; i < l->count(); ++i)
      fit.needed = std::max(fit.needed, fm.horizontalAdvance(l->item(i)->text()) + 2 * margin);
    fit.room = l->viewport()->width();
  } else if (w->kind == K_STATIC) {
    UINT type = w->style & SS_TYPEMASK;
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT || type == SS_BLACKFRAME ||
        type == SS_ETCHEDFRAME || text.isEmpty())
      return fit;
    // An upward static is measured along its height, like an upward push button.
    if (WrittenUpward(qw->size(), fm, text)) {
      fit.needed = fm.horizontalAdvance(text);
      fit.room = qw->height();
      return fit;
    }
    // A height of 100000 lets the text wrap within the width without being cut. lines is the
    // wrapped height divided by the line spacing, rounded. line_room is (height + 2) / line
    // spacing, at least 1. Example: a 40-pixel static with 13-pixel spacing gives line_room 3.
    QRect used = fm.boundingRect(QRect(0, 0, qw->width(), 100000), StaticFlags(type), text);
    fit.needed = used.width();
    fit.room = qw->width();
    fit.lines = std::max(1, (int)std::lround((double)used.height() / fm.lineSpacing()));
    fit.line_room = std::max(1, (int)((qw->height() + 2) / fm.lineSpacing()));
  }
  return fit;
}

// Returns the part's text as the bar draws it, elided. It is empty for anything that is not a
// status bar or for a negative part.
std::wstring StatusPartShown(HWND hwnd, int part) {
  PlatformWindow *w = Win(hwnd);
  auto *bar = w ? dynamic_cast<StatusWidget *>(w->frame.data()) : nullptr;
  return bar && part >= 0 ? FromQString(bar->Shown(w, (size_t)part)) : std::wstring();
}

// Returns the box or circle of a check box or radio button; for every other control the QRect is
// empty.
QRect ControlMark(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  QWidget *qw = w ? w->frame.data() : nullptr;
  if (auto *c = dynamic_cast<CheckButton<QCheckBox> *>(qw)) return c->Mark();
  if (auto *r = dynamic_cast<CheckButton<QRadioButton> *>(qw)) return r->Mark();
  return QRect();
}

// Custom windows and dialogs report no control widget, even though they have a frame.
QWidget *ControlWidget(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  if (!w || w->kind == K_CUSTOM || w->kind == K_DIALOG) return nullptr;
  return w->frame;
}

// Sends WM_COMMAND to the parent with the id in the low word, the code in the high word and the
// control as lParam. Nothing is sent when there is no parent.
void NotifyParent(HWND control, int code) {
  PlatformWindow *w = Win(control);
  if (!w || !Win(w->parent)) return;
  CallProc(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)control);
}

// The position is cut to 16 bits to fit the high word.
void ScrollParent(HWND control, bool vertical, int code, int pos) {
  PlatformWindow *w = Win(control);
  if (!w || !Win(w->parent)) return;
  CallProc(w->parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)control);
}

// Status bars are docked at the bottom of the parent's area, full width and the font height plus 8
// tall. Toolbars are laid out again.
void PlaceStatusBars(HWND parent) {
  PlatformWindow *p = Win(parent);
  if (!p) return;
  QWidget *area = ChildArea(parent);
  for (HWND c : p->children) {
    PlatformWindow *w = Win(c);
    if (!w || !w->frame || !area) continue;
    if (w->kind == K_STATUS) {
      int h = w->frame->fontMetrics().height() + 8;
      w->frame->setGeometry(0, area->height() - h, area->width(), h);
    } else if (w->kind == K_TOOLBAR) {
      LayoutToolbar(w);
    }
  }
}

// Each set bumps text_serial. Edit signals are blocked during the set, so the change handlers do
// not mark the text modified. modified is then cleared and EN_CHANGE is sent once.
void ControlSetText(PlatformWindow *w, const std::wstring &text) {
  w->text = text;
  w->text_serial++;
  HWND hwnd = w;
  switch (w->kind) {
  case K_BUTTON:
    if (Button(w)) Button(w)->setText(ButtonText(text));
    else if (auto *g = qobject_cast<QGroupBox *>(w->frame.data())) g->setTitle(ButtonText(text));
    break;
  case K_EDIT:
    if (Line(w)) {
      QSignalBlocker block(Line(w));
      Line(w)->setText(ToQString(text));
      // The cursor goes to position 0, so a long text shows its start.
      Line(w)->setCursorPosition(0);
    } else if (Multi(w)) {
      QSignalBlocker block(Multi(w));
      Multi(w)->setPlainText(ToEditText(text));
    }
    w->modified = false;
    NotifyParent(hwnd, EN_CHANGE);
    break;
  case K_COMBO:
    // Only an editable combo box takes the text into its edit field. A drop-down list keeps its
    // selection, though w->text is still updated.
    if (Combo(w) && Combo(w)->isEditable()) Combo(w)->setEditText(ToQString(text));
    break;
  default:
    // Statics, status bars and other widgets repaint from w->text.
    if (w->frame) w->frame->update();
    break;
  }
}

// Builds and registers the window record, appends it to the parent's children and creates the
// widget for its kind. It then wires notifications, sets geometry, enabled state and visibility.
// It returns null when the parent has no child area or the kind is unknown.
HWND CreateControl(WinKind kind, const std::wstring &class_name, LPCTSTR text, DWORD style, DWORD ex_style, int x,
                   int y, int wdt, int hgt, HWND parent, int id) {
  QWidget *area = ChildArea(parent);
  if (!area) return nullptr;
  if (!g_focus_filter) g_focus_filter = new FocusFilter;
  PlatformWindow *w = new PlatformWindow;
  HWND hwnd = w;
  w->kind = kind;
  w->class_name = class_name;
  w->style = style;
  w->ex_style = ex_style;
  w->id = id;
  w->parent = parent;
  w->text = text ? text : L"";
  AdoptWindow(hwnd);
  // Children are appended in creation order; automatic radio groups depend on that order.
  Win(parent)->children.push_back(hwnd);
  QWidget *qw = nullptr;
  switch (kind) {
  case K_BUTTON: {
    int type = (int)(style & BS_TYPEMASK);
    w->button_type = type;
    if (type == (int)BS_CHECKBOX || type == (int)BS_AUTOCHECKBOX || type == (int)BS_3STATE ||
        type == (int)BS_AUTO3STATE) {
      auto *b = new CheckButton<QCheckBox>(ButtonText(w->text), area);
      b->hwnd = hwnd;
      b->setTristate(type == (int)BS_3STATE || type == (int)BS_AUTO3STATE);
      qw = b;
    } else if (type == (int)BS_RADIOBUTTON || type == (int)BS_AUTORADIOBUTTON) {
      auto *b = new CheckButton<QRadioButton>(ButtonText(w->text), area);
      b->hwnd = hwnd;
      // Qt's own exclusivity is off; nextCheckState clears the group instead.
      b->setAutoExclusive(false);
      qw = b;
    } else if (type == (int)BS_GROUPBOX) {
      auto *g = new QGroupBox(ButtonText(w->text), area);
      // A group box lets mouse clicks pass to whatever lies under it.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      qw = g;
    } else {
      auto *b = new PushWidget(ButtonText(w->text), area);
      // Only BS_DEFPUSHBUTTON is a default button, and focus does not make a button the default.
      b->setAutoDefault(false);
      b->setDefault(type == (int)BS_DEFPUSHBUTTON);
      qw = b;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(qw)) {
      // BN_CLICKED is sent on every clicked signal, including one from BM_CLICK.
      QObject::connect(b, &QAbstractButton::clicked, [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
    }
    break;
  }
  case K_STATIC: qw = new StaticWidget(hwnd, area); break;
  case K_EDIT: {
    if (style & ES_MULTILINE) {
      auto *e = new QPlainTextEdit(area);
      e->setPlainText(ToEditText(w->text));
      e->setReadOnly(style & ES_READONLY);
      // With WS_HSCROLL or ES_AUTOHSCROLL lines are not wrapped; otherwise they wrap at the
      // widget's width.
      e->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      // Programmatic sets block signals, so this sees only other changes. It marks the text
      // modified, bumps text_serial and sends EN_CHANGE.
      QObject::connect(e, &QPlainTextEdit::textChanged, [hwnd] {
        if (Win(hwnd)) {
          Win(hwnd)->modified = true;
          Win(hwnd)->text_serial++;
          NotifyParent(hwnd, EN_CHANGE);
        }
      });
      qw = e;
    } else {
      auto *e = new QLineEdit(ToQString(w->text), area);
      e->setReadOnly(style & ES_READONLY);
      e->setFrame(true);
      if (style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
      else if (style & ES_CENTER) e->setAlignment(Qt::AlignHCenter);
      if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
      e->setCursorPosition(0);
      // textEdited fires only for user edits. ES_UPPERCASE rewrites the text in capitals with
      // signals blocked and keeps the cursor. EN_UPDATE is sent before EN_CHANGE.
      QObject::connect(e, &QLineEdit::textEdited, [hwnd](const QString &) {
        if (!Win(hwnd)) return;
        Win(hwnd)->modified = true;
        Win(hwnd)->text_serial++;
        if (Win(hwnd)->style & ES_UPPERCASE) {
          QLineEdit *le = Line(Win(hwnd));
          int pos = le->cursorPosition();
          QSignalBlocker block(le);
          le->setText(le->text().toUpper());
          le->setCursorPosition(pos);
        }
        NotifyParent(hwnd, EN_UPDATE);
        NotifyParent(hwnd, EN_CHANGE);
      });
      qw = e;
    }
    break;
  }
  case K_LISTBOX: {
    auto *l = new ListWidget(area);
    l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // WS_VSCROLL shows the bar as needed, or always with LBS_DISABLENOSCROLL; without WS_VSCROLL
    // it is never shown.
    l->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? ((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                                                       : Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    // A one-row list used as a spinner shows its scroll arrows even with the row.
    l->one_row = hgt < 2 * l->fontMetrics().height() + 6;
    if (l->one_row && (style & WS_VSCROLL)) l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // LBN_SELCHANGE goes out only with LBS_NOTIFY and only for clicks; LB_SETCURSEL blocks
    // signals.
    QObject::connect(l, &QListWidget::itemClicked, [hwnd](QListWidgetItem *) {
      if (Win(hwnd) && (Win(hwnd)->style & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
    });
    // A click on the list's scroll bar gives the list the focus, as a click on
    // its rows does: the owner hears LBN_SETFOCUS now and LBN_KILLFOCUS when the
    // user moves on, so a spinner stepped by its arrows is read back.
    QObject::connect(l->verticalScrollBar(), &QAbstractSlider::actionTriggered, [hwnd](int) {
      if (Win(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [hwnd](QListWidgetItem *) {
      if (Win(hwnd) && (Win(hwnd)->style & LBS_NOTIFY)) NotifyParent(hwnd, LBN_DBLCLK);
    });
    qw = l;
    break;
  }
  case K_COMBO: {
    auto *c = new QComboBox(area);
    // The low two bits give the combo type: simple and drop-down are editable, and a drop-down
    // list is not.
    UINT type = style & 0x3;
    c->setEditable(type == CBS_SIMPLE || type == CBS_DROPDOWN);
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [hwnd](int) { NotifyParent(hwnd, CBN_SELCHANGE); });
    if (c->isEditable())
      QObject::connect(c, &QComboBox::editTextChanged, [hwnd](const QString &) { NotifyParent(hwnd, CBN_EDITCHANGE); });
    // A drop-down list's height in a template includes the open list: show one row.
    hgt = std::min(hgt, c->sizeHint().height());
    qw = c;
    break;
  }
  case K_SCROLLBAR: {
    bool vertical = (style & SBS_VERT) != 0;
    auto *s = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, area);
    // The default range of 0 to 100 is mirrored into sb_min and sb_max.
    s->setRange(0, 100);
    s->setValue(0);
    w->sb_min = 0;
    w->sb_max = 100;
    // When this fires, Qt has already moved the slider. For every action except dragging, the
    // thumb goes back to sb_pos, the parent gets the code with sb_pos, and then SB_ENDSCROLL. The
    // thumb stays until the program sends SBM_SETPOS.
    QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd, s, vertical](int action) {
      PlatformWindow *pw = Win(hwnd);
      if (!pw) return;
      int code = ScrollCode(action);
      if (code < 0) return;
      int pos = s->sliderPosition();
      if (code != SB_THUMBTRACK) s->setSliderPosition(pw->sb_pos); // the program moves the thumb
      ScrollParent(hwnd, vertical, code, code == SB_THUMBTRACK ? pos : pw->sb_pos);
      // The control is checked again because the parent's handler may have destroyed it.
      if (code != SB_THUMBTRACK && Win(hwnd)) ScrollParent(hwnd, vertical, SB_ENDSCROLL, 0);
    });
    // On release the parent gets SB_THUMBPOSITION at the release point and then SB_ENDSCROLL, and
    // the thumb snaps back to the sb_pos the program has set by then.
    QObject::connect(s, &QAbstractSlider::sliderReleased, [hwnd, s, vertical] {
      PlatformWindow *pw = Win(hwnd);
      if (!pw) return;
      int pos = s->sliderPosition();
      ScrollParent(hwnd, vertical, SB_THUMBPOSITION, pos);
      if (Win(hwnd)) ScrollParent(hwnd, vertical, SB_ENDSCROLL, 0);
      if (Win(hwnd)) s->setSliderPosition(Win(hwnd)->sb_pos);
    });
    qw = s;
    break;
  }
  case K_TRACKBAR: {
    bool vertical = (style & TBS_VERT) != 0;
    auto *s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, area);
    s->setRange(0, 100);
    if (vertical) {
      // The minimum at the top, as the program expects.
      s->setInvertedAppearance(true);
      s->setInvertedControls(true);
    }
    s->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks
                       : (style & TBS_BOTH)  ? QSlider::TicksBothSides
                       : (style & TBS_TOP)   ? QSlider::TicksAbove
                                             : QSlider::TicksBelow);
    // TBS_AUTOTICKS gives a tick at every step; without it the interval is 0.
    s->setTickInterval((style & TBS_AUTOTICKS) ? 1 : 0);
    s->setPageStep(20);
    s->setSingleStep(1);
    // Unlike a scroll bar, a trackbar keeps the new position: it becomes the value with signals
    // blocked, then the parent gets the code and TB_ENDTRACK. Dragging is left to sliderMoved.
    QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd, s, vertical](int action) {
      if (!Win(hwnd)) return;
      int code = ScrollCode(action);
      if (code < 0 || code == SB_THUMBTRACK) return;
      {
        QSignalBlocker block(s);
        s->setValue(s->sliderPosition());
      }
      ScrollParent(hwnd, vertical, code, s->value());
      if (Win(hwnd)) ScrollParent(hwnd, vertical, TB_ENDTRACK, s->value());
    });
    // While dragging, the value follows the thumb and TB_THUMBTRACK is sent on each move.
    QObject::connect(s, &QAbstractSlider::sliderMoved, [hwnd, s, vertical](int pos) {
      if (!Win(hwnd)) return;
      {
        QSignalBlocker block(s);
        s->setValue(pos);
      }
      ScrollParent(hwnd, vertical, TB_THUMBTRACK, pos);
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, [hwnd, s, vertical] {
      if (!Win(hwnd)) return;
      ScrollParent(hwnd, vertical, TB_THUMBPOSITION, s->value());
      if (Win(hwnd)) ScrollParent(hwnd, vertical, TB_ENDTRACK, s->value());
    });
    qw = s;
    break;
  }
  case K_TOOLBAR: {
    qw = new QWidget(area);
    qw->setAutoFillBackground(true);
    // The default button image size is 16×15 until TB_SETBITMAPSIZE or a standard image load
    // changes it.
    w->tool_image_size = QSize(16, 15);
    break;
  }
  case K_STATUS: {
    qw = new StatusWidget(hwnd, area);
    // A status bar starts with one part whose text is the window's text.
    w->status_texts.assign(1, w->text);
    break;
  }
  default: return nullptr;
  }
  w->frame = qw;
  RegisterWidget(qw, hwnd);
  // Every control reports when it takes the focus, so that the control that
  // loses it (an edit the user typed into) tells its parent first.
  qw->installEventFilter(g_focus_filter);
  // The geometry is at least 1×1.
  qw->setGeometry(x, y, std::max(wdt, 1), std::max(hgt, 1));
  if (style & WS_DISABLED) qw->setEnabled(false);
  if (kind == K_TOOLBAR) LayoutToolbar(w);
  // A new status bar is docked straight away with its siblings.
  if (kind == K_STATUS) PlaceStatusBars(parent);
  if (style & WS_VISIBLE) qw->show();
  else qw->hide();
  return hwnd;
}

// Handles the text and font messages first, then the messages of the control's kind. handled is
// cleared only when nothing matched, so the caller can do its default work. A dead handle returns
// 0 as handled.
LRESULT ControlMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, bool *handled) {
  PlatformWindow *w = Win(hwnd);
  *handled = true;
  if (!w) return 0;
  // Text and font of every control.
  switch (message) {
  case WM_SETTEXT: ControlSetText(w, lp ? (LPCTSTR)lp : L""); return TRUE;
  case WM_GETTEXTLENGTH: return (LRESULT)TextOf(w).size();
  case WM_GETTEXT: {
    std::wstring t = TextOf(w);
    TCHAR *out = (TCHAR *)lp;
    int size = (int)wp;
    // Copies at most wp - 1 characters plus a NUL and returns the number copied. Example: "Hello"
    // with wp 4 gives "Hel" and returns 3.
    if (!out || size <= 0) return 0;
    int n = std::min<int>((int)t.size(), size - 1);
    wmemcpy(out, t.c_str(), n);
    out[n] = 0;
    return n;
  }
  case WM_SETFONT:
    w->font = (HFONT)wp;
    // The font handle is stored even when null; the widget's font changes only for a real font.
    if (w->font && w->frame) w->frame->setFont(w->font->qfont);
    return 0;
  case WM_GETFONT: return (LRESULT)w->font;
  default: break;
  }
  switch (w->kind) {
  case K_BUTTON:
    switch (message) {
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK: {
      w->check = (UINT)wp;
      if (auto *c = qobject_cast<QCheckBox *>(w->frame.data()))
        c->setCheckState(wp == BST_CHECKED ? Qt::Checked : wp == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
      else if (auto *r = qobject_cast<QRadioButton *>(w->frame.data()))
        r->setChecked(wp == BST_CHECKED);
      return 0;
    }
    // BM_GETSTATE returns only the check value.
    case BM_GETSTATE: return w->check;
    case BM_CLICK:
      // A disabled button ignores BM_CLICK.
      if (Button(w) && w->frame->isEnabled()) Button(w)->click();
      return 0;
    case BM_SETSTYLE:
      w->button_type = (int)(wp & BS_TYPEMASK);
      if (auto *b = qobject_cast<QPushButton *>(w->frame.data())) b->setDefault(w->button_type == (int)BS_DEFPUSHBUTTON);
      return 0;
    default: break;
    }
    break;
  case K_EDIT:
    switch (message) {
    case EM_GETMODIFY: return w->modified ? TRUE : FALSE;
    case EM_SETMODIFY: w->modified = wp != 0; return 0;
    case EM_SETREADONLY:
      if (Line(w)) Line(w)->setReadOnly(wp != 0);
      if (Multi(w)) Multi(w)->setReadOnly(wp != 0);
      // The style bit is kept in step with the read-only flag.
      if (wp) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_LIMITTEXT:
      // A limit of 0 means 32767. Multi-line edits ignore the limit.
      if (Line(w)) Line(w)->setMaxLength(wp == 0 ? 32767 : (int)wp);
      return 0;
    case EM_SETSEL: {
      // In a line edit a negative start removes the selection, and a negative or too-large end
      // means the end of the text. Example: on "abcdef", (2, -1) selects "cdef". In a multi-line
      // edit a negative start also means the end.
      int a = (int)(intptr_t)wp, b = (int)lp;
      if (Line(w)) {
        int n = (int)Line(w)->text().size();
        if (a < 0) {
          Line(w)->deselect();
          return 0;
        }
        if (b < 0 || b > n) b = n;
        Line(w)->setSelection(a, b - a);
      } else if (Multi(w)) {
        QTextCursor c = Multi(w)->textCursor();
        int n = (int)Multi(w)->toPlainText().size();
        if (a < 0) a = n;
        if (b < 0 || b > n) b = n;
        if (a > n) a = n;
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        Multi(w)->setTextCursor(c);
      }
      return 0;
    }
    case EM_GETSEL: {
      int a = 0, b = 0;
      if (Line(w)) {
        // Without a selection the start is the cursor. The end is the start plus the selected
        // length, and both are packed into 16-bit halves.
        a = Line(w)->selectionStart() < 0 ? Line(w)->cursorPosition() : Line(w)->selectionStart();
        b = a + (int)Line(w)->selectedText().size();
      } else if (Multi(w)) {
        a = Multi(w)->textCursor().selectionStart();
        b = Multi(w)->textCursor().selectionEnd();
      }
      return MAKELONG(a, b);
    }
    case EM_REPLACESEL: {
      // Line ends are converted first. The multi-line insert runs with signals blocked, so
      // EN_CHANGE is sent once, explicitly.
      QString t = ToEditText(lp ? (LPCTSTR)lp : L"");
      w->text_serial++;
      if (Line(w)) Line(w)->insert(t);
      else if (Multi(w)) {
        QSignalBlocker block(Multi(w));
        Multi(w)->textCursor().insertText(t);
      }
      NotifyParent(hwnd, EN_CHANGE);
      return 0;
    }
    // Multi-line edits count text blocks; a line edit always reports 1.
    case EM_GETLINECOUNT: return Multi(w) ? Multi(w)->document()->blockCount() : 1;
    case EM_SCROLLCARET:
      if (Multi(w)) Multi(w)->ensureCursorVisible();
      return TRUE;
    default: break;
    }
    break;
  case K_LISTBOX: {
    QListWidget *l = List(w);
    if (!l) break;
    auto text_of = [](LPARAM p) { return p ? ToQString((LPCTSTR)p) : QString(); };
    switch (message) {
    case LB_ADDSTRING: {
      QString t = text_of(lp);
      int at = l->count();
      // With LBS_SORT the new text goes after every item that compares less or equal, ignoring
      // case, so equal texts keep the order they were added. Example: adding "banana" to "apple",
      // "Cherry" gives index 1.
      if (w->style & LBS_SORT) {
        at = 0;
        while (at < l->count() && QString::compare(l->item(at)->text(), t, Qt::CaseInsensitive) <= 0) ++at;
      }
      l->insertItem(at, t);
      return at;
    }
    case LB_INSERTSTRING: {
      int at = (int)(intptr_t)wp;
      // An out-of-range index, -1 included, appends.
      if (at < 0 || at > l->count()) at = l->count();
      l->insertItem(at, text_of(lp));
      return at;
    }
    case LB_DELETESTRING: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count()) return LB_ERR;
      delete l->takeItem(at);
      // Returns the number of items left.
      return l->count();
    }
    case LB_RESETCONTENT: l->clear(); return 0;
    case LB_GETCOUNT: return l->count();
    case LB_SETCURSEL: {
      int at = (int)(intptr_t)wp;
      QSignalBlocker block(l);
      // Index -1 clears the selection and returns 0. Any other out-of-range index clears it and
      // returns LB_ERR.
      if (at < 0 || at >= l->count()) {
        l->setCurrentRow(-1);
        l->clearSelection();
        return at < 0 ? 0 : LB_ERR;
      }
      l->setCurrentRow(at);
      l->scrollToItem(l->item(at));
      return at;
    }
    case LB_GETCURSEL: {
      auto sel = l->selectedItems();
      return sel.isEmpty() ? LB_ERR : l->row(sel.first());
    }
    case LB_GETTEXT: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count() || !lp) return LB_ERR;
      std::wstring t = FromQString(l->item(at)->text());
      // The whole text and its NUL are copied, so the buffer must hold LB_GETTEXTLEN + 1
      // characters.
      wmemcpy((TCHAR *)lp, t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    case LB_GETTEXTLEN: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count()) return LB_ERR;
      return (LRESULT)FromQString(l->item(at)->text()).size();
    }
    case LB_GETTOPINDEX: {
      if (l->count() == 0) return 0;
      // The top index is the item under point (2, 2) of the viewport, or else the scroll value,
      // which counts items in per-item scroll mode.
      QListWidgetItem *it = l->itemAt(2, 2);
      return it ? l->row(it) : l->verticalScrollBar()->value();
    }
    case LB_SETTOPINDEX: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count()) return LB_ERR;
      l->scrollToItem(l->item(at), QAbstractItemView::PositionAtTop);
      // In per-item scroll mode one scroll step is one item, so the value equals the index.
      l->verticalScrollBar()->setValue(at);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      QString t = text_of(lp);
      int start = (int)(intptr_t)wp;
      int n = l->count();
      for (int k = 0; k < n; ++k) {
        // The search starts after wp and wraps around; a negative wp searches from 0. Example: 5
        // items and start 3 search in the order 4, 0, 1, 2, 3. Matching ignores case and is a
        // prefix match except for LB_FINDSTRINGEXACT.
        int i = (start + 1 + k) % std::max(n, 1);
        if (start < 0) i = k;
        QString s = l->item(i)->text();
        bool match = message == LB_FINDSTRINGEXACT ? s.compare(t, Qt::CaseInsensitive) == 0
                                                   : s.startsWith(t, Qt::CaseInsensitive);
        if (match) {
          if (message == LB_SELECTSTRING) {
            QSignalBlocker block(l);
            l->setCurrentRow(i);
            l->scrollToItem(l->item(i));
          }
          return i;
        }
      }
      return LB_ERR;
    }
    case LB_SETITEMDATA: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count()) return LB_ERR;
      // Item data is stored as a qlonglong under Qt::UserRole.
      l->item(at)->setData(Qt::UserRole, QVariant::fromValue((qlonglong)lp));
      return 0;
    }
    case LB_GETITEMDATA: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= l->count()) return LB_ERR;
      return (LRESULT)l->item(at)->data(Qt::UserRole).toLongLong();
    }
    // A WM_VSCROLL sent to a list drives its scroll bar as a user action would. The thumb codes
    // take the position from the high word.
    case WM_VSCROLL: {
      int code = LOWORD(wp);
      QScrollBar *s = l->verticalScrollBar();
      if (code == SB_LINEUP) s->triggerAction(QAbstractSlider::SliderSingleStepSub);
      else if (code == SB_LINEDOWN) s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      else if (code == SB_PAGEUP) s->triggerAction(QAbstractSlider::SliderPageStepSub);
      else if (code == SB_PAGEDOWN) s->triggerAction(QAbstractSlider::SliderPageStepAdd);
      else if (code == SB_TOP) s->triggerAction(QAbstractSlider::SliderToMinimum);
      else if (code == SB_BOTTOM) s->triggerAction(QAbstractSlider::SliderToMaximum);
      else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) s->setValue(HIWORD(wp));
      return 0;
    }
    default: break;
    }
    break;
  }
  case K_COMBO: {
    QComboBox *c = Combo(w);
    if (!c) break;
    switch (message) {
    case CB_ADDSTRING: {
      QString t = lp ? ToQString((LPCTSTR)lp) : QString();
      int at = c->count();
      if (w->style & CBS_SORT) {
        at = 0;
        while (at < c->count() && QString::compare(c->itemText(at), t, Qt::CaseInsensitive) <= 0) ++at;
      }
      QSignalBlocker block(c);
      c->insertItem(at, t);
      // QComboBox selects the first item put into an empty non-editable box, so the selection is
      // cleared again until the program sets one.
      if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);
      return at;
    }
    case CB_INSERTSTRING: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at > c->count()) at = c->count();
      QSignalBlocker block(c);
      c->insertItem(at, lp ? ToQString((LPCTSTR)lp) : QString());
      return at;
    }
    case CB_DELETESTRING: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= c->count()) return CB_ERR;
      c->removeItem(at);
      return c->count();
    }
    case CB_RESETCONTENT: c->clear(); return 0;
    case CB_GETCOUNT: return c->count();
    case CB_SETCURSEL: {
      int at = (int)(intptr_t)wp;
      QSignalBlocker block(c);
      if (at < 0 || at >= c->count()) {
        c->setCurrentIndex(-1);
        // Every out-of-range index, -1 included, clears the selection and returns CB_ERR.
        return CB_ERR;
      }
      c->setCurrentIndex(at);
      return at;
    }
    case CB_GETCURSEL: return c->currentIndex() < 0 ? CB_ERR : c->currentIndex();
    case CB_GETLBTEXT: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= c->count() || !lp) return CB_ERR;
      std::wstring t = FromQString(c->itemText(at));
      wmemcpy((TCHAR *)lp, t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    case CB_GETLBTEXTLEN: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= c->count()) return CB_ERR;
      return (LRESULT)FromQString(c->itemText(at)).size();
    }
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      QString t = lp ? ToQString((LPCTSTR)lp) : QString();
      // Unlike the list box search, this always starts at index 0, and wp is not used.
      for (int i = 0; i < c->count(); ++i) {
        bool match = message == CB_FINDSTRINGEXACT ? c->itemText(i).compare(t, Qt::CaseInsensitive) == 0
                                                   : c->itemText(i).startsWith(t, Qt::CaseInsensitive);
        if (match) {
          if (message == CB_SELECTSTRING) {
            QSignalBlocker block(c);
            c->setCurrentIndex(i);
          }
          return i;
        }
      }
      return CB_ERR;
    }
    case CB_SETITEMDATA: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= c->count()) return CB_ERR;
      c->setItemData(at, QVariant::fromValue((qlonglong)lp));
      return 0;
    }
    case CB_GETITEMDATA: {
      int at = (int)(intptr_t)wp;
      if (at < 0 || at >= c->count()) return CB_ERR;
      return (LRESULT)c->itemData(at).toLongLong();
    }
    default: break;
    }
    break;
  }
  case K_SCROLLBAR: {
    QScrollBar *s = Bar(w);
    if (!s) break;
    switch (message) {
    case SBM_SETPOS: {
      int old = w->sb_pos;
      // The position is clamped to the range and the old one is returned. Example: range 0–100 and
      // a request of 150 gives 100.
      w->sb_pos = std::max(w->sb_min, std::min((int)(intptr_t)wp, w->sb_max));
      QSignalBlocker block(s);
      s->setValue(w->sb_pos);
      return old;
    }
    case SBM_GETPOS: return w->sb_pos;
    case SBM_SETRANGE: {
      w->sb_min = (int)(intptr_t)wp;
      w->sb_max = (int)lp;
      QSignalBlocker block(s);
      s->setRange(w->sb_min, w->sb_max);
      // Changing the range clamps the stored position into it again.
      w->sb_pos = std::max(w->sb_min, std::min(w->sb_pos, w->sb_max));
      s->setValue(w->sb_pos);
      return 0;
    }
    case SBM_GETRANGE:
      if (wp) *(int *)wp = w->sb_min;
      if (lp) *(int *)lp = w->sb_max;
      return 0;
    default: break;
    }
    break;
  }
  case K_TRACKBAR: {
    QSlider *s = Slider(w);
    if (!s) break;
    // Every trackbar message runs with signals blocked, so program changes send no notifications
    // back.
    QSignalBlocker block(s);
    switch (message) {
    case TBM_GETPOS: return s->value();
    case TBM_SETPOS: s->setValue((int)lp); return 0;
    // The range is packed with the minimum in the low word and the maximum in the high word, each
    // read as signed 16 bits.
    case TBM_SETRANGE: s->setRange((short)LOWORD(lp), (short)HIWORD(lp)); return 0;
    case TBM_SETRANGEMIN: s->setMinimum((int)lp); return 0;
    case TBM_SETRANGEMAX: s->setMaximum((int)lp); return 0;
    case TBM_GETRANGEMIN: return s->minimum();
    case TBM_GETRANGEMAX: return s->maximum();
    case TBM_SETPAGESIZE: {
      int old = s->pageStep();
      s->setPageStep((int)lp);
      return old;
    }
    case TBM_GETPAGESIZE: return s->pageStep();
    case TBM_SETLINESIZE: {
      int old = s->singleStep();
      s->setSingleStep((int)lp);
      return old;
    }
    case TBM_GETLINESIZE: return s->singleStep();
    case TBM_SETTICFREQ:
      s->setTickInterval((int)wp);
      // Setting a tick frequency turns ticks on below the slider unless TBS_NOTICKS is set.
      if (s->tickPosition() == QSlider::NoTicks && !(w->style & TBS_NOTICKS)) s->setTickPosition(QSlider::TicksBelow);
      return 0;
    case TBM_SETTIC:
    // Accepted, but they change nothing.
    case TBM_CLEARTICS: return TRUE;
    default: break;
    }
    break;
  }
  case K_TOOLBAR:
    switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE: w->tool_image_size = QSize(LOWORD(lp), HIWORD(lp)); return TRUE;
    case TB_LOADIMAGES: {
      int first = (int)w->tool_images.size();
      // IDB_STD_LARGE_COLOR gives 24-pixel images, anything else 16. Returns the index of the
      // first image added.
      int size = wp == IDB_STD_LARGE_COLOR ? 24 : 16;
      w->tool_image_size = QSize(size, size);
      for (QImage &img : StandardImages(size)) w->tool_images.push_back(img);
      LayoutToolbar(w);
      return first;
    }
    case TB_ADDBITMAP: {
      const TBADDBITMAP *ab = (const TBADDBITMAP *)lp;
      if (!ab) return -1;
      int first = (int)w->tool_images.size();
      // HINST_COMMCTRL selects the drawn standard images. Otherwise a non-null instance loads a
      // resource that is deleted after cutting, and a null instance treats nID as a bitmap handle
      // that is not deleted here.
      if (ab->hInst == HINST_COMMCTRL) {
        int size = ab->nID == IDB_STD_LARGE_COLOR ? 24 : 16;
        w->tool_image_size = QSize(size, size);
        for (QImage &img : StandardImages(size)) w->tool_images.push_back(img);
        return first;
      }
      HBITMAP bmp = ab->hInst ? LoadBitmap(ab->hInst, MAKEINTRESOURCE(ab->nID)) : (HBITMAP)ab->nID;
      if (!bmp) return -1;
      AddToolImages(w, bmp->image, (int)wp);
      if (ab->hInst) DeleteObject(bmp);
      return first;
    }
    case TB_ADDBUTTONS: {
      const TBBUTTON *b = (const TBBUTTON *)lp;
      for (int i = 0; b && i < (int)wp; ++i) {
        // Each TBBUTTON is copied into a record. A non-separator gets a tool button; an image
        // index out of range leaves it without an icon.
        ToolButtonRec r{b[i].iBitmap, b[i].idCommand, b[i].fsState, b[i].fsStyle, b[i].dwData, nullptr};
        if (!(r.style & TBSTYLE_SEP)) {
          auto *tb = new QToolButton(w->frame);
          if (r.image >= 0 && r.image < (int)w->tool_images.size())
            tb->setIcon(QIcon(QPixmap::fromImage(w->tool_images[r.image])));
          tb->setIconSize(w->tool_image_size);
          tb->setAutoRaise(true);
          tb->setEnabled(r.state & TBSTATE_ENABLED);
          tb->setCheckable(r.style & TBSTYLE_CHECK);
          tb->setChecked(r.state & TBSTATE_CHECKED);
          int command = r.command;
          HWND bar = hwnd;
          // A click sends WM_COMMAND with the button's command id and BN_CLICKED to the toolbar's
          // parent.
          QObject::connect(tb, &QToolButton::clicked, [bar, command] {
            PlatformWindow *pw = Win(bar);
            if (pw && Win(pw->parent)) CallProc(pw->parent, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), (LPARAM)bar);
          });
          tb->show();
          r.widget = tb;
        } else {
          // A separator gets a plain widget that only holds its gap.
          r.widget = new QWidget(w->frame);
          r.widget->show();
        }
        w->tool_buttons.push_back(r);
      }
      LayoutToolbar(w);
      return TRUE;
    }
    case TB_AUTOSIZE: LayoutToolbar(w); return 0;
    case TB_BUTTONCOUNT: return (LRESULT)w->tool_buttons.size();
    case TB_GETBUTTON: {
      int at = (int)wp;
      TBBUTTON *out = (TBBUTTON *)lp;
      if (at < 0 || at >= (int)w->tool_buttons.size() || !out) return FALSE;
      const ToolButtonRec &r = w->tool_buttons[at];
      *out = TBBUTTON{r.image, r.command, r.state, r.style, r.data, -1};
      return TRUE;
    }
    case TB_GETITEMRECT: {
      int at = (int)wp;
      RECT *out = (RECT *)lp;
      if (at < 0 || at >= (int)w->tool_buttons.size() || !out || !w->tool_buttons[at].widget) return FALSE;
      QRect g = w->tool_buttons[at].widget->geometry();
      *out = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
      return TRUE;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_HIDEBUTTON:
    case TB_PRESSBUTTON: {
      ToolButtonRec *r = FindTool(w, (int)wp);
      if (!r) return FALSE;
      // The bit is set when the low word of lp is nonzero and cleared otherwise. The tool button's
      // enabled and checked states are refreshed, and the layout is redone so hidden buttons drop
      // out.
      BYTE bit = message == TB_ENABLEBUTTON ? TBSTATE_ENABLED : message == TB_CHECKBUTTON ? TBSTATE_CHECKED
                 : message == TB_HIDEBUTTON ? TBSTATE_HIDDEN : TBSTATE_PRESSED;
      if (LOWORD(lp)) r->state |= bit;
      else r->state &= (BYTE)~bit;
      if (auto *tb = qobject_cast<QToolButton *>(r->widget)) {
        tb->setEnabled(r->state & TBSTATE_ENABLED);
        tb->setChecked(r->state & TBSTATE_CHECKED);
      }
      LayoutToolbar(w);
      return TRUE;
    }
    case TB_ISBUTTONENABLED: {
      ToolButtonRec *r = FindTool(w, (int)wp);
      return r && (r->state & TBSTATE_ENABLED) ? TRUE : FALSE;
    }
    case TB_ISBUTTONCHECKED: {
      ToolButtonRec *r = FindTool(w, (int)wp);
      return r && (r->state & TBSTATE_CHECKED) ? TRUE : FALSE;
    }
    default: break;
    }
    break;
  case K_STATUS:
    switch (message) {
    case SB_SETPARTS: {
      int n = (int)wp;
      const int *rights = (const int *)lp;
      // Accepts 1 to 256 parts. The texts are resized to match; the tips are not.
      if (n <= 0 || n > 256 || !rights) return FALSE;
      w->status_parts.assign(rights, rights + n);
      w->status_texts.resize(n);
      w->frame->update();
      return TRUE;
    }
    case SB_GETPARTS: {
      int n = (int)wp;
      int *out = (int *)lp;
      for (int i = 0; out && i < n && i < (int)w->status_parts.size(); ++i) out[i] = w->status_parts[i];
      // Returns at least 1, even when no parts were set.
      return (LRESULT)std::max<size_t>(w->status_parts.size(), 1);
    }
    case SB_SETTEXT: {
      // Only the low byte names the part, and 0xFF is treated as part 0.
      int part = (int)(wp & 0xFF);
      if (part == 0xFF) part = 0;
      size_t parts = std::max<size_t>(w->status_parts.size(), 1);
      if ((size_t)part >= parts) return FALSE;
      if (w->status_texts.size() < parts) w->status_texts.resize(parts);
      w->status_texts[part] = lp ? (LPCTSTR)lp : L"";
      w->frame->update();
      return TRUE;
    }
    case SB_SETTIPTEXT: {
      int part = (int)(wp & 0xFF);
      if (part < 0 || (size_t)part >= std::max<size_t>(w->status_parts.size(), 1)) return FALSE;
      if (w->status_tips.size() <= (size_t)part) w->status_tips.resize((size_t)part + 1);
      w->status_tips[part] = lp ? (LPCTSTR)lp : L"";
      return TRUE;
    }
    case SB_GETTIPTEXT: {
      // The part is in the low word and the buffer size in the high word. Up to size - 1
      // characters plus a NUL are copied, and the full length is returned. A part with no tip
      // gives an empty string and 0.
      int part = (int)LOWORD(wp), size = (int)HIWORD(wp);
      if (part < 0 || (size_t)part >= w->status_tips.size()) {
        if (lp && size > 0) *(TCHAR *)lp = 0;
        return 0;
      }
      const std::wstring &t = w->status_tips[part];
      if (lp && size > 0) {
        const size_t n = std::min<size_t>(t.size(), (size_t)size - 1);
        wmemcpy((TCHAR *)lp, t.c_str(), n);
        ((TCHAR *)lp)[n] = 0;
      }
      return (LRESULT)t.size();
    }
    case SB_GETTEXTLENGTH:
    case SB_GETTEXT: {
      int part = (int)(wp & 0xFF);
      if (part < 0 || part >= (int)w->status_texts.size()) return 0;
      const std::wstring &t = w->status_texts[part];
      // SB_GETTEXT copies the whole text and its NUL. Both messages return the length, or 0 for a
      // part out of range.
      if (message == SB_GETTEXT && lp) wmemcpy((TCHAR *)lp, t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    // Accepted, but simple mode is not supported.
    case SB_SIMPLE: return 0;
    default: break;
    }
    break;
  default: break;
  }
  *handled = false;
  return 0;
}

// Scroll values of scroll bar controls and of the bars of windows.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
  // SB_CTL goes through the scroll bar's own messages. Any other bar stores the value unclamped in
  // the window record on the GUI thread.
  if (bar == SB_CTL) return (int)SendMessage(hwnd, SBM_SETPOS, (WPARAM)pos, TRUE);
  return OnGui<int>([&]() -> int {
    PlatformWindow *w = Win(hwnd);
    if (!w) return 0;
    int old = w->sb_pos;
    w->sb_pos = pos;
    return old;
  });
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (int)SendMessage(hwnd, SBM_GETPOS, 0, 0);
  return OnGui<int>([&]() -> int {
    PlatformWindow *w = Win(hwnd);
    return w ? w->sb_pos : 0;
  });
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_SETRANGE, (WPARAM)min, (LPARAM)max);
    // The handle's validity is the result, since SBM_SETRANGE always returns 0.
    return IsWindow(hwnd);
  }
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    w->sb_min = min;
    w->sb_max = max;
    return TRUE;
  });
}

BOOL GetScrollRange(HWND hwnd, int bar, int *min, int *max) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_GETRANGE, (WPARAM)min, (LPARAM)max);
    return IsWindow(hwnd);
  }
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    if (min) *min = w->sb_min;
    if (max) *max = w->sb_max;
    return TRUE;
  });
}

// Range, page and position are applied in that order, so for a scroll bar control the new position
// is clamped against the new range. Returns the resulting position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw) {
  if (!info) return 0;
  if (info->fMask & SIF_RANGE) SetScrollRange(hwnd, bar, info->nMin, info->nMax, redraw);
  if (info->fMask & SIF_PAGE) {
    RunOnGui([&] {
      PlatformWindow *w = Win(hwnd);
      if (!w) return;
      w->sb_page = (int)info->nPage;
      // Only a scroll bar control also takes the page as its page step.
      if (QScrollBar *s = Bar(w)) s->setPageStep((int)info->nPage);
    });
  }
  if (info->fMask & SIF_POS) SetScrollPos(hwnd, bar, info->nPos, redraw);
  return GetScrollPos(hwnd, bar);
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info) {
  if (!info) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w) return FALSE;
    info->nMin = w->sb_min;
    info->nMax = w->sb_max;
    info->nPage = (UINT)w->sb_page;
    info->nPos = w->sb_pos;
    QScrollBar *s = bar == SB_CTL ? Bar(w) : nullptr;
    // nTrackPos is the live slider position for a scroll bar control, and sb_pos for any other
    // bar.
    info->nTrackPos = s ? s->sliderPosition() : w->sb_pos;
    return TRUE;
  });
}

// The status window is created with zero size and the given style plus WS_CHILD.
HWND CreateStatusWindow(LONG style, LPCTSTR text, HWND parent, UINT id) {
  return CreateWindowEx(0, STATUSCLASSNAME, text, (DWORD)style | WS_CHILD, 0, 0, 0, 0, parent,
                        (HMENU)(uintptr_t)id, nullptr, nullptr);
}

// Creates the toolbar, sets the image size when both dimensions are positive, adds image_count
// images from the given bitmap, then adds the buttons.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int image_count, HINSTANCE bitmap_instance,
                     UINT_PTR bitmap_id, const TBBUTTON *buttons, int count, int, int, int image_width,
                     int image_height, UINT) {
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, style | WS_CHILD, 0, 0, 0, 0, parent,
                            (HMENU)(uintptr_t)id, nullptr, nullptr);
  if (!bar) return nullptr;
  if (image_width > 0 && image_height > 0) SendMessage(bar, TB_SETBITMAPSIZE, 0, MAKELONG(image_width, image_height));
  TBADDBITMAP ab{bitmap_instance, bitmap_id};
  if (image_count > 0) SendMessage(bar, TB_ADDBITMAP, (WPARAM)image_count, (LPARAM)&ab);
  SendMessage(bar, TB_ADDBUTTONS, (WPARAM)count, (LPARAM)buttons);
  return bar;
}
