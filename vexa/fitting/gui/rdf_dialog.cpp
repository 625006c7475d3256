// The ringdown fit dialog 1406 of a simulation set: start values and which
// parameters vary, the time step of the data, sizes, the fit window, cycles,
// the convergence limit, single or sequence fit, the cavity modes, RUN and
// ABORT.
//
// While the set's fit runs, a field or box that would change what the worker
// reads (start values, time step, sizes, marks, the mode) is refused with a
// message; the run control (UPD, CONV, CYC), ABORT and RUN still act.
#include <atomic>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/fitting/cavity_modes.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/gui/fit_dialog_common.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/rdf_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"

namespace {

// This one object holds the handles of all 9 sets, kept in Lsf.RdfDialog_Hwnd, together with the
// re-entry guard and the shown flags.
FITDIALOGKIND rdf_kind = {IDD_LSF_RDF, LsfRdfProc, Lsf.RdfDialog_Hwnd, 9, L"FAILED TO CREATE LSF RDF DIALOG", FALSE, {}};

const TCHAR kRefused[] = L"STOP NLLSF FIRST\n\nPARAMETER NOT MODIFIED";

void Refresh(HWND dlg, short s) {
  DlgShowCheck(dlg, IDC_RD_MODECALC, Rdf.Cavity_Sim_Stat);
  DlgShowCheck(dlg, IDC_RD_VAR_AMP, Rdf.Var_Stat[s][0]);
  DlgShowCheck(dlg, IDC_RD_VAR_RATE, Rdf.Var_Stat[s][1]);
  DlgShowCheck(dlg, IDC_RD_VAR_OFS, Rdf.Var_Stat[s][4]);
  FitShow(dlg, IDC_RD_AMP, L"%lf", Rdf.Prms[s][0]);
  // The rate and its standard deviation are shown multiplied by 1e-9, and the time step multiplied
  // by 1e9. TakeSettings scales them back only when the field was edited.
  FitShow(dlg, IDC_RD_RATE, L"%lf", Rdf.Prms[s][1] * 1e-9);
  FitShow(dlg, IDC_RD_OFS, L"%lf", Rdf.Prms[s][4]);
  FitShow(dlg, IDC_RD_AMP_SD, L"%.4le", Rdf.Prms_SD[s][0]);
  FitShow(dlg, IDC_RD_RATE_SD, L"%.4le", Rdf.Prms_SD[s][1] * 1e-9);
  FitShow(dlg, IDC_RD_OFS_SD, L"%.4le", Rdf.Prms_SD[s][4]);
  FitShow(dlg, IDC_RD_HORZSTP, L"%.8le", Dsp.Frq_Stp[3] * 1e9);
  DlgShowCheck(dlg, IDC_RD_AMPTRIG, Rdf.AmpTrig_Stat);
  FitShow(dlg, IDC_RD_AMPTRIG_LVL, L"%lf", Rdf.AmpTrig_Lvl);
  DlgShowCheck(dlg, IDC_RD_INITZERO, Rdf.InitZero_Stat);
  FitShowLong(dlg, IDC_RD_INITZERO_PTS, Rdf.InitZero_Pts);
  DlgShowCheck(dlg, IDC_FIT_SEQFIT, Lsf.RdfSeqFit_Stat);
  FitShowLong(dlg, IDC_FIT_SEG_SZ, Lsf.Seg_Pts);
  FitShowLong(dlg, IDC_FIT_SEQ_SZ, Lsf.Seq_Sz);
  FitShowLong(dlg, IDC_FIT_LO_LIM, Win.Mark_LAry[0][0]);
  FitShowLong(dlg, IDC_FIT_HI_LIM, Win.Mark_LAry[0][1]);
  FitShow(dlg, IDC_FIT_CHISQ, L"%.3le", Lsf.Chi_Sq[s][0]);
  FitShow(dlg, IDC_FIT_DELTA, L"%.1le", Lsf.Chi_Sq_Del[s][0]);
  // These fields show fit results only, so the user cannot type into them.
  for (int id : {IDC_RD_AMP_SD, IDC_RD_RATE_SD, IDC_RD_OFS_SD, IDC_FIT_CHISQ, IDC_FIT_DELTA}) FitReadOnly(dlg, id, TRUE);
  // While the fit runs, UPD, CONV and CYC are not rewritten. Values typed into them during the run
  // stay as typed and are taken by FitTakeRunControl when the field loses focus.
  if (!FitRunStat(s)) {
    FitShowLong(dlg, IDC_FIT_UPD, Lsf.SeqCyc_Upd);
    FitShow(dlg, IDC_FIT_CRIT, L"%.3le", Lsf.Chi_Sq_Limit);
    FitShowLong(dlg, IDC_FIT_CYC, Lsf.Tot_Cycs);
  }
}

// The cavity child window [9][0] that shows the modes opens and closes with
// the display (the modes are drawn in [9][0] only, never in the set's own
// window [s][0]).
void CavityWindow(BOOL open) {
  const short w = CAVITY_WIN_SET;
  Win.Child_Stat[w][0] = Rdf.Child_Stat = ShellChildWindowOpenClose(open, w, 0);
}

void ModeCalc(HWND dlg) {
  Rdf.Cavity_Sim_Stat = DlgReadCheck(dlg, IDC_RD_MODECALC);
  // The flag becomes the show result, which is FALSE when the cavity mode dialog cannot be made,
  // so a failed show turns mode calculation off again.
  if (Rdf.Cavity_Sim_Stat)
    Rdf.Cavity_Sim_Stat = ManRdfCavityModeDialog(TRUE, Win.Parent_Hwnd);
  else
    ManRdfCavityModeDialog(FALSE, Win.Parent_Hwnd);
  if (!Rdf.Child_Stat && Rdf.Cavity_Sim_Stat) {
    CavityWindow(TRUE);
    // If the cavity window could not be opened, the function returns without a repaint or a dialog
    // refresh.
    if (!Rdf.Child_Stat) return;
  } else if (Rdf.Child_Stat && !Rdf.Cavity_Sim_Stat) {
    CavityWindow(FALSE);
  }
  const short w = CAVITY_WIN_SET;
  // Only an open cavity window [9][0] is repainted.
  if (Win.Child_Stat[w][0]) ShellWindowUpdate(L"RDF_MC", Win.Child_Hwnd[w][0], TRUE);
  FitRefresh(dlg);
}

void SequenceFitToggle(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kRefused)) return;
  const short c = FitWinSet(s);
  if (!Lsf.RdfSeqFit_Stat) {
    // The child window [s][0] gets the set's own marks and binary data type 3. When the marks are
    // refused, sequence mode stays off and the refresh resets the box.
    if (!FitSequenceBegin(s, c, s, 0, 3, L"RDF")) {
      FitRefresh(dlg);
      return;
    }
    Lsf.RdfSeqFit_Stat = 1;
    // The flag ends up as the result of opening the child window, so sequence mode stays off if
    // the window cannot be opened.
    Win.Child_Stat[s][0] = Lsf.RdfSeqFit_Stat = ShellChildWindowOpenClose(TRUE, s, 0);
  } else {
    Win.Child_Stat[s][0] = Lsf.RdfSeqFit_Stat = ShellChildWindowOpenClose(FALSE, s, 0);
    // The main marks are restored from the child's copy, which FitSequenceMarks made when the mode
    // came on.
    Win.Mark_LAry[0][0] = Win.Child_Mark_LAry[s][0][0];
    Win.Mark_LAry[0][1] = Win.Child_Mark_LAry[s][0][1];
    Cnl.C_Child_BinDsp_Stat[s][0] = 0;
  }
  FitRefresh(dlg);
}

void TakeSizes(HWND dlg, short s) {
  static const int ids[4] = {IDC_FIT_SEG_SZ, IDC_FIT_SEQ_SZ, IDC_FIT_LO_LIM, IDC_FIT_HI_LIM};
  // The values are read only when at least one of the four fields was edited. All four marks are
  // taken first, so a refused edit is dropped and the refresh rewrites the fields.
  if (!FitTakeMarks(dlg, ids, 4) || FitRefuseWhileRunning(dlg, s, kRefused)) return;
  DlgReadLong(dlg, IDC_FIT_SEG_SZ, &Lsf.Seg_Pts);
  DlgReadLong(dlg, IDC_FIT_SEQ_SZ, &Lsf.Seq_Sz);
  DlgReadLong(dlg, IDC_FIT_LO_LIM, &Win.Mark_LAry[0][0]);
  DlgReadLong(dlg, IDC_FIT_HI_LIM, &Win.Mark_LAry[0][1]);
}

void TakeSettings(HWND dlg, short s, int origin) {
  Rdf.Var_Stat[s][0] = DlgReadCheck(dlg, IDC_RD_VAR_AMP);
  Rdf.Var_Stat[s][1] = DlgReadCheck(dlg, IDC_RD_VAR_RATE);
  Rdf.Var_Stat[s][4] = DlgReadCheck(dlg, IDC_RD_VAR_OFS);
  // The step and the rate are shown scaled: taken only from an edited field,
  // as scaling the read value back could change the member's last bits.
  double ns;
  if (!DlgFieldUnedited(dlg, IDC_RD_HORZSTP) && DlgReadDouble(dlg, IDC_RD_HORZSTP, &ns)) Dsp.Frq_Stp[3] = ns * 1e-9;
  DlgReadDouble(dlg, IDC_RD_AMP, &Rdf.Prms[s][0]);
  DlgReadDouble(dlg, IDC_RD_OFS, &Rdf.Prms[s][4]);
  double ghz;
  // Example: a step of 1e-9 with Seq_Sz 1000 gives 5.0 / 1e-6 = 5e6, shown as 0.005. A zero step
  // or size leaves the rate to the rate field.
  if (origin == IDC_RD_HORZSTP && Dsp.Frq_Stp[3] * Lsf.Seq_Sz != 0.0)
    Rdf.Prms[s][1] = 5.0 / (Dsp.Frq_Stp[3] * Lsf.Seq_Sz);
  else if (!DlgFieldUnedited(dlg, IDC_RD_RATE) && DlgReadDouble(dlg, IDC_RD_RATE, &ghz))
    Rdf.Prms[s][1] = ghz * 1e9;
  Rdf.InitZero_Stat = DlgReadCheck(dlg, IDC_RD_INITZERO);
  DlgReadLong(dlg, IDC_RD_INITZERO_PTS, &Rdf.InitZero_Pts);
  Rdf.AmpTrig_Stat = DlgReadCheck(dlg, IDC_RD_AMPTRIG);
  DlgReadDouble(dlg, IDC_RD_AMPTRIG_LVL, &Rdf.AmpTrig_Lvl);
  FitTakeRunControl(dlg);
  // Dsp_Stat is TRUE only when the marks enclose an interval, that is, when they differ.
  Rdf.Dsp_Stat[s] = Win.Mark_LAry[0][0] != Win.Mark_LAry[0][1];
}

// The take-over of the settings by a box, a field, ABORT or RUN.
void TakeOver(HWND dlg, short s, int origin) {
  // While the fit runs only the run control is read, so the values the worker reads stay as they
  // are.
  if (FitRunStat(s))
    FitTakeRunControl(dlg);
  else
    TakeSettings(dlg, s, origin);
  // The settings are taken before the abort or run acts on them.
  if (origin == IDC_FIT_ABORT) FitDialogAbort(s, Lsf.RdfSeqFit_Stat);
  // A refused RUN has already shown its Info box and returns without a refresh.
  if (origin == IDC_FIT_RUN && !FitDialogRun(s, RdfNLLsfThreadFork)) return;
  FitRefresh(dlg);
}

void Close(short s) {
  // The cavity mode dialog is hidden first, so the flag is FALSE when the cavity window is closed.
  if (Rdf.Cavity_Sim_Stat) Rdf.Cavity_Sim_Stat = ManRdfCavityModeDialog(FALSE, Win.Parent_Hwnd);
  if (Rdf.Child_Stat && !Rdf.Cavity_Sim_Stat) CavityWindow(FALSE);
  // The sequence child window [s][0] is closed along with the dialog, and sequence mode goes off.
  Win.Child_Stat[s][0] = Lsf.RdfSeqFit_Stat = ShellChildWindowOpenClose(FALSE, s, 0);
  Lsf.RdfDialog_Stat[s] = LsfRdfDialog(s, FALSE, Win.Parent_Hwnd);
  // The control panel is refreshed so that it shows that this dialog has closed.
  if (Sim.Control_Stat) FitRefresh(Sim.Control_Hwnd);
}

INT_PTR Command(HWND dlg, short s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_RD_MODECALC:
      if (code == BN_CLICKED) ModeCalc(dlg);
      return TRUE;
    case IDC_FIT_SEQFIT:
      if (code == BN_CLICKED) SequenceFitToggle(dlg, s);
      return TRUE;
    case IDC_FIT_SEG_SZ:
    case IDC_FIT_SEQ_SZ:
    case IDC_FIT_LO_LIM:
    case IDC_FIT_HI_LIM:
      if (code == EN_KILLFOCUS) TakeSizes(dlg, s);
      return TRUE;
    case IDC_RD_VAR_AMP:
    case IDC_RD_VAR_RATE:
    case IDC_RD_VAR_OFS:
    case IDC_RD_AMPTRIG:
    case IDC_RD_INITZERO:
      // Boxes are refused whenever the fit runs, because a click always changes the box's state.
      if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kRefused)) return TRUE;
      TakeOver(dlg, s, id);
      return TRUE;
    case IDC_RD_HORZSTP:
    case IDC_RD_AMP:
    case IDC_RD_RATE:
    case IDC_RD_OFS:
    case IDC_RD_AMPTRIG_LVL:
    case IDC_RD_INITZERO_PTS:
      if (code != EN_KILLFOCUS) return TRUE;
      // An edited field is refused while the fit runs. An unedited field goes on to TakeOver,
      // which during a run reads only the run control.
      if (DlgTakeModified(dlg, id) && FitRefuseWhileRunning(dlg, s, kRefused)) return TRUE;
      TakeOver(dlg, s, id);
      return TRUE;
    case IDC_FIT_UPD:
    case IDC_FIT_CRIT:
    case IDC_FIT_CYC:
      // The run control fields are taken even while the fit runs.
      if (code == EN_KILLFOCUS) TakeOver(dlg, s, id);
      return TRUE;
    case IDC_FIT_ABORT:
    case IDC_FIT_RUN:
      if (code == BN_CLICKED) TakeOver(dlg, s, id);
      return TRUE;
    case IDCANCEL:
      Close(s);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL LsfRdfDialog(short sim_set, BOOL show_stat, HWND hwnd) { return FitDialogShow(&rdf_kind, sim_set, show_stat, hwnd); }

INT_PTR LsfRdfProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM) {
  const short s = FitDialogSet(&rdf_kind, hwndDlg);
  // Messages that arrive before the set's handle is stored, such as those sent during creation,
  // are not handled.
  if (s < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Refresh(hwndDlg, s);
      return TRUE;
    case WM_COMMAND:
      return Command(hwndDlg, s, wParam);
  }
  return FALSE;
}
