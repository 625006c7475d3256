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
// The window set of simulation set s: its associated experiment channel, the
// active channel when that is 9 (any).
short FitWinSet(short s);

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

// The entry steps of the Voigt fit and Voigt+ dialogs: the set of the window,
// the colour bar's brush for WM_CTLCOLORSTATIC, and nothing handled before
// the set's per-line fit arrays exist. TRUE when the message is the
// procedure's to handle (*s set); otherwise *result is the answer.
BOOL FitVoigtDialogEntry(const FITDIALOGKIND *kind, HWND dlg, UINT message, LPARAM lParam, short *s,
                         INT_PTR *result);

// ABORT of a fit dialog, seq_stat being its fit's sequence mode: not running
// (Info), a sequence fit stops at once, a single fit ends after the running
// cycle on the first ABORT and at once on the second (status texts).
void FitDialogAbort(short s, BOOL seq_stat);
// FALSE, with the Info "NLLSF CALC RUNNING\n\nUSE ABORT TO STOP", while the
// fit of set s runs.
BOOL FitDialogRunAllowed(short s);
// The run control of a fit dialog: CYC, UPD and CRIT (CONV).
void FitTakeRunControl(HWND dlg);
// The marks for a sequence mode switched on: FALSE with the Warning "<who>
// NLLSF\n\nDEFINE FIT INTERVAL USING MARKS FIRST\n\nABORTING" when the main
// marks are equal; otherwise the main marks (the whole file of channel c when
// reversed or beyond it) are copied into child_marks[0..1].
BOOL FitSequenceMarks(short c, LONG *child_marks, const TCHAR *who);
// The start of a sequence fit of set s over data channel c shown in child
// window [w][k]: the fit's set and file name, the marks (FitSequenceMarks into
// the child's marks; FALSE when refused), the first sequence, and the child
// window set to show the fit's binary data of data_type.
BOOL FitSequenceBegin(short s, short c, short w, short k, short data_type, const TCHAR *who);
// RUN of a fit dialog: refused while the fit of set s runs
// (FitDialogRunAllowed, FALSE); otherwise the fit of set s is started by
// fork as a manual run and TRUE returned.
BOOL FitDialogRun(short s, BOOL (*fork)(LPVOID));

// Repaints the main window (the paint refreshes the fit dialogs).
void FitRepaintMain(const TCHAR *tag);
// Status text in the fourth part of the main status bar.
void FitStatus(const TCHAR *fmt, ...);
// A command whose service is not part of this build says so.
void FitNotAvailable(const TCHAR *what);
