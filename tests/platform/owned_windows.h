// What the owned-window tests share (offscreen and under a real X server): a
// main window class that leaves every message to DefWindowProc, the controls
// of the test dialogs, and a dialog procedure that counts clicks on their GO
// button and ends on OK or CANCEL.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"

enum { ID_OWNED_GO = 300, ID_OWNED_FIELD = 302 };

// The controls of every test dialog: a field and the GO button.
inline const DLGITEMDEF kOwnedItems[] = {
    {ID_OWNED_FIELD, WC_EDIT, L"", ES_LEFT | WS_BORDER | WS_TABSTOP, 4, 4, 60, 12, 0},
    {ID_OWNED_GO, WC_BUTTON, L"GO", BS_PUSHBUTTON | WS_TABSTOP, 70, 4, 40, 14, 0},
};

inline int g_owned_go = 0; // clicks on GO

inline INT_PTR CALLBACK OwnedDialogProc(HWND dlg, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wparam) == ID_OWNED_GO) {
    ++g_owned_go;
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

inline LRESULT CALLBACK OwnedMainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Registers the main window class `name` once per program.
inline void RegisterOwnedMainClass(LPCTSTR name) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnedMainProc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}
