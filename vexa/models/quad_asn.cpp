// Quadrupole assignment list of a set, centre frequencies of assigned lines,
// and the quadrupole assignment file.
#include "vexa/models/quad_asn.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/models/quad_calc.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"

namespace {

// Uncertainty given to an unassigned component, and to a row read with an uncertainty of zero.
constexpr double kUnassignedUnc = 1e30;
// Size of the line buffer used by the reader, in TCHARs including the terminator.
constexpr int kAsnLineSz = 255;

void Trace(const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(1, name, ee);
}

// Row of (line, F', F'') in the set's list, or -1.
LONG FindRow(const QUADDEF *q, short s, LONG l, double fu, double fl) {
  // A row matches only when its line index and both F values are exactly equal as doubles. A null
  // list gives -1.
  const double *t = q->Asn_TList[s];
  for (LONG r = 0; t && r < q->Asn_Lns[s]; r++)
    if ((LONG)t[5 * r + 3] == l && t[5 * r + 1] == fu && t[5 * r + 2] == fl) return r;
  return -1;
}

void ReleaseList(QUADDEF *q, short s) {
  // The count is zeroed together with the free, so Asn_Lns never counts rows of a released list.
  q->Asn_Lns[s] = 0;
  DFree1Dim(&q->Asn_TList[s]);
}

// Runs QuadGetAsn over the current component list; the first assigned
// component, or -1.
LONG GetAllAsn(QUADDEF *q, short s, LONG l, LONG *assigned) {
  // QuadGetAsn overwrites each component's observed frequency and uncertainty, so afterwards the
  // component arrays hold the assignments of line l. A row whose frequency is 0 is not counted as
  // assigned.
  LONG first = -1, n = 0;
  for (LONG c = 0; c < q->Lns_tot[s]; c++) {
    if (QuadGetAsn(s, l, c, q) && q->Exp_Frq_1st[s][c] != 0.0) {
      if (first < 0) first = c;
      n++;
    }
  }
  if (assigned) *assigned = n;
  return first;
}

// TRUE when row r is the row of the first assigned component of its line, so
// that each line is handled once.
BOOL IsFirstRowOfLine(const QUADDEF *q, short s, LONG r, LONG first) {
  // Needs the component labels QuadCalc produced for this row's line. Example: rows A and B belong
  // to one line and A matches the first assigned component; only row A passes, so the line is
  // handled once.
  const double *row = q->Asn_TList[s] + 5 * (size_t)r;
  return row[1] == q->QN_Lbl_1st[s][2 * first] && row[2] == q->QN_Lbl_1st[s][2 * first + 1];
}

void WriteComponent(FILE *fp, const QUADDEF *q, const SIMDEF *sp, short s, LONG l, LONG c) {
  // j[0..2] are the upper labels and j[3..5] the lower ones. The fields written are frequency,
  // uncertainty, F', the upper labels, F'', then the lower labels: ten fields, the latest form.
  const short *j = sp->FI_Jkk_Lbl[s] + 6 * (size_t)l;
  FilePrintf(fp, "%-11.4lf %-5.0e %-4.1lf %-3hd %-3hd %-3hd  %-4.1lf %-3hd %-3hd %-3hd\n", q->Exp_Frq_1st[s][c],
             (double)q->Exp_Unc_1st[s][c], q->QN_Lbl_1st[s][2 * c], j[0], j[1], j[2], q->QN_Lbl_1st[s][2 * c + 1], j[3],
             j[4], j[5]);
}

// The simulation line with the six labels, or -1.
LONG FindLine(const SIMDEF *sp, short s, const int *lbl) {
  for (LONG l = 0; l < sp->FI_Lines[s]; l++) {
    const short *j = sp->FI_Jkk_Lbl[s] + 6 * (size_t)l;
    if (j[0] == lbl[0] && j[1] == lbl[1] && j[2] == lbl[2] && j[3] == lbl[3] && j[4] == lbl[4] && j[5] == lbl[5])
      return l;
  }
  return -1;
}

// The component of the current list that has a row, or -1.
LONG FindAssigned(QUADDEF *q, short s, LONG l) {
  for (LONG c = 0; c < q->Lns_tot[s]; c++)
    if (QuadGetAsn(s, l, c, q)) return c;
  return -1;
}

// Tokens are separated only by spaces and tabs. For example, "1.0\t2 3" gives 3.
int CountTokens(const TCHAR *line) {
  int n = 0;
  for (const TCHAR *p = line; *p;) {
    while (*p == L' ' || *p == L'\t') p++;
    if (!*p) break;
    n++;
    while (*p && *p != L' ' && *p != L'\t') p++;
  }
  return n;
}

}  // namespace

BOOL QuadGetAsn(short s, LONG l, LONG c, QUADDEF *q) {
  // Reset before the search, so a FALSE return leaves the component unassigned (0 and 1e30).
  q->Exp_Frq_1st[s][c] = 0.0;
  q->Exp_Unc_1st[s][c] = (float)kUnassignedUnc;
  LONG r = FindRow(q, s, l, q->QN_Lbl_1st[s][2 * c], q->QN_Lbl_1st[s][2 * c + 1]);
  if (r < 0) return FALSE;
  q->Exp_Frq_1st[s][c] = q->Asn_TList[s][5 * r];
  q->Exp_Unc_1st[s][c] = (float)q->Asn_TList[s][5 * r + 4];
  return TRUE;
}

BOOL QuadMakeAsn(short s, BOOL asn_stat, LONG c, LONG l, QUADDEF *q) {
  if (Debug.Func_Stat == 1) DebugPrint(2, L"QuadMakeAsn()", 0);
  // With asn_stat 0 and no rows, the list is released before anything else.
  if (asn_stat == 0 && q->Asn_Lns[s] == 0) ReleaseList(q, s);
  if (l < 0) return FALSE;
  // With no component labels or c out of range, a removal counts as done and an addition as
  // failed.
  if (q->QN_Lbl_1st[s] == nullptr || c < 0 || c >= q->Lines[s]) return asn_stat == 0;
  double fu = q->QN_Lbl_1st[s][2 * c], fl = q->QN_Lbl_1st[s][2 * c + 1];
  LONG r = FindRow(q, s, l, fu, fl);
  if (r >= 0 && asn_stat == 1) {
    double *row = q->Asn_TList[s] + 5 * (size_t)r;
    row[0] = q->Exp_Frq_1st[s][c];
    // For an existing row the frequency is replaced. A row whose stored uncertainty is 0 takes the
    // set's standard uncertainty instead of the component's.
    row[4] = row[4] == 0.0 ? (double)q->Std_Unc[s] : (double)q->Exp_Unc_1st[s][c];
  } else if (r >= 0) {
    double *t = q->Asn_TList[s];
    // The following rows are moved down one row of five doubles. With 4 rows and r=1, 5*(4-1-1)=10
    // doubles move.
    memmove(t + 5 * (size_t)r, t + 5 * (size_t)(r + 1), sizeof(double) * 5 * (size_t)(q->Asn_Lns[s] - r - 1));
    q->Asn_Lns[s]--;
    if (q->Asn_Lns[s] == 0) {
      ReleaseList(q, s);
    } else if (DReAlloc1Dim(&q->Asn_TList[s], 5 * q->Asn_Lns[s]) < 0) {
      ShellMessage(L"Error", L"QuadMakeAsn()/Quad.Asn_TList[] - CORE ALLOCATION ERROR");
      return FALSE;
    }
  } else if (asn_stat == 1) {
    // An addition grows the list by one row and appends it, so rows stay in the order they were
    // added.
    if (DReAlloc1Dim(&q->Asn_TList[s], 5 * (q->Asn_Lns[s] + 1)) < 0) {
      ShellMessage(L"Error", L"QuadMakeAsn()/Quad.Asn_TList[] - CORE ALLOCATION ERROR");
      return FALSE;
    }
    double *row = q->Asn_TList[s] + 5 * (size_t)q->Asn_Lns[s];
    row[0] = q->Exp_Frq_1st[s][c];
    row[1] = fu;
    row[2] = fl;
    row[3] = (double)l;
    row[4] = (double)q->Exp_Unc_1st[s][c];
    q->Asn_Lns[s]++;
  }
  if (Debug.Func_Stat == 1) DebugPrint(2, L"QuadMakeAsn()", 1);
  return TRUE;
}

BOOL QuadAsnCtrFrq(short s, LONG sim_mat, QUADDEF *q, SIMDEF *sp) {
  Trace(L"QuadAsnCtrFrq()", 0);
  LONG added = 0, old = 0, comps = 0;
  // Each row is visited, but IsFirstRowOfLine lets only one row per line through. Rows of a line
  // that QuadCalc rejects are skipped.
  for (LONG r = 0; r < q->Asn_Lns[s]; r++) {
    LONG l = (LONG)q->Asn_TList[s][5 * r + 3];
    // Both -1 and -2 take every line; only sim_mat >= 0 filters.
    if (sim_mat >= 0 && l != sim_mat) continue;
    if (!QuadCalc(s, l, sp, q)) continue;
    LONG n = 0, first = GetAllAsn(q, s, l, &n);
    if (first < 0 || !IsFirstRowOfLine(q, s, r, first)) continue;
    // d is the mean calculated-minus-observed over the assigned components. With two components
    // giving 0.3 and 0.1, d=0.2, so the observed centre becomes the calculated centre less 0.2.
    double d = 0.0;
    for (LONG c = 0; c < q->Lns_tot[s]; c++)
      if (q->Exp_Frq_1st[s][c] != 0.0) d += q->Sim_Frq_1st[s][c] - q->Exp_Frq_1st[s][c];
    d /= n;
    // Lines that already had an observed centre are counted in old, so FI_AsnLns grows only by
    // lines newly given one.
    if (sp->FI_Exp_Erg[s][l] != 0.0) old++;
    sp->FI_Exp_Erg[s][l] = sp->FI_Sim_Erg[s][l] - d;
    added++;
    comps += n;
  }
  sp->FI_AsnLns[s] += added - old;
  if (added == 0) {
    ShellStatus(0, L"JKK CTR FRQ NOT ASN - ASN QUAD LN FIRST");
  } else {
    sp->FI_AsnMod_Stat[s] = 1;
    if (sim_mat >= 0)
      ShellStatus(0, L"[%ls] SIM [%ls] JKK CTR ADDED=[%ld]", SimLbl(s), SimName(s), (long)sp->FI_AsnLns[s]);
    else
      ShellStatus(0, L"[%ls] SIM [%ls] JKK CTR ASN NEW:TOT=[%ld]:[%ld]", SimLbl(s), SimName(s), (long)added,
                  (long)sp->FI_AsnLns[s]);
  }
  // comps sums the assigned components of the lines handled. It falls short of the rows when a
  // line is rejected by QuadCalc or a row's F labels no longer match a computed component.
  if (sim_mat == -2 && comps != q->Asn_Lns[s])
    ShellMessage(L"Warning",
                 L"[%ls] SIM [%ls]\n\nQUAD ASN FOUND [%ld] != NUMBER IN MEMORY [%ld]\n\nCHECK SPIN & J MAX\n\nCONTINUING",
                 SimLbl(s), SimName(s), (long)comps, (long)q->Asn_Lns[s]);
  // Called on every path, including when nothing was added. The control dialog is then refreshed
  // through the hook when both exist.
  SimFIAsnCalc(s, FALSE, FALSE);
  if (sp->Control_Hwnd && SimHooks.RefreshDialog) SimHooks.RefreshDialog(sp->Control_Hwnd);
  Trace(L"QuadAsnCtrFrq()", 1);
  return TRUE;
}

BOOL QuadWriteAsnFile(short s, const TCHAR *name, QUADDEF *q, SIMDEF *sp) {
  Trace(L"QuadWriteAsnFile()", 0);
  // With no rows the file is never opened, so an existing file is left as it was.
  if (q->Asn_Lns[s] == 0) {
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%ls] SIM [%ls]\n\nNO QUADRUPOLE ASSIGNMENTS TO WRITE\n\nABORTING", SimLbl(s), SimName(s));
    MessageBox(nullptr, text, L"Error", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Writing goes to a replacement opened with the extra name "__vxquad". The target is replaced
  // only by the commit after the last line.
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, name, L"__vxquad", L"wt")) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  // The run form is chosen by an exact, case-sensitive match of the whole name.
  BOOL run_form = wcscmp(name, QUAD_RUN_ASN_FLNM) == 0;
  LONG lines = 0, assigned = 0, missed = 0;
  BOOL limit = FALSE;
  // With "PREDICT ALL" the run form writes every component of every line. The cap counts all
  // written lines, and writing stops at the component that would exceed it.
  if (run_form && q->AllCalc_Stat == 1) {
    for (LONG l = 0; l < sp->FI_Lines[s] && !limit; l++) {
      QuadCalc(s, l, sp, q);
      for (LONG c = 0; c < q->Lns_tot[s]; c++) {
        if (lines >= QUAD_ASN_MAX) {
          limit = TRUE;
          break;
        }
        if (QuadGetAsn(s, l, c, q) && q->Exp_Frq_1st[s][c] != 0.0) assigned++;
        WriteComponent(out.fp, q, sp, s, l, c);
        lines++;
      }
    }
    if (limit)
      ShellMessage(L"Warning", L"EXCEEDED MAXIMUM NUMBER [%ld] OF QUAD LNS\n\nINCREASE ITN CUT IN qor & RERUN",
                   (long)QUAD_ASN_MAX);
  } else {
    // Otherwise each line is reached through its first assigned row. Rows whose line yields no
    // assigned component count as missed.
    for (LONG r = 0; r < q->Asn_Lns[s] && !limit; r++) {
      LONG l = (LONG)q->Asn_TList[s][5 * r + 3];
      DebugArea(DEBUG_AREA_QUAD, L"QUAD WRT [%ld]=%ld %ld\n", (long)r, (long)q->Asn_TList[s][5 * r + 3], (long)l);
      LONG first = -1;
      if (QuadCalc(s, l, sp, q)) first = GetAllAsn(q, s, l, nullptr);
      if (first < 0) {
        missed++;
        continue;
      }
      if (!IsFirstRowOfLine(q, s, r, first)) continue;
      for (LONG c = 0; c < q->Lns_tot[s]; c++) {
        BOOL is_asn = q->Exp_Frq_1st[s][c] != 0.0;
        // Other names skip unassigned components; the run form writes all components of the line.
        if (!is_asn && !run_form) continue;
        // In this branch the cap counts assigned components only. Unassigned lines of the run form
        // do not count toward it.
        if (is_asn && assigned >= QUAD_ASN_MAX) {
          limit = TRUE;
          break;
        }
        WriteComponent(out.fp, q, sp, s, l, c);
        lines++;
        if (is_asn) assigned++;
      }
    }
  }
  // When the commit fails, the previous file is kept and nothing further is reported or cleared.
  if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  if (assigned != q->Asn_Lns[s])
    ShellMessage(L"Warning",
                 L"[%ls] SIM [%ls]\n\nQUAD ASNS WRITTEN [%ld] != NUMBER IN MEMORY [%ld]\n\nJKK MISSED LNS=[%ld]\n\nCHECK "
                 L"SPIN & J MAX\n\nCONTINUING",
                 SimLbl(s), SimName(s), (long)assigned, (long)q->Asn_Lns[s], (long)missed);
  if (limit && !(run_form && q->AllCalc_Stat == 1))
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNUMBER OF ASN EXCEED MAX [%ld]\n\nREDUCE J | INCREASE ITN CUT\n\nCONTINUING",
                 SimLbl(s), SimName(s), (long)QUAD_ASN_MAX);
  // The run form reports rows not yet saved but leaves the flag set.
  if (run_form && q->AsnMod_Stat[s] == 1)
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nQUAD ASN MADE BUT NOT BEEN SAVED TO FILE\n\nCONTINUING", SimLbl(s),
                 SimName(s));
  ShellStatus(1, L"[%ls] SIM [%ls]\n\nQUAD ASN=[%ld] & LNS=[%ld] WRITTEN", SimLbl(s), SimName(s),
              (long)q->Asn_Lns[s], (long)lines);
  // Only writing under another name clears the modified flag, because only that saves the
  // assignments.
  if (!run_form) q->AsnMod_Stat[s] = 0;
  Trace(L"QuadWriteAsnFile()", 1);
  return TRUE;
}

BOOL QuadReadAsnFile(short s, QUADDEF *q, SIMDEF *sp) {
  Trace(L"QuadReadAsnFile()", 0);
  // Modified rows are overwritten only after YES. The flag is cleared then, even if the read later
  // fails.
  if (q->Asn_Lns[s] != 0 && q->AsnMod_Stat[s] == 1) {
    if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM HAS MODIFIED QUAD ASN\n\nOVERWRITE [YES] | ABORT [NO]?",
                     SimLbl(s), SimName(s)) != IDYES)
      return FALSE;
    q->AsnMod_Stat[s] = 0;
  }
  // Read whole and checked before the list is released: a file that cannot
  // be read, is no regular file or changed while it was read leaves the
  // assignments in memory.
  WholeInput in;
  FILE *fp = in.Open(q->Asn_TFlnm[s]) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (in.Missing())
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", q->Asn_TFlnm[s]);
    else
      ShellMessage(L"Warning", L"QUAD ASN FILE [%ls] %ls\n\nABORTING", q->Asn_TFlnm[s], in.Why());
    return FALSE;
  }
  // The form of the first line is looked at before the list is released: a
  // file of another form leaves the assignments in memory too.
  TCHAR line[kAsnLineSz];
  BOOL latest = FALSE;
  // An empty file skips the form test. latest stays FALSE, the loop reads nothing, and the list
  // ends up released.
  if (PlatformReadLine(fp, line, kAsnLineSz) >= 0) {
    int tokens = CountTokens(line);
    // Ten or more tokens mean the latest form and nine the old one; anything else aborts before
    // the list is touched. For example, "12345.6789 1e-02 2.5 3 1 2 1.5 2 1 1" has ten.
    if (tokens >= 10) {
      latest = TRUE;
      ShellStatus(0, L"[%ls] HAS LATEST FORMAT", q->Asn_TFlnm[s]);
    } else if (tokens == 9) {
      ShellStatus(0, L"[%ls] HAS OLD FORMAT", q->Asn_TFlnm[s]);
    } else {
      fclose(fp);
      ShellMessage(L"Warning", L"QUAD ASN FILE [%ls] DOES NOT HAVE CORRECT FORMAT\n\nABORTING", q->Asn_TFlnm[s]);
      return FALSE;
    }
  }
  // Rewound so that the first line is read again as data.
  rewind(fp);
  QuadCalc(s, -1, sp, q);
  ReleaseList(q, s);
  // The list was released just before this test, so this abort leaves the set with no rows.
  if (sp->FI_Lines[s] == 0 || q->Sim_Frq_1st[s] == nullptr) {
    fclose(fp);
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nREAD JKK SIM FIRST\n\nABORTING", SimLbl(s), SimName(s));
    return FALSE;
  }
  // Used after rows have been added: the partial list is released and the file closed.
  auto fail = [&]() {
    ReleaseList(q, s);
    fclose(fp);
    return FALSE;
  };
  LONG missed = 0;
  for (;;) {
    if (PlatformReadLine(fp, line, kAsnLineSz) < 0) break;
    double frq = 0.0, fu = 0.0, fl = 0.0;
    float unc = 0.0f;
    int lbl[6];
    int got = latest ? swscanf(line, L"%lf%f%lf%d%d%d%lf%d%d%d", &frq, &unc, &fu, &lbl[0], &lbl[1], &lbl[2], &fl,
                               &lbl[3], &lbl[4], &lbl[5])
                     : swscanf(line, L"%lf%lf%d%d%d%lf%d%d%d", &frq, &fu, &lbl[0], &lbl[1], &lbl[2], &fl, &lbl[3],
                               &lbl[4], &lbl[5]);
    // A line with the wrong field count or a non-finite frequency or F value is skipped and only
    // counted. The total is reported at the end.
    if (got != (latest ? 10 : 9) || !std::isfinite(frq) || !std::isfinite(fu) || !std::isfinite(fl)) {
      missed++;
      continue;
    }
    // Old-form lines take the set's standard uncertainty; a zero uncertainty in the latest form
    // becomes 1e30.
    if (!latest) unc = q->Std_Unc[s];
    else if (unc == 0.0f) unc = (float)kUnassignedUnc;
    LONG l = FindLine(sp, s, lbl);
    if (l < 0) {
      if (ShellMessage(L"Question",
                       L"[%ls] SIM [%ls]\n\nF QN [%.1lf<-%.1lf] NOT MATCHED - CHECK J MAX\n\nNEXT LINE [YES] | ABORT [NO]?",
                       SimLbl(s), SimName(s), fl, fu) != IDYES)
        return fail();
      missed++;
      continue;
    }
    // Component slot 0 carries the read values into QuadMakeAsn(s, 1, 0, l, q). That call fails,
    // and the read is abandoned, when the set has no component labels or Lines[s] is 0.
    q->Exp_Frq_1st[s][0] = frq;
    q->Exp_Unc_1st[s][0] = unc;
    q->QN_Lbl_1st[s][0] = fu;
    q->QN_Lbl_1st[s][1] = fl;
    if (!QuadMakeAsn(s, 1, 0, l, q)) return fail();
    DebugArea(DEBUG_AREA_QUAD, L"QUAD READ READ [%ld]=%ld %ld\n", (long)q->Asn_Lns[s], (long)l, (long)0);
    // QuadCalc recomputes the line's components, replacing slot 0. FindAssigned then checks that
    // some computed component carries the new row's F values.
    QuadCalc(s, l, sp, q);
    if (FindAssigned(q, s, l) < 0) {
      if (ShellMessage(L"Question",
                       L"[%ls] SIM [%ls]\n\nF QN [%.1lf<-%.1lf] NOT MATCHED\n\nUSE SPIN OF [%.3lf] [YES] | ABORT [NO]?",
                       SimLbl(s), SimName(s), fl, fu, q->NSpin_2nd) != IDYES)
        return fail();
      // The second-order spin replaces the set's first-order spin and stays replaced even if the
      // read is abandoned later.
      q->NSpin_1st[s] = q->NSpin_2nd;
      QuadCalc(s, l, sp, q);
      if (FindAssigned(q, s, l) < 0) {
        ShellMessage(L"Warning", L"F QN [%.1lf<-%.1lf] NOT MATCHED\n\nABORTING", fl, fu);
        return fail();
      }
    }
  }
  if (missed > 0)
    ShellMessage(L"Warning", L"QUAD ASN NOT MATCHED WITH JKK LNS=[%ld]\n\nCHECK FILE FORMAT", (long)missed);
  // The list now matches the file, so the set counts as saved.
  q->AsnMod_Stat[s] = 0;
  fclose(fp);
  Trace(L"QuadReadAsnFile()", 1);
  return TRUE;
}

BOOL Read2Char(FILE *fp, char chr) {
  if (chr == 0) {
    char line[499];
    // fgets reads at most 498 characters, so a longer line is only partly skipped.
    return fgets(line, sizeof line, fp) != nullptr;
  }
  // The matching byte is consumed, and the stream is left just after it.
  for (int c; (c = fgetc(fp)) != EOF;)
    if ((char)c == chr) return TRUE;
  return FALSE;
}
