// What the two calibration dialogs share: reading a field back only when the
// user changed it (so a value shown rounded never replaces its member), the
// read-only switch of a field, the interval marks, the cursor during a run, the view rebuild and
// the repaint of the main window after a tool changed files.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

BOOL CalTakeDouble(HWND dlg, int id, double *member);
BOOL CalTakeFloat(HWND dlg, int id, float *member);
BOOL CalTakeLong(HWND dlg, int id, LONG *member);
// A file-name field: its first word, when changed; bounded to the member.
BOOL CalTakeName(HWND dlg, int id, TCHAR *member, const TCHAR *what);

void CalSetReadOnly(HWND dlg, int id, BOOL ro);
// The interval marks of the main plot in the mark fields, which can be edited
// only while the limit of processing set 0 is on; read back when changed.
void CalShowMarks(HWND dlg);
void CalTakeMarks(HWND dlg);
// Wait cursor on (TRUE) or the arrow again (FALSE).
void CalWaitCursor(BOOL wait);
// Rebuilds the reduced views when the view builder is idle and repaints the
// main window (tag names the calling place).
void CalViewsRebuild(const TCHAR *tag);
// Opens sub-dialog `dialog` with proc owned by dlg, or says "<what> NOT
// AVAILABLE" when the program has none.
void CalSubDialog(HWND dlg, int dialog, DLGPROC proc, const TCHAR *what);
