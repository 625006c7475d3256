// The Voigt fit dialog 1401 of a simulation set: which parameters vary, their
// values and deviations, the run settings, RUN and ABORT, the sequence fit
// with its child plot window, and the line selection of the main plot.
//
// While the set's fit runs, the dialog takes over only the run control (CYC,
// UPD, CRIT) and refuses every other change with a message: the worker reads
// the rest of what the dialog would write, and reallocates nothing for it.
#include <atomic>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/gui/fit_dialog_common.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

// The dialog's kind record, passed to FitDialogShow and FitVoigtDialogEntry. It holds the resource
// id, the procedure, the Lsf slot for the window handle and the text shown when creation fails.
FITDIALOGKIND voigt_kind = {IDD_LSF_VOIGT, LsfVoigtProc, Lsf.VoigtDialog_Hwnd, 9, L"FAILED TO CREATE LSF VOIGT DIALOG",
                            FALSE, {}};

// Refusal texts while the set's fit runs. kStatRefused is for a parameter check box click,
// kValueRefused for an edited value field or SEL, and kPrmRefused for every other refused change.
const TCHAR kStatRefused[] = L"STAT NOT MODIFIED\n\nSTOP NLLSF FIRST";
const TCHAR kValueRefused[] = L"STAT | PARAMETERS NOT MODIFIED\n\nSTOP NLLSF FIRST";
const TCHAR kPrmRefused[] = L"PARAMETERS NOT MODIFIED\n\nSTOP NLLSF FIRST";

// A global parameter row: flag, value and deviation with the value's format.
struct GlobalRow {
  // Offset added to IDC_LV_STAT, IDC_LV_VALUE and IDC_LV_SD to reach the row's check box, value
  // field and deviation field.
  int row;
  // Points into Lsf's vary flags, so writing through it changes the fit setup directly.
  BOOL *flag;
  // Points into Sim's parameter storage; TakeAllFields writes the typed value straight through it.
  double *value;
  float *sd;
  // Format for the value only; ShowRow always shows the deviation as %.3e.
  const TCHAR *fmt;
};

// Fills rows with the twelve global rows of set s. Refresh and TakeAllFields share this one table,
// so showing and taking cannot drift apart. The sine rows point at element 0 of their arrays. The
// temperature rows T1, TS and WT map to slots 0, 3 and 2, leaving slot 1 to be derived. The caller
// must pass room for 12, and the return is always 12.
int GlobalRows(short s, GlobalRow rows[12]) {
  const GlobalRow table[12] = {
      {LV_ROW_SLP, &Lsf.Slp_Stat[s], &Sim.Dsp_Slope[s], &Lsf.Slp_SD[s], L"%.8le"},
      {LV_ROW_OFS, &Lsf.Ofs_Stat[s], &Sim.Dsp_OffSet[s], &Lsf.Ofs_SD[s], L"%.8le"},
      {LV_ROW_SCL, &Lsf.Scl_Stat[s], &Sim.Dsp_Scalar[s], &Lsf.Scl_SD[s], L"%.8le"},
      {LV_ROW_AMP, &Lsf.SineAmp_Stat[s], &Sim.Dsp_SineAmp[s][0], &Lsf.SineAmp_SD[s], L"%lf"},
      {LV_ROW_PER, &Lsf.SinePer_Stat[s], &Sim.Dsp_SinePeriod_Beg[s][0], &Lsf.SinePer_SD[s], L"%lf"},
      {LV_ROW_PHA, &Lsf.SinePha_Stat[s], &Sim.Dsp_SinePhase[s][0], &Lsf.SinePha_SD[s], L"%lf"},
      {LV_ROW_T1, &Lsf.RTemp_Stat[s][0], &Sim.FI_RTemp[s][0], &Lsf.RTemp_SD[s][0], L"%.8le"},
      {LV_ROW_TS, &Lsf.RTemp_Stat[s][3], &Sim.FI_RTemp[s][3], &Lsf.RTemp_SD[s][3], L"%.8le"},
      {LV_ROW_WT, &Lsf.RTemp_Stat[s][2], &Sim.FI_RTemp[s][2], &Lsf.RTemp_SD[s][2], L"%.8le"},
      {LV_ROW_PCA, &Lsf.TDM_Stat[s][0], &Sim.FI_TDM_Pc[s][0], &Lsf.TDM_SD[s][0], L"%lf"},
      {LV_ROW_PCB, &Lsf.TDM_Stat[s][1], &Sim.FI_TDM_Pc[s][1], &Lsf.TDM_SD[s][1], L"%lf"},
      {LV_ROW_PCC, &Lsf.TDM_Stat[s][2], &Sim.FI_TDM_Pc[s][2], &Lsf.TDM_SD[s][2], L"%lf"},
  };
  // The table is built on each call because its pointers depend on s.
  for (int k = 0; k < 12; k++) rows[k] = table[k];
  return 12;
}

// The per-line rows show and take the selected line's values only while
// its lines are not being edited by hand or a line of the list is chosen.
BOOL LineRowsOpen(short s) { return !Sim.VXS_Edit_Stat[s] || Sim.FI_QN_List_Sel[s] != 0; }

// Gives -1 for a stale selection, for example Ln_Sel 7 after the set shrank to 5 lines, so no line
// rows are shown or taken.
LONG SelectedLine(short s) {
  LONG i = Lsf.Ln_Sel[s];
  return (i >= 0 && i < Sim.FI_Lines[s]) ? i : -1;
}

// Factor between a line's intensity and the value shown: its saved
// intensity while unity scalars are on (a line without one, or saved as 0, is
// shown as it is).
double ItnScale(short s, LONG i) {
  // Worked example with unity scalars on: saved 2e-20 and current 3e-20 show as 1.5, and typing 1
  // stores 2e-20 again. With the mode off the factor is 1.
  const double save = Lsf.ItnUnity_Stat[s] ? SimItnSaved(s, &Sim, i) : 0.0;
  return save != 0.0 ? save : 1.0;
}

// TakeLineRows subtracts the same amount that is added here, so a typed centre lands unshifted in
// FI_Sim_Erg.
double ShiftShown(short s) { return Lsf.CtrFrq_Stat[s] ? Lsf.CtrFrq_Shift[s] : 0.0; }

// The deviation field is forced read-only on every show, because deviations come from the fit and
// are never taken back.
void ShowRow(HWND dlg, int row, BOOL flag, const TCHAR *fmt, double value, double sd) {
  DlgShowCheck(dlg, IDC_LV_STAT + row, flag);
  FitShow(dlg, IDC_LV_VALUE + row, fmt, value);
  FitShow(dlg, IDC_LV_SD + row, L"%.3e", sd);
  FitReadOnly(dlg, IDC_LV_SD + row, TRUE);
}

// Each line owns five consecutive flag and deviation slots, hence the 5 * i stride; slots 0 to 3
// are intensity, centre, Gaussian and Lorentzian width. The intensity deviation is divided by the
// same factor as the intensity. When the rows are closed or no line is valid, the fields keep
// their earlier contents.
void ShowLineRows(HWND dlg, short s) {
  const LONG i = SelectedLine(s);
  if (!LineRowsOpen(s) || i < 0) return;
  const BOOL *flag = Sim.FI_LS_VarStat[s] + 5 * i;
  const float *sd = Sim.FI_LS_StdDev[s] + 5 * i;
  const double scale = ItnScale(s, i);
  ShowRow(dlg, LV_ROW_ITN, flag[0], L"%.8e", HtLineStrength(s, i) / scale, sd[0] / scale);
  ShowRow(dlg, LV_ROW_CTR, flag[1], L"%.8le", Sim.FI_Sim_Erg[s][i] + ShiftShown(s), sd[1]);
  if (Sim.FI_LS_IdvWidth_Stat[s]) {
    ShowRow(dlg, LV_ROW_GAU, flag[2], L"%.8e", Sim.FI_Gau_FWHM[s][i], sd[2]);
    ShowRow(dlg, LV_ROW_LOR, flag[3], L"%.8e", Sim.FI_Lor_FWHM[s][i], sd[3]);
  } else {
    // Without individual widths, the width rows show the set's shared widths, flags and
    // deviations.
    ShowRow(dlg, LV_ROW_GAU, Sim.LS_VarStat[s][2], L"%.8le", Sim.LS_Gau_FWHM[s], Sim.LS_StdDev[s][2]);
    ShowRow(dlg, LV_ROW_LOR, Sim.LS_VarStat[s][3], L"%.8le", Sim.LS_Lor_FWHM[s], Sim.LS_StdDev[s][3]);
  }
}

// Opens or closes the sine trackbar window so its state follows Sine_Active_Stat. It does nothing
// when no sine function is linked or the two states already agree.
void SineDialogFollows(short s) {
  if (FitLink.SimFuncSineDialog == nullptr) return;
  const BOOL want = Lsf.Sine_Active_Stat[s], shown = Sim.Sine_TrackBar_Stat[s];
  if (want == shown) return;
  Sim.Sine_TrackBar_Stat[s] = FitLink.SimFuncSineDialog(s, want, Win.Parent_Hwnd);
  if (Sim.Control_Stat) FitRefresh(Sim.Control_Hwnd);
}

// Writes every field from stored state on WM_INITDIALOG. It also normalises some modes before
// showing them.
void Refresh(HWND dlg, short s) {
  if (Debug.Func_Stat == 1) DebugPrint(3, L"LsfVoigtProc() - INITDIALOG", 0);
  DebugArea(106, L"SET=%hd LSF.LN_SEL=%ld SIM.FI_LINES=%ld VXS_EDIT_STAT=%ld FI_QN_LIST_SEL[ sim_set ]=%ld\n", s,
            (long)Lsf.Ln_Sel[s], (long)Sim.FI_Lines[s], (long)Sim.VXS_Edit_Stat[s], (long)Sim.FI_QN_List_Sel[s]);
  SetDlgItemText(dlg, IDC_FIT_BAR, L"");
  // Global TDM with all three TDM flags varying switches TDM mode on. TDM mode then clears the
  // scalar's vary flag.
  if (Sim.TDM_Global_Stat[s] && Lsf.TDM_Stat[s][0] && Lsf.TDM_Stat[s][1] && Lsf.TDM_Stat[s][2])
    Lsf.TDM_Active_Stat[s] = 1;
  if (Lsf.TDM_Active_Stat[s]) Lsf.Scl_Stat[s] = 0;
  DlgShowCheck(dlg, IDC_LV_ADDPRMS, Lsf.Voigt2Dialog_Stat[s]);
  DlgShowCheck(dlg, IDC_FIT_SEQFIT, Lsf.VoigtSeqFit_Stat);
  DlgShowCheck(dlg, IDC_LV_FUNC, Lsf.FuncWrt_Stat);
  DlgShowCheck(dlg, IDC_LV_LOG, Lsf.SeqLog_Stat[s]);
  DlgShowCheck(dlg, IDC_LV_ALL, Lsf.SetAll_Stat[s]);
  DlgShowCheck(dlg, IDC_LV_NRM, Lsf.ItnUnity_Stat[s]);
  DlgSpinnerFill(dlg, IDC_LV_EXPT, Win.Chn_Lbl_TList, Sim.Dsp_Assoc_Chn[s]);
  SendDlgItemMessage(dlg, IDC_LV_EXPT, LB_SETCURSEL, Sim.Dsp_Assoc_Chn[s], 0);
  FitShowLong(dlg, IDC_LV_SEL, Lsf.Ln_Sel[s]);
  FitShowLong(dlg, IDC_LV_LINES, Sim.FI_Lines[s]);
  FitReadOnly(dlg, IDC_LV_LINES, TRUE);
  // Temperature mode needs the set's ground state energies. Without them the mode is switched off,
  // with a warning naming the set and its file.
  if (Lsf.RTemp_Active_Stat[s] && !Sim.RTemp_Global_Stat[s]) {
    Lsf.RTemp_Active_Stat[s] = 0;
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nGROUND STATE ENERGIES NOT CALC", Sim.Chn_Lbl_TList[s],
                 Sim.Dsp_TFlnm[s]);
  }
  GlobalRow rows[12];
  for (int k = 0, n = GlobalRows(s, rows); k < n; k++)
    ShowRow(dlg, rows[k].row, *rows[k].flag, rows[k].fmt, *rows[k].value, *rows[k].sd);
  DlgShowCheck(dlg, IDC_LV_SINE_STAT, Lsf.Sine_Active_Stat[s]);
  DlgShowCheck(dlg, IDC_LV_TEMP_STAT, Lsf.RTemp_Active_Stat[s]);
  DlgShowCheck(dlg, IDC_LV_TDM_STAT, Lsf.TDM_Active_Stat[s]);
  ShowRow(dlg, LV_ROW_SHIFT, Lsf.CtrFrq_Stat[s], L"%.8e", Lsf.CtrFrq_Shift[s], Lsf.CtrFrq_Shift_SD[s]);
  FitShow(dlg, IDC_LV_DEVSCL, L"%.1f", Lsf.NumDev_HScl[s]);
  // Each group's value fields are editable only while that group's mode is on; its check boxes
  // stay clickable.
  for (int r = LV_ROW_AMP; r <= LV_ROW_PHA; r++) FitReadOnly(dlg, IDC_LV_VALUE + r, !Lsf.Sine_Active_Stat[s]);
  for (int r = LV_ROW_T1; r <= LV_ROW_WT; r++) FitReadOnly(dlg, IDC_LV_VALUE + r, !Lsf.RTemp_Active_Stat[s]);
  for (int r = LV_ROW_PCA; r <= LV_ROW_PCC; r++) FitReadOnly(dlg, IDC_LV_VALUE + r, !Lsf.TDM_Active_Stat[s]);
  const BOOL any_tdm = Lsf.TDM_Stat[s][0] || Lsf.TDM_Stat[s][1] || Lsf.TDM_Stat[s][2];
  // The scalar value is locked only while TDM mode is on and at least one TDM flag varies.
  FitReadOnly(dlg, IDC_LV_VALUE + LV_ROW_SCL, Lsf.TDM_Active_Stat[s] && any_tdm);
  ShowLineRows(dlg, s);
  SineDialogFollows(s);
  FitShowLong(dlg, IDC_FIT_SEG_SZ, Lsf.Seg_Pts);
  FitShowLong(dlg, IDC_FIT_SEQ_SZ, Lsf.Seq_Sz);
  FitShowLong(dlg, IDC_FIT_LO_LIM, Win.Mark_LAry[0][0]);
  FitShowLong(dlg, IDC_FIT_HI_LIM, Win.Mark_LAry[0][1]);
  FitShow(dlg, IDC_LV_SIGMA, L"%.3le", Lsf.Sig_All[s]);
  FitShow(dlg, IDC_FIT_CHISQ, L"%.3le", Lsf.Chi_Sq[s][0]);
  FitShow(dlg, IDC_FIT_DELTA, L"%.1le", Lsf.Chi_Sq_Del[s][0]);
  FitReadOnly(dlg, IDC_FIT_CHISQ, TRUE);
  FitReadOnly(dlg, IDC_FIT_DELTA, TRUE);
  // Run control fields are filled only while no fit runs, so during a run they keep what the user
  // typed for FitTakeRunControl.
  if (!FitRunStat(s)) {
    FitShowLong(dlg, IDC_FIT_UPD, Lsf.SeqCyc_Upd);
    FitShow(dlg, IDC_FIT_CRIT, L"%.3le", Lsf.Chi_Sq_Limit);
    FitShowLong(dlg, IDC_FIT_CYC, Lsf.Tot_Cycs);
  }
  if (Debug.Func_Stat == 1) DebugPrint(3, L"LsfVoigtProc() - INITDIALOG", 1);
}

// Takes the selected line's rows under the same conditions as ShowLineRows. origin is the id of
// the control that started the take-over. The flags and widths are read whatever the origin.
void TakeLineRows(HWND dlg, short s, int origin) {
  const LONG i = SelectedLine(s);
  if (!LineRowsOpen(s) || i < 0) return;
  BOOL *flag = Sim.FI_LS_VarStat[s] + 5 * i;
  flag[0] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_ITN);
  // The intensity is taken only when the user typed it: read back from its
  // shown digits it would replace a HITRAN line's exact strength by their
  // rounding (a weak line's by 0). A typed value, 0 included, sets both.
  double itn;
  if (origin == IDC_LV_VALUE + LV_ROW_ITN && DlgReadDouble(dlg, IDC_LV_VALUE + LV_ROW_ITN, &itn))
    SimSetLineItn(s, i, itn * ItnScale(s, i));
  flag[1] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_CTR);
  // The centre is shown shifted: taken only from an edited field, as
  // subtracting the shift again could change the line's last bit.
  double ctr;
  if (!DlgFieldUnedited(dlg, IDC_LV_VALUE + LV_ROW_CTR) && DlgReadDouble(dlg, IDC_LV_VALUE + LV_ROW_CTR, &ctr))
    Sim.FI_Sim_Erg[s][i] = ctr - ShiftShown(s);
  if (Sim.FI_LS_IdvWidth_Stat[s]) {
    flag[2] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_GAU);
    DlgReadFloat(dlg, IDC_LV_VALUE + LV_ROW_GAU, &Sim.FI_Gau_FWHM[s][i]);
    flag[3] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_LOR);
    DlgReadFloat(dlg, IDC_LV_VALUE + LV_ROW_LOR, &Sim.FI_Lor_FWHM[s][i]);
  } else {
    Sim.LS_VarStat[s][2] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_GAU);
    DlgReadDouble(dlg, IDC_LV_VALUE + LV_ROW_GAU, &Sim.LS_Gau_FWHM[s]);
    Sim.LS_VarStat[s][3] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_LOR);
    DlgReadDouble(dlg, IDC_LV_VALUE + LV_ROW_LOR, &Sim.LS_Lor_FWHM[s]);
  }
  // The row number k doubles as the flag slot. With SET ALL on and a line row's check box as
  // origin, that flag is copied to every line; clicking the centre box copies slot 1 to all lines
  // of the set.
  const int k = origin - IDC_LV_STAT;
  if (Lsf.SetAll_Stat[s] && k >= LV_ROW_ITN && k <= LV_ROW_LOR)
    for (LONG l = 0; l < Sim.FI_Lines[s]; l++) Sim.FI_LS_VarStat[s][5 * l + k] = flag[k];
}

void TakeAllFields(HWND dlg, short s, int origin) {
  Lsf.SetAll_Stat[s] = DlgReadCheck(dlg, IDC_LV_ALL);
  TakeLineRows(dlg, s, origin);
  LONG sel = Lsf.Ln_Sel[s];
  DlgReadLong(dlg, IDC_LV_SEL, &sel);
  Lsf.Ln_Sel[s] = (sel < 0 || sel >= Sim.FI_Lines[s]) ? 0 : sel;
  GlobalRow rows[12];
  for (int k = 0, n = GlobalRows(s, rows); k < n; k++) {
    *rows[k].flag = DlgReadCheck(dlg, IDC_LV_STAT + rows[k].row);
    DlgReadDouble(dlg, IDC_LV_VALUE + rows[k].row, rows[k].value);
  }
  Lsf.Sine_Active_Stat[s] = DlgReadCheck(dlg, IDC_LV_SINE_STAT);
  Lsf.RTemp_Active_Stat[s] = DlgReadCheck(dlg, IDC_LV_TEMP_STAT);
  // Slot 1 is no row; it is kept as the product of slots 3 and 0 after both are read, for example
  // 2.0 and 300 give 600.
  Sim.FI_RTemp[s][1] = Sim.FI_RTemp[s][3] * Sim.FI_RTemp[s][0];
  Lsf.TDM_Active_Stat[s] = DlgReadCheck(dlg, IDC_LV_TDM_STAT);
  Lsf.CtrFrq_Stat[s] = DlgReadCheck(dlg, IDC_LV_STAT + LV_ROW_SHIFT);
  DlgReadFloat(dlg, IDC_LV_VALUE + LV_ROW_SHIFT, &Lsf.CtrFrq_Shift[s]);
  DlgReadFloat(dlg, IDC_LV_DEVSCL, &Lsf.NumDev_HScl[s]);
  // Run control is taken last, by the same call used while a fit runs.
  FitTakeRunControl(dlg);
}

// Makes s the active set and switches to line selection. It then passes the 'j' key to the main
// window through the shell link, when one is linked, and repaints the main plot.
void SelectLine(short s, LPARAM lParam) {
  Sim.Act_ChnNo = s;
  Quad.QN_Sel_Stat[s] = FALSE;
  Sim.FI_QN_Sel_Stat[s] = TRUE;
  Sim.FI_CD_Sel_Stat[s] = FALSE;
  if (ShellLink.CaseKeyChar) ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)L'j', lParam);
  FitRepaintMain(L"CB2_88P");
}

// Refreshes whichever of the set's temperature, TDM and SOS trackbars are open, since they show
// parameters just taken.
void RefreshTrackbars(short s) {
  if (Sim.Temp_TrackBar_Stat[s]) FitRefresh(Sim.Temp_TrackBar_Hwnd[s]);
  if (Sim.TDM_TrackBar_Stat[s]) FitRefresh(Sim.TDM_TrackBar_Hwnd[s]);
  if (Sim.SOS_TrackBar_Stat[s]) FitRefresh(Sim.SOS_TrackBar_Hwnd[s]);
}

// The take-over shared by the parameter boxes and fields, SEL, the run
// control fields, ABORT and RUN.
void TakeOver(HWND dlg, short s, int origin, LPARAM lParam) {
  // During a run only the run control is taken; otherwise every field is. Origin-specific actions
  // follow. A RUN that fails to start returns before any refresh. Shift edits repaint the main
  // plot because every shown centre moves.
  if (FitRunStat(s))
    FitTakeRunControl(dlg);
  else
    TakeAllFields(dlg, s, origin);
  if (origin == IDC_LV_SEL) SelectLine(s, lParam);
  if (origin == IDC_FIT_ABORT) FitDialogAbort(s, Lsf.VoigtSeqFit_Stat);
  if (origin == IDC_FIT_RUN && !FitDialogRun(s, VoigtNLLsfThreadFork)) return;
  FitRefresh(dlg);
  RefreshTrackbars(s);
  if (origin == IDC_LV_STAT + LV_ROW_SHIFT || origin == IDC_LV_VALUE + LV_ROW_SHIFT) FitRepaintMain(L"CB2_88P");
}

// Lists the check boxes handled through TakeOver. The range tests depend on the row order ITN to
// LOR and SLP to PCC.
BOOL IsRowCheck(int id) {
  const int r = id - IDC_LV_STAT;
  return (r >= LV_ROW_ITN && r <= LV_ROW_LOR) || (r >= LV_ROW_SLP && r <= LV_ROW_PCC) || r == LV_ROW_SHIFT ||
         id == IDC_LV_SINE_STAT || id == IDC_LV_TEMP_STAT || id == IDC_LV_TDM_STAT || id == IDC_LV_ALL;
}

// When FitSequenceBegin fails, nothing changes. The child window gets its 600,0 position and
// 350x700 size only on its first open; later opens keep where the user put it. Closing copies the
// child's markers back into the main plot's limits.
void SequenceFitToggle(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kPrmRefused)) return;
  const short c = FitWinSet(s);
  if (!Lsf.VoigtSeqFit_Stat) {
    if (!FitSequenceBegin(s, c, c, 1, 5, L"VOIGT")) return;
    Lsf.VoigtSeqFit_Stat = TRUE;
    Lsf.VoigtSeqFit_Stat = Win.Child_Stat[c][1] = ShellChildWindowOpenClose(TRUE, c, 1);
    if (Win.Child_Stat[c][1] && !Win.ChildInitPos_Stat[c][1]) {
      SetWindowPos(Win.Child_Hwnd[c][1], nullptr, 600, 0, 350, 700, SWP_NOZORDER);
      Win.ChildInitPos_Stat[c][1] = 1;
    }
  } else {
    Cnl.C_Child_BinDsp_Stat[c][1] = 0;
    Lsf.VoigtSeqFit_Stat = Win.Child_Stat[c][1] = ShellChildWindowOpenClose(FALSE, c, 1);
    Win.Mark_LAry[0][0] = Win.Child_Mark_LAry[c][1][0];
    Win.Mark_LAry[0][1] = Win.Child_Mark_LAry[c][1][1];
  }
  FitRepaintMain(L"CB2_78P");
}

// Asks a system-modal question over the parent window. Cancel equals neither IDYES nor IDNO, so
// the callers treat it as YES when turning on and as NO when turning off.
int AskYesNoCancel(const TCHAR *text) {
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}

// The saved intensities hold each line's intensity as the set held it (a
// HITRAN set's exact strength), and the restore gives it back to every line
// whose intensity changed since (the lines a fit or an edit touched), and to
// no other: a line added since has no saved intensity and keeps its own.
void UnityScalars(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kPrmRefused)) return;
  const TCHAR *err = L"LsfVoigtProc()/FI_Sim_ItnSave\n\nCORE ALLOCATION ERROR";
  // Turning on saves every intensity when no copy exists yet; otherwise it asks whether to keep
  // the old copy. A failed allocation leaves the mode as it was.
  if (!Lsf.ItnUnity_Stat[s]) {
    BOOL copy = TRUE;
    if (Sim.FI_Sim_ItnSave[s] != nullptr)
      copy = AskYesNoCancel(L"KEEP ORIGINAL INTENSITIES [YES] | COPY CURRENT INTENSITIES TO GIVE UNITY SCALARS [NO]?") ==
             IDNO;
    if (!(copy ? SimItnSaveAll(s, &Sim) : SimItnSaveResize(s, &Sim))) {
      ShellMessage(L"Error", L"%ls", err);
      return;
    }
    Lsf.ItnUnity_Stat[s] = 1;
  } else {
    // The saved copy is resized before any restore, so lines added since have a slot.
    if (!SimItnSaveResize(s, &Sim)) {
      ShellMessage(L"Error", L"%ls", err);
      return;
    }
    if (AskYesNoCancel(L"RESTORE ORIGINAL INTENSITIES [YES] | SHOW (FIT) INTENSITIES [NO]?") == IDYES)
      SimItnRestore(s, &Sim);
    Lsf.ItnUnity_Stat[s] = 0;
  }
  FitRefresh(dlg);
}

void TakeSizes(HWND dlg, short s) {
  static const int ids[5] = {IDC_LV_SIGMA, IDC_FIT_SEQ_SZ, IDC_FIT_SEG_SZ, IDC_FIT_LO_LIM, IDC_FIT_HI_LIM};
  // Acts only when one of the five fields was marked modified. It then refuses during a run.
  if (!FitTakeMarks(dlg, ids, 5)) return;
  if (FitRefuseWhileRunning(dlg, s, kPrmRefused)) return;
  DlgReadDouble(dlg, IDC_LV_SIGMA, &Lsf.Sig_All[s]);
  DlgReadLong(dlg, IDC_FIT_SEQ_SZ, &Lsf.Seq_Sz);
  DlgReadLong(dlg, IDC_FIT_SEG_SZ, &Lsf.Seg_Pts);
  DlgReadLong(dlg, IDC_FIT_LO_LIM, &Win.Mark_LAry[0][0]);
  DlgReadLong(dlg, IDC_FIT_HI_LIM, &Win.Mark_LAry[0][1]);
}

// Closing also closes the sequence-fit child and the additional parameters dialog. Each status
// keeps the state its call returns.
void Close(short s) {
  const short c = FitWinSet(s);
  Lsf.VoigtSeqFit_Stat = Win.Child_Stat[c][1] = ShellChildWindowOpenClose(FALSE, c, 1);
  Lsf.VoigtDialog_Stat[s] = LsfVoigtDialog(s, FALSE, Win.Parent_Hwnd);
  if (Lsf.Voigt2Dialog_Stat[s]) Lsf.Voigt2Dialog_Stat[s] = LsfVoigt2Dialog(s, FALSE, Win.Parent_Hwnd);
  if (Sim.Control_Stat) FitRefresh(Sim.Control_Hwnd);
}

// Check boxes act on a click. Value fields and SEL act on losing focus, and only when modified, so
// tabbing through fields rewrites nothing. Unhandled ids return FALSE.
INT_PTR Command(HWND dlg, short s, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (IsRowCheck(id)) {
    if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kStatRefused)) return TRUE;
    TakeOver(dlg, s, id, lParam);
    return TRUE;
  }
  if (id == IDC_LV_SEL || (id >= IDC_LV_VALUE && id <= IDC_LV_VALUE + LV_ROW_SHIFT)) {
    if (code != EN_KILLFOCUS || !DlgTakeModified(dlg, id)) return TRUE;
    if (FitRefuseWhileRunning(dlg, s, kValueRefused)) return TRUE;
    TakeOver(dlg, s, id, lParam);
    return TRUE;
  }
  switch (id) {
    case IDC_FIT_CYC:
    case IDC_FIT_UPD:
    case IDC_FIT_CRIT:
    case IDC_LV_DEVSCL: {
      static const int run_ids[3] = {IDC_FIT_CYC, IDC_FIT_UPD, IDC_FIT_CRIT};
      if (code != EN_KILLFOCUS) return TRUE;
      // Both calls run before the test, so neither modification mark is skipped. Only a deviation
      // scale edit is refused during a run, because the worker takes the run control itself.
      const BOOL dev = DlgTakeModified(dlg, IDC_LV_DEVSCL), run = FitTakeMarks(dlg, run_ids, 3);
      if (!dev && !run) return TRUE;
      if (dev && FitRefuseWhileRunning(dlg, s, kPrmRefused)) return TRUE;
      TakeOver(dlg, s, id, lParam);
      return TRUE;
    }
    case IDC_FIT_ABORT:
    case IDC_FIT_RUN:
      if (code == BN_CLICKED) TakeOver(dlg, s, id, lParam);
      return TRUE;
    case IDC_FIT_SEQFIT:
      if (code == BN_CLICKED) SequenceFitToggle(dlg, s);
      return TRUE;
    case IDC_LV_LOG:
    case IDC_LV_FUNC:
      if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kPrmRefused)) return TRUE;
      if (id == IDC_LV_LOG)
        Lsf.SeqLog_Stat[s] = !Lsf.SeqLog_Stat[s];
      else
        Lsf.FuncWrt_Stat = !Lsf.FuncWrt_Stat;
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV_NRM:
      if (code == BN_CLICKED) UnityScalars(dlg, s);
      return TRUE;
    case IDC_LV_EXPT:
      if (code != LBN_SELCHANGE || FitRefuseWhileRunning(dlg, s, kPrmRefused)) return TRUE;
      Sim.Dsp_Assoc_Chn[s] = (short)DlgSpinnerValue(dlg, IDC_LV_EXPT);
      FitRefresh(dlg);
      FitRepaintMain(L"CB2_85P");
      return TRUE;
    case IDC_LV_SIGMA:
    case IDC_FIT_SEQ_SZ:
    case IDC_FIT_SEG_SZ:
    case IDC_FIT_LO_LIM:
    case IDC_FIT_HI_LIM:
      if (code == EN_KILLFOCUS) TakeSizes(dlg, s);
      return TRUE;
    case IDC_LV_ADDPRMS:
      if (code != BN_CLICKED) return TRUE;
      // Shows or hides the additional parameters dialog as the box says, keeping the state it
      // returns.
      Lsf.Voigt2Dialog_Stat[s] = LsfVoigt2Dialog(s, DlgReadCheck(dlg, IDC_LV_ADDPRMS), Win.Parent_Hwnd);
      FitRepaintMain(L"CB2_86P");
      return TRUE;
    case IDC_FIT_VXS:
      if (code != BN_CLICKED) return TRUE;
      // Without a linked file picker, a not-available message is shown instead.
      if (FilePickerLink.SimFIWriteWin95)
        FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 2, s);
      else
        FitNotAvailable(L"VXS FILE DIALOG");
      return TRUE;
    case IDCANCEL:
      Close(s);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// Shows or hides set sim_set's dialog through the shared helper; Close stores its result as the
// dialog's state.
BOOL LsfVoigtDialog(short sim_set, BOOL show_stat, HWND hwnd) { return FitDialogShow(&voigt_kind, sim_set, show_stat, hwnd); }

INT_PTR LsfVoigtProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  short s;
  INT_PTR result;
  // The shared entry handles common messages and yields the set. When it returns FALSE, the
  // message is finished and its result is returned as is.
  if (!FitVoigtDialogEntry(&voigt_kind, hwndDlg, message, lParam, &s, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Refresh(hwndDlg, s);
      return TRUE;
    case WM_COMMAND:
      return Command(hwndDlg, s, wParam, lParam);
  }
  return FALSE;
}
