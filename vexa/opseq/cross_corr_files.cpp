// Two-file cross-correlation tools: the correlation function of two channel
// files for every shift (by FFT, with damping, normalisation and baseline
// levels), the alignment of a numbered series on a reference by whole free
// spectral ranges, and the per-sequence shifts of one file against another.
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/fft_transforms.h"
#include "vexa/numerics/report.h"
#include "vexa/opseq/cross_corr.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Maxima of CrossCorrFiles, kept between calls and shared by the correlations
// of one baseline scan: entry 0 the latest single correlation, entries 1 ..
// the points of the latest grid; set_lval entries in use; stp0/stp1 the grid
// indices of the levels of the first and second file.
struct CCFILESTATE {
  std::vector<float> maxfunc = std::vector<float>(100, 0.0f);
  std::vector<float> maxcc = std::vector<float>(100, 0.0f);
  LONG set_lval = 0;
  LONG stp0_lval = 0;
  LONG stp1_lval = 0;
};
CCFILESTATE cc_state;

// Working memory of the correlations of one processing set: the two files,
// their copies less a baseline level, the transform inputs, the sums and
// counts of every shift, the weights and the function, with the transform
// plans. Sized by the largest files the set met and kept for its next call,
// so that a correlation (and each of the many of a baseline scan) writes into
// memory already in use.
struct CCFILEWORK {
  WorkArray<float> file[2];
  WorkArray<float> level[2];
  WorkArray<double> x, y, corr, sums, counts;
  WorkArray<float> w, out, half, func;
  FFTCORRWORK fft;
};
CCFILEWORK cc_work[CNV_SETS];

// A float file read whole into one of the set's kept arrays.
struct FloatFile {
  WorkArray<float> *buf;
  float *p = nullptr;
  ULONG n = 0;
  explicit FloatFile(WorkArray<float> *b) : buf(b) {}
  BOOL Read(const TCHAR *flnm) {
    p = nullptr;
    n = 0;
    return ManBinFileReadKept(flnm, buf, &p, 0, 0, &n, TRUE) && n > 0;
  }
};

const TCHAR *kNoCore = L"CrossCorrFiles()/out_fary/auto0_fpt/auto1_fpt/wtcoeff_fpt - CORE ALLOCATION ERROR";

bool WindowCode(LONG code) { return code >= -7 && code <= -5; }

// Damping weights of the 2N + 1 shifts of a first file of N points.
void FileWeights(float *w, LONG n, double d, LONG code) {
  if (n == 0) {
    w[0] = 1.0f;
    return;
  }
  for (LONG k = 0; k <= 2 * n; ++k) {
    const double v = 1.0 - std::fabs((double)(k - n) / (double)n) * d;
    w[(size_t)k] = WindowCode(code) ? (v > 0.0 ? 1.0f : 0.0f) : (v > 0.0 ? (float)v : 0.0f);
  }
}

// For every shift s = k - N (k = 0 .. 2N) the sum of the products a[i] x
// b[i + s] over the pairs present in both arrays and the number of those
// products that are not zero, both by FFT (the counts as correlations of the
// non-zero masks, rounded to whole numbers), into wk.sums and wk.counts.
BOOL ShiftSums(const float *a, LONG na, const float *b, LONG nb, CCFILEWORK &wk) {
  double *x = wk.x.Size(na), *y = wk.y.Size(nb), *corr = wk.corr.Size((long long)na + nb - 1);
  double *sums = wk.sums.Size(2 * (long long)na + 1), *counts = wk.counts.Size(2 * (long long)na + 1);
  if (!x || !y || !corr || !sums || !counts) return FALSE;
  std::fill(sums, sums + 2 * na + 1, 0.0);
  std::fill(counts, counts + 2 * na + 1, 0.0);
  for (int pass = 0; pass < 2; ++pass) {
    for (LONG i = 0; i < na; ++i) x[i] = pass == 0 ? (double)a[i] : (a[i] != 0.0f ? 1.0 : 0.0);
    for (LONG i = 0; i < nb; ++i) y[i] = pass == 0 ? (double)b[i] : (b[i] != 0.0f ? 1.0 : 0.0);
    if (!FFTwCorrelateAryWith(x, na, y, nb, corr, &wk.fft)) return FALSE;
    double *dst = pass == 0 ? sums : counts;
    for (LONG k = 0; k <= 2 * na; ++k) {
      const LONG s = k - na;
      if (s < -(na - 1) || s > nb - 1) continue;
      const double v = corr[(size_t)(s + na - 1)];
      dst[(size_t)k] = pass == 0 ? v : std::round(v);
    }
  }
  return TRUE;
}

// The weights, an output array of 2N + 1 zeros and the sums and counts of
// every shift, in the set's working memory; FALSE after the allocation Error.
BOOL CorrelationArrays(const float *a, LONG na, const float *b, LONG nb, double d, LONG code, CCFILEWORK &wk) {
  float *w = wk.w.Size(2 * (long long)na + 1), *out = wk.out.Size(2 * (long long)na + 1);
  if (!w || !out) {
    ShellMessage(L"Error", kNoCore);
    return FALSE;
  }
  FileWeights(w, na, d, code);
  std::fill(out, out + 2 * na + 1, 0.0f);
  if (ShiftSums(a, na, b, nb, wk)) return TRUE;
  ShellMessage(L"Error", kNoCore);
  return FALSE;
}

// The values a function of 2N + 1 values is written as: all of them
// (aveout_stat), or the N means of its neighbouring pairs in the set's half
// array. *count receives their number; null when that array cannot be made.
const float *WrittenValues(const float *full, LONG n, BOOL aveout_stat, CCFILEWORK &wk, LONG *count) {
  if (aveout_stat) {
    *count = 2 * n + 1;
    return full;
  }
  float *half = wk.half.Size(n > 0 ? n : 1);
  if (!half) return nullptr;
  for (LONG j = 0; j < n; ++j) half[(size_t)j] = (float)(((double)full[(size_t)(2 * j)] + (double)full[(size_t)(2 * j + 1)]) / 2.0);
  *count = n;
  return half;
}

// Writes the full function (2N + 1 values) or the N means of its neighbouring
// pairs: a result the user keeps, so it replaces an older file of its name
// only when it is whole and on the disk.
BOOL WriteFunction(const TCHAR *flnm, const float *values, LONG count) {
  PlatformReplaceFile out;
  if (!out.Open(flnm, L"__vxcc", L"wb")) {
    ShellMessage(L"Warning", L"CrossCorrFiles()\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", flnm, FileReason(errno));
    return FALSE;
  }
  BOOL ok = out.Write(values, sizeof(float), (size_t)count) && out.Commit();
  if (!ok) ShellMessage(L"Warning", L"CrossCorrFiles()\n\nFAILED TO WRITE BINARY FILE [%ls]\n\nABORTING", flnm);
  return ok;
}

// The status-bar ending that names the baseline treatment of a code.
std::wstring CodeText(LONG code) {
  switch (code) {
  case -1: case 1: case -5: return L" AT MIN";
  case -2: case -6: return L" AT MID";
  case -3: case -7: return L" AT MAX";
  case 0: return L" (ORIGINAL)";
  default: {
    TCHAR t[40];
    TStrPrintf(t, 40, L" (SCAN=%ld)", (long)(cc_state.stp0_lval * code + cc_state.stp1_lval));
    return t;
  }
  }
}

// One correlation (cmd_id 0) of a and b into out_flnm: sets entry 0 of the
// maxima; *written (when not null) receives the values as written and
// *written_n their number (the set's memory, valid until its next correlation).
BOOL SingleCorrelation(const float *a, LONG na, const float *b, LONG nb, const TCHAR *name0, const TCHAR *name1,
                       const TCHAR *out_flnm, double d, LONG code, BOOL aveout_stat, BOOL msg_stat, CCFILEWORK &wk,
                       const float **written, LONG *written_n) {
  if (!CorrelationArrays(a, na, b, nb, d, code, wk)) return FALSE;
  const float *w = wk.w.Data();
  const double *sums = wk.sums.Data(), *counts = wk.counts.Data();
  float *out = wk.out.Data();
  BOOL normalised = d <= 0.0;
  for (LONG k = 0; k <= 2 * na; ++k) {
    // No pair, or a weight of 0: an exact zero.
    if (w[(size_t)k] == 0.0f || counts[(size_t)k] == 0.0) continue;
    const double v = sums[(size_t)k] * (double)w[(size_t)k];
    out[(size_t)k] = (float)(normalised ? v : v / counts[(size_t)k]);
  }
  ShellStatus(0, L"CC PROGRESS=[%.2lf]", 100.0);
  if (normalised) {
    double e0 = 0.0, e1 = 0.0;
    for (LONG i = 0; i < na; ++i) e0 += (double)a[i] * (double)a[i];
    for (LONG i = 0; i < nb; ++i) e1 += (double)b[i] * (double)b[i];
    const double norm = std::sqrt(e0 * e1);
    ShellStatus(0, L"NRM1=[%.3le] NRM2=[%.3le] NRM=[%.3le]", e0, e1, norm);
    DebugArea(CC_DEBUG_AREA, L"   NRM1=%le NRM2=%le NRM3=%le\n", e0, e1, norm);
    if (e0 == 0.0 || e1 == 0.0) {
      ShellMessage(L"Warning", L"CROSS CORRELATION\n\nNORMALIZATION ZERO & DISABLED");
    } else {
      for (LONG k = 0; k <= 2 * na; ++k) out[(size_t)k] = (float)((double)out[(size_t)k] / norm);
    }
  }
  float best = -1e20f;
  LONG at = 0;
  for (LONG k = 0; k <= 2 * na; ++k)
    if (out[(size_t)k] > best) {
      best = out[(size_t)k];
      at = k;
    }
  cc_state.maxfunc[0] = best;
  cc_state.maxcc[0] = (float)(at - na);
  DebugArea(CC_DEBUG_AREA, L"   CC_MAX=%f\n", (double)cc_state.maxcc[0]);
  LONG count = 0;
  const float *values = WrittenValues(out, na, aveout_stat, wk, &count);
  if (!values) {
    ShellMessage(L"Error", kNoCore);
    return FALSE;
  }
  if (!WriteFunction(out_flnm, values, count)) return FALSE;
  if (written) {
    *written = values;
    *written_n = count;
  }
  if (msg_stat)
    ShellStatus(3, L"CC MAX=[%f] OF [%ls]&[%ls]%ls", (double)cc_state.maxcc[0], name0, name1, CodeText(code).c_str());
  DebugArea(CC_DEBUG_AREA, L"   SINGLE CC COMPLETE\n");
  return TRUE;
}

// The symmetric variant (cmd_id 2): value 0 the zero-shift sum, value s
// (1 .. N - 1) the weighted sum of both directions, the rest 0.
BOOL SymmetricCorrelation(const float *a, LONG na, const float *b, LONG nb, const TCHAR *out_flnm, double d, LONG code,
                          BOOL aveout_stat, CCFILEWORK &wk) {
  if (!CorrelationArrays(a, na, b, nb, d, code, wk)) return FALSE;
  const float *w = wk.w.Data();
  const double *sums = wk.sums.Data();
  float *out = wk.out.Data();
  out[0] = (float)sums[(size_t)na];
  for (LONG s = 1; s < na; ++s)
    out[(size_t)s] = (float)((double)w[(size_t)(na + s)] * (sums[(size_t)(na + s)] + sums[(size_t)(na - s)]));
  LONG count = 0;
  const float *values = WrittenValues(out, na, aveout_stat, wk, &count);
  if (!values) {
    ShellMessage(L"Error", kNoCore);
    return FALSE;
  }
  return WriteFunction(out_flnm, values, count);
}

// Minimum and maximum of the non-zero values among the first n points.
void NonZeroRange(const float *v, LONG n, double *lo, double *hi) {
  *lo = 1e20;
  *hi = -1e20;
  for (LONG i = 0; i < n; ++i) {
    if (v[i] == 0.0f) continue;
    if (v[i] < *lo) *lo = v[i];
    if (v[i] > *hi) *hi = v[i];
  }
}

// v with the level subtracted from its non-zero points (the offset
// operation's "zeros stay zero" form, in single precision), into dst; null
// when dst cannot be made.
const float *OffsetCopy(const float *v, LONG n, double level, WorkArray<float> *dst) {
  float *c = dst->Size(n > 0 ? n : 1);
  if (!c) return nullptr;
  const float off = (float)-level;
  for (LONG i = 0; i < n; ++i) c[i] = v[i] != 0.0f ? v[i] + off : v[i];
  return c;
}

// cmd_id 1: the baselines of the code, then the final correlation into the output.
BOOL BaselineCorrelation(const FloatFile &f0, const FloatFile &f1, const TCHAR *name0, const TCHAR *name1,
                         const TCHAR *out_flnm, double d, LONG code, BOOL aveout_stat, BOOL msg_stat, CCFILEWORK &wk) {
  const LONG na = (LONG)f0.n, nb = (LONG)f1.n;
  DebugArea(CC_DEBUG_AREA, L"   START RECURSIVE CC CALL - INCC0_FLNM=%ls INCC1_FLNM=%ls INCC2_FLNM=%ls\n", name0, name1,
            out_flnm);
  double min0, max0, min1, max1;
  NonZeroRange(f0.p, na, &min0, &max0);
  NonZeroRange(f1.p, nb < na ? nb : na, &min1, &max1);
  DebugArea(CC_DEBUG_AREA, L"   STP=%ld\n   FL_SZ[0]=%ld F_MIN[0]=%f F_MAX[0]=%f\n   FL_SZ[1]=%ld F_MIN[1]=%f F_MAX[1]=%f\n",
            (long)code, (long)na, min0, max0, (long)nb, min1, max1);
  double b0 = 0.0, b1 = 0.0;
  BOOL ok = TRUE;
  cc_state.set_lval = 1;
  if (code >= 1) {
    const double t0 = (max0 - min0) / (double)code, t1 = (max1 - min1) / (double)code;
    const size_t need = (size_t)code * (size_t)code + 1;
    try {
      if (cc_state.maxfunc.size() < need) {
        cc_state.maxfunc.resize(need, 0.0f);
        cc_state.maxcc.resize(need, 0.0f);
      }
    } catch (const std::bad_alloc &) {
      ShellMessage(L"Error", kNoCore);
      return FALSE;
    }
    // The levels of the grid point whose function holds the largest value overall.
    double best = -1e20;
    for (LONG s0 = 0; s0 < code && ok; ++s0) {
      cc_state.stp0_lval = s0;
      const double o0 = min0 + (double)s0 * t0;
      const float *a = OffsetCopy(f0.p, na, o0, &wk.level[0]);
      if (!a) {
        ShellMessage(L"Error", kNoCore);
        return FALSE;
      }
      for (LONG s1 = 0; s1 < code; ++s1) {
        cc_state.stp1_lval = s1;
        const double o1 = min1 + (double)s1 * t1;
        const LONG q = cc_state.set_lval++;
        TCHAR g0[CNV_FLNM * 2], g1[CNV_FLNM * 2], g2[CNV_FLNM * 2];
        TStrPrintf(g0, CNV_FLNM * 2, L"%lso%ld", name0, (long)q);
        TStrPrintf(g1, CNV_FLNM * 2, L"%lso%ld", name1, (long)q);
        TStrPrintf(g2, CNV_FLNM * 2, L"%ls%ld", out_flnm, (long)q);
        DebugArea(CC_DEBUG_AREA, L"   RECURSIVE CC CALL - INCC0_FLNM=%ls INCC1_FLNM=%ls INCC2_FLNM=%ls\n", g0, g1, g2);
        const float *b = OffsetCopy(f1.p, nb, o1, &wk.level[1]);
        if (!b) {
          ShellMessage(L"Error", kNoCore);
          return FALSE;
        }
        const float *fn = nullptr;
        LONG fn_n = 0;
        ok = SingleCorrelation(a, na, b, nb, g0, g1, g2, d, code, aveout_stat, msg_stat, wk, &fn, &fn_n);
        if (ok) {
          float top = -1e20f;
          for (LONG k = 0; k < fn_n; ++k)
            if (fn[k] != 0.0f && fn[k] > top) top = fn[k];
          DebugArea(CC_DEBUG_AREA, L"   CC_SZ=[%lu]\n", (unsigned long)fn_n);
          cc_state.maxfunc[(size_t)q] = top;
          cc_state.maxcc[(size_t)q] = cc_state.maxcc[0];
          if ((double)top > best) {
            best = top;
            b0 = o0;
            b1 = o1;
            DebugArea(CC_DEBUG_AREA, L"   F_STP[0]=%f F_STP[1]=%f L_MAX=%f F_MAX=%f\n", o0, o1, best, (double)top);
          }
        }
        DebugArea(CC_DEBUG_AREA, L"   NEXT STP\n");
      }
    }
    DebugArea(CC_DEBUG_AREA, L"   MULTIPLE CC COMPLETE\n");
    if (!ok) return FALSE;
  } else if (code == -1 || code == -5) {
    b0 = min0;
    b1 = min1;
  } else if (code == -2 || code == -6) {
    b0 = (min0 + max0) / 2.0;
    b1 = (min1 + max1) / 2.0;
  } else if (code == -3 || code == -7) {
    b0 = max0;
    b1 = max1;
  }
  const std::wstring o_name0 = code != 0 ? std::wstring(name0) + L"o" : std::wstring(name0);
  const std::wstring o_name1 = code != 0 ? std::wstring(name1) + L"o" : std::wstring(name1);
  DebugArea(CC_DEBUG_AREA, L"   RECURSIVE CC CALL - INCC0_FLNM=%ls %ls INCC1_FLNM=%ls %ls INCC2_FLNM=%ls %ls\n", name0,
            o_name0.c_str(), name1, o_name1.c_str(), out_flnm, out_flnm);
  const float *a = OffsetCopy(f0.p, na, b0, &wk.level[0]), *b = OffsetCopy(f1.p, nb, b1, &wk.level[1]);
  if (!a || !b) {
    ShellMessage(L"Error", kNoCore);
    return FALSE;
  }
  ok = SingleCorrelation(a, na, b, nb, o_name0.c_str(), o_name1.c_str(), out_flnm, d, code, aveout_stat, msg_stat, wk,
                         nullptr, nullptr);
  if (ok && msg_stat) {
    if (code == -3 || code == -7)
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nBASELINE OFFSETS DEFINED AT MAX OF [%ls] & [%ls]", name0, name1);
    else if (code == -2 || code == -6)
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nBASELINE OFFSETS DEFINED AT MID OF [%ls] & [%ls]", name0, name1);
    else if (code == -1 || code == -5 || code == 1)
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nBASELINE OFFSETS DEFINED AT MIN OF [%ls] & [%ls]", name0, name1);
    else if (code == 0)
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nBASELINE OFFSETS NOT MODIFIED FOR [%ls] & [%ls]", name0, name1);
    else
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nBASELINE OFFSETS=[%ld] SCANNED BETWEEN MAX & MIN OF [%ls] & [%ls]",
                   (long)(code * code), name0, name1);
  }
  DebugArea(CC_DEBUG_AREA, L"   FINAL RECURSIVE CC CALL - INCC0_FLNM=%ls INCC1_FLNM=%ls INCC2_FLNM=%ls\n",
            o_name0.c_str(), o_name1.c_str(), out_flnm);
  return ok;
}

// The shorter file x padded with zeros into x + "m" to the longer length,
// split at whole free spectral ranges between its start and its end; the
// padded name replaces x's name.
BOOL PadShorter(short p, TCHAR *x, LONG diff) {
  if (Dsp.Pts_FSR < 1) {
    ShellMessage(L"Warning", L"CrossCorrFiles()\n\nPOINTS PER FSR=[%ld] < 1\n\nLENGTH NOT ADJUSTED\n\nABORTING",
                 (long)Dsp.Pts_FSR);
    return FALSE;
  }
  TCHAR padded[CNV_FLNM];
  if (!TStrPrintf(padded, CNV_FLNM, L"%lsm", x)) {
    ShellMessage(L"Warning", L"CrossCorrFiles()\n\nFILE NAME [%ls]m TOO LONG\n\nABORTING", x);
    return FALSE;
  }
  const LONG front = (LONG)(diff / 2 / Dsp.Pts_FSR) * Dsp.Pts_FSR;
  Cnv.AvePts_LAry[p] = front;
  if (!OSIFile(p, -1, OSI_ADDSECT, x, padded, 1, TRUE, FALSE)) return FALSE;
  Cnv.AvePts_LAry[p] = diff - front;
  if (!OSIFile(p, -1, OSI_ADDSECT, padded, padded, 2, TRUE, FALSE)) return FALSE;
  TStrCopy(x, CNV_FLNM, padded);
  return TRUE;
}

// The named-file form of CrossCorrFiles, in the working memory wk.
BOOL CorrelateNamed(short p, short cmd_id, TCHAR *name0, TCHAR *name1, TCHAR *out_flnm, double d, LONG code,
                    BOOL aveout_stat, BOOL msg_stat, CCFILEWORK &wk) {
  FloatFile f0(&wk.file[0]), f1(&wk.file[1]);
  if (!f0.Read(name0) || !f1.Read(name1)) return FALSE;
  if (f0.n != f1.n) {
    const int answer = ShellMessage(
        L"Question", L"CROSS CORRELATION OPERATION\n\nFILE [%ls] LENGTH [%lu] != FILE [%ls] LENGTH [%lu]\n\nADJUST [YES] | "
                     L"CONTINUE [NO]?",
        name0, (unsigned long)f0.n, name1, (unsigned long)f1.n);
    if (answer == IDYES) {
      // Without adjustment the files correlate over the pairs present in both.
      const bool first_short = f0.n < f1.n;
      TCHAR *x = first_short ? name0 : name1;
      const LONG diff = (LONG)(first_short ? f1.n - f0.n : f0.n - f1.n);
      if (!PadShorter(p, x, diff) || !(first_short ? f0 : f1).Read(x)) return FALSE;
    }
  }
  {
    // Before the work: the output can be written beside its name. An older
    // output stays until the new one is whole (WriteFunction).
    PlatformReplaceFile probe;
    if (!probe.Open(out_flnm, L"__vxcc", L"wb")) {
      ShellMessage(L"Warning", L"CrossCorrFiles()\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", out_flnm, FileReason(errno));
      return FALSE;
    }
  }
  const LONG na = (LONG)f0.n, nb = (LONG)f1.n;
  switch (cmd_id) {
  case 0:
    return SingleCorrelation(f0.p, na, f1.p, nb, name0, name1, out_flnm, d, code, aveout_stat, msg_stat, wk, nullptr,
                             nullptr);
  case 1: return BaselineCorrelation(f0, f1, name0, name1, out_flnm, d, code, aveout_stat, msg_stat, wk);
  default: return SymmetricCorrelation(f0.p, na, f1.p, nb, out_flnm, d, code, aveout_stat, wk);
  }
}

// The conversion dialog's use: the first two enabled channels into Cnv.AveOut_TFlnm.
BOOL CorrelateChannels(short cmd_id, double d, LONG code, BOOL msg_stat) {
  TCHAR names[2][CNV_FLNM];
  int found = 0;
  for (int c = 0; c < CNV_CHNS; ++c) {
    if (!Cnv.Cnv_Stat[c]) continue;
    if (found < 2)
      TStrCopy(names[found++], CNV_FLNM, Dsp.TFlnm[c]);
    else
      ShellMessage(L"Info", L"CROSS CORRELATION\n\nONLY TWO FILES REQUIRED FOR CROSS CORRELATION\n\n[%ls] NOT USED\n\nCONTINUING",
                   Dsp.TFlnm[c]);
  }
  if (found < 2) {
    ShellMessage(L"Warning", L"CROSS CORRELATION\n\nMUST SELECT AT LEAST TWO FILES\n\nABORTING");
    return FALSE;
  }
  const BOOL aveout = ShellMessage(L"Question", L"CROSS CORRELATION\n\nOUTPUT FILE LENGTH\n\nAVERAGE 2 POINTS TO MAKE LENGTH "
                                                L"SAME AS INPUT [YES] | TWICE INPUT LENGTH [NO]?") == IDYES
                          ? FALSE
                          : TRUE;
  if (ShellMessage(L"Question", L"CROSS CORRELATION\n\nSHIFT BASELINE STEPS=[%ld]\nDAMPING=[%lf]\n\nCONTINUE [YES] | ABORT [NO]",
                   (long)(code > 1 ? code * code : 1), d) != IDYES)
    return TRUE;
  TCHAR out[CNV_FLNM];
  TStrCopy(out, CNV_FLNM, Cnv.AveOut_TFlnm);
  const BOOL ok = CorrelateNamed(0, cmd_id, names[0], names[1], out, d, code, aveout, msg_stat, cc_work[0]);
  if (OpsLinks.DspListPostKill)
    OpsLinks.DspListPostKill(TRUE, L"CC FILE SHIFT - SHIFTS\n", 1, cc_state.set_lval, cc_state.set_lval,
                             cc_state.maxcc.data(), nullptr, TRUE, 1.0);
  return ok;
}

// CrossCorrFiles in the working memory wk.
BOOL CrossCorrFilesIn(CCFILEWORK &wk, short proc_set, short cmd_id, TCHAR *cc0_flnm, TCHAR *cc1_flnm, TCHAR *cc2_flnm,
                      double ccdamp_dval, LONG cc_stps, BOOL aveout_stat, BOOL msg_stat) {
  NumFuncTrace trace(1, L"CrossCorrFiles()");
  BOOL ok;
  if (!cc0_flnm && !cc1_flnm && !cc2_flnm) {
    ok = CorrelateChannels(cmd_id, ccdamp_dval, cc_stps, msg_stat);
  } else if (!cc0_flnm || !cc1_flnm || !cc2_flnm) {
    ShellMessage(L"Error", L"CrossCorrFiles()\n\nFILE NAME MISSING\n\nABORTING");
    ok = FALSE;
  } else {
    // The names may be replaced by padded copies: work on buffers of our own.
    TCHAR n0[CNV_FLNM], n1[CNV_FLNM], n2[CNV_FLNM];
    ok = TStrCopy(n0, CNV_FLNM, cc0_flnm) && TStrCopy(n1, CNV_FLNM, cc1_flnm) && TStrCopy(n2, CNV_FLNM, cc2_flnm) &&
         CorrelateNamed(proc_set, cmd_id, n0, n1, n2, ccdamp_dval, cc_stps, aveout_stat, msg_stat, wk);
  }
  return ok;
}

// The working memory of processing set p (set 0 for a number outside 0-29).
CCFILEWORK &SetWork(short p) { return cc_work[p >= 0 && p < CNV_SETS ? p : 0]; }

} // namespace

BOOL CrossCorrFiles(short proc_set, short cmd_id, TCHAR *cc0_flnm, TCHAR *cc1_flnm, TCHAR *cc2_flnm, double ccdamp_dval,
                    LONG cc_stps, BOOL aveout_stat, BOOL msg_stat) {
  return CrossCorrFilesIn(SetWork(proc_set), proc_set, cmd_id, cc0_flnm, cc1_flnm, cc2_flnm, ccdamp_dval, cc_stps,
                          aveout_stat, msg_stat);
}

BOOL CrossCorrFileFix(short proc_set, TCHAR *in0_flnm, TCHAR *in1_flnm, TCHAR *out_flnm, short pnum_sval,
                      short bnum_sval, short enum_sval) {
  NumFuncTrace trace(1, L"CrossCorrFileFix()");
  const short p = proc_set;
  if (Dsp.Pts_FSR < 1) {
    ShellMessage(L"Warning", L"CrossCorrFileFix()\n\nPOINTS PER FSR=[%ld] < 1\n\nABORTING", (long)Dsp.Pts_FSR);
    return FALSE;
  }
  // A name numbered with k ("?" replaced), or the name as it is without a "?".
  auto numbered = [](const TCHAR *name, int k, TCHAR *out) {
    TCHAR sub[16];
    TStrPrintf(sub, 16, L"%d", k);
    if (!name || !std::wcschr(name, L'?') || !CnvFlnmNumbering(name, out, sub)) {
      TStrCopy(out, CNV_FLNM, name ? name : L"");
      return FALSE;
    }
    return TRUE;
  };
  int first = bnum_sval, last = enum_sval;
  if (first < 0 || last < 0) {
    first = 0;
    last = 100;
  }
  TCHAR r0[CNV_FLNM];
  if (!numbered(in0_flnm, pnum_sval, r0)) first = last = 0;
  double carry = 0.0;
  for (int k = first; k <= last; ++k) {
    TCHAR r1[CNV_FLNM], t[CNV_FLNM], f[CNV_FLNM];
    numbered(in1_flnm, k, r1);
    numbered(out_flnm, k, t);
    if (std::wcscmp(r1, r0) == 0 || OsiSameFile(r1, r0)) continue;
    if (last == 100 && k > 0 && !OsiFileExists(r1)) return TRUE;
    TStrPrintf(f, CNV_FLNM, L"CC_0-%d_CC", k + 1);
    DebugArea(CC_DEBUG_AREA, L"III-C - SET=%ld IN_FLNMS=%ls %ls CC OUT FLNM=%ls\n", (long)p, r0, r1, f);
    LONG h = 0;
    // The correlation pads on set 0, as it always did, in the memory of set p.
    if (CrossCorrFilesIn(SetWork(p), 0, 1, r0, r1, f, Cnv.CCDamp_DAry[p], Cnv.CCNStps_LAry[p], TRUE, FALSE)) {
      FloatFile fn(&SetWork(p).func);
      if (!fn.Read(f)) return FALSE;
      float top = -1e20f;
      LONG m = 0;
      for (ULONG i = 0; i < fn.n; ++i)
        if (fn.p[i] > top) {
          top = fn.p[i];
          m = (LONG)i;
        }
      DebugArea(CC_DEBUG_AREA, L"III-C - CC FLNM=%ls CC Y MAX=%f CC PT MAX=%ld\n", f, (double)top, (long)m);
      const LONG count = (LONG)fn.n;
      const LONG mid = count / 2;
      const double x = (double)(mid - m + carry) / (double)Dsp.Pts_FSR;
      h = (LONG)std::round(x) * Dsp.Pts_FSR;
      // The residual of the first aligned pair is carried to the following ones.
      if (carry == 0.0) carry = std::trunc((double)h - ((double)count / 2.0 - (double)m));
      DebugArea(CC_DEBUG_AREA, L"III-C - IN/OUT FLNM=[%ls] FL_SZ/2=[%ld] FSR2EXTRA=[%ld]  FSR2SHIFT=[%ld]  FSR2SHIFT=[%ld]\n",
                t, (long)mid, (long)carry, (long)x, (long)h);
      bool skip = false;
      if (std::labs((long)h) >= (long)(count / 2)) {
        const int answer = OpsAskYesNoCancel(
            L"CROSS CORRELATION ERROR\n\nSHIFT=[%ld] IS TO EOF - CHECK FRQ RANGE\n\nCONTINUE [YES] | SKIP [NO] | ABORT "
            L"[CANCEL]?",
            (long)h);
        if (answer == IDCANCEL) return FALSE;
        skip = answer == IDNO;
      }
      if (!skip) {
        Cnv.ShiftPts_LAry[p] = std::labs((long)h);
        if (!OSIFile(p, -1, OSI_SHIFTSECT, r1, t, h <= 0 ? 1 : 2, TRUE, FALSE)) return FALSE;
      }
    }
    if (Debug.Local == 0) OsiRemoveFile(f);
    ShellStatus(2, L"CROSS CORRELATED [%d]-[%d] SHIFT=[%ld]", (int)pnum_sval, k, (long)h);
  }
  return TRUE;
}

BOOL CrossCorr2Files(short proc_set, TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *shift_flnm, BOOL msg_stat) {
  NumFuncTrace trace(1, L"CrossCorr2Files()");
  const short p = proc_set;
  OpsMsgWindow(L"   CROSS CORRELATE 2 FILES:\n      SHIFT VALUES WRITTEN TO=[%ls]\n", shift_flnm);
  const LONG seq = Cnv.Seq_Sz[p];
  const LONG rad = Cnv.CCRad_LAry[p], ofs = Cnv.CCOfs_LAry[p];
  const double d = Cnv.CCDamp_DAry[p];
  const LONG wlo = Cnv.Win_Lo[p];
  const LONG w = std::labs((long)(Cnv.Win_Hi[p] - Cnv.Win_Lo[p]));
  if (seq < 1) {
    ShellMessage(L"Warning", L"CrossCorr2Files()\n\nSEQUENCE SIZE=[%ld] < 1\n\nABORTING", (long)seq);
    return FALSE;
  }
  if (wlo < 0 || wlo + w > seq) {
    ShellMessage(L"Warning", L"CrossCorr2Files()\n\nCC WINDOW=[%ld] TO [%ld] NOT INSIDE A SEQUENCE OF [%ld] POINTS\n\nABORTING",
                 (long)wlo, (long)(wlo + w), (long)seq);
    return FALSE;
  }
  // The shift file replaces an older one only when every sequence is in it.
  PlatformReplaceFile out;
  if (!out.Open(shift_flnm, L"__vxshift", L"wb")) {
    ShellMessage(L"Warning", L"CrossCorr2Files()\n\nFAILED TO OPEN FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", shift_flnm, FileReason(errno));
    return FALSE;
  }
  OpsMsgWindow(L"      CC RADIUS=[%ld]\n      CC DAMPING=[%lf]\n      CC SIZE=[%ld]\n      CC OFFSET=[%ld]\n      CC "
               L"WINDOW=[%ld] TO [%ld]\n",
               (long)rad, d, (long)w, (long)ofs, (long)wlo, (long)Cnv.Win_Hi[p]);
  BOOL shifted = FALSE;
  if (ofs != 0) {
    if (msg_stat &&
        ShellMessage(L"Question", L"CROSS CORRELATE TWO FILES\n\nCC_RAD=[%ld]\nCC DAMPING=[%lf]\nCC SIZE=[%ld]\nSHIFT "
                                  L"OFFSET=[%ld]\n\nAPPLY & SAVE SHIFT TO [%ls] WITH OFFSET=[%ld] [YES] | [NO] ?",
                     (long)rad, d, (long)w, (long)ofs, shift_flnm, (long)ofs) != IDYES)
      return FALSE;
    // The scroll must not read a shift file: the offset holds for every sequence.
    TCHAR kept[CNV_FLNM];
    TStrCopy(kept, CNV_FLNM, Cnv.Shift_TFlnm);
    Cnv.Shift_TFlnm[0] = 0;
    Cnv.ShiftPts_LAry[p] = ofs;
    TCHAR name[CNV_FLNM];
    TStrCopy(name, CNV_FLNM, in1_flnm);
    const BOOL ok = OSIFile(p, -1, OSI_SHIFTSECT, name, name, 3, FALSE, FALSE);
    TStrCopy(Cnv.Shift_TFlnm, CNV_FLNM, kept);
    if (!ok) {
      ShellMessage(L"Warning", L"CrossCorr2Files()\n\nSHIFTSECT_FILE\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nSHIFT "
                               L"PTS=[%ld]\n\nABORTING",
                   (long)ofs);
      return FALSE;
    }
    OpsMsgWindow(L"      FILE SHIFTED BY OFFSET=[%ld]\n", (long)ofs);
    shifted = TRUE;
  }
  // Both files are read as checked inputs; one that is no regular file gives
  // no shifts, and the shift file of an earlier run stays.
  CheckedInput a, b;
  for (CheckedInput *in : {&a, &b}) {
    if (!in->Open(in == &a ? in1_flnm : in2_flnm)) {
      ShellMessage(L"Warning",
                   L"CrossCorr2Files()\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nFILE [%ls] NOT "
                   L"REPLACED\n\nABORTING",
                   in->Name(), in->OpenFault().c_str(), shift_flnm);
      return FALSE;
    }
  }
  // Without limits the series covers the first file as it was opened here.
  if (!Cnv.Limit_Stat[p]) {
    Win.Mark_LAry[p][0] = 0;
    Win.Mark_LAry[p][1] = a.Pts();
  }
  std::vector<float> sa, sb;
  try {
    sa.resize((size_t)seq);
    sb.resize((size_t)seq);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"CrossCorr2Files()/f1_fpt/f2_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  for (LONG start = Win.Mark_LAry[p][0]; start < Win.Mark_LAry[p][1]; start += seq) {
    // A sequence that begins beyond the end of either file ends the series.
    if (start >= a.Pts() || start >= b.Pts()) break;
    a.Seek(start);
    b.Seek(start);
    const LONG na = a.Read(sa.data(), seq), nb = b.Read(sb.data(), seq);
    DebugArea(CC_DEBUG_AREA, L"LIM_LO=[%ld] LIM_HI=[%ld] MARK[1]=[%ld]   ", (long)start, (long)(start + seq),
              (long)Win.Mark_LAry[p][1]);
    DebugArea(CC_DEBUG_AREA, L"SZ1=[%lu] SZ2=[%lu]   ", (unsigned long)na, (unsigned long)nb);
    if (na != nb || na == 0) {
      ShellMessage(L"Warning", L"CrossCorr2Files()\n\nPREMATURE EOF IN FILE=[%ls] & [%ls]\n\nABORTING", in1_flnm, in2_flnm);
      return FALSE;
    }
    if (wlo + w > na) {
      // A last, shorter sequence that does not hold the window gets no value.
      OpsMsgWindow(L"      LAST SEQUENCE OF [%ld] POINTS SHORTER THAN THE CC WINDOW: NO SHIFT\n", (long)na);
      break;
    }
    LONG k = rad;
    double top = 0.0;
    if (!CrossCorrArys(sa.data() + wlo, sb.data() + wlo, (ULONG)w, rad, d, &k, &top)) return FALSE;
    const float v = (float)((rad < 0 ? 0 : rad) - k + (shifted ? ofs : 0));
    DebugArea(CC_DEBUG_AREA, L"   CC MAX=[%ld] CC CTR=[%lf]\n", (long)k, top);
    if (!out.Write(&v, sizeof v, 1)) {
      ShellMessage(L"Warning", L"CrossCorr2Files()\n\nFAILED TO OPEN FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", shift_flnm, FileReason(errno));
      return FALSE;
    }
  }
  // Shifts measured on a file that changed under them are not kept.
  if (!CheckedInputsStand(L"CrossCorr2Files()", {&a, &b}, shift_flnm)) return FALSE;
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"CrossCorr2Files()\n\nFAILED TO OPEN FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", shift_flnm, FileReason(errno));
    return FALSE;
  }
  OpsMsgWindow(L"   CROSS CORRELATE 2 FILES:\n   COMPLETE\n");
  return TRUE;
}
