// Calls into the GUI through the hooks it installed, or nothing without one.
#include "vexa/core/gui_hooks.h"

#include "platform/msgbox.h"
#include "vexa/records/win.h"

// All seven hooks start null; each call below tests only its own hook, so a GUI may fill some and
// leave the rest.
SHELLGUIHOOKS ShellGui = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void ShellStatusText(int part, const TCHAR *text) {
  if (ShellGui.StatusText) ShellGui.StatusText(part, text);
}

void ShellChildStatusText(short win_set, short win_type, int part, const TCHAR *text) {
  if (ShellGui.ChildStatusText) ShellGui.ChildStatusText(win_set, win_type, part, text);
}

BOOL ShellMsgWindowShow(BOOL show_stat) {
  if (ShellGui.MsgWindowShow) return ShellGui.MsgWindowShow(show_stat);
  // Without a hook the window counts as hidden.
  return FALSE;
}

void ShellMsgWindowOk() {
  if (ShellGui.MsgWindowOk) ShellGui.MsgWindowOk();
}

void ShellWindowUpdate(const TCHAR *fun_txt, HWND hwnd, BOOL bg_stat) {
  if (ShellGui.WindowUpdate) ShellGui.WindowUpdate(fun_txt, hwnd, bg_stat);
}

void ShellStatusNotice(const TCHAR *text) {
  // Without the hook the notice is plain text in status part 3.
  if (ShellGui.StatusNotice)
    ShellGui.StatusNotice(text);
  else
    ShellStatusText(3, text);
}

void ShellNoticeBox(const TCHAR *text) {
  // Without the hook the box is shown at once, modal, over Win.Parent_Hwnd.
  if (ShellGui.NoticeBox)
    ShellGui.NoticeBox(text);
  else
    MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}
