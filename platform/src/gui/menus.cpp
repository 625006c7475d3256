// Menus: records built from tables, shown as a Qt menu bar or pop-up menu.
// The records are the truth; the Qt menus are rebuilt from them when shown
// or when the program changes a mark.
#include "gui.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QLayout>
#include <QMenuBar>
#include <cwctype>
#include <map>
#include <memory>

// The record behind an HMENU: its items in display order, and the window whose bar shows it. Only
// a menu reached from AttachMenuBar gets an owner, and Changed rebuilds that window's bar. An item
// with a non-null popup owns that sub-menu, and DestroyMenu and DeleteMenu free it with the item.
struct PlatformMenu {
  struct Item {
    UINT flags;
    int id;
    std::wstring text;
    HMENU popup;
  };
  std::vector<Item> items;
  HWND owner = nullptr; // the window whose bar shows it
};

namespace {

// Template lookup by numeric id and by upper-cased name. The maps hold pointers into the array
// given to PlatformRegisterMenus, so that array must stay alive while LoadMenu can be called.
std::map<int, const MENUTEMPLATEDEF *> g_by_id;
std::map<std::wstring, const MENUTEMPLATEDEF *> g_by_name;
// When set, TrackPopupMenu gets the chosen command from this function instead of showing a Qt
// menu.
PopupAnswerer g_popup_answerer = nullptr;

// Both registration and LoadMenu upper-case names, so lookup by name ignores case.
std::wstring Upper(const std::wstring &s) {
  std::wstring r = s;
  for (wchar_t &c : r) c = (wchar_t)towupper(c);
  return r;
}

// Builds the items of `depth` starting at *at until the table returns to a lower depth.
void BuildLevel(HMENU menu, const MENUTEMPLATEDEF *t, int *at, int depth) {
  while (*at < t->item_count && t->items[*at].depth >= depth) {
    const MENUITEMDEF &d = t->items[*at];
    if (d.depth > depth) {
      ++*at; // malformed nesting: skip
      continue;
    }
    // The index advances before recursing, so the child level starts at the item after its popup.
    ++*at;
    PlatformMenu::Item item{d.flags, d.id, d.text ? d.text : L"", nullptr};
    if (d.flags & MF_POPUP) {
      item.popup = CreatePopupMenu();
      BuildLevel(item.popup, t, at, depth + 1);
    }
    menu->items.push_back(item);
  }
}

// Finds an item by command (searching pop-ups) or by position.
PlatformMenu::Item *FindItem(HMENU menu, UINT item, UINT flags, HMENU *holder = nullptr) {
  if (!menu) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return nullptr;
    if (holder) *holder = menu;
    return &menu->items[item];
  }
  for (auto &i : menu->items) {
    if (!(i.flags & MF_POPUP) && i.id == (int)item) {
      if (holder) *holder = menu;
      return &i;
    }
    if (i.popup)
      if (PlatformMenu::Item *f = FindItem(i.popup, item, flags, holder)) return f;
  }
  return nullptr;
}

QString ItemText(const std::wstring &t) {
  QString s = ToQString(t);
  int tab = s.indexOf('\t');
  return tab >= 0 ? s.left(tab) + "\t" + s.mid(tab + 1) : s;
}

// Declared ahead because AddItems and Fill call each other for nested sub-menus.
void Fill(QMenu *qm, HMENU menu, HWND owner, bool send);

// Turns records into Qt objects. Separators appear only in a QMenu and are skipped in a bar. Each
// popup becomes a sub-menu filled recursively. Each command becomes a QAction carrying its id as
// data. With `send` the action posts WM_COMMAND itself; without it, TrackPopupMenu reads the data
// of the chosen action.
void AddItems(QWidget *target, HMENU menu, HWND owner, bool send) {
  for (auto &i : menu->items) {
    if (i.flags & MF_SEPARATOR) {
      if (auto *m = qobject_cast<QMenu *>(target)) m->addSeparator();
      continue;
    }
    if (i.popup) {
      QMenu *sub = new QMenu(ItemText(i.text), target);
      Fill(sub, i.popup, owner, send);
      sub->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
      if (auto *m = qobject_cast<QMenu *>(target)) m->addMenu(sub);
      else if (auto *b = qobject_cast<QMenuBar *>(target)) b->addMenu(sub);
      continue;
    }
    QAction *a = new QAction(ItemText(i.text), target);
    a->setData(i.id);
    a->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
    // Only checked items are made checkable, so an unchecked item shows no check box.
    if (i.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (send) {
      int id = i.id;
      // The handle and id are captured by value. Win(owner) is checked when the action fires, so a
      // window destroyed since the bar was built gets no command.
      QObject::connect(a, &QAction::triggered, [owner, id] {
        if (Win(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      });
    }
    target->addAction(a);
  }
}

void Fill(QMenu *qm, HMENU menu, HWND owner, bool send) { AddItems(qm, menu, owner, send); }

// Every change clears the bar and rebuilds it from the records. Nothing happens for an unknown
// window or one that has no bar yet.
void RebuildBar(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  if (!w || !w->menubar) return;
  w->menubar->clear();
  if (w->menu) AddItems(w->menubar, w->menu, hwnd, true);
}

// A menu without an owner, such as a pop-up used only by TrackPopupMenu, changes without a
// rebuild; it is built fresh each time it is shown.
void Changed(HMENU menu) {
  // A change of an item shows at once in the bar that holds it.
  for (HWND h : {menu ? menu->owner : nullptr})
    if (h) RebuildBar(h);
}


} // namespace

void SetPopupAnswerer(PopupAnswerer answerer) { g_popup_answerer = answerer; }

// Only top-level windows with a frame get a bar. The QMenuBar is made once and placed in the
// frame's layout. A null menu leaves an empty bar.
void AttachMenuBar(HWND hwnd, HMENU menu) {
  PlatformWindow *w = Win(hwnd);
  if (!w || !w->top_level || !w->frame) return;
  if (!w->menubar) {
    w->menubar = new QMenuBar(w->frame);
    w->frame->layout()->setMenuBar(w->menubar);
  }
  w->menu = menu;
  if (menu) {
    menu->owner = hwnd;
    // This is a std::function so the lambda can call itself. It marks every nested sub-menu, so a
    // change deep in the tree rebuilds this bar.
    std::function<void(HMENU)> mark = [&](HMENU m) {
      for (auto &i : m->items)
        if (i.popup) {
          i.popup->owner = hwnd;
          mark(i.popup);
        }
    };
    mark(menu);
  }
  RebuildBar(hwnd);
}

// A later entry with the same id or name replaces an earlier one. An id of 0 or a null name is not
// indexed under that key.
void PlatformRegisterMenus(const MENUTEMPLATEDEF *menus, int count) {
  RunOnGui([&] {
    for (int i = 0; menus && i < count; ++i) {
      if (menus[i].id) g_by_id[menus[i].id] = &menus[i];
      if (menus[i].name) g_by_name[Upper(menus[i].name)] = &menus[i];
    }
  });
}

// IS_INTRESOURCE separates a numeric id from a name. Each call builds a new tree that the caller
// frees with DestroyMenu.
HMENU LoadMenu(HINSTANCE, LPCTSTR name) {
  if (!name) return nullptr;
  const MENUTEMPLATEDEF *t = nullptr;
  if (IS_INTRESOURCE(name)) {
    auto it = g_by_id.find((int)(UINT_PTR)name);
    if (it != g_by_id.end()) t = it->second;
  } else {
    auto it = g_by_name.find(Upper(name));
    if (it != g_by_name.end()) t = it->second;
  }
  if (!t) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  HMENU m = CreateMenu();
  int at = 0;
  BuildLevel(m, t, &at, 0);
  return m;
}

// The bar and pop-up forms are the same empty record; they differ only in how they are used.
HMENU CreateMenu(void) { return new PlatformMenu; }
HMENU CreatePopupMenu(void) { return new PlatformMenu; }

BOOL DestroyMenu(HMENU menu) {
  if (!menu) return FALSE;
  for (auto &i : menu->items)
    if (i.popup) DestroyMenu(i.popup);
  delete menu;
  return TRUE;
}

// With MF_POPUP, id_or_popup is the child handle and the id is 0. Only that child takes the owner;
// menus nested inside it keep theirs.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCTSTR text) {
  if (!menu) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformMenu::Item item{flags, (flags & MF_POPUP) ? 0 : (int)id_or_popup, text ? text : L"",
                            (flags & MF_POPUP) ? (HMENU)id_or_popup : nullptr};
    if (item.popup) item.popup->owner = menu->owner;
    menu->items.push_back(item);
    Changed(menu);
    return TRUE;
  });
}

// By position, a value past the end appends. By command, only this level is searched and the last
// match wins. For ids [10,20,20] and position 20, the new item goes at index 2; with no match it
// appends. MF_BYPOSITION is not stored.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCTSTR text) {
  if (!menu) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    size_t at = menu->items.size();
    if (flags & MF_BYPOSITION) {
      if (position < at) at = position;
    } else {
      for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].id == (int)position) at = i;
    }
    PlatformMenu::Item item{flags & ~MF_BYPOSITION, (flags & MF_POPUP) ? 0 : (int)id_or_popup, text ? text : L"",
                            (flags & MF_POPUP) ? (HMENU)id_or_popup : nullptr};
    menu->items.insert(menu->items.begin() + (long)at, item);
    Changed(menu);
    return TRUE;
  });
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return OnGui<BOOL>([&]() -> BOOL {
    HMENU holder = nullptr;
    PlatformMenu::Item *it = FindItem(menu, position, flags, &holder);
    if (!it) return FALSE;
    if (it->popup) DestroyMenu(it->popup);
    // The index comes from the pointer's distance to the start of the vector that holds the item.
    holder->items.erase(holder->items.begin() + (it - &holder->items[0]));
    Changed(menu);
    return TRUE;
  });
}

// Flags and text are replaced outright. The handle replaces either the popup or the id, depending
// on MF_POPUP.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCTSTR text) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformMenu::Item *it = FindItem(menu, position, flags);
    if (!it) return FALSE;
    it->flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) it->popup = (HMENU)id_or_popup;
    else it->id = (int)id_or_popup;
    it->text = text ? text : L"";
    Changed(menu);
    return TRUE;
  });
}

HMENU GetMenu(HWND hwnd) {
  return OnGui<HMENU>([&]() -> HMENU {
    PlatformWindow *w = Win(hwnd);
    return w ? w->menu : nullptr;
  });
}

// SetMenu returns TRUE for any known window, even one that AttachMenuBar leaves without a bar.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  return OnGui<BOOL>([&]() -> BOOL {
    if (!Win(hwnd)) return FALSE;
    AttachMenuBar(hwnd, menu);
    return TRUE;
  });
}

BOOL DrawMenuBar(HWND hwnd) {
  RunOnGui([&] { RebuildBar(hwnd); });
  return TRUE;
}

// Gives null for a command item or a position out of range.
HMENU GetSubMenu(HMENU menu, int position) {
  if (!menu || position < 0 || position >= (int)menu->items.size()) return nullptr;
  return menu->items[position].popup;
}

int GetMenuItemCount(HMENU menu) { return menu ? (int)menu->items.size() : -1; }

// Gives (UINT)-1 for popups and for positions out of range.
UINT GetMenuItemID(HMENU menu, int position) {
  if (!menu || position < 0 || position >= (int)menu->items.size()) return (UINT)-1;
  return menu->items[position].popup ? (UINT)-1 : (UINT)menu->items[position].id;
}

// With no buffer it returns the full length. Otherwise it copies at most size-1 characters: "Open"
// with size 3 writes "Op" and a terminator, and returns 2.
int GetMenuString(HMENU menu, UINT item, LPTSTR text, int size, UINT flags) {
  PlatformMenu::Item *it = FindItem(menu, item, flags);
  if (!it) return 0;
  if (!text || size <= 0) return (int)it->text.size();
  int n = std::min<int>((int)it->text.size(), size - 1);
  wmemcpy(text, it->text.c_str(), n);
  text[n] = 0;
  return n;
}

// `check` both selects the lookup (MF_BYPOSITION) and gives the new state. The result is the old
// MF_CHECKED bit, or (DWORD)-1 when the item is not found.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  return OnGui<DWORD>([&]() -> DWORD {
    PlatformMenu::Item *it = FindItem(menu, item, check);
    if (!it) return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    if (check & MF_CHECKED) it->flags |= MF_CHECKED;
    else it->flags &= ~MF_CHECKED;
    Changed(menu);
    return old;
  });
}

// The result is the old grayed and disabled bits, or -1 when the item is not found.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformMenu::Item *it = FindItem(menu, item, enable);
    if (!it) return (BOOL)-1;
    BOOL old = (BOOL)(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags &= ~(MF_GRAYED | MF_DISABLED);
    it->flags |= enable & (MF_GRAYED | MF_DISABLED);
    Changed(menu);
    return old;
  });
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  PlatformMenu::Item *it = FindItem(menu, item, flags);
  if (!it) return (UINT)-1;
  return it->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR);
}

// The temporary QMenu is built with send off, so no action posts a command itself. The chosen
// action's id becomes the result, and 0 means none.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *) {
  if (!menu) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    int chosen = 0;
    if (g_popup_answerer) {
      chosen = g_popup_answerer(menu);
    } else {
      QMenu qm;
      AddItems(&qm, menu, owner, false);
      ForeignLoop foreign;
      QAction *a = qm.exec(QPoint(x, y));
      if (a && a->data().isValid()) chosen = a->data().toInt();
    }
    // With TPM_RETURNCMD the result is the item chosen (0: none); without it
    // the choice goes to the owner as a command, and the result only says
    // that the menu was shown, whether or not an item was chosen.
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen && Win(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
  });
}

// Forwards the call; the last argument is ignored.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void *) {
  return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}
