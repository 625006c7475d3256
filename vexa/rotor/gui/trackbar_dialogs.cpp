// Trackbar dialogs of a loaded simulation set: rotor constants (203-206),
// band-type percentages (207) and temperatures (208). A slider position pos
// (0..10000) of 203-206 stands for centre + ((pos - 5000) / 10000) x 2 x step;
// the centres are taken from the set's constants only at a re-centring.
#include <cmath>
#include <cstring>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/records/debug.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/gui/set_dialog.h"
#include "vexa/simfiles/sim_devrun.h"
#include "vexa/core/text.h"

namespace {

// One kind of rotor-constant dialog: its constants in constant order, its
// record members and its texts, and the private state shared by its nine sets.
struct RcKind {
  // Number of entries of ks in use: 3, or 5 for dialog 206.
  int n;
  // Column indices into the 23-wide constant rows of Sim.FI_Prm. They also select the edit ids
  // through EditId.
  int ks[5];
  bool abc;              // dialog 203: band origin and B+C/B-C
  bool cross;            // dialog 205: row labels follow the dipole mode
  // Step restored when the step edit is set to 0.
  double stp_init;
  const TCHAR *fmt;      // refresh format of the constants
  const TCHAR *proc_name;
  const TCHAR *status;   // beginning of the "derivative zero" status text
  // The record's per-set open flags. The close box stores the creator's result here.
  BOOL *open;
  // Per-set re-centre request. While it is set, the next refresh copies the current constants into
  // rc_save and puts the sliders back to the middle.
  BOOL *ctr;
  ROTORSETDLGDEF creator;
  // Half the span of a constant slider. Moving from one end to the other changes the constant by 2
  // x stp_sz.
  double stp_sz;
  // Half the span of the band-origin slider (46), used by dialog 203 only.
  double stpori_sz;
  // Slider centres by set, state and column, taken at a re-centre. Column kOri of the excited row
  // holds the band origin's centre.
  double rc_save[9][2][23];
  // Slider handles by set, state and column. RcSlider uses them to find which constant a scroll
  // message moves.
  HWND Sim_Rc_Hwnd[9][2][23];
  // Per set: the excited edits show excited minus ground. Ground slider or edit changes carry the
  // same shift to the excited constant (edits only in dialog 203).
  BOOL USDelta_Stat[9];
  // Per set, dialog 203 only: the B and C edits and sliders work on B+C and B-C.
  BOOL BpCBmC_Stat[9];
};

// The creator shares the record's handle array. Show_Stat starts all FALSE, and ctr points at the
// record's re-centre flags.
RcKind g_abc = {3, {0, 1, 2}, true, false, 10.0, L"%.8le", L"QorABCDervProc()", L"ABC PROC",
                Sim.ABC_TrackBar_Stat, Sim.ABC_TBCtr_Stat,
                {203, QorABCDervProc, Sim.ABC_TrackBar_Hwnd, L"FAILED TO CREATE ABC TRACKBAR DIALOG", FALSE, {}},
                10.0, 1000.0, {}, {}, {}, {}};
RcKind g_cor = {3, {3, 4, 5}, false, false, 10.0, L"%.9lf", L"QorCoriolisDervProc()", L"CORIOLIS PROC",
                Sim.Cor_TrackBar_Stat, Sim.Cor_TBCtr_Stat,
                {204, QorCoriolisDervProc, Sim.Cor_TrackBar_Hwnd, L"FAILED TO CREATE CORIOLIS TRACKBAR DIALOG", FALSE, {}},
                10.0, 1000.0, {}, {}, {}, {}};
RcKind g_cross = {3, {6, 7, 8}, false, true, 10.0, L"%.9lf", L"QorCrossTermDervProc()", L"CROSSTERM PROC",
                  Sim.Cross_TrackBar_Stat, Sim.Cross_TBCtr_Stat,
                  {205, QorCrossTermDervProc, Sim.Cross_TrackBar_Hwnd, L"FAILED TO CREATE CROSSTERM TRACKBAR DIALOG",
                   FALSE, {}},
                  10.0, 1000.0, {}, {}, {}, {}};
RcKind g_wdd = {5, {9, 10, 11, 12, 13}, false, false, 0.001, L"%.9lf", L"QorDDistortionDervProc()", L"DISTORTION PROC",
                Sim.WDD_TrackBar_Stat, Sim.WDD_TBCtr_Stat,
                {206, QorDDistortionDervProc, Sim.WDD_TrackBar_Hwnd,
                 L"FAILED TO CREATE WATSON'S D DISTORTION TRACKBAR DIALOG", FALSE, {}},
                0.001, 1000.0, {}, {}, {}, {}};

// Column 22 holds the band origin. It is used in the excited row only.
constexpr int kOri = 22;

// Ids 8400 + 22 s + k: for example, ground A (s 0, k 0) is 8400 and excited A is 8422.
int EditId(int s, int k) { return 8400 + 22 * s + k; }

void Trace(const TCHAR *text, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(4, text, ee);
}

// What edit (s, k) shows: the value, the excited minus ground difference in
// delta mode, and B+C / B-C for B and C in that mode of 203.
double ShownValue(const RcKind &kd, short set, int s, int k) {
  const double(*p)[23] = Sim.FI_Prm[set];
  bool delta = s == 1 && kd.USDelta_Stat[set];
  // Example: B = 0.5 and C = 0.3 show 0.8 in the B edit and 0.2 in the C edit. In delta mode the
  // excited edits show these sums minus the ground sums.
  if (kd.abc && kd.BpCBmC_Stat[set] && (k == 1 || k == 2)) {
    double sign = k == 1 ? 1.0 : -1.0;
    double v = p[s][1] + sign * p[s][2];
    return delta ? v - (p[0][1] + sign * p[0][2]) : v;
  }
  return delta ? p[1][k] - p[0][k] : p[s][k];
}

void RcRefresh(RcKind &kd, HWND dlg, short set) {
  TCHAR entry[64];
  TStrPrintf(entry, 64, L"%ls - INITDIALOG", kd.proc_name);
  Trace(entry, 0);
  SetDlgItemText(dlg, 60, L"");
  DlgShowDoubleAs(dlg, 50, L"%.1le", kd.stp_sz);
  DlgClearModified(dlg, 50);
  if (kd.abc) {
    DlgShowDoubleAs(dlg, 51, L"%.1le", kd.stpori_sz);
    DlgClearModified(dlg, 51);
  }
  BOOL ctr = kd.ctr[set];
  for (int s = 0; s < 2; s++)
    for (int i = 0; i < kd.n; i++) {
      int k = kd.ks[i];
      // Centres are captured only at a re-centre. A plain refresh keeps the old centres, so a
      // slider away from the middle still maps to the same values.
      if (ctr) kd.rc_save[set][s][k] = Sim.FI_Prm[set][s][k];
      DlgShowDoubleAs(dlg, EditId(s, k), kd.fmt, ShownValue(kd, set, s, k));
      DlgClearModified(dlg, EditId(s, k));
    }
  if (kd.abc) {
    if (ctr) kd.rc_save[set][1][kOri] = Sim.FI_Prm[set][1][kOri];
    DlgShowDoubleAs(dlg, 8802, L"%.14le", Sim.FI_Prm[set][1][kOri]);
    DlgClearModified(dlg, 8802);
    DlgShowCheck(dlg, 8163, kd.BpCBmC_Stat[set]);
  }
  DlgShowCheck(dlg, 8162, kd.USDelta_Stat[set]);
  if (kd.cross) {
    static const TCHAR *const rc[3] = {L"PaPb", L"PbPc", L"PaPc"}, *const dm[3] = {L"Ua", L"Ub", L"Uc"};
    const TCHAR *const *lbl = Sim.DM_Global_Stat[set] ? dm : rc;
    for (int r = 0; r < 3; r++) {
      SetDlgItemText(dlg, 8447 + r, lbl[r]);
      SetDlgItemText(dlg, 8450 + r, lbl[r]);
    }
  }
  if (ctr) {
    for (int s = 0; s < 2; s++)
      for (int i = 0; i < kd.n; i++) {
        // Slider ids run per state: for n = 3, ground 40..42 and excited 43..45 (46 is the
        // origin). For n = 5, 40..44 and 45..49.
        int id = 40 + kd.n * s + i;
        // Range 0..10000 with the thumb in the middle (5000), so the value starts at its centre.
        RotorSliderSetup(dlg, id, 0, 10000, 5, 1000, 5000);
        kd.Sim_Rc_Hwnd[set][s][kd.ks[i]] = GetDlgItem(dlg, id);
      }
    if (kd.abc) {
      RotorSliderSetup(dlg, 46, 0, 10000, 5, 10000, 5000);
      kd.Sim_Rc_Hwnd[set][1][kOri] = GetDlgItem(dlg, 46);
    }
    // The request is cleared here, so the next refresh leaves centres and thumbs alone unless
    // something asks again.
    kd.ctr[set] = 0;
  }
  if (kd.abc) Trace(entry, 1);
  else {
    TStrPrintf(entry, 64, L"%ls - INITDIALOG - UPD SCR", kd.proc_name);
    Trace(entry, 1);
  }
}

void Changed(short set, const TCHAR *tag) {
  Sim.FI_VXSMod_Stat[set] = 1;
  SimFIDevRun(set, &Sim);
  RotorRepaint(tag);
}

BOOL RcSlider(RcKind &kd, HWND dlg, short set, HWND tb) {
  int s = -1, k = -1;
  // Finds the state and column of the moved slider. The ground row is searched first.
  for (int st = 0; st < 2 && s < 0; st++)
    for (int i = 0; i < kd.n; i++)
      if (tb != nullptr && kd.Sim_Rc_Hwnd[set][st][kd.ks[i]] == tb) {
        s = st;
        k = kd.ks[i];
        break;
      }
  if (s < 0 && kd.abc && tb != nullptr && kd.Sim_Rc_Hwnd[set][1][kOri] == tb) {
    s = 1;
    k = kOri;
  }
  // A scroll from a slider that is not in the table is treated as handled with no change.
  if (s < 0) return TRUE;
  double(*p)[23] = Sim.FI_Prm[set];
  double pos = (double)SendMessage(tb, TBM_GETPOS, 0, 0);
  // Example: pos 7500 gives frac 0.25. With a step of 10 the value becomes centre + 0.25 x 2 x 10
  // = centre + 5.
  double frac = (pos - 5000.0) / 10000.0;
  if (k == kOri) {
    p[1][kOri] = kd.rc_save[set][1][kOri] + frac * 2.0 * kd.stpori_sz;
    DlgShowDoubleAs(dlg, 8802, L"%lf", p[1][kOri]);
    Changed(set, L"QorABCDervProc");
    return TRUE;
  }
  // A constant with a zero derivative flag is not moved. The status text asks for a rerun instead.
  if (!Sim.FI_DevStat[set][s][k]) {
    ShellStatus(0, L"%ls\n\nDERIVATIVE ZERO\n\nRERUN QOR WITH NON-ZERO PRM", kd.status);
    return TRUE;
  }
  const double(*sv)[23] = kd.rc_save[set];
  bool delta = kd.USDelta_Stat[set];
  bool pair = kd.abc && kd.BpCBmC_Stat[set] && (k == 1 || k == 2);
  double centre;
  if (pair) {
    double b = sv[s][1], c = sv[s][2];
    // In delta mode the excited centre is the current ground value plus the saved
    // excited-minus-ground difference. A ground move therefore also shifts where the excited
    // slider is centred.
    if (s == 1 && delta) {
      b = p[0][1] + sv[1][1] - sv[0][1];
      c = p[0][2] + sv[1][2] - sv[0][2];
    }
    centre = k == 1 ? b + c : b - c;
  } else if (s == 1 && delta) {
    centre = p[0][k] + sv[1][k] - sv[0][k];
  } else {
    centre = sv[s][k];
  }
  double v = centre + frac * 2.0 * kd.stp_sz;
  double shown;
  if (pair) {
    // The slider sets one of B+C and B-C and keeps the other. Example: B 0.5 and C 0.3 with the
    // B+C slider at 1.0 keep B-C = 0.2, giving B = 0.6 and C = 0.4.
    double b_old = p[s][1], c_old = p[s][2], b, c;
    if (k == 1) {
      double d = b_old - c_old;
      b = (v + d) / 2;
      c = (v - d) / 2;
    } else {
      double sum = b_old + c_old;
      b = (sum + v) / 2;
      c = (sum - v) / 2;
    }
    // A ground move in delta mode adds the same shift to the excited constants, so their shown
    // differences stay as they were.
    if (s == 0 && delta) {
      p[1][1] += b - b_old;
      p[1][2] += c - c_old;
    }
    p[s][1] = b;
    p[s][2] = c;
    double sign = k == 1 ? 1.0 : -1.0;
    shown = s == 1 && delta ? v - (p[0][1] + sign * p[0][2]) : v;
  } else {
    // Same rule for a single constant: the excited value moves with the ground one while delta is
    // on.
    if (s == 0 && delta) p[1][k] += v - p[0][k];
    p[s][k] = v;
    shown = s == 1 && delta ? v - p[0][k] : v;
  }
  // Only the moved constant's edit is rewritten. The rest of the dialog is updated by the repaint
  // in Changed.
  DlgShowDoubleAs(dlg, EditId(s, k), L"%lf", shown);
  Changed(set, kd.proc_name);
  return TRUE;
}

void RcEdits(RcKind &kd, HWND dlg, short set) {
  double(*p)[23] = Sim.FI_Prm[set];
  bool delta = kd.USDelta_Stat[set];
  double diff[3];
  // The excited-minus-ground differences are taken before any edit is read. A ground edit in delta
  // mode then keeps the old difference in dialog 203.
  for (int g = 0; g < 3; g++) diff[g] = p[1][g] - p[0][g];
  for (int s = 0; s < 2; s++) {
    bool pair_done = false;
    for (int i = 0; i < kd.n; i++) {
      int k = kd.ks[i];
      bool pair = kd.abc && kd.BpCBmC_Stat[set] && (k == 1 || k == 2);
      if (pair) {
        if (pair_done) continue;
        // Both pair edits are taken together, so a change to either one rebuilds B and C from
        // both. The sum and difference start from the values currently shown.
        BOOL mb = DlgTakeModified(dlg, EditId(s, 1)), mc = DlgTakeModified(dlg, EditId(s, 2));
        if (!mb && !mc) continue;
        pair_done = true;
        double sum = ShownValue(kd, set, s, 1), dif = ShownValue(kd, set, s, 2);
        DlgReadDouble(dlg, EditId(s, 1), &sum);
        DlgReadDouble(dlg, EditId(s, 2), &dif);
        if (s == 1 && delta) {
          // In delta mode the excited edits hold differences of B+C and B-C from the ground.
          // Adding the ground sum and difference restores the absolute values.
          sum += p[0][1] + p[0][2];
          dif += p[0][1] - p[0][2];
        }
        // B = (sum + dif) / 2 and C = (sum - dif) / 2. For example, 0.8 and 0.2 give B 0.5 and C
        // 0.3.
        p[s][1] = (sum + dif) / 2;
        p[s][2] = (sum - dif) / 2;
        if (s == 0 && delta) {
          p[1][1] = p[0][1] + diff[1];
          p[1][2] = p[0][2] + diff[2];
        }
        continue;
      }
      if (!DlgTakeModified(dlg, EditId(s, k))) continue;
      double v;
      // When DlgReadDouble returns false, the constant is left unchanged.
      if (!DlgReadDouble(dlg, EditId(s, k), &v)) continue;
      if (s == 1 && delta) v += p[0][k];
      p[s][k] = v;
      // Only dialog 203 carries a ground edit to the excited constant. In the other kinds, an
      // edited ground value changes the shown difference.
      if (kd.abc && s == 0 && delta) p[1][k] = v + diff[k];
    }
  }
  if (kd.abc && DlgTakeModified(dlg, 8802)) DlgReadDouble(dlg, 8802, &p[1][kOri]);
  // Any edit event asks for a re-centre, so the sliders centre on the new values at the next
  // refresh.
  kd.ctr[set] = 1;
  Changed(set, kd.proc_name);
}

bool IsConstantEdit(const RcKind &kd, int id) {
  for (int s = 0; s < 2; s++)
    for (int i = 0; i < kd.n; i++)
      if (id == EditId(s, kd.ks[i])) return true;
  return kd.abc && id == 8802;
}

INT_PTR RcProc(RcKind &kd, HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages arriving before the creator has stored the handle, including CreateDialog's own
  // WM_INITDIALOG, find no set and are left to the system.
  short set = RotorSetOfDialog(dlg, kd.creator.handles);
  if (set < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      RcRefresh(kd, dlg, set);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return RotorColourBar(set, lParam);
    case WM_HSCROLL:
      if (!RotorSliderMoving(wParam)) return FALSE;
      return RcSlider(kd, dlg, set, (HWND)lParam);
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsConstantEdit(kd, id)) {
        if (code == EN_KILLFOCUS) RcEdits(kd, dlg, set);
        return TRUE;
      }
      switch (id) {
        case 50:
          if (code == EN_KILLFOCUS) RotorStepEdit(dlg, 50, &kd.stp_sz, kd.stp_init);
          return TRUE;
        case 51:
          if (!kd.abc) return FALSE;
          if (code == EN_KILLFOCUS) RotorStepEdit(dlg, 51, &kd.stpori_sz, 1000.0);
          return TRUE;
        case 52:
          kd.ctr[set] = 1;
          // The re-centre button sets the request and repaints. The paint refreshes the open
          // dialogs, which then re-centre.
          RotorRepaint(kd.proc_name);
          return TRUE;
        case 8153:
          if (code != BN_CLICKED) return FALSE;
          if (QorRunTrackBarCalculation(set, TRUE)) {
            kd.ctr[set] = 1;
            RotorRepaint(kd.proc_name);
          }
          return TRUE;
        case 8162:
          if (code != BN_CLICKED) return FALSE;
          // Toggling delta display only changes what the edits show. It does not re-centre.
          kd.USDelta_Stat[set] = !kd.USDelta_Stat[set];
          RotorRepaint(kd.proc_name);
          return TRUE;
        case 8163:
          if (!kd.abc || code != BN_CLICKED) return FALSE;
          // Switching to or from B+C / B-C changes which quantity each slider centres on, so a
          // re-centre is forced.
          kd.BpCBmC_Stat[set] = !kd.BpCBmC_Stat[set];
          kd.ctr[set] = 1;
          RotorRepaint(kd.proc_name);
          return TRUE;
        case IDCANCEL:
          RotorSetDialogClose(kd.creator, set, kd.open);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// --- 207: band-type percentages ---------------------------------------------

ROTORSETDLGDEF g_tdm = {207, QorTDMDipoleProc, Sim.TDM_TrackBar_Hwnd, L"FAILED TO CREATE TDM/DIPOLE TRACKBAR DIALOG",
                        FALSE, {}};
// Slider handles of dialog 207 by set and band type. Written at every refresh.
HWND Qor_TDM_hwnd[9][3];

// With normalisation on, the other two percentages are scaled so all three sum to 100. Example:
// 50/30/20 with the first set to 70 gives r 30 and s 50, so 70/18/12. If the other two are both 0,
// they split r evenly.
void TdmNormalise(short set, int changed) {
  if (!Sim.FI_TDM_Nrm_Stat[set]) return;
  double *pc = Sim.FI_TDM_Pc[set];
  int o1 = (changed + 1) % 3, o2 = (changed + 2) % 3;
  double r = 100.0 - pc[changed], s = pc[o1] + pc[o2];
  if (s == 0.0) {
    pc[o1] = pc[o2] = r / 2;
  } else {
    pc[o1] *= r / s;
    pc[o2] *= r / s;
  }
}

void TdmRefresh(HWND dlg, short set) {
  SetDlgItemText(dlg, 60, L"");
  for (int i = 0; i < 3; i++) {
    double &pc = Sim.FI_TDM_Pc[set][i];
    // Stored percentages are forced into 0..100 before being shown.
    pc = std::fabs(pc);
    if (pc > 100.0) pc = 100.0;
    DlgShowDoubleAs(dlg, 11526 + i, L"%.2lf", pc);
    DlgClearModified(dlg, 11526 + i);
  }
  DlgShowCheck(dlg, 11542, Sim.FI_TDM_Nrm_Stat[set]);
  for (int i = 0; i < 3; i++) {
    // Sliders run -10000..0 with 100% at -10000, so a thumb moving up raises the percentage.
    // Example: 50% sits at -5000.
    RotorSliderSetup(dlg, 40 + i, -10000, 0, 100, 5000, (int)(-100.0 * Sim.FI_TDM_Pc[set][i]));
    Qor_TDM_hwnd[set][i] = GetDlgItem(dlg, 40 + i);
  }
}

// --- 208: temperatures --------------------------------------------------------

ROTORSETDLGDEF g_temp = {208, QorTempProc, Sim.Temp_TrackBar_Hwnd, L"FAILED TO CREATE TEMPERATURE TRACKBAR DIALOG",
                         FALSE, {}};
// Per set: full scales are set up on the first refresh only.
BOOL Temp_Init_Stat[9];
// Per set and temperature: the full scale, that is, the value at the top of the slider.
double temp_save[9][3];
HWND Tmp_Hwnd[9][3];

void TempRefresh(HWND dlg, short set) {
  double *t = Sim.FI_RTemp[set];
  SetDlgItemText(dlg, 60, L"");
  // A set with a zero first temperature gets 5, 20 and 0.
  if (!Temp_Init_Stat[set]) {
    if (t[0] == 0.0) {
      t[0] = 5.0;
      t[1] = 20.0;
      t[2] = 0.0;
    }
    // Full scales start at twice the temperature, so each thumb starts halfway. A zero second
    // temperature gets a full scale of 20, and the third full scale is 1.
    temp_save[set][0] = 2 * t[0];
    temp_save[set][1] = t[1] == 0.0 ? 20.0 : 2 * t[1];
    temp_save[set][2] = 1.0;
    Temp_Init_Stat[set] = TRUE;
  }
  for (int i = 0; i < 3; i++) {
    double &fs = temp_save[set][i];
    fs = std::fabs(fs);
    t[i] = std::fabs(t[i]);
    if (fs == 0.0) {
      fs = t[i];
      t[i] = 0.0;
    }
    // A full scale is never below its temperature, so the thumb position stays within -10000..0.
    if (t[i] > fs) fs = t[i];
    DlgShowDoubleAs(dlg, 11529 + i, L"%.2lf", t[i]);
    DlgClearModified(dlg, 11529 + i);
  }
  for (int i = 0; i < 3; i++) {
    double fs = temp_save[set][i];
    // Position = -10000 x t / fs. Example: t 5 with full scale 10 gives -5000.
    RotorSliderSetup(dlg, 40 + i, -10000, 0, 100, 5000, fs == 0.0 ? 0 : (int)(-10000.0 * t[i] / fs));
    Tmp_Hwnd[set][i] = GetDlgItem(dlg, 40 + i);
  }
}

} // namespace

// Each public show/hide call goes through the creator of its own kind.
BOOL QorABCDervDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_abc.creator, set, show, hwnd); }
BOOL QorCoriolisDervDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_cor.creator, set, show, hwnd); }
BOOL QorCrossTermDervDialog(short set, BOOL show, HWND hwnd) {
  return RotorSetDialogShow(g_cross.creator, set, show, hwnd);
}
BOOL QorDDistortionDervDialog(short set, BOOL show, HWND hwnd) {
  return RotorSetDialogShow(g_wdd.creator, set, show, hwnd);
}
BOOL QorTDMDipoleDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_tdm, set, show, hwnd); }
BOOL QorTempDialog(short set, BOOL show, HWND hwnd) { return RotorSetDialogShow(g_temp, set, show, hwnd); }

// Each proc binds the shared handler to its own kind's constants and state.
INT_PTR QorABCDervProc(HWND d, UINT m, WPARAM w, LPARAM l) { return RcProc(g_abc, d, m, w, l); }
INT_PTR QorCoriolisDervProc(HWND d, UINT m, WPARAM w, LPARAM l) { return RcProc(g_cor, d, m, w, l); }
INT_PTR QorCrossTermDervProc(HWND d, UINT m, WPARAM w, LPARAM l) { return RcProc(g_cross, d, m, w, l); }
INT_PTR QorDDistortionDervProc(HWND d, UINT m, WPARAM w, LPARAM l) { return RcProc(g_wdd, d, m, w, l); }

INT_PTR QorTDMDipoleProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  short set = RotorSetOfDialog(dlg, Sim.TDM_TrackBar_Hwnd);
  if (set < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      TdmRefresh(dlg, set);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return RotorColourBar(set, lParam);
    case WM_VSCROLL: {
      if (!RotorSliderMoving(wParam)) return FALSE;
      int i = RotorSliderIndex(Qor_TDM_hwnd[set], 3, (HWND)lParam);
      if (i < 0) return TRUE;
      // Inverts the slider position: -5000 becomes 50%.
      Sim.FI_TDM_Pc[set][i] = -(double)SendMessage((HWND)lParam, TBM_GETPOS, 0, 0) / 10000.0 * 100.0;
      TdmNormalise(set, i);
      Sim.FI_VXSMod_Stat[set] = 1;
      RotorRepaint(L"QorTDMDipoleProc");
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id >= 11526 && id <= 11528) {
        if (code == EN_KILLFOCUS && DlgTakeModified(dlg, id)) {
          DlgReadDouble(dlg, id, &Sim.FI_TDM_Pc[set][id - 11526]);
          TdmNormalise(set, id - 11526);
          Sim.FI_VXSMod_Stat[set] = 1;
          RotorRepaint(L"QorTDMDipoleProc");
        }
        return TRUE;
      }
      if (id == 11542 && code == BN_CLICKED) {
        Sim.FI_TDM_Nrm_Stat[set] = DlgReadCheck(dlg, 11542);
        return TRUE;
      }
      if (id == IDCANCEL) {
        RotorSetDialogClose(g_tdm, set, Sim.TDM_TrackBar_Stat);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR QorTempProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  short set = RotorSetOfDialog(dlg, Sim.Temp_TrackBar_Hwnd);
  if (set < 0) return FALSE;
  double *t = Sim.FI_RTemp[set];
  switch (message) {
    case WM_INITDIALOG:
      TempRefresh(dlg, set);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return RotorColourBar(set, lParam);
    case WM_VSCROLL: {
      if (!RotorSliderMoving(wParam)) return FALSE;
      int i = RotorSliderIndex(Tmp_Hwnd[set], 3, (HWND)lParam);
      if (i < 0) return TRUE;
      // Inverse of the refresh mapping: -5000 with full scale 10 gives 5.
      t[i] = -(double)SendMessage((HWND)lParam, TBM_GETPOS, 0, 0) / 10000.0 * temp_save[set][i];
      DlgShowDoubleAs(dlg, 11529 + i, L"%.2lf", t[i]);
      DlgClearModified(dlg, 11529 + i);
      // The fourth entry is the ratio of the second temperature to the first, and 0 when the first
      // is 0.
      t[3] = t[0] == 0.0 ? 0.0 : t[1] / t[0];
      Sim.FI_VXSMod_Stat[set] = 1;
      RotorRepaint(L"QorTempProc");
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id >= 11529 && id <= 11531) {
        int i = id - 11529;
        if (code == EN_KILLFOCUS && DlgTakeModified(dlg, id)) {
          // A typed value becomes the full scale of that slider. A temperature above it is lowered
          // to it, and the refresh then repositions the thumb.
          DlgReadDouble(dlg, id, &temp_save[set][i]);
          if (t[i] > temp_save[set][i]) {
            t[i] = temp_save[set][i];
            RotorRepaint(L"QorTempProc");
          }
          SendMessage(dlg, WM_INITDIALOG, 0, 0);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        RotorSetDialogClose(g_temp, set, Sim.Temp_TrackBar_Stat);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
