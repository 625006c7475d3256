// Phase I of the wavemeter linearization: every data point of the marked
// range gets a frequency, written as the per-point frequency file.
//   Variant A (one reading per data point): the readings of the range as
//   they are.
//   Variant B (one reading per interval of Aom.THz_ItnTotPts points): a
//   natural cubic spline through the readings at their data points.
// Values are offsets s (f - Aom.THz_BegFrq), s = +1 for a scan upward.
#include <cmath>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/views.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"

namespace {

double ScanSign() { return Aom.THz_EndFrq > Aom.THz_BegFrq ? 1.0 : -1.0; }

// The magnitudes of the wavemeter readings; FALSE (Msg_ID 2) after the
// Warning when the file gives none.
BOOL ReadMagnitudes(CalArray<double> *rd, ULONG *n) {
  if (!ThzReadings(rd->Addr(), n, TRUE) || *n == 0) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [I]\n\nFAILED TO OPEN|READ ASCII WAVEMETER FILE [%ls] FOR FRQS",
                 Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  for (ULONG i = 0; i < *n; i++) (*rd)[i] = std::fabs((*rd)[i]);
  return TRUE;
}

// Working memory of variant B of one processing set, kept for its next run:
// the frequency of every data point and the writer's conversion buffer.
struct THZ1WORK {
  WorkArray<double> out;
  WorkBlock convert;
};
THZ1WORK thz1_work[CNV_SETS];

// Writes the per-point frequency file (converting in the kept block convert
// when given); FALSE (Msg_ID 2) when the write failed.
BOOL WriteFrequencies(const double *values, LONG n, WorkBlock *convert = nullptr) {
  if (Frq_TFlnm[0] == 0) TStrCopy(Frq_TFlnm, 200, L"FRQ_FRQ");
  if (!ManBinFileWriteWith(Frq_TFlnm, nullptr, nullptr, values, ARRAY_FILE_FLOAT, 0, n, FALSE, FALSE, convert)) {
    Msg_ID = 2;
    return FALSE;
  }
  return TRUE;
}

// The actual range of the written offsets.
void ActualRange(double smallest, double largest) {
  if (Aom.THz_EndFrq > Aom.THz_BegFrq) {
    ThzState.Beg_Frq = Aom.THz_BegFrq + smallest;
    ThzState.End_Frq = Aom.THz_BegFrq + largest;
  } else if (Aom.THz_EndFrq < Aom.THz_BegFrq) {
    ThzState.Beg_Frq = Aom.THz_BegFrq - smallest;
    ThzState.End_Frq = Aom.THz_BegFrq - largest;
  }
}

int VariantA(short proc_set, double *smallest, double *largest) {
  CalArray<double> rd;
  ULONG n = 0;
  if (!ReadMagnitudes(&rd, &n)) return 0;
  ULONG lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
  if (lo == 0 && hi == 0) hi = n;  // 0 and 0: the whole file
  if (hi <= lo || hi > n) {
    Msg_ID = 2;
    ShellMessage(L"Warning",
                 L"PHASE [I]\n\nMARKED RANGE [%lu]-[%lu] IS EMPTY, REVERSED OR BEYOND THE [%lu] READINGS OF [%ls]\n\n"
                 L"ABORTING",
                 (unsigned long)lo, (unsigned long)hi, (unsigned long)n, Aom.WaveMeter_TFlnm);
    return 0;
  }
  Aom.THz_ItnTotPts = (LONG)(hi - lo);
  ULONG p = CalFilePoints(ThzRoleFile(proc_set, 0));
  if (n != p) {
    Msg_ID = 2;
    ShellMessage(L"Info",
                 L"PHASE [I]\n\nFILE LENGTHS OF WAVEMETER [%lu] & ITN FILES [%lu] SHOULD BE THE SAME\n\nABORTING",
                 (unsigned long)n, (unsigned long)p);
    return 0;
  }
  Aom.THz_LowerMk = (LONG)lo;
  Aom.THz_UpperMk = (LONG)hi;
  CalArray<double> out;
  if (!out.Alloc(Aom.THz_ItnTotPts)) {
    Msg_ID = 2;
    ShellMessage(L"Error", L"THzLinearization()/pt2frq_dpt/frqout_dpt - CORE ALLOCATION ERROR");
    return 0;
  }
  const double s = ScanSign();
  for (LONG k = 0; k < Aom.THz_ItnTotPts; k++) {
    out[(size_t)k] = s * (rd[lo + (size_t)k] - Aom.THz_BegFrq);
    if (out[(size_t)k] < *smallest) *smallest = out[(size_t)k];
    if (out[(size_t)k] > *largest) *largest = out[(size_t)k];
  }
  if (!WriteFrequencies(out.Get(), Aom.THz_ItnTotPts)) return 0;
  Aom.THz_LowerMk = (LONG)lo;
  Aom.THz_UpperMk = (LONG)hi;
  Aom.THz_FrqTotPts = (LONG)(hi - lo);
  Aom.THz_ItnTotPts = 1;
  ActualRange(*smallest, *largest);
  CalTrace(CAL_AREA_THZ,
           L"I-B\nOPSEQ FRQ RANGE\t= %lf TO %lf\nINTP FRQ RANGE\t= %lf TO %lf\nACTUAL\t= %lf < OPSEQ MIN = %lf\n"
           L"INTP ERRS=%ld\n",
           Aom.THz_BegFrq, Aom.THz_EndFrq, ThzState.Beg_Frq, ThzState.End_Frq, ThzState.End_Frq - ThzState.Beg_Frq,
           Aom.THz_FrqRangeMin, 0L);
  CalMsg(L"   [%lu] SZ BIN:TIME=[%ld]:[%ld] INTP ERRS=[%ld] IN MIN|MAX=[%ld]|[%ld]\n",
         (unsigned long)ThzState.frqjmp_uset, 0L, 0L, 0L, 0L, 0L);
  return 1;
}

// The interval size: the one given, or the one the file sizes give. 0 after
// a Cancel or a refusal.
int IntervalSize(short proc_set, ULONG n, long long *calc) {
  const TCHAR *in = ThzRoleFile(proc_set, 0);
  *calc = -1;
  ULONGLONG bytes = 0;
  if (n > 1 && StatFile9564(in, &bytes)) {
    long long c = (long long)(bytes / 4) / (long long)(n - 1);
    *calc = c;
    if (c != Aom.THz_ItnTotPts) {
      if (Aom.THz_ItnTotPts == 0) {
        Aom.THz_ItnTotPts = (LONG)c;
      } else {
        Msg_ID = CalAskYesNoCancel(L"PHASE [I]\n\nOPSEQ INTERVAL SIZE=[%ld] DIFFERENT FROM CALC SIZE=[%lu]\n[%ls] & "
                                   L"[%ls]\n\nUSE OPSEQ VALUE [YES] | CALC VALUE [NO] | ABORT [CANCEL]?",
                                   (long)Aom.THz_ItnTotPts, (unsigned long)c, in, Aom.WaveMeter_TFlnm);
        if (Msg_ID == IDCANCEL) return 0;
        if (Msg_ID == IDNO) Aom.THz_ItnTotPts = (LONG)c;
      }
    }
  }
  CalMsg(L"   [%lu] ITN SIZE=[%ld] FRQ SIZE=[%ld]\n", (unsigned long)ThzState.frqjmp_uset, (long)Aom.THz_ItnTotPts,
         (long)(*calc < 0 ? 0 : *calc));
  if (Aom.THz_ItnTotPts < 0) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [I]\n\nINTERVAL SIZE [%ld] MUST NOT BE NEGATIVE\n\nABORTING",
                 (long)Aom.THz_ItnTotPts);
    return 0;
  }
  return 1;
}

int VariantB(short proc_set, double *smallest, double *largest) {
  CalMsg(L"   [%lu] IN FLNM=[%ls] WAVEMETER FLNM=[%ls]\n", (unsigned long)ThzState.frqjmp_uset,
         ThzRoleFile(proc_set, 0), Aom.WaveMeter_TFlnm);
  CalArray<double> rd;
  ULONG n = 0;
  if (!ReadMagnitudes(&rd, &n)) return 0;
  long long calc;
  if (!IntervalSize(proc_set, n, &calc)) return 0;
  const long long I = Aom.THz_ItnTotPts;
  // Interval marks: the readings whose data points lie in the marked range.
  long long lower = -1, upper = -1;
  for (long long k = 0; k < (long long)n; k++) {
    if (lower < 0 && k * I >= (long long)Aom.THz_MkLimLo_ULVal) lower = k;
    if (k * I < (long long)Aom.THz_MkLimHi_ULVal) upper = k;
  }
  if (upper < 0) upper = (long long)n - 1;
  Aom.THz_LowerMk = (LONG)(lower < 0 ? 0 : lower);
  Aom.THz_UpperMk = (LONG)upper;
  Aom.THz_FrqTotPts = (LONG)(upper - (lower < 0 ? 0 : lower));
  LONG M = Aom.THz_FrqTotPts;
  CalTrace(CAL_AREA_THZ, L"I-A - INTV SIZE=%ld ACTUAL SIZE=%lu TOT INTV=%ld LIMITS=%lu %lu\n", (long)I,
           (unsigned long)(calc < 0 ? 0 : calc), (long)M, (unsigned long)Aom.THz_MkLimLo_ULVal,
           (unsigned long)Aom.THz_MkLimHi_ULVal);
  if (M < 2 || lower < 0) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [I]\n\nTOTAL NUMBER OF FRQS ZERO WITHIN MARKER LIMITS\n\nABORTING");
    return 0;
  }
  CalTrace(CAL_AREA_THZ, L"I-A - WAVEMETER FILE SIZE=%ld\n  TOT INTV USED=%ld\n  INTERVAL MARKS=%ld %ld\n", (long)n,
           (long)M, (long)Aom.THz_LowerMk, (long)Aom.THz_UpperMk);
  CalArray<double> x, y, y2;
  double *out = (long long)M * I > 0x7fffffffLL ? nullptr : thz1_work[proc_set].out.Size((long long)M * I);
  if (!out || !x.Alloc(M) || !y.Alloc(M) || !y2.Alloc(M)) {
    Msg_ID = 2;
    ShellMessage(L"Error", L"THzLinearization()/frqout_dpt/pt2frq_dpt - CORE ALLOCATION ERROR");
    return 0;
  }
  const double s = ScanSign();
  for (LONG k = 0; k < M; k++) {
    x[(size_t)k] = (double)(k * I);
    y[(size_t)k] = s * (rd[(size_t)Aom.THz_LowerMk + (size_t)k] - Aom.THz_BegFrq);
    CalTrace(CAL_AREA_THZ, L"I-A - CNT:PT:FRQ:AFRQ=%8ld %10.3lf %10.3lf %10.3lf\n", (long)k, x[(size_t)k],
             y[(size_t)k], s * y[(size_t)k] + Aom.THz_BegFrq);
  }
  // Knots of equal x (only when the interval size is 0) become one at their means.
  LONG kept = 0;
  for (LONG k = 0; k < M;) {
    LONG e = k;
    double sx = 0.0, sy = 0.0;
    while (e < M && x[(size_t)e] == x[(size_t)k]) {
      sx += x[(size_t)e];
      sy += y[(size_t)e];
      e++;
    }
    x[(size_t)kept] = sx / (e - k);
    y[(size_t)kept] = sy / (e - k);
    CalTrace(CAL_AREA_THZ, L"I-A - REAL_CT:PT(XS):FRQ(YS)=%8ld %10.2lf %10.2lf A%ld\n", (long)kept, x[(size_t)kept],
             y[(size_t)kept], (long)(e - k));
    kept++;
    k = e;
  }
  CalMsg(L"   [%lu] X REPEATS [%ld] OF [%ld]\n", (unsigned long)ThzState.frqjmp_uset, (long)(M - kept), (long)M);
  CalTrace(CAL_AREA_THZ, L"I-A - ELIMINATED REPEATING X-VALUES - TOT OLD:NEW= %ld %ld\n", (long)M, (long)kept);
  M = kept;
  Aom.THz_FrqTotPts = M;
  const double win = Cnv.FFT_Win;
  if (win < 0.0 || win > 2000.0) {
    double w = win > 2000.0 ? win - 2000.0 : win;
    if (!DSmooth(y.Get(), std::fabs(w), M)) {
      Msg_ID = 2;
      return 0;
    }
    CalTrace(CAL_AREA_THZ, L"I-A SMOOTH DATA  FFT WIN=%f\n", w);
  }
  CalTrace(CAL_AREA_THZ, L"I-B - CREATE SPLINE\n");
  if (DSpline(x.Get() - 1, y.Get() - 1, M, 1e30, 1e30, y2.Get() - 1, FALSE) != 1) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [I]\n\nSPLINE ERROR\n\nABORTING");
    return 0;
  }
  if (Frq_TFlnm[0] == 0) TStrCopy(Frq_TFlnm, 200, L"FRQ_FRQ");
  CalTrace(CAL_AREA_THZ, L"I-B - INTP (INTV SIZE=%ld) DATA TO %ls\n", (long)M, Frq_TFlnm);
  const long long first = (long long)x[0], last = (long long)x[(size_t)M - 1];
  long long errs = 0;
  LONG b = 0;
  for (long long t = 0; t < (long long)M * I; t++) {
    double at = (double)t;
    if (t < first) {
      at = (double)first;
      errs++;
    } else if (t > last) {
      at = (double)last;
      errs++;
    }
    double v = 0.0;
    b = CalBracket(x.Get(), M, at, b);
    DSplint(x.Get() + b - 1, y.Get() + b - 1, y2.Get() + b - 1, 2, at, &v);
    out[(size_t)t] = v;
    if (v < *smallest) *smallest = v;
    if (v > *largest) *largest = v;
    CalTrace(CAL_AREA_THZ, L"I-B - INTV=%3ld FRQ:MIN:MAX=%.3lf %.3lf %.3lf\n", (long)t, v, *smallest, *largest);
  }
  if (!WriteFrequencies(out, (LONG)((long long)M * I), &thz1_work[proc_set].convert)) return 0;
  ActualRange(*smallest, *largest);
  CalTrace(CAL_AREA_THZ,
           L"I-B - OPSEQ FRQ RANGE=[%lf] TO [%lf]\nINTP FRQ RANGE=[%lf] TO [%lf]\nACTUAL=[%lf] < OPSEQ MIN=[%lf]\n",
           Aom.THz_BegFrq, Aom.THz_EndFrq, ThzState.Beg_Frq, ThzState.End_Frq, ThzState.End_Frq - ThzState.Beg_Frq,
           Aom.THz_FrqRangeMin);
  CalMsg(L"   [%lu] THZ INTV SZ [%ld] - INTP ERRS [%ld] IN TIME WIN=[%ld - %ld]\n",
         (unsigned long)ThzState.frqjmp_uset, (long)I, (long)errs, (long)first, (long)last);
  return 1;
}

} // namespace

int ThzPhase1(short proc_set, BOOL) {
  CalMsg(L"PHASE [  I] BEG:\n");
  CalTrace(CAL_AREA_THZ, L"\nPHASE I BEG\n\n");
  double smallest = 1e20, largest = -1e20;
  int r = Aom.Asychron_Stat == 1 ? VariantA(proc_set, &smallest, &largest) : VariantB(proc_set, &smallest, &largest);
  if (!r) return 0;
  const double span = std::fabs(ThzState.End_Frq - ThzState.Beg_Frq);
  if (ThzState.frqjmp_prompt == 0 || !(span > std::fabs(Aom.THz_FrqRangeMin))) {
    Msg_ID = CalAskYesNoCancel(L"PHASE [I]\n\nSET=[%lu] INTV FRQ=[%lf] < MIN VALUE=[%lf]\n\nTARGET=[%lf] TO [%lf]\n"
                               L"ACTUAL=[%lf] TO [%lf]\n\nUSE ANYWAY [YES] | SKIP SECTION [NO] | ABORT [CANCEL]?",
                               (unsigned long)ThzState.frqjmp_uset, span, std::fabs(Aom.THz_FrqRangeMin),
                               Aom.THz_BegFrq, Aom.THz_EndFrq, ThzState.Beg_Frq, ThzState.End_Frq);
    if (Msg_ID != IDYES) return 0;
  }
  Aom.THz_In_USz = (ULONG)((long long)(Aom.THz_FrqTotPts - 1) * Aom.THz_ItnTotPts);
  CalTrace(CAL_AREA_THZ, L"\nPHASE I END\n\n");
  CalMsg(L"PHASE [  I] END:\n");
  return 1;
}
