// V3 barrier dialog (4150): V3, F_RR and the angles of the top axis of an
// E-state set on vertical trackbars (-10000 at the top = upper limit, 0 at
// the bottom = lower limit); every change recomputes the E-state constants
// (W36DevRun) and repaints.
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/sim.h"
#include "vexa/records/w36.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/gui/set_dialog.h"
#include "vexa/rotor/w36_barrier.h"

namespace {

// Asks a dialog on the GUI thread to run the refresh after a load on another thread.
constexpr UINT kW36RefreshMsg = WM_APP + 36;

// The creator shares the record's handles array with W36.TrackBar_Hwnd, which is also what
// W36DervProc and W36Refresh look up.
ROTORSETDLGDEF g_w36 = {4150, W36DervProc, W36.TrackBar_Hwnd, L"FAILED TO CREATE TORSIONAL BARRIER TRACKBAR DIALOG!",
                        FALSE, {}};
// Slider centres by set and state: [0..2] the axis angles, [3] V3. Each is the midpoint of its
// limits, set at every refresh.
double rc_save[9][2][4];
// Per set and state: the limits and sliders are set up on the first refresh only.
BOOL init_stat[9][2];
// Per set and state: the next refresh re-centres the V3 limits on the current V3. Starts TRUE so
// the first refresh does it.
BOOL V3Ctr_Stat[9][2] = {{TRUE, TRUE}, {TRUE, TRUE}, {TRUE, TRUE}, {TRUE, TRUE}, {TRUE, TRUE},
                         {TRUE, TRUE}, {TRUE, TRUE}, {TRUE, TRUE}, {TRUE, TRUE}};
// Per set: the next refresh may narrow the angle half-width to 45 while folding is on. Cleared
// after each refresh.
BOOL DCRange_Stat[9] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
// Slider handles: 40..42 the three axis angles, 43 V3.
HWND Rc_Hwnd[9][4];
// Half-width of the V3 limits per set and state. Recomputed from the limits at each refresh.
double v3_range[9][2] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}};
// Half-width of the angle limits at first set-up: 90, or 45 under folding.
double theta_range[9][2] = {{90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}};

void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

void Repaint(const TCHAR *tag) { RotorRepaint(tag); }

// Maps lower..upper to 0..-10000. Example: lower 0, upper 10 and value 5 give -5000. Equal limits
// fall back to -10000 x upper.
int TrackPos(double value, double upper, double lower) {
  if (upper == lower) return (int)(-10000.0 * upper);
  return (int)(-10000.0 * (value - lower) / (upper - lower));
}

void InitDialog(HWND dlg, short set) {
  if (Debug.Func_Stat == 1) DebugPrint(4, L"W36DervProc() - INITDIALOG", 0);
  SetDlgItemText(dlg, 60, L"");
  int st = 0;
  // Picks the state named by W36.State_TStr among at most three list entries, stopping at "EOL".
  // With no match, the state is 0.
  for (int i = 0; i < 3 && wcscmp(W36.State_TList[i], L"EOL") != 0; i++)
    if (wcscmp(W36.State_TList[i], W36.State_TStr) == 0) st = i;
  DlgSpinnerFill(dlg, 4168, W36.State_TList, st);
  W36.St_No[set] = (short)st;
  double *th = W36.Theta_Value[set][st];
  double(*tr)[2][3] = W36.Theta_Range[set];  // [limit][state][axis]
  if (W36.CosLim_Stat[set] && DCRange_Stat[set]) theta_range[set][st] = 45.0;
  // On first use, limits are set around the current angles. The angles are then set to 53.735 and
  // all four thumbs go to the middle.
  if (!init_stat[set][st]) {
    for (int g = 0; g < 3; g++) {
      tr[0][st][g] = th[g] + theta_range[set][st];
      tr[1][st][g] = th[g] - theta_range[set][st];
      th[g] = 53.735;
    }
    W36.AA_Set[set][0] = set;
    for (int i = 0; i < 4; i++) {
      RotorSliderSetup(dlg, 40 + i, -10000, 0, 2, 1000, -5000);
      Rc_Hwnd[set][i] = GetDlgItem(dlg, 40 + i);
    }
    init_stat[set][st] = TRUE;
  }
  double &v3 = W36.V3_Value[set][st], &up = W36.V3_Range[set][st][0], &lo = W36.V3_Range[set][st][1];
  // Example: limits 10 and 0 give a half-width of 5. An empty or inverted range falls back to 5.
  v3_range[set][st] = (up - lo) / 2;
  if (v3_range[set][st] <= 0.0) v3_range[set][st] = 5.0;
  double vr = v3_range[set][st];
  // A re-centre puts V3 in the middle: V3 2 with half-width 5 gives -3..7, and the clamp below
  // makes it 0..7.
  if (V3Ctr_Stat[set][st]) {
    lo = v3 - vr;
    up = v3 + vr;
  }
  if (lo > v3) lo = v3 - vr;
  if (up < v3) up = v3 + vr;
  if (lo < 0.0) lo = 0.0;
  if (up <= lo) up = lo + vr;
  // The centre is the midpoint of the limits, not V3. With TrackPos below, the slider formula in
  // W36DervProc maps the thumb back to V3 exactly.
  rc_save[set][st][3] = (up + lo) / 2;
  // Values that are exactly 0 or of magnitude 1000 and above are shown in exponent form.
  const TCHAR *f = std::fabs(v3) <= 0.0 || std::fabs(v3) >= 1000.0 ? L"%.2le" : L"%.3lf";
  DlgShowDoubleAs(dlg, 4151, f, v3);
  DlgShowDoubleAs(dlg, 4152, f, up);
  DlgShowDoubleAs(dlg, 4153, f, lo);
  CheckRadioButton(dlg, 4163, 4165, 4163 + W36.Lambda_Fixed[set]);
  BOOL fold = W36.CosLim_Stat[set];
  for (int g = 0; g < 3; g++) {
    double &a = th[g], &u = tr[0][st][g], &l = tr[1][st][g];
    // Folding keeps angles at or below 90: 120 becomes 60 and an upper limit above 90 becomes 90.
    if (fold) {
      if (a > 90.0) a = 180.0 - a;
      if (u > 90.0) u = 90.0;
      if (l > u) l = 0.0;
    }
    if (a < l) l = a;
    if (a > u) u = a;
    if (l < 0.0) l = 0.0;
    // An empty range is reset to a lower limit of 0 and an upper limit of 90, or 180 without
    // folding. The angle is then clamped into it.
    if (u <= l) u = fold ? 90.0 : 180.0;
    if (a < l) a = l;
    if (a > u) a = u;
    rc_save[set][st][g] = (u + l) / 2;
    DlgShowDoubleAs(dlg, 4157 + g, L"%.5lf", u);
    DlgShowDoubleAs(dlg, 4160 + g, L"%.5lf", l);
    DlgShowDoubleAs(dlg, 4154 + g, L"%.5lf", a);
  }
  // Both requests are used once and cleared.
  V3Ctr_Stat[set][st] = FALSE;
  DCRange_Stat[set] = FALSE;
  SendDlgItemMessage(dlg, 43, TBM_SETPOS, TRUE, TrackPos(v3, up, lo));
  for (int g = 0; g < 3; g++)
    SendDlgItemMessage(dlg, 40 + g, TBM_SETPOS, TRUE, TrackPos(th[g], tr[0][st][g], tr[1][st][g]));
  DlgShowDoubleAs(dlg, 4166, L"%.3lf", W36.F_RR_Value[set][st]);
  int sel = set;
  for (int i = 0; i < 9; i++)
    if (wcscmp(Sim.Chn_Lbl_TList[i], W36.Chn_Lbl_TStr[set]) == 0) sel = i;
  // A partner set with no lines falls back to the set itself, and the stored label is reset to the
  // set's own.
  if (Sim.FI_Lines[sel] == 0) {
    wcscpy(W36.Chn_Lbl_TStr[set], Sim.Chn_Lbl_TList[set]);
    sel = set;
  }
  DlgSpinnerFill(dlg, 20036, Sim.Chn_Lbl_TList, sel);
  // The button names the conversion the next click performs.
  SetDlgItemText(dlg, 8165, W36.IAF_Stat[set] ? L"IAF->PAF" : L"PAF->IAF");
  for (int id : {4151, 4152, 4153, 4154, 4155, 4156, 4157, 4158, 4159, 4160, 4161, 4162, 4166}) DlgClearModified(dlg, id);
  if (Debug.Func_Stat == 1) DebugPrint(4, L"W36DervProc() - INITDIALOG", 1);
}

// Keeps the squared cosines summing to 1 after angle k moved: the free axis
// (neither k nor the fixed one) takes the rest. A move that leaves the free
// axis less than nothing is refused: the moved angle goes back.
bool AngleClosure(short set, int st, int k, double old_angle) {
  // The free axis is the lowest index that is neither the moved axis nor the fixed one. For
  // example, k 0 with fixed 1 gives 2, and k 2 with fixed 2 gives 0.
  int fixed = W36.Lambda_Fixed[set], free_ax = 0;
  while (free_ax == k || free_ax == fixed) free_ax++;
  double *th = W36.Theta_Value[set][st];
  double *lam = W36.Lambda_Val[set][0][st];
  double sum = 0.0, l[3];
  for (int g = 0; g < 3; g++)
    if (g != free_ax) {
      l[g] = std::cos(th[g] * DEG2RAD);
      sum += l[g] * l[g];
    }
  // The tolerance lets rounding in cosines that exactly fill 1 through.
  if (sum > 1.0 + 1e-12) {
    th[k] = old_angle;
    ShellStatus(0, L"ANGLE MOVE REFUSED - SQUARED COSINES OF THE OTHER AXES EXCEED 1");
    return false;
  }
  for (int g = 0; g < 3; g++)
    if (g != free_ax) lam[g] = l[g];
  // fabs keeps sqrt from seeing the tiny negative that the tolerance lets through.
  double lf = std::sqrt(std::fabs(1.0 - sum));
  lam[free_ax] = lf;
  // The free angle keeps its side of 90: an angle above 90 gets the negative cosine.
  th[free_ax] = std::acos(th[free_ax] > 90.0 ? -lf : lf) / DEG2RAD;
  // A closure moves the free angle, so the next refresh may re-derive the angle limits.
  DCRange_Stat[set] = TRUE;
  return true;
}

void ChoosePartner(HWND dlg, short set) {
  int sel = DlgSpinnerValue(dlg, 20036);
  wcscpy(W36.Chn_Lbl_TStr[set], Sim.Chn_Lbl_TList[sel]);
  if (Sim.FI_Lines[sel] == 0) {
    wcscpy(W36.Chn_Lbl_TStr[set], Sim.Chn_Lbl_TList[set]);
    ShellMessage(L"Warning", L"AA-STATE SIM DOES NOT EXIST!");
  }
  // Choosing the set itself means no partner. Any other choice loads E-state values from it.
  if (wcscmp(W36.Chn_Lbl_TStr[set], Sim.Chn_Lbl_TList[set]) == 0) {
    W36.AA_Set[set][0] = set;
    ShellStatus(2, L"AA-STATE [%ls] SIM", W36.Chn_Lbl_TStr[set]);
  } else {
    W36.AA_Set[set][0] = (short)sel;
    // For fit states 1 and 2, state 1 is loaded first. Either way, the dialog ends on state 0.
    if (Sim.Fit_State[set] == 1 || Sim.Fit_State[set] == 2) {
      W36.St_No[set] = 1;
      wcscpy(W36.State_TStr, W36.State_TList[1]);
      W36InitValue(set, 1, &Sim, TRUE);
      DCRange_Stat[set] = TRUE;
      Refresh(dlg);
    }
    W36.St_No[set] = 0;
    wcscpy(W36.State_TStr, W36.State_TList[0]);
    W36InitValue(set, 0, &Sim, TRUE);
    DCRange_Stat[set] = TRUE;
    Refresh(dlg);
    W36DevRun(set, W36.St_No[set], &Sim);
    Repaint(L"W36_1P");
    ShellStatus(2, L"AA-STATE [%ls] SIM - E-STATE PRMS DEFINED", Sim.Chn_Lbl_TList[sel]);
  }
  Refresh(dlg);
}

void FrameSwitch(HWND dlg, short set, int st) {
  double *ang = W36.DC_Ang[set][st];
  // The third angle is set to 180 minus the first before the conversion uses the angles.
  ang[2] = 180.0 - ang[0];
  double *prm = Sim.FI_Prm[set][st];
  if (!W36.IAF_Stat[set]) {
    if (HamPAF2IAFEx(TRUE, TRUE, ang, prm, nullptr)) ShellStatus(0, L"GND STATE PARAMETERS TRANSFORMED TO IAF!");
  } else {
    HamIAF2PAFEx(TRUE, ang, prm, nullptr);
  }
  W36AbcOrder(prm, W36.ABC_Order[set][st]);
  // The flag flips even when HamPAF2IAFEx returns false. The button label follows it at the
  // refresh.
  W36.IAF_Stat[set] = !W36.IAF_Stat[set];
  // The set's ABC, Coriolis and cross-term dialogs are refreshed because the conversion changed
  // their constants.
  for (HWND h : {Sim.ABC_TrackBar_Hwnd[set], Sim.Cor_TrackBar_Hwnd[set], Sim.Cross_TrackBar_Hwnd[set]})
    if (h) SendMessage(h, WM_INITDIALOG, 0, 0);
  Refresh(dlg);
  if (QorRunTrackBarCalculation(set, FALSE)) Repaint(L"W36_0P");
}

// A value edit: the text is taken when the user changed it.
bool TakeValue(HWND dlg, int id, double *member) {
  if (!DlgTakeModified(dlg, id)) return false;
  DlgReadDouble(dlg, id, member);
  return true;
}

BOOL Command(HWND dlg, short set, int id, int code) {
  int st = W36.St_No[set];
  switch (id) {
    case 4151:
      if (code == EN_KILLFOCUS && TakeValue(dlg, id, &W36.V3_Value[set][st])) {
        // A negative V3 is stored as its magnitude.
        W36.V3_Value[set][st] = std::fabs(W36.V3_Value[set][st]);
        W36DevRun(set, (short)st, &Sim);
        Repaint(L"W36_6P");
      }
      return TRUE;
    case 4152:
    case 4153:
      if (code == EN_KILLFOCUS && TakeValue(dlg, id, &W36.V3_Range[set][st][id - 4152])) {
        double &up = W36.V3_Range[set][st][0], &lo = W36.V3_Range[set][st][1], &v3 = W36.V3_Value[set][st];
        if (lo < 0.0) lo = 0.0;
        // An empty range is widened by the current half-width, and V3 is then clamped into the
        // limits.
        if (up <= lo) up = lo + v3_range[set][st];
        if (v3 < lo) v3 = lo;
        if (v3 > up) v3 = up;
        W36DevRun(set, (short)st, &Sim);
        Repaint(L"W36_5P");
      }
      return TRUE;
    case 4154:
    case 4155:
    case 4156: {
      // The angle is saved before the read, so a refused closure can put it back.
      double old = W36.Theta_Value[set][st][id - 4154];
      if (code == EN_KILLFOCUS && TakeValue(dlg, id, &W36.Theta_Value[set][st][id - 4154])) {
        if (AngleClosure(set, st, id - 4154, old)) W36DevRun(set, (short)st, &Sim);
        DCRange_Stat[set] = TRUE;
        Repaint(L"W36_4P");
      }
      return TRUE;
    }
    case 4157: case 4158: case 4159: case 4160: case 4161: case 4162:
      // Ids 4157..4159 are upper limits and 4160..4162 lower limits. The axis is (id - 4157) % 3.
      if (code == EN_KILLFOCUS && TakeValue(dlg, id, &W36.Theta_Range[set][id < 4160 ? 0 : 1][st][(id - 4157) % 3]))
        Refresh(dlg);
      return TRUE;
    case 4163: case 4164: case 4165:
      if (code != BN_CLICKED) return FALSE;
      // The fixed axis is only stored here. It is used at the next angle move.
      W36.Lambda_Fixed[set] = (short)(id - 4163);
      return TRUE;
    case 4166:
      if (code == EN_KILLFOCUS && TakeValue(dlg, id, &W36.F_RR_Value[set][st])) {
        W36.F_RR_Value[set][st] = std::fabs(W36.F_RR_Value[set][st]);
        W36DevRun(set, (short)st, &Sim);
        Repaint(L"W36_7P");
      }
      return TRUE;
    case 20036:
      if (code != LBN_SELCHANGE) return FALSE;
      ChoosePartner(dlg, set);
      return TRUE;
    case 52:
      // The re-centre happens at the refresh that the repaint triggers.
      V3Ctr_Stat[set][st] = TRUE;
      Repaint(L"W36_2P");
      return TRUE;
    case 4167:
      if (code != BN_CLICKED) return FALSE;
      W36.CosLim_Stat[set] = !W36.CosLim_Stat[set];
      DCRange_Stat[set] = TRUE;
      Refresh(dlg);
      return TRUE;
    case 4168: {
      if (code != LBN_SELCHANGE) return FALSE;
      // Switching state also allows the angle limits to be re-derived for the new state.
      int s = DlgSpinnerValue(dlg, 4168);
      W36.St_No[set] = (short)s;
      wcscpy(W36.State_TStr, W36.State_TList[s]);
      DCRange_Stat[set] = TRUE;
      Refresh(dlg);
      return TRUE;
    }
    case 8165:
      if (code != BN_CLICKED) return FALSE;
      FrameSwitch(dlg, set, st);
      return TRUE;
    case 8153:
      if (code != BN_CLICKED) return FALSE;
      if (QorRunTrackBarCalculation(set, FALSE)) Repaint(L"W36_3P");
      return TRUE;
    case IDCANCEL:
      RotorSetDialogClose(g_w36, set, W36.TrackBar_Stat);
      return TRUE;
  }
  return FALSE;
}

void RefreshOnGuiThread(short set) {
  HWND dlg = W36.TrackBar_Hwnd[set];
  if (!dlg) return;
  // The values are reloaded for the current state, the dialog is refreshed, and then the E-state
  // constants are recomputed.
  W36InitValue(set, W36.St_No[set], &Sim, FALSE);
  Refresh(dlg);
  W36DevRun(set, W36.St_No[set], &Sim);
}

} // namespace

BOOL W36DervDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_w36, set, show, hwnd); }

void W36Refresh(short set) {
  if (set < 0 || set > 8 || !W36.TrackBar_Hwnd[set]) return;
  // SendMessage from another thread waits until the dialog's thread handles kW36RefreshMsg, so the
  // refresh always runs on the GUI thread.
  if (PlatformIsGuiThread()) RefreshOnGuiThread(set);
  else SendMessage(W36.TrackBar_Hwnd[set], kW36RefreshMsg, (WPARAM)set, 0);
}

INT_PTR W36DervProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  short set = RotorSetOfDialog(dlg, W36.TrackBar_Hwnd);
  if (set < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dlg, set);
      return TRUE;
    case kW36RefreshMsg:
      RefreshOnGuiThread(set);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return RotorColourBar(set, lParam);
    case WM_VSCROLL: {
      if (!RotorSliderMoving(wParam)) return FALSE;
      int k = RotorSliderIndex(Rc_Hwnd[set], 4, (HWND)lParam);
      // Unlike dialogs 203-206, a scroll from an unlisted slider is left to the system.
      if (k < 0) return FALSE;
      int st = W36.St_No[set];
      double p = (double)SendMessage((HWND)lParam, TBM_GETPOS, 0, 0);
      if (k < 3) {
        double up = W36.Theta_Range[set][0][st][k], lo = W36.Theta_Range[set][1][st][k];
        double old = W36.Theta_Value[set][st][k];
        // Same mapping as V3: (-p - 5000) / 10000 x (upper - lower) around the midpoint. Example:
        // limits 0..90 and thumb -7500 give 45 + 0.25 x 90 = 67.5.
        W36.Theta_Value[set][st][k] = rc_save[set][st][k] + ((-p - 5000.0) / 10000.0) * (up - lo);
        if (AngleClosure(set, st, k, old)) {
          DlgShowDoubleAs(dlg, 4154 + k, L"%lf", W36.Theta_Value[set][st][k]);
          W36DevRun(set, (short)st, &Sim);
        }
      } else {
        double up = W36.V3_Range[set][st][0], lo = W36.V3_Range[set][st][1];
        W36.V3_Value[set][st] = rc_save[set][st][3] + ((-p - 5000.0) / 10000.0) * (up - lo);
        DlgShowDoubleAs(dlg, 4151, L"%lf", W36.V3_Value[set][st]);
        W36DevRun(set, (short)st, &Sim);
      }
      Repaint(L"W36_8P");
      return TRUE;
    }
    case WM_COMMAND:
      return Command(dlg, set, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}
