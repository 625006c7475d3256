// The shared parts of the fit dialogs.
#include "vexa/fitting/gui/fit_dialog_common.h"

#include <cstdarg>
#include <cwchar>

#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"

BOOL FitDialogShow(FITDIALOGKIND *kind, short s, BOOL show_stat, HWND owner) {
  if (kind->semaphore || s < 0 || s >= kind->count) return show_stat;
  kind->semaphore = TRUE;
  if (show_stat == TRUE) {
    if (kind->handles[s] == nullptr) {
      kind->handles[s] = CreateDialogParam(Win.HInstance, MAKEINTRESOURCE(kind->template_id), owner, kind->proc, 0);
      if (kind->handles[s] == nullptr) {
        kind->shown[s] = FALSE;
        ShellMessage(L"Error", L"%ls", kind->fail_text);
        kind->semaphore = FALSE;
        return FALSE;
      }
    }
    SendMessage(kind->handles[s], WM_INITDIALOG, 0, 0);
    if (!kind->shown[s]) ShowWindow(kind->handles[s], SW_SHOW);
    kind->shown[s] = TRUE;
  } else if (show_stat == FALSE) {
    if (kind->shown[s] && kind->handles[s]) ShowWindow(kind->handles[s], SW_HIDE);
    kind->shown[s] = FALSE;
  }
  kind->semaphore = FALSE;
  return show_stat;
}

short FitDialogSet(const FITDIALOGKIND *kind, HWND dlg) {
  for (short s = 0; s < kind->count; s++)
    if (dlg != nullptr && kind->handles[s] == dlg) return s;
  return -1;
}

void FitRefresh(HWND dlg) {
  if (dlg) SendMessage(dlg, WM_INITDIALOG, 0, 0);
}

void FitShow(HWND dlg, int id, const TCHAR *fmt, double v) {
  DlgShowDoubleAs(dlg, id, fmt, v);
  DlgClearModified(dlg, id);
}

void FitShowLong(HWND dlg, int id, LONG v) {
  DlgShowLong(dlg, id, v);
  DlgClearModified(dlg, id);
}

void FitReadOnly(HWND dlg, int id, BOOL read_only) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, read_only, 0); }

void FitClearMarks(HWND dlg, const int *ids, int n) {
  for (int k = 0; k < n; k++) DlgClearModified(dlg, ids[k]);
}

BOOL FitTakeMarks(HWND dlg, const int *ids, int n) {
  BOOL any = FALSE;
  for (int k = 0; k < n; k++) any |= DlgTakeModified(dlg, ids[k]);
  return any;
}

BOOL FitRefuseWhileRunning(HWND dlg, short s, const TCHAR *text) {
  if (!FitRunStat(s)) return FALSE;
  ShellMessage(L"Info", L"%ls", text);
  FitRefresh(dlg);
  return TRUE;
}

void FitRepaintMain(const TCHAR *tag) { ShellWindowUpdate(tag, Win.Parent_Hwnd, TRUE); }

void FitStatus(const TCHAR *fmt, ...) {
  TCHAR text[500];
  va_list ap;
  va_start(ap, fmt);
  if (vswprintf(text, 500, fmt, ap) < 0) text[499] = 0;
  va_end(ap);
  ShellStatusText(3, text);
}

void FitNotAvailable(const TCHAR *what) { FitStatus(L"%ls NOT AVAILABLE IN THIS BUILD", what); }
