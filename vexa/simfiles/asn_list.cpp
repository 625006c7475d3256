// The assigned-line list of a set and the walks of the five-row lists.
#include "vexa/simfiles/asn_list.h"

#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/comb_diff.h"

LONG SimQNListLine(short s, LONG k) {
  if (s < 0 || s >= SIM_SETS || Sim.FI_QN_List_Ary[s] == nullptr) return -1;
  if (k < 0 || k >= Sim.FI_QN_List_Tot[s]) return -1;
  LONG line = Sim.FI_QN_List_Ary[s][k];
  return line >= 0 && line < Sim.FI_Lines[s] ? line : -1;
}

BOOL SimQNFilterPassAny(short s, LONG line) {
  // With both filters off every line passes, even in a set without labels. With either filter on,
  // a set lacking FI_Jkk_Lbl passes nothing, because SimQNFilterPass reads those labels.
  if (!Sim.FI_QN_Match_Stat[s] && !Sim.FI_DJ_Match_Stat[s]) return TRUE;
  return Sim.FI_Jkk_Lbl[s] != nullptr && SimQNFilterPass(s, line);
}

void SimQNFilterWords(short s, int qn_word, int branch_word) {
  Sim.FI_QN_Match_Stat[s] = qn_word != 0;
  // Word 1 becomes label column 0 and word 6 becomes column 5, the index SimQNFilterPass compares
  // with FI_QN_Value.
  if (qn_word != 0) Sim.FI_QN_Match[s] = (short)(qn_word - 1);
  Sim.FI_DJ_Match_Stat[s] = branch_word != 0;
  // Branch words 1, 2 and 3 become the J' - J" values -1, 0 and +1 that SimQNFilterPass compares.
  if (branch_word != 0) Sim.FI_DJ_Match[s] = (short)(branch_word - 2);
}

BOOL SimAsnListCreate(short s) {
  if (s < 0 || s >= SIM_SETS) return FALSE;
  const LONG asn = Sim.FI_AsnLns[s];
  if (asn <= 0) {
    ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nNO ASSIGNED LINES FOUND", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
    return FALSE;
  }
  Sim.FI_QN_List_Sz[s] = asn;
  // The array grows only when the assigned count exceeds the remembered capacity; a smaller count
  // reuses the larger buffer.
  if (Sim.FI_QN_List_1DSz_Old[s] < asn || Sim.FI_QN_List_Ary[s] == nullptr) {
    if (LReAlloc1Dim(&Sim.FI_QN_List_Ary[s], asn) != 1) {
      // Capacity, total and both status flags are cleared so that no caller goes on with a list it
      // could not build.
      Sim.FI_QN_List_1DSz_Old[s] = 0;
      Sim.FI_QN_List_Tot[s] = 0;
      Sim.FI_AsnList_Stat[s] = FALSE;
      Sim.Jkk_QN_Stat[s] = FALSE;
      ShellMessage(L"Error", L"JkkQNDialogProc()/Sim.FI_QN_List_Ary - CORE ALLOCATION ERROR");
      return FALSE;
    }
    Sim.FI_QN_List_1DSz_Old[s] = asn;
  }
  Sim.FI_AutoCtr_Stat = TRUE;
  Sim.VXS_Edit_Stat[s] = FALSE;
  Sim.FI_QN_Flag[s] = TRUE;
  Sim.FI_QN_List_Beg[s] = Sim.FI_QN_List_Sel[s] = 0;
  Quad.QN_List_Beg[s] = Quad.QN_List_Sel[s] = 0;
  LONG &tot = Sim.FI_QN_List_Tot[s];
  tot = 0;
  BOOL overflow = FALSE;
  // A line whose observed frequency is 0.0 counts as unassigned. Without an FI_Exp_Erg array the
  // loop never runs and tot stays 0.
  for (LONG i = 0; i < Sim.FI_Lines[s] && Sim.FI_Exp_Erg[s] != nullptr; i++) {
    if (Sim.FI_Exp_Erg[s][i] == 0.0 || !SimQNFilterPassAny(s, i)) continue;
    // A passing line beyond FI_AsnLns means the count is stale; the walk stops and keeps the first
    // asn entries.
    if (tot >= asn) {
      overflow = TRUE;
      break;
    }
    if (tot == 0) Sim.FI_QN_Sel[s] = i;
    Sim.FI_QN_List_Ary[s][tot++] = i;
  }
  ShellStatus(0, L"[%ls] SIM [%ls] - ASN LINES=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (long)tot);
  if (overflow) {
    ShellMessage(L"Warning", L"SimAsnListCreate()\n\nLIST TOT[%ld] != ASN SIM LINES[%ld] (PROGRAM BUG)\nCONTINUING",
                 (long)asn + 1, (long)asn);
    return FALSE;
  }
  if (tot == 0) return FALSE;
  const LONG last = Sim.AsnList_LastLn[s];
  // The remembered position is used only without a filter, since a filtered list numbers its
  // entries differently.
  if (!Sim.FI_QN_Match_Stat[s] && !Sim.FI_DJ_Match_Stat[s] && last >= 0 && last < tot) Sim.FI_QN_List_Sel[s] = last;
  const LONG sel = Sim.FI_QN_List_Sel[s];
  // A selection within the first five rows keeps the list at its top; a later one scrolls so that
  // it sits in row 0, e.g. sel 7 gives beg 7.
  Sim.FI_QN_List_Beg[s] = sel < SIM_LIST_ROWS ? 0 : sel;
  return TRUE;
}

BOOL SimListKeep(LONG tot, LONG *sel, LONG *beg) {
  // Clamps each value on its own: tot 3, sel 5, beg 4 gives sel 2, beg 2.
  if (tot <= 0) return FALSE;
  if (*sel < 0) *sel = 0;
  if (*sel > tot - 1) *sel = tot - 1;
  if (*beg < 0) *beg = 0;
  if (*beg > tot - 1) *beg = tot - 1;
  return TRUE;
}

BOOL SimListPickRow(LONG tot, LONG *sel, LONG *beg, int row) {
  if (!SimListKeep(tot, sel, beg)) return FALSE;
  LONG r = row < 0 ? 0 : row;
  // Rows past the last entry fall back to it: tot 7, beg 4, row 4 gives r 2 and sel 6.
  if (r >= tot - *beg) r = tot - *beg - 1;
  *sel = *beg + r;
  return TRUE;
}

void SimListLineUp(LONG *sel, LONG *beg) {
  if (*sel > 0) (*sel)--;
  // Each value is decremented on its own, so sel 0 with beg 3 gives sel 0, beg 2.
  if (*beg > 0) (*beg)--;
}

void SimListLineDown(LONG tot, LONG *sel, LONG *beg) {
  if (*sel >= tot - 1) return;
  (*sel)++;
  // beg moves only once sel reaches the row count: sel 4, beg 0 stepping down gives sel 5, beg 1,
  // while sel 1 to 4 leave beg at 0.
  if (*sel >= SIM_LIST_ROWS) (*beg)++;
}
