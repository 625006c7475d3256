// The run levels of a Voigt fit worker: checks and work arrays (-1), the
// parameter vector (-2), the Levenberg-Marquardt cycles of one interval (-3)
// and the finish (-4), with the fit log "NLLsf.log".
//
// The abscissa of data point c of an interval is the frequency of the first
// interval's start plus c raw steps: on a falling frequency axis the points
// run down from the start as the data do.
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cwchar>

#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simulation/line_shape.h"

namespace {

constexpr short kAreaSetup = 132;
constexpr short kAreaFit = 106;
// Caps the search-point count; the comparison is made in double before the cast, so a huge
// width-to-step ratio cannot overflow LONG.
constexpr LONG kMaxSearchPts = 100000000;

// Kept from one level to the next (one run at a time): the abscissa of the
// first point and the hot-band hook.
double x_beg = 0.0;
// Set at level -1 and passed to mrqmin at level -3; it stays null unless the set has vibrational
// status.
MrqPassFn vib_hook = nullptr;

// The reads here and the reset at the start of an interval both go through std::atomic_ref, so
// every access this file makes to Lsf.Cur_Cyc[p] is atomic.
LONG CurCyc(short p) { return std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).load(); }

BOOL SearchMargin(short p, short s) {
  // The magnitude is taken because the step is negative on a falling frequency axis.
  const double stp = std::fabs(Dsp.Frq_Stp[3]);
  if (stp == 0.0) return FitWarn(L"VoigtNLLsfRun()\n\nRAW FRQ STEP SIZE IS ZERO\n\nABORTING");
  double n;
  if (Sim.LS_NumLWs_Stat[s]) {
    const double gau = Sim.LS_Gau_FWHM[s], lor = Sim.LS_Lor_FWHM[s];
    n = (lor > gau ? lor : gau) * Sim.LS_NumLWs[s] / stp + 0.5;
  } else {
    n = Sim.LS_FrqLWs[s] / stp + 0.5;
  }
  LONG pts = n < (double)kMaxSearchPts ? (LONG)n : kMaxSearchPts;
  // A narrow line still gets a margin of 100 points; for example, a ratio of 30.5 becomes 100.
  if (pts < 100) pts = 100;
  Sim.LS_SearchPts[s][3] = pts;
  if (pts != Sim.LS_SearchPts_Old[s][3])
    ShellStatus(2, L"[%ls] VOIGT SEARCH PTS=[%ld]", Sim.Chn_Lbl_TList[s], (long)pts);
  (void)p;
  return TRUE;
}

// Runs only when rotational-temperature fitting is active. It needs global temperature status and
// both ground-state arrays, a non-zero T1 in slot 0, and non-zero slots 3 and 2 whenever either of
// those is varied. Any failure is reported through FitWarn.
BOOL TemperatureCheck(short s) {
  if (!Lsf.RTemp_Active_Stat[s]) return TRUE;
  if (!Sim.RTemp_Global_Stat[s] || Sim.FI_HamErg_Vector[s][0] == nullptr || Sim.FI_Erg_Idx[s][0] == nullptr)
    return FitWarn(L"[%ls] SIM [%ls]\n\nGROUND STATE ENERGIES NOT CALC", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
  if (Sim.FI_RTemp[s][0] == 0.0) return FitWarn(L"ROTATIONAL TEMPERATURE STATUS ACTIVE BUT T1 IS ZERO\n\nABORTING");
  if ((Lsf.RTemp_Stat[s][3] || Lsf.RTemp_Stat[s][2]) && (Sim.FI_RTemp[s][3] == 0.0 || Sim.FI_RTemp[s][2] == 0.0))
    return FitWarn(L"TS | WT STATUS ACTIVE BUT PRM(S) ZERO\n\nABORTING");
  return TRUE;
}

// Every line from Idx_Beg to Idx_End must have band label A, B or C; a missing label array counts
// as 'N' and aborts. For each varied component k, it counts the lines of type k, plus those with a
// non-zero real or imaginary amplitude at 3*line+k. A varied component with no lines aborts. When
// Idx_Beg is -1, the loop does not run, so any varied component aborts.
BOOL TransitionMomentSetup(short s) {
  if (!Lsf.TDM_Active_Stat[s]) return TRUE;
  LONG count[3] = {0, 0, 0};
  for (LONG line = Lsf.Idx_Beg[s]; line <= Lsf.Idx_End[s] && line >= 0; line++) {
    const char lbl = Sim.FI_BT_Lbl[s] ? Sim.FI_BT_Lbl[s][line] : 'N';
    if (lbl != 'A' && lbl != 'B' && lbl != 'C')
      return FitWarn(L"TDM^2 COMPONENTS VARIED BUT SIM LINES HAVE UNKNOW BAND TYPE\n\nABORTING");
    for (int k = 0; k < 3; k++) {
      if (!Lsf.TDM_Stat[s][k]) continue;
      BOOL has = lbl == 'A' + k;
      if (Sim.FI_Amp_Stat[s] && Sim.FI_ABC_RealAmp[s] && Sim.FI_ABC_RealAmp[s][3 * line + k] != 0.0f) has = TRUE;
      if (Sim.FI_Imag_Stat[s] && Sim.FI_ABC_ImagAmp[s] && Sim.FI_ABC_ImagAmp[s][3 * line + k] != 0.0f) has = TRUE;
      if (has) count[k]++;
    }
  }
  for (int k = 0; k < 3; k++)
    if (Lsf.TDM_Stat[s][k] && count[k] == 0)
      return FitWarn(L"[%%%lc] COMPONENT VARIED BUT SIM HAS NO %lc-TYPE LINES\n\nABORTING", (wint_t)(L'A' + k),
                  (wint_t)(L'A' + k));
  // The components are rescaled to sum to 100 and the display scalar takes the old sum, so their
  // product is unchanged. For example, 20/20/10 (sum 50) become 40/40/20 and the scalar is halved.
  const double sum = Sim.FI_TDM_Pc[s][0] + Sim.FI_TDM_Pc[s][1] + Sim.FI_TDM_Pc[s][2];
  if (sum == 0.0) return FitWarn(L"TDM^2 COMPONENT MUST BE NON-ZERO\n\nABORTING");
  TDM_Fit2Nrm = Lsf.Scl_Stat[s] == 1;
  Sim.Dsp_Scalar[s] *= sum / 100.0;
  // DspScalar_Save receives the rescaled scalar only when Scl_Stat is not 1.
  if (!TDM_Fit2Nrm) DspScalar_Save = Sim.Dsp_Scalar[s];
  for (int k = 0; k < 3; k++) Sim.FI_TDM_Pc[s][k] *= 100.0 / sum;
  TDM_A = Sim.FI_TDM_Pc[s][0];
  TDM_B = Sim.FI_TDM_Pc[s][1];
  TDM_C = Sim.FI_TDM_Pc[s][2];
  return TRUE;
}

// The hot-band model needs the VibAnharmCalc link and per-line widths. The mountain-averaged shape
// needs SimHTLineCalcHook. Either lack stops the run before any array is sized.
BOOL ModelCheck(short s) {
  if (Sim.Vib_Stat[s]) {
    if (FitLink.VibAnharmCalc == nullptr)
      return FitWarn(L"VibAnharmNLLsfFunc()/VibAnharmCalc()\n\nHOT-BAND MODEL NOT AVAILABLE IN THIS BUILD\n\nABORTING");
    if (!Sim.FI_LS_IdvWidth_Stat[s])
      return FitWarn(L"[%ls] SIM [%ls]\n\nVIBRATIONAL PROGRESSIONS NEED INDIVIDUAL LINEWIDTHS\n\nABORTING",
                  Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
  }
  if (Sim.FI_LS_MtnAve_Stat[s] && SimHTLineCalcHook == nullptr)
    return FitWarn(L"VoigtNLLsfRun()\n\nMOUNTAIN-AVERAGED LINE SHAPE NOT AVAILABLE IN THIS BUILD\n\nABORTING");
  return TRUE;
}

// Level -1 stops at the first failing step. It sets the hook, checks the widths and model, sets
// the search margin, sets x_beg, clears the saved chi-square values and sizes the data arrays. It
// then opens the log (only for process set 0), checks the sine, temperature and TDM settings, and
// counts the total and varied parameters that size the work arrays. BuildVector and FitInterval
// rely on those counts and on x_beg.
BOOL Prepare(short p, short s, BOOL log_stat) {
  vib_hook = Sim.Vib_Stat[s] ? VibAnharmNLLsfFunc : nullptr;
  if (Sim.LS_Lor_FWHM[s] == 0.0 && Sim.LS_Gau_FWHM[s] == 0.0)
    return FitWarn(L"PROC SET=[%hd] SIM SET=[%hd]\n\nLORENTZIAN & GAUSSIAN LINEWIDTHS ZERO\n\nABORTING", p, s);
  if (!ModelCheck(s) || !SearchMargin(p, s)) return FALSE;
  x_beg = FilePos2AbsFrq(3, Lsf.Fit_Beg[p]);
  chi_sq_save[p] = chi_sq_del_save[p] = 0.0;
  const LONG n = (LONG)Lsf.Fit_USz;
  // The three arrays are resized together when Fit_USz changed or any of them is missing. After a
  // failed resize, the remembered size is 0, so the next call retries.
  if (n != Lsf.Obl_XXX_1DSz_Old[p] || !Lsf.Obl_XXX[p] || !Lsf.Obl_Sig[p] || !Lsf.Obl_Itn[p]) {
    if (DReAlloc1Dim(&Lsf.Obl_XXX[p], n) != 1 || DReAlloc1Dim(&Lsf.Obl_Sig[p], n) != 1 ||
        DReAlloc1Dim(&Lsf.Obl_Itn[p], n) != 1) {
      Lsf.Obl_XXX_1DSz_Old[p] = 0;
      ShellMessage(L"Error", L"VoigtNLLsfRun()/Lsf.Obl_XXX/Lsf.Obl_Itn/Lsf.Obl_Sig\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    Lsf.Obl_XXX_1DSz_Old[p] = n;
  }
  if (p == 0 && log_stat && !FitLogOpen()) return FALSE;
  if (Lsf.Sine_Active_Stat[s] && Sim.Dsp_SineAmp[s][0] == 0.0)
    return FitWarn(L"SINE WAVE STATUS ACTIVE BUT AMP IS ZERO\n\nABORTING");
  if (!TemperatureCheck(s) || !TransitionMomentSetup(s)) return FALSE;
  if (p == 0) {
    if (Lsf.RTemp_Active_Stat[s] && Sim.Temp_TrackBar_Stat[s] && Sim.Dsp_Stat[s] && SimHooks.RefreshDialog)
      SimHooks.RefreshDialog(Sim.Temp_TrackBar_Hwnd[s]);
    if (Lsf.ManOp_Stat == 1) ShellWindowUpdate(L"LSF_0P", Win.Parent_Hwnd, TRUE);
  }
  const LONG tot = VoigtPrmTotal(s);
  LONG fit = 0;
  // Parameters are numbered 1..tot, matching the 1-based FitFix_Prms rows.
  for (LONG k = 1; k <= tot; k++) fit += VoigtPrmVaried(s, k) ? 1 : 0;
  Lsf.Fit_Prms[p] = fit;
  Lsf.Tot_Prms[p] = tot;
  DebugArea(kAreaSetup, L"P=%hd ALLOCATION FOR PRM LIST\n", p);
  return FitSizeWorkArrays(p, tot, fit, L"VoigtNLLsfRun()/Lsf.FitFix_Prms/Prm_IdxList\nCORE ALLOCATION ERROR",
                           L"VoigtNLLsfRun()/Covar/Alpha\n\nCORE ALLOCATION ERROR");
}

// The first 5*Fit_Lines parameters are per-line values and are printed five per row. The rest are
// printed three per row, with offset d counted from that block; for example, with 2 fit lines,
// parameter 11 has d = 1. A header is printed when d reaches a group's first index.
void LogStartBlock(short p, short s, LONG fit, LONG fixed) {
  const LONG big_g = 5 * Lsf.Fit_Lines[s], tot = Lsf.Tot_Prms[p];
  FitLogPrintf(L"INIT PRMS\n\nGROUP SETS=[%ld]\n", (long)Lsf.UpdHT_GroupLbl_Tot[s]);
  for (LONG n = 1; n <= tot; n++) {
    const TCHAR *fmt = VoigtPrmVaried(s, n) ? L" V PRM[%2ld]=%-10.6lf" : L" F PRM[%2ld]=%-10.6lf";
    if (n <= big_g) {
      FitLogPrintf(fmt, (long)n, Lsf.FitFix_Prms[p][n]);
      if (n % 5 == 0) FitLogPrintf(L"\n");
      continue;
    }
    const LONG d = n - big_g;
    if (d == VG_SLP) FitLogPrintf(L"SLP/SCL/OFS\n");
    if (d == VG_SAMP) FitLogPrintf(L"SIN AMP/PER/PHA\n");
    if (d == VG_T1) FitLogPrintf(L"BT T1/T2/WT\n");
    if (d == VG_TDM) FitLogPrintf(L"TDM A/B/C\n");
    if (d == VG_GAU) FitLogPrintf(L"GLOB GAU/LOR CTR FRQ\n");
    if (d > VG_SHIFT) FitLogPrintf(L"\nGROUP ITN\n");
    FitLogPrintf(fmt, (long)n, Lsf.FitFix_Prms[p][n]);
    if (d % 3 == 0) FitLogPrintf(L"\n");
  }
  FitLogPrintf(L"\nFIT PRMS=[%ld] ACT=[%ld]\nFIX PRMS=[%ld]\nTOT PRMS=[%ld] ACT=[%ld]\n\n", (long)Lsf.Fit_Prms[p],
               (long)fit, (long)fixed, (long)tot, (long)(fit + fixed));
}

// Level -2 checks that VoigtPrmTotal still equals the total counted at level -1, because the work
// arrays were sized with it. It then fills FitFix_Prms[p][1..tot] with start values and lets
// FitIndexList build the varied-index list. The varied and fixed counts must match level -1's;
// otherwise the run aborts.
BOOL BuildVector(short p, short s, BOOL log_stat) {
  DebugArea(kAreaSetup, L"P=%hd PRM ASN\n", p);
  const LONG tot = VoigtPrmTotal(s);
  LONG fit = 0, fixed = 0;
  if (tot != Lsf.Tot_Prms[p]) return FitWarn(L"VoigtNLLsfRun()\n\nPROGRAM BUG IN NUMBER OF PRMS\n\nABORTING");
  for (LONG n = 1; n <= tot; n++) Lsf.FitFix_Prms[p][n] = VoigtPrmStart(s, n);
  FitIndexList(p, s, tot, VoigtPrmVaried, &fit, &fixed);
  if (log_stat) LogStartBlock(p, s, fit, fixed);
  DebugArea(kAreaSetup, L"P=%hd TOTAL PRMS PREDICTED=%ld ACTUAL=%ld FIT_PRMS=%ld\n", p, (long)Lsf.Tot_Prms[p],
            (long)(fit + fixed), (long)fit);
  if (fit + fixed != Lsf.Tot_Prms[p] || fit != Lsf.Fit_Prms[p])
    return FitWarn(L"VoigtNLLsfRun()\n\nPROGRAM BUG IN NUMBER OF PRMS\n\nPRMS TOT=[%ld] vs [%ld]\n\nPRMS FIT=[%ld] vs "
                L"[%ld]\n\nABORTING",
                (long)Lsf.Tot_Prms[p], (long)(fit + fixed), (long)Lsf.Fit_Prms[p], (long)fit);
  if (Lsf.ManOp_Stat == 1)
    ShellStatus(3, L"[%d] DSP FILE=[%ls] USED : SIM LINES INCLUDED=[%ld] IDX=[%ld]-[%ld]", (int)s, Lsf.TFlnm,
                (long)Lsf.Fit_Lines[s], (long)Lsf.Idx_Beg[s], (long)Lsf.Idx_End[s]);
  return TRUE;
}

// The flush after each cycle keeps every finished cycle in the log even if the run stops later.
void LogCycle(short p, double chisq, double alamda) {
  FitLogPrintf(L"CYCLE = %ld\n", (long)CurCyc(p));
  for (LONG n = 1; n <= Lsf.Tot_Prms[p]; n++) {
    FitLogPrintf(L"  PRM[%2ld]=%-10.6lf", (long)n, Lsf.FitFix_Prms[p][n]);
    if (n % 5 == 0) FitLogPrintf(L"\n");
  }
  FitLogPrintf(L"  CHI_SQ=%lf ALAMDA=%le\n", chisq, alamda);
  FitLogFlush();
}

// Writes only in a sequence run with function writing on; one failed write turns writing off for
// the later intervals.
void WriteFunctionSequence(short p, short s, LONG intv_ct) {
  if (!Lsf.FuncWrt_Stat || !FitRunSeq()) return;
  if (!VoigtFuncWrt(p, s, intv_ct, Lsf.FitFix_Prms[p], Lsf.Tot_Prms[p])) Lsf.FuncWrt_Stat = 0;
}

// Level -3 reads raw points [Fit_Beg, Fit_End) into Obl_Itn and resizes the abscissa and sigma
// arrays to the count read. It then runs mrqmin cycles until the cycle count passes Tot_Cycs or
// chi-square falls below Chi_Sq_Limit. An mrqmin result of -1 or a failed FitCycleDone stops the
// run.
BOOL FitInterval(short p, short s, LONG intv_ct, BOOL dialogupd_stat, BOOL log_stat) {
  DebugArea(kAreaFit, L"BEFORE MAN READ [%ld]\n", (long)intv_ct);
  const LONG beg = Lsf.Fit_Beg[p], end = Lsf.Fit_End[p];
  ULONG count = 0;
  if (end <= beg || !ManBinFileRead(Lsf.TFlnm, nullptr, nullptr, &Lsf.Obl_Itn[p], ARRAY_FILE_FLOAT, (ULONG)beg,
                                     (ULONG)end, &count, TRUE))
    return FALSE;
  if (count == 0) return FALSE;
  Lsf.Fit_USz = count;
  // The data arrays follow the count read; the remembered size goes with them.
  if ((LONG)count != Lsf.Obl_XXX_1DSz_Old[p]) {
    if (DReAlloc1Dim(&Lsf.Obl_XXX[p], (LONG)count) != 1 || DReAlloc1Dim(&Lsf.Obl_Sig[p], (LONG)count) != 1) {
      Lsf.Obl_XXX_1DSz_Old[p] = 0;
      ShellMessage(L"Error", L"VoigtNLLsfRun()/Lsf.Obl_XXX/Lsf.Obl_Itn/Lsf.Obl_Sig\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    Lsf.Obl_XXX_1DSz_Old[p] = (LONG)count;
  }
  LONG rejected = 0;
  for (ULONG c = 0; c < count; c++) {
    Lsf.Obl_XXX[p][c] = x_beg + c * Dsp.Frq_Stp[3];
    Lsf.Obl_Sig[p][c] = Lsf.Sig_All[s];
    // A zero-valued point gets sigma 1e20, so its share of chi-square, which is divided by sigma
    // squared, is negligible.
    if (Lsf.Obl_Itn[p][c] == 0.0) {
      Lsf.Obl_Sig[p][c] = 1e20;
      rejected++;
    }
  }
  // The rejection test is made against the window length, not the count read. For example, with
  // 900 zero points in a 1000-point window, the interval is skipped. MrqMin_Stat is cleared, the
  // function sequence is still written and TRUE lets the run go on.
  if (rejected >= 0.9 * (double)(end - beg)) {
    WriteFunctionSequence(p, s, intv_ct);
    Lsf.MrqMin_Stat[p] = 0;
    ShellStatus(0, L"[%ld] REJECTED FIT", (long)intv_ct);
    return TRUE;
  }
  if (!FitPointsCheck(p, (LONG)count, Lsf.Fit_Prms[p])) return FALSE;
  if (dialogupd_stat && rejected > 0) ShellStatus(1, L"FIT PTS (W/ ZERO VALUE) IGNORED=[%ld]", (long)rejected);
  // The progress interval is half the estimated calls when there are fewer than 100, otherwise a
  // tenth, and at least 1. For example, 500 points over 20 cycles gives 1000, and 30 points over 2
  // cycles gives 30. The product is taken in long long to avoid overflow.
  const long long calls = (long long)count * Lsf.Tot_Cycs;
  FuncPrnt_Intv = (LONG)(calls < 100 ? calls / 2 : calls / 10);
  if (FuncPrnt_Intv < 1) FuncPrnt_Intv = 1;

  double chisq = 0.0, alamda = -1.0;
  Lsf.Chi_Sq[s][p] = Lsf.Chi_Sq_Del[s][p] = 0.0;
  chisq = 1e10;
  std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).store(0);
  DebugArea(kAreaSetup, L"P=%hd MRQMIN BEG\n", p);
  while (CurCyc(p) <= Lsf.Tot_Cycs) {
    DebugArea(kAreaFit, L"CYCLE = %ld\n", (long)CurCyc(p));
    // The data arrays are passed one element early so that mrqmin can index them from 1, as it
    // does FitFix_Prms.
    short rc = mrqmin(p, s, Lsf.Obl_XXX[p] - 1, Lsf.Obl_Itn[p] - 1, Lsf.Obl_Sig[p] - 1, (LONG)count,
                      Lsf.FitFix_Prms[p], Lsf.Tot_Prms[p], Lsf.Prm_IdxList[p], Lsf.Fit_Prms[p], Lsf.Covar[p],
                      Lsf.Alpha[p], &chisq, VoigtNLLsfFunc, vib_hook, &alamda);
    const LONG cyc = CurCyc(p);
    if (rc == -1) return FitWarn(L"P=[%hd] NLLSF ABORTED ON CYCLE=[%ld]", p, (long)cyc);
    if (!FitCycleDone(p, chisq)) return FALSE;
    if (Debug.Local == kAreaFit) {
      for (LONG n = 1; n <= Lsf.Tot_Prms[p]; n++) {
        DebugArea(kAreaFit, L"  PRM[%2ld]=%-10.6lf", (long)n, Lsf.FitFix_Prms[p][n]);
        if (n % 5 == 0) DebugArea(kAreaFit, L"\n");
      }
      DebugArea(kAreaFit, L"CYC=%ld CHI_SQ=%lf ALAM=%lf\n", (long)cyc, chisq, alamda);
    }
    if (log_stat) LogCycle(p, chisq, alamda);
    const LONG now = CurCyc(p);
    // The dialog and covariance are updated only on the final cycle, that is the cycle limit or a
    // chi-square below the limit; a failed update aborts the run.
    const BOOL last = now >= Lsf.Tot_Cycs || chisq < Lsf.Chi_Sq_Limit;
    if (dialogupd_stat && last && !VoigtDialogUpdate(p, s, TRUE))
      return FitWarn(L"P=[%hd] NLLSF ABORTED ON CYCLE=[%ld] (COVAR CALL)", p, (long)cyc);
    if (chisq < Lsf.Chi_Sq_Limit) break;
    FitCycleNext(p, now);
  }
  DebugArea(kAreaSetup, L"P=%hd MRQMIN END\n", p);
  WriteFunctionSequence(p, s, intv_ct);
  if (log_stat) FitLogCovariance(p);
  return TRUE;
}

// Closes the log if this run used it or it is still open. It clears the run flags of both sets and
// restores Tot_Cycs from Tot_Cycs_Save. It always returns TRUE.
BOOL Finish(short p, short s, BOOL log_stat) {
  if (log_stat || FitLogIsOpen()) FitLogClose();
  DebugArea(kAreaSetup, L"P=%d DEALLOC\n", (int)p);
  Lsf.ProcRun_Stat[p] = 0;
  FitRunSetStat(s, FALSE);
  Lsf.Tot_Cycs = Lsf.Tot_Cycs_Save;
  if (p == 0 && Lsf.ManOp_Stat == 1) ShellWindowUpdate(L"LSF_3P", Win.Parent_Hwnd, TRUE);
  ShellStatus(2, L"P=[%d] NLLSF FINISHED", (int)p);
  return TRUE;
}

}  // namespace

// The levels are meant to be called in order: -1, then -2, then -3 once per interval, then -4,
// because later levels use x_beg, vib_hook and the counts set earlier. proc_set must be 0..29 and
// sim_set 0..8; any other set or level returns FALSE.
BOOL VoigtNLLsfRun(short run_lvl, short proc_set, short sim_set, LONG intv_ct, BOOL dialogupd_stat, BOOL log_stat) {
  if (proc_set < 0 || proc_set >= 30 || sim_set < 0 || sim_set > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"VoigtNLLsfRun()", 0);
  DebugArea(kAreaSetup, L"RUN_LVL=%d PROC_SET=%d SIM_SET=%d\n", (int)run_lvl, (int)proc_set, (int)sim_set);
  BOOL ok = FALSE;
  switch (run_lvl) {
    case -1: ok = Prepare(proc_set, sim_set, log_stat); break;
    case -2: ok = BuildVector(proc_set, sim_set, log_stat); break;
    case -3: ok = FitInterval(proc_set, sim_set, intv_ct, dialogupd_stat, log_stat); break;
    case -4: ok = Finish(proc_set, sim_set, log_stat); break;
    default: break;
  }
  if (Debug.Func_Stat == 1) DebugPrint(2, L"VoigtNLLsfRun()", 1);
  return ok;
}
