// Dialog 110 "AOM CALIBRATION DIALOG": the channel roles of the AOM
// calibration and the demodulation, the AOM, error-signal and wavemeter
// settings of Aom, and the buttons that run the ramp calibration, the AOM
// calibration, the demodulation and the phases of the wavemeter
// linearization, always for processing set 0.
//
// A command takes over every field the user changed (read-all), runs, and
// refreshes the dialog by sending it WM_INITDIALOG. Fields are read back only
// when changed, so a value shown with fewer digits keeps its full value.
#include <cmath>
#include <cwchar>

#include "platform/controls.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/gui/cal_dialog_util.h"
#include "vexa/calibration/gui/calibration_dialogs.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"
#include "vexa/resources/dialog_fields.h"

namespace {

// Which error signal the "ERR" column and the error fields show (0 or 1);
// kept for the program run.
short err_sel = 0;

// The radio columns: first control id and role index of Aom.Radio_Chn.
struct RoleColumn {
  int first;
  int role;
};
// Each column has nine radio buttons, one per channel, numbered from `first`.
const RoleColumn kColumns[] = {{IDC_AOM_IN0, 0}, {IDC_AOM_CAL0, 1}, {IDC_AOM_ERR0, 2},
                               {IDC_AOM_MRK0, 3}, {IDC_AOM_OUT0, 4}, {IDC_AOM_PHASE0, 5}};

// With the second error signal selected, the ERR column reads and writes role 6 instead of role 2.
int ColumnRole(const RoleColumn &col) { return col.role == 2 && err_sel == 1 ? 6 : col.role; }

// The ramp table arrays live in Aom. They are freed when the dialog closes with OK or Cancel.
void FreeTable() {
  FFree1Dim(&Aom.RmpVolt_pt);
  FFree1Dim(&Aom.RmpFrq_pt);
  FFree1Dim(&Aom.RmpV2F_pt);
}

int InterMethodIndex() {
  // Looks at no more than three entries and stops at the "EOL" entry. An unknown method selects
  // entry 0.
  for (int i = 0; i < 3 && wcscmp(Aom.InterMethod_TList[i], L"EOL") != 0; i++)
    if (wcscmp(Aom.InterMethod_TList[i], Aom.InterMethod_TStr) == 0) return i;
  return 0;
}

void FillWavemeter(HWND dlg) {
  DlgShowText(dlg, IDC_AOM_WMFLNM, Aom.WaveMeter_TFlnm);
  const short in = Aom.Radio_Chn[0];
  // Input-frequency step is the swept range over the input channel's raw point count. For example,
  // 100.0 to 101.0 THz over 1000 points gives 0.001. An input channel outside 0-8, or an empty
  // file, gives 0.
  const ULONG raw = in >= 0 && in < 9 ? Dsp.Fl_Sz[3][in] : 0;
  Aom.THz_InFrqStp = raw ? (Aom.THz_EndFrq - Aom.THz_BegFrq) / raw : 0.0;
  DlgShowLong(dlg, IDC_AOM_TOTINTV, Aom.THz_FrqTotPts);
  DlgShowLong(dlg, IDC_AOM_LOWERMK, Aom.THz_LowerMk);
  DlgShowLong(dlg, IDC_AOM_UPPERMK, Aom.THz_UpperMk);
  DlgShowDoubleAs(dlg, IDC_AOM_BEGFRQ, L"%.4lf", Aom.THz_BegFrq);
  DlgShowDoubleAs(dlg, IDC_AOM_ENDFRQ, L"%.4lf", Aom.THz_EndFrq);
  DlgShowLong(dlg, IDC_AOM_INTVSIZE, Aom.THz_ItnTotPts);
  DlgShowDoubleAs(dlg, IDC_AOM_INFRQSTP, L"%.7le", Aom.THz_InFrqStp);
  DlgShowDoubleAs(dlg, IDC_CAL_FFTWIN, L"%f", Cnv.FFT_Win);
  DlgShowDoubleAs(dlg, IDC_AOM_MINRES, L"%lf", Aom.THz_MinResIntv);
  DlgShowDoubleAs(dlg, IDC_AOM_OUTFRQSTP, L"%.7le", Aom.THz_OutFrqStp);
  // The output step shown above may still read 0, but from here on a zero step becomes 1. This
  // keeps the point count defined. For example, a 0.5 range at step 0.001 gives 500.5, which
  // truncates to 500 points (rounded to nearest). A count that would not fit a ULONG becomes 0.
  if (Aom.THz_OutFrqStp == 0.0) Aom.THz_OutFrqStp = 1.0;
  const double out = std::fabs(Aom.THz_EndFrq - Aom.THz_BegFrq) / Aom.THz_OutFrqStp + 0.5;
  Aom.THz_Out_USz = out < 4294967295.0 ? (ULONG)out : 0;
  DlgShowCheck(dlg, IDC_AOM_MRKSTAT, Aom.Marker_Stat);
  DlgShowCheck(dlg, IDC_AOM_LOCKSTAT, Aom.MarkerLock_Stat);
  DlgShowText(dlg, IDC_AOM_REPEATFLNM, Aom.RepeatPos_TFlnm);
  DlgShowDoubleAs(dlg, IDC_AOM_FSRSCALAR, L"%lf", Aom.FSR_Scalar);
}

void FillAom(HWND dlg) {
  DlgShowCheck(dlg, IDC_AOM_EVENODD, Aom.EvenOdd_Stat);
  DlgShowCheck(dlg, IDC_AOM_REV, Aom.RF_RevRmp_Stat);
  DlgShowCheck(dlg, IDC_AOM_RMPSTAT, Aom.RmpCal_Stat);
  DlgSpinnerFill(dlg, IDC_AOM_ERRCHN, &Win.Chn_Lbl_TList[0][0], 5, 2, err_sel);
  DlgSpinnerFill(dlg, IDC_AOM_INTERP, Aom.InterMethod_TList, InterMethodIndex());
  for (const RoleColumn &col : kColumns) {
    const short c = Aom.Radio_Chn[ColumnRole(col)];
    // A role whose channel is outside 0-8 shows the channel-0 button checked.
    CheckRadioButton(dlg, col.first, col.first + 8, col.first + (c >= 0 && c < 9 ? c : 0));
  }
  // A zero Pts_FSR is set to 1 so the division is defined. The resolution is recomputed from Dsp
  // on every fill, so a typed resolution is replaced at the next refresh.
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  Aom.Out_Frq_Stp = Dsp.Fsr / Dsp.Pts_FSR;
  const int e = err_sel;
  DlgShowDoubleAs(dlg, IDC_AOM_ERRFRQ, L"%lf", Aom.Err_Frq[e]);
  DlgShowDoubleAs(dlg, IDC_AOM_ERRMINV, L"%lf", Aom.Err_MinV[e]);
  DlgShowDoubleAs(dlg, IDC_AOM_ERRMAXV, L"%lf", Aom.Err_MaxV[e]);
  DlgShowDoubleAs(dlg, IDC_AOM_ERRZEROV, L"%lf", Aom.Err_ZeroV[e]);
  DlgShowDoubleAs(dlg, IDC_AOM_MKCALV, L"%lf", Aom.Mk_CalV[e]);
  DlgShowDoubleAs(dlg, IDC_AOM_MKZEROV, L"%lf", Aom.Mk_ZeroV[e]);
  DlgShowText(dlg, IDC_AOM_RMPFLNM, Aom.RmpCal_TFlnm);
  DlgShowDoubleAs(dlg, IDC_AOM_RFSCALAR, L"%.3lf", Aom.RF_Scalar);
  DlgShowDoubleAs(dlg, IDC_AOM_RFLOW, L"%.4lf", Aom.RF_CalLo);
  DlgShowDoubleAs(dlg, IDC_AOM_RFHIGH, L"%.4lf", Aom.RF_CalHi);
  DlgShowDoubleAs(dlg, IDC_AOM_VOLTLOW, L"%.4f", Aom.VO_Min);
  DlgShowDoubleAs(dlg, IDC_AOM_VOLTHIGH, L"%.4f", Aom.VO_Max);
  DlgShowDoubleAs(dlg, IDC_AOM_MARKCUT, L"%.4lf", Aom.MarkLock_Volt);
  DlgShowDoubleAs(dlg, IDC_AOM_OUTRESOL, L"%.6le", Aom.Out_Frq_Stp);
  DlgShowLong(dlg, IDC_AOM_JMPWIN, Aom.Jmp_Width);
  DlgShowText(dlg, IDC_CAL_POSFLNM, Cnl.C_PosFlnm);
}

void Fill(HWND dlg) {
  GetFileStat(0, nullptr);
  FillWavemeter(dlg);
  FillAom(dlg);
  CalShowMarks(dlg);
  for (short c = 0; c < 9; c++) {
    // An empty output name takes that channel's display file name.
    if (Cnv.Out_TFlnm[0][c][0] == 0) TStrCopy(Cnv.Out_TFlnm[0][c], CAL_FLNM, Dsp.TFlnm[c]);
    DlgShowText(dlg, IDC_AOM_FLNM0 + c, Cnv.Out_TFlnm[0][c]);
    Cnv.OFl_Sz[c] = GetFileStat(-1, Cnv.Out_TFlnm[0][c]);
    DlgShowLong(dlg, IDC_AOM_SIZE0 + c, Cnv.OFl_Sz[c]);
  }
  // While the ramp file is in use, AomRFCalib sets the RF limits from the file and the voltage
  // limits from the table. These fields are then read-only so the dialog does not overwrite them.
  for (int id : {IDC_AOM_RFLOW, IDC_AOM_RFHIGH, IDC_AOM_VOLTLOW, IDC_AOM_VOLTHIGH})
    CalSetReadOnly(dlg, id, Aom.RmpCal_Stat == 1);
}

// The error limits of the shown signal; both 0 take the cursor window's
// averages of its channel as assigned before this read.
void ReadErrorLimits(HWND dlg) {
  const int e = err_sel;
  const short chn = Aom.Radio_Chn[e == 0 ? 2 : 6];
  CalTakeDouble(dlg, IDC_AOM_ERRMINV, &Aom.Err_MinV[e]);
  CalTakeDouble(dlg, IDC_AOM_ERRMAXV, &Aom.Err_MaxV[e]);
  // chn is kept below 10 so it stays inside the cursor-window arrays.
  if (Aom.Err_MinV[e] == 0.0 && Aom.Err_MaxV[e] == 0.0 && chn >= 0 && chn < 10) {
    Aom.Err_MinV[e] = Win.CW_LoAve[chn];
    Aom.Err_MaxV[e] = Win.CW_HiAve[chn];
  }
}

// Order matters. The error fields are stored under the signal shown until now, and err_sel is
// updated only at the end. A new spinner choice therefore takes effect at the refresh, not for
// this read.
void ReadAll(HWND dlg) {
  CalTakeName(dlg, IDC_AOM_WMFLNM, Aom.WaveMeter_TFlnm, L"CAL FLNM");
  CalTakeDouble(dlg, IDC_AOM_OUTFRQSTP, &Aom.THz_OutFrqStp);
  CalTakeDouble(dlg, IDC_AOM_BEGFRQ, &Aom.THz_BegFrq);
  CalTakeDouble(dlg, IDC_AOM_ENDFRQ, &Aom.THz_EndFrq);
  CalTakeLong(dlg, IDC_AOM_INTVSIZE, &Aom.THz_ItnTotPts);
  CalTakeLong(dlg, IDC_AOM_LOWERMK, &Aom.THz_LowerMk);
  CalTakeLong(dlg, IDC_AOM_UPPERMK, &Aom.THz_UpperMk);
  CalTakeFloat(dlg, IDC_CAL_FFTWIN, &Cnv.FFT_Win);
  CalTakeDouble(dlg, IDC_AOM_FSRSCALAR, &Aom.FSR_Scalar);
  CalTakeDouble(dlg, IDC_AOM_MINRES, &Aom.THz_MinResIntv);
  Aom.Marker_Stat = DlgReadCheck(dlg, IDC_AOM_MRKSTAT);
  Aom.MarkerLock_Stat = DlgReadCheck(dlg, IDC_AOM_LOCKSTAT);
  CalTakeName(dlg, IDC_AOM_REPEATFLNM, Aom.RepeatPos_TFlnm, L"REPEAT FLNM");
  CalTakeName(dlg, IDC_CAL_POSFLNM, Cnl.C_PosFlnm, L"MK POS FLNM");
  Aom.EvenOdd_Stat = DlgReadCheck(dlg, IDC_AOM_EVENODD);
  Aom.RF_RevRmp_Stat = DlgReadCheck(dlg, IDC_AOM_REV);
  // The spinner index picks the list entry whose text is copied.
  TStrSet(Aom.InterMethod_TStr, Aom.InterMethod_TList[DlgSpinnerValue(dlg, IDC_AOM_INTERP)]);
  CalTakeName(dlg, IDC_AOM_RMPFLNM, Aom.RmpCal_TFlnm, L"RAMP FLNM");
  CalTakeDouble(dlg, IDC_AOM_RFSCALAR, &Aom.RF_Scalar);
  CalTakeDouble(dlg, IDC_AOM_RFLOW, &Aom.RF_CalLo);
  CalTakeDouble(dlg, IDC_AOM_RFHIGH, &Aom.RF_CalHi);
  CalTakeFloat(dlg, IDC_AOM_VOLTLOW, &Aom.VO_Min);
  CalTakeFloat(dlg, IDC_AOM_VOLTHIGH, &Aom.VO_Max);
  ReadErrorLimits(dlg);
  const int e = err_sel;
  CalTakeDouble(dlg, IDC_AOM_ERRZEROV, &Aom.Err_ZeroV[e]);
  CalTakeDouble(dlg, IDC_AOM_ERRFRQ, &Aom.Err_Frq[e]);
  CalTakeDouble(dlg, IDC_AOM_OUTRESOL, &Aom.Out_Frq_Stp);
  CalTakeDouble(dlg, IDC_AOM_MARKCUT, &Aom.MarkLock_Volt);
  CalTakeDouble(dlg, IDC_AOM_MKCALV, &Aom.Mk_CalV[e]);
  CalTakeDouble(dlg, IDC_AOM_MKZEROV, &Aom.Mk_ZeroV[e]);
  CalTakeLong(dlg, IDC_AOM_JMPWIN, &Aom.Jmp_Width);
  for (short c = 0; c < 9; c++) {
    CalTakeName(dlg, IDC_AOM_FLNM0 + c, Cnv.Out_TFlnm[0][c], L"FILENAME");
    // For each role, the last checked channel in the column wins.
    for (const RoleColumn &col : kColumns)
      if (DlgReadCheck(dlg, col.first + c)) Aom.Radio_Chn[ColumnRole(col)] = c;
  }
  err_sel = (short)DlgSpinnerValue(dlg, IDC_AOM_ERRCHN);
  CalTakeMarks(dlg);
}

// Refreshing reruns Fill through the dialog's own WM_INITDIALOG handling.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// The ramp table checked at voltages 1.0 to 10.0 in steps of 0.01, written
// to "AomRmp_Test.dat". FALSE when the file cannot be written.
BOOL RampTestDump() {
  PLATFORMREPLACE r;
  // The file is written beside the target and replaces it only at commit, so a failed dump leaves
  // any older file.
  if (!PlatformReplaceOpen(&r, L"AomRmp_Test.dat", L"__vxrmp", L"w")) return FALSE;
  TStrFilePrintf(r.fp, L"PT     AOM VOLT     FRQ\n");
  long n = 1;
  // The 10.001 limit keeps a last step near 10.0 despite the drift of repeated 0.01 additions.
  for (double v = 1.0; v < 10.001; v += 0.01, n++) {
    float f = 0.0f;
    // Arrays are passed one element back, as in AomRFCalib's FSpline call, for the spline
    // routines' 1-based indexing.
    FSplint(Aom.RmpVolt_pt - 1, Aom.RmpFrq_pt - 1, Aom.RmpV2F_pt - 1, Aom.Volt_RmpPts, (float)v, &f);
    TStrFilePrintf(r.fp, L"%3ld %10.5lf %10.5f\n", n, v, (double)f);
  }
  return PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
}

// The ramp "STAT" box: on, the ramp calibration runs and its table is
// dumped; FALSE when the dump could not be written (nothing is read back).
BOOL RampSwitch() {
  // Each click toggles the switch. When it turns on, the calibration runs. The table is dumped
  // only if the calibration succeeds. A failed calibration still returns TRUE, so the dialog
  // refreshes and shows the state AomRFCalib left.
  Aom.RmpCal_Stat = Aom.RmpCal_Stat ? 0 : 1;
  if (Aom.RmpCal_Stat == 1 && AomRFCalib(&Aom.RmpVolt_pt, &Aom.RmpFrq_pt, &Aom.RmpV2F_pt) && !RampTestDump()) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING", L"AomRmp_Test.dat");
    return FALSE;
  }
  return TRUE;
}

void RunPhases(int id) {
  CalWaitCursor(TRUE);
  BOOL ok;
  // Phase 1 runs only if phase 0 succeeds. The THZ2 button runs phase 2 and THZ3 runs phase 3.
  if (id == IDC_AOM_THZ1)
    ok = THzLinearization(0, 0, TRUE) && THzLinearization(0, 1, TRUE);
  else
    ok = THzLinearization(0, id == IDC_AOM_THZ2 ? 2 : 3, TRUE);
  CalWaitCursor(FALSE);
  // Views are rebuilt whether or not the phases succeeded.
  CalViewsRebuild(L"CB_6P");
  if (ok) ShellMessage(L"Info", L"CALIBRATION COMPLETE");
}

bool IsReadEdit(int id) {
  // These ranges rely on the ordering of the resource ids.
  return (id >= IDC_CAL_MARK_LO && id <= IDC_AOM_MARKCUT) || id == IDC_AOM_JMPWIN || id == IDC_AOM_FSRSCALAR ||
         id == IDC_CAL_POSFLNM || (id >= IDC_AOM_RFHIGH && id <= IDC_AOM_VOLTHIGH);
}

bool IsReadRadio(int id) {
  for (int first : {IDC_AOM_CAL0, IDC_AOM_ERR0, IDC_AOM_IN0, IDC_AOM_OUT0, IDC_AOM_MRK0})
    if (id >= first && id < first + 9) return true;
  return false;
}

BOOL Command(HWND dlg, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (IsReadEdit(id)) {
    // Edits are taken when they lose focus, and the message is left unhandled (FALSE).
    if (code == EN_KILLFOCUS) {
      ReadAll(dlg);
      Refresh(dlg);
    }
    return FALSE;
  }
  if (IsReadRadio(id)) {
    if (code == BN_CLICKED) {
      ReadAll(dlg);
      Refresh(dlg);
    }
    return FALSE;
  }
  switch (id) {
  case IDC_AOM_RMPFLNM:
    // Only a changed ramp name counts. It switches the ramp calibration off, so the new file is
    // used only after STAT is turned on again.
    if (code == EN_KILLFOCUS && SendDlgItemMessage(dlg, id, EM_GETMODIFY, 0, 0)) {
      Aom.RmpCal_Stat = 0;
      ReadAll(dlg);
      Refresh(dlg);
    }
    return FALSE;
  case IDC_AOM_ERRCHN:
    if (code == LBN_SELCHANGE) {
      ReadAll(dlg);
      Refresh(dlg);
    }
    return FALSE;
  case IDC_AOM_RMPSTAT:
    // When the dump fails, nothing is read back and the dialog is not refreshed.
    if (code == BN_CLICKED && RampSwitch()) {
      ReadAll(dlg);
      Refresh(dlg);
    }
    return FALSE;
  case IDC_AOM_THZ1:
  case IDC_AOM_THZ2:
  case IDC_AOM_THZ3:
    ReadAll(dlg);
    RunPhases(id);
    Refresh(dlg);
    return FALSE;
  case IDC_AOM_AOMCAL:
    ReadAll(dlg);
    // Runs over the range between the processing set's two cursor marks.
    if (AomCalibrate(0, Win.Mark_LAry[0][0], Win.Mark_LAry[0][1], FALSE, FALSE, TRUE, TRUE)) CalViewsRebuild(L"CB_7P");
    Refresh(dlg);
    return FALSE;
  case IDC_AOM_DEMOD:
    ReadAll(dlg);
    if (DemodProc(0, Win.Mark_LAry[0][0], Win.Mark_LAry[0][1])) {
      CalViewsRebuild(L"CB_8P");
      ShellMessage(L"Info", L"DEMODULATION COMPLETE");
    }
    Refresh(dlg);
    return FALSE;
  case IDC_CAL_APPLY:
    ReadAll(dlg);
    Refresh(dlg);
    return FALSE;
  case IDOK:
    ReadAll(dlg);
    Refresh(dlg);
    // OK takes every field before freeing the table. Cancel frees it without reading, but values
    // already taken on focus loss or by other buttons stay in Aom.
    FreeTable();
    EndDialog(dlg, IDOK);
    return TRUE;
  case IDCANCEL:
    FreeTable();
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  default:
    return FALSE;
  }
}

} // namespace

INT_PTR ManAOMCalProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  // Opening the dialog and every refresh both fill all fields from the records.
  case WM_INITDIALOG: Fill(hwndDlg); return FALSE;
  case WM_COMMAND: return Command(hwndDlg, wParam);
  default: return FALSE;
  }
}
