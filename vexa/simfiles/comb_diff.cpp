// Combination differences: level-sharing lists, loops of four and fix sets.
#include "vexa/simfiles/comb_diff.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_text.h"

BOOL SimQNFilterPass(short s, LONG i) {
  // Label row of line i: columns 0-2 hold the upper J, Ka, Kc and columns 3-5 the lower. Neither i
  // nor the label array is checked here.
  const short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
  if (Sim.FI_QN_Match_Stat[s]) {
    int m = Sim.FI_QN_Match[s];
    // A column outside 0-5 fails every line rather than indexing past the row.
    if (m < 0 || m > 5 || q[m] != Sim.FI_QN_Value[s]) return FALSE;
  }
  // The branch test compares J' - J" with FI_DJ_Match.
  if (Sim.FI_DJ_Match_Stat[s] && q[0] - q[3] != Sim.FI_DJ_Match[s]) return FALSE;
  return TRUE;
}

// Appends a line index to list k, growing it by 100 entries when fewer than
// `room` free entries remain. FALSE when it cannot grow.
static BOOL ListPush(short s, int k, LONG &cap, LONG line, LONG room) {
  LONG &tot = Sim.FI_CD_List_Tot[s][k];
  // room lets a caller reserve space for a group: with tot 98, cap 100 and room 4, the list grows
  // to 200 before the push.
  if (tot + room > cap) {
    if (LReAlloc1Dim(&Sim.FI_CD_List_Ary[s][k], cap + 100) != 1) return FALSE;
    cap += 100;
  }
  Sim.FI_CD_List_Ary[s][k][tot++] = line;
  return TRUE;
}

// Compares three labels; callers pass offset 0 for the upper level or 3 for the lower.
static BOOL SameLevel(const short *a, const short *b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void CombDiffFixFree(short s) {
  // Rows are freed using the current FI_CD_Fix_Tot, so that count is zeroed only afterwards.
  LFree2Dim(&Sim.FI_CD_FixSet_Idx[s], Sim.FI_CD_Fix_Tot[s]);
  DFree2Dim(&Sim.FI_CD_FixSet_Erg[s], Sim.FI_CD_Fix_Tot[s]);
  LFree1Dim(&Sim.FI_CD_FixSet_Tot[s]);
  BFree1Dim(&Sim.FI_CD_FixSel_Stat[s]);
  Sim.FI_CD_Fix_Stat[s] = 0;
  Sim.FI_CD_Fix_Tot[s] = 0;
  Sim.FI_CD_Fix_Sel[s] = -1;
}

// Width of the fix-set tables: the largest member count, or `need` if larger.
static LONG FixWidth(short s, LONG need) {
  LONG w = need;
  // Without a FI_CD_FixSet_Tot array the width is need; it is never below 1.
  for (LONG k = 0; Sim.FI_CD_FixSet_Tot[s] && k < Sim.FI_CD_Fix_Tot[s]; k++) w = std::max(w, Sim.FI_CD_FixSet_Tot[s][k]);
  return std::max<LONG>(w, 1);
}

// Resizes both fix-set tables to rows x width, keeping the values of old rows.
static BOOL FixTables(short s, LONG rows_old, LONG rows, LONG width) {
  // The old width is measured before the reallocation to tell which columns of old rows are new.
  // Example: rows 2 to 3, width 3 to 5 zeroes columns 3-4 of rows 0-1 and all of row 2.
  LONG cur_w = FixWidth(s, 0);
  if (LReAlloc2Dim(&Sim.FI_CD_FixSet_Idx[s], rows_old, rows, width) != 1) return FALSE;
  if (DReAlloc2Dim(&Sim.FI_CD_FixSet_Erg[s], rows_old, rows, width) != 1) return FALSE;
  for (LONG r = 0; r < rows; r++) {
    LONG from = r < rows_old ? std::min(cur_w, width) : 0;
    for (LONG c = from; c < width; c++) {
      Sim.FI_CD_FixSet_Idx[s][r][c] = 0;
      Sim.FI_CD_FixSet_Erg[s][r][c] = 0.0;
    }
  }
  return TRUE;
}

static BOOL FixFail(const TCHAR *text, short s) {
  ShellMessage(L"Error", L"%ls", text);
  // Clearing FI_CD_Fix_Stat switches fix sets off after any allocation failure.
  Sim.FI_CD_Fix_Stat[s] = 0;
  return FALSE;
}

// Finds or forms the fix set of the selected line (list 2 gives the members).
static BOOL CombDiffFixSets(short s, LONG sel) {
  LONG tot = Sim.FI_CD_Fix_Tot[s];
  LONG found = -1, reuse = -1;
  // found is the first set holding sel. reuse is the first set, among those scanned up to found,
  // with no assigned member in range.
  for (LONG k = 0; k < tot && found < 0; k++) {
    BOOL any_asn = FALSE;
    for (LONG m = 0; m < Sim.FI_CD_FixSet_Tot[s][k]; m++) {
      LONG line = Sim.FI_CD_FixSet_Idx[s][k][m];
      if (line == sel) found = k;
      if (line >= 0 && line < Sim.FI_Lines[s] && Sim.FI_Exp_Erg[s][line] != 0.0) any_asn = TRUE;
    }
    if (!any_asn && reuse < 0) reuse = k;
  }
  // The flag is cleared before the call, so CombDiffFixRestore takes its restore branch and puts
  // the saved frequencies back.
  if (reuse >= 0 && Sim.FI_CD_FixSel_Stat[s][reuse]) {
    Sim.FI_CD_FixSel_Stat[s][reuse] = 0;
    CombDiffFixRestore(s, reuse);
  }
  // Members are the entries of list 2, each line once.
  std::vector<LONG> members;
  // Duplicates are dropped while list-2 order is kept; in loop mode list 2 repeats sel once per
  // loop.
  for (LONG e = 0; e < Sim.FI_CD_List_Tot[s][2]; e++) {
    LONG line = Sim.FI_CD_List_Ary[s][2][e];
    if (std::find(members.begin(), members.end(), line) == members.end()) members.push_back(line);
  }
  LONG cnt = (LONG)members.size();
  BOOL is_new = FALSE;
  // With no set to use, one row is appended: the count and flag arrays grow to tot + 1, and the
  // tables get tot + 1 rows wide enough for cnt.
  if (found < 0 && reuse < 0) {
    if (LReAlloc1Dim(&Sim.FI_CD_FixSet_Tot[s], tot + 1) != 1 || BReAlloc1Dim(&Sim.FI_CD_FixSel_Stat[s], tot + 1) != 1)
      return FixFail(L"SimCDFixErgs(1)/Sim.FI_CD_FixSet_Tot - CORE ALLOCATION ERROR!", s);
    Sim.FI_CD_FixSet_Tot[s][tot] = 0;
    Sim.FI_CD_FixSel_Stat[s][tot] = 0;
    if (!FixTables(s, tot, tot + 1, FixWidth(s, cnt)))
      return FixFail(L"SimCDFixErgs(1)/Sim.FI_CD_FixSet_Idx Sim.FI_CD_FixSet_Erg - CORE ALLOCATION ERROR!", s);
    Sim.FI_CD_Fix_Tot[s] = ++tot;
    reuse = tot - 1;
    is_new = TRUE;
  } else if (cnt > FixWidth(s, 0)) {
    if (!FixTables(s, tot, tot, cnt))
      return FixFail(L"SimCDFixErgs(2)/Sim.FI_CD_FixSet_Idx Sim.FI_CD_FixSet_Erg - CORE ALLOCATION ERROR!", s);
  }
  // The reused or new set is filled with the members. Each saved frequency is set to 0.0, meaning
  // nothing is saved, and the set starts unapplied.
  if (found < 0) {
    LONG k = reuse;
    Sim.FI_CD_Fix_Sel[s] = k;
    for (LONG m = 0; m < cnt; m++) {
      Sim.FI_CD_FixSet_Idx[s][k][m] = members[(size_t)m];
      Sim.FI_CD_FixSet_Erg[s][k][m] = 0.0;
    }
    Sim.FI_CD_FixSet_Tot[s][k] = cnt;
    Sim.FI_CD_FixSel_Stat[s][k] = 0;
    ShellStatus(3, is_new ? L"[%ls] SIM [%ls] - CD SET NEW   [%2ld] CD [%2ld]" : L"[%ls] SIM [%ls] - CD SET EMPTY [%2ld] CD [%2ld]",
              SimLbl(s), SimName(s), (long)k, (long)cnt);
  } else {
    // A set already holding the line is only selected; its members stay as they were.
    Sim.FI_CD_Fix_Sel[s] = found;
    ShellStatus(3, L"[%ls] SIM [%ls] - CD SET OLD   [%2ld] CD [%2ld]", SimLbl(s), SimName(s), (long)found,
              (long)Sim.FI_CD_FixSet_Tot[s][found]);
  }
  return TRUE;
}

BOOL CombDiffFind(short s, LONG sel, double frq_beg, double frq_end) {
  LONG n = Sim.FI_Lines[s];
  if (sel < 0 || sel >= n) {
    ShellStatus(0, L"[%ls] SIM [%ls] - CD ERROR - SELECT SIM LINE FIRST", SimLbl(s), SimName(s));
    // Returns TRUE, so a missing selection is reported in the status line but not treated as a
    // failure.
    return TRUE;
  }
  if (frq_beg == frq_end) {
    // A channel outside 0-9 uses 9. Example: Init_FrqAbs 1000, step 0.5 and size 2000 give the
    // window (1000, 2000).
    short a = Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 10 ? Win.Act_ChnNo : 9;
    frq_beg = Dsp.Init_FrqAbs;
    frq_end = Dsp.Init_FrqAbs + Dsp.Frq_Stp[3] * (double)Dsp.Fl_Sz[3][a];
  }
  double lo = std::min(frq_beg, frq_end), hi = std::max(frq_beg, frq_end);
  const short *q = Sim.FI_Jkk_Lbl[s];

  LONG cap[3] = {0, 0, 0};
  // List 0 gathers lines sharing sel's lower level (offset 3); list 1 gathers those sharing its
  // upper level (offset 0). A list switched off is freed and left at total 0.
  for (int k = 0; k < 2; k++) {
    Sim.FI_CD_List_Tot[s][k] = 0;
    if (!Sim.FI_CD_Match_Stat[s][k]) {
      LFree1Dim(&Sim.FI_CD_List_Ary[s][k]);
      continue;
    }
    if (LAlloc1Dim(&Sim.FI_CD_List_Ary[s][k], 100) != 1) {
      ShellMessage(L"Error", L"CombDiffFind(1)/Sim.FI_CD_List_Ary - CORE ALLOCATION ERROR!");
      return FALSE;
    }
    cap[k] = 100;
    int lvl = k == 0 ? 3 : 0;
    // sel always comes first; this push cannot fail, with capacity 100 and room 1.
    ListPush(s, k, cap[k], sel, 1);
    for (LONG i = 0; i < n; i++) {
      if (i == sel) continue;
      double f = Sim.FI_Sim_Erg[s][i];
      // The window tests calculated frequencies and is open at both ends; sel stays in the list
      // whatever its own frequency.
      if (!(f > lo && f < hi) || !SameLevel(q + 6 * i + lvl, q + 6 * sel + lvl)) continue;
      if (!ListPush(s, k, cap[k], i, 1)) {
        Sim.FI_CD_List_Tot[s][k] = 0;
        ShellMessage(L"Error", L"CombDiffFind(2)/Sim.FI_CD_List_Ary - CORE ALLOCATION ERROR!");
        return FALSE;
      }
    }
    if (Sim.FI_QN_ItnOrder_Stat[s] && Sim.FI_CD_List_Tot[s][k] > 1) {
      std::vector<std::pair<double, LONG>> keyed;
      for (LONG e = 0; e < Sim.FI_CD_List_Tot[s][k]; e++) {
        LONG line = Sim.FI_CD_List_Ary[s][k][e];
        // sel gets key 1e10, so the ascending stable sort puts it after every line of smaller
        // intensity; ties keep line order.
        double key = line == sel ? 1e10
                     : SimHooks.SimFIItnCalc ? SimHooks.SimFIItnCalc(s, line)
                                             : (double)Sim.FI_Sim_Itn[s][line];
        keyed.push_back({key, line});
      }
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const std::pair<double, LONG> &a, const std::pair<double, LONG> &b) { return a.first < b.first; });
      for (size_t e = 0; e < keyed.size(); e++) Sim.FI_CD_List_Ary[s][k][e] = keyed[e].second;
    }
  }

  LONG tot0 = Sim.FI_CD_List_Tot[s][0], tot1 = Sim.FI_CD_List_Tot[s][1];
  Sim.FI_CD_List_Tot[s][2] = 0;
  // A list that is switched on always holds sel, so an empty total means both lists are off.
  if (tot0 + tot1 == 0) {
    LFree1Dim(&Sim.FI_CD_List_Ary[s][2]);
    return TRUE;
  }
  if (LAlloc1Dim(&Sim.FI_CD_List_Ary[s][2], tot0 + tot1 + 100) != 1) {
    ShellMessage(L"Error", L"CombDiffFind(3)/Sim.FI_CD_List_Ary - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  cap[2] = tot0 + tot1 + 100;
  // List 2 starts as list 0 followed by list 1, so sel appears once for each list that is on.
  for (LONG e = 0; e < tot0; e++) ListPush(s, 2, cap[2], Sim.FI_CD_List_Ary[s][0][e], 1);
  for (LONG e = 0; e < tot1; e++) ListPush(s, 2, cap[2], Sim.FI_CD_List_Ary[s][1][e], 1);

  if (Sim.FI_CD_Match_Stat[s][0] && Sim.FI_CD_Match_Stat[s][1]) {
    // In loop mode list 2 is emptied again, so it holds only the groups of four found below.
    if (Sim.FI_CD_Loop_Stat[s]) Sim.FI_CD_List_Tot[s][2] = 0;
    for (LONG ea = 0; ea < tot0; ea++) {
      LONG a = Sim.FI_CD_List_Ary[s][0][ea];
      if (a == sel) continue;
      for (LONG eb = 0; eb < tot1; eb++) {
        LONG b = Sim.FI_CD_List_Ary[s][1][eb];
        if (b == sel) continue;
        for (LONG i = 0; i < n; i++) {
          // Line i has a's upper level and b's lower level, closing the loop sel-a-i-b. Without
          // loop mode every such i is appended, assigned or not.
          if (!SameLevel(q + 6 * i, q + 6 * a) || !SameLevel(q + 6 * i + 3, q + 6 * b + 3)) continue;
          BOOL ok = TRUE;
          if (!Sim.FI_CD_Loop_Stat[s]) {
            ok = ListPush(s, 2, cap[2], i, 4);
          } else if (Sim.FI_Exp_Erg[s][i] != 0.0) {
            // Rooms 4, 3, 2 and 1 make only the first push of a group ever need to grow the list.
            ok = ListPush(s, 2, cap[2], sel, 4) && ListPush(s, 2, cap[2], i, 3) && ListPush(s, 2, cap[2], a, 2) &&
                 ListPush(s, 2, cap[2], b, 1);
          }
          if (!ok) {
            ShellMessage(L"Error", L"CombDiffFind(4)/Sim.FI_CD_List_Ary - CORE ALLOCATION ERROR!");
            return FALSE;
          }
        }
      }
    }
  }
  ShellStatus(2, L"[%ls] SIM [%ls] - CD BS:LS:US=[%2ld][%2ld][%2ld]", SimLbl(s), SimName(s),
            (long)Sim.FI_CD_List_Tot[s][2], (long)tot0, (long)tot1);
  // A fix-set failure has already switched fix sets off through FixFail.
  if (Sim.FI_CD_Fix_Stat[s] && !CombDiffFixSets(s, sel)) return FALSE;
  return TRUE;
}

BOOL CombDiffFixRestore(short s, LONG k) {
  // Nothing is done for an out-of-range set or a missing flag array; the result is still TRUE.
  if (k < 0 || k >= Sim.FI_CD_Fix_Tot[s] || !Sim.FI_CD_FixSel_Stat[s]) return TRUE;
  LONG cnt = Sim.FI_CD_FixSet_Tot[s][k];
  LONG *idx = Sim.FI_CD_FixSet_Idx[s][k];
  double *saved = Sim.FI_CD_FixSet_Erg[s][k];
  LONG n = Sim.FI_Lines[s];
  if (Sim.FI_CD_FixSel_Stat[s][k]) {
    double sum = 0.0;
    LONG asn = 0;
    for (LONG m = 0; m < cnt; m++) {
      LONG i = idx[m];
      if (i < 0 || i >= n || Sim.FI_Exp_Erg[s][i] == 0.0) continue;
      sum += Sim.FI_Exp_Erg[s][i] - Sim.FI_Sim_Erg[s][i];
      asn++;
    }
    // The mean is taken over assigned members but added to every member: obs - calc of 0.02 and
    // 0.04 gives 0.03. With no member assigned the offset is 0.
    double ofs = asn ? sum / asn : 0.0;
    for (LONG m = 0; m < cnt; m++) {
      LONG i = idx[m];
      if (i < 0 || i >= n) continue;
      // A non-zero saved slot means the set is already applied; that member is skipped so its
      // original frequency is not overwritten.
      if (saved[m] != 0.0) {
        ShellMessage(L"WARNING", L"CombDiffFixRestore()\n\nORIG FRQ TO SAVE IS ALREADY NON-ZERO\nSKIPPING (PROGRAM BUG)");
        continue;
      }
      saved[m] = Sim.FI_Sim_Erg[s][i];
      Sim.FI_Sim_Erg[s][i] += ofs;
    }
  } else {
    for (LONG m = 0; m < cnt; m++) {
      LONG i = idx[m];
      if (i < 0 || i >= n) continue;
      if (saved[m] == 0.0) {
        ShellMessage(L"WARNING", L"CombDiffFixRestore()\n\nFRQ TO RESTORE IS ZERO\nSKIPPING (PROGRAM BUG)");
        continue;
      }
      Sim.FI_Sim_Erg[s][i] = saved[m];
      // The slot is zeroed so that the set can be applied again later.
      saved[m] = 0.0;
    }
  }
  return TRUE;
}

BOOL CombDiffWrite(TCHAR *wt_flnm, short s) {
  BOOL filter = FALSE;
  // The question is asked only while a filter is on; otherwise every member is written.
  if ((Sim.FI_QN_Match_Stat[s] || Sim.FI_DJ_Match_Stat[s]) &&
      ShellMessage(L"Question", L"APPLY QN FILTER WHEN SAVING ASN [YES] | SAVE ALL [NO]?") == IDYES)
    filter = TRUE;
  size_t len = wcslen(wt_flnm);
  // Five characters cover ".acd" and the terminator. The caller's buffer is extended in place.
  if (len + 5 > MAX_PATH) return FALSE;
  wcscat(wt_flnm, L".acd");
  // The list replaces an older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(wt_flnm, L"__vxacd", L"w")) return FALSE;
  FILE *fp = out.Fp();
  for (LONG k = 0; k < Sim.FI_CD_Fix_Tot[s]; k++) {
    if (!Sim.FI_CD_FixSel_Stat[s][k]) continue;
    for (LONG m = 0; m < Sim.FI_CD_FixSet_Tot[s][k]; m++) {
      LONG i = Sim.FI_CD_FixSet_Idx[s][k][m];
      if (i < 0 || i >= Sim.FI_Lines[s]) continue;
      if (filter && !SimQNFilterPass(s, i)) continue;
      const short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
      // The last column is the current calculated frequency minus the saved original, i.e. the
      // offset applied: 1000.0300 - 1000.0000 gives 0.0300.
      FilePrintf(fp, "%2c%4hd%4hd%4hd%6hd%4hd%4hd %15.4lf %15.4f %15.4lf\n", Sim.FI_BT_Lbl[s][i], q[0], q[1], q[2], q[3],
                 q[4], q[5], Sim.FI_Exp_Erg[s][i], (double)Sim.FI_Exp_Unc[s][i],
                 Sim.FI_Sim_Erg[s][i] - Sim.FI_CD_FixSet_Erg[s][k][m]);
    }
  }
  // FALSE also comes from a name too long for the buffer or a file that cannot be opened.
  return out.Commit();
}
