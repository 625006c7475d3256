// Non-rigid rotor options dialogs: 201 (linear, cross and quartic terms,
// A reduction, axis tilting, the Stark field and the frame conversions) and
// 202 (odd-order terms). Control ids follow the slot: 8200 + 22 s + k check,
// 8300 + 22 s + k FILE I/O, 8400 + 22 s + k CALC/FIT, 8500 + 22 s + k STD DEV.
#include <cwchar>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/core/report.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/gui/set_dialog.h"

namespace {

void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// Status texts of the Stark switch (the E-FIELD edit) into and out of Stark mode.
const TCHAR *const kStarkPySign =
    L"STARK MODE (KALTOR): PY HAS THE OPPOSITE SIGN OF QOR'S - CHANGE ITS SIGN WHEN MOVING CONSTANTS FROM QOR";
const TCHAR *const kQorPySign =
    L"QOR MODE: PY HAS THE OPPOSITE SIGN OF KALTOR'S - CHANGE ITS SIGN WHEN MOVING CONSTANTS FROM KALTOR";

// Fills the rows of slots k0..k1 of both states.
void ShowRows(HWND dlg, int k0, int k1, bool any_flag) {
  bool delta = Qor.USDelta_Stat == 1;
  for (int s = 0; s < 2; s++)
    for (int k = k0; k <= k1; k++) {
      DlgShowCheck(dlg, 8200 + 22 * s + k, any_flag ? Qor.Lsf_Stat[s][k] != 0 : Qor.Lsf_Stat[s][k] == 1);
      bool d = s == 1 && delta;
      DlgShowDoubleAs(dlg, 8300 + 22 * s + k, L"%le", d ? Qor.RC_Prm[1][k] - Qor.RC_Prm[0][k] : Qor.RC_Prm[s][k]);
      DlgShowDoubleAs(dlg, 8400 + 22 * s + k, L"%le", d ? Qor.RC_Prm_A[1][k] - Qor.RC_Prm_A[0][k] : Qor.RC_Prm_A[s][k]);
      DlgShowDoubleAs(dlg, 8500 + 22 * s + k, L"%le", d ? Qor.RC_StdDev_Del[1][k] : Qor.RC_StdDev[s][k]);
      DlgClearModified(dlg, 8300 + 22 * s + k);
      DlgClearModified(dlg, 8400 + 22 * s + k);
    }
}

// Reads the FILE I/O and CALC/FIT edits of slots k0..k1, the ground state
// first; excited values are differences from the ground values while the
// delta display is on, so that a changed ground constant moves its excited
// constant by the same amount.
void ReadRows(HWND dlg, int k0, int k1) {
  bool delta = Qor.USDelta_Stat == 1;
  double ground[23], ground_a[23];
  for (int k = k0; k <= k1; k++) {
    ground[k] = Qor.RC_Prm[0][k];
    ground_a[k] = Qor.RC_Prm_A[0][k];
  }
  for (int s = 0; s < 2; s++)
    for (int k = k0; k <= k1; k++) {
      const int fe = 8300 + 22 * s + k, fa = 8400 + 22 * s + k;
      if (s == 1 && delta) {
        DlgReadDifference(dlg, fe, &Qor.RC_Prm[1][k], ground[k], Qor.RC_Prm[0][k]);
        DlgReadDifference(dlg, fa, &Qor.RC_Prm_A[1][k], ground_a[k], Qor.RC_Prm_A[0][k]);
      } else {
        DlgReadDouble(dlg, fe, &Qor.RC_Prm[s][k]);
        DlgReadDouble(dlg, fa, &Qor.RC_Prm_A[s][k]);
      }
    }
}

void ReadFlags(HWND dlg, int k0, int k1) {
  for (int s = 0; s < 2; s++)
    for (int k = k0; k <= k1; k++) Qor.Lsf_Stat[s][k] = DlgReadCheck(dlg, 8200 + 22 * s + k) ? 1 : 0;
}

void Init201(HWND dlg) {
  ShowRows(dlg, 3, 13, false);
  BOOL ar = Qor.AReduction_Stat;
  DlgShowCheck(dlg, 8136, ar == 1 || ar == 2);
  DlgShowCheck(dlg, 8137, ar == 1 || ar == 3);
  for (int s = 0; s < 2; s++) {
    DlgShowDoubleAs(dlg, 8602 + s, L"%lf", Qor.AR_Phi_DC[s]);
    DlgShowDoubleAs(dlg, 8604 + s, L"%lf", Qor.AR_The_DC[s]);
    DlgShowDoubleAs(dlg, 8606 + s, L"%lf", Qor.AR_Chi_DC[s]);
  }
  DlgShowCheck(dlg, 8643, Qor.P2IArb_Stat == 1);
  for (int i = 0; i < 3; i++) {
    DlgShowDoubleAs(dlg, 8640 + i, L"%lf", Qor.P2I_DC[i]);
    DlgClearModified(dlg, 8640 + i);
  }
  SendDlgItemMessage(dlg, 8640, EM_SETREADONLY, Qor.P2IArb_Stat == 0, 0);
  SendDlgItemMessage(dlg, 8641, EM_SETREADONLY, Qor.P2IArb_Stat == 0, 0);
  DlgShowDoubleAs(dlg, 8453, L"%.3lf", Qor.DM_Field);
  DlgClearModified(dlg, 8453);
  static const TCHAR *const pp[3] = {L"PaPb", L"PbPc", L"PaPc"}, *const mu[3] = {L"MUa", L"MUb", L"MUc"};
  const TCHAR *const *l = Qor.Stark_Stat ? mu : pp;
  for (int r = 0; r < 3; r++) {
    SetDlgItemText(dlg, 8450 + r, l[r]);
    SetDlgItemText(dlg, 8447 + r, l[r]);
  }
}

// A-reduction boxes, fit flags and tilting angles: read at OK and before a
// frame conversion.
void ReadSwitches(HWND dlg) {
  bool g = DlgReadCheck(dlg, 8136), e = DlgReadCheck(dlg, 8137);
  Qor.AReduction_Stat = g && e ? 1 : g ? 2 : e ? 3 : 0;
  ReadFlags(dlg, 3, 13);
  for (int s = 0; s < 2; s++) {
    DlgReadDouble(dlg, 8602 + s, &Qor.AR_Phi_DC[s]);
    DlgReadDouble(dlg, 8604 + s, &Qor.AR_The_DC[s]);
    DlgReadDouble(dlg, 8606 + s, &Qor.AR_Chi_DC[s]);
  }
}

void FrameButton(HWND dlg, bool to_iaf) {
  ReadSwitches(dlg);
  bool ground = true;
  const TCHAR *question = L"APPLY TRANSFORMATION TO GROUND STATE [YES] | EXCITED STATE [NO]?";
  if (Qor.OneState_Stat != 1) ground = ShellMessage(L"Question", L"%ls", question) != IDNO;
  double *rc = Qor.RC_Prm_A[ground ? 0 : 1];
  BOOL ok;
  const TCHAR *text;
  if (!to_iaf) {
    ok = Qor.P2IArb_Stat ? HamAAF2AAF(FALSE, Qor.P2I_DC, rc) : HamIAF2PAF(TRUE, Qor.P2I_DC, rc);
    text = Qor.P2IArb_Stat ? (ground ? L"INVERSE TRANS APPLIED TO GND STATE" : L"INVERSE TRANS APPLIED TO EXC STATE")
                           : (ground ? L"GND STATE PRMS TRANSFORMED TO PAF" : L"EXC STATE PRMS TRANSFORMED TO PAF");
  } else {
    // An edited chi stays flagged until a conversion has used it.
    BOOL chimod = Qor.ChiMod_Stat;
    ok = Qor.P2IArb_Stat ? HamAAF2AAF(TRUE, Qor.P2I_DC, rc) : HamPAF2IAF(TRUE, chimod, 0, Qor.P2I_DC, rc);
    if (ok) Qor.ChiMod_Stat = 0;
    text = Qor.P2IArb_Stat ? (ground ? L"ARBITRARY TRANS APPLIED TO GND STATE" : L"ARBITRARY TRANS APPLIED TO EXC STATE")
                           : (ground ? L"GND STATE PRMS TRANSFORMED TO IAF" : L"EXC STATE PRMS TRANSFORMED TO IAF");
  }
  ShellStatus(0, L"%ls", ok ? text : question);
  Refresh(dlg);
  if (Sim.QorCalc_Hwnd) SendMessage(Sim.QorCalc_Hwnd, WM_INITDIALOG, 0, 0);
}

BOOL Command201(HWND dlg, int id, int code) {
  bool constant = false;
  for (int s = 0; s < 2 && !constant; s++)
    for (int k = 3; k <= 13; k++)
      if (id == 8300 + 22 * s + k || id == 8400 + 22 * s + k) constant = true;
  if (constant) {
    if (code == EN_KILLFOCUS) ReadRows(dlg, 3, 13);
    return TRUE;
  }
  switch (id) {
    case 8453: {
      if (code != EN_KILLFOCUS) return TRUE;
      const BOOL was = Qor.Stark_Stat;
      DlgReadDouble(dlg, 8453, &Qor.DM_Field);
      Qor.Stark_Stat = Qor.DM_Field != 0.0 ? 1 : 0;
      // The constants stay in the record when the rotor program changes, but
      // kaltor's PY term has the opposite sign of qor's (stored inputs of
      // each keep their own): the switch says so.
      if (Qor.Stark_Stat != was) ShellStatus(0, L"%ls", Qor.Stark_Stat ? kStarkPySign : kQorPySign);
      Refresh(dlg);
      if (RotorExeResourceFile) RotorExeResourceFile(FALSE);
      if (Sim.QorCalc_Hwnd) SetDlgItemText(Sim.QorCalc_Hwnd, 8618, Qor.Exe_Path);
      return TRUE;
    }
    case 8640:
    case 8641:
    case 8642:
      if (code == EN_KILLFOCUS && DlgTakeModified(dlg, id)) {
        DlgReadDouble(dlg, id, &Qor.P2I_DC[id - 8640]);
        if (id == 8642) Qor.ChiMod_Stat = 1;
      }
      return TRUE;
    case 8643:
      if (code != BN_CLICKED) return TRUE;
      Qor.P2IArb_Stat = DlgReadCheck(dlg, 8643) ? 1 : 0;
      Refresh(dlg);
      return TRUE;
    case 8165:
    case 8166:
      if (code == BN_CLICKED) FrameButton(dlg, id == 8166);
      return TRUE;
    case 110:
      if (DialogBox(Win.HInstance, MAKEINTRESOURCE(202), dlg, QorPert2PrmsProc) == 1) RotorRepaint(L"CB_34P");
      return TRUE;
    case IDOK:
      ReadSwitches(dlg);
      EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

} // namespace

INT_PTR QorPertPrmsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Init201(dlg);
      return TRUE;
    case WM_COMMAND:
      return Command201(dlg, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

INT_PTR QorPert2PrmsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowRows(dlg, 14, 21, true);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          ReadFlags(dlg, 14, 21);
          ReadRows(dlg, 14, 21);
          EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
