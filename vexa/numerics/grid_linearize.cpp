// Intensity linearization of the ASCII import onto the output grid: natural
// cubic spline, the same with zeros across gaps, or bin sums of sticks.
#include "vexa/numerics/grid_linearize.h"

#include <algorithm>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnv.h"

double ItnScl_DVal = 1.0;

namespace {

// Stores one produced value and keeps the channel's extremes while the
// output is not appended to.
struct GridWriter {
  short chn;
  float *out;
  BOOL track;

  void Put(LONG j, float v) {
    out[j] = v;
    if (!track) return;
    if (v < Cnv.A2B_MinValue[chn]) Cnv.A2B_MinValue[chn] = v;
    if (v > Cnv.A2B_MaxValue[chn]) Cnv.A2B_MaxValue[chn] = v;
  }
};

// The status line every 1,000 points and the caller's step every
// GRID_STEP_POINTS points; FALSE when the caller stops the linearization.
struct GridProgress {
  GRIDSTEPPROC step;
  void *ctx;
  BOOL At(LONG j) {
    if (j % 1000 == 0) ShellStatus(1, L"LINES PROCESSED ~ %ld", (long)j);
    return step == nullptr || (j + 1) % GRID_STEP_POINTS != 0 || step(ctx, GRID_STEP_POINTS);
  }
  // The points after the last full step.
  BOOL End(LONG o_sz) { return step == nullptr || o_sz % GRID_STEP_POINTS == 0 || step(ctx, o_sz % GRID_STEP_POINTS); }
};

// Stick spectrum: every input point adds its intensity to the bin
// [f_j - half, f_j + half) it falls into; the points left beyond the last
// bin (or passed over by unsorted input) go to the last point.
BOOL StickSums(GridWriter &w, GridProgress &p, const double *itn, const double *frq, LONG i_sz, LONG o_sz, double stp,
               double init) {
  double half = stp / 2.0;
  LONG i = 0;
  while (i < i_sz && frq[i] < init - half) i++;
  for (LONG j = 0; j < o_sz; j++) {
    double f = init + j * stp;
    float v = w.out[j];
    while (i < i_sz && f - half <= frq[i] && frq[i] < f + half) {
      v += (float)(itn[i] * ItnScl_DVal);
      i++;
    }
    w.Put(j, v);
    if (!p.At(j)) return FALSE;
  }
  LONG used = i;
  if (i < i_sz) {
    float v = w.out[o_sz - 1];
    for (; i < i_sz; i++) v += (float)(itn[i] * ItnScl_DVal);
    w.Put(o_sz - 1, v);
  }
  double end = init + o_sz * stp;
  if (NumTraceOn(110)) {
    LONG k = used < i_sz ? used : i_sz - 1;
    NumTrace(L"CTS:I_SZ=[%ld:%ld] O_FRQ=[%lf]  I_FRQ=[%lf]  I_ITN=[%lf]\n", (long)used, (long)i_sz, end, frq[k],
             itn[k]);
    NumTrace(L"END FRQ = %lf\n", end);
  }
  return p.End(o_sz);
}

}  // namespace

BOOL LinItn(short chn, double *i_itn_dpt, double *i_frq_dpt, LONG i_sz, float *o_itn_fpt, LONG o_sz, double o_frq_stp,
            double o_frq_init, GRIDSTEPPROC step, void *ctx) {
  LINITNWORK work;
  return LinItnWith(chn, i_itn_dpt, i_frq_dpt, i_sz, o_itn_fpt, o_sz, o_frq_stp, o_frq_init, &work, step, ctx);
}

BOOL LinItnWith(short chn, double *i_itn_dpt, double *i_frq_dpt, LONG i_sz, float *o_itn_fpt, LONG o_sz,
                double o_frq_stp, double o_frq_init, LINITNWORK *work, GRIDSTEPPROC step, void *ctx) {
  GridProgress progress = {step, ctx};
  NumFuncTrace trace(2, L"LinItn()");
  const LONG knots = i_sz > 0 ? i_sz : 0;
  double *y2 = work->y2.Size((long long)knots + 1);
  if (!y2) {
    ShellMessage(L"Error", L"LinearizeItn()/f2i_dpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  std::fill(y2, y2 + knots + 1, 0.0);
  GridWriter w = {chn, o_itn_fpt, chn >= 1 && chn <= 3 && !Cnv.A2B_FlAppend_Stat[chn]};
  if (Cnv.A2B_Stick_Stat) return StickSums(w, progress, i_itn_dpt, i_frq_dpt, i_sz, o_sz, o_frq_stp, o_frq_init);
  // The routines of the spline count their arrays from 1.
  double *x = i_frq_dpt - 1, *y = i_itn_dpt - 1;
  double *u = i_sz >= 2 ? work->u.Size((long long)i_sz + 1) : nullptr;
  if (i_sz >= 2 && !u) {
    ShellMessage(L"Error", L"DSpline()/u - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (DSplineWith(x, y, i_sz, 1e30, 1e30, y2, u, FALSE) != 1) return FALSE;
  // Frequencies in order (the import's are) let each point start its search
  // for the bracketing knots where the previous one found them.
  const BOOL sorted = DKnotsSorted(x, i_sz);
  LONG klo = 1;
  BOOL gaps = Cnv.A2B_Max_FrqLns != 0, asked = FALSE;
  LONG i = 0;
  float last = 0.0f;
  for (LONG j = 0; j < o_sz; j++) {
    double f = o_frq_init + j * o_frq_stp;
    float v;
    if (gaps) {
      while (i < i_sz - 1 && i_frq_dpt[i] < f) i++;
    }
    if (gaps && i > 0 && i_frq_dpt[i] - i_frq_dpt[i - 1] > Cnv.A2B_Max_FrqSp) {
      v = 0.0f;
    } else {
      double s = 0.0;
      int r = sorted ? DSplintSorted(x, y, y2, i_sz, f, &s, &klo) : DSplint(x, y, y2, (ULONG)i_sz, f, &s);
      if (r == 1) {
        v = (float)(s * ItnScl_DVal);
      } else {
        // Coinciding input frequencies: the user chooses once per column
        // whether the point keeps the previous value and the rest goes on.
        if (!asked && ShellMessage(L"Question",
                                   L"LinItn()/DSplint()\n\nCUBIC SPINE FUNCTION FAILED\n\nABORT [YES] | CONTINUE "
                                   L"[NO]?") == IDYES)
          return FALSE;
        asked = TRUE;
        v = last;
      }
    }
    w.Put(j, v);
    last = v;
    if (!progress.At(j)) return FALSE;
  }
  return progress.End(o_sz);
}
