// Rigid rotor options dialog (200): the part of the rotor record a
// rigid-rotor run needs, the run of the back end, the pick-up of its result
// and its installation as simulation set A or B.
#include <cmath>
#include <cwchar>
#include <initializer_list>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/process.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/gui/set_dialog.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// Factor K in the inertial defect K (1/C - 1/B - 1/A) computed by Derived.
constexpr double kDeltaIFactor = 505379.0765;
// With constants in CM-1, each constant is this factor times larger in MHz, so a defect computed
// from cm-1 values is divided by it.
constexpr double kMhzPerCm = 29979.2458;

// Re-runs InitDialog through the procedure, so every field redisplays the record.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// Optional hook: TRUE loads the settings when the dialog opens, FALSE stores them after a
// read-back.
void ExeResource(BOOL read) {
  if (RotorExeResourceFile) RotorExeResourceFile(read);
}

bool CmUnits() { return wcscmp(Qor.Erg_Units_TStr, L"CM-1") == 0; }

// Asymmetry and inertial defect of one state, from the file values (E) and
// the calculated/fitted values (A) with their deviations.
void Derived(int s) {
  // Asymmetry parameter; A=3, B=1, C=1 gives -1 and A=3, B=2, C=1 gives 0. A equal to C yields 0
  // instead of a division by zero.
  auto kappa = [](double a, double b, double c) { return a - c == 0.0 ? 0.0 : (2 * b - a - c) / (a - c); };
  // Any zero constant yields 0 instead of an infinite term.
  auto defect = [](double a, double b, double c) {
    return a == 0.0 || b == 0.0 || c == 0.0 ? 0.0 : kDeltaIFactor * (1 / c - 1 / b - 1 / a);
  };
  const double *e = Qor.RC_Prm[s], *f = Qor.RC_Prm_A[s], *sd = Qor.RC_StdDev[s];
  Qor.Kappa_E[s] = kappa(e[0], e[1], e[2]);
  Qor.Kappa_A[s] = kappa(f[0], f[1], f[2]);
  double d = f[0] - f[2];
  // First-order propagation of uncorrelated errors: the partial derivatives of kappa are
  // 2(C-B)/d², 2/d and 2(B-A)/d², added in quadrature.
  Qor.Kappa_A_StdDev[s] =
      d == 0.0 ? 0.0
               : std::sqrt(std::pow(2 * sd[0] * (f[2] - f[1]) / (d * d), 2) + std::pow(2 * sd[1] * (f[0] - f[2]) / (d * d), 2) +
                           std::pow(2 * sd[2] * (f[1] - f[0]) / (d * d), 2));
  Qor.DeltaI_E[s] = defect(e[0], e[1], e[2]);
  Qor.DeltaI_A[s] = defect(f[0], f[1], f[2]);
  // Same propagation for the defect: each constant's derivative is K divided by its square.
  Qor.DeltaI_A_StdDev[s] = f[0] == 0.0 || f[1] == 0.0 || f[2] == 0.0
                               ? 0.0
                               : kDeltaIFactor * std::sqrt(std::pow(sd[2] / (f[2] * f[2]), 2) +
                                                           std::pow(sd[1] / (f[1] * f[1]), 2) +
                                                           std::pow(sd[0] / (f[0] * f[0]), 2));
  if (CmUnits()) {
    Qor.DeltaI_E[s] /= kMhzPerCm;
    Qor.DeltaI_A[s] /= kMhzPerCm;
    Qor.DeltaI_A_StdDev[s] /= kMhzPerCm;
  }
}

// Result fields the user may only read: the assignment line count, the figures of the picked-up
// result, and the kappa and defect fields.
const int kReadOnly[] = {8122, 8131, 8132, 8134, 8133, 8619, 8620, 8621, 8622, 8623, 8624,
                         8625, 8626, 8627, 8628, 8629, 8630};

void InitDialog(HWND dlg) {
  if (Debug.Func_Stat == 1) DebugPrint(3, L"QorCalcProc() - INITDIALOG", 0);
  // Kept while the dialog is open; OK and Cancel clear it.
  Sim.QorCalc_Hwnd = dlg;
  ExeResource(TRUE);
  DlgShowText(dlg, 8120, Qor.Input_TFlnm);
  DlgShowText(dlg, 8121, Qor.Asn_TFlnm);
  // The assignment file is reread on every refresh, so the line count follows the file on disk.
  QorReadAsnFile(Qor.Asn_TFlnm, &Qor.Asn_Lns);
  DlgShowLong(dlg, 8122, Qor.Asn_Lns);
  DlgShowCheck(dlg, 8162, Qor.USDelta_Stat == 1);
  DlgShowCheck(dlg, 8138, Qor.Lsf_Nrm_Stat == 1);
  bool delta = Qor.USDelta_Stat == 1;
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 3; k++) {
      // Ids run 8200 + 22 per state + element: ground 8200..8202, excited 8222..8224.
      DlgShowCheck(dlg, 8200 + 22 * s + k, Qor.Lsf_Stat[s][k] != 0);
      if (s == 1 && delta) {
        // In delta mode the excited fields (8322.. equals 8300 + 22 ..) show differences from the
        // ground state; values under 1 in magnitude use exponent form.
        double fe = Qor.RC_Prm[1][k] - Qor.RC_Prm[0][k], fa = Qor.RC_Prm_A[1][k] - Qor.RC_Prm_A[0][k];
        DlgShowDoubleAs(dlg, 8322 + k, std::fabs(fe) < 1 ? L"%.7le" : L"%.6lf", fe);
        DlgShowDoubleAs(dlg, 8422 + k, std::fabs(fa) < 1 ? L"%.7le" : L"%.6lf", fa);
        DlgShowDoubleAs(dlg, 8522 + k, std::fabs(fa) < 1 ? L"%.6le" : L"%.6lf", Qor.RC_StdDev_Del[1][k]);
      } else {
        double fe = Qor.RC_Prm[s][k], fa = Qor.RC_Prm_A[s][k];
        // The test is on the signed value, so negative constants also get exponent form.
        DlgShowDoubleAs(dlg, 8300 + 22 * s + k, fe < 1.0 ? L"%.7le" : L"%.6lf", fe);
        DlgShowDoubleAs(dlg, 8400 + 22 * s + k, fa < 1.0 ? L"%.7le" : L"%.6lf", fa);
        DlgShowDoubleAs(dlg, 8500 + 22 * s + k, fa < 1.0 ? L"%.6le" : L"%.6lf", Qor.RC_StdDev[s][k]);
      }
    }
  // Both states are derived before display. In delta mode the excited row shows differences, and
  // its deviations show zero.
  for (int s = 0; s < 2; s++) {
    Derived(s);
    bool d = s == 1 && delta;
    DlgShowDoubleAs(dlg, 8619 + s, L"%.8lf", d ? Qor.Kappa_E[1] - Qor.Kappa_E[0] : Qor.Kappa_E[s]);
    DlgShowDoubleAs(dlg, 8621 + s, L"%.8lf", d ? Qor.Kappa_A[1] - Qor.Kappa_A[0] : Qor.Kappa_A[s]);
    DlgShowDoubleAs(dlg, 8623 + s, L"%.8lf", d ? 0.0 : Qor.Kappa_A_StdDev[s]);
    DlgShowDoubleAs(dlg, 8625 + s, L"%.8lf", d ? Qor.DeltaI_E[1] - Qor.DeltaI_E[0] : Qor.DeltaI_E[s]);
    DlgShowDoubleAs(dlg, 8627 + s, L"%.8lf", d ? Qor.DeltaI_A[1] - Qor.DeltaI_A[0] : Qor.DeltaI_A[s]);
    DlgShowDoubleAs(dlg, 8629 + s, L"%.8lf", d ? 0.0 : Qor.DeltaI_A_StdDev[s]);
  }
  // Element 22 of the excited state has its own check and fields. It is shown with 14 significant
  // digits in CM-1 and is unaffected by the delta mode.
  DlgShowCheck(dlg, 8800, Qor.Lsf_Stat[1][22] != 0);
  const TCHAR *of = CmUnits() ? L"%.14le" : L"%.6lf";
  DlgShowDoubleAs(dlg, 8801, of, Qor.RC_Prm[1][22]);
  DlgShowDoubleAs(dlg, 8802, of, Qor.RC_Prm_A[1][22]);
  DlgShowDoubleAs(dlg, 8803, CmUnits() ? L"%.6le" : L"%.6lf", Qor.RC_StdDev[1][22]);
  for (int k = 0; k < 3; k++) {
    DlgShowDoubleAs(dlg, 8608 + k, L"%.3lf", Qor.TDM_Pc[k]);
    DlgShowDoubleAs(dlg, 11526 + k, L"%.3lf", Sim.FI_TDM_Pc[Sim.Act_ChnNo][k]);
  }
  DlgSpinnerFill(dlg, 8135, Qor.Fit_State_TList, Qor.Fit_State);
  // The spinner gets the raw index, but the label text is taken from a clamped 0..5 index, so the
  // list is never read out of range.
  int fs = Qor.Fit_State >= 0 && Qor.Fit_State < 6 ? Qor.Fit_State : 0;
  TStrSet(Qor.Fit_State_TStr, Qor.Fit_State_TList[fs]);
  // Fit state 0 means a single-state fit.
  Qor.OneState_Stat = Qor.Fit_State == 0 ? 1 : 0;
  DlgShowLong(dlg, 8600, Qor.J_Max);
  DlgShowLong(dlg, 8601, Qor.DK_Order);
  DlgShowDoubleAs(dlg, 8615, L"%.4lf", Qor.Itn_Cut);
  DlgShowDoubleAs(dlg, 8611, L"%.5lf", Qor.RTemp[0]);
  DlgShowDoubleAs(dlg, 8612, L"%.5lf", Qor.RTemp[1]);
  DlgShowDoubleAs(dlg, 8613, L"%.5lf", Qor.RTemp_Wt);
  for (int i = 0; i < 4; i++) DlgShowLong(dlg, 8631 + i, Qor.NSpin_Wt[i]);
  int eu = 0;
  // Scans at most 3 entries and stops at the "EOL" marker; a unit not found selects entry 0.
  for (int i = 0; i < 3 && wcscmp(Qor.Erg_Units_TList[i], L"EOL") != 0; i++)
    if (wcscmp(Qor.Erg_Units_TList[i], Qor.Erg_Units_TStr) == 0) eu = i;
  DlgSpinnerFill(dlg, 8614, Qor.Erg_Units_TList, eu);
  DlgShowLong(dlg, 8616, Qor.Lsf_ECycs);
  DlgShowDoubleAs(dlg, 8617, L"%.4lf", Qor.Lsf_RejLvl);
  DlgShowLong(dlg, 8635, Qor.Asn_Ka_Max);
  DlgShowLong(dlg, 8636, Qor.Asn_Kc_Max);
  DlgShowText(dlg, 8618, Qor.Exe_Path);
  DlgShowText(dlg, 8131, Qor.Sim_TFlnm);
  DlgShowLong(dlg, 8132, Qor.Sim_Lines);
  DlgShowLong(dlg, 8134, Qor.Sim_AsnLns);
  DlgShowDoubleAs(dlg, 8133, L"%lf", Qor.Sim_OmC);
  DlgShowCheck(dlg, 783, Sim.Control_Stat == 1);
  for (int id : kReadOnly) SendDlgItemMessage(dlg, id, EM_SETREADONLY, TRUE, 0);
  // Clearing the flag keeps a refresh from looking like a user edit of the path.
  DlgClearModified(dlg, 8618);
  if (Debug.Func_Stat == 1) DebugPrint(3, L"QorCalcProc() - INITDIALOG", 1);
}

void ReadConstants(HWND dlg) {
  bool delta = Qor.USDelta_Stat == 1;
  // The ground state is read first; with the delta display the excited
  // constants are differences from it, so that a changed ground constant
  // moves its excited constant by the same amount.
  const double ground[3] = {Qor.RC_Prm[0][0], Qor.RC_Prm[0][1], Qor.RC_Prm[0][2]};
  const double ground_a[3] = {Qor.RC_Prm_A[0][0], Qor.RC_Prm_A[0][1], Qor.RC_Prm_A[0][2]};
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 3; k++) {
      Qor.Lsf_Stat[s][k] = DlgReadCheck(dlg, 8200 + 22 * s + k) ? 1 : 0;
      const int ie = 8300 + 22 * s + k, ia = 8400 + 22 * s + k;
      if (s == 1 && delta) {
        DlgReadDifference(dlg, ie, &Qor.RC_Prm[1][k], ground[k], Qor.RC_Prm[0][k]);
        DlgReadDifference(dlg, ia, &Qor.RC_Prm_A[1][k], ground_a[k], Qor.RC_Prm_A[0][k]);
      } else {
        DlgReadDouble(dlg, ie, &Qor.RC_Prm[s][k]);
        DlgReadDouble(dlg, ia, &Qor.RC_Prm_A[s][k]);
      }
    }
  // Element 22 is always read as an absolute value.
  Qor.Lsf_Stat[1][22] = DlgReadCheck(dlg, 8800) ? 1 : 0;
  DlgReadDouble(dlg, 8801, &Qor.RC_Prm[1][22]);
  DlgReadDouble(dlg, 8802, &Qor.RC_Prm_A[1][22]);
}

void ReadScope(HWND dlg) {
  DlgReadLong(dlg, 8600, &Qor.J_Max);
  DlgReadLong(dlg, 8601, &Qor.DK_Order);
  DlgReadDouble(dlg, 8615, &Qor.Itn_Cut);
  DlgReadDouble(dlg, 8611, &Qor.RTemp[0]);
  DlgReadDouble(dlg, 8612, &Qor.RTemp[1]);
  DlgReadDouble(dlg, 8613, &Qor.RTemp_Wt);
  for (int i = 0; i < 4; i++) DlgReadLong(dlg, 8631 + i, &Qor.NSpin_Wt[i]);
  DlgReadShort(dlg, 8616, &Qor.Lsf_ECycs);
  DlgReadDouble(dlg, 8617, &Qor.Lsf_RejLvl);
  DlgReadLong(dlg, 8635, &Qor.Asn_Ka_Max);
  DlgReadLong(dlg, 8636, &Qor.Asn_Kc_Max);
}

void ReadPercentages(HWND dlg) {
  for (int k = 0; k < 3; k++) {
    DlgReadDouble(dlg, 8608 + k, &Qor.TDM_Pc[k]);
    // The band-type weights come from the record, while the column percentages belong to the
    // active channel.
    DlgReadDouble(dlg, 11526 + k, &Sim.FI_TDM_Pc[Sim.Act_ChnNo][k]);
  }
}

// The read-back shared by OK, "WRITE FILE" and "RUN".
void ReadAll(HWND dlg) {
  DlgReadWord(dlg, 8120, Qor.Input_TFlnm, L"INPUT FLNM");
  DlgReadWord(dlg, 8121, Qor.Asn_TFlnm, L"ASN FLNM");
  ReadConstants(dlg);
  ReadPercentages(dlg);
  ReadScope(dlg);
  DlgReadText(dlg, 8618, Qor.Exe_Path, L"ROTOR EXECUTABLE");
  // Saves the settings just read back.
  ExeResource(FALSE);
}

void Run(HWND dlg) {
  const std::wstring program = PlatformFindProgram(Qor.Exe_Path);
  // An empty path or a program that cannot be found aborts the run before any file is written.
  if (Qor.Exe_Path[0] == 0 || program.empty()) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] NOT FOUND\n\nCHECK PATH", Qor.Exe_Path);
    return;
  }
  BOOL stark = Qor.Stark_Stat == 1;
  // The Stark flag selects the input name; the same name is written and passed to the program.
  const TCHAR *name = stark ? L"KALTOR.in" : L"QOR.in";
  // Nothing is started if the input file cannot be written.
  if (!QorWriteInputPrm(&Qor, name)) return;
  // Results of an earlier run would be picked up as this run's.
  QorDeleteResultFiles(stark);
  HANDLE proc = PlatformStartProgram({program, name}, L"");
  if (proc == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO START PROGRAM [%ls]\n\nABORTING", Qor.Exe_Path);
    return;
  }
  // The program runs without being waited for; its results are collected later with the read
  // button (8156).
  CloseHandle(proc);
  ShellStatus(0, L"[%ls] STARTED WITH [%ls]", Qor.Exe_Path, name);
  (void)dlg;
}

void Read(HWND dlg) {
  // In Stark mode the back end's own output must be read first; a failed read leaves the record as
  // it was.
  if (Qor.Stark_Stat == 1 && !KaltorReadOutputPrm()) return;
  QorFinish(&Qor);
  // Fit state 2 switches the delta display on and state 1 switches it off; other states leave it.
  if (Qor.Fit_State == 2) Qor.USDelta_Stat = 1;
  else if (Qor.Fit_State == 1) Qor.USDelta_Stat = 0;
  Refresh(dlg);
}

// Set 0 or 1, from button 8157 or 8158.
void Install(HWND dlg, short set) {
  // NO_SIM marks that no result has been picked up since the last install.
  if (wcscmp(Qor.Sim_TFlnm, L"NO_SIM") == 0) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO FIND OUTPUT FILES\n\nRUN Qor FROM RIGID ROTOR DIALOG FIRST",
                 Sim.Chn_Lbl_TList[set], Sim.Dsp_TFlnm[set]);
    return;
  }
  std::wstring vxs = std::wstring(Sim.Dsp_TFlnm[set]) + L".VXS";
  struct stat st;
  // An existing set file needs confirmation, and the question names any unsaved changes it would
  // discard.
  if (_wstat(vxs.c_str(), &st) == 0) {
    std::wstring q = L"[%ls] SIM [%ls]\n\nSIM EXISTS\n\n";
    if (Sim.FI_VXSMod_Stat[set] == 1) q += L"SIM PRMS HAVE BEEN MODIFIED\n\n";
    if (Sim.FI_AsnMod_Stat[set] == 1) q += L"SIM ASNS HAVE BEEN MODIFIED\n\n";
    q += L"OVERWRITE [YES] | ABORT [NO]?";
    if (ShellMessage(L"Question", q.c_str(), Sim.Chn_Lbl_TList[set], Sim.Dsp_TFlnm[set]) != IDYES) return;
    // Once overwriting is confirmed, the pending modifications count as discarded.
    Sim.FI_VXSMod_Stat[set] = Sim.FI_AsnMod_Stat[set] = 0;
  }
  // A failed rename leaves the files of an earlier run under the set's name:
  // loading them would install an old result as this one.
  if (!QorRenameFiles(set)) return;
  // A failed load blanks the set's name and hides it; a successful load is written back and shown.
  if (!SimFIReadVXS(set, &Sim, TRUE, FALSE)) {
    TStrSet(Sim.Dsp_TFlnm[set], L"NoName");
    Sim.Dsp_Stat[set] = 0;
  } else {
    SimFIWriteVXS(set, &Sim);
    Sim.Dsp_Stat[set] = 1;
  }
  // Resetting the marker and counts keeps the same result from being installed twice.
  TStrSet(Qor.Sim_TFlnm, L"NO_SIM");
  Qor.Sim_AsnLns = Qor.Sim_Lines = 0;
  Qor.Sim_OmC = 0.0;
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd) SendMessage(Sim.Control_Hwnd, WM_INITDIALOG, 0, 0);
  Refresh(dlg);
  RotorRepaint(L"QorCalcProc");
}

void Norm(HWND dlg) {
  ReadPercentages(dlg);
  double *pc = Qor.TDM_Pc, *col = Sim.FI_TDM_Pc[Sim.Act_ChnNo], w[3], s = 0.0;
  // Each band type is weighted by its column percentage; pc {50,50,0} with col {100,50,100} gives
  // w {50,25,0}, s = 75.
  for (int k = 0; k < 3; k++) s += (w[k] = pc[k] * col[k] / 100.0);
  // A zero or non-finite sum changes nothing.
  if (s == 0.0 || !std::isfinite(s)) {
    ShellMessage(L"Warning", L"WEIGHTED SUM OF BAND-TYPE PERCENTAGES IS ZERO\n\nNOTHING CHANGED");
    return;
  }
  for (int k = 0; k < 3; k++) {
    // The example above ends as pc {66.7,33.3,0} with every column at 100: the weighting moves
    // into pc, which then sums to 100.
    pc[k] = w[k] / s * 100.0;
    col[k] = 100.0;
  }
  Refresh(dlg);
}

void ModalChild(HWND dlg, int tmpl, DLGPROC proc, const TCHAR *tag, bool refresh) {
  // The child's procedure may be absent; then only a status line is shown.
  if (!proc) {
    ShellStatus(3, L"DIALOG [%d] NOT AVAILABLE IN THIS BUILD", tmpl);
    return;
  }
  // Only a close with result 1 repaints and, if asked, refreshes this dialog.
  if (DialogBox(Win.HInstance, MAKEINTRESOURCE(tmpl), dlg, proc) == 1) {
    RotorRepaint(tag);
    if (refresh) Refresh(dlg);
  }
}

bool In(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

BOOL Command(HWND dlg, int id, int code) {
  // Constant fields are applied on focus loss and the dialog is redrawn; the redraw also updates
  // the derived kappa and defect.
  if (In(id, {8300, 8301, 8302, 8322, 8323, 8324, 8400, 8401, 8402, 8422, 8423, 8424, 8801, 8802})) {
    if (code == EN_KILLFOCUS) {
      ReadConstants(dlg);
      Refresh(dlg);
    }
    return FALSE;
  }
  if (In(id, {8200, 8201, 8202, 8222, 8223, 8224, 8800})) {
    if (code != BN_CLICKED) return FALSE;
    for (int s = 0; s < 2; s++)
      for (int k = 0; k < 3; k++) Qor.Lsf_Stat[s][k] = DlgReadCheck(dlg, 8200 + 22 * s + k) ? 1 : 0;
    Qor.Lsf_Stat[1][22] = DlgReadCheck(dlg, 8800) ? 1 : 0;
    Refresh(dlg);
    return FALSE;
  }
  if (In(id, {8600, 8601, 8611, 8612, 8613, 8615, 8616, 8617, 8631, 8632, 8633, 8634, 8635, 8636})) {
    if (code != EN_KILLFOCUS) return FALSE;
    ReadScope(dlg);
    // In Stark mode this field selects the fit type (0..3), so a larger value is reset to 1 with a
    // warning.
    if (Qor.Stark_Stat == 1 && Qor.Lsf_ECycs > 3) {
      Qor.Lsf_ECycs = 1;
      ShellMessage(L"Warning", L"VARIABLE USED FOR TYPE OF FIT\n\n[0]=PREDICT | [1]=SVD | [2]=GJ | [3]=EXCITED STATE DELTAS");
    }
    Refresh(dlg);
    return FALSE;
  }
  if (id >= 8608 && id <= 8610) {
    if (code == EN_KILLFOCUS) {
      DlgReadDouble(dlg, id, &Qor.TDM_Pc[id - 8608]);
      Refresh(dlg);
    }
    return FALSE;
  }
  switch (id) {
    case 8150:
      if (FilePickerLink.InputFileWin95) FilePickerLink.InputFileWin95(0, L"QOR", dlg);
      // Settings are stored and the dialog redrawn whether or not a picker exists.
      ExeResource(FALSE);
      Refresh(dlg);
      return FALSE;
    case 8151:
      // Reads every field first, so the written file matches what is on screen.
      ReadAll(dlg);
      if (FilePickerLink.InputFileWin95 && FilePickerLink.InputFileWin95(1, L"QOR", dlg))
        DlgShowText(dlg, 8120, Qor.Input_TFlnm);
      DlgShowCheck(dlg, 8138, Qor.Lsf_Nrm_Stat == 1);
      return FALSE;
    case 8153:
      ReadAll(dlg);
      Run(dlg);
      DlgShowCheck(dlg, 8138, Qor.Lsf_Nrm_Stat == 1);
      return FALSE;
    case 8156:
      Read(dlg);
      return FALSE;
    case 8157:
    case 8158:
      Install(dlg, (short)(id - 8157));
      return FALSE;
    case 8161:
      Norm(dlg);
      return FALSE;
    case 8155:
    case 8154:
      // 8155 copies the file constants into the fitted ones and 8154 copies them back, for
      // elements 0..21 of both states plus element 22 of the excited state.
      for (int s = 0; s < 2; s++)
        for (int k = 0; k < 22; k++) {
          if (id == 8155) Qor.RC_Prm_A[s][k] = Qor.RC_Prm[s][k];
          else Qor.RC_Prm[s][k] = Qor.RC_Prm_A[s][k];
        }
      if (id == 8155) Qor.RC_Prm_A[1][22] = Qor.RC_Prm[1][22];
      else Qor.RC_Prm[1][22] = Qor.RC_Prm_A[1][22];
      Refresh(dlg);
      return FALSE;
    case 8135:
    case 8614: {
      int sel = DlgSpinnerValue(dlg, id);
      if (id == 8135) {
        Qor.Fit_State = (short)sel;
        TStrSet(Qor.Fit_State_TStr, Qor.Fit_State_TList[sel]);
        Qor.OneState_Stat = sel == 0 ? 1 : 0;
      } else {
        Qor.Erg_Units = (short)sel;
        TStrSet(Qor.Erg_Units_TStr, Qor.Erg_Units_TList[sel]);
      }
      // Only a finished selection redraws; other notifications just store the choice.
      if (code == LBN_SELCHANGE) Refresh(dlg);
      return FALSE;
    }
    case 8162:
      if (code != BN_CLICKED) return FALSE;
      Qor.USDelta_Stat = Qor.USDelta_Stat == 1 ? 0 : 1;
      Refresh(dlg);
      return FALSE;
    case 8138:
      if (code != BN_CLICKED) return FALSE;
      Qor.Lsf_Nrm_Stat = DlgReadCheck(dlg, 8138) ? 1 : 0;
      ShellStatus(0, Qor.Lsf_Nrm_Stat ? L"ASN LINE UNCERTAINTIES IGNORED" : L"ASN LINE UNCERTAINTIES USED");
      ShellStatus(1, Qor.Lsf_Nrm_Stat ? L"PRM STD DEVS BASED ON OMC" : L"");
      Refresh(dlg);
      return FALSE;
    case 8618:
      // The path is stored only when the field was changed and reading it succeeds.
      if (code == EN_KILLFOCUS && DlgTakeModified(dlg, 8618) &&
          DlgReadText(dlg, 8618, Qor.Exe_Path, L"ROTOR EXECUTABLE"))
        ExeResource(FALSE);
      return FALSE;
    case 8121:
      // The line count follows each keystroke in the assignment file name.
      if (code != EN_CHANGE) return FALSE;
      DlgReadWord(dlg, 8121, Qor.Asn_TFlnm, L"ASN FLNM");
      QorReadAsnFile(Qor.Asn_TFlnm, &Qor.Asn_Lns);
      DlgShowLong(dlg, 8122, Qor.Asn_Lns);
      return FALSE;
    case 11550:
      if (FilePickerLink.AsnFileWin95) FilePickerLink.AsnFileWin95(0, 0, L"QOR", Qor.Asn_TFlnm, dlg);
      QorReadAsnFile(Qor.Asn_TFlnm, &Qor.Asn_Lns);
      DlgShowText(dlg, 8121, Qor.Asn_TFlnm);
      DlgShowLong(dlg, 8122, Qor.Asn_Lns);
      return FALSE;
    case 783:
      if (code != BN_CLICKED) return FALSE;
      Sim.Control_Stat = DlgReadCheck(dlg, 783) ? 1 : 0;
      // The control panel returns the state that is stored.
      if (ShellLink.SimControlDialog) Sim.Control_Stat = ShellLink.SimControlDialog(Sim.Control_Stat, Win.Parent_Hwnd);
      else ShellStatus(3, L"SIMULATION CONTROL PANEL NOT AVAILABLE IN THIS BUILD");
      return FALSE;
    case 111:
      ModalChild(dlg, 209, QorCombDiffProc, L"CB_30P", false);
      return FALSE;
    case 108:
      ModalChild(dlg, 201, QorPertPrmsProc, L"CB_31P", false);
      return FALSE;
    case 112:
      ModalChild(dlg, 8000, ShellLink.Quad2ndOrderProc, L"QorCalcProc", true);
      return FALSE;
    case 31:
      if (FilePickerLink.WordPadFileWin95) FilePickerLink.WordPadFileWin95(dlg);
      return FALSE;
    case IDOK:
      // OK reads every field back before closing with result 1.
      ReadAll(dlg);
      DlgShowCheck(dlg, 8138, Qor.Lsf_Nrm_Stat == 1);
      Sim.QorCalc_Hwnd = nullptr;
      EndDialog(dlg, 1);
      return TRUE;
    case IDCANCEL:
      // Cancel skips the read-back, but values that field handlers already wrote to the record
      // stay there.
      Sim.QorCalc_Hwnd = nullptr;
      EndDialog(dlg, 2);
      return TRUE;
  }
  return FALSE;
}

} // namespace

INT_PTR QorCalcProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return FALSE;
    case WM_COMMAND:
      return Command(dlg, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}
