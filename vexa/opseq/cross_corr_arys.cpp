// The damped cross-correlation of two arrays and the choice of the best shift:
// a plain mean product per shift (no mean removed, no normalisation), a
// triangular damping of large shifts, and a tie-break toward zero shift among
// the values that equal the maximum at a fixed decimal resolution. The two
// forms differ in where they keep their work arrays and in which of two
// equally near candidates they keep.
#include "vexa/opseq/cross_corr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"

namespace {

// The three work arrays of one correlation, each 2R + 1 long.
struct CCWORK {
  double *ctr;   // damped correlation C[k]
  double *wt;    // weight w[k]
  LONG *equal;   // candidate positions
};

// (Re)allocates the work arrays for radius R; FALSE when one cannot be made.
BOOL WorkAlloc(double **ctr, double **wt, LONG **equal, LONG rad) {
  const LONG n = 2 * rad + 1;
  return DReAlloc1Dim(ctr, n) == 1 && DReAlloc1Dim(wt, n) == 1 && LReAlloc1Dim(equal, n) == 1;
}

void Weights(double *w, LONG rad, double damp) {
  for (LONG k = 0; k <= 2 * rad; ++k) {
    if (damp == 0.0 || rad == 0) {
      w[k] = 1.0;
      continue;
    }
    const double v = 1.0 - std::fabs((double)(k - rad) / (double)rad) * damp;
    w[k] = v > 0.0 ? v : 0.0;
  }
}

// Step 4: C[R +- s] for s = 0 .. R over the positions i < window with i + s < n.
void Correlate(const float *a, const float *b, int64_t n, int64_t window, LONG rad, const double *w, double *c,
               bool trace) {
  long sum_ct = 0;
  for (LONG s = 0; s <= rad; ++s) {
    if (w[rad + s] == 0.0) {
      c[rad + s] = c[rad - s] = 0.0;
      continue;
    }
    double sp = 0.0, sm = 0.0;
    int64_t pairs = 0;
    for (int64_t i = 0; i < window && i + s < n; ++i, ++pairs) {
      const double d0 = (double)a[i] * (double)b[i + s];
      const double d1 = (double)a[i + s] * (double)b[i];
      sp += d0;
      sm += d1;
      if (trace)
        DebugArea(CC_DEBUG_AREA, L"C=[%ld] SUM_CT=[%ld] D0=[%.3le] D1=[%.3le] D0SUM=[%.3le] D1SUM=[%.3le]\n", (long)i,
                  ++sum_ct, d0, d1, sp, sm);
    }
    if (pairs > 0) {
      c[rad + s] = sp * w[rad + s] / (double)pairs;
      c[rad - s] = sm * w[rad + s] / (double)pairs;
    } else {
      c[rad + s] = c[rad - s] = 0.0;
    }
  }
}

// trunc(v x L + 0.5) as a 32-bit integer, clamped into its range first.
int32_t Rounded(double v, double scale) {
  double t = v * scale + 0.5;
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return (int32_t)t;
}

// Steps 5 to 8: the maximum, the candidates that equal it at the resolution
// 1/L, and the one nearest to zero shift. With last_first the last exact
// maximum heads the list (the processing-set form); otherwise the list runs in
// ascending position. NaN values take no part.
LONG PickShift(const double *c, LONG rad, LONG *equal, bool last_first, double *ccmax_dpt, bool trace) {
  double m = NAN;
  LONG last = rad;
  for (LONG k = 0; k <= 2 * rad; ++k) {
    if (!std::isnan(c[k]) && (std::isnan(m) || c[k] >= m)) {
      m = c[k];
      last = k;
      if (ccmax_dpt) *ccmax_dpt = m;
    }
    if (trace) DebugArea(CC_DEBUG_AREA, L"C=[%ld] CTR_DARY=[%lf] DD_MAX=[%lf]\n", (long)k, c[k], m);
  }
  if (std::isnan(m)) {
    if (ccmax_dpt) *ccmax_dpt = m;
    return rad;
  }
  double scale = 1e10;
  const bool finite = std::isfinite(m);
  if (finite)
    while (std::fabs(m * scale) >= 214748365.0) scale /= 10.0;
  DebugArea(CC_DEBUG_AREA, L"   MAX DVAL=[%lf]  SCALAR FOR LONG=[%.1le]\n", m, scale);
  const int32_t key = finite ? Rounded(m, scale) : 0;
  auto ties = [&](LONG k) {
    if (std::isnan(c[k])) return false;
    return finite ? Rounded(c[k], scale) == key : c[k] == m;
  };
  LONG count = 0;
  if (last_first) equal[count++] = last;
  for (LONG k = 0; k <= 2 * rad; ++k) {
    if (last_first && k == last) continue;
    if (!ties(k)) continue;
    equal[count++] = k;
    if (trace)
      DebugArea(CC_DEBUG_AREA, L"   C=[%ld] CTR_DARY=[%lf] DD_MAX=[%lf] EQUALPTS_LVAL=[%ld]\n", (long)k, c[k], m,
                (long)count);
  }
  LONG choice = equal[0];
  for (LONG j = 1; j < count; ++j)
    if (std::labs((long)(equal[j] - rad)) < std::labs((long)(choice - rad))) choice = equal[j];
  return choice;
}

} // namespace

BOOL CrossCorrArys(float *cc0_ary, float *cc1_ary, ULONG ary_usz, LONG ccrad_lval, double ccdamp_dval,
                   LONG *ccmax_lpt, double *ccmax_dpt) {
  // Work arrays of this form: one set for every caller, sized for the radius
  // of the last call. The callers run on one thread only.
  static CCWORK work = {nullptr, nullptr, nullptr};
  static LONG ccrad_lval_old = -1;
  static int debug_ct = 2;
  NumFuncTrace fn_trace(1, L"CrossCorrArys()");
  const LONG rad = ccrad_lval < 0 ? 0 : ccrad_lval;
  const double damp = std::fabs(ccdamp_dval);
  if (rad != ccrad_lval_old || !work.equal) {
    if (!WorkAlloc(&work.ctr, &work.wt, &work.equal, rad)) {
      ccrad_lval_old = -1;
      ShellMessage(L"Error", L"CrossCorrArys()/ctr_dary/wtcoeff_dary/equal_lary - CORE ALLOCATION ERROR");
      if (ccmax_lpt) *ccmax_lpt = rad;
      return FALSE;
    }
    ccrad_lval_old = rad;
  }
  const bool trace = debug_ct >= 0 && Debug.Local == CC_DEBUG_AREA;
  Weights(work.wt, rad, damp);
  Correlate(cc0_ary, cc1_ary, (int64_t)ary_usz, (int64_t)ary_usz, rad, work.wt, work.ctr, trace);
  double m = 0.0;
  const LONG choice = PickShift(work.ctr, rad, work.equal, false, &m, trace);
  if (ccmax_dpt) *ccmax_dpt = m;
  if (ccmax_lpt) *ccmax_lpt = choice;
  DebugArea(CC_DEBUG_AREA, L"CC_RAD=[%ld] DD_MAX=[%lf] CC_MAX_PT=[%ld]\n", (long)rad, m, (long)choice);
  if (debug_ct >= 0) --debug_ct;
  return TRUE;
}

BOOL CrossCorrArysTS(short proc_set, float *cc0_ary, float *cc1_ary, ULONG ary_usz, LONG cc_sz, LONG ccrad_lval,
                     double ccdamp_dval, LONG *ccmax_lpt, double *ccmax_dpt) {
  const short p = proc_set;
  const LONG rad = ccrad_lval < 0 ? 0 : ccrad_lval;
  const double damp = std::fabs(ccdamp_dval);
  if (!Cnv.Tmp_CCEqual_LPt[p] || rad != Cnv.Tmp_CCRad_1DSz_Old[p] || damp != Cnv.Tmp_CCDamp_Val_Old[p]) {
    if (!WorkAlloc(&Cnv.Tmp_CCCtr_DPt[p], &Cnv.Tmp_CCWtCoeff_DPt[p], &Cnv.Tmp_CCEqual_LPt[p], rad)) {
      // The set is made again at its next call.
      LFree1Dim(&Cnv.Tmp_CCEqual_LPt[p]);
      ShellMessage(L"Error",
                   L"CrossCorrArysTS()/Cnv.Tmp_CCCtr_DPt/Cnv.Tmp_CCWtCoeff_DPt/Tmp_CCEqual_LPt - CORE ALLOCATION ERROR");
      *ccmax_lpt = rad;
      return FALSE;
    }
    Weights(Cnv.Tmp_CCWtCoeff_DPt[p], rad, damp);
    Cnv.Tmp_CCRad_1DSz_Old[p] = rad;
    Cnv.Tmp_CCDamp_Val_Old[p] = damp;
  }
  Correlate(cc0_ary, cc1_ary, (int64_t)ary_usz, cc_sz < 0 ? 0 : (int64_t)cc_sz, rad, Cnv.Tmp_CCWtCoeff_DPt[p],
            Cnv.Tmp_CCCtr_DPt[p], false);
  *ccmax_lpt = PickShift(Cnv.Tmp_CCCtr_DPt[p], rad, Cnv.Tmp_CCEqual_LPt[p], true, ccmax_dpt, false);
  return TRUE;
}
