// Menus: menu bars from tables, pop-up (right-click) menus, check and enable marks.
//
// A menu table is a flat list of items in display order; `depth` gives the
// nesting (0 for the entries of the bar or of the top pop-up, 1 for the items
// of a pop-up at depth 0, ...). An item with MF_POPUP opens the items of the
// next depth that follow it. Choosing an item sends WM_COMMAND (LOWORD the
// item id, HIWORD 0, lParam 0) to the window that owns the menu.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// Item flags (by command unless MF_BYPOSITION).
#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_MENUBREAK 0x0040u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MFS_GRAYED 0x0003u
#define MFS_CHECKED MF_CHECKED

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

struct MENUITEMDEF {
  int depth;
  UINT flags;   // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  int id;       // command id (0 for pop-ups and separators)
  LPCTSTR text; // "&" marks the access key; "\t" separates a shortcut text
};
struct MENUTEMPLATEDEF {
  int id;        // number of the menu resource (0 when named only)
  LPCTSTR name;  // text name of the menu resource, may be null
  const MENUITEMDEF *items;
  int item_count;
};

// Makes `count` menu tables known by id and name; the tables must stay alive.
void PlatformRegisterMenus(const MENUTEMPLATEDEF *menus, int count);

// A menu built from the registered table `name` (number or text), or nullptr.
HMENU LoadMenu(HINSTANCE instance, LPCTSTR name);
HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCTSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCTSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCTSTR text);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position); // -1 (as UINT) for a pop-up
int GetMenuString(HMENU menu, UINT item, LPTSTR text, int size, UINT flags);
// Previous state (MF_CHECKED / MF_UNCHECKED), or -1 (as DWORD) when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Previous state (MF_ENABLED / MF_GRAYED), or -1 (as BOOL) when the item does not exist.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// MF_ flags of the item, or -1 (as UINT) when it does not exist.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Shows `menu` at screen point (x, y) and waits for a choice. The choice is
// sent as WM_COMMAND to `owner`, or returned when TPM_RETURNCMD is given
// (0 when nothing was chosen). Without TPM_RETURNCMD the result is non-zero
// whenever the menu was shown, chosen from or dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void *params);
