// Phase II of the wavemeter linearization: the points of the marked range
// are ordered by the frequency phase I gave them, points closer than the
// minimum resolution are co-added, the intensity is resampled ten times per
// output point by natural cubic spline onto the grid from Aom.THz_BegFrq in
// steps of Aom.THz_OutFrqStp (each output point the mean of its ten samples,
// summed as they are taken), and grid points that fall into a mode hop (the
// wavemeter repeating its reading) are blanked.
//
// The mode-hop scan maps reading k to data point k x (points per reading), as
// phase I does, so that a file of one reading per interval is scanned by its
// own readings.
#include <cmath>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/sorting.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"

namespace {

constexpr LONG kOversample = 10;

// Working memory of phase II of one processing set: both files as read, the
// points as doubles, the sort's index and work table (which then holds the
// sorted points), the output and the writer's conversion buffer, sized by the
// largest run and kept for the next one.
struct THZ2WORK {
  WorkArray<float> itn, frq;
  WorkArray<double> f, v, out;
  WorkArray<LONG> idx;
  WorkBlock sort, convert;
};
THZ2WORK thz2_work[CNV_SETS];

void AllocFailure(const TCHAR *text) {
  Msg_ID = 2;
  ShellMessage(L"Error", L"%ls", text);
}

// Co-adds the sorted points: a point more than `res` above the first point
// of the current cell opens a new one; each cell becomes the mean frequency
// and intensity of its points. Returns the number of cells.
LONG Coadd(double *f, double *v, LONG r, double res) {
  LONG cells = 0;
  for (LONG i = 0; i < r;) {
    LONG e = i;
    double sf = 0.0, sv = 0.0;
    while (e < r && (e == i || !(f[e] > f[i] + res))) {
      sf += f[e];
      sv += v[e];
      e++;
    }
    f[cells] = sf / (e - i);
    v[cells] = sv / (e - i);
    cells++;
    i = e;
  }
  return cells;
}

// Writes the co-added frequencies and intensities as trace files.
void TraceFiles(const double *f, const double *v, LONG n) {
  TCHAR name[CAL_FLNM];
  if (CalNameJoin(name, Frq_TFlnm, L"F", L"THzLinearization()"))
    ManBinFileWrite(name, nullptr, nullptr, f, ARRAY_FILE_FLOAT, 0, n, FALSE, FALSE);
  if (CalNameJoin(name, Frq_TFlnm, L"I", L"THzLinearization()"))
    ManBinFileWrite(name, nullptr, nullptr, v, ARRAY_FILE_FLOAT, 0, n, FALSE, FALSE);
}

// Blanks the output points that fall into mode hops: a run of two or more
// equal readings blanks the points from its offset up to the offset of the
// reading that ends it. A run that reaches the end of the range has no
// reading that ends it and blanks nothing. FALSE (Msg_ID 2) when the
// wavemeter file does not cover the range.
BOOL ModeHops(short proc_set, double *out, ULONG out_sz, ULONG *repeats, ULONG *blanked) {
  CalArray<double> rd;
  ULONG w_n = 0;
  const long long per = ThzPointsPerReading(proc_set);
  const long long lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
  const long long k_lo = (lo + per - 1) / per, k_end = (hi + per - 1) / per;
  if (!ThzReadings(rd.Addr(), &w_n, TRUE) || w_n == 0 || (long long)w_n < k_end) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [II]\n\nFAILED TO OPEN|READ ASCII WAVEMETER FILE [%ls] FOR FRQS",
                 Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  for (long long k = k_lo; k < k_end; k++) rd[(size_t)k] = std::fabs(rd[(size_t)k] - Aom.THz_BegFrq);
  const double stp = Aom.THz_OutFrqStp;
  ULONG c = 0;
  for (long long b = k_lo; b < k_end - 1;) {
    long long e = b + 1;
    while (e < k_end && rd[(size_t)e] == rd[(size_t)b]) {
      e++;
      (*repeats)++;
    }
    if (e == k_end) break;
    if (e - 1 > b) {
      while (c < out_sz && c * stp < rd[(size_t)b]) c++;
      while (c < out_sz && rd[(size_t)b] <= c * stp && c * stp < rd[(size_t)e]) {
        out[c] = 0.0;
        (*blanked)++;
        c++;
      }
    }
    if (c >= out_sz) break;
    CalTrace(CAL_AREA_THZ, L"BEG=[%5lu] END=[%5lu] LIN=[%5ld] FRQS=[%lf] [%lf]-[%lf] Z1=[%lu] Z2=[%lu]\n",
             (unsigned long)b, (unsigned long)e, (long)c, c * stp, rd[(size_t)b], rd[(size_t)e],
             (unsigned long)*repeats, (unsigned long)*blanked);
    b = e;
  }
  return TRUE;
}

} // namespace

int ThzPhase2(short proc_set, BOOL prompt_stat) {
  CalMsg(L"PHASE [ II] BEG:\n");
  CalTrace(CAL_AREA_THZ, L"\nPHASE II BEG\n\n");
  THZ2WORK &wk = thz2_work[proc_set];
  const TCHAR *in = ThzRoleFile(proc_set, 0);
  const ULONG lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
  float *itn = nullptr, *frq = nullptr;
  ULONG r = 0, in_n = 0;
  if (!ManBinFileReadKept(in, &wk.itn, &itn, lo, hi, &in_n, TRUE)) {
    Msg_ID = 2;
    return 0;
  }
  Aom.THz_In_USz = in_n;
  if (!ManBinFileReadKept(Frq_TFlnm, &wk.frq, &frq, 0, 0, &r, TRUE)) {
    Msg_ID = 2;
    return 0;
  }
  if (hi - lo != in_n || r != in_n) {
    ShellMessage(L"Warning", L"PHASE [II]\n\nFRQ FILE=[%ls] SZ=[%lu] != ITN INPUT FILE=[%ls] SZ=[%lu]\n\nCONTINUING",
                 Frq_TFlnm, (unsigned long)r, in, (unsigned long)in_n);
    return 0;
  }
  CalTrace(CAL_AREA_THZ, L"II-A - READ EQUAL ARYS: ITN SEEK=%lu LIMIT LO:HI %lu %lu SIZE=%lu\n", (unsigned long)lo,
           (unsigned long)lo, (unsigned long)hi, (unsigned long)in_n);
  // The points in reading order (raw), then in frequency order (sorted): the
  // work table of the sort holds the sorted points when it is done with.
  double *f_raw = wk.f.Size((long long)r), *v_raw = wk.v.Size((long long)r);
  LONG *idx = wk.idx.Size((long long)r);
  if (r > 0x7fffffffu || !f_raw || !v_raw || !idx) {
    AllocFailure(L"THzLinearization()/frq_dpt/itn_dpt/idx_lpt - CORE ALLOCATION ERROR");
    return 0;
  }
  for (ULONG k = 0; k < r; k++) {
    f_raw[k] = frq[k];
    v_raw[k] = itn[k];
  }
  const double win = Cnv.FFT_Win;
  if (win > 1000.0 && win < 2000.0) {
    if (!DSmooth(f_raw, std::fabs(win - 1000.0), (LONG)r)) {
      Msg_ID = 2;
      return 0;
    }
    CalTrace(CAL_AREA_THZ, L"II-A - SMOOTH DATA  FFT WIN=%lf\n", win);
  }
  if (r < 2 || DIndexxWith((LONG)r, f_raw - 1, idx - 1, &wk.sort, nullptr) != 1) {
    Msg_ID = 2;
    ShellMessage(L"Error", L"PHASE [II]\n\nSORT ERROR - SORTED FRQS/ITNS=[%lu]\n\nABORTING", (unsigned long)r);
    return 0;
  }
  double *f = (double *)wk.sort.Reserve(2 * sizeof(double) * (size_t)r);
  if (!f) {
    Msg_ID = 2;
    ShellMessage(L"Error", L"PHASE [II]\n\nSORT ERROR - SORTED FRQS/ITNS=[%lu]\n\nABORTING", (unsigned long)r);
    return 0;
  }
  double *v = f + r;
  for (ULONG k = 0; k < r; k++) {
    f[k] = f_raw[idx[k] - 1];
    v[k] = v_raw[idx[k] - 1];
  }
  CalTrace(CAL_AREA_THZ, L"II-A - SORTED ARYS\n");
  if (win > 0.0 && win < 1000.0) {
    if (!DSmooth(f, std::fabs(win), (LONG)r)) {
      Msg_ID = 2;
      return 0;
    }
    CalTrace(CAL_AREA_THZ, L"II-A - SMOOTH DATA  FFT WIN=%f\n", win);
  }
  const LONG cells = Coadd(f, v, (LONG)r, Aom.THz_MinResIntv > 0.0 ? Aom.THz_MinResIntv : 0.0);
  CalMsg(L"   [%lu] FRQ SPACING COADDED PTS [%lu] OF [%lu]\n", (unsigned long)ThzState.frqjmp_uset,
         (unsigned long)(r - cells), (unsigned long)r);
  if (Debug.Local == CAL_AREA_THZ) {
    CalTrace(CAL_AREA_THZ, L"II-B - COADDED PTS=[%lu] OUT OF [%lu]\n", (unsigned long)cells, (unsigned long)r);
    for (LONG k = 0; k < cells; k++)
      CalTrace(CAL_AREA_THZ, L"II-B - ORI:FRQ:ITN=%8ld %10.6lf %10.6lf\n", (long)k, f[(size_t)k], v[(size_t)k]);
    TraceFiles(f, v, cells);
  }
  const double stp = Aom.THz_OutFrqStp;
  const double out_d = std::fabs(Aom.THz_EndFrq - Aom.THz_BegFrq) / stp + 0.5;
  if (!(stp > 0.0) || !(out_d < 2.0e8)) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [II]\n\nOUTPUT FRQ STEP [%lf] GIVES NO OUTPUT GRID FOR [%lf] TO [%lf]\n\nABORTING",
                 stp, Aom.THz_BegFrq, Aom.THz_EndFrq);
    return 0;
  }
  const ULONG out_sz = (ULONG)out_d;
  Aom.THz_Out_USz = out_sz;
  // The points in reading order are done with: their arrays hold the
  // spline's second derivatives and its work vector.
  double *f2 = f_raw, *u = v_raw, *out = wk.out.Size((long long)out_sz);
  if (!out) {
    AllocFailure(L"THzLinearization()/frq_fpt/itn_dpt/frq2itn_dpt/itnout_dpt - CORE ALLOCATION ERROR");
    return 0;
  }
  if (DSplineWith(f - 1, v - 1, cells, 1e30, 1e30, f2 - 1, u, FALSE) != 1) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [II]\n\nSPLINE ERROR\n\nABORTING");
    return 0;
  }
  CalTrace(CAL_AREA_THZ, L"II-B - ORDERED ARRAYS\n");
  // Output point c: the mean of its ten sub-samples at (10 c + k) x stp / 10,
  // zeros included, each sub-sample taken where it falls and summed in order.
  unsigned long long covered = 0;
  LONG b = 0;
  for (ULONG c = 0; c < out_sz; c++) {
    double sum = 0.0;
    for (LONG k = 0; k < kOversample; k++) {
      const long long x = (long long)c * kOversample + k;
      const double g = x * stp / kOversample;
      double val = 0.0;
      if (!(g < f[0]) && !(g > f[(size_t)cells - 1])) {
        b = CalBracket(f, cells, g, b);
        DSplint(f + b - 1, v + b - 1, f2 + b - 1, 2, g, &val);
        covered++;
      }
      if (k == 0) CalTrace(CAL_AREA_THZ, L"II-B PT:FRQ:ITN=%8lu %10.6lf %10.6lf\n", (unsigned long)x, g, val);
      sum += val;
    }
    out[c] = sum / kOversample;
  }
  const ULONG covered_out = (ULONG)(covered / kOversample);
  ULONG repeats = 0, blanked = 0;
  if (!ModeHops(proc_set, out, out_sz, &repeats, &blanked)) return 0;
  const unsigned long tag = ThzState.frqjmp_uset;
  CalMsg(L"   [%lu] NON-ZERO MIN FRQ & IN RANGE PTS [%ld] OF [%ld]\n", tag, (long)(out_sz - covered_out), (long)out_sz);
  CalMsg(L"   [%lu] ZERO ORIG PTS [%lu] OF [%ld] FROM MODE HOPS\n", tag, (unsigned long)repeats, (long)(hi - lo));
  CalMsg(L"   [%lu] ZERO OUTPUT PTS [%lu] OF [%ld] FROM MODE HOPS\n", tag, (unsigned long)blanked, (long)out_sz);
  TCHAR *out_name = ThzRoleFile(proc_set, 4);
  if (prompt_stat && PlatformFileExists(out_name)) {
    Msg_ID = ShellMessage(L"Question", L"OUTPUT FILE [%ls] EXISTS\n\nOVERWRITE [YES] | ABORT [NO]?", out_name);
    if (Msg_ID != IDYES) return 0;
  }
  if (!ManBinFileWriteWith(out_name, nullptr, nullptr, out, ARRAY_FILE_FLOAT, 0, (LONG)out_sz, FALSE, FALSE,
                           &wk.convert)) {
    Msg_ID = 2;
    return 0;
  }
  CalTrace(CAL_AREA_THZ, L"\nPHASE II END\n\n");
  CalMsg(L"PHASE [ II] END:\n");
  return 1;
}
