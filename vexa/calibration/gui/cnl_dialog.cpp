// Dialog 112 "CALIBRATION, NORMALIZATION & LINEARIZATION DIALOG": markers
// from a ramp or marker trace (peak and step finding, marker statistics, the
// ASCII child plot), the normalization N = Vm (S - Vs) / (P - Vp) and its
// power fit, the saturation fit and correction, and the marker-spline
// linearization, for processing set 0 and child window [0][0].
//
// A trigger (a field left, a box or button clicked) takes over every field
// the user changed, runs its tool and refreshes the dialog by sending it
// WM_INITDIALOG.
#include <cwchar>
#include <vector>

#include "platform/controls.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/gui/cal_dialog_util.h"
#include "vexa/calibration/gui/calibration_dialogs.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/calibration/marker_files.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/peak_find.h"
#include "vexa/calibration/power_norm.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"
#include "vexa/resources/dialog_fields.h"

namespace {

// Pass size_id 0 for a name that has no size field; otherwise the point count that CalFilePoints
// reports for the named file is shown next to it.
void ShowName(HWND dlg, int name_id, int size_id, const TCHAR *name) {
  DlgShowText(dlg, name_id, name);
  if (size_id) DlgShowLong(dlg, size_id, CalFilePoints(name));
}

void FillCalibration(HWND dlg) {
  ShowName(dlg, IDC_CNL_MKFLNM, IDC_CNL_MKSIZE, Cnl.C_MkFlnm);
  DlgShowLong(dlg, IDC_CNL_AVEPTS, Cnl.C_Ave_Pts);
  DlgShowDoubleAs(dlg, IDC_CNL_CUTSCALAR, L"%lf", Cnl.C_Cut_ValScalar);
  // The two cut modes exclude each other. With min/max scaling on, min-only is cleared in the
  // record itself before both boxes are drawn, so the dialog never shows both checked.
  if (Cnl.C_CutMinMax_Stat) Cnl.C_CutMinOnly_Stat = 0;
  DlgShowCheck(dlg, IDC_CNL_INV, Cnl.C_NegPeak_Stat);
  DlgShowCheck(dlg, IDC_CNL_FLOATMIN, Cnl.C_CutMinOnly_Stat);
  DlgShowCheck(dlg, IDC_CNL_SCALEDIFF, Cnl.C_CutMinMax_Stat);
  DlgShowLong(dlg, IDC_CNL_AVEDIF, Cnl.C_Ave_Dif);
  DlgShowDoubleAs(dlg, IDC_CNL_RMSLIN, L"%lf", Cnl.C_RelLin_RMS);
  DlgShowCheck(dlg, IDC_CNL_TTL, Cnl.C_TTL_Stat);
  DlgShowDoubleAs(dlg, IDC_CNL_JUMPDIFF, L"%lf", Cnl.C_Jump_Diff);
  DlgShowLong(dlg, IDC_CNL_INTVPTS, Cnl.C_Intv_Pts);
  DlgShowLong(dlg, IDC_CNL_PTSFSR, Cnl.C_Pts_FSR);
  DlgShowCheck(dlg, IDC_CNL_ALLANVAR, Cnl.C_AllanVar_Stat);
  DlgShowCheck(dlg, IDC_CNL_LOGLOG, Cnl.C_LogLog_Stat);
  DlgShowCheck(dlg, IDC_CNL_DSP, Cnl.C_Child_AsciiDsp_Stat[0][0]);
  DlgShowText(dlg, IDC_CAL_POSFLNM, Cnl.C_PosFlnm);
  DlgShowDoubleAs(dlg, IDC_CNL_XSCALAR, L"%lf", Cnl.C_Child_Ascii_XScl);
  DlgShowLong(dlg, IDC_CNL_POINTS, Cnl.C_Tot_UPts[0][0]);
}

void FillNormalization(HWND dlg) {
  const short act = Win.Act_ChnNo;
  // Vm and Vp are seeded only while Vm is still 0 and the active channel is in 0..8. They come
  // from that channel's high and low averages: CW_HiAve 2.5 and CW_LoAve 0.1 give Vm 2.5 and Vp
  // 0.1. Once Vm is nonzero, later fills leave both alone, and Normalize refuses to run with Vm 0.
  if (act >= 0 && act < 9 && Cnl.N_Vm_Mult == 0.0f) {
    Cnl.N_Vm_Mult = (float)Win.CW_HiAve[act];
    Cnl.N_Vp_Ofs = (float)Win.CW_LoAve[act];
  }
  ShowName(dlg, IDC_CNL_NINFLNM, IDC_CNL_NINSIZE, Cnl.N_InFlnm);
  ShowName(dlg, IDC_CNL_NOUTFLNM, IDC_CNL_NOUTSIZE, Cnl.N_OutFlnm);
  ShowName(dlg, IDC_CNL_NNRMFLNM, IDC_CNL_NNRMSIZE, Cnl.N_NrmFlnm);
  DlgShowCheck(dlg, IDC_CNL_NINV, Cnl.N_PowNeg_Stat);
  // "%f" shows six decimals; a value shown this way is only read back when the user edits it, so
  // it is not truncated.
  DlgShowDoubleAs(dlg, IDC_CNL_NVM, L"%f", Cnl.N_Vm_Mult);
  DlgShowDoubleAs(dlg, IDC_CNL_NVP, L"%f", Cnl.N_Vp_Ofs);
  DlgShowDoubleAs(dlg, IDC_CNL_NVS, L"%f", Cnl.N_Vs_Ofs);
  DlgShowDoubleAs(dlg, IDC_CNL_NCUT, L"%f", Cnl.N_Vp_Thresh);
  DlgShowCheck(dlg, IDC_CNL_NPCOFS, Cnl.N_PcOfs_Stat);
  DlgShowCheck(dlg, IDC_CNL_NAC, Cnl.N_AC_Stat);
  DlgShowDoubleAs(dlg, IDC_CAL_FFTWIN, L"%f", Cnv.FFT_Win);
  DlgShowDoubleAs(dlg, IDC_CNL_NREJLV, L"%lf", Cnl.N_LsfRejLv);
}

void FillSaturationAndLinearization(HWND dlg) {
  DlgShowText(dlg, IDC_CNL_SSIGFLNM, Cnl.S_Fit_SigFlnm);
  DlgShowText(dlg, IDC_CNL_SPOWFLNM, Cnl.S_Fit_PowFlnm);
  // One table drives the nine fit and correction values, all shown with %lf. The three SD fields
  // are only shown; ReadAll takes back only alpha, M and B of the fit and of the correction.
  const struct {
    int id;
    double v;
  } values[] = {{IDC_CNL_SALPHA, Cnl.S_Fit_Alpha},   {IDC_CNL_SM, Cnl.S_Fit_M},      {IDC_CNL_SB, Cnl.S_Fit_B},
                {IDC_CNL_SALPHASD, Cnl.S_Fit_Alpha_SD}, {IDC_CNL_SMSD, Cnl.S_Fit_M_SD}, {IDC_CNL_SBSD, Cnl.S_Fit_B_SD},
                {IDC_CNL_SCALPHA, Cnl.S_Cor_Alpha},  {IDC_CNL_SCM, Cnl.S_Cor_M},     {IDC_CNL_SCB, Cnl.S_Cor_B}};
  for (const auto &v : values) DlgShowDoubleAs(dlg, v.id, L"%lf", v.v);
  DlgShowText(dlg, IDC_CNL_SCINFLNM, Cnl.S_Cor_InFlnm);
  DlgShowText(dlg, IDC_CNL_SCOUTFLNM, Cnl.S_Cor_OutFlnm);
  ShowName(dlg, IDC_CNL_LINFLNM, IDC_CNL_LINSIZE, Cnl.L_InFlnm);
  ShowName(dlg, IDC_CNL_LOUTFLNM, IDC_CNL_LOUTSIZE, Cnl.L_OutFlnm);
  DlgShowCheck(dlg, IDC_CNL_NEAR, Cnl.L_NearMk_Stat);
  DlgShowLong(dlg, IDC_CNL_INIT, Cnl.L_Init_Mk);
  DlgShowLong(dlg, IDC_CNL_FINAL, Cnl.L_Fin_Mk);
  // A zero point count per FSR is raised to 1 before display because ReadAll divides the FSR by
  // it.
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  DlgShowLong(dlg, IDC_CNL_LPTSFSR, Dsp.Pts_FSR);
  // Ten significant digits for the FSR and ten decimals for step [3], so that an unedited round
  // trip keeps the step consistent with the FSR.
  DlgShowDoubleAs(dlg, IDC_CNL_FSR, L"%.10le", Dsp.Fsr);
  DlgShowDoubleAs(dlg, IDC_CNL_FRQSTP, L"%.10lf", Dsp.Frq_Stp[3]);
}

// Runs on every WM_INITDIALOG, including those that Refresh sends, so it must redraw everything
// from the records. It also stores the dialog handle in Cnl.Dialog_Hwnd, which Close clears.
void Fill(HWND dlg) {
  Cnl.Dialog_Hwnd = dlg;
  FillCalibration(dlg);
  FillNormalization(dlg);
  FillSaturationAndLinearization(dlg);
  DlgShowCheck(dlg, IDC_CAL_LIMIT, Cnv.Limit_Stat[0]);
  CalShowMarks(dlg);
}

// SendMessage is synchronous, so Fill has redrawn every field before Refresh returns.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// Read-back of every field the user changed and of the check boxes; the
// trigger decides how the step and the free spectral range follow each other.
void ReadAll(HWND dlg, int trigger) {
  // Every edit field is taken before any check box, and the mark fields come last among the edits.
  // Only changed fields overwrite members; check boxes are always read.
  CalTakeName(dlg, IDC_CNL_MKFLNM, Cnl.C_MkFlnm, L"MARKER FLNM");
  CalTakeLong(dlg, IDC_CNL_AVEPTS, &Cnl.C_Ave_Pts);
  CalTakeDouble(dlg, IDC_CNL_CUTSCALAR, &Cnl.C_Cut_ValScalar);
  CalTakeDouble(dlg, IDC_CNL_JUMPDIFF, &Cnl.C_Jump_Diff);
  CalTakeLong(dlg, IDC_CNL_INTVPTS, &Cnl.C_Intv_Pts);
  CalTakeLong(dlg, IDC_CNL_PTSFSR, &Cnl.C_Pts_FSR);
  // An edited X scale of 0 is stored as 1. An unchanged field keeps whatever the member held.
  if (CalTakeDouble(dlg, IDC_CNL_XSCALAR, &Cnl.C_Child_Ascii_XScl) && Cnl.C_Child_Ascii_XScl == 0.0)
    Cnl.C_Child_Ascii_XScl = 1.0;
  CalTakeName(dlg, IDC_CNL_NINFLNM, Cnl.N_InFlnm, L"IN FLNM (S[])");
  CalTakeName(dlg, IDC_CNL_NOUTFLNM, Cnl.N_OutFlnm, L"OUT FLNM (N[])");
  CalTakeName(dlg, IDC_CNL_NNRMFLNM, Cnl.N_NrmFlnm, L"NORM FLNM (P[])");
  CalTakeFloat(dlg, IDC_CNL_NVM, &Cnl.N_Vm_Mult);
  CalTakeFloat(dlg, IDC_CNL_NVP, &Cnl.N_Vp_Ofs);
  CalTakeFloat(dlg, IDC_CNL_NVS, &Cnl.N_Vs_Ofs);
  CalTakeFloat(dlg, IDC_CNL_NCUT, &Cnl.N_Vp_Thresh);
  CalTakeFloat(dlg, IDC_CAL_FFTWIN, &Cnv.FFT_Win);
  CalTakeDouble(dlg, IDC_CNL_NREJLV, &Cnl.N_LsfRejLv);
  CalTakeName(dlg, IDC_CNL_SSIGFLNM, Cnl.S_Fit_SigFlnm, L"SIG FLNM (S[])");
  CalTakeName(dlg, IDC_CNL_SPOWFLNM, Cnl.S_Fit_PowFlnm, L"POW FLNM (P[])");
  CalTakeDouble(dlg, IDC_CNL_SALPHA, &Cnl.S_Fit_Alpha);
  CalTakeDouble(dlg, IDC_CNL_SM, &Cnl.S_Fit_M);
  CalTakeDouble(dlg, IDC_CNL_SB, &Cnl.S_Fit_B);
  CalTakeName(dlg, IDC_CNL_SCINFLNM, Cnl.S_Cor_InFlnm, L"IN FLNM (S[])");
  CalTakeName(dlg, IDC_CNL_SCOUTFLNM, Cnl.S_Cor_OutFlnm, L"OUT FLNM (L[])");
  CalTakeDouble(dlg, IDC_CNL_SCALPHA, &Cnl.S_Cor_Alpha);
  CalTakeDouble(dlg, IDC_CNL_SCM, &Cnl.S_Cor_M);
  CalTakeDouble(dlg, IDC_CNL_SCB, &Cnl.S_Cor_B);
  CalTakeName(dlg, IDC_CNL_LINFLNM, Cnl.L_InFlnm, L"IN FLNM");
  CalTakeName(dlg, IDC_CNL_LOUTFLNM, Cnl.L_OutFlnm, L"OUT FLNM");
  CalTakeLong(dlg, IDC_CNL_INIT, &Cnl.L_Init_Mk);
  CalTakeLong(dlg, IDC_CNL_FINAL, &Cnl.L_Fin_Mk);
  CalTakeLong(dlg, IDC_CNL_LPTSFSR, &Dsp.Pts_FSR);
  CalTakeDouble(dlg, IDC_CNL_FSR, &Dsp.Fsr);
  // The step counts as typed only when the step field itself is the trigger and its value changed.
  // If another trigger fires while the step was also changed, the FSR still wins below.
  const bool step_typed = CalTakeDouble(dlg, IDC_CNL_FRQSTP, &Dsp.Frq_Stp[3]) && trigger == IDC_CNL_FRQSTP;
  CalTakeMarks(dlg);
  Cnl.C_NegPeak_Stat = DlgReadCheck(dlg, IDC_CNL_INV);
  Cnl.C_CutMinOnly_Stat = DlgReadCheck(dlg, IDC_CNL_FLOATMIN);
  Cnl.C_CutMinMax_Stat = DlgReadCheck(dlg, IDC_CNL_SCALEDIFF);
  Cnl.C_TTL_Stat = DlgReadCheck(dlg, IDC_CNL_TTL);
  Cnl.C_AllanVar_Stat = DlgReadCheck(dlg, IDC_CNL_ALLANVAR);
  Cnl.C_LogLog_Stat = DlgReadCheck(dlg, IDC_CNL_LOGLOG);
  Cnl.N_PowNeg_Stat = DlgReadCheck(dlg, IDC_CNL_NINV);
  Cnl.N_PcOfs_Stat = DlgReadCheck(dlg, IDC_CNL_NPCOFS);
  Cnl.N_AC_Stat = DlgReadCheck(dlg, IDC_CNL_NAC);
  Cnl.L_NearMk_Stat = DlgReadCheck(dlg, IDC_CNL_NEAR);
  Cnv.Limit_Stat[0] = DlgReadCheck(dlg, IDC_CAL_LIMIT);
  // This guard runs before the division, so an edited 0 becomes 1.
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  // Example: a typed step 0.5 with Pts_FSR 200 gives Fsr 100. Otherwise Fsr 100 with Pts_FSR 400
  // gives step 0.25.
  if (step_typed)
    Dsp.Fsr = Dsp.Frq_Stp[3] * Dsp.Pts_FSR;
  else
    Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  // Only the click that unchecks "near" resets the marker range to the full list, 0 to Mks_UPts.
  if (trigger == IDC_CNL_NEAR && !Cnl.L_NearMk_Stat) {
    Cnl.L_Init_Mk = 0;
    Cnl.L_Fin_Mk = (LONG)Cnl.Mks_UPts;
  }
  // The wait cursor is set at the end of every read-back. Command restores the arrow after the
  // tool runs; Close sets a cross instead.
  CalWaitCursor(TRUE);
}

// The data flag of child [0][0] is set even when that window is closed; only the repaint depends
// on it being open.
void ChildDataChanged(const TCHAR *tag) {
  Cnl.C_Child_DataUpd_Stat[0][0] = 1;
  if (Win.Child_Stat[0][0]) ShellWindowUpdate(tag, Win.Child_Hwnd[0][0], TRUE);
}

// The ASCII file name: a multi-column file is drawn as a curve; a position
// file becomes the markers (1-based, as the marker reader keeps them).
void AsciiName(HWND dlg) {
  // Nothing happens unless the name was changed and read.
  if (!CalTakeName(dlg, IDC_CAL_POSFLNM, Cnl.C_PosFlnm, L"ASCII FLNM")) return;
  // Markers are loaded only while the child shows neither ASCII nor binary data; otherwise the new
  // name is just redrawn as a curve.
  if (!Cnl.C_Child_AsciiDsp_Stat[0][0] && !Cnl.C_Child_BinDsp_Stat[0][0]) {
    Cnl.MksLockIn_Stat = 0;
    // Its first line, of a regular file only (a FIFO would hold the
    // dialog, a device never end); the marker reader below names the file
    // when it cannot be read.
    CheckedInput in;
    FILE *fp = in.Open(Cnl.C_PosFlnm) ? in.Stream() : nullptr;
    if (fp != nullptr) {
      TCHAR line[500];
      long a;
      double b, c;
      // A first line holding a long and two doubles sets MksLockIn_Stat, and then no positions are
      // read.
      if (PlatformReadLine(fp, line, 500) >= 0 && swscanf(line, L"%ld%lf%lf", &a, &b, &c) == 3) Cnl.MksLockIn_Stat = 1;
    }
    if (!Cnl.MksLockIn_Stat) {
      CalArray<LONG> pos;
      ULONG n = 0;
      // If the read fails, both marker arrays are freed and the count is zeroed. The function
      // returns without flagging the child.
      if (!ManAsciiFileRead(Cnl.C_PosFlnm, 1, pos.Addr(), nullptr, nullptr, &n, TRUE)) {
        LFree1Dim(&Cnl.Mks_Pos);
        LFree1Dim(&Cnl.Mks_Dif);
        Cnl.Mks_UPts = 0;
        return;
      }
      // A leading 0 is dropped. Positions [0, 120, 250] become markers 120 and 250 with count 2.
      // An empty read gives skip 0 and count 0.
      const ULONG skip = n > 0 && pos[0] == 0 ? 1 : 0;
      CsMkSetPositions(pos.Get() + skip, n - skip);
    }
  }
  ChildDataChanged(L"CB_45C");
}

// The state the shell actually reached is stored and shown again, so a failed open unchecks the
// box.
void DspSwitch(HWND dlg) {
  const BOOL open = DlgReadCheck(dlg, IDC_CNL_DSP);
  Win.Child_Stat[0][0] = ShellChildWindowOpenClose(open, 0, 0);
  Cnl.C_Child_AsciiDsp_Stat[0][0] = Win.Child_Stat[0][0];
  DlgShowCheck(dlg, IDC_CNL_DSP, Cnl.C_Child_AsciiDsp_Stat[0][0]);
  ChildDataChanged(L"CB_45C");
}

void CreateLinearMarkers() {
  Cnl.C_Fl_Beg = 0;
  // Markers span from point 0 to the length of the linearized output file; a zero-length file
  // stops here, before CreateMarkerFile is called.
  Cnl.C_Fl_End = (LONG)CalFilePoints(Cnl.L_OutFlnm);
  if (Cnl.C_Fl_End == 0) {
    ShellMessage(L"Warning", L"MARKER FILE BASED ON LINEARIZED OUTPUT FILE [%ls] WITH ZERO LENGTH\n\nABORTING",
                 Cnl.L_OutFlnm);
  } else if (CreateMarkerFile()) {
    ShellMessage(L"Info", L"LINEAR MARKER FILE [%ls] CREATED", Cnl.C_PosFlnm);
  } else {
    ShellMessage(L"Warning", L"LINEAR MARKER FILE [%ls] NOT CREATED", Cnl.C_PosFlnm);
  }
}

void Normalize() {
  // Vm is the multiplier of N, so a zero Vm would zero every output.
  if (Cnl.N_Vm_Mult == 0.0f) {
    ShellMessage(L"Warning", L"REFERENCE VOLTAGE (Vm) ZERO\n\nABORTING");
    return;
  }
  if (!OSIFile(0, 0, OSI_NORMALIZE, Cnl.N_InFlnm, Cnl.N_OutFlnm, 0, FALSE, TRUE)) return;
  // After a successful run, the normalized output becomes the linearization input, and the
  // linearization output name is joined from it with "l".
  TStrCopy(Cnl.L_InFlnm, CAL_FLNM, Cnl.N_OutFlnm);
  CalNameJoin(Cnl.L_OutFlnm, Cnl.N_OutFlnm, L"l", L"NORMALIZE");
}

// The tool of a trigger that reads back first.
void RunTool(int id) {
  // RunTool always runs after ReadAll, so every tool sees the members the user just edited.
  switch (id) {
  case IDC_CNL_PEAKFIND:
    if (!PeakFindHWHM(0)) ShellMessage(L"Warning", L"PEAK FINDING PROCEDURE FAILED");
    // The marker file is read again even when peak finding failed.
    CsMkOpenRead(TRUE);
    break;
  case IDC_CNL_STPFIND:
    // With TTL on, TTL transitions (procedure 4) are tried first. Ramp jumps (procedure 0) run
    // when TTL is off or that attempt fails.
    if (!Cnl.C_TTL_Stat || !JumpPointFind(0, 4)) JumpPointFind(0, 0);
    break;
  case IDC_CNL_CREATE: CreateLinearMarkers(); break;
  case IDC_CNL_NORMALIZE: Normalize(); break;
  case IDC_CNL_LSF: {
    const BOOL lim = Cnv.Limit_Stat[0];
    // The fit is limited to the marks only while the limit of set 0 is on; otherwise 0 and 0 are
    // passed.
    LsfPowerNrm(0, Cnl.N_InFlnm, Cnl.N_NrmFlnm, lim ? Win.Mark_LAry[0][0] : 0, lim ? Win.Mark_LAry[0][1] : 0,
                Cnl.N_LsfRejLv);
    break;
  }
  case IDC_CNL_LINEARIZE:
    if (CsF2ISetup() == 1)
      ShellMessage(L"Info", L"IN FLNM [%ls] LINEARIZED TO [%ls]", Cnl.L_InFlnm, Cnl.L_OutFlnm);
    else
      ShellMessage(L"Warning", L"LINEARIZATION OF IN FLNM [%ls] FAILED", Cnl.L_InFlnm);
    break;
  case IDC_CNL_SATNFIT:
    if (OpsLinks.SatnNLLsfRun)
      OpsLinks.SatnNLLsfRun(FALSE);
    else
      OpsNotAvailable(L"SATN NLLSF\n\nSATURATION FIT");
    break;
  case IDC_CNL_SATNCORR: OSIFile(0, -1, OSI_SATNCORR, Cnl.S_Cor_InFlnm, Cnl.S_Cor_OutFlnm, 0, TRUE, TRUE); break;
  case IDC_CNL_ALLANVAR:
  case IDC_CNL_LOGLOG:
    if (Win.Child_Stat[0][0]) {
      // Allan variance forces the log-log display on, and this happens only while the child window
      // is open.
      if (Cnl.C_AllanVar_Stat) Cnl.C_LogLog_Stat = 1;
      ChildDataChanged(L"CB_45C");
    }
    break;
  default: break;
  }
  // After a tool that produces markers, the ASCII child is repainted when it is both shown and
  // open.
  if ((id == IDC_CNL_PEAKFIND || id == IDC_CNL_STPFIND || id == IDC_CNL_CREATE) && Cnl.C_Child_AsciiDsp_Stat[0][0] &&
      Win.Child_Stat[0][0])
    ShellWindowUpdate(L"CB_2C", Win.Child_Hwnd[0][0], TRUE);
}

// Fields that trigger the read-back when left.
bool IsTriggerEdit(int id) {
  // IDC_CAL_POSFLNM is left out because Command handles it separately. Edits not listed here, such
  // as the averaging points, are stored only at the next trigger or at OK.
  switch (id) {
  case IDC_CNL_MKFLNM: case IDC_CNL_XSCALAR: case IDC_CNL_LINFLNM: case IDC_CNL_LOUTFLNM: case IDC_CNL_FSR:
  case IDC_CNL_LPTSFSR: case IDC_CNL_FRQSTP: case IDC_CNL_NINFLNM: case IDC_CNL_NOUTFLNM: case IDC_CNL_NNRMFLNM:
  case IDC_CNL_NREJLV: case IDC_CNL_SSIGFLNM: case IDC_CNL_SPOWFLNM: case IDC_CNL_SALPHA: case IDC_CNL_SM:
  case IDC_CNL_SB: case IDC_CNL_SCINFLNM: case IDC_CNL_SCOUTFLNM: case IDC_CNL_SCALPHA: case IDC_CNL_SCM:
  case IDC_CNL_SCB: case IDC_CAL_FFTWIN: case IDC_CAL_MARK_LO: case IDC_CAL_MARK_HI:
    return true;
  default: return false;
  }
}

// Boxes and buttons that trigger the read-back when clicked.
bool IsTriggerClick(int id) {
  // IDC_CAL_APPLY has no tool in RunTool; it triggers the read-back, and Command then rebuilds the
  // views.
  switch (id) {
  case IDC_CNL_SCALEDIFF: case IDC_CNL_FLOATMIN: case IDC_CNL_ALLANVAR: case IDC_CNL_LOGLOG: case IDC_CNL_TTL:
  case IDC_CNL_NEAR: case IDC_CNL_NPCOFS: case IDC_CNL_NINV: case IDC_CNL_NAC: case IDC_CAL_LIMIT:
  case IDC_CNL_PEAKFIND: case IDC_CNL_STPFIND: case IDC_CNL_NORMALIZE: case IDC_CNL_LSF: case IDC_CNL_CREATE:
  case IDC_CNL_SATNFIT: case IDC_CNL_SATNCORR: case IDC_CNL_LINEARIZE: case IDC_CAL_APPLY:
    return true;
  default: return false;
  }
}

// OK reads everything back with trigger IDOK, so the step never wins over the FSR. Cancel skips
// the read-back, but values taken by earlier triggers stay. Both paths free Mks_Dif, restart the
// view build and clear Dialog_Hwnd.
BOOL Close(HWND dlg, int id) {
  if (id == IDOK) {
    ReadAll(dlg, id);
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
  }
  LFree1Dim(&Cnl.Mks_Dif);
  DisplayViewBuildStart(FALSE, TRUE);
  Cnl.Dialog_Hwnd = nullptr;
  EndDialog(dlg, id);
  return TRUE;
}

BOOL Command(HWND dlg, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // OK and Cancel are checked first, then the ASCII name, then the triggers, then the plain
  // clicks.
  if (id == IDOK || id == IDCANCEL) return Close(dlg, id);
  if (id == IDC_CAL_POSFLNM) {
    if (code == EN_KILLFOCUS) {
      AsciiName(dlg);
      Refresh(dlg);
    }
    return FALSE;
  }
  if ((IsTriggerEdit(id) && code == EN_KILLFOCUS) || (IsTriggerClick(id) && code == BN_CLICKED)) {
    ReadAll(dlg, id);
    RunTool(id);
    CalWaitCursor(FALSE);
    if (id == IDC_CAL_APPLY) CalViewsRebuild(L"CB_3P");
    Refresh(dlg);
    return FALSE;
  }
  // The remaining controls react only to clicks; an unknown id returns without a refresh.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
  case IDC_CNL_DSP: DspSwitch(dlg); break;
  case IDC_CNL_POS2FRQ: ManMks2FrqItnFile(Win.Act_ChnNo); break;
  case IDC_CNL_ANALDIAG: CalSubDialog(dlg, 101, ShellLink.AnalysisProc, L"ANAL DIAG\n\nANALYSIS OPTIONS DIALOG"); break;
  case IDC_CNL_CNVDIAG: CalSubDialog(dlg, 211, ShellLink.ManConvProc, L"CNV DIAG\n\nFILE CONVERSION DIALOG"); break;
  default: return FALSE;
  }
  Refresh(dlg);
  return FALSE;
}

} // namespace

INT_PTR ManCalNrmLinProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  // Returning FALSE from WM_INITDIALOG means the system does not set the default focus.
  case WM_INITDIALOG: Fill(hwndDlg); return FALSE;
  case WM_COMMAND: return Command(hwndDlg, wParam);
  default: return FALSE;
  }
}
