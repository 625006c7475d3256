// Allan variance, resampling, noise and array statistics.
#include "vexa/numerics/array_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/file.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnv.h"

// For each averaging length m from 1 to n/2, the n values are cut into k = n/m blocks of m;
// trailing values past k times m are left out. The Allan variance is the sum of squared
// differences of consecutive block means over 2(k-1), or its square root when dev_stat is 1.
// Example: n=4, values 1,3,2,4 give 1.5 at m=1 (9 over 6) and 0.5 at m=2 (means 2,3), so two
// results.
BOOL AllanVarDev(float *in_fpt, float *out_fpt, double *in_dpt, double *out_dpt, LONG ary_sz, BOOL dev_stat,
                 BOOL msg_stat)
{
  NumFuncTrace trace_fn(1, L"AllanVarDev()");
  LONG n = ary_sz > 0 ? ary_sz : 0;
  std::vector<double> x, res;
  try {
    x.assign((size_t)n + 1, 0.0);
    res.assign((size_t)n / 2 + 1, 0.0);
  } catch (...) {
    ShellMessage(L"Error", L"AllanVarDev()\n\ntmpI_dpt/tmpA_dpt/tmpB_dpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (in_fpt)
    for (LONG i = 0; i < n; i++) x[i] = in_fpt[i];
  // When both inputs are given, the double values overwrite the float ones in x, and both outputs
  // then receive the statistics of the double input.
  if (in_dpt)
    for (LONG i = 0; i < n; i++) x[i] = in_dpt[i];
  for (LONG m = 1; m <= n / 2; m++) {
    LONG k = n / m;
    double sum = 0.0, prev = 0.0;
    for (LONG j = 0; j < k; j++) {
      double a = 0.0;
      for (LONG i = 0; i < m; i++) a += x[(size_t)(j * m + i)];
      a /= m;
      if (j > 0) sum += (a - prev) * (a - prev);
      prev = a;
    }
    double var = k > 1 ? sum / (2.0 * (k - 1)) : 0.0;
    res[(size_t)m - 1] = dev_stat == 1 ? std::sqrt(var) : var;
    // The status line is refreshed only at every tenth length.
    if (msg_stat == 1 && m % 10 == 0)
      ShellStatus(0, L"ALLAN [%ls]=[%ld] OF [%ld]", dev_stat == 1 ? L"DEV" : L"VAR", (long)m, (long)(n / 2));
  }
  if (in_fpt) {
    // Without an output array the n/2 results overwrite the start of the input; the rest of the
    // input keeps its values.
    float *dst = out_fpt ? out_fpt : in_fpt;
    for (LONG m = 0; m < n / 2; m++) dst[m] = (float)res[m];
  }
  if (in_dpt) {
    double *dst = out_dpt ? out_dpt : in_dpt;
    for (LONG m = 0; m < n / 2; m++) dst[m] = res[m];
  }
  return TRUE;
}

// Only the double arrays are used; without double positions or values nothing is done and TRUE is
// returned. A cubic spline through the points is evaluated at i_sz evenly spaced positions from
// the first to the last x, into yout_dpt. For example, x = 0,1,3 is sampled at 0, 1.5 and 3.
BOOL InterpolateFileAry(BOOL fl_stat, TCHAR *in_flnm, TCHAR *out_flnm, LONG i_sz, float *xin_fpt, float *yin_fpt,
                        float *yout_fpt, double *xin_dpt, double *yin_dpt, double *yout_dpt, BOOL msg_stat)
{
  NumFuncTrace trace_fn(1, L"InterpolateFileAry()");
  (void)fl_stat, (void)in_flnm, (void)out_flnm, (void)xin_fpt, (void)yin_fpt, (void)yout_fpt;
  if (!xin_dpt || !yin_dpt) return TRUE;
  std::vector<double> y2;
  try {
    y2.assign((size_t)(i_sz > 0 ? i_sz : 0) + 1, 0.0);
  } catch (...) {
    ShellMessage(L"Error", L"InterpolateFileAry()\n\nxin2yin_dpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  // Falling positions are negated so that the spline sees rising ones.
  BOOL falling = i_sz > 1 && xin_dpt[i_sz - 1] < xin_dpt[0];
  // Example: x = 5,3,1 becomes -5,-3,-1 for the spline and is restored at the end, also after a
  // spline error, so the caller's positions come back unchanged.
  if (falling)
    for (LONG i = 0; i < i_sz; i++) xin_dpt[i] = -xin_dpt[i];
  // The arrays are passed one element early because the spline routines index from 1.
  BOOL ok = DSpline(xin_dpt - 1, yin_dpt - 1, i_sz, 1e30, 1e30, y2.data(), FALSE) == 1;
  if (!ok) {
    ShellMessage(L"Warning", L"InterpolateFileAry()\n\nSPLINE ERROR\n\nABORTING");
  } else {
    double xb = xin_dpt[0], xe = xin_dpt[i_sz - 1];
    LONG outside = 0;
    for (LONG i = 0; i < i_sz; i++) {
      double t = xb + i * (xe - xb) / (double)(i_sz - 1);
      double v = 0.0;
      // A position that rounding puts past an end, or that the evaluation refuses, gets 0 and is
      // counted for the message.
      if (t < xb || t > xe || DSplint(xin_dpt - 1, yin_dpt - 1, y2.data(), (ULONG)i_sz, t, &v) != 1) {
        v = 0.0;
        outside++;
      }
      yout_dpt[i] = v;
    }
    if (msg_stat == 1 && outside > 0)
      ShellMessage(L"Info", L"InterpolateFileAry()\n\nX VALUES=[%ld] OUTSIDE INTERPOLATION INPUT RANGE=[%lf TO %lf]",
                 (long)outside, xb, xe);
  }
  if (falling)
    for (LONG i = 0; i < i_sz; i++) xin_dpt[i] = -xin_dpt[i];
  return ok;
}

// One generator for the run, seeded from the clock on first use.
static std::mutex noise_lock;
// Each noise call draws from this one generator, under noise_lock.
static std::mt19937 noise_gen;
static bool noise_seeded = false;

// A fixed seed makes the following noise sequence repeatable, and the flag stops the clock seed
// from replacing it.
void NoiseRandomSeed(unsigned int seed)
{
  std::lock_guard<std::mutex> hold(noise_lock);
  noise_gen.seed(seed);
  noise_seeded = true;
}

BOOL NoiseRandomAddAry(float *in_fpt, double *in_dpt, LONG ary_sz, LONG rand_prec, BOOL msg_stat)
{
  LONG p = rand_prec < 1 ? 1 : rand_prec;
  // With p = 1 every draw is r % 1 = 0, which maps to 0, so nothing is added.
  if (msg_stat == 1 && p == 1)
    ShellMessage(L"Info", L"RANDOM NOISE HAS NO PRECISION\n\nALL VALUES=[%ld]\n\nINCREASE PTS2AVE VALUE", 0L);
  {
    // The lock is held for the whole array, so concurrent callers never interleave draws from the
    // shared generator.
    std::lock_guard<std::mutex> hold(noise_lock);
    if (!noise_seeded) {
      noise_gen.seed((unsigned int)std::chrono::steady_clock::now().time_since_epoch().count());
      noise_seeded = true;
    }
    auto next = [&]() -> double {
      uint32_t r = (uint32_t)(noise_gen() >> 1);  // non-negative 31-bit value
      // The draw maps to p evenly spaced values strictly inside (-1, 1). Example: p = 4 gives
      // -0.75, -0.25, 0.25 or 0.75.
      return (((double)(r % (uint32_t)p) + 0.5) * 2.0 - p) / p;
    };
    if (in_fpt)
      for (LONG i = 0; i < ary_sz; i++) in_fpt[i] += (float)next();
    if (in_dpt)
      for (LONG i = 0; i < ary_sz; i++) in_dpt[i] += next();
  }
  if (msg_stat == 1)
    ShellMessage(L"Info", L"RANDOM NOISE FROM [-1.0 TO 1.0] ADDED TO FILE WITH PRECISION=[%le]", 1.0 / p);
  return TRUE;
}

// The i_usz input points, i_stp apart from 0, are resampled by cubic spline at steps of o_stp,
// times yscl_dval. The result goes to *out_fpt in array mode, or, in file mode, to out_flnm from
// the float file in_flnm. The size and step are recorded in Cnv for proc_set.
BOOL ResizeFileAry(short proc_set, BOOL fl_stat, TCHAR *in_flnm, TCHAR *out_flnm, BOOL sz_stat, ULONG i_usz, LONG o_sz,
                   double i_stp, double o_stp, float *in_fpt, double *in_dpt, float **out_fpt, double yscl_dval,
                   BOOL msg_stat)
{
  NumFuncTrace trace_fn(1, L"ResizeFileAry()");
  static const TCHAR *head = L"ResizeFileAry()\n\nRESIZE FILE|ARY OPERATION\n\n";
  BOOL ok = TRUE;
  BOOL file_mode = fl_stat == 1;
  // The resized file replaces an older one only when whole.
  PlatformReplaceFile out_w;
  float *in_read = nullptr;  // input floats read from the file (this call's)
  float *out_file = nullptr; // output floats of the file mode (this call's)
  if (msg_stat == 1 && ((i_stp < 0) != (o_stp < 0)) && i_stp != 0 && o_stp != 0)
    ShellMessage(L"Warning", L"RESIZE FILE|ARY OPERATION\n\nDIFFERENT SIGNS OF INPUT & OUTPUT FRQ STEPS IGNORED\n\nCONTINUING");
  i_stp = std::fabs(i_stp);
  o_stp = std::fabs(o_stp);
  if (i_usz == 0 || i_stp == 0) {
    ShellMessage(L"Warning", L"%lsINPUT SZ | INPUT FRQ STP ZERO\n\nABORTING", head);
    ok = FALSE;
  }
  // An output of more points than a LONG counts can be made by no memory:
  // the sizes are worked out in 64 bits and in double, and such an output is
  // refused as the allocation it would need.
  bool too_big = false;
  // A negative size is a multiple of the input size. Example: i_usz 100 and o_sz -3 give 300
  // points at o_stp = i_stp/3.
  if (ok && sz_stat == 1) {
    if (o_sz < 0) {
      if (msg_stat == 1)
        ShellMessage(L"Info", L"RESIZE FILE|ARY OPERATION\n\nOUTPUT SIZE WILL BE [%ld] TIMES INPUT SIZE", -(long)o_sz);
      const int64_t want = -(int64_t)o_sz * (int64_t)i_usz;
      if (want > INT32_MAX)
        too_big = true;
      else
        o_sz = (LONG)want;
    }
    if (too_big) {
      // refused below, where the output is made
    } else if (o_sz == 0) {
      ShellMessage(L"Error", L"%lsOUTPUT FILE SIZE IS ZERO\n\nABORTING", head);
      ok = FALSE;
    } else {
      o_stp = i_stp * i_usz / o_sz;
    }
  } else if (ok) {
    if (o_stp == 0) {
      ShellMessage(L"Error", L"%lsOUTPUT FRQ STP IS ZERO\n\nABORTING", head);
      ok = FALSE;
    } else {
      // Without a caller array the size follows from the span. Example: 100 points at step 1
      // resampled at step 0.3 give 333.83 + 0.5, so 333. A caller's array keeps the o_sz passed.
      if (!out_fpt || !*out_fpt) {
        const double pts = (double)i_usz * i_stp / o_stp + 0.5;
        if (pts < 2147483648.0)
          o_sz = (LONG)pts;
        else
          too_big = true;
      }
      if (!too_big && o_sz == 0) {
        ShellMessage(L"Error", L"%lsINPUT | OUTPUT SIZE IS ZERO\n\nABORTING", head);
        ok = FALSE;
      }
    }
  }
  float *out = nullptr;
  if (ok && !file_mode) {
    // An existing *out_fpt is written as given and must hold o_sz floats.
    if (!out_fpt || too_big || (!*out_fpt && FAlloc1Dim(out_fpt, o_sz) != 1)) {
      ShellMessage(L"Error", L"ResizeFileAry()\n\nout_fpt\n\nCORE ALLOCATION ERROR");
      ok = FALSE;
    } else {
      out = *out_fpt;
    }
  } else if (ok) {
    errno = 0;
    // The output file is a temporary under the target's folder; the target changes only at Commit,
    // after every value is written.
    if (!out_w.Open(out_flnm, L"__vxrsz", L"wb")) {
      ShellMessage(L"Warning", L"%lsFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", head, out_flnm,
                   FileReason(errno));
      ok = FALSE;
    }
    if (ok && (too_big || FAlloc1Dim(&out_file, o_sz) != 1)) {
      ShellMessage(L"Error", L"ResizeFileAry()\n\no_fpt\n\nCORE ALLOCATION ERROR");
      ok = FALSE;
    }
    if (ok) {
      ULONG got = i_usz;
      // The whole file is read and i_usz becomes the count found there. o_sz and o_stp stay as
      // settled from the passed size.
      ok = ManBinFileRead(in_flnm, nullptr, &in_read, nullptr, 1, 0, 0, &got, TRUE);
      if (ok) i_usz = got;
      in_fpt = in_read;
      in_dpt = nullptr;
    }
    out = out_file;
  }
  std::vector<double> x, y, y2;
  if (ok) {
    try {
      x.assign((size_t)i_usz + 1, 0.0);
      y.assign((size_t)i_usz + 1, 0.0);
      y2.assign((size_t)i_usz + 1, 0.0);
    } catch (...) {
      ShellMessage(L"Error", L"ResizeFileAry()\n\nfrq_dpt/intD_pt/frq2itn_dpt\n\nCORE ALLOCATION ERROR");
      ok = FALSE;
    }
  }
  if (ok) {
    for (ULONG i = 0; i < i_usz; i++) {
      // Index 0 is left unused for the 1-based spline routines, and positions start at 0.
      x[i + 1] = i * i_stp;
      y[i + 1] = in_dpt ? in_dpt[i] : (double)in_fpt[i];
    }
    if (DSpline(x.data(), y.data(), (LONG)i_usz, 1e30, 1e30, y2.data(), FALSE) != 1) {
      ShellMessage(L"Warning", L"%lsSPLINE ERROR\n\nABORTING", head);
      ok = FALSE;
    }
  }
  if (ok) {
    for (LONG j = 0; j < o_sz; j++) {
      double v = 0.0;
      DSplint(x.data(), y.data(), y2.data(), i_usz, j * o_stp, &v);
      v *= yscl_dval;
      // Values are held to ±1e20 before the conversion, so the float stays finite.
      out[j] = v > 1e20 ? 1e20f : v < -1e20 ? -1e20f : (float)v;
    }
    errno = 0;
    if (file_mode && !(out_w.Write(out, sizeof(float), (size_t)o_sz) && out_w.Commit())) {
      ShellMessage(L"Warning", L"%lsFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", head, out_flnm,
                   FileReason(errno));
      ok = FALSE;
    }
  }
  // Only this call's buffers are freed; the caller's arrays are left alone.
  FFree1Dim(&in_read);
  FFree1Dim(&out_file);
  // The size and step are recorded even after a failure, except for a refused oversized output.
  if (!too_big && proc_set >= 0 && proc_set < CNV_SETS) {
    Cnv.RSzOut_ULAry[proc_set] = (ULONG)o_sz;
    Cnv.RSFrqStpOut_DAry[proc_set] = o_stp;
  }
  if (ok && msg_stat == 1)
    ShellMessage(L"Info", L"RESIZE FILE|ARY OPERATION\n\nSZ=[%ld] TO [%ld]\nFRQSTP=[%lf] TO [%lf]", (long)i_usz,
               (long)o_sz, i_stp, o_stp);
  return ok;
}

// Inclusive range lo..hi. The min and max start from the given bounds, so if every value lies
// above start_min, the min reported is start_min. rms is the sample deviation over count-1.
// Example: 1,2,3 gives mean 2 and rms 1. A single value gives rms 0.
template <typename T>
static void Stats(const T *a, LONG lo, LONG hi, double start_min, double start_max, double *mn, double *mx, double *ave,
                  double *rms)
{
  double vmin = start_min, vmax = start_max, sum = 0.0;
  LONG count = hi - lo + 1;
  for (LONG i = lo; i <= hi; i++) {
    double v = (double)a[i];
    if (v < vmin) vmin = v;
    if (v > vmax) vmax = v;
    sum += v;
  }
  double mean = sum / count;
  *mn = vmin;
  *mx = vmax;
  if (ave) *ave = mean;
  if (rms) {
    double ss = 0.0;
    if (count > 1) {
      for (LONG i = lo; i <= hi; i++) ss += ((double)a[i] - mean) * ((double)a[i] - mean);
      ss = std::sqrt(ss / (count - 1));
    }
    *rms = ss;
  }
}

BOOL ManFindMinMaxAveRMS1DAry(LONG *lary, float *fary, double *dary, LONG ary_sz, LONG mk1, LONG mk2,
                              double *minio_dval, double *maxio_dval, double *aveio_dval, double *rmsio_dval)
{
  if (ary_sz <= 0) return FALSE;
  // Markers that are both 0, reversed or outside the array select the whole array. Example: size
  // 10 with markers 3 and 20 uses 0..9.
  if ((mk1 == 0 && mk2 == 0) || mk2 < mk1 || mk1 < 0 || mk2 > ary_sz - 1) {
    mk1 = 0;
    mk2 = ary_sz - 1;
  }
  // When several arrays are given, each one overwrites the results, so the double array's
  // statistics are the ones left.
  if (lary) Stats(lary, mk1, mk2, 2147483647.0, -2147483647.0, minio_dval, maxio_dval, aveio_dval, rmsio_dval);
  if (fary) Stats(fary, mk1, mk2, 1e20, -1e20, minio_dval, maxio_dval, aveio_dval, rmsio_dval);
  if (dary) Stats(dary, mk1, mk2, 1e80, -1e80, minio_dval, maxio_dval, aveio_dval, rmsio_dval);
  return TRUE;
}

template <typename T>
static BOOL DiffStats(const TCHAR *name, const T *a, const T *b, LONG n, double *mn, double *mx, double *ave,
                      double *rms)
{
  std::vector<T> dif;
  try {
    dif.resize((size_t)n);
  } catch (...) {
    ShellMessage(L"Error", L"ManFindMinMaxDiffAveRMS2DAry()\n\n%ls - CORE ALLOCATION ERROR", name);
    return FALSE;
  }
  // The difference is taken in the element type, second minus first, and its statistics cover the
  // whole array.
  for (LONG i = 0; i < n; i++) dif[i] = (T)(b[i] - a[i]);
  if constexpr (std::is_same_v<T, double>)
    return ManFindMinMaxAveRMS1DAry(nullptr, nullptr, (double *)dif.data(), n, 0, 0, mn, mx, ave, rms);
  else if constexpr (std::is_same_v<T, float>)
    return ManFindMinMaxAveRMS1DAry(nullptr, (float *)dif.data(), nullptr, n, 0, 0, mn, mx, ave, rms);
  else
    return ManFindMinMaxAveRMS1DAry((LONG *)dif.data(), nullptr, nullptr, n, 0, 0, mn, mx, ave, rms);
}

BOOL ManFindMinMaxDiffAveRMS2DAry(LONG *io1_lpt, LONG *io2_lpt, float *io1_fpt, float *io2_fpt, double *io1_dpt,
                                  double *io2_dpt, LONG ary_sz, double *min_dval, double *max_dval, double *ave_dval,
                                  double *rms_dval)
{
  if (ary_sz <= 0) return FALSE;
  // Each pair with both pointers set is processed in turn, and the last such pair's results
  // remain. With no complete pair the outputs are untouched and TRUE is returned.
  if (io1_lpt && io2_lpt &&
      !DiffStats(L"dif_lpt", io1_lpt, io2_lpt, ary_sz, min_dval, max_dval, ave_dval, rms_dval))
    return FALSE;
  if (io1_fpt && io2_fpt &&
      !DiffStats(L"dif_fpt", io1_fpt, io2_fpt, ary_sz, min_dval, max_dval, ave_dval, rms_dval))
    return FALSE;
  if (io1_dpt && io2_dpt &&
      !DiffStats(L"dif_dpt", io1_dpt, io2_dpt, ary_sz, min_dval, max_dval, ave_dval, rms_dval))
    return FALSE;
  return TRUE;
}
