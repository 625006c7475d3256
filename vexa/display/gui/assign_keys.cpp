// The assignment keys of the main plot on the active simulation set s:
// "j" searches the lines of every displayed set around the cursor (the next
// paint fills the search lists), space steps through the lines found, "k"
// assigns the cursor frequency to the selected line (in edit mode it places a
// line at the cursor), "K" deletes an assignment (or a line) and "J" hides the
// quantum-number dialog. A selected quadrupole component takes "k" and "K" for
// itself.
//
// The search list holds line indices in its rows 0 .. FI_QN_List_Tot - 1; a
// row is always turned into its line before a line array is read.
#include <cmath>

#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/keys.h"
#include "vexa/records/dsp.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/line_edits.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

void RefreshPanel(void) {
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd != nullptr) SendMessage(Sim.Control_Hwnd, WM_INITDIALOG, 0, 0);
}

double CursorFrequency(void) { return ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor); }

BOOL QuadComponentSelected(short s) {
  return Quad.QN_Sel_Stat[s] == 1 && Quad.QN_List_Tot[s] != 0 && Quad.Exp_Frq_1st[s] != nullptr &&
         Quad.QN_Sel[s] >= 0;
}

BOOL CDSelection(short s) {
  return Sim.FI_CD_Sel_Stat[s] == 1 && Sim.FI_CD_List_Tot[s][2] > 0 && Sim.FI_CD_List_Ary[s][2] != nullptr;
}

BOOL QNSelection(short s) {
  return Sim.FI_QN_Sel_Stat[s] == 1 && Sim.FI_QN_List_Tot[s] != 0 && Sim.FI_QN_List_Ary[s] != nullptr;
}

// The selected line: from the combination-difference row, then from the
// search row (the later wins), stored in FI_QN_Sel. -1 when none.
LONG SelectedLine(short s) {
  LONG n = -1;
  if (Sim.FI_CD_Sel_Stat[s] == 1 && Sim.FI_CD_List_Ary[s][2] != nullptr) {
    LONG sel = Sim.FI_CD_List_Sel[s];
    if (sel >= 0 && sel < Sim.FI_CD_List_Tot[s][2]) n = Sim.FI_CD_List_Ary[s][2][sel];
  }
  if (Sim.FI_QN_Sel_Stat[s] == 1) {
    LONG m = SimQNListLine(s, Sim.FI_QN_List_Sel[s]);
    if (m >= 0) n = m;
  }
  if (n < 0 || n >= Sim.FI_Lines[s]) return -1;
  Sim.FI_QN_Sel[s] = n;
  return n;
}

void NotModified(short s) {
  ShellStatus(0, L"[%ls] SIM [%ls] ASNS NOT MODIFIED", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
}

// Undoes the chosen fix set of the line's combination differences when it is
// applied and applies it again, so that its shift follows the assignments.
// only_applied: a set not applied is left alone (a deletion); otherwise it is
// applied in any case (an assignment).
void ReapplyFixSet(short s, BOOL only_applied) {
  if (Sim.FI_CD_Fix_Stat[s] != 1 || Sim.FI_CD_FixSel_Stat[s] == nullptr) return;
  LONG k = Sim.FI_CD_Fix_Sel[s];
  if (k < 0 || k >= Sim.FI_CD_Fix_Tot[s]) return;
  if (only_applied && Sim.FI_CD_FixSel_Stat[s][k] != 1) return;
  if (Sim.FI_CD_FixSel_Stat[s][k] == 1) {
    Sim.FI_CD_FixSel_Stat[s][k] = 0;
    CombDiffFixRestore(s, k);
  }
  Sim.FI_CD_FixSel_Stat[s][k] = 1;
  CombDiffFixRestore(s, k);
}

void SearchKey(void) {
  short a = Win.Act_ChnNo, s = Sim.Act_ChnNo;
  double frq = CursorFrequency();
  if (Sim.FI_AutoCtr_Stat == 1 && Sim.FI_AsnList_Stat[s] == 0 &&
      !AbsFrq2ScreenCtr(Win.X_View, a, frq, &Win.X_Data_Init, &Win.X_Cursor))
    ShellStatus(2, L"FRQ [%lf] NOT IN RANGE", frq);
  Sim.FI_QN_ScrX = Win.X_Cursor;
  double lo = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor - Win.CW_X_Width);
  double hi = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor + Win.CW_X_Width);
  Win.CW_XFrq_Low = lo < hi ? lo : hi;
  Win.CW_XFrq_High = lo < hi ? hi : lo;
  for (short k = 0; k < 9; k++) {
    if (!Sim.Dsp_Stat[k]) continue;
    Sim.FI_Jkk_Search_Stat[k] = 1;
    if (Sim.Quad_Global_Stat[k] == 1) Quad.F_Search_Stat[k] = 1;
  }
  Sim.FI_Jkk_Update_Stat = 1;
  RefreshPanel();
}

void HideKey(HWND hwnd) {
  short s = Sim.Act_ChnNo;
  if (SimHooks.JkkQNDialog != nullptr) Sim.Jkk_QN_Stat[s] = SimHooks.JkkQNDialog(s, FALSE, hwnd);
  RefreshPanel();
}

// Next row of a list of tot rows, shown five at a time.
void NextRow(LONG tot, LONG *sel, LONG *beg) {
  LONG row = *sel + 1;
  if (row >= tot) row = 0;
  *sel = row;
  *beg = row >= 5 ? *beg + 1 : 0;
}

void SpaceKey(void) {
  short s = Sim.Act_ChnNo;
  if (Sim.Quad_Global_Stat[s] == 1) {
    if (Quad.QN_List_Tot[s] <= 0 || Quad.QN_List[s] == nullptr) return;
    NextRow(Quad.QN_List_Tot[s], &Quad.QN_List_Sel[s], &Quad.QN_List_Beg[s]);
    Quad.QN_Sel[s] = Quad.QN_List[s][Quad.QN_List_Sel[s]];
    Sim.FI_Jkk_Update_Stat = 1;
  } else if (QNSelection(s)) {
    NextRow(Sim.FI_QN_List_Tot[s], &Sim.FI_QN_List_Sel[s], &Sim.FI_QN_List_Beg[s]);
    Sim.FI_Jkk_Update_Stat = 1;
  }
}

// Edit mode of "k": places a line at the cursor frequency f and height.
// FALSE when a new line could not be made.
BOOL PlaceLine(HWND hwnd, short s, double f) {
  LONG t;
  if (Sim.FI_QN_List_Sel[s] == 0) {
    Sim.Dsp_Stat[s] = SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, TRUE);
    if (!Sim.Dsp_Stat[s]) return FALSE;
    t = Sim.FI_Lines[s] - 1;
    LONG m = SimQNListMatch(s, f, Sim.FI_QN_List_Tot[s] - 1, t);
    if (m >= 0) SimFICopyLine(s, m, t);
  } else {
    t = SimQNListLine(s, Sim.FI_QN_List_Sel[s]);
    if (t < 0) return TRUE;
  }
  short c = Sim.Dsp_Assoc_Chn[s];
  double scale, origin;
  if (c >= 0 && c <= 8) {
    scale = -(double)Win.Y_Data_Sz * Dsp.Mult[c];
    if (!Dsp.Dig_Stat[c]) scale /= 10.0;
    origin = Win.Y_Scr_Bot + scale * Dsp.OffSet[c];
  } else {
    scale = -(double)Win.Y_Data_Sz / 10.0;
    origin = Win.Y_Scr_Bot;
  }
  double y = (Win.Y_Cursor - Win.ToolBar_YOffSet - origin) / scale;
  // A set scale of 0 would divide by zero: the intensity is then kept.
  if (Sim.Dsp_Scalar[s] != 0.0 && Sim.FI_Sim_Itn[s] != nullptr && std::isfinite(y))
    SimSetLineItn(s, t, (y - Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s]) / Sim.Dsp_Scalar[s]);
  Sim.FI_Sim_Erg[s][t] = f;
  SimFISort(s, &Sim);
  SearchKey();
  (void)hwnd;
  return TRUE;
}

void QuadAssignKey(short s, double f, BOOL add) {
  LONG q = Quad.QN_Sel[s];
  // The components belong to the selected line; with the selection on the
  // components (the quadrupole QN dialog) that is the line they were computed for.
  LONG n = SelectedLine(s);
  if (n < 0 && Sim.FI_QN_Sel[s] >= 0 && Sim.FI_QN_Sel[s] < Sim.FI_Lines[s]) n = Sim.FI_QN_Sel[s];
  if (add) {
    if (Quad.Exp_Frq_1st[s][q] == 0.0) Quad.Exp_Unc_1st[s][q] = Quad.Std_Unc[s];
    Quad.Exp_Frq_1st[s][q] = f;
    if (DisplayLink.QuadMakeAsn != nullptr) DisplayLink.QuadMakeAsn(s, TRUE, q, n);
    Sim.Quad_Global_Stat[s] = 1;
    Sim.FI_Jkk_Update_Stat = 1;
    Quad.AsnMod_Stat[s] = 1;
    ShellStatus(0, L"[%ls] SIM [%ls] QUAD ASN ADDED=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
                (long)Quad.Asn_Lns[s]);
    return;
  }
  if (Quad.Exp_Frq_1st[s][q] == 0.0) return;
  Quad.Exp_Frq_1st[s][q] = 0.0;
  if (DisplayLink.QuadMakeAsn != nullptr) DisplayLink.QuadMakeAsn(s, FALSE, q, n);
  Sim.FI_Jkk_Update_Stat = 1;
  Quad.AsnMod_Stat[s] = 1;
  ShellStatus(0, L"[%ls] SIM [%ls] QUAD ASN DELETED=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
              (long)Quad.Asn_Lns[s]);
}

// The part of "k" and "K" common to both: a selected quadrupole component
// takes the key for itself, and without a selection nothing changes. TRUE
// when the key goes on to the lines of the set.
BOOL KeyOnLines(short s, double f, BOOL add) {
  if (QuadComponentSelected(s)) {
    QuadAssignKey(s, f, add);
    return FALSE;
  }
  if (!CDSelection(s) && !QNSelection(s)) {
    NotModified(s);
    return FALSE;
  }
  return TRUE;
}

// After a change of the set's lines or assignments.
void LinesChanged(short s) {
  Sim.FI_Jkk_Update_Stat = 1;
  Sim.FI_VXSMod_Stat[s] = 1;
  RefreshPanel();
}

void AssignKey(HWND hwnd) {
  short s = Sim.Act_ChnNo;
  double f = CursorFrequency() - Sim.FI_Truncate[s];
  if (!KeyOnLines(s, f, TRUE)) return;
  if (Sim.VXS_Edit_Stat[s] == 0) {
    LONG n = SelectedLine(s);
    if (n < 0) {
      NotModified(s);
      return;
    }
    if (Sim.Quad_Global_Stat[s] != 1) {
      Sim.FI_Exp_Erg[s][n] = f;
      if (Sim.FI_Exp_Unc[s] != nullptr && Sim.FI_Exp_Unc[s][n] == 0.0f) Sim.FI_Exp_Unc[s][n] = Sim.FI_Std_Unc[s];
    }
    if (DisplayLink.QuadAsnCtrFrq != nullptr) DisplayLink.QuadAsnCtrFrq(s, n);
    SimFIAsnCalc(s, FALSE, FALSE);
    Sim.FI_AsnMod_Stat[s] = 1;
    ReapplyFixSet(s, FALSE);
    if (Sim.Quad_Global_Stat[s] != 1)
      ShellStatus(0, L"[%ls] SIM [%ls] JKK ASN ADDED=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
                  (long)Sim.FI_AsnLns[s]);
  } else if (!PlaceLine(hwnd, s, f)) {
    return;
  }
  LinesChanged(s);
}

void DeleteKey(void) {
  short s = Sim.Act_ChnNo;
  if (!KeyOnLines(s, 0.0, FALSE)) return;
  if (Sim.VXS_Edit_Stat[s] == 0) {
    LONG n = SelectedLine(s);
    if (n >= 0 && Sim.FI_Exp_Erg[s][n] != 0.0) {
      Sim.FI_AsnLns[s]--;
      Sim.FI_Exp_Erg[s][n] = 0.0;
      Sim.FI_AsnMod_Stat[s] = 1;
      ReapplyFixSet(s, TRUE);
    }
    ShellStatus(0, L"[%ls] SIM [%ls] JKK ASN DELETED=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
                (long)Sim.FI_AsnLns[s]);
  } else {
    Sim.Dsp_Stat[s] = SimFIAddDelLineVXS(FALSE, FALSE, s, &Sim, TRUE);
    SearchKey();
  }
  LinesChanged(s);
}

}  // namespace

BOOL CaseKeyAssign(HWND hwnd, WPARAM key, LPARAM ekey) {
  (void)ekey;
  if (Win.Act_ChnNo < 0 || Win.Act_ChnNo > 8) return FALSE;
  if (Sim.Act_ChnNo < 0 || Sim.Act_ChnNo > 8) Sim.Act_ChnNo = 0;
  switch ((TCHAR)key) {
    case L'j': SearchKey(); break;
    case L'J': HideKey(hwnd); break;
    case L' ': SpaceKey(); break;
    case L'k': AssignKey(hwnd); break;
    case L'K': DeleteKey(); break;
    default: break;
  }
  return TRUE;
}
