// First-order quadrupole trackbar dialog (8001): moves the element of each
// state's coupling tensor on the symmetry axis and the asymmetry parameter
// eta; the other two elements follow so that the tensor stays traceless:
// o1 = X (eta - 1) / 2, o2 = -X (eta + 1) / 2 for axis x, o1 = x+1, o2 = x+2 (mod 3).
#include <cmath>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/gui/set_dialog.h"

namespace {

// Dialog description handed to RotorSetDialogShow and RotorSetDialogClose; it uses template 8001
// with Quad1stOrderProc and the failure text shown if creation fails.
ROTORSETDLGDEF g_quad = {8001, Quad1stOrderProc, Sim.QC1st_TrackBar_Hwnd, L"FAILED TO CREATE QUAD TRACKBAR DIALOG", FALSE,
                         {}};
// Index 0..2 of each set's symmetry-axis element. It starts at 0 (x), and Refresh moves it to the
// element of largest magnitude.
short sym_axis[9];
double stp_sz[9] = {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3};
// Axis element per set and state, captured when the sliders are recentred; the axis slider adds
// its offset to this value.
double qsa_save[9][2];
// Eta per set and state, captured at recentring and then set by the eta slider. AxisClick and
// axis-element edits keep it.
double sym_par[9][2];
// Slider handles per set, in control order 40..43: axis and eta of the ground state, then axis and
// eta of the excited state.
HWND Quad_hwnd[9][4];

// Example: q = {2, -0.5, -1.5}, x = 0 gives (-0.5 + 1.5) / 2 = 0.5. The caller must keep q[x]
// nonzero.
double Eta(const double *q, int x) { return (q[(x + 1) % 3] - q[(x + 2) % 3]) / q[x]; }

// Overwrites both off-axis elements whatever they held. The three elements then sum to zero, and
// Eta of the result gives back eta.
void Follow(double *q, int x, double eta) {
  q[(x + 1) % 3] = q[x] * (eta - 1) / 2;
  q[(x + 2) % 3] = -q[x] * (eta + 1) / 2;
}

void CopyGroundToExcited(short set) {
  for (int k = 0; k < 3; k++) Quad.eQq_1st[set][1][k] = Quad.eQq_1st[set][0][k];
}

void ShowState(HWND dlg, short set, int st) {
  for (int k = 0; k < 3; k++) {
    // In one-state mode the excited fields read zero, although the record holds a copy of the
    // ground tensor.
    double v = st == 1 && Sim.OneState_Stat[set] == 1 ? 0.0 : Quad.eQq_1st[set][st][k];
    DlgShowDoubleAs(dlg, 8010 + 3 * st + k, L"%lf", v);
    DlgClearModified(dlg, 8010 + 3 * st + k);
  }
}

void Refresh(HWND dlg, short set) {
  SetDlgItemText(dlg, 60, L"");
  if (Sim.OneState_Stat[set] == 1) CopyGroundToExcited(set);
  BOOL ctr = Quad.TBCtr_Stat[set];
  for (int st = 0; st < 2; st++) {
    double *q = Quad.eQq_1st[set][st];
    int ax = sym_axis[set];
    // Strict > keeps the current axis on ties. The excited state searches from the ground state's
    // result, so both states share one axis.
    for (int k = 0; k < 3; k++)
      if (k != ax && std::fabs(q[k]) > std::fabs(q[ax])) ax = k;
    sym_axis[set] = (short)ax;
    // Keeps Eta from dividing by zero; an all-zero tensor gets 1.0 on its axis.
    if (q[ax] == 0.0) q[ax] = 1.0;
    // Slider reference values are recaptured only while the recentre flag is set, so later
    // refreshes leave them alone.
    if (ctr) {
      qsa_save[set][st] = q[ax];
      sym_par[set][st] = Eta(q, ax);
    }
    ShowState(dlg, set, st);
  }
  CheckRadioButton(dlg, 8033, 8035, 8033 + sym_axis[set]);
  DlgShowDoubleAs(dlg, 8040, L"%.1lf", Quad.NSpin_1st[set]);
  DlgShowDoubleAs(dlg, 50, L"%.1le", stp_sz[set]);
  DlgClearModified(dlg, 8040);
  DlgClearModified(dlg, 50);
  if (ctr) {
    for (int st = 0; st < 2; st++) {
      RotorSliderSetup(dlg, 40 + 2 * st, 0, 10000, 5, 1000, 5000);
      // Eta maps to the slider linearly: -1 to 0, 0 to 5000, 1 to 10000.
      RotorSliderSetup(dlg, 41 + 2 * st, 0, 10000, 5, 1000, (int)(5000.0 * sym_par[set][st] + 5000.0));
    }
    for (int i = 0; i < 4; i++) Quad_hwnd[set][i] = GetDlgItem(dlg, 40 + i);
    Quad.TBCtr_Stat[set] = 0;
  }
}

void Changed(short set) {
  Sim.FI_VXSMod_Stat[set] = 1;
  RotorRepaint(L"Quad1stOrderProc");
}

void Slider(HWND dlg, short set, HWND tb) {
  // Even index: axis slider; odd index: eta slider. i / 2 picks the state.
  int i = RotorSliderIndex(Quad_hwnd[set], 4, tb);
  if (i < 0) return;
  int st = i / 2, ax = sym_axis[set];
  double pos = (double)SendMessage(tb, TBM_GETPOS, 0, 0);
  double *q = Quad.eQq_1st[set][st];
  // Full travel covers the saved value ±stp_sz; position 7500 with step 0.3 adds 0.15.
  if (i % 2 == 0) q[ax] = qsa_save[set][st] + (pos - 5000.0) / 10000.0 * 2.0 * stp_sz[set];
  else sym_par[set][st] = (pos - 5000.0) / 5000.0;
  Follow(q, ax, sym_par[set][st]);
  if (Sim.OneState_Stat[set] == 1) CopyGroundToExcited(set);
  ShowState(dlg, set, st);
  Changed(set);
}

void ElementEdit(HWND dlg, short set, int id) {
  if (!DlgTakeModified(dlg, id)) return;
  // Fields 8010..8012 belong to the ground state and 8013..8015 to the excited state; id 8014
  // gives st 1, element 1.
  int st = (id - 8010) / 3, edited = (id - 8010) % 3, ax = sym_axis[set];
  double *q = Quad.eQq_1st[set][st];
  for (int k = 0; k < 3; k++) DlgReadDouble(dlg, 8010 + 3 * st + k, &q[k]);
  if (edited == ax) Follow(q, ax, sym_par[set][st]);
  else q[3 - edited - ax] = -(q[edited] + q[ax]);
  Sim.FI_VXSMod_Stat[set] = 1;
  // The re-sent init runs Refresh, which may pick a new axis if the edit made another element the
  // largest.
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  RotorRepaint(L"Quad1stOrderProc");
}

void AxisClick(HWND dlg, short set, int id) {
  int old = sym_axis[set];
  // The value shown on the old axis is carried over to the new axis, and Follow rebuilds the
  // others with the kept eta. Example: {2, -0.5, -1.5} with eta 0.5 switched to y becomes {-1.5,
  // 2, -0.5}.
  DlgReadDouble(dlg, 8010 + old, &qsa_save[set][0]);
  DlgReadDouble(dlg, 8013 + old, &qsa_save[set][1]);
  sym_axis[set] = (short)(id - 8033);
  for (int st = 0; st < 2; st++) {
    double *q = Quad.eQq_1st[set][st];
    q[sym_axis[set]] = qsa_save[set][st];
    Follow(q, sym_axis[set], sym_par[set][st]);
  }
  Sim.FI_VXSMod_Stat[set] = 1;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  RotorRepaint(L"Quad1stOrderProc");
}

} // namespace

BOOL Quad1stOrderDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_quad, set, show, hwnd); }

INT_PTR Quad1stOrderProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // A handle that belongs to no set is ignored.
  short set = RotorSetOfDialog(dlg, Sim.QC1st_TrackBar_Hwnd);
  if (set < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Refresh(dlg, set);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return RotorColourBar(set, lParam);
    case WM_HSCROLL:
      if (!RotorSliderMoving(wParam)) return FALSE;
      Slider(dlg, set, (HWND)lParam);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id >= 8010 && id <= 8015) {
        // Element edits are applied only when the field loses focus.
        if (code != EN_KILLFOCUS) return FALSE;
        ElementEdit(dlg, set, id);
        return TRUE;
      }
      if (id >= 8033 && id <= 8035) {
        if (code != BN_CLICKED) return FALSE;
        AxisClick(dlg, set, id);
        return TRUE;
      }
      switch (id) {
        case 8040:
          if (code != EN_KILLFOCUS || !DlgTakeModified(dlg, 8040)) return FALSE;
          DlgReadDouble(dlg, 8040, &Quad.NSpin_1st[set]);
          SendMessage(dlg, WM_INITDIALOG, 0, 0);
          Changed(set);
          return TRUE;
        case 50:
          return code == EN_KILLFOCUS && RotorStepEdit(dlg, 50, &stp_sz[set], 300.0);
        case 52:
          // The sliders move only at the next Refresh, which reads this flag and then clears it.
          Quad.TBCtr_Stat[set] = 1;
          RotorRepaint(L"Quad1stOrderProc");
          return TRUE;
        case IDCANCEL:
          RotorSetDialogClose(g_quad, set, Sim.QC1st_TrackBar_Stat);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
