// Calls into the GUI through the hooks it installed, or nothing without one.
#include "vexa/shell/gui_hooks.h"

SHELLGUIHOOKS ShellGui = {nullptr, nullptr, nullptr};

void ShellStatusText(int part, const TCHAR *text) {
  if (ShellGui.StatusText) ShellGui.StatusText(part, text);
}

BOOL ShellMsgWindowShow(BOOL show_stat) {
  if (ShellGui.MsgWindowShow) return ShellGui.MsgWindowShow(show_stat);
  return FALSE;
}

void ShellMsgWindowOk() {
  if (ShellGui.MsgWindowOk) ShellGui.MsgWindowOk();
}
