// Dialog 8002 "QUADRUPOLE QN DIALOG", one per simulation set: five of the
// hyperfine components of the line selected in the JKK QN dialog, with their
// F labels, intensity, calculated frequency and the observed frequency and
// uncertainty assigned to them. Assignments typed here, or made by the main
// plot's keys while a component is selected, go into the set's quadrupole
// assignment table, not into the line arrays.
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/models/quad_asn.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/gui/asn_dialog_common.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"

namespace {

constexpr short kDebugPlot = 116;
const TCHAR *const kTag = L"Quad1stQNProc()";

// Components of the selected line, 0 when none were computed.
LONG Components(short s) {
  const LONG n = Quad.Lns_tot[s];
  if (n <= 0 || Quad.Sim_Frq_1st[s] == nullptr || Quad.QN_Lbl_1st[s] == nullptr || Quad.Sim_Itn_1st[s] == nullptr ||
      Quad.Exp_Frq_1st[s] == nullptr || Quad.Exp_Unc_1st[s] == nullptr)
    return 0;
  return n;
}

LONG ListCount(short s) { return Quad.QN_List[s] != nullptr && Components(s) > 0 ? Quad.QN_List_Tot[s] : 0; }

// The component of list entry k; -1 when the entry or the component does not exist.
LONG EntryComponent(short s, LONG k) {
  if (k < 0 || k >= ListCount(s)) return -1;
  const LONG c = Quad.QN_List[s][k];
  return c >= 0 && c < Components(s) ? c : -1;
}

void ShowRow(HWND dlg, short s, int r, LONG c) {
  QuadGetAsn(s, Sim.FI_QN_Sel[s], c, &Quad);
  for (int k = 0; k < 2; k++) DlgShowDoubleAs(dlg, IDC_ASN_QN + 2 * r + k, L"%.1lf", Quad.QN_Lbl_1st[s][2 * c + k]);
  DlgShowDoubleAs(dlg, IDC_ASN_ITN + r, L"%f", Quad.Sim_Itn_1st[s][c]);
  DlgShowDoubleAs(dlg, IDC_ASN_SIMFRQ + r, L"%.4lf", Quad.Sim_Frq_1st[s][c]);
  const double exp = Quad.Exp_Frq_1st[s][c];
  if (exp == 0.0) {
    DlgShowText(dlg, IDC_ASN_EXPFRQ + r, L"");
    DlgShowText(dlg, IDC_ASN_EXPUNC + r, L"");
    return;
  }
  DlgShowDoubleAs(dlg, IDC_ASN_EXPFRQ + r, L"%.4lf", Quad.OmC_Stat[s] ? exp - Quad.Sim_Frq_1st[s][c] : exp);
  DlgShowDouble(dlg, IDC_ASN_EXPUNC + r, Quad.Exp_Unc_1st[s][c], AsnUncFmt);
}

void ClearRow(HWND dlg, int r) {
  for (int id : {IDC_ASN_QN + 2 * r, IDC_ASN_QN + 2 * r + 1, IDC_ASN_ITN + r, IDC_ASN_SIMFRQ + r, IDC_ASN_EXPFRQ + r,
                 IDC_ASN_EXPUNC + r})
    DlgShowText(dlg, id, L"");
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_ASN_SWATCH);
  if (Quad.QN_Flag[s] == 1) {
    int marked = -1;
    for (int r = 0; r < SIM_LIST_ROWS; r++) {
      const LONG c = EntryComponent(s, Quad.QN_List_Beg[s] + r);
      if (c < 0) {
        ClearRow(dlg, r);
        continue;
      }
      if (c == Quad.QN_Sel[s]) marked = r;
      ShowRow(dlg, s, r, c);
    }
    AsnMarkRow(dlg, marked);
  }
  if (Sim.OneState_Stat[s] == 1)
    for (int k = 0; k < 3; k++) Quad.eQq_1st[s][1][k] = Quad.eQq_1st[s][0][k];
  DlgShowCheck(dlg, IDC_QQN_2ND, Quad.SubStat_2nd[s]);
  DlgShowCheck(dlg, IDC_ASN_OMC, Quad.OmC_Stat[s]);
  DlgShowDoubleAs(dlg, IDC_QQN_ITNCUT, L"%f", Quad.Itn_Cut[s]);
  DlgShowDoubleAs(dlg, IDC_QQN_WIN, L"%.0lf", Quad.LW_Search);
  DlgShowDoubleAs(dlg, IDC_ASN_UNC, L"%.4f", Quad.Std_Unc[s]);
  AsnFocusMain();
}

void Changed(short s) {
  Sim.FI_VXSMod_Stat[s] = 1;
  Quad.AsnMod_Stat[s] = 1;
  Sim.FI_Jkk_Update_Stat = 1;
  SimRepaint(kTag);
}

// Row r picked: takes the quadrupole selection and selects the row's
// component (the last one for a row below it). FALSE without components.
BOOL PickRow(short s, int r) {
  AsnTakeSelection(s, ASN_FROM_QUAD);
  if (Quad.Lns_tot[s] < 0 || !SimListPickRow(ListCount(s), &Quad.QN_List_Sel[s], &Quad.QN_List_Beg[s], r))
    return FALSE;
  const LONG c = EntryComponent(s, Quad.QN_List_Sel[s]);
  if (c < 0) return FALSE;
  Quad.QN_Sel[s] = c;
  return TRUE;
}

// The line whose components are shown, from the JKK candidate list; FALSE
// when that entry holds no line.
BOOL TakeLine(short s) {
  const LONG line = SimQNListLine(s, Sim.FI_QN_List_Sel[s]);
  if (line < 0) return FALSE;
  Sim.FI_QN_Sel[s] = line;
  return TRUE;
}

// EXPT FREQ: assigns the typed frequency (observed - calculated while O-C is
// on) to the row's component; a frequency of 0 removes its assignment.
void ObservedEdit(HWND dlg, short s, int r) {
  double v;
  if (!PickRow(s, r) || !TakeLine(s) || !DlgReadDouble(dlg, IDC_ASN_EXPFRQ + r, &v)) return;
  const LONG c = Quad.QN_Sel[s];
  if (Quad.OmC_Stat[s]) v += Quad.Sim_Frq_1st[s][c];
  if (Quad.Exp_Frq_1st[s][c] == 0.0) Quad.Exp_Unc_1st[s][c] = Quad.Std_Unc[s];
  Quad.Exp_Frq_1st[s][c] = v;
  DebugArea(DEBUG_AREA_FILE, L"SEL=[%ld] QN_SEL=%ld FRQ=%lf\n", (long)Quad.QN_List_Sel[s], (long)c, v);
  QuadMakeAsn(s, v != 0.0, c, Sim.FI_QN_Sel[s], &Quad);
  Changed(s);
}

// EXPT UNC: the uncertainty of an assigned component.
void UncertaintyEdit(HWND dlg, short s, int r) {
  if (!PickRow(s, r)) return;
  const LONG c = Quad.QN_Sel[s];
  if (Quad.Exp_Frq_1st[s][c] == 0.0 || !TakeLine(s)) return;
  if (!DlgReadFloat(dlg, IDC_ASN_EXPUNC + r, &Quad.Exp_Unc_1st[s][c])) return;
  QuadMakeAsn(s, TRUE, c, Sim.FI_QN_Sel[s], &Quad);
  Changed(s);
}

void StandardUncertaintyEdit(HWND dlg, short s) {
  Sim.Act_ChnNo = s;
  DlgReadFloat(dlg, IDC_ASN_UNC, &Quad.Std_Unc[s]);
  if (Sim.FI_AsnList_Stat[s] && Quad.Asn_TList[s] != nullptr &&
      ShellMessage(L"Question",
                   L"[%ls] SIM [%ls]\n\nASSIGN THIS STANDARD UNCERTAINTY TO ALL QUAD LINES [YES] | ABORT [NO]?",
                   Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]) == IDYES) {
    for (LONG k = 0; k < Quad.Asn_Lns[s]; k++) Quad.Asn_TList[s][5 * k + 4] = Quad.Std_Unc[s];
  }
  Changed(s);
}

void SecondOrderBox(HWND dlg, short s) {
  AsnTakeSelection(s, ASN_FROM_QUAD);
  if (!Quad.FrqStat_2nd[s])
    ShellMessage(L"Warning", L"READ 2ND ORDER LINESET FIRST\n\nUSE OPTION RotCalc/QUAD PRMS/RD");
  else
    Quad.SubStat_2nd[s] = !Quad.SubStat_2nd[s];
  DlgShowCheck(dlg, IDC_QQN_2ND, Quad.SubStat_2nd[s]);
  Sim.FI_Jkk_Update_Stat = 1;
  SimRepaint(kTag);
}

void KeyButton(short s, TCHAR key) {
  AsnTakeSelection(s, ASN_FROM_QUAD);
  AsnPlotKey(key);
  SimRepaint(kTag);
}

void Close(short s) {
  Sim.QC1st_QN_Stat[s] = Quad1stQNDialog(s, FALSE, Win.Parent_Hwnd);
  SimRefreshPanel();
}

void Command(HWND dlg, short s, int id, int code) {
  if (code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    if (id >= IDC_ASN_EXPFRQ && id < IDC_ASN_EXPFRQ + SIM_LIST_ROWS) {
      ObservedEdit(dlg, s, id - IDC_ASN_EXPFRQ);
    } else if (id >= IDC_ASN_EXPUNC && id < IDC_ASN_EXPUNC + SIM_LIST_ROWS) {
      UncertaintyEdit(dlg, s, id - IDC_ASN_EXPUNC);
    } else if (id == IDC_ASN_UNC) {
      StandardUncertaintyEdit(dlg, s);
    } else if (id == IDC_QQN_WIN) {
      AsnTakeSelection(s, ASN_FROM_QUAD);
      DlgReadDouble(dlg, id, &Quad.LW_Search);
      SimRepaint(kTag);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id >= IDC_ASN_SEL && id < IDC_ASN_SEL + SIM_LIST_ROWS) {
    if (!PickRow(s, id - IDC_ASN_SEL)) return;
    Sim.FI_Jkk_Update_Stat = 1;
    AsnFocusStrip(dlg);
    SimRepaint(kTag);
    return;
  }
  switch (id) {
    case IDC_ASN_CALL: KeyButton(s, L'j'); break;
    case IDC_ASN_ASSIGN: KeyButton(s, L'k'); break;
    case IDC_ASN_CLEAR: KeyButton(s, L'K'); break;
    case IDC_ASN_OMC:
      Sim.Act_ChnNo = s;
      Quad.OmC_Stat[s] = DlgReadCheck(dlg, id);
      AsnPlotKey(L'j');
      SimRepaint(kTag);
      break;
    case IDC_QQN_2ND: SecondOrderBox(dlg, s); break;
    case IDCANCEL: Close(s); break;
    default: break;
  }
}

void VScroll(HWND dlg, short s, WPARAM wParam, HWND control) {
  const int arrow = AsnScrollArrow(wParam, control);
  if (arrow < 0) return;
  AsnTakeSelection(s, ASN_FROM_QUAD);
  const LONG tot = Quad.Lns_tot[s] < 0 ? 0 : ListCount(s);
  if (!AsnScrollStep(dlg, arrow, tot, &Quad.QN_List_Sel[s], &Quad.QN_List_Beg[s])) return;
  const LONG c = EntryComponent(s, Quad.QN_List_Sel[s]);
  if (c >= 0) Quad.QN_Sel[s] = c;
  DebugArea(kDebugPlot, L"LINEUP - QUAD.LIST_TOT=%ld QUAD.QN_LIST_SEL=%ld QUAD.QN_SEL=%ld\n", (long)tot,
            (long)Quad.QN_List_Sel[s], (long)Quad.QN_Sel[s]);
  Sim.FI_Jkk_Update_Stat = 1;
  SimRepaint(kTag);
}

}  // namespace

INT_PTR Quad1stQNProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.QC1st_QN_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL Quad1stQNDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_QUAD_QN, Quad1stQNProc, Sim.QC1st_QN_Hwnd, nullptr, 0, {}};
  // A dialog that comes up again shows its list from the top.
  if (show_stat && sim_set >= 0 && sim_set < SIM_SETS && !creator.semaphore && !creator.shown[sim_set])
    Quad.QN_List_Sel[sim_set] = Quad.QN_List_Beg[sim_set] = 0;
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE QUAD QN DIALOG");
}
