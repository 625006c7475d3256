// Set-up of the Voigt fit of a set: per-line fit arrays, start widths and
// cleared flags, the lines inside the fit window, the fit interval and the
// sequences of a sequence fit with their result series.
#include <unistd.h>

#include <cstdarg>
#include <cwchar>

#include "vexa/core/debug_log.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

constexpr short kAreaSetup = 132;

// Rows of each set's precomputed line shapes. Lsf.LS_DPtPt_2DSz_Old holds one
// count for all nine sets; resizing a set's rows by another set's count would
// free rows it does not have, so each set keeps its own.
LONG dptpt_rows[9];

// Shows the text through a "%ls" format, so any % signs in the text are printed literally.
void Fail(const TCHAR *text) { ShellMessage(L"Error", L"%ls", text); }

// Operation 1 keeps five slots per line for variation flags and standard deviations. With zero
// lines, both arrays are freed and the call returns TRUE without setting FI_Lines_Save or
// FI_LS_NLLsf_Stat. A first allocation also runs operation 2, which asks for start widths.
BOOL AllocLineArrays(short s) {
  const LONG n5 = 5 * Sim.FI_Lines[s];
  if (Sim.FI_Lines[s] == 0) {
    BFree1Dim(&Sim.FI_LS_VarStat[s]);
    FFree1Dim(&Sim.FI_LS_StdDev[s]);
    Sim.FI_LS_StdDev_1DSz_Old[s] = 0;
    return TRUE;
  }
  const BOOL first = Sim.FI_LS_VarStat[s] == nullptr || Sim.FI_LS_StdDev[s] == nullptr;
  const TCHAR *err = L"VoigtNLLsfAlloc()/FI_LS_StdDev/FI_LS_VarStat\n\nCORE ALLOCATION ERROR";
  if (first) {
    DebugArea(kAreaSetup, L"P=%hd INIT ALLOC - SIM.FI_LINES=%ld\n", (short)0, (long)Sim.FI_Lines[s]);
    // Both arrays are freed if either allocation fails, so the next call takes the
    // first-allocation path again.
    if (BAlloc1Dim(&Sim.FI_LS_VarStat[s], n5) != 1 || FAlloc1Dim(&Sim.FI_LS_StdDev[s], n5) != 1) {
      BFree1Dim(&Sim.FI_LS_VarStat[s]);
      FFree1Dim(&Sim.FI_LS_StdDev[s]);
      Sim.FI_LS_StdDev_1DSz_Old[s] = 0;
      Fail(err);
      return FALSE;
    }
    Sim.FI_LS_StdDev_1DSz_Old[s] = n5;
    if (!VoigtNLLsfAlloc(2, 0, s)) return FALSE;
  } else if (n5 != Sim.FI_LS_StdDev_1DSz_Old[s]) {
    DebugArea(kAreaSetup, L"P=%hd REALLOC - SIM.FI_LINES=%ld\n", (short)0, (long)Sim.FI_Lines[s]);
    const LONG old = Sim.FI_LS_StdDev_1DSz_Old[s];
    if (BReAlloc1Dim(&Sim.FI_LS_VarStat[s], n5) != 1 || FReAlloc1Dim(&Sim.FI_LS_StdDev[s], n5) != 1) {
      Sim.FI_LS_StdDev_1DSz_Old[s] = 0;
      Fail(err);
      return FALSE;
    }
    // Slots of added lines start unflagged.
    for (LONG k = old; k < n5; k++) {
      Sim.FI_LS_VarStat[s][k] = 0;
      Sim.FI_LS_StdDev[s][k] = 0.0f;
    }
    Sim.FI_LS_StdDev_1DSz_Old[s] = n5;
  }
  Lsf.FI_Lines_Save[s] = Sim.FI_Lines[s];
  Sim.FI_LS_NLLsf_Stat[s] = 1;
  return TRUE;
}

// On No, and only when individual widths are on and both per-line arrays exist, every line's
// widths are reset to the global FWHMs. Every time, it clears all per-line, global, background,
// sine, temperature and TDM variation flags and standard deviations.
BOOL StartValues(short s) {
  DebugArea(kAreaSetup, L"P=%hd DEFAULT PRM DEF - SET=%ld SIM.FI_LINES=%ld\n", (short)0, (long)s,
            (long)Sim.FI_Lines[s]);
  int answer = ShellMessage(L"Question",
                            L"NON-LINEAR LEAST SQUARES FIT\n\nUSE EXISTING LINEWIDTH PRMS [YES] | SET DEFAULT "
                            L"LINEWIDTH PRMS [NO]?");
  const LONG lines = Sim.FI_Lines[s];
  if (answer == IDNO && Sim.FI_LS_IdvWidth_Stat[s] && Sim.FI_Gau_FWHM[s] && Sim.FI_Lor_FWHM[s]) {
    for (LONG l = 0; l < lines; l++) {
      Sim.FI_Gau_FWHM[s][l] = (float)Sim.LS_Gau_FWHM[s];
      Sim.FI_Lor_FWHM[s][l] = (float)Sim.LS_Lor_FWHM[s];
    }
  }
  DebugArea(kAreaSetup, L"P=%hd Sim.FI_Lines=%ld\n", (short)0, (long)lines);
  if (Sim.FI_LS_VarStat[s] && Sim.FI_LS_StdDev[s]) {
    for (LONG k = 0; k < 5 * lines; k++) {
      Sim.FI_LS_VarStat[s][k] = 0;
      Sim.FI_LS_StdDev[s][k] = 0.0f;
    }
  }
  for (int k = 0; k < 5; k++) {
    Sim.LS_VarStat[s][k] = 0;
    Sim.LS_StdDev[s][k] = 0.0f;
  }
  Lsf.Slp_SD[s] = Lsf.Ofs_SD[s] = Lsf.Scl_SD[s] = 0.0f;
  Lsf.SineAmp_SD[s] = Lsf.SinePer_SD[s] = Lsf.SinePha_SD[s] = 0.0f;
  Lsf.RTemp_SD[s][0] = Lsf.RTemp_SD[s][3] = Lsf.RTemp_SD[s][2] = 0.0f;
  for (int k = 0; k < 3; k++) Lsf.TDM_SD[s][k] = 0.0f;
  // Slot 3 becomes slot 1 divided by slot 0, or 0 when slot 0 is zero; for example, 150 and 300
  // give 0.5.
  Sim.FI_RTemp[s][3] = Sim.FI_RTemp[s][0] != 0.0 ? Sim.FI_RTemp[s][1] / Sim.FI_RTemp[s][0] : 0.0;
  return TRUE;
}

// Operation 3 widens the fit window by the search points on both sides and converts it to
// frequencies, swapping them on a falling axis. It counts the lines in [f_beg, f_end). Idx_Beg
// becomes the first matching line and Idx_End the last; with no match, they stay -1 and -2, so
// loops from Idx_Beg to Idx_End do not run. For example, a window of 1000..2000 with 100 search
// points gives positions 900 and 2100.
BOOL WindowLines(short s) {
  const LONG sp = Sim.LS_SearchPts[s][3];
  double f_beg = FilePos2AbsFrq(3, Lsf.Fit_Beg[0] - sp);
  double f_end = FilePos2AbsFrq(3, Lsf.Fit_End[0] + sp);
  if (f_end < f_beg) {
    double t = f_beg;
    f_beg = f_end;
    f_end = t;
  }
  Lsf.Fit_Lines[s] = 0;
  Lsf.Idx_Beg[s] = -1;
  Lsf.Idx_End[s] = -2;
  for (LONG i = 0; i < Sim.FI_Lines[s] && Sim.FI_Sim_Erg[s]; i++) {
    double f = Sim.FI_Sim_Erg[s][i];
    if (f >= f_beg && f < f_end) {
      if (Lsf.Idx_Beg[s] == -1) Lsf.Idx_Beg[s] = i;
      Lsf.Idx_End[s] = i;
      Lsf.Fit_Lines[s]++;
      DebugArea(kAreaSetup, L"P=%hd SIM_CT=%ld SEARCH FIT_LINES=%ld\n", (short)0, (long)i, (long)Lsf.Fit_Lines[s]);
    }
  }
  DebugArea(kAreaSetup, L"P=%hd SEARCH LINES - FRQ_BEG=%lf FRQ_END=%lf   IDX_BEG=%ld IDX_END=%ld  FIT_LINES=%ld\n",
            (short)0, f_beg, f_end, (long)Lsf.Idx_Beg[s], (long)Lsf.Idx_End[s], (long)Lsf.Fit_Lines[s]);
  Lsf.Fit_USz = (ULONG)(Lsf.Fit_End[0] - Lsf.Fit_Beg[0]);
  const LONG rows = Lsf.Fit_Lines[s];
  // The set's own previous row count is passed, and it is updated only after a successful resize.
  if (DReAlloc2Dim(&Lsf.LS_DPtPt[s], dptpt_rows[s], rows, (LONG)Lsf.Fit_USz + 2) != 1) {
    Fail(L"VoigtNLLsfAlloc()/Lsf.LS_DPtPt\n\nCORE ALLOCATION ERROR");
    FitRunSetStat(s, FALSE);
    return FALSE;
  }
  dptpt_rows[s] = rows;
  Lsf.LS_DPtPt_2DSz_Old = rows;
  ShellMessage(L"Info",
               L"[%ls] SIM [%ls]\n\nSIM LINES=[%ld] USED BETWEEN LIMITS\n\n[%lf] TO [%lf]\n\nRANGE=[%ld]-[%ld] "
               L"SEARCH PTS=[%ld]",
               Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (long)Lsf.Fit_Lines[s], f_beg, f_end, (long)Lsf.Fit_Beg[0],
               (long)Lsf.Fit_End[0], (long)sp);
  return TRUE;
}

// Moves each active series file with a valid descriptor back to its start, so a sequence fit reads
// from the first record.
void RewindSeries(short s) {
  const BOOL stat[3] = {Lsf.UpdHT_Pres_Stat[s], Lsf.UpdHT_Temp_Stat[s], Lsf.UpdHT_Path_Stat[s]};
  const int fd[3] = {Lsf.UpdHT_Pres_Fd[s], Lsf.UpdHT_Temp_Fd[s], Lsf.UpdHT_Path_Fd[s]};
  for (int k = 0; k < 3; k++)
    if (stat[k] && fd[k] >= 0) lseek(fd[k], 0, SEEK_SET);
}

BOOL SeriesInUse(short s) { return Lsf.UpdHT_Pres_Stat[s] || Lsf.UpdHT_Temp_Stat[s] || Lsf.UpdHT_Path_Stat[s]; }

// Resizes the rows x n matrices; when one fails, all of them are released so
// that no matrix is left with a row count other than the one remembered.
BOOL SizeMatrices(float ***home[], int count, LONG *old_rows, LONG rows, LONG n) {
  int done = 0;
  for (; done < count; done++)
    if (FReAlloc2Dim(home[done], *home[done] ? *old_rows : 0, rows, n) != 1) break;
  if (done == count) {
    *old_rows = rows;
    return TRUE;
  }
  for (int k = 0; k < count; k++) FFree2Dim(home[k], k < done ? rows : *old_rows);
  *old_rows = 0;
  return FALSE;
}

// Sizes the per-line result matrices to Fit_Lines rows and the group matrices (only when groups
// exist) to group rows, with Seq_No columns each. It also sizes eight per-sequence arrays and
// zeroes everything. A failure skips the remaining allocations and ends the run.
BOOL SizeSeries(short s) {
  const LONG n = Lsf.Seq_No, rows = Lsf.Fit_Lines[s], groups = Lsf.UpdHT_GroupLbl_Tot[s];
  float ***home[5] = {&Lsf.Itn_FMat, &Lsf.Frq_FMat, &Lsf.Gau_FMat, &Lsf.Lor_FMat, &Lsf.Are_FMat};
  float ***group_home[2] = {&Lsf.GroupItn_FMat, &Lsf.GroupItn_SD_FMat};
  BOOL ok = SizeMatrices(home, 5, &Lsf.FitSet_2DSz_Old, rows, n);
  if (ok && groups > 0) ok = SizeMatrices(group_home, 2, &Lsf.GroupSet_2DSz_Old, groups, n);
  float **ary[8] = {&Lsf.Scl_FAry, &Lsf.Slp_FAry, &Lsf.Ofs_FAry, &Lsf.SineAmp_FAry,
                    &Lsf.SinePer_FAry, &Lsf.SinePha_FAry, &Lsf.CtrFrq_FAry, &Lsf.ChiSq_FAry};
  for (int k = 0; k < 8 && ok; k++) ok = FReAlloc1Dim(ary[k], n) == 1;
  if (!ok) {
    FitRunSetStat(s, FALSE);
    Fail(L"VoigtNLLsfPrep()\n\nFAry\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  for (int k = 0; k < 8; k++)
    for (LONG i = 0; i < n; i++) (*ary[k])[i] = 0.0f;
  for (int k = 0; k < 5; k++)
    for (LONG r = 0; r < rows; r++)
      for (LONG i = 0; i < n; i++) (*home[k])[r][i] = 0.0f;
  for (LONG g = 0; g < groups; g++)
    for (LONG i = 0; i < n; i++) Lsf.GroupItn_FMat[g][i] = Lsf.GroupItn_SD_FMat[g][i] = 0.0f;
  return TRUE;
}

// The sequence bookkeeping of a sequence fit over the main-plot marks m0, m1.
BOOL SequenceSetup(short s, LONG m0, LONG m1) {
  const LONG sz = Lsf.Seq_Sz;
  FitSequenceCount(m0, m1);
  Lsf.Seq_Beg[0] = 0;
  Lsf.Seq_End[0] = sz;
  if (!FitAsk(s, L"VOIGT FIT\n\n\nTOTAL SEQUENCES        = [%ld]\n\nRUN [YES] | ABORT [NO]?", (long)Lsf.Seq_No))
    return FALSE;
  // A zero points-per-average is raised to 1 before it divides the series sizes. Excess points are
  // the pressure size minus Seq_No times the average; for example, 1000 - 90*10 gives 100.
  if (SeriesInUse(s)) {
    if (Lsf.UpdHT_PTPAve[s] == 0) Lsf.UpdHT_PTPAve[s] = 1;
    const double ave = (double)Lsf.UpdHT_PTPAve[s];
    if (!FitAsk(s,
             L"NON-LINEAR LEAST SQUARES FIT\n\nSEQUENCE TOTAL=[%ld] & AVERAGE TOTAL=[%ld]\n\nEXCESS POINTS=[%ld]\n\n"
             L"PRESSURE SZ=[%.1lf] & TEMPERATURE SZ=[%.1lf] & PATH SZ=[%.1lf]\n\nCONTINUE [YES] | ABORT [NO] ?",
             (long)Lsf.Seq_No, (long)Lsf.UpdHT_PTPAve[s], (long)(Lsf.UpdHT_Pres_Sz[s] - Lsf.Seq_No * Lsf.UpdHT_PTPAve[s]),
             Lsf.UpdHT_Pres_Sz[s] / ave, Lsf.UpdHT_Temp_Sz[s] / ave, Lsf.UpdHT_Path_Sz[s] / ave))
      return FALSE;
    LONG sizes[3];
    int used = 0;
    const BOOL stat[3] = {Lsf.UpdHT_Pres_Stat[s], Lsf.UpdHT_Temp_Stat[s], Lsf.UpdHT_Path_Stat[s]};
    const LONG all[3] = {Lsf.UpdHT_Pres_Sz[s], Lsf.UpdHT_Temp_Sz[s], Lsf.UpdHT_Path_Sz[s]};
    for (int k = 0; k < 3; k++)
      if (stat[k]) sizes[used++] = all[k];
    BOOL differ = FALSE;
    // Only the active series are compared, so one active series never differs.
    for (int k = 1; k < used; k++) differ |= sizes[k] != sizes[0];
    if (differ && !FitAsk(s,
                       L"NON-LINEAR LEAST SQUARES FIT\n\nPRESSURE=[%ld] | TEMPERATURE=[%ld] | PATH=[%ld] FILE SIZES ARE "
                       L"DIFFERENT\n\nCONTINUE [YES] | ABORT [NO] ?",
                       (long)all[0], (long)all[1], (long)all[2]))
      return FALSE;
    RewindSeries(s);
  }
  if (!WindowLines(s)) return FALSE;
  return SizeSeries(s);
}

// Operation 4 checks the sizes and sizes the channel's two draw arrays to Seq_Sz, with C_Tot_UPts
// acting as their remembered size (0 after a failure). In manual mode, marks that are invalid or
// past the file end are replaced by the whole file. A single fit uses the marks as its window and
// one sequence, with Mark_Beg rounded down to a multiple of Seq_Sz; for example, mark 2500 with
// size 1000 gives 2000..3000. A sequence fit takes its window from the child plot's marks.
BOOL Interval(short s) {
  const short c = FitChannel(Lsf.Sim_Set);
  if (!FitSizesCheck(s, Lsf.VoigtSeqFit_Stat)) return FALSE;
  if ((ULONG)Lsf.Seq_Sz != Cnl.C_Tot_UPts[c][1] || Cnl.Y_Draw_DAry3[c][1] == nullptr) {
    Cnl.C_Tot_UPts[c][1] = (ULONG)Lsf.Seq_Sz;
    if (DReAlloc1Dim(&Cnl.Y_Draw_DAry3[c][1], Lsf.Seq_Sz) != 1 || DReAlloc1Dim(&Cnl.Y_Draw_DAry4[c][1], Lsf.Seq_Sz) != 1) {
      Cnl.C_Tot_UPts[c][1] = 0;
      Fail(L"VoigtNLLsfAlloc()/Cnl.Y_Draw_DAry3/Y_Draw_DAry4\n\nCORE ALLOCATION ERROR");
      FitRunSetStat(s, FALSE);
      return FALSE;
    }
    Cnl.Y_Draw_DAry3_1DSz_Old[c][1] = Cnl.Y_Draw_DAry4_1DSz_Old[c][1] = Lsf.Seq_Sz;
  }
  if (Lsf.ManOp_Stat == 1) {
    LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
    const LONG len = (LONG)Dsp.Fl_Sz[3][c];
    if (m1 <= m0 || m1 > len) {
      m0 = 0;
      m1 = len;
      Win.Mark_LAry[0][0] = m0;
      Win.Mark_LAry[0][1] = m1;
    }
    if (!Lsf.VoigtSeqFit_Stat) {
      Lsf.Fit_Beg[0] = m0;
      Lsf.Fit_End[0] = m1;
      Lsf.Mark_Beg[0] = (m0 / Lsf.Seq_Sz) * Lsf.Seq_Sz;
      Lsf.Mark_End[0] = Lsf.Mark_Beg[0] + Lsf.Seq_Sz;
      Lsf.Seq_Beg[0] = 0;
      Lsf.Seq_End[0] = Lsf.Seq_Sz;
      Lsf.Seq_No = 1;
      Lsf.Seg_Tot = 0;
      if (!WindowLines(s)) return FALSE;
      if (SeriesInUse(s)) RewindSeries(s);
    } else {
      Lsf.Fit_Beg[0] = Win.Child_Mark_LAry[c][1][0];
      Lsf.Fit_End[0] = Win.Child_Mark_LAry[c][1][1];
      // A reversed window would make a huge unsigned point count.
      if (Lsf.Fit_End[0] < Lsf.Fit_Beg[0] || Lsf.Fit_Beg[0] < 0) return FitWindowCheck(Lsf.Sim_Set);
      if (!SequenceSetup(s, m0, m1)) return FALSE;
    }
  }
  if (!FitWindowCheck(s)) return FALSE;
  DebugArea(kAreaSetup,
            L"PRO=[%hd] SIM=[%hd] EXP=[%hd]\nMARK %ld %ld SEQ %ld %ld FIT %ld %ld FIT SZ=%ld SEQ SZ=%ld\n", (short)0, s,
            c, (long)Lsf.Mark_Beg[0], (long)Lsf.Mark_End[0], (long)Lsf.Seq_Beg[0], (long)Lsf.Seq_End[0],
            (long)Lsf.Fit_Beg[0], (long)Lsf.Fit_End[0], (long)Lsf.Fit_USz, (long)Lsf.Seq_Sz);
  return TRUE;
}

}  // namespace

// Only process set 0 does any work; other process sets and unknown operations return TRUE, and a
// sim set outside 0..8 returns FALSE.
BOOL VoigtNLLsfAlloc(short op_no, short proc_set, short sim_set) {
  if (proc_set != 0) return TRUE;
  if (sim_set < 0 || sim_set > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"VoigtNLLsfAlloc()", 0);
  DebugArea(kAreaSetup, L"P=%hd SET=%hd OP_NO=%hd IDVWIDTH_STAT=%d\n", proc_set, sim_set, op_no,
            (int)Sim.FI_LS_IdvWidth_Stat[sim_set]);
  BOOL ok = TRUE;
  switch (op_no) {
    case 1: ok = AllocLineArrays(sim_set); break;
    case 2: ok = StartValues(sim_set); break;
    case 3: ok = WindowLines(sim_set); break;
    case 4: ok = Interval(sim_set); break;
    default: break;
  }
  if (Debug.Func_Stat == 1) DebugPrint(2, L"VoigtNLLsfAlloc()", 1);
  return ok;
}
