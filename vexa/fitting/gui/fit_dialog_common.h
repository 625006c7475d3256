// What the fit dialogs share: the show function of a modeless dialog kept
// per set, finding a dialog's set by its window, fixed-format number fields,
// and the refusal of a change while the set's fit runs.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

// One kind of modeless fit dialog: its template, procedure, the handles of
// its sets (count of them) and the Error text when it cannot be made; the
// re-entry guard and shown flags belong to the kind.
struct FITDIALOGKIND {
  int template_id;
  DLGPROC proc;
  HWND *handles;
  short count;
  const TCHAR *fail_text;
  BOOL semaphore;
  BOOL shown[9];
};

// Shows (creating on first use, refreshing every time) or hides the dialog
// of set s; returns show_stat, or FALSE when the dialog cannot be made.
BOOL FitDialogShow(FITDIALOGKIND *kind, short s, BOOL show_stat, HWND owner);
// The set whose handle is dlg, or -1.
short FitDialogSet(const FITDIALOGKIND *kind, HWND dlg);
// Sends WM_INITDIALOG to dlg (when not null): the refresh.
void FitRefresh(HWND dlg);

// Number fields in one printf format each.
void FitShow(HWND dlg, int id, const TCHAR *fmt, double v);
void FitShowLong(HWND dlg, int id, LONG v);
void FitReadOnly(HWND dlg, int id, BOOL read_only);
// Clears the modified marks of the fields ids[0..n-1].
void FitClearMarks(HWND dlg, const int *ids, int n);
// TRUE when any of the fields ids[0..n-1] carries an edit; clears all marks.
BOOL FitTakeMarks(HWND dlg, const int *ids, int n);

// While the fit of set s runs: the Info box "text", a refresh of dlg, and
// TRUE (the change is refused). FALSE when the fit does not run.
BOOL FitRefuseWhileRunning(HWND dlg, short s, const TCHAR *text);

// Repaints the main window (the paint refreshes the fit dialogs).
void FitRepaintMain(const TCHAR *tag);
// Status text in the fourth part of the main status bar.
void FitStatus(const TCHAR *fmt, ...);
// A command whose service is not part of this build says so.
void FitNotAvailable(const TCHAR *what);
