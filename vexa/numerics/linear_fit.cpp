// Linear least squares with O - C rejection and its report.
#include "vexa/numerics/linear_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/file.h"
#include "platform/thread.h"
#include "vexa/core/text.h"
#include "vexa/numerics/linalg.h"
#include "vexa/numerics/report.h"
#include "vexa/records/lsf.h"

// Area number passed to NumTraceOn; when that area is on, LsfCyc writes one trace line per
// observation and shows the final count of rejected lines.
#define LSF_TRACE_AREA 106

// Parameter names indexed by name number minus one. They are shared by every run, and LsfLineFit
// sets the first two while it holds the log.
TCHAR LsfPrm_TStr[LSF_MAX_PRMS][10];

static const TCHAR *dash40 = L"----------------------------------------";
static const TCHAR *equal40 = L"========================================";

// Writes the 40-character half twice, giving an 80-character rule.
static void Rule(FILE *fp, const TCHAR *half) { TStrFilePrintf(fp, L"%ls%ls\n", half, half); }

// 1-based row-pointer matrix owned by one call.
struct LsfMat {
  // The rows live in one contiguous block. Make reassigns store and then repoints every row, so
  // pointers from an earlier Make must not be kept.
  std::vector<double> store;
  std::vector<double *> rows;
  void Make(LONG nrow, LONG ncol)
  {
    store.assign((size_t)nrow * (size_t)ncol, 0.0);
    rows.resize((size_t)nrow);
    for (LONG r = 0; r < nrow; r++) rows[(size_t)r] = &store[(size_t)r * (size_t)ncol];
  }
  double **p() { return rows.data(); }
};

// Returns at once when there is no log, the range is empty, or the first name number exceeds
// LSF_MAX_PRMS. The loop also stops at the first later position whose name number does.
void LsfPrntPrm(LONG i_ct, LONG f_ct, LONG *fit_idx, LONG *str_idx, double *prm_lsf, double *prm_old, double *prm_std)
{
  FILE *fp = Lsf.Log_Fp;
  if (!fp || i_ct > f_ct || str_idx[i_ct] > LSF_MAX_PRMS) return;
  TStrFilePrintf(fp, L"\n");
  std::vector<LONG> group;
  // Prints three lines under the names: new value, old minus new, and standard deviation. The
  // third column of a full group has no field width, so that line ends without padding.
  auto values = [&](bool full_group) {
    for (int line = 0; line < 3; line++) {
      for (size_t g = 0; g < group.size(); g++) {
        LONG k = fit_idx[group[g]];
        double v = line == 0 ? prm_lsf[k] : line == 1 ? prm_old[k] - prm_lsf[k] : prm_std[k];
        TStrFilePrintf(fp, full_group && g == 2 ? L"     = %.4le  " : L"     = %-21.4le  ", v);
      }
      TStrFilePrintf(fp, line == 2 ? L"\n\n" : L"\n");
    }
  };
  for (LONG i = i_ct; i <= f_ct && str_idx[i] <= LSF_MAX_PRMS; i++) {
    TStrFilePrintf(fp, L"%ls ", LsfPrm_TStr[str_idx[i] - 1]);
    if (!prm_lsf) continue;
    group.push_back(i);
    // Prints the old value beside its name. When this is the third name of a group, the group's
    // value lines follow at once and a new group starts.
    TStrFilePrintf(fp, group.size() == 3 ? L"= %.4le  " : L"= %-21.4le  ", prm_old[fit_idx[i]]);
    if (group.size() == 3) {
      TStrFilePrintf(fp, L"\n");
      values(true);
      group.clear();
    }
  }
  // The names-only form ends with a blank line. Otherwise a last group of one or two names still
  // gets its value lines.
  if (!prm_lsf) {
    TStrFilePrintf(fp, L"\n\n");
  } else if (!group.empty()) {
    TStrFilePrintf(fp, L"\n");
    values(false);
  }
}

// The four statistics lines of the report.
static void LsfStats(FILE *fp, double rejlv, LONG accepted, BOOL with_sd, double sd, LONG rejected)
{
  TStrFilePrintf(fp, L"OMC REJECTION LEVEL =%9.2le", rejlv);
  TStrFilePrintf(fp, L"                       ASN LINES ACCEPTED  =%6ld\n", (long)accepted);
  if (with_sd) {
    TStrFilePrintf(fp, L"OMC STD DEV         =%9.4lf", sd);
    TStrFilePrintf(fp, L"                       ASN LINES REJECTED  =%6ld\n", (long)rejected);
  }
}

BOOL LsfCyc(LONG ori_nolvls, short lsf_totprms, BOOL *lsf_stat, double *ori_prm, double *itn_zo, double *dvs_zo,
            double lsf_rejlv)
{
  // The work arrays are local, so they are freed when the call returns.
  LSFCYCWORK work;
  return LsfCycWith(ori_nolvls, lsf_totprms, lsf_stat, ori_prm, itn_zo, dvs_zo, lsf_rejlv, &work);
}

BOOL LsfCycWith(LONG ori_nolvls, short lsf_totprms, BOOL *lsf_stat, double *ori_prm, double *itn_zo, double *dvs_zo,
                double lsf_rejlv, LSFCYCWORK *work)
{
  NumFuncTrace trace_fn(1, L"LsfCyc()");
  const LONG nt = lsf_totprms;
  // Checked before the fixed arrays below, which hold LSF_MAX_PRMS + 1 entries, are filled.
  if (nt > LSF_MAX_PRMS) {
    ShellMessage(L"Error", L"\nLsfCyc()\n\nTOTAL PRMS=[%ld] > LSF MAX PRMS=[%ld]", (long)nt, (long)LSF_MAX_PRMS);
    return FALSE;
  }
  FILE *fp = Lsf.Log_Fp;
  if (!fp) return FALSE;
  BOOL trace = NumTraceOn(LSF_TRACE_AREA);

  // Parameter bookkeeping, 1-based.
  double prm_lsf[LSF_MAX_PRMS + 1] = {0}, prm_old[LSF_MAX_PRMS + 1] = {0}, prm_std[LSF_MAX_PRMS + 1] = {0};
  LONG fit_idx[LSF_MAX_PRMS + 1] = {0}, str_idx[LSF_MAX_PRMS + 1] = {0};
  LONG nvary = 0;
  // Varied parameters come first in their own order, then the held ones. For example, nt = 3 with
  // stat {0,1,1} gives fit_idx 2,3,1. This is the lista layout svdfit expects.
  for (LONG k = 1; k <= nt; k++) {
    prm_lsf[k] = prm_old[k] = ori_prm[k - 1];
    if (lsf_stat[k - 1] == 1) fit_idx[++nvary] = k;
  }
  for (LONG k = 1, pos = nvary; k <= nt; k++)
    if (lsf_stat[k - 1] != 1) fit_idx[++pos] = k;
  for (LONG p = 1; p <= nt; p++) str_idx[p] = fit_idx[p];

  // Work arrays: the small ones of this call, those of a row per observation
  // in the caller's work (cleared as fresh ones would be).
  const size_t rows = (size_t)(ori_nolvls > 0 ? ori_nolvls : 0) + 1, row = (size_t)nt + 1;
  std::vector<double> w_vec;
  LsfMat cvar_mat, v_mat;
  double *obl_vec = work->obl.Size((long long)rows), *wts_vec = work->wts.Size((long long)rows);
  double *dvs_mat = work->dvs.Size((long long)(rows * row)), *u_store = work->u.Size((long long)(rows * row));
  double **u_rows = work->u_rows.Size((long long)rows);
  double *b_vec = work->b.Size((long long)rows);
  try {
    // A null from Size is turned into bad_alloc, so memory failure in the caller's arrays and in
    // the local ones gets the same message.
    if (!obl_vec || !wts_vec || !dvs_mat || !u_store || !u_rows || !b_vec) throw std::bad_alloc();
    w_vec.assign(row, 0.0);
    cvar_mat.Make(nt + 1, nt + 1);
    v_mat.Make(nt + 1, nt + 1);
  } catch (...) {
    ShellMessage(L"Error", L"\nLsfCyc()/v_mat/w_vec/cvar_mat/obl_vec/wts_vec/dvs_mat/u_mat\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  // The caller's arrays may hold values from an earlier fit. All weights are set to 1.0, giving
  // svdfit unit sigmas.
  std::fill(obl_vec, obl_vec + rows, 0.0);
  std::fill(wts_vec, wts_vec + rows, 1.0);
  std::fill(dvs_mat, dvs_mat + rows * row, 0.0);
  std::fill(u_store, u_store + rows * row, 0.0);
  std::fill(b_vec, b_vec + rows, 0.0);
  // Each row pointer of U points into the block, and each row is nt + 1 wide.
  for (size_t r = 0; r < rows; r++) u_rows[r] = u_store + r * row;

  // Report head.
  Rule(fp, dash40);
  TStrFilePrintf(fp, L"                        LINEAR LEAST SQUARES ANALYSIS \n");
  Rule(fp, dash40);
  TStrFilePrintf(fp, L"%ld PRMS TO BE VARIED\n\n", (long)nvary);
  LsfPrntPrm(1, nvary, fit_idx, str_idx, nullptr, nullptr, nullptr);
  TStrFilePrintf(fp, L"\n%ld PRMS HELD FIXED\n\n", (long)(nt - nvary));
  LsfPrntPrm(nvary + 1, nt, fit_idx, str_idx, nullptr, nullptr, nullptr);
  TStrFilePrintf(fp, L"\n\n");

  // Initial selection.
  LONG accepted = 0, zero_init = 0;
  double chisq = 0.0;
  // The start values of all parameters, held ones included, predict each observation. A zero
  // observed or calculated value counts as a gap even when its O - C also exceeds the level.
  for (LONG l = 0; l < ori_nolvls; l++) {
    const double *c = dvs_zo + (size_t)l * nt;
    double calc = 0.0;
    for (LONG k = 0; k < nt; k++) calc += prm_lsf[k + 1] * c[k];
    double obs = itn_zo[l];
    double omc = std::fabs(obs - calc);
    if (obs == 0.0 || calc == 0.0) zero_init++;
    if (omc >= lsf_rejlv || obs == 0.0 || calc == 0.0) {
      if (trace) TStrFilePrintf(fp, L"\nB[%7ld] LSF REJ OBS %lf", (long)l, obs);
      continue;
    }
    LONG r = ++accepted;
    obl_vec[r] = obs;
    wts_vec[r] = 1.0;
    for (LONG k = 1; k <= nt; k++) dvs_mat[r * row + k] = c[k - 1];
    chisq += omc * omc;
    if (trace) {
      TStrFilePrintf(fp, L"\nB[%7ld][%7ld] CAL %lf OBS %lf OmC %lf=%lf CHI_SQ %lf DVS=: ", (long)l, (long)r, calc, obs, omc,
               obs - calc, chisq);
      for (LONG k = 0; k < nt; k++) TStrFilePrintf(fp, L"%.4lf ", c[k]);
      fflush(fp);
    }
  }
  LONG rejected_init = ori_nolvls - accepted;
  // For example, two accepted rows with O - C of 0.3 and 0.4 give chisq = 0.25 and sd =
  // sqrt(0.125) ≈ 0.354.
  double sd = accepted > 0 ? std::sqrt(chisq / accepted) : 0.0;
  Rule(fp, dash40);
  TStrFilePrintf(fp, L"                             INITIAL STATISTICS \n");
  Rule(fp, dash40);
  LsfStats(fp, lsf_rejlv, accepted, accepted > 0, sd, rejected_init);

  LONG zero_cycle = 0;
  for (short cycle = 1; cycle <= 2; cycle++) {
    // svdcmp refuses fewer rows than fitted columns, so the call returns FALSE here and the report
    // gets no final statistics.
    if (accepted < nvary) {
      TStrFilePrintf(fp, L"NUMBER OF ASSIGNED LINES [%ld] MUST BE >= ", (long)accepted);
      TStrFilePrintf(fp, L"NUMBER OF PRMS TO FIT [%ld] \n", (long)nvary);
      return FALSE;
    }
    double chisq_fit = 0.0;
    // svdfit writes the fitted values into prm_lsf at fit_idx[1..nvary] and subtracts the
    // contribution of the held parameters. x is passed as null because it is unused.
    if (svdfitWith(nullptr, obl_vec, accepted, prm_lsf, nt, fit_idx, nvary, u_rows, v_mat.p(), w_vec.data(),
                   &chisq_fit, dvs_mat, wts_vec, b_vec) == -1)
      return FALSE;

    // Recheck every accepted row with the new parameters; kept rows move forward.
    LONG kept = 0, rejected_now = 0;
    // The count is reset each cycle, so the closing report shows only the last cycle's zero gaps.
    zero_cycle = 0;
    chisq = 0.0;
    // Kept rows are compacted in place. Because to <= f, no unread row is overwritten. For
    // example, with row 2 of four rejected, rows 3 and 4 move to 2 and 3, and accepted becomes 3.
    for (LONG f = 1; f <= accepted; f++) {
      double calc = 0.0;
      for (LONG k = 1; k <= nt; k++) calc += prm_lsf[k] * dvs_mat[f * row + k];
      double obs = obl_vec[f];
      double omc = std::fabs(obs - calc);
      if (trace)
        TStrFilePrintf(fp, L"\nF[%7ld] DVS[1] = %lf NEW PRM[1] = %lf CALC = %lf OBS = %lf", (long)f, dvs_mat[f * row + 1],
                 prm_lsf[1], calc, obs);
      if (obs == 0.0 || calc == 0.0) zero_cycle++;
      if (omc >= lsf_rejlv || obs == 0.0 || calc == 0.0) {
        rejected_now++;
        if (trace) TStrFilePrintf(fp, L"\nF[%7ld] LSF REJ OBS %lf", (long)f, obs);
        continue;
      }
      LONG to = ++kept;
      if (to != f) {
        for (LONG k = 1; k <= nt; k++) dvs_mat[to * row + k] = dvs_mat[f * row + k];
        obl_vec[to] = obl_vec[f];
        wts_vec[to] = wts_vec[f];
        if (trace) TStrFilePrintf(fp, L"  SHIFTED %ld TO %ld", (long)f, (long)to);
      }
      chisq += omc * omc;
    }
    accepted = kept;

    Rule(fp, dash40);
    TStrFilePrintf(fp, L"    REJECTION CYCLE %hd PARAMETERS", cycle);
    TStrFilePrintf(fp, L" => OLD, NEW, OLD - NEW, STANDARD DEVIATION\n");
    Rule(fp, dash40);
    // svdvar uses the V and w of this cycle's SVD, so the deviations belong to the fit made before
    // this cycle's rejections. Diagonal entries are in fit order, so fit_idx maps them back to
    // parameters.
    if (svdvar(v_mat.p(), nvary, w_vec.data(), cvar_mat.p()) == -1) return FALSE;
    for (LONG j = 1; j <= nvary; j++) prm_std[fit_idx[j]] = std::sqrt(std::fabs(cvar_mat.p()[j][j]));
    LsfPrntPrm(1, nvary, fit_idx, str_idx, prm_lsf, prm_old, prm_std);
    // With nothing accepted, sd keeps its earlier value and this cycle prints no statistics.
    if (accepted > 0) {
      sd = std::sqrt(chisq / accepted);
      Rule(fp, dash40);
      LsfStats(fp, lsf_rejlv, accepted, TRUE, sd, ori_nolvls - accepted);
      Rule(fp, dash40);
    }
    // With no rejects the loop ends early. Otherwise the second cycle refits the remaining rows,
    // and after that cycle the loop ends whether or not it rejected any.
    if (rejected_now == 0) {
      TStrFilePrintf(fp, L"REJECTION CYCLE EXIT - NO REJECTS BASED ON NEW PARAMETERS ");
      TStrFilePrintf(fp, L"& OLD DERIVATIVES \n");
      Rule(fp, equal40);
      TStrFilePrintf(fp, L"\n\n\n");
      fflush(fp);
      break;
    }
    TStrFilePrintf(fp, L"\n");
  }

  LsfStats(fp, lsf_rejlv, accepted, TRUE, sd, ori_nolvls - accepted);
  Rule(fp, equal40);
  TStrFilePrintf(fp, L"\n\n\n");
  if (ori_nolvls - accepted > 0 && trace)
    ShellMessage(L"Info", L"LSF REJECTED LINES INIT:FINAL [%ld]:[%ld] OUT OF [%ld]", (long)rejected_init,
               (long)(ori_nolvls - accepted), (long)ori_nolvls);

  // Only the varied parameters are written back. Held entries of ori_prm stay as the caller gave
  // them.
  for (LONG j = 1; j <= nvary; j++) ori_prm[fit_idx[j] - 1] = prm_lsf[fit_idx[j]];

  // Uses the same V and w as the last cycle, so this matrix matches the deviations printed there.
  if (svdvar(v_mat.p(), nvary, w_vec.data(), cvar_mat.p()) == -1) return FALSE;
  TStrFilePrintf(fp, L"\nCOVARIANCE MATRIX :");
  for (LONG i = 1; i <= nvary; i++) {
    TStrFilePrintf(fp, L"\n    ");
    for (LONG j = 1; j <= nvary; j++) TStrFilePrintf(fp, L"%-10.1le", cvar_mat.p()[i][j]);
  }
  TStrFilePrintf(fp, L"\n\n");
  TStrFilePrintf(fp, L"ZEROED REGIONS EXCLUDED FROM FIT: BEFORE LSF=[%ld]+DURING FIT=[%ld]\n", (long)zero_init,
           (long)zero_cycle);
  fflush(fp);
  return TRUE;
}

// The runs of the linear fits take their log one after another. A critical
// section of the platform: the GUI thread waiting for it keeps serving what
// workers send it, so a run that asks the user while it holds the log cannot
// dead-lock a fit started on the GUI thread.
static CRITICAL_SECTION *LogRunLock() {
  // Created on the first call; C++ initializes a function-local static once, even when threads
  // race. It is never deleted, so it stays usable for runs that end late.
  static CRITICAL_SECTION *section = [] {
    auto *cs = new CRITICAL_SECTION;
    InitializeCriticalSection(cs);
    return cs;
  }();
  return section;
}

LsfLogRun::LsfLogRun(const TCHAR *log_flnm) : name_(log_flnm) {
  // The lock is taken before opening and is held even when fopen fails. The destructor always
  // releases it, because Lsf.Log_Fp is one global shared by all runs.
  EnterCriticalSection(LogRunLock());
  Lsf.Log_Fp = fopen(WideToUtf8(log_flnm).c_str(), "w");
}

LsfLogRun::~LsfLogRun() {
  // Closed under the run's name, then cleared, so no stale pointer is left for the next run.
  if (Lsf.Log_Fp) PlatformCloseSynced(Lsf.Log_Fp, name_.c_str());
  Lsf.Log_Fp = nullptr;
  LeaveCriticalSection(LogRunLock());
}

bool LsfLogRun::Open() const { return Lsf.Log_Fp != nullptr; }

BOOL LsfLineFit(LONG ary_sz, double *frq_dary, double *itn_dary, BOOL slp_stat, BOOL intp_stat, double *slp,
                double *intp, double lsf_rejlv)
{
  NumFuncTrace trace_fn(1, L"LsfLineFit()");
  static const TCHAR *log_flnm = L"LLsf.log";
  // The log is held for the whole fit, including the shared parameter names set below.
  LsfLogRun log(log_flnm);
  if (!log.Open()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN LOG FILE [%ls] FOR READING\n\nABORTING", log_flnm);
    return FALSE;
  }
  TStrCopy(LsfPrm_TStr[0], 10, L"SLP");
  TStrCopy(LsfPrm_TStr[1], 10, L"ITP");
  std::vector<double> dvs;
  try {
    dvs.assign(2 * (size_t)(ary_sz > 0 ? ary_sz : 0) + 2, 0.0);
  } catch (...) {
    ShellMessage(L"Error", L"LsfLineFit()/dvs_dary\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  // Each coefficient row is [frq, 1], so calc = slope * frq + intercept. The two extra entries are
  // never read.
  for (LONG i = 0; i < ary_sz; i++) {
    dvs[2 * (size_t)i] = frq_dary[i];
    dvs[2 * (size_t)i + 1] = 1.0;
  }
  BOOL stat[2] = {slp_stat, intp_stat};
  double prm[2] = {*slp, *intp};
  // LsfCyc changes only the varied entries of prm, so a held slope or intercept comes back with
  // its start value.
  BOOL ok = LsfCyc(ary_sz, 2, stat, prm, itn_dary, dvs.data(), lsf_rejlv);
  if (ok) {
    *slp = prm[0];
    *intp = prm[1];
  }
  return ok;
}
