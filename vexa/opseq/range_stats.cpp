// Range statistics of channel files and the point-by-point average of the
// selected channels' files, streamed in blocks of 65,536 points.
#include "vexa/opseq/range_stats.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Statistics of one point range: ave is the mean, or the plain sum in integral mode; stddev
// divides by the point count minus one; min and max are the extremes, which stay at 1e20 and -1e20
// when the range holds no point.
struct RangeResult {
  double ave, stddev, min, max;
};

// Owns one descriptor and closes it on every return path of RangeStatistics, the early ones
// included.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Two passes over points lo..hi: sum, extremes, then the squared deviations
// from the mean (or from the sum when summing).
BOOL RangeStatistics(const TCHAR *flnm, LONG lolim, LONG hilim, BOOL intg_stat, RangeResult *r) {
  Fd f;
  f.fd = OsiOpenRead(flnm);
  if (f.fd < 0) return FALSE;
  // One block of OSI_BLK_PTS floats serves both passes; the nothrow form gives null on failure,
  // which is reported instead of thrown.
  std::unique_ptr<float[]> blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!blk) {
    ShellMessage(L"Error", L"FileGetAveValue()/tmp_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  // Limits are put in order, a negative low end starts at point 0 and the high end stops at the
  // file's last point. For lolim=-5, hilim=10 in an 8-point file the range is 0..7; for lolim=20
  // in that file hi becomes -1 and both passes read nothing.
  int64_t lo = lolim, hi = hilim;
  if (hi < lo) std::swap(lo, hi);
  if (lo < 0) {
    lo = 0;
    if (hi < lo) hi = lo;
  }
  const int64_t n = OsiFdPts(f.fd);
  if (hi >= n) hi = n - 1;
  if (lo > hi) hi = -1;

  float vmin = 1e20f, vmax = -1e20f;
  double sum = 0.0;
  // Seeks to lo and feeds fn consecutive blocks until hi - lo + 1 points are read; a failed seek
  // or a read of no points ends the pass early, and the statistics then cover only what was read.
  auto pass = [&](auto &&fn) {
    if (hi < lo || !OsiSeekPts(f.fd, lo)) return;
    int64_t left = hi - lo + 1;
    while (left > 0) {
      LONG want = left < OSI_BLK_PTS ? (LONG)left : OSI_BLK_PTS;
      LONG got = OsiReadPts(f.fd, blk.get(), want);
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
  // In integral mode mean keeps the sum, so the second pass measures the deviations from the sum.
  if (!intg_stat && count != 0) mean = sum / (double)count;
  double sq = 0.0;
  pass([&](const float *v, LONG cnt) {
    for (LONG k = 0; k < cnt; ++k) {
      double d = (double)v[k] - mean;
      sq += d * d;
    }
  });
  r->ave = mean;
  // Sample deviation with divisor count - 1: points 1, 2, 3 give mean 2, squared deviations 2, and
  // 2 / 2 = 1, so 1.0; a one-point range gives 0.
  r->stddev = hi - lo > 0 ? std::sqrt(sq / (double)(hi - lo)) : 0.0;
  r->min = vmin;
  r->max = vmax;
  return TRUE;
}

} // namespace

// Stores the range's results for channel chn in Win, as its low (losub_stat) or its high set, then
// recomputes the difference between the two sets; channels 0 to 9 are accepted, and the integral
// mode comes from Win.CW_Intg_Stat.
BOOL FileGetAveValue(short chn, BOOL losub_stat, TCHAR *flnm, LONG lolim_lval, LONG hilim_lval) {
  if (chn < 0 || chn > 9) {
    ShellMessage(L"Error", L"FileGetAveValue()/INVALID CHN=[%d]\n\nABORTING", (int)chn);
    return FALSE;
  }
  RangeResult r;
  if (!RangeStatistics(flnm, lolim_lval, hilim_lval, Win.CW_Intg_Stat, &r)) return FALSE;
  if (losub_stat) {
    Win.CW_LoAve[chn] = r.ave;
    Win.CW_LoStdDev[chn] = r.stddev;
  } else {
    Win.CW_HiAve[chn] = r.ave;
    Win.CW_HiStdDev[chn] = r.stddev;
  }
  // An average of exactly 0 counts as not yet measured, so the difference is cleared. The combined
  // deviation is the root mean square of both: high 3 and low 4 give sqrt((9 + 16) / 2), about
  // 3.54.
  if (Win.CW_HiAve[chn] != 0.0 && Win.CW_LoAve[chn] != 0.0) {
    Win.CW_DiffAve[chn] = Win.CW_HiAve[chn] - Win.CW_LoAve[chn];
    Win.CW_DiffStdDev[chn] =
        std::sqrt((Win.CW_HiStdDev[chn] * Win.CW_HiStdDev[chn] + Win.CW_LoStdDev[chn] * Win.CW_LoStdDev[chn]) / 2.0);
  } else {
    Win.CW_DiffAve[chn] = 0.0;
    Win.CW_DiffStdDev[chn] = 0.0;
  }
  // The extremes are overwritten on every call, whichever set was measured.
  Win.CW_MaxVal[chn] = r.max;
  Win.CW_MinVal[chn] = r.min;
  return TRUE;
}

// Same statistics, returned through the pointers, with the integral mode given by the caller; the
// outputs are left untouched when FALSE is returned.
BOOL FileGetAveValueTS(TCHAR *flnm, LONG lolim_lval, LONG hilim_lval, BOOL intg_stat, double *cw_ave_dval,
                       double *cw_stddev_dval, double *cw_min_dval, double *cw_max_dval) {
  RangeResult r;
  if (!RangeStatistics(flnm, lolim_lval, hilim_lval, intg_stat, &r)) return FALSE;
  *cw_ave_dval = r.ave;
  *cw_stddev_dval = r.stddev;
  *cw_min_dval = r.min;
  *cw_max_dval = r.max;
  return TRUE;
}

namespace {

// One channel's open input, its size in points and its own block buffer.
struct AveInput {
  int fd = -1;
  int chn = 0;
  int64_t pts = 0;
  std::unique_ptr<float[]> blk;
};

// Owns every descriptor of an averaging run, so every early return closes them.
struct AveInputs {
  std::vector<AveInput> files;
  int out_fd = -1;
  ~AveInputs() {
    for (auto &f : files)
      if (f.fd >= 0) ::close(f.fd);
    if (out_fd >= 0) ::close(out_fd);
  }
};

} // namespace

// Averages, point by point, the display files of the channels 0 to 8 whose Cnv_Stat is set into
// Cnv.AveOut_TFlnm. zero_id 0 asks whether zeros count, 1 counts them and any other value skips
// them.
BOOL AveDspFiles(short zero_id, short file_set) {
  bool count_zeros;
  if (zero_id == 0)
    count_zeros = ShellMessage(L"Question", L"INCLUDE ALL VALUES IN AVERAGE [YES] | SKIP REGIONS OF ZERO AMPLITUDE [NO]?") == IDYES;
  else
    count_zeros = zero_id == 1;

  std::unique_ptr<float[]> out_blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!out_blk) {
    ShellMessage(L"Error", L"AveDspFiles()/tmp_fpt[] - CORE ALLOCATION ERROR");
    return FALSE;
  }
  AveInputs in;
  in.files.reserve(9);
  for (int c = 0; c < 9; ++c) {
    if (!Cnv.Cnv_Stat[c]) continue;
    AveInput f;
    f.chn = c;
    f.blk.reset(new (std::nothrow) float[OSI_BLK_PTS]);
    if (!f.blk) {
      ShellMessage(L"Error", L"AveDspFiles()/tmp_fpt[] - CORE ALLOCATION ERROR");
      return FALSE;
    }
    // The output must not be one of the inputs, however its name is written.
    if (std::wcscmp(Dsp.TFlnm[c], Cnv.AveOut_TFlnm) == 0 || OsiSameFile(Dsp.TFlnm[c], Cnv.AveOut_TFlnm)) {
      ShellMessage(L"Warning", L"AVERAGE DISPLAY FILES\n\nI/O FILESNAMES [%ls] ARE IDENTICAL FOR [%ld]\n\nABORTING",
                 Cnv.AveOut_TFlnm, (long)c);
      return FALSE;
    }
    f.fd = OsiOpenRead(Dsp.TFlnm[c]);
    if (f.fd < 0) {
      // With file_set negative, a file that cannot be opened ends the collection without a
      // message, and only the channels opened before it are averaged.
      if (file_set >= 0) {
        ShellMessage(L"Warning",
                   L"AveDspFiles()\n\nFAILED TO OPEN BINARY INPUT FILE [%ls] IN CHN=[%ld] FOR READING\n\nABORTING",
                   Dsp.TFlnm[c], (long)c);
        return FALSE;
      }
      break;
    }
    f.pts = OsiFdPts(f.fd);
    in.files.push_back(std::move(f));
  }
  const long nfiles = (long)in.files.size();
  if (nfiles == 0) {
    ShellMessage(L"Warning", L"AVERAGE DISPLAY FILES\n\nNO FILES SELECTED (CNV STAT) TO AVERAGE\n\nABORTING");
    return FALSE;
  }
  const int c0 = in.files[0].chn;
  // Every file is compared with the first. A differing size asks each time, but once a scalar or
  // offset difference is accepted the loop ends, and later files are not compared.
  for (long k = 1; k < nfiles; ++k) {
    const AveInput &f = in.files[k];
    if (f.pts != in.files[0].pts &&
        ShellMessage(L"Question",
                   L"AVERAGE DISPLAY FILES\n\nFILE SIZES IN AVERAGE OF [%ld] FILES DIFFER\n\nCONTINUE [YES] | ABORT [NO]?",
                   nfiles) != IDYES)
      return FALSE;
    if (Dsp.Mult[f.chn] != Dsp.Mult[c0] || Dsp.OffSet[f.chn] != Dsp.OffSet[c0]) {
      if (ShellMessage(L"Question",
                     L"AVERAGE DISPLAY FILES\n\nDSP CHN SCALARS | OFFSETS USED IN AVE OF [%ld] FILES DIFFER\n\n"
                     L"CONTINUE [YES] | ABORT [NO]?",
                     nfiles) != IDYES)
        return FALSE;
      break;
    }
  }

  in.out_fd = OsiCreateWrite(Cnv.AveOut_TFlnm);
  if (in.out_fd < 0) {
    ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\nABORTING",
               Cnv.AveOut_TFlnm);
    return FALSE;
  }
  long written = 0;
  // Each pass reads one block from every input and uses only the shortest read, so the output is
  // as long as the shortest file. Inputs of 70,000 and 100,000 points give blocks of 65,536 and
  // 4,464 points, then the first input's empty read ends the loop.
  for (;;) {
    LONG len = OSI_BLK_PTS;
    bool ended = false;
    for (auto &f : in.files) {
      std::memset(f.blk.get(), 0, sizeof(float) * OSI_BLK_PTS);
      LONG got = OsiReadPts(f.fd, f.blk.get(), OSI_BLK_PTS);
      if (got <= 0) ended = true;
      if (got < len) len = got;
    }
    if (ended || len <= 0) break;
    float *o = out_blk.get();
    // Skipping zeros divides by the nonzero values only: 2, 0, 4 gives 3 instead of 2. A point
    // where every value is skipped becomes 0.
    for (LONG p = 0; p < len; ++p) {
      double sum = 0.0;
      long used = 0;
      for (auto &f : in.files) {
        float v = f.blk[p];
        if (count_zeros || v != 0.0f) {
          sum += v;
          ++used;
        }
      }
      o[p] = used > 0 ? (float)(sum / (double)used) : 0.0f;
    }
    if (!OsiWriteFd(in.out_fd, o, len)) {
      ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.AveOut_TFlnm);
      return FALSE;
    }
    written += len;
    ShellStatus(3, L"AVE VALS WRITTEN=[%ld]", written);
  }
  // Closed here rather than by the destructor so that a failing close is reported; clearing out_fd
  // keeps the destructor from closing it again.
  int fd = in.out_fd;
  in.out_fd = -1;
  if (::close(fd) != 0) {
    ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.AveOut_TFlnm);
    return FALSE;
  }
  ShellMessage(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[%ld]\n\nZERO VALUES EXCLUDED=[%ls]", nfiles,
             count_zeros ? L"NO" : L"YES");
  return TRUE;
}
