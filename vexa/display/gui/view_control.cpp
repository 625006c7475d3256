// Starting and stopping the view-building thread and repainting the main
// window, as the keys and dialogs of the display do after a change.
#include "vexa/core/gui_hooks.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/views.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"

BOOL DisplayStartViewThread(BOOL type_chg_stat, BOOL prep_stat) {
  return DisplayViewBuildStart(type_chg_stat, prep_stat);
}

void DisplayStopViewThread(void) {
  if (Mti.FuncThread_Stat[0]) DisplayKillViewThread();
}

void DisplayRepaintMain(const TCHAR *caller) {
  if (Win.Parent_Hwnd != nullptr) ShellWindowUpdate(caller, Win.Parent_Hwnd, TRUE);
}
