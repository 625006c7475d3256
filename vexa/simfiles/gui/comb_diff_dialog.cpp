// Dialog 744 "COMBINATION DIFFERENCES DIALOG" (745 for a set with F/M labels,
// without searches, loops and fixes), one per simulation set: five rows of
// the combined list of lines that share a level with the line selected in the
// JKK QN dialog, with their quantum numbers, intensity and observed -
// calculated. A row picked here is the line the main plot's "k" and "K" act
// on; "FIX" and "ALL" shift the lines of an upper level together by the mean
// observed - calculated of its assigned lines.
#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/gui/asn_dialog_common.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"
#include "vexa/simulation/line_intensity.h"

namespace {

const TCHAR *const kTag = L"JkkCombDiffProc()";

LONG Count(short s) { return Sim.FI_CD_List_Ary[s][2] != nullptr ? Sim.FI_CD_List_Tot[s][2] : 0; }

// The line of entry e of the combined list; -1 when none.
LONG EntryLine(short s, LONG e) {
  if (e < 0 || e >= Count(s)) return -1;
  const LONG line = Sim.FI_CD_List_Ary[s][2][e];
  return line >= 0 && line < Sim.FI_Lines[s] ? line : -1;
}

// The lists of the JKK QN dialog's selected line over the raw data range.
void Find(short s) { CombDiffFind(s, Sim.FI_QN_Sel[s], 0.0, 0.0); }

// The current fix set, -1 when there is none.
LONG FixSet(short s) {
  const LONG k = Sim.FI_CD_Fix_Sel[s];
  return Sim.FI_CD_FixSel_Stat[s] != nullptr && k >= 0 && k < Sim.FI_CD_Fix_Tot[s] ? k : -1;
}

// Applies (on) or undoes fix set k when it is not in that state already.
void FixApply(short s, LONG k, BOOL on) {
  if (Sim.FI_CD_FixSel_Stat[s][k] == on) return;
  Sim.FI_CD_FixSel_Stat[s][k] = on;
  CombDiffFixRestore(s, k);
}

void ShowRow(HWND dlg, short s, int r, LONG L) {
  for (int q = 0; q < 6; q++)
    DlgShowLong(dlg, IDC_ASN_QN + 6 * r + q, Sim.FI_Jkk_Lbl[s] != nullptr ? Sim.FI_Jkk_Lbl[s][6 * (size_t)L + q] : 0);
  if (Sim.FI_FM_Stat[s] == 1 && Sim.FI_FM_Lbl[s] != nullptr)
    for (int c = 0; c < 2; c++) DlgShowDoubleAs(dlg, IDC_ASN_FM + 2 * r + c, L"%.1f", Sim.FI_FM_Lbl[s][2 * (size_t)L + c]);
  DlgShowDoubleAs(dlg, IDC_ASN_ITN + r, L"%f", (float)SimFIItnCalc(s, L));
  const double exp = Sim.FI_Exp_Erg[s] != nullptr ? Sim.FI_Exp_Erg[s][L] : 0.0;
  if (exp != 0.0)
    DlgShowDoubleAs(dlg, IDC_ASN_EXPFRQ + r, L"%.4lf", exp - Sim.FI_Sim_Erg[s][L]);
  else
    DlgShowText(dlg, IDC_ASN_EXPFRQ + r, L"");
}

void ClearRow(HWND dlg, int r) {
  for (int q = 0; q < 6; q++) DlgShowText(dlg, IDC_ASN_QN + 6 * r + q, L"");
  for (int c = 0; c < 2; c++) DlgShowText(dlg, IDC_ASN_FM + 2 * r + c, L"");
  DlgShowText(dlg, IDC_ASN_ITN + r, L"");
  DlgShowText(dlg, IDC_ASN_EXPFRQ + r, L"");
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_ASN_SWATCH);
  if (Sim.FI_QN_List_Tot[s] == 0) {
    Sim.FI_CD_List_Tot[s][2] = 0;
    Sim.FI_CD_Fix_Stat[s] = 0;
  } else if (Sim.FI_QN_Sel_Stat[s] == 1) {
    Find(s);
    Sim.FI_CD_List_Beg[s] = Sim.FI_CD_List_Sel[s] = 0;
  }
  if (Sim.FI_QN_Flag[s] == 1) {
    const LONG beg = Sim.FI_CD_List_Beg[s], sel = Sim.FI_CD_List_Sel[s];
    AsnMarkRow(dlg, sel >= beg && sel < beg + SIM_LIST_ROWS ? (int)(sel - beg) : -1);
    for (int r = 0; r < SIM_LIST_ROWS; r++) {
      const LONG L = EntryLine(s, beg + r);
      if (L >= 0)
        ShowRow(dlg, s, r, L);
      else
        ClearRow(dlg, r);
    }
  }
  DlgShowCheck(dlg, IDC_CD_LS, Sim.FI_CD_Match_Stat[s][0]);
  DlgShowCheck(dlg, IDC_CD_US, Sim.FI_CD_Match_Stat[s][1]);
  DlgShowCheck(dlg, IDC_CD_LOOP, Sim.FI_CD_Loop_Stat[s]);
  const LONG k = FixSet(s);
  DlgShowCheck(dlg, IDC_CD_FIX, k >= 0 && Sim.FI_CD_FixSel_Stat[s][k] == 1);
  AsnFocusMain();
}

// After a fix changed the lines: the plot, the JKK QN dialog and this one.
void FixesChanged(HWND dlg, short s) {
  SimRepaint(kTag);
  SimRefresh(Sim.Jkk_QN_Hwnd[s]);
  SimRefresh(dlg);
}

// LS, US and LOOP: the searches, then the lists of the selected line anew.
void SearchBoxes(HWND dlg, short s, int id) {
  if (id == IDC_CD_LS || id == IDC_CD_US) {
    Sim.FI_CD_Match_Stat[s][id - IDC_CD_LS] = DlgReadCheck(dlg, id);
    if (!Sim.FI_CD_Match_Stat[s][0] || !Sim.FI_CD_Match_Stat[s][1]) DlgShowCheck(dlg, IDC_CD_LOOP, FALSE);
  }
  Sim.FI_CD_Loop_Stat[s] = DlgReadCheck(dlg, IDC_CD_LOOP);
  if (Sim.FI_CD_Loop_Stat[s]) {
    Sim.FI_CD_Match_Stat[s][0] = Sim.FI_CD_Match_Stat[s][1] = TRUE;
    DlgShowCheck(dlg, IDC_CD_LS, TRUE);
    DlgShowCheck(dlg, IDC_CD_US, TRUE);
  } else if (Sim.FI_CD_Match_Stat[s][0] && Sim.FI_CD_Match_Stat[s][1]) {
    ShellStatus(0, L"CD FOR BOTH STATES + LOOPS");
  }
  AsnTakeSelection(s, ASN_FROM_QN);
  Find(s);
  AsnPlotKey(L'j');
  SimRepaint(kTag);
}

// Fixes are made for the upper level only.
BOOL UpperOnly(short s) { return Sim.FI_CD_Match_Stat[s][1] && !Sim.FI_CD_Match_Stat[s][0]; }

void FixBox(HWND dlg, short s) {
  if (UpperOnly(s) && Sim.FI_QN_List_Tot[s] != 0) {
    Sim.FI_CD_Fix_Stat[s] = 1;
    if (Sim.FI_CD_Fix_Sel[s] == -1) Find(s);
  } else {
    Sim.FI_CD_Fix_Stat[s] = 0;
  }
  const LONG k = FixSet(s);
  if (Sim.FI_CD_Fix_Stat[s] == 1 && k >= 0) {
    FixApply(s, k, DlgReadCheck(dlg, IDC_CD_FIX));
    FixesChanged(dlg, s);
  } else {
    DlgShowCheck(dlg, IDC_CD_FIX, FALSE);
  }
}

void AllButton(HWND dlg, short s) {
  Sim.Act_ChnNo = s;
  const int a = ShellMessage(L"Question",
                             L"[%ls] SIM [%ls]\n\nAPPLY CD FIXS TO ALL ASN LINES [YES] | REMOVE ALL CD FIXS [NO] | "
                             L"ABORT [CANCEL]?",
                             Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
  if (a != IDYES && a != IDNO) return;
  if (!UpperOnly(s)) {
    Sim.FI_CD_Fix_Stat[s] = 0;
    return;
  }
  if (a == IDYES) {
    Sim.FI_CD_Fix_Stat[s] = 1;
    for (LONG i = 0; i < Sim.FI_Lines[s] && Sim.FI_Exp_Erg[s] != nullptr; i++) {
      if (Sim.FI_Exp_Erg[s][i] == 0.0) continue;
      if (!CombDiffFind(s, i, 0.0, 0.0)) break;
      const LONG k = FixSet(s);
      if (k >= 0) FixApply(s, k, TRUE);
    }
  } else if (Sim.FI_CD_Fix_Stat[s] == 1 && Sim.FI_CD_FixSel_Stat[s] != nullptr) {
    for (LONG k = 0; k < Sim.FI_CD_Fix_Tot[s]; k++) FixApply(s, k, FALSE);
  }
  FixesChanged(dlg, s);
}

// ASSIGN and CLEAR: the marked row (else the entry selected before) through the plot's key.
void KeyOnRow(HWND dlg, short s, TCHAR key) {
  AsnTakeSelection(s, ASN_FROM_CD);
  const LONG n = Count(s);
  if (n == 0) return;
  const int r = AsnMarkedRow(dlg);
  if (r >= 0) SimListPickRow(n, &Sim.FI_CD_List_Sel[s], &Sim.FI_CD_List_Beg[s], r);
  AsnPlotKey(key);
  SimRepaint(kTag);
}

void Close(short s) {
  Sim.CD_Stat[s] = JkkCombDiffDialog(s, FALSE, Win.Parent_Hwnd);
  AsnCombDiffDrop(s);
  if (Sim.Jkk_QN_Stat[s]) SimRefresh(Sim.Jkk_QN_Hwnd[s]);
}

void Command(HWND dlg, short s, int id, int code) {
  if (code != BN_CLICKED) return;
  if (id >= IDC_ASN_SEL && id < IDC_ASN_SEL + SIM_LIST_ROWS) {
    AsnTakeSelection(s, ASN_FROM_CD);
    if (!SimListPickRow(Count(s), &Sim.FI_CD_List_Sel[s], &Sim.FI_CD_List_Beg[s], id - IDC_ASN_SEL)) return;
    Sim.FI_CD_Update_Stat[s] = 1;
    Sim.FI_Jkk_Update_Stat = 1;
    AsnFocusStrip(dlg);
    SimRepaint(kTag);
    return;
  }
  switch (id) {
    case IDCANCEL: Close(s); break;
    case IDC_CD_LS:
    case IDC_CD_US:
    case IDC_CD_LOOP: SearchBoxes(dlg, s, id); break;
    case IDC_CD_FIX: FixBox(dlg, s); break;
    case IDC_CD_ALL: AllButton(dlg, s); break;
    case IDC_ASN_ASSIGN: KeyOnRow(dlg, s, L'k'); break;
    case IDC_ASN_CLEAR: KeyOnRow(dlg, s, L'K'); break;
    default: break;
  }
}

void VScroll(HWND dlg, short s, WPARAM wParam, HWND control) {
  const int arrow = AsnScrollArrow(wParam, control);
  if (arrow < 0) return;
  AsnTakeSelection(s, ASN_FROM_CD);
  if (!AsnScrollStep(dlg, arrow, Count(s), &Sim.FI_CD_List_Sel[s], &Sim.FI_CD_List_Beg[s])) return;
  Sim.FI_CD_Update_Stat[s] = 1;
  Sim.FI_Jkk_Update_Stat = 1;
  SimRepaint(kTag);
}

}  // namespace

INT_PTR JkkCombDiffProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.CD_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL JkkCombDiffDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_JKK_CD, JkkCombDiffProc, Sim.CD_Hwnd, nullptr, 0, {}};
  static BOOL fm[SIM_SETS];
  return AsnFMCreatorRun(&creator, fm, IDD_JKK_CD, IDD_JKK_FM_CD, sim_set, show_stat, hwnd,
                         L"FAILED TO CREATE JKK COMB DIFF DIALOG", L"FAILED TO CREATE F/M JKK COMB DIFF DIALOG");
}
