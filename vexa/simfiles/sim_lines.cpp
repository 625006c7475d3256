// Line arrays of a simulation set: emptying, adding and deleting lines,
// sorting and assignment bookkeeping.
#include "vexa/simfiles/sim_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/sorting.h"
#include "vexa/records/dsp.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_links.h"
#include "vexa/simfiles/sim_text.h"

LONG SimFIDvsNo(short s, const SIMDEF *sp) {
  return sp->OneState_Stat[s] ? 2 * sp->FI_Dvs_No[0][s] : sp->FI_Dvs_No[0][s] + sp->FI_Dvs_No[1][s];
}

BOOL SimFIFreeVXS(short s, SIMDEF *sp, BOOL msg_stat) {
  sp->Dsp_Stat[s] = 0;
  sp->VXS_Edit_Stat[s] = 0;
  sp->FI_VXSMod_Stat[s] = 0;
  sp->FI_AsnMod_Stat[s] = 0;
  sp->FI_AsnList_Stat[s] = 0;
  sp->HT_MHz_Stat[s] = 0;
  sp->FI_Lines[s] = 0;
  sp->FI_AsnLns[s] = 0;
  sp->FI_OmC[s] = 0.0f;
  sp->FI_LS_IdvWidth_Stat[s] = 0;
  sp->FI_LS_NLLsf_Stat[s] = 0;
  sp->DM_Global_Stat[s] = 0;
  sp->RTemp_Global_Stat[s] = 0;
  sp->HT_Global_Stat[s] = 0;
  sp->HT_TrackBar_Stat[s] = 0;
  sp->LS_Nrm_Stat[s] = 0;
  sp->FI_AreaPeak_Stat[s] = 0;
  sp->Vib_Stat[s] = 0;

  DFree1Dim(&sp->FI_Sim_Erg[s]);
  DFree1Dim(&sp->FI_Exp_Erg[s]);
  FFree1Dim(&sp->FI_Exp_Unc[s]);
  FFree1Dim(&sp->FI_Sim_Itn[s]);
  DFree1Dim(&sp->FI_Sim_HTFrq[s]);
  FFree1Dim(&sp->FI_Sim_HTItn[s]);
  FFree2Dim(&sp->FI_AreaPeak_FAry[s], 2);
  FFree1Dim(&sp->FI_ABC_RealAmp[s]);
  FFree1Dim(&sp->FI_ABC_ImagAmp[s]);
  CFree1Dim(&sp->FI_BT_Lbl[s]);
  SFree1Dim(&sp->FI_Jkk_Lbl[s]);
  FFree1Dim(&sp->FI_FM_Lbl[s]);
  FFree1Dim(&sp->FI_Gau_FWHM[s]);
  FFree1Dim(&sp->FI_Lor_FWHM[s]);
  BFree1Dim(&sp->FI_LS_VarStat[s]);
  FFree1Dim(&sp->FI_LS_StdDev[s]);
  DFree1Dim(&sp->FI_Dev[s]);
  for (int st = 0; st < 2; st++) {
    DFree1Dim(&sp->FI_HamErg_Vector[s][st]);
    LFree1Dim(&sp->FI_Erg_Idx[s][st]);
  }
  FFree1Dim(&sp->HT_Air_Gamma[s]);
  FFree1Dim(&sp->HT_Self_Gamma[s]);
  FFree1Dim(&sp->HT_Air_Delta[s]);
  FFree1Dim(&sp->HT_Temp_Gamma[s]);
  SFree1Dim(&sp->HT_Mol_Lbl[s]);
  DFree1Dim(&sp->HT_Itn296[s]);

  if (msg_stat && wcscmp(sp->Dsp_TFlnm[s], L"NoName") != 0)
    ShellStatus(3, L"[%ls] SIM [%ls] RESOURCES FREED", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  return TRUE;
}

// Resizes one array of k elements per line from n_old to n lines, clearing
// the elements of added lines. A null array is made zero-filled.
template <typename T, typename R>
static BOOL ResizeLines(T **pt, LONG n_old, LONG n, LONG k, R realloc_fn) {
  BOOL had = *pt != nullptr;
  if (realloc_fn(pt, n * k) != 1) return FALSE;
  if (had && n > n_old)
    for (LONG i = n_old * k; i < n * k; i++) (*pt)[i] = T();
  return TRUE;
}

// Resizes every array the set carries to n lines; FALSE on allocation failure.
static BOOL SimResizeAll(short s, SIMDEF *sp, LONG n_old, LONG n) {
  BOOL ok = TRUE;
  ok = ok && ResizeLines(&sp->FI_Sim_Erg[s], n_old, n, 1, DReAlloc1Dim);
  ok = ok && ResizeLines(&sp->FI_Exp_Erg[s], n_old, n, 1, DReAlloc1Dim);
  ok = ok && ResizeLines(&sp->FI_Exp_Unc[s], n_old, n, 1, FReAlloc1Dim);
  ok = ok && ResizeLines(&sp->FI_Sim_Itn[s], n_old, n, 1, FReAlloc1Dim);
  if (ok) {
    BOOL had = sp->FI_AreaPeak_FAry[s] != nullptr;
    ok = FReAlloc2Dim(&sp->FI_AreaPeak_FAry[s], had ? 2 : 0, 2, n) == 1;
    if (ok)
      for (int r = 0; r < 2; r++)
        for (LONG i = had ? n_old : 0; i < n; i++) sp->FI_AreaPeak_FAry[s][r][i] = 0.0f;
  }
  if (ok && sp->FI_Amp_Stat[s]) ok = ResizeLines(&sp->FI_ABC_RealAmp[s], n_old, n, 3, FReAlloc1Dim);
  if (ok && sp->FI_Imag_Stat[s]) ok = ResizeLines(&sp->FI_ABC_ImagAmp[s], n_old, n, 3, FReAlloc1Dim);
  ok = ok && ResizeLines(&sp->FI_BT_Lbl[s], n_old, n, 1, CReAlloc1Dim);
  ok = ok && ResizeLines(&sp->FI_Jkk_Lbl[s], n_old, n, 6, SReAlloc1Dim);
  if (ok && sp->FI_FM_Stat[s]) ok = ResizeLines(&sp->FI_FM_Lbl[s], n_old, n, 2, FReAlloc1Dim);
  if (ok && sp->HT_Global_Stat[s]) {
    ok = ok && ResizeLines(&sp->FI_Sim_HTFrq[s], n_old, n, 1, DReAlloc1Dim);
    ok = ok && ResizeLines(&sp->FI_Sim_HTItn[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->HT_Air_Gamma[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->HT_Self_Gamma[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->HT_Air_Delta[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->HT_Temp_Gamma[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->HT_Mol_Lbl[s], n_old, n, 1, SReAlloc1Dim);
    if (sp->HT_Itn296[s]) ok = ok && ResizeLines(&sp->HT_Itn296[s], n_old, n, 1, DReAlloc1Dim);
  }
  if (ok && sp->FI_LS_IdvWidth_Stat[s]) {
    ok = ok && ResizeLines(&sp->FI_Gau_FWHM[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->FI_Lor_FWHM[s], n_old, n, 1, FReAlloc1Dim);
  }
  if (ok && sp->FI_LS_NLLsf_Stat[s]) {
    ok = ok && ResizeLines(&sp->FI_LS_VarStat[s], n_old, n, 5, BReAlloc1Dim);
    ok = ok && ResizeLines(&sp->FI_LS_StdDev[s], n_old, n, 5, FReAlloc1Dim);
    if (ok && SimLsfItnUnity(s)) ok = SimItnSaveResize(s, sp);
  }
  // Derivatives and level indices grow with the lines so that a later sort
  // runs over arrays of the same length as the others.
  LONG dvs_no = SimFIDvsNo(s, sp);
  if (ok && sp->Dvs_Stat[s] && sp->FI_Dev[s] && dvs_no > 0)
    ok = ResizeLines(&sp->FI_Dev[s], n_old, n, dvs_no, DReAlloc1Dim);
  if (ok && sp->RTemp_Global_Stat[s]) {
    ok = ResizeLines(&sp->FI_Erg_Idx[s][0], n_old, n, 1, LReAlloc1Dim);
    if (ok && sp->OneState_Stat[s]) ok = ResizeLines(&sp->FI_Erg_Idx[s][1], n_old, n, 1, LReAlloc1Dim);
  }
  return ok;
}

// Drops the fix-set members that name lines at or beyond n (a deleted line).
static void SimCDFixDropLines(short s, SIMDEF *sp, LONG n) {
  for (LONG k = 0; k < sp->FI_CD_Fix_Tot[s]; k++) {
    LONG *idx = sp->FI_CD_FixSet_Idx[s] ? sp->FI_CD_FixSet_Idx[s][k] : nullptr;
    double *erg = sp->FI_CD_FixSet_Erg[s] ? sp->FI_CD_FixSet_Erg[s][k] : nullptr;
    if (!idx || !sp->FI_CD_FixSet_Tot[s]) continue;
    LONG kept = 0;
    for (LONG m = 0; m < sp->FI_CD_FixSet_Tot[s][k]; m++) {
      if (idx[m] >= n) continue;
      idx[kept] = idx[m];
      if (erg) erg[kept] = erg[m];
      kept++;
    }
    sp->FI_CD_FixSet_Tot[s][k] = kept;
  }
}

BOOL SimFIAddDelLineVXS(BOOL realloc_stat, BOOL add_stat, short s, SIMDEF *sp, BOOL msg_stat) {
  if (realloc_stat) {
    LONG n_old = sp->FI_Lines[s];
    LONG n = n_old;
    if (add_stat) {
      if (n_old == 0) {
        SimCopyText(sp->Version_TStr[s], 16, L"VIB");
        sp->Dsp_Intercept[s] = Dsp.Init_FrqAbs;
      }
      n = n_old + 1;
      sp->FI_Lines[s] = n;
      if (SimLsfVoigtDialogStat(s)) sp->FI_LS_NLLsf_Stat[s] = 1;
    } else {
      // Shrinking: the arrays hold one line more than FI_Lines.
      n_old = n + 1;
    }
    if (!SimResizeAll(s, sp, n_old, n)) {
      SimFIFreeVXS(s, sp, msg_stat);
      ShellMessage(L"Error",
                 L"SimFIAddDelLineVXS()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_BT_Lbl/FI_Jkk_Lbl/...\n\n"
                 L"CORE ALLOCATION ERROR");
      return FALSE;
    }
    if (add_stat) {
      LONG i = n - 1;
      sp->FI_BT_Lbl[s][i] = 'N';
      if (sp->FI_LS_IdvWidth_Stat[s]) {
        sp->FI_Gau_FWHM[s][i] = 0.1f;
        sp->FI_Lor_FWHM[s][i] = 0.1f;
      }
      if (msg_stat)
        ShellStatus(0, L"[%ls] SIM [%ls] SIM LINE ADDED=[%ld]", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)n);
    }
    return TRUE;
  }

  LONG n = sp->FI_Lines[s];
  LONG row = sp->FI_QN_List_Sel[s];
  if (n == 0 || row == 0) return TRUE;
  if (!sp->FI_QN_List_Ary[s] || row < 0 || row >= sp->FI_QN_List_Tot[s]) return TRUE;
  LONG line = sp->FI_QN_List_Ary[s][row];
  if (line < 0 || line >= n) return TRUE;
  sp->FI_Sim_Erg[s][line] = 1e100;
  if (!SimFISort(s, sp)) return FALSE;
  n--;
  sp->FI_Lines[s] = n;
  SimCDFixDropLines(s, sp, n);
  if (n == 0) {
    SimFIFreeVXS(s, sp, msg_stat);
  } else if (!SimFIAddDelLineVXS(TRUE, FALSE, s, sp, msg_stat)) {
    return FALSE;
  }
  if (msg_stat)
    ShellStatus(0, L"[%ls] SIM [%ls] SIM LINE DELETED=[%ld]", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)n);
  return TRUE;
}

namespace {

// One per-line array of a set: its memory and the bytes of one line's record.
struct LineArray {
  void *p;
  size_t bytes;
};

// The per-line arrays SimFISort moves: each present one, with its record width.
// The first is the frequencies.
int SortedArrays(short s, const SIMDEF *sp, LineArray *out) {
  int k = 0;
  auto add = [&](auto *p, LONG width) {
    if (p) out[k++] = {p, sizeof(*p) * (size_t)width};
  };
  add(sp->FI_Sim_Erg[s], 1);
  add(sp->FI_BT_Lbl[s], 1);
  add(sp->FI_Jkk_Lbl[s], 6);
  add(sp->FI_Sim_Itn[s], 1);
  if (sp->HT_Global_Stat[s]) {
    add(sp->HT_Air_Gamma[s], 1);
    add(sp->HT_Self_Gamma[s], 1);
    add(sp->HT_Air_Delta[s], 1);
    add(sp->HT_Temp_Gamma[s], 1);
    add(sp->HT_Mol_Lbl[s], 1);
    add(sp->HT_Itn296[s], 1);
    add(sp->FI_Sim_HTItn[s], 1);
    add(sp->FI_Sim_HTFrq[s], 1);
  }
  if (sp->FI_Amp_Stat[s] && sp->FI_ABC_RealAmp[s]) {
    add(sp->FI_ABC_RealAmp[s], 3);
    if (sp->FI_Imag_Stat[s]) add(sp->FI_ABC_ImagAmp[s], 3);
  }
  if (sp->FI_FM_Stat[s]) add(sp->FI_FM_Lbl[s], 2);
  // Observed frequencies follow their lines whether or not they were counted.
  add(sp->FI_Exp_Unc[s], 1);
  add(sp->FI_Exp_Erg[s], 1);
  LONG dvs_no = SimFIDvsNo(s, sp);
  if (sp->Dvs_Stat[s] && dvs_no > 0) add(sp->FI_Dev[s], dvs_no);
  if (sp->RTemp_Global_Stat[s]) {
    add(sp->FI_Erg_Idx[s][0], 1);
    if (sp->OneState_Stat[s]) add(sp->FI_Erg_Idx[s][1], 1);
  }
  if (sp->FI_LS_IdvWidth_Stat[s]) {
    add(sp->FI_Gau_FWHM[s], 1);
    add(sp->FI_Lor_FWHM[s], 1);
  }
  if (sp->FI_LS_NLLsf_Stat[s]) {
    add(sp->FI_LS_VarStat[s], 5);
    add(sp->FI_LS_StdDev[s], 5);
  }
  // Saved intensities follow their lines where they are kept for every line.
  if (sp->FI_Sim_ItnSave_Sz[s] >= sp->FI_Lines[s]) add(sp->FI_Sim_ItnSave[s], 1);
  return k;
}

// Most arrays SortedArrays can name.
const int kMaxSortedArrays = 25;

// An index table the heapsort gave keys with equal neighbours, and the way
// those keys compared in its order.
struct TIETABLE {
  LONG n = 0;                  // lines of the table (0: none kept)
  WorkArray<LONG> idx;         // 1-based line numbers by position
  WorkArray<unsigned char> eq; // position k > 0: its key equalled the one before
};

// Tables of the sorts of one set kept for the next ones.
const int kTieTables = 2;

// Working memory of the sorts of one set, kept from sort to sort: the cycles
// of the lines that change place, and the
// index tables of the last two sorts whose frequencies had equal neighbours.
// The heapsort's table depends only on how the keys compare with one
// another, so keys that compare as those of a kept table did get that table
// again, without a sort: a trackbar step that moves no line past another
// keeps the order of equal frequencies the heapsort gave, at the cost of a
// pass. Two tables serve a slider nudged back and forth, whose steps make and
// undo the same ties.
struct SIMSORTWORK {
  WorkArray<LONG> pos, first, new_pos;
  WorkArray<unsigned char> seen;
  WorkArray<char> record;
  WorkBlock pairs;  // the work table of DIndexx
  TIETABLE ties[kTieTables];
  int latest = 0;  // the table kept or matched last
};
SIMSORTWORK sim_sort_work[SIM_SETS];

// The lines that change place, as the cycles of the permutation: cycle c is
// the positions pos[first[c]] .. pos[first[c + 1] - 1], each taking the
// record of the next one and the last that of the first.
struct SortMoves {
  const LONG *pos, *first;
  LONG cycles;
};

// Copies one record of B bytes (B = 0: of b bytes).
template <size_t B>
void CopyRecord(char *dst, const char *src, size_t b) {
  if constexpr (B > 0) {
    std::memcpy(dst, src, B);
  } else {
    size_t k = 0;
    for (; k + 8 <= b; k += 8) std::memcpy(dst + k, src + k, 8);
    if (k < b) std::memcpy(dst + k, src + k, b - k);
  }
}

// Moves the displaced records of one array of records of B bytes (B = 0: of b
// bytes) around their cycles, each record read and written once; tmp holds
// one record.
template <size_t B>
void MoveRecords(char *a, const SortMoves &mv, char *tmp, size_t b = B) {
  for (LONG c = 0; c < mv.cycles; c++) {
    const LONG *p = mv.pos + mv.first[c], *end = mv.pos + mv.first[c + 1];
    CopyRecord<B>(tmp, a + (size_t)p[0] * b, b);
    for (; p + 1 < end; p++) CopyRecord<B>(a + (size_t)p[0] * b, a + (size_t)p[1] * b, b);
    CopyRecord<B>(a + (size_t)p[0] * b, tmp, b);
  }
}

void MoveRecordsOf(const LineArray &arr, const SortMoves &mv, char *tmp) {
  char *a = (char *)arr.p;
  switch (arr.bytes) {
    case 1: return MoveRecords<1>(a, mv, tmp);
    case 2: return MoveRecords<2>(a, mv, tmp);
    case 4: return MoveRecords<4>(a, mv, tmp);
    case 8: return MoveRecords<8>(a, mv, tmp);
    case 12: return MoveRecords<12>(a, mv, tmp);
    case 20: return MoveRecords<20>(a, mv, tmp);
    case 24: return MoveRecords<24>(a, mv, tmp);
    case 40: return MoveRecords<40>(a, mv, tmp);
    case 80: return MoveRecords<80>(a, mv, tmp);
    default: return MoveRecords<0>(a, mv, tmp, arr.bytes);
  }
}

// The cycles of the index table idx[1..n] (1-based line numbers): pos holds
// the `moved` positions whose line changes, cycle by cycle, first the start
// of each cycle and after the last one `moved`; seen (n bytes) is scratch.
// Returns the number of cycles.
LONG FindCycles(LONG n, const LONG *idx, LONG *pos, LONG *first, unsigned char *seen) {
  std::memset(seen, 0, (size_t)n);
  LONG m = 0, cycles = 0;
  for (LONG k = 0; k < n; k++) {
    if (seen[k] || idx[k + 1] == k + 1) continue;
    first[cycles++] = m;
    for (LONG j = k; !seen[j]; j = idx[j + 1] - 1) {
      seen[j] = 1;
      pos[m++] = j;
    }
  }
  first[cycles] = m;
  return cycles;
}

// TRUE when key[0..n) compare as the keys of table t did: in its order each
// key equals the one before where that one's did and is above it elsewhere
// (a NaN fails both). The heapsort's table of key is then t's.
bool ComparesAs(const double *key, LONG n, const TIETABLE &t) {
  if (t.n != n || n < 2) return false;
  const LONG *idx = t.idx.Data();
  const unsigned char *eq = t.eq.Data();
  double prev = key[idx[0] - 1];
  for (LONG k = 1; k < n; k++) {
    const double v = key[idx[k] - 1];
    if (eq[k] ? !(v == prev) : !(prev < v)) return false;
    prev = v;
  }
  return true;
}

// Keeps the table idx[1..n] of key[0..n) in t when keys in that order have
// equal neighbours and every neighbour compares (no NaN); TRUE when kept.
bool KeepTies(const double *key, LONG n, const LONG *idx, TIETABLE &t) {
  t.n = 0;
  LONG *kept = t.idx.Size(n);
  unsigned char *eq = t.eq.Size(n);
  if (!kept || !eq) return false;
  bool ties = false;
  kept[0] = idx[1];
  eq[0] = 0;
  for (LONG k = 1; k < n; k++) {
    const double a = key[idx[k] - 1], b = key[idx[k + 1] - 1];
    if (!(a < b) && !(a == b)) return false;
    eq[k] = a == b;
    ties = ties || a == b;
    kept[k] = idx[k + 1];
  }
  if (ties) t.n = n;
  return ties;
}

// The heapsort's index table idx[1..n] of the set's frequencies: a kept
// table when the frequencies compare as its keys did (the latest first),
// else DIndexx's, kept in place of the older table when it met equal keys.
void SortIndex(const double *key, LONG n, LONG *idx, SIMSORTWORK &w) {
  for (int k = 0; k < kTieTables; k++) {
    const int t = (w.latest + k) % kTieTables;
    if (!ComparesAs(key, n, w.ties[t])) continue;
    std::memcpy(idx + 1, w.ties[t].idx.Data(), (size_t)n * sizeof(LONG));
    w.latest = t;
    return;
  }
  BOOL distinct = FALSE;
  DIndexxWith(n, const_cast<double *>(key) - 1, idx, &w.pairs, &distinct);
  const int older = (w.latest + 1) % kTieTables;
  if (!distinct && KeepTies(key, n, idx, w.ties[older])) w.latest = older;
}

} // namespace

BOOL SimFISort(short s, SIMDEF *sp) {
  LONG n = sp->FI_Lines[s];
  if (n < 2) return TRUE;
  if (LReAlloc1Dim(&sp->FI_SortIdx[s], n) != 1) {
    ShellMessage(L"Error", L"SimFISort()/FI_SortIdx\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  SIMSORTWORK &w = sim_sort_work[s >= 0 && s < SIM_SETS ? s : 0];
  // The sorting routines count from 1: position k (1..n) of the index table
  // holds the 1-based number of the line that belongs there.
  LONG *idx = sp->FI_SortIdx[s] - 1;
  SortIndex(sp->FI_Sim_Erg[s], n, idx, w);

  // Only the lines that change place move: a re-simulation by a small step
  // keeps most of them where they are.
  LONG moved = 0;
  for (LONG k = 1; k <= n; k++) moved += idx[k] != k;
  if (moved == 0) return TRUE;
  LineArray arrays[kMaxSortedArrays];
  const int count = SortedArrays(s, sp, arrays);
  size_t widest = 0;
  for (int a = 0; a < count; a++) widest = std::max(widest, arrays[a].bytes);
  LONG quad_lns = SimQuadAsnLns(s);
  double *quad = SimQuadAsnTList(s);
  if (!quad) quad_lns = 0;
  BOOL fix = sp->FI_CD_Fix_Tot[s] > 0 && sp->FI_CD_FixSet_Idx[s] && sp->FI_CD_FixSet_Tot[s];
  // Every work table is made before anything moves.
  LONG *pos = w.pos.Size(moved), *first = w.first.Size((long long)moved + 1);
  unsigned char *seen = w.seen.Size(n);
  char *record = w.record.Size((long long)widest);
  LONG *new_pos = quad_lns > 0 || fix ? w.new_pos.Size(n) : nullptr;
  if (!pos || !first || !seen || !record || ((quad_lns > 0 || fix) && !new_pos)) {
    ShellMessage(L"Error", L"SimFISort()/scratch\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  const SortMoves moves = {pos, first, FindCycles(n, idx, pos, first, seen)};
  for (int a = 0; a < count; a++) MoveRecordsOf(arrays[a], moves, record);

  // Line numbers kept elsewhere follow their lines: new position of each old line.
  if (!new_pos) return TRUE;
  for (LONG k = 0; k < n; k++) new_pos[(size_t)(idx[k + 1] - 1)] = k;
  for (LONG a = 0; a < quad_lns; a++) {
    LONG old = (LONG)quad[5 * a + 3];
    if (old >= 0 && old < n) quad[5 * a + 3] = (double)new_pos[(size_t)old];
  }
  for (LONG k = 0; fix && k < sp->FI_CD_Fix_Tot[s]; k++) {
    if (!sp->FI_CD_FixSet_Idx[s][k]) continue;
    for (LONG m = 0; m < sp->FI_CD_FixSet_Tot[s][k]; m++) {
      LONG &line = sp->FI_CD_FixSet_Idx[s][k][m];
      if (line >= 0 && line < n) line = new_pos[(size_t)line];
    }
  }
  return TRUE;
}

// Undoes every applied fix set of the set and frees its fix sets.
static void SimCDFixDropAll(short s) {
  if (!Sim.FI_CD_Fix_Stat[s]) return;
  for (LONG k = 0; k < Sim.FI_CD_Fix_Tot[s]; k++) {
    if (Sim.FI_CD_FixSel_Stat[s] && Sim.FI_CD_FixSel_Stat[s][k]) {
      Sim.FI_CD_FixSel_Stat[s][k] = 0;
      CombDiffFixRestore(s, k);
    }
  }
  CombDiffFixFree(s);
}

BOOL SimFIAsnCalc(short s, BOOL clrall_stat, BOOL prompt_stat) {
  LONG n = Sim.FI_Lines[s];
  if (!clrall_stat) {
    double sum = 0.0;
    LONG cnt = 0;
    Sim.FI_OmC[s] = 0.0f;
    Sim.FI_AsnLns[s] = 0;
    for (LONG i = 0; Sim.FI_Exp_Erg[s] && i < n; i++) {
      if (Sim.FI_Exp_Erg[s][i] == 0.0) continue;
      double d = Sim.FI_Sim_Erg[s][i] - Sim.FI_Exp_Erg[s][i];
      sum += d * d;
      cnt++;
    }
    Sim.FI_AsnLns[s] = cnt;
    if (cnt) Sim.FI_OmC[s] = (float)std::sqrt(sum / cnt);
    Sim.FI_AsnMod_Stat[s] = 1;
  } else {
    BOOL clear = TRUE;
    if (!prompt_stat && Sim.FI_AsnMod_Stat[s]) {
      if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM HAS MODIFIED JKK ASNs\n\nOVERWRITE [YES] | ABORT [NO]?",
                     SimLbl(s), SimName(s)) != IDYES)
        return FALSE;
      Sim.FI_AsnMod_Stat[s] = 0;
    }
    if (prompt_stat &&
        ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nCLEAR JKK ASNs IN MEMORY [YES] | ABORT [NO]?", SimLbl(s),
                   SimName(s)) != IDYES)
      clear = FALSE;
    if (clear) {
      for (LONG i = 0; Sim.FI_Exp_Erg[s] && i < n; i++) Sim.FI_Exp_Erg[s][i] = 0.0;
      Sim.FI_AsnLns[s] = 0;
      Sim.FI_OmC[s] = 0.0f;
      Sim.FI_AsnMod_Stat[s] = 0;
      SimCDFixDropAll(s);
    }
  }
  if (Sim.Control_Stat && SimHooks.RefreshDialog) SimHooks.RefreshDialog(Sim.Control_Hwnd);
  return TRUE;
}

BOOL SimItnSaveAll(short s, SIMDEF *sp) {
  const LONG n = sp->FI_Lines[s];
  double *save = nullptr;
  if (n > 0 && DAlloc1Dim(&save, n) != 1) return FALSE;
  for (LONG i = 0; i < n; i++) save[i] = HtLineStrength(sp, s, i);
  DFree1Dim(&sp->FI_Sim_ItnSave[s]);
  sp->FI_Sim_ItnSave[s] = save;
  sp->FI_Sim_ItnSave_Sz[s] = n;
  return TRUE;
}

BOOL SimItnSaveResize(short s, SIMDEF *sp) {
  const LONG n = sp->FI_Lines[s];
  const LONG had = sp->FI_Sim_ItnSave[s] != nullptr ? std::min(sp->FI_Sim_ItnSave_Sz[s], n) : 0;
  if (n == 0) {
    DFree1Dim(&sp->FI_Sim_ItnSave[s]);
    sp->FI_Sim_ItnSave_Sz[s] = 0;
    return TRUE;
  }
  if (DReAlloc1Dim(&sp->FI_Sim_ItnSave[s], n) != 1) return FALSE;
  for (LONG i = had; i < n; i++) sp->FI_Sim_ItnSave[s][i] = std::nan("");
  sp->FI_Sim_ItnSave_Sz[s] = n;
  return TRUE;
}

double SimItnSaved(short s, const SIMDEF *sp, LONG i) {
  if (sp->FI_Sim_ItnSave[s] == nullptr || i < 0 || i >= sp->FI_Sim_ItnSave_Sz[s]) return 0.0;
  const double v = sp->FI_Sim_ItnSave[s][i];
  return std::isnan(v) ? 0.0 : v;
}

LONG SimItnRestore(short s, SIMDEF *sp) {
  LONG restored = 0;
  if (sp->FI_Sim_ItnSave[s] == nullptr || sp->FI_Sim_Itn[s] == nullptr) return 0;
  const LONG n = std::min(sp->FI_Lines[s], sp->FI_Sim_ItnSave_Sz[s]);
  for (LONG i = 0; i < n; i++) {
    const double v = sp->FI_Sim_ItnSave[s][i];
    if (std::isnan(v) || HtLineStrength(sp, s, i) == v) continue;
    SimSetLineItn(sp, s, i, v);
    restored++;
  }
  return restored;
}
