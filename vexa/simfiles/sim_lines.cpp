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
  }
  if (ok && sp->FI_LS_IdvWidth_Stat[s]) {
    ok = ok && ResizeLines(&sp->FI_Gau_FWHM[s], n_old, n, 1, FReAlloc1Dim);
    ok = ok && ResizeLines(&sp->FI_Lor_FWHM[s], n_old, n, 1, FReAlloc1Dim);
  }
  if (ok && sp->FI_LS_NLLsf_Stat[s]) {
    ok = ok && ResizeLines(&sp->FI_LS_VarStat[s], n_old, n, 5, BReAlloc1Dim);
    ok = ok && ResizeLines(&sp->FI_LS_StdDev[s], n_old, n, 5, FReAlloc1Dim);
    if (ok && SimLsfItnUnity(s)) ok = ResizeLines(&sp->FI_Sim_ItnSave[s], n_old, n, 1, FReAlloc1Dim);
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
  add(sp->FI_Sim_ItnSave[s], 1);
  return k;
}

// Most arrays SortedArrays can name.
const int kMaxSortedArrays = 24;

// The lines that change place: position to[m] takes the record of line from[m].
struct SortMoves {
  std::vector<LONG> to, from;
};

// Moves the displaced records of one array of records of B bytes (B = 0: of
// b bytes). All of them are read into scratch (a record for each move) before
// any is written.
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

template <size_t B>
void MoveRecords(char *a, const SortMoves &mv, char *scratch, size_t b = B) {
  const LONG m = (LONG)mv.to.size();
  const LONG *to = mv.to.data(), *from = mv.from.data();
  for (LONG k = 0; k < m; k++) CopyRecord<B>(scratch + (size_t)k * b, a + (size_t)from[k] * b, b);
  for (LONG k = 0; k < m; k++) CopyRecord<B>(a + (size_t)to[k] * b, scratch + (size_t)k * b, b);
}

void MoveRecordsOf(const LineArray &arr, const SortMoves &mv, char *scratch) {
  char *a = (char *)arr.p;
  switch (arr.bytes) {
    case 1: return MoveRecords<1>(a, mv, scratch);
    case 2: return MoveRecords<2>(a, mv, scratch);
    case 4: return MoveRecords<4>(a, mv, scratch);
    case 8: return MoveRecords<8>(a, mv, scratch);
    case 12: return MoveRecords<12>(a, mv, scratch);
    case 20: return MoveRecords<20>(a, mv, scratch);
    default: return MoveRecords<0>(a, mv, scratch, arr.bytes);
  }
}

// The moves of the index table idx[1..n] (1-based line numbers); moved is
// the number of positions whose line changes.
void FindMoves(LONG n, const LONG *idx, LONG moved, SortMoves *mv) {
  mv->to.resize((size_t)moved);
  mv->from.resize((size_t)moved);
  LONG *to = mv->to.data(), *from = mv->from.data();
  for (LONG k = 0, m = 0; k < n && m < moved; k++) {
    to[m] = k;
    from[m] = idx[k + 1] - 1;
    m += idx[k + 1] != k + 1;
  }
}

} // namespace

BOOL SimFISort(short s, SIMDEF *sp) {
  LONG n = sp->FI_Lines[s];
  if (n < 2) return TRUE;
  if (LReAlloc1Dim(&sp->FI_SortIdx[s], n) != 1) {
    ShellMessage(L"Error", L"SimFISort()/FI_SortIdx\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  // The sorting routines count from 1: position k (1..n) of the index table
  // holds the 1-based number of the line that belongs there.
  LONG *idx = sp->FI_SortIdx[s] - 1;
  DIndexx(n, sp->FI_Sim_Erg[s] - 1, idx);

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
  SortMoves moves;
  std::unique_ptr<char[]> scratch;
  std::vector<LONG> new_pos;
  try {
    FindMoves(n, idx, moved, &moves);
    scratch.reset(new char[(size_t)moved * widest]);
    if (quad_lns > 0 || fix) new_pos.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"SimFISort()/scratch\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  for (int a = 0; a < count; a++) MoveRecordsOf(arrays[a], moves, scratch.get());

  // Line numbers kept elsewhere follow their lines: new position of each old line.
  if (new_pos.empty()) return TRUE;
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
