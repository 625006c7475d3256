// Range statistics of channel files, streamed in blocks of 65,536 points
// through the checked input.
#include "vexa/numerics/range_stats.h"

#include <cmath>
#include <utility>
#include <memory>
#include <new>
#include <string>

#include "vexa/core/report.h"
#include "vexa/numerics/channel_io.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/win.h"

namespace {

struct RangeResult {
  double ave, stddev, min, max;
};

thread_local RANGESTATSFAILURE last_failure;

BOOL Fail(const std::wstring &cause, BOOL reported) {
  last_failure.cause = cause;
  last_failure.reported = reported;
  return FALSE;
}

// Two passes over points lo..hi of the file, read through the checked input:
// sum, extremes, then the squared deviations from the mean (or from the sum
// when summing). The file must stand as it was at its open once both passes
// are done: a file cut, grown or rewritten meanwhile gives no statistics,
// and `what` (the function's name) heads the Warning that names it.
BOOL RangeStatistics(const TCHAR *what, const TCHAR *flnm, LONG lolim, LONG hilim, BOOL intg_stat, RangeResult *r) {
  CheckedInput in;
  if (!in.Open(flnm)) return Fail(in.OpenFault(), FALSE);
  std::unique_ptr<float[]> blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!blk) {
    ShellMessage(L"Error", L"FileGetAveValue()/tmp_fpt - CORE ALLOCATION ERROR");
    return Fail(L"", TRUE);
  }
  int64_t lo = lolim, hi = hilim;
  if (hi < lo) std::swap(lo, hi);
  if (lo < 0) {
    lo = 0;
    if (hi < lo) hi = lo;
  }
  const int64_t n = in.Bytes() / 4;
  if (hi >= n) hi = n - 1;
  if (lo > hi) hi = -1;

  float vmin = 1e20f, vmax = -1e20f;
  double sum = 0.0;
  auto pass = [&](auto &&fn) {
    if (hi < lo || !in.Seek(lo)) return;
    int64_t left = hi - lo + 1;
    while (left > 0) {
      LONG want = left < OSI_BLK_PTS ? (LONG)left : OSI_BLK_PTS;
      LONG got = in.Read(blk.get(), want);
      if (got <= 0) break;
      fn(blk.get(), got);
      left -= got;
    }
  };
  pass([&](const float *v, LONG cnt) {
    for (LONG k = 0; k < cnt; ++k) {
      sum += v[k];
      if (v[k] > vmax) vmax = v[k];
      if (v[k] < vmin) vmin = v[k];
    }
  });
  const int64_t count = hi - lo + 1;
  double mean = sum;
  if (!intg_stat && count != 0) mean = sum / (double)count;
  double sq = 0.0;
  pass([&](const float *v, LONG cnt) {
    for (LONG k = 0; k < cnt; ++k) {
      double d = (double)v[k] - mean;
      sq += d * d;
    }
  });
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"%ls()\n\nBINARY FILE [%ls] %ls\n\nABORTING", what, flnm, cause.c_str());
    return Fail(cause, TRUE);
  }
  r->ave = mean;
  r->stddev = hi - lo > 0 ? std::sqrt(sq / (double)(hi - lo)) : 0.0;
  r->min = vmin;
  r->max = vmax;
  return TRUE;
}

} // namespace

const RANGESTATSFAILURE &FileGetAveValueFailure(void) { return last_failure; }

BOOL FileGetAveValue(short chn, BOOL losub_stat, TCHAR *flnm, LONG lolim_lval, LONG hilim_lval) {
  if (chn < 0 || chn > 9) {
    ShellMessage(L"Error", L"FileGetAveValue()/INVALID CHN=[%d]\n\nABORTING", (int)chn);
    return Fail(L"", TRUE);
  }
  RangeResult r;
  if (!RangeStatistics(L"FileGetAveValue", flnm, lolim_lval, hilim_lval, Win.CW_Intg_Stat, &r)) return FALSE;
  if (losub_stat) {
    Win.CW_LoAve[chn] = r.ave;
    Win.CW_LoStdDev[chn] = r.stddev;
  } else {
    Win.CW_HiAve[chn] = r.ave;
    Win.CW_HiStdDev[chn] = r.stddev;
  }
  if (Win.CW_HiAve[chn] != 0.0 && Win.CW_LoAve[chn] != 0.0) {
    Win.CW_DiffAve[chn] = Win.CW_HiAve[chn] - Win.CW_LoAve[chn];
    Win.CW_DiffStdDev[chn] =
        std::sqrt((Win.CW_HiStdDev[chn] * Win.CW_HiStdDev[chn] + Win.CW_LoStdDev[chn] * Win.CW_LoStdDev[chn]) / 2.0);
  } else {
    Win.CW_DiffAve[chn] = 0.0;
    Win.CW_DiffStdDev[chn] = 0.0;
  }
  Win.CW_MaxVal[chn] = r.max;
  Win.CW_MinVal[chn] = r.min;
  return TRUE;
}

BOOL FileGetAveValueTS(TCHAR *flnm, LONG lolim_lval, LONG hilim_lval, BOOL intg_stat, double *cw_ave_dval,
                       double *cw_stddev_dval, double *cw_min_dval, double *cw_max_dval) {
  RangeResult r;
  if (!RangeStatistics(L"FileGetAveValueTS", flnm, lolim_lval, hilim_lval, intg_stat, &r)) return FALSE;
  *cw_ave_dval = r.ave;
  *cw_stddev_dval = r.stddev;
  *cw_min_dval = r.min;
  *cw_max_dval = r.max;
  return TRUE;
}
