// The saturation-model fit and the saturation correction of a signal file.
#include "vexa/opseq/saturation.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/numerics/levmar.h"
#include "vexa/numerics/report.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/lsf.h"
#include "vexa/records/win.h"

namespace {

// Debug area of the fits.
constexpr short kFitDebugArea = 106;
// The fit works in processing set 0 and fit set 0 of Lsf.
constexpr short kSet = 0;
constexpr LONG kPrms = 3;

// A double array read by ManBinFileRead, freed with the scope.
struct Doubles {
  double *p = nullptr;
  ~Doubles() { DFree1Dim(&p); }
};

// The run's log, written as the fit goes and closed on every way out, its
// contents then on the disk with it (also those of a failed run: they tell
// why).
struct Log {
  FILE *fp = nullptr;
  ~Log() { Close(); }
  void Close() {
    if (fp) PlatformCloseSynced(fp, SATN_LOG_FLNM);
    fp = nullptr;
  }
};

// Writes the parameter values five to a line with the given format.
void LogParams(FILE *fp, bool bracketed, const double *a) {
  for (LONG j = 1; j <= kPrms; ++j) {
    if (bracketed)
      FilePrintf(fp, "  PRM[%2ld]=[%-10.6lf]", (long)j, a[j]);
    else
      FilePrintf(fp, "  PRM[%2ld]=%-10.6lf", (long)j, a[j]);
    if (j % 5 == 0 || j == kPrms) std::fputc('\n', fp);
  }
}

// The work arrays of the data points (1-based, n values).
BOOL SizePoints(LONG n) {
  const LONG sz = n + 1;
  if (sz != Lsf.Obl_XXX_1DSz_Old[kSet] || !Lsf.Obl_XXX[kSet] || !Lsf.Obl_Itn[kSet] || !Lsf.Obl_Sig[kSet]) {
    if (DReAlloc1Dim(&Lsf.Obl_XXX[kSet], sz) != 1 || DReAlloc1Dim(&Lsf.Obl_Itn[kSet], sz) != 1 ||
        DReAlloc1Dim(&Lsf.Obl_Sig[kSet], sz) != 1) {
      Lsf.Obl_XXX_1DSz_Old[kSet] = 0;
      ShellMessage(L"Error", L"SatnNLLsfRun()/Lsf.Obl_XXX/Lsf.Obl_Itn/Lsf.Obl_Sig\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    Lsf.Obl_XXX_1DSz_Old[kSet] = sz;
  }
  return TRUE;
}

// Reads points [lo, hi) of a float file as doubles; the count goes to n.
BOOL ReadRange(const TCHAR *flnm, LONG lo, LONG hi, Doubles *d, ULONG *n) {
  *n = 0;
  return ManBinFileRead(flnm, nullptr, nullptr, &d->p, ARRAY_FILE_FLOAT, (ULONG)lo, (ULONG)hi, n, TRUE) && *n > 0;
}

// Resamples y (0-based, n values) onto the even grid of the relative power x
// and writes the pairs as text.
BOOL WriteGridText(const TCHAR *flnm, double *x, double *y, LONG n) {
  Doubles grid;
  if (DAlloc1Dim(&grid.p, n) != 1) {
    ShellMessage(L"Error", L"SatnNLLsfRun()\n\nINTERPOLATION ERROR");
    return FALSE;
  }
  if (!InterpolateFileAry(FALSE, nullptr, nullptr, n, nullptr, nullptr, nullptr, x, y, grid.p, FALSE)) {
    ShellMessage(L"Error", L"SatnNLLsfRun()\n\nINTERPOLATION ERROR");
    return FALSE;
  }
  // A table the user keeps: it replaces an older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(flnm, L"__vxsatn", L"w")) {
    ShellMessage(L"Warning", L"SatnNLLsfRun()\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", flnm, FileReason(errno));
    return FALSE;
  }
  const double step = (x[n - 1] - x[0]) / (double)(n - 1);
  // Read back by the correction and the child plot: the relative power in
  // six decimals, the signal, which spans decades, in seven digits of the
  // exponent.
  for (LONG k = 0; k < n; ++k) FilePrintf(out.Fp(), "%-10.6lf %-.6le\n", x[0] + (double)k * step, grid.p[k]);
  const bool ok = out.Commit() != FALSE;
  if (!ok) ShellMessage(L"Warning", L"SatnNLLsfRun()\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", flnm, FileReason(errno));
  TStrCopy(Cnl.C_PosFlnm, 200, flnm);
  return ok;
}

// The Levenberg-Marquardt cycles and the covariance step; FALSE when a step
// failed or the run was stopped.
BOOL FitCycles(Log &log, LONG n, LONG mfit, double *chisq) {
  double *a = Lsf.FitFix_Prms[kSet];
  double alamda = -1.0;
  *chisq = 1e10;
  FitRunSetStat(0, TRUE);
  Lsf.Chi_Sq[0][kSet] = 0.0;
  Lsf.Chi_Sq_Del[0][kSet] = 0.0;
  for (LONG cyc = 0; cyc <= Lsf.Tot_Cycs; ++cyc) {
    Lsf.Cur_Cyc[kSet] = cyc;
    const double before = *chisq;
    if (mrqmin(kSet, 0, Lsf.Obl_XXX[kSet], Lsf.Obl_Itn[kSet], Lsf.Obl_Sig[kSet], n, a, kPrms, Lsf.Prm_IdxList[kSet],
               mfit, Lsf.Covar[kSet], Lsf.Alpha[kSet], chisq, SatnNLLsfFunc, nullptr, &alamda) == -1) {
      FitRunSetStat(0, FALSE);
      log.Close();
      ShellMessage(L"Warning", L"NLLSF ABORTED ON CYCLE=[%ld]", (long)cyc);
      return FALSE;
    }
    Lsf.Chi_Sq[0][kSet] = *chisq;
    if (cyc >= 1 && before - *chisq != 0.0) Lsf.Chi_Sq_Del[0][kSet] = before - *chisq;
    FilePrintf(log.fp, "CYCLE = %ld\n", (long)cyc);
    LogParams(log.fp, false, a);
    FilePrintf(log.fp, "  CHI_SQ=%lf ALAMDA=%lf\n", *chisq, alamda);
    if (Debug.Local == kFitDebugArea) {
      for (LONG j = 1; j <= kPrms; ++j) DebugArea(kFitDebugArea, L"  PRM[%2ld]=%-10.6lf\n", (long)j, a[j]);
      DebugArea(kFitDebugArea, L"CYC=%ld CHI_SQ=%lf ALAM=%lf\n", (long)cyc, *chisq, alamda);
    }
    if (*chisq < Lsf.Chi_Sq_Limit) break;
  }
  const double last = *chisq;
  alamda = 0.0;
  if (mrqmin(kSet, 0, Lsf.Obl_XXX[kSet], Lsf.Obl_Itn[kSet], Lsf.Obl_Sig[kSet], n, a, kPrms, Lsf.Prm_IdxList[kSet], mfit,
             Lsf.Covar[kSet], Lsf.Alpha[kSet], chisq, SatnNLLsfFunc, nullptr, &alamda) == -1) {
    FitRunSetStat(0, FALSE);
    return FALSE;
  }
  *chisq = last;
  return TRUE;
}

// The fitted values and deviations into Cnl, and the end of the log.
void Results(FILE *log, LONG n, LONG mfit, double chisq) {
  const double *a = Lsf.FitFix_Prms[kSet];
  double *value[kPrms + 1] = {nullptr, &Cnl.S_Fit_Alpha, &Cnl.S_Fit_M, &Cnl.S_Fit_B};
  double *sd[kPrms + 1] = {nullptr, &Cnl.S_Fit_Alpha_SD, &Cnl.S_Fit_M_SD, &Cnl.S_Fit_B_SD};
  for (LONG j = 1; j <= kPrms; ++j) *sd[j] = 0.0;
  for (LONG j = 1; j <= mfit; ++j) {
    const LONG k = Lsf.Prm_IdxList[kSet][j];
    *value[k] = a[k];
    // With no more points than varied parameters there is no residual
    // degree of freedom and no deviation.
    if (n > mfit) *sd[k] = FitStdDev(Lsf.Covar[kSet][j][j], chisq, n, mfit);
  }
  std::fprintf(log, "COVARIANCE MATRIX\n");
  for (LONG j = 1; j <= mfit; ++j) {
    std::fprintf(log, "\n    ");
    for (LONG k = 1; k <= mfit; ++k) FilePrintf(log, "%-10.1le", Lsf.Covar[kSet][j][k]);
  }
  if (n <= mfit)
    FilePrintf(log, "\nNO STANDARD DEVIATIONS: POINTS=[%ld] <= VARIED PARAMETERS=[%ld]", (long)n, (long)mfit);
  std::fprintf(log, "\nFINAL\n");
  FilePrintf(log, "  ALPHA=[%-10.6lf][%.6lf]\n", Cnl.S_Fit_Alpha, Cnl.S_Fit_Alpha_SD);
  FilePrintf(log, "  M    =[%-10.6lf][%.6lf]\n", Cnl.S_Fit_M, Cnl.S_Fit_M_SD);
  FilePrintf(log, "  B    =[%-10.6lf][%.6lf]\n", Cnl.S_Fit_B, Cnl.S_Fit_B_SD);
}

} // namespace

void SatnNLLsfFunc(short proc_set, short sim_set, LONG func_ct, double X_dval, double *a, double *Y_dval,
                   double *dyda, LONG na) {
  (void)proc_set, (void)sim_set, (void)func_ct, (void)na;
  const double t = X_dval / (1.0 + a[1] * X_dval);
  *Y_dval = a[2] * t + a[3];
  dyda[1] = -a[2] * t * t;
  dyda[2] = t;
  dyda[3] = 1.0;
}

BOOL SatnNLLsfRun(BOOL msg_stat) {
  (void)msg_stat;
  NumFuncTrace trace(1, L"SatnNLLsfRun()");
  const LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
  if (!Cnv.Limit_Stat[0] || m0 == m1) {
    ShellMessage(L"Warning", L"NON-LINEAR FIT OF SATURATION\n\nDEFINE LIMITS WITH MARKS FIRST\n\nABORTING");
    return FALSE;
  }
  // The fit shares processing set 0 of Lsf with the line-shape fits: beside
  // a running one it does not start.
  if (!FitRunClaim(FIT_KIND_SATN, 0)) return FALSE;
  struct Release {
    ~Release() { FitRunRelease(); }
  } release;
  Log log;
  log.fp = _wfopen(SATN_LOG_FLNM, L"w");
  if (!log.fp) {
    ShellMessage(L"Warning", L"FAILED TO OPEN LOG FILE [%ls] FOR READING\n\nABORTING", SATN_LOG_FLNM);
    return FALSE;
  }
  const LONG lo = m0 < m1 ? m0 : m1, hi = m0 < m1 ? m1 : m0;
  if (!SizePoints(hi - lo)) return FALSE;
  Doubles pow_d, sig_d;
  ULONG np = 0, ns = 0;
  if (!ReadRange(Cnl.S_Fit_PowFlnm, lo, hi, &pow_d, &np) || !ReadRange(Cnl.S_Fit_SigFlnm, lo, hi, &sig_d, &ns))
    return FALSE;
  const LONG n = (LONG)(np < ns ? np : ns);
  const double p0 = pow_d.p[0], plast = pow_d.p[n - 1];
  if (plast == p0) {
    // Without a change of power there is no relative power scale.
    ShellMessage(L"Error", L"SatnNLLsfRun()/REFERENCE CHN MAX VALUE=[%lf]\n\nFIRST VALUE=[%lf] EQUAL\n\nABORTING", plast, p0);
    return FALSE;
  }
  double *x = Lsf.Obl_XXX[kSet], *y = Lsf.Obl_Itn[kSet], *sig = Lsf.Obl_Sig[kSet];
  for (LONG i = 0; i < n; ++i) {
    x[i + 1] = (pow_d.p[i] - p0) / (plast - p0);
    y[i + 1] = sig_d.p[i];
    sig[i + 1] = Lsf.Sig_All[0];
    FilePrintf(log.fp, "[%-3ld] X:Y:SIG=[%-10.6lf]:[%-10.6lf]:[%-10.6lf] X ORIG=[%-.5lf]\n", (long)i, x[i + 1],
                 y[i + 1], sig[i + 1], pow_d.p[i]);
  }
  Lsf.Fit_USz = (ULONG)n;

  const BOOL varied[kPrms + 1] = {FALSE, Cnl.S_Fit_Alpha_Stat, Cnl.S_Fit_M_Stat, Cnl.S_Fit_B_Stat};
  LONG mfit = 0;
  for (LONG j = 1; j <= kPrms; ++j)
    if (varied[j]) ++mfit;
  if (!FitSizeWorkArrays(kSet, kPrms, mfit, L"SatnNLLsfRun()/Lsf.FitFix_Prms/Prm_IdxList\nCORE ALLOCATION ERROR",
                         L"SatnNLLsfRun()/Covar/Alpha\n\nCORE ALLOCATION ERROR"))
    return FALSE;
  Lsf.Tot_Prms[kSet] = kPrms;
  Lsf.Fit_Prms[kSet] = mfit;
  double *a = Lsf.FitFix_Prms[kSet];
  a[1] = Cnl.S_Fit_Alpha;
  a[2] = Cnl.S_Fit_M;
  a[3] = Cnl.S_Fit_B;
  LONG v = 0, f = mfit;
  for (LONG j = 1; j <= kPrms; ++j) Lsf.Prm_IdxList[kSet][varied[j] ? ++v : ++f] = j;
  std::fprintf(log.fp, "INIT\n");
  LogParams(log.fp, true, a);

  double chisq = 0.0;
  if (!FitCycles(log, n, mfit, &chisq)) return FALSE;
  Results(log.fp, n, mfit, chisq);
  log.Close();
  FitRunSetStat(0, FALSE);
  Cnl.S_Cor_Alpha = Cnl.S_Fit_Alpha;
  Cnl.S_Cor_M = Cnl.S_Fit_M;
  Cnl.S_Cor_B = Cnl.S_Fit_B;

  // The measured and the corrected signal against the relative power (0-based copies).
  if (n < 2) return FALSE;
  Doubles xs;
  if (DAlloc1Dim(&xs.p, n) != 1) {
    ShellMessage(L"Error", L"SatnNLLsfRun()\n\nINTERPOLATION ERROR");
    return FALSE;
  }
  for (LONG i = 0; i < n; ++i) xs.p[i] = x[i + 1];
  if (!WriteGridText(SATN_ORIG_FLNM, xs.p, sig_d.p, n)) return FALSE;
  TCHAR in_name[200], out_name[200];
  TStrCopy(in_name, 200, Cnl.S_Fit_SigFlnm);
  TStrCopy(out_name, 200, SATN_CORR_FLNM);
  if (!OSIFile(0, -1, OSI_SATNCORR, in_name, out_name, 1, FALSE, FALSE)) {
    ShellMessage(L"Warning", L"SATURATION CORRECTION FAILED\n\nABORTING");
    return FALSE;
  }
  Doubles corr;
  ULONG nc = 0;
  if (!ReadRange(SATN_CORR_FLNM, lo, hi, &corr, &nc) || (LONG)nc < n) {
    ShellMessage(L"Warning", L"SatnNLLsfRun()\n\nFAILED TO READ BINARY FILE=[%ls]\n\nABORTING", SATN_CORR_FLNM);
    return FALSE;
  }
  return WriteGridText(SATN_CORRTXT_FLNM, xs.p, corr.p, n);
}

BOOL SatnCorrFile(TCHAR *in_flnm, TCHAR *out_flnm, int i_fd, int o_fd, BOOL msg_stat) {
  (void)in_flnm, (void)msg_stat;
  if (Debug.Func_Stat) DebugPrint(1, L"SatnCorrFile()", 2);
  const double alpha = Cnl.S_Cor_Alpha, m = Cnl.S_Cor_M, b = Cnl.S_Cor_B;
  const TCHAR *name = out_flnm ? out_flnm : L"";
  if (m == 0.0) {
    ShellMessage(L"Error", L"SATURATION CORRECTION\n\nSCALAR [M] IS ZERO\n\nABORTING");
    return FALSE;
  }
  float *blk = nullptr;
  if (FAlloc1Dim(&blk, OSI_BLK_PTS) != 1) {
    ShellMessage(L"Error", L"OSIFile()\n\nblk_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  long written = 0, below = 0, beyond = 0;
  BOOL ok = TRUE;
  for (;;) {
    const LONG n = OsiReadPts(i_fd, blk, OSI_BLK_PTS);
    if (n <= 0) break;
    for (LONG k = 0; k < n; ++k) {
      if (!(blk[k] >= b)) {
        ++below;
        continue;
      }
      const float s = (float)(blk[k] - b);
      const double den = 1.0 - (double)s * alpha / m;
      // At or beyond saturation the model has no inverse: the value stays.
      if (!(den > 0.0)) {
        ++beyond;
        continue;
      }
      blk[k] = (float)((double)s / den + b);
    }
    if (!OsiWriteFd(o_fd, blk, n)) {
      ShellMessage(L"Warning", L"SATURATION CORRECTION\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\nABORTING", name);
      ok = FALSE;
      break;
    }
    written += n;
  }
  FFree1Dim(&blk);
  if (ok && beyond > 0)
    ShellMessage(L"Warning",
                 L"SATURATION CORRECTED FILE=[%ls]\n\nVALUES CORRECTED=[%ld]\n\nVALUES BELOW OFFSET=[%lf] IGNORED=[%ld]"
                 L"\n\nVALUES AT OR BEYOND SATURATION (1 - sA/M <= 0) LEFT=[%ld]",
                 name, written, b, below, beyond);
  else if (ok && below > 0)
    ShellMessage(L"Warning",
                 L"SATURATION CORRECTED FILE=[%ls]\n\nVALUES CORRECTED=[%ld]\n\nVALUES BELOW OFFSET=[%lf] IGNORED=[%ld]",
                 name, written, b, below);
  return ok;
}
