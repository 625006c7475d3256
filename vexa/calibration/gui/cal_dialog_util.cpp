// Shared helpers of the calibration dialogs.
#include "vexa/calibration/gui/cal_dialog_util.h"

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/display/views.h"
#include "vexa/records/cnv.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"
#include "vexa/resources/dialog_fields.h"

// The && short-circuits, so a field the user did not change is never parsed and its member keeps
// its full value even when the field shows it rounded. The result is TRUE only for a changed field
// that was also read, which is how callers tell a real edit apart. The float and long versions
// below work the same way.
BOOL CalTakeDouble(HWND dlg, int id, double *member) { return DlgTakeModified(dlg, id) && DlgReadDouble(dlg, id, member); }
BOOL CalTakeFloat(HWND dlg, int id, float *member) { return DlgTakeModified(dlg, id) && DlgReadFloat(dlg, id, member); }
BOOL CalTakeLong(HWND dlg, int id, LONG *member) { return DlgTakeModified(dlg, id) && DlgReadLong(dlg, id, member); }
// The first word of the field is read into member, bounded to CAL_FLNM characters; what is handed
// to the word reader with it.
BOOL CalTakeName(HWND dlg, int id, TCHAR *member, const TCHAR *what) {
  return DlgTakeModified(dlg, id) && DlgReadWord(dlg, id, member, CAL_FLNM, what);
}

// EM_SETREADONLY expects TRUE or FALSE in wParam, so any nonzero ro is passed as TRUE.
void CalSetReadOnly(HWND dlg, int id, BOOL ro) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, ro ? TRUE : FALSE, 0); }

void CalShowMarks(HWND dlg) {
  DlgShowLong(dlg, IDC_CAL_MARK_LO, Win.Mark_LAry[0][0]);
  DlgShowLong(dlg, IDC_CAL_MARK_HI, Win.Mark_LAry[0][1]);
  CalSetReadOnly(dlg, IDC_CAL_MARK_LO, !Cnv.Limit_Stat[0]);
  CalSetReadOnly(dlg, IDC_CAL_MARK_HI, !Cnv.Limit_Stat[0]);
}

// Each mark is written only when its own field changed, and the pair is not ordered here;
// JumpMarkedInterval swaps a low mark above the high one later.
void CalTakeMarks(HWND dlg) {
  CalTakeLong(dlg, IDC_CAL_MARK_LO, &Win.Mark_LAry[0][0]);
  CalTakeLong(dlg, IDC_CAL_MARK_HI, &Win.Mark_LAry[0][1]);
}

// A null instance makes LoadCursor take the system cursors.
void CalWaitCursor(BOOL wait) { SetCursor(LoadCursor(nullptr, wait ? IDC_WAIT : IDC_ARROW)); }

void CalViewsRebuild(const TCHAR *tag) {
  DisplayViewBuildStart(FALSE, TRUE);
  ShellWindowUpdate(tag, Win.Parent_Hwnd, TRUE);
}

// With no procedure only the warning appears and no dialog opens. Otherwise DialogBox blocks until
// the sub-dialog ends, and its result is dropped.
void CalSubDialog(HWND dlg, int dialog, DLGPROC proc, const TCHAR *what) {
  if (proc == nullptr) {
    ShellMessage(L"Warning", L"%ls NOT AVAILABLE\n\nABORTING", what);
    return;
  }
  DialogBox(Win.HInstance, MAKEINTRESOURCE(dialog), dlg, proc);
}
