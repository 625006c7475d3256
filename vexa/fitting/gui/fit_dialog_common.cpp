// The shared parts of the fit dialogs.
#include "vexa/fitting/gui/fit_dialog_common.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>

#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"

// Each set has its own slot in kind->handles and kind->shown, so index s must lie in
// 0..kind->count-1; shown has room for 9 sets.
BOOL FitDialogShow(FITDIALOGKIND *kind, short s, BOOL show_stat, HWND owner) {
  // The semaphore makes a nested call return show_stat without touching any window. Such a call
  // can come from a refresh that this call's WM_INITDIALOG starts. A set outside the range is also
  // passed back unchanged.
  if (kind->semaphore || s < 0 || s >= kind->count) return show_stat;
  kind->semaphore = TRUE;
  if (show_stat == TRUE) {
    if (kind->handles[s] == nullptr) {
      // A dialog is created only on the first show of its set; later shows reuse the stored
      // handle.
      kind->handles[s] = CreateDialogParam(Win.HInstance, MAKEINTRESOURCE(kind->template_id), owner, kind->proc, 0);
      if (kind->handles[s] == nullptr) {
        kind->shown[s] = FALSE;
        ShellMessage(L"Error", L"%ls", kind->fail_text);
        kind->semaphore = FALSE;
        return FALSE;
      }
    }
    // CreateDialogParam sends its own WM_INITDIALOG before handles[s] is stored, so at that moment
    // the procedure cannot find its set (FitDialogSet returns -1). This explicit message is
    // therefore the first refresh, and it is repeated on every show.
    SendMessage(kind->handles[s], WM_INITDIALOG, 0, 0);
    if (!kind->shown[s]) ShowWindow(kind->handles[s], SW_SHOW);
    kind->shown[s] = TRUE;
  } else if (show_stat == FALSE) {
    // Hiding keeps the window and its handle, so the next show only refreshes it and does not
    // create it again.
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

// Example: an associated channel of 2 gives window set 2, while 9 gives whichever channel is
// active at the time of the call.
short FitWinSet(short s) { return Sim.Dsp_Assoc_Chn[s] == 9 ? Win.Act_ChnNo : Sim.Dsp_Assoc_Chn[s]; }

void FitShow(HWND dlg, int id, const TCHAR *fmt, double v) {
  DlgShowDoubleAs(dlg, id, fmt, v);
  // The modified mark is cleared after the write, so a refresh done by the program is not taken as
  // a user edit at the field's next EN_KILLFOCUS.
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
  // The bitwise |= does not stop at the first edited field, so every field's mark is taken and
  // none stays set for a later check.
  for (int k = 0; k < n; k++) any |= DlgTakeModified(dlg, ids[k]);
  return any;
}

BOOL FitRefuseWhileRunning(HWND dlg, short s, const TCHAR *text) {
  if (!FitRunStat(s)) return FALSE;
  ShellMessage(L"Info", L"%ls", text);
  FitRefresh(dlg);
  return TRUE;
}

BOOL FitVoigtDialogEntry(const FITDIALOGKIND *kind, HWND dlg, UINT message, LPARAM lParam, short *s,
                         INT_PTR *result) {
  *result = FALSE;
  *s = FitDialogSet(kind, dlg);
  if (*s < 0) return FALSE;
  if (message == WM_CTLCOLORSTATIC) {
    // The brush goes out through *result while the function returns FALSE, so the procedure
    // returns the brush as its answer to the message.
    if ((HWND)lParam == GetDlgItem(dlg, IDC_FIT_BAR)) *result = (INT_PTR)Sim.Brush_Colors[Sim.Color_No[*s]];
    return FALSE;
  }
  // Until the set's per-line standard deviation and variation arrays exist, the procedure answers
  // FALSE to every message.
  return Sim.FI_LS_StdDev[*s] != nullptr && Sim.FI_LS_VarStat[*s] != nullptr;
}

void FitDialogAbort(short s, BOOL seq_stat) {
  if (!FitRunStat(s)) {
    ShellMessage(L"Info", L"NLLSF CALC NOT RUNNING");
    return;
  }
  if (seq_stat) {
    FitAbort(s);
    return;
  }
  // The worker thread reads this cycle counter, hence the atomic access. Setting it to Tot_Cycs
  // lets a single fit end after its current cycle. A second ABORT then finds the two equal and
  // stops the fit at once.
  std::atomic_ref<LONG> cur(Lsf.Cur_Cyc[0]);
  if (cur.load() == Lsf.Tot_Cycs) {
    FitAbort(s);
    FitStatus(L"NLLSF STOPPED");
  } else {
    cur.store(Lsf.Tot_Cycs);
    FitStatus(L"USE ABORT AGAIN TO HALT IMMEDIATELY");
  }
}

BOOL FitDialogRunAllowed(short s) {
  if (!FitRunStat(s)) return TRUE;
  ShellMessage(L"Info", L"NLLSF CALC RUNNING\n\nUSE ABORT TO STOP");
  return FALSE;
}

void FitTakeRunControl(HWND dlg) {
  DlgReadLong(dlg, IDC_FIT_CYC, &Lsf.Tot_Cycs);
  DlgReadLong(dlg, IDC_FIT_UPD, &Lsf.SeqCyc_Upd);
  DlgReadDouble(dlg, IDC_FIT_CRIT, &Lsf.Chi_Sq_Limit);
}

BOOL FitSequenceMarks(short c, LONG *child_marks, const TCHAR *who) {
  LONG *m = Win.Mark_LAry[0];
  // Equal main marks define no interval, so a sequence fit cannot start.
  if (m[0] == m[1]) {
    ShellMessage(L"Warning", L"%ls NLLSF\n\nDEFINE FIT INTERVAL USING MARKS FIRST\n\nABORTING", who);
    return FALSE;
  }
  // Example: a file of 4096 points with marks 500 and 200 (reversed), or with a high mark of 5000,
  // becomes 0 and 4096.
  if (m[1] <= m[0] || m[1] > (LONG)Dsp.Fl_Sz[3][c]) {
    m[0] = 0;
    m[1] = (LONG)Dsp.Fl_Sz[3][c];
  }
  child_marks[0] = m[0];
  child_marks[1] = m[1];
  return TRUE;
}

BOOL FitSequenceBegin(short s, short c, short w, short k, short data_type, const TCHAR *who) {
  Lsf.Sim_Set = s;
  TStrCopyCut(Lsf.TFlnm, 200, Dsp.TFlnm[c]);
  if (!FitSequenceMarks(c, Win.Child_Mark_LAry[w][k], who)) return FALSE;
  // The first sequence spans points 0 to Seq_Sz.
  Lsf.Seq_Beg[0] = 0;
  Lsf.Seq_End[0] = Lsf.Seq_Sz;
  Cnl.C_Child_BinDsp_Stat[w][k] = 1;
  Cnl.C_Child_DataUpd_Stat[w][k] = 1;
  Cnl.C_Child_Data_Type[w][k] = data_type;
  return TRUE;
}

BOOL FitDialogRun(short s, BOOL (*fork)(LPVOID)) {
  if (!FitDialogRunAllowed(s)) return FALSE;
  Lsf.Sim_Set = s;
  Lsf.ManOp_Stat = 1;
  // Sim_Set and ManOp_Stat are stored before fork is called, so the started fit sees which set to
  // run and that the run is manual.
  fork(nullptr);
  Sim.FI_VXSMod_Stat[s] = 1;
  // An empty status text clears any earlier message.
  FitStatus(L"");
  return TRUE;
}

void FitRepaintMain(const TCHAR *tag) { ShellWindowUpdate(tag, Win.Parent_Hwnd, TRUE); }

void FitStatus(const TCHAR *fmt, ...) {
  TCHAR text[500];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 500, fmt, ap);
  va_end(ap);
  ShellStatusText(3, text);
}

void FitNotAvailable(const TCHAR *what) { FitStatus(L"%ls NOT AVAILABLE IN THIS BUILD", what); }
