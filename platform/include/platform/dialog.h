// Dialogs built from templates kept as C++ tables.
//
// A template names the dialog (number or text), its upper-case caption, its
// font (a sans-serif face at 8 points) and its controls, each with id, class,
// text, style and position. Positions and sizes are dialog units: a quarter
// of the font's average character width across (widened by the layer's
// factor for the wider faces of a Linux desktop, see DialogBaseUnits) and an
// eighth of its height down, so a dialog keeps its proportions with the font. The program hands its
// tables to PlatformRegisterDialogs once at start; DialogBoxParam and
// CreateDialogParam look the template up by its name.
//
// The dialog procedure gets WM_INITDIALOG after every control exists (and
// again whenever the program sends WM_INITDIALOG itself to refresh the
// values), WM_COMMAND from buttons, edits and lists, WM_HSCROLL / WM_VSCROLL
// from trackbars and scroll bars, and WM_CTLCOLORSTATIC before a static paints
// (the brush it returns fills the static; its text colour set on the device
// context is used). It returns TRUE for a message it handled. Enter sends
// WM_COMMAND with the default push button (IDOK when none), Esc and the close
// box send WM_COMMAND IDCANCEL.
#pragma once

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/types.h"
#include "platform/window.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_CENTER 0x0800u
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_SYSMODAL 0x0002u

// One control of a template. `class_name` is one of the class names of
// controls.h (WC_BUTTON, WC_EDIT, ...); `style` holds the WS_ and the class's
// own style bits (e.g. BS_AUTOCHECKBOX | WS_TABSTOP); x, y, cx, cy in dialog units.
struct DLGITEMDEF {
  int id;
  LPCTSTR class_name;
  LPCTSTR text;
  DWORD style;
  short x, y, cx, cy;
  DWORD ex_style;
};

// One dialog template. `id` names it by number; `name` (may be null) by text.
// `style` holds WS_ and DS_ bits; x, y, cx, cy in dialog units. `font_face`
// null means the layer's sans-serif face; `font_points` 0 means 8.
struct DLGTEMPLATEDEF {
  int id;
  LPCTSTR name;
  LPCTSTR caption;
  DWORD style;
  short x, y, cx, cy;
  LPCTSTR font_face;
  int font_points;
  const DLGITEMDEF *items;
  int item_count;
};

// Makes `count` templates known by their id and name. A later registration of
// the same id or name replaces the earlier one. The tables must stay alive.
void PlatformRegisterDialogs(const DLGTEMPLATEDEF *templates, int count);
// The registered template with this name (number or text), or nullptr.
const DLGTEMPLATEDEF *PlatformFindDialog(LPCTSTR name);

// Runs a modal dialog: the owner is disabled, the dialog shown, and a message
// loop runs until EndDialog. Returns EndDialog's result, or -1 when the
// template is unknown or the dialog cannot be created. `init_param` reaches
// WM_INITDIALOG as lParam.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc, LPARAM init_param);
INT_PTR DialogBox(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc);
// Creates a modeless dialog; shown at once when its template has WS_VISIBLE.
HWND CreateDialogParam(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc, LPARAM init_param);
HWND CreateDialog(HINSTANCE instance, LPCTSTR name, HWND owner, DLGPROC proc);
// Ends a modal dialog with `result` (its loop returns after the current
// message); a modeless dialog is hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Handles the keyboard navigation of a modeless dialog; this layer's dialogs
// do that themselves, so it returns FALSE and the message goes on as usual.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Converts a rectangle from dialog units to pixels of this dialog.
BOOL MapDialogRect(HWND dialog, RECT *rect);
LONG GetDialogBaseUnits(void);

// Control helpers.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL SetDlgItemText(HWND dialog, int id, LPCTSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPTSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Reads a whole number; *ok (may be null) FALSE when the text is not one.
UINT GetDlgItemInt(HWND dialog, int id, BOOL *ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);   // BST_CHECKED / BST_UNCHECKED
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks radio button `check` and clears the others with ids first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
