// Dialogs from templates: the template registry, modal and modeless dialogs,
// the dialog manager around the program's dialog procedure, and the helpers
// that move values in and out of controls.
#include "gui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cwctype>
#include <map>

namespace {

std::map<int, const DLGTEMPLATEDEF *> g_by_id;
std::map<std::wstring, const DLGTEMPLATEDEF *> g_by_name;
std::function<void(HWND)> g_modal_hook;
std::vector<HWND> g_modal_running; // modal dialogs in their loops, innermost last

std::wstring Upper(const std::wstring &s) {
  std::wstring r = s;
  for (wchar_t &c : r) c = (wchar_t)towupper(c);
  return r;
}

HWND FirstTabStop(PlatformWindow *w) {
  for (HWND c : w->children) {
    PlatformWindow *k = Win(c);
    if (k && (k->style & WS_TABSTOP) && k->frame && k->frame->isEnabled()) return c;
  }
  return nullptr;
}

HWND BuildDialog(const DLGTEMPLATEDEF *t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  const bool child = (t->style & WS_CHILD) != 0;
  if (child && !Win(owner)) return nullptr;
  PlatformWindow *w = new PlatformWindow;
  HWND hwnd = w;
  w->kind = K_DIALOG;
  w->class_name = L"#32770";
  w->dlgproc = proc;
  w->style = t->style;
  w->text = t->caption ? t->caption : L"";
  w->parent = Win(owner) ? owner : nullptr;
  w->top_level = !child;
  w->modal = modal;
  AdoptWindow(hwnd);
  if (child) Win(owner)->children.push_back(hwnd);
  QFont font = DialogFont(t->font_face, t->font_points);
  DialogBaseUnits(font, &w->base_x, &w->base_y);
  auto px = [w](int du) { return (int)(du * w->base_x / 4.0 + 0.5); };
  auto py = [w](int du) { return (int)(du * w->base_y / 8.0 + 0.5); };
  MakeWindowWidgets(hwnd, child, px(t->x), py(t->y), px(t->cx), py(t->cy), true);
  w->frame->setFont(font);
  if (!child && !(t->style & DS_CENTER) && Win(owner) && Win(owner)->frame) {
    QPoint o = Win(owner)->frame->window()->geometry().topLeft();
    w->frame->move(o.x() + px(t->x), o.y() + py(t->y));
  }
  w->client->setAutoFillBackground(false);
  ResizeCanvas(w, w->client->size());
  for (int i = 0; i < t->item_count; ++i) {
    const DLGITEMDEF &it = t->items[i];
    DWORD style = it.style | WS_CHILD;
    HWND c = CreateWindowEx(it.ex_style, it.class_name, it.text, style, px(it.x), py(it.y), px(it.cx), py(it.cy),
                            hwnd, (HMENU)(intptr_t)it.id, nullptr, nullptr);
    if (c && Win(c) && Win(c)->frame) Win(c)->frame->setFont(font);
  }
  HWND first = FirstTabStop(w);
  LRESULT focus = CallProc(hwnd, WM_INITDIALOG, (WPARAM)first, param);
  if (!Win(hwnd)) return nullptr;
  if (modal || (t->style & WS_VISIBLE)) {
    if (!child) FitOnScreen(hwnd);
    w->frame->show();
    w->style |= WS_VISIBLE;
  }
  if (focus && first && Win(first)) SetFocus(first);
  return hwnd;
}

} // namespace

void SetModalHook(std::function<void(HWND)> hook) { g_modal_hook = std::move(hook); }

// True when top-level window `w` is `top` or owned by it, directly or through
// other owned windows.
static bool OwnedBy(HWND w, HWND top) {
  for (int depth = 0; Win(w) && depth < 64; ++depth) {
    if (w == top) return true;
    w = TopWindowOf(Win(w)->parent);
  }
  return false;
}

HWND ModalDialogOver(HWND top) {
  PlatformWindow *t = Win(top);
  if (!t || !t->top_level || !(t->style & WS_DISABLED)) return nullptr;
  for (auto it = g_modal_running.rbegin(); it != g_modal_running.rend(); ++it)
    if (*it != top && Win(*it) && !Win(*it)->ended && OwnedBy(*it, top)) return *it;
  return nullptr;
}

// The owner's top-level window, or, while modal dialogs run over it, the
// innermost of them.
static HWND ModalOwner(HWND owner) {
  HWND top = TopWindowOf(owner);
  HWND modal = ModalDialogOver(top);
  return modal ? modal : top;
}

HWND OwnerInFront(HWND owner) {
  HWND top = ModalOwner(owner);
  PlatformWindow *t = Win(top);
  if (!t || top != TopWindowOf(owner)) return top;
  // The user works in a window the owner owns (a panel that asks a
  // question): the box belongs over that window.
  HWND active = QApplication::activeWindow() ? WindowOfWidget(QApplication::activeWindow()) : nullptr;
  active = TopWindowOf(active);
  PlatformWindow *a = Win(active);
  if (a && active != top && a->frame && a->frame->isVisible() && !(a->style & WS_DISABLED) && OwnedBy(active, top))
    return active;
  return top;
}

// Dialog units. Four horizontal units are the average width of the font's
// letters and eight vertical units its height, widened across by
// kDialogAcross: the templates' fields and captions were measured for a face
// whose capitals and digits are narrow and for controls with hair-thin
// frames, while the faces of a Linux desktop are wider and its controls keep
// a margin inside their frames. With this factor every text of every
// template fits its control at the default sans-serif face.
const double kDialogAcross = 1.4;

void DialogBaseUnits(const QFont &font, double *base_x, double *base_y) {
  QFontMetricsF fm(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  *base_x = fm.horizontalAdvance(letters) / 52.0 * kDialogAcross;
  *base_y = fm.height();
}

QFont DialogFont(LPCTSTR face, int points) {
  QFont f;
  std::wstring name = face ? face : L"";
  // The familiar dialog faces are sans-serif faces; let the system pick one.
  if (name.empty() || Upper(name).find(L"SANS") != std::wstring::npos || Upper(name) == L"SYSTEM")
    f.setFamily("Sans Serif");
  else
    f.setFamily(ToQString(name));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(points > 0 ? points : 8);
  return f;
}

void PlatformRegisterDialogs(const DLGTEMPLATEDEF *templates, int count) {
  RunOnGui([&] {
    for (int i = 0; templates && i < count; ++i) {
      const DLGTEMPLATEDEF *t = &templates[i];
      if (t->id) g_by_id[t->id] = t;
      if (t->name) g_by_name[Upper(t->name)] = t;
    }
  });
}

std::vector<const DLGTEMPLATEDEF *> PlatformRegisteredDialogs() {
  std::vector<const DLGTEMPLATEDEF *> all;
  for (auto &entry : g_by_id) all.push_back(entry.second);
  for (auto &entry : g_by_name)
    if (std::find(all.begin(), all.end(), entry.second) == all.end()) all.push_back(entry.second);
  return all;
}

const DLGTEMPLATEDEF *PlatformFindDialog(LPCTSTR name) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    auto it = g_by_id.find((int)(UINT_PTR)name);
    return it == g_by_id.end() ? nullptr : it->second;
  }
  auto it = g_by_name.find(Upper(name));
  if (it != g_by_name.end()) return it->second;
  // "#123" names a number.
  if (name[0] == L'#') {
    auto n = g_by_id.find((int)wcstol(name + 1, nullptr, 10));
    if (n != g_by_id.end()) return n->second;
  }
  return nullptr;
}

INT_PTR DialogBoxParam(HINSTANCE, LPCTSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (!OnGuiThread() && GuiReady())
    return OnGui<INT_PTR>([&] { return DialogBoxParam(nullptr, name, owner, proc, param); });
  const DLGTEMPLATEDEF *t = PlatformFindDialog(name);
  if (!t || !QCoreApplication::instance()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // A modal dialog asked for while another runs over its owner stands over
  // that one, which it disables in turn.
  HWND top_owner = ModalOwner(owner);
  HWND dlg = BuildDialog(t, top_owner, proc, param, true);
  if (!dlg) return -1;
  BOOL owner_was_enabled = FALSE;
  if (Win(top_owner)) owner_was_enabled = !EnableWindow(top_owner, FALSE);
  g_modal_running.push_back(dlg);
  if (g_modal_hook && Win(dlg) && !Win(dlg)->ended) {
    auto hook = std::move(g_modal_hook);
    g_modal_hook = nullptr;
    hook(dlg);
  }
  MSG msg;
  while (Win(dlg) && !Win(dlg)->ended) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage((int)msg.wParam); // leave the quit for the outer loop
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  g_modal_running.erase(std::remove(g_modal_running.begin(), g_modal_running.end(), dlg), g_modal_running.end());
  INT_PTR result = Win(dlg) ? Win(dlg)->result : -1;
  if (Win(dlg)) {
    // The program's result stays valid even when it destroyed the dialog itself.
    result = Win(dlg)->ended ? Win(dlg)->result : IDCANCEL;
  }
  if (Win(top_owner) && owner_was_enabled) EnableWindow(top_owner, TRUE);
  if (Win(dlg)) DestroyWindow(dlg);
  if (Win(top_owner)) SetActiveWindow(top_owner);
  return result;
}

INT_PTR DialogBox(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE, LPCTSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (!OnGuiThread() && GuiReady())
    return OnGui<HWND>([&] { return CreateDialogParam(nullptr, name, owner, proc, param); });
  const DLGTEMPLATEDEF *t = PlatformFindDialog(name);
  if (!t || !QCoreApplication::instance()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return BuildDialog(t, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, name, owner, proc, 0);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(dialog);
    if (!w || w->kind != K_DIALOG) return FALSE;
    w->result = result;
    w->ended = true;
    if (w->modal) {
      if (w->frame) w->frame->hide();
      PostMessage(dialog, WM_NULL, 0, 0); // wakes the dialog's loop
    } else if (w->frame) {
      FocusLeavesWindow(dialog);
      w->frame->hide();
    }
    return TRUE;
  });
}

BOOL IsDialogMessage(HWND, LPMSG) { return FALSE; }

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return 0;
  switch (message) {
  case WM_CLOSE:
    CallProc(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_ERASEBKGND: {
    RECT r{0, 0, w->canvas.width(), w->canvas.height()};
    FillRect((HDC)wparam, &r, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT DialogManagerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return 0;
  w->msg_result = 0;
  INT_PTR r = w->dlgproc ? w->dlgproc(hwnd, message, wparam, lparam) : FALSE;
  w = Win(hwnd);
  switch (message) {
  case WM_INITDIALOG:
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR: return r;
  default: break;
  }
  if (!w) return r;
  if (r) return w->msg_result;
  return DefDlgProc(hwnd, message, wparam, lparam);
}

BOOL MapDialogRect(HWND dialog, RECT *rect) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(dialog);
    if (!w || !rect) return FALSE;
    rect->left = (LONG)(rect->left * w->base_x / 4.0 + 0.5);
    rect->right = (LONG)(rect->right * w->base_x / 4.0 + 0.5);
    rect->top = (LONG)(rect->top * w->base_y / 8.0 + 0.5);
    rect->bottom = (LONG)(rect->bottom * w->base_y / 8.0 + 0.5);
    return TRUE;
  });
}

LONG GetDialogBaseUnits(void) {
  return OnGui<LONG>([&]() -> LONG {
    double x = 0, y = 0;
    DialogBaseUnits(DialogFont(nullptr, 8), &x, &y);
    return MAKELONG((int)(x + 0.5), (int)(y + 0.5));
  });
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, message, wparam, lparam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCTSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPTSTR text, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  return (UINT)GetWindowText(c, text, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  wchar_t buf[32];
  if (is_signed) swprintf(buf, 32, L"%d", (int)value);
  else swprintf(buf, 32, L"%u", value);
  return SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL *ok, BOOL is_signed) {
  wchar_t buf[64];
  GetDlgItemText(dialog, id, buf, 64);
  wchar_t *end = nullptr;
  const wchar_t *p = buf;
  while (*p == L' ') ++p;
  long long v = wcstoll(p, &end, 10);
  while (end && *end == L' ') ++end;
  bool good = end != p && end && *end == 0 && (is_signed || v >= 0);
  if (ok) *ok = good ? TRUE : FALSE;
  return good ? (UINT)v : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    HWND c = GetDlgItem(dialog, id);
    if (c) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// The controls Tab stops at: WS_TABSTOP, enabled and shown, in template order.
// From `control` the next one after it (before it with `previous`), round the
// end; without a control the first (the last).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  return OnGui<HWND>([&]() -> HWND {
    PlatformWindow *w = Win(dialog);
    if (!w) return nullptr;
    auto stop = [&](HWND c) {
      PlatformWindow *k = Win(c);
      return k && (k->style & WS_TABSTOP) && k->frame && k->frame->isEnabled() && !k->frame->isHidden();
    };
    const std::vector<HWND> &kids = w->children;
    const size_t n = kids.size();
    size_t at = n;
    for (size_t i = 0; i < n; ++i)
      if (kids[i] == control) at = i;
    for (size_t step = 1; step <= n; ++step) {
      size_t i;
      if (at == n) i = previous ? n - step : step - 1;
      else i = previous ? (at + n - step) % n : (at + step) % n;
      if (stop(kids[i])) return kids[i];
    }
    return nullptr;
  });
}
