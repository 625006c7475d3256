// Starting and stopping the view-building thread and repainting the main
// window, as the keys and dialogs of the display do after a change, and the
// show function shared by the modeless display dialogs.
#include <algorithm>
#include <vector>

#include "platform/dialog.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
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

BOOL DisplayModelessShow(HWND *dialog, int template_id, DLGPROC proc, BOOL show_stat, HWND hwnd,
                         const TCHAR *fail_text) {
  // A call for a dialog whose call is under way (its refresh can lead back
  // here) returns at once.
  static std::vector<HWND *> busy;
  if (std::find(busy.begin(), busy.end(), dialog) != busy.end()) return show_stat;
  busy.push_back(dialog);
  struct Guard {
    ~Guard() { busy.pop_back(); }
  } guard;
  if (!show_stat) {
    if (*dialog != nullptr && IsWindowVisible(*dialog)) ShowWindow(*dialog, SW_HIDE);
    return FALSE;
  }
  if (*dialog == nullptr || !IsWindow(*dialog))
    *dialog = CreateDialog(Win.HInstance, MAKEINTRESOURCE(template_id), hwnd, proc);
  if (*dialog == nullptr) {
    ShellMessage(L"Error", L"%ls", fail_text);
    return FALSE;
  }
  SendMessage(*dialog, WM_INITDIALOG, 0, 0);
  if (!IsWindowVisible(*dialog)) ShowWindow(*dialog, SW_SHOW);
  return TRUE;
}
