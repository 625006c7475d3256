// What the owned-window tests share (offscreen and under a real X server): a
// main window class that leaves every message to DefWindowProc, and a dialog
// procedure that counts clicks on its GO button and ends on OK or CANCEL.
#pragma once

#include "platform/dialog.h"
#include "platform/window.h"

enum { ID_OWNED_GO = 300, ID_OWNED_FIELD = 302 };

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
