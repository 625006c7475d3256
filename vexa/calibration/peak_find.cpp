// Peak finding in a marker trace. The trace is streamed in blocks of 65,536
// samples through a running average of A samples (the window's centre is
// the position Fl_Cnt); a peak is found in three steps:
//   maximum  the average climbs above the cutoff and turns down: the peak;
//   right    the averages after it are kept until they stop falling below
//            the cutoff: the first of them below the cutoff is the right
//            minimum;
//   left     the trace left of the peak is read again and averaged leftwards
//            by the same rule: the left minimum.
// A straight baseline through the two minima gives the half height, and the
// peak moves to the middle of the two half-height points.
//
// The state of one search lives in a PEAKRUN owned by the call.
#include "vexa/calibration/peak_find.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"

namespace {

constexpr LONG kBlock = 65536;
constexpr LONG kAveSlots = 1048576;
constexpr LONG kRightMax = 1048574;
constexpr LONG kLeftMax = 1048575;

// One search: settings, files, buffers and the state of the peak in progress.
struct PEAKRUN {
  short proc_set;
  LONG A;
  CheckedInput in;  // the trace, checked when the search ends
  FILE *out = nullptr, *peak_fp = nullptr, *cut_fp = nullptr;
  bool limits;
  long long lo, hi;
  bool neg, minmax, minonly;
  double scalar;
  std::vector<float> buf_rt, ave_rt, ave_lf, buf_lf;
  float ave_min = 0.0f, ave_max = 0.0f, cut_off = 0.0f, ave_minrt = 0.0f, ave_minlf = 0.0f;
  // The peak in progress.
  int phase = 0;  // 0 none, 1 maximum, 2 right side
  float ave_max_save = -1e20f;
  long long peak = -1;
  LONG rt_n = 0, first_below = -1;
  float prev_below = 0.0f;
  LONG pk_cnt = 0, rt_resets = 0, lf_resets = 0;

  // The marker file grows in place while the search runs (flushed after
  // every peak, so that a display of it shows the peaks found so far); it
  // and the two trace files are on the disk, with their names, once the
  // search ends.
  ~PEAKRUN() {
    if (out) PlatformCloseSynced(out, Cnl.C_PosFlnm);
    if (peak_fp) PlatformCloseSynced(peak_fp, L"Peak.txt");
    if (cut_fp) PlatformCloseSynced(cut_fp, L"Cutoff.txt");
  }
  void CutLine(const TCHAR *what) {
    if (cut_fp) TStrFilePrintf(cut_fp, L"%ls CUT=%f MINRT=%f MINLF=%f\n", what, cut_off, ave_minrt, ave_minlf);
  }
};

// Streams the trace from sample `from` through the running average and
// calls each(sample index, average) per sample; stops after `count` samples
// (count < 0: at the end of the file), or when each returns false.
template <class Each>
void Stream(PEAKRUN *r, long long from, long long count, Each each) {
  const LONG A = r->A;
  std::fill(r->buf_rt.begin(), r->buf_rt.begin() + A, 0.0f);
  CalSeekPoint(r->in.Fd(), from);
  double sum = 0.0;
  long long s = 0;
  for (;;) {
    size_t want = (size_t)kBlock;
    if (count >= 0 && count - s < (long long)want) want = (size_t)(count - s);
    if (want == 0) return;
    size_t got = CalReadFloats(&r->in, r->buf_rt.data() + A, want);
    if (got == 0) return;
    if (r->neg)
      for (size_t i = 0; i < got; i++) r->buf_rt[(size_t)A + i] = -r->buf_rt[(size_t)A + i];
    for (size_t i = 0; i < got; i++, s++) {
      sum += (double)r->buf_rt[(size_t)A + i] - r->buf_rt[i];
      if (!each(from + s, (float)(sum / A))) return;
    }
    std::copy(r->buf_rt.begin() + (long)got, r->buf_rt.begin() + (long)got + A, r->buf_rt.begin());
    ShellStatus(0, L"FL_CNT=%ld", (long)(from + s + (-A) / 2));
  }
}

void FirstPass(PEAKRUN *r) {
  if (!r->minmax && !r->minonly) {
    r->cut_off = (float)r->scalar;
    return;
  }
  float lo = 1e20f, hi = -1e20f;
  long long n = 0;
  Stream(r, r->limits ? r->lo : 0, r->limits ? r->hi - r->lo : -1, [&](long long, float v) {
    if (++n == r->A) {
      lo = hi = v;
    } else if (n > r->A) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return true;
  });
  r->ave_min = lo;
  r->ave_max = hi;
  r->cut_off = r->minmax ? (float)(lo + (hi - lo) * r->scalar) : (float)(lo + r->scalar);
  r->ave_minlf = r->ave_minrt = r->ave_min;
  ShellStatus(3, L"MIN=[%f] MAX=[%f] CUTOFF=[%f]", r->ave_min, r->ave_max, r->cut_off);
}

// The cutoff question; false when the user cancelled.
bool ConfirmCutoff(PEAKRUN *r) {
  double f = 1.0;
  for (;;) {
    int a = CalAskYesNoCancel(L"PEAK FINDING PROCEDURE\n\nFILE MIN=[%f] MAX=[%f]\n\nUSE INITIAL VALUE FOR CUTOFF=[%f] "
                              L"[YES] | NEXT VALUE [NO] | ABORT [CANCEL]",
                              r->ave_min, r->ave_max, r->cut_off);
    if (a == IDYES) return true;
    if (a != IDNO) return false;
    r->cut_off = r->minmax ? (float)(r->ave_min + (r->ave_max - r->ave_min) * r->scalar * f)
                           : (float)(r->ave_min + r->scalar * f);
    f *= 0.8;
  }
}

// One step of the rule shared by both sides: averages are kept until they
// stop falling below the cutoff. Returns the first slot below the cutoff
// when the rule fires, else -1.
LONG SideStep(float v, LONG slot, float cut, LONG *first_below, float *prev_below) {
  if (*first_below >= 0 && v >= *prev_below) return *first_below;
  if (v < cut) {
    if (*first_below < 0) *first_below = slot;
    *prev_below = v;
  }
  return -1;
}

// The left side of the peak: min_lf and the averages in ave_lf[0 .. *n].
// FALSE when the re-read buffer cannot be made.
BOOL LeftSide(PEAKRUN *r, LONG min_rt, LONG *min_lf, LONG *n) {
  const LONG A = r->A;
  const long long end = r->peak + A / 2;
  long long count = std::min<long long>((long long)min_rt * 5 + A, (long long)A + kLeftMax);
  count = std::min(count, end + 1);
  if (count < A) count = std::max<long long>(0, std::min<long long>(A, end + 1));
  try {
    if ((long long)r->buf_lf.size() < count) r->buf_lf.resize((size_t)count);
  } catch (...) {
    ShellMessage(L"Error", L"PeakFindHWHM()/Buf_LF - CORE ALLOCATION ERROR");
    return FALSE;
  }
  const long long here = _lseeki64(r->in.Fd(), 0, SEEK_CUR);
  size_t got = 0;
  if (CalSeekPoint(r->in.Fd(), end - count + 1)) got = CalReadFloats(&r->in, r->buf_lf.data(), (size_t)count);
  _lseeki64(r->in.Fd(), here, SEEK_SET);
  count = (long long)got;
  float *b = r->buf_lf.data();
  if (r->neg)
    for (long long i = 0; i < count; i++) b[i] = -b[i];
  r->ave_lf[0] = r->ave_rt[0];
  double sum = 0.0;
  for (long long i = count - A; i < count; i++)
    if (i >= 0) sum += b[i];
  LONG first_below = -1, fired = -1;
  float prev_below = 0.0f;
  LONG k = 1;
  for (; k <= kLeftMax && count - A - k >= 0; k++) {
    sum += (double)b[count - A - k] - b[count - k];
    const float v = (float)(sum / A);
    r->ave_lf[(size_t)k] = v;
    fired = SideStep(v, k, r->cut_off, &first_below, &prev_below);
    if (fired >= 0) {
      r->ave_minlf = v;
      r->ave_min = 0.5f * (r->ave_minrt + r->ave_minlf);
      if (r->minmax) r->cut_off = (float)(r->ave_min + (r->ave_max - r->ave_min) * r->scalar);
      if (r->minonly) r->cut_off = (float)(r->ave_min + r->scalar);
      r->CutLine(L"LFMIN");
      break;
    }
  }
  *n = std::min<LONG>(k, kAveSlots - 1);
  if (fired < 0) {
    fired = (LONG)std::max<long long>(count - A, 0);
    r->lf_resets++;
    ShellStatus(1, L"LF MIN RESETS=[%ld]", (long)r->lf_resets);
  }
  *min_lf = fired;
  return TRUE;
}

// The half-height centre of the peak and its line in the marker file.
void WritePeak(PEAKRUN *r, LONG min_rt, LONG rt_n, LONG min_lf, LONG lf_n) {
  const float rt_min = r->ave_rt[(size_t)min_rt], lf_min = r->ave_lf[(size_t)min_lf];
  const double slope = min_lf + min_rt != 0 ? (rt_min - lf_min) / (double)(min_lf + min_rt) : 0.0;
  const double base = slope * min_lf + lf_min;
  const double half = base + (r->ave_lf[0] - base) / 2.0;
  LONG left = -1, right = -1;
  for (LONG k = 1; (k < min_rt || k < min_lf) && (left < 0 || right < 0); k++) {
    if (left < 0 && k <= lf_n && r->ave_lf[(size_t)k] < half) left = k;
    if (right < 0 && k < rt_n && r->ave_rt[(size_t)k] < half) right = k;
  }
  long long pos = r->peak;
  if (left >= 0 && right >= 0) pos += (right - left + 1) / 2;
  if (r->peak_fp) TStrFilePrintf(r->peak_fp, L"%ld\n", (long)r->peak);
  TStrFilePrintf(r->out, L"%ld\n", (long)pos);
  fflush(r->out);
  r->pk_cnt++;
}

void ResetPeak(PEAKRUN *r) {
  r->phase = 0;
  r->ave_max_save = -1e20f;
  r->peak = -1;
  r->first_below = -1;
  r->rt_n = 0;
}

// One averaged sample of the search; false when the search must stop.
bool SearchStep(PEAKRUN *r, long long fl_cnt, float v, BOOL *ok) {
  if (r->limits && !(r->lo < fl_cnt && fl_cnt < r->hi)) return true;
  if (fl_cnt < r->A / 2 - 1) return true;
  if (r->phase == 0 && v < r->cut_off) return true;
  if (r->phase == 0) r->phase = 1;
  if (r->phase == 1) {
    if (v > r->ave_max_save) {
      r->ave_max_save = v;
      return true;
    }
    r->peak = fl_cnt - 1;
    r->ave_rt[0] = r->ave_max_save;
    if (r->minmax) r->ave_max = r->ave_max_save;
    if (r->minonly) r->cut_off = (float)(r->ave_min + r->scalar);
    r->CutLine(L"PEAK ");
    r->ave_max_save = -1e20f;
    r->phase = 2;
    r->rt_n = 1;
    r->first_below = -1;
  } else if (v >= r->ave_rt[0]) {
    r->rt_resets++;
    ShellStatus(2, L"RT MIN RESETS=[%ld]", (long)r->rt_resets);
    ResetPeak(r);
    r->phase = 1;
    r->ave_max_save = v;
    return true;
  }
  const LONG slot = r->rt_n++;
  r->ave_rt[(size_t)slot] = v;
  LONG min_rt = SideStep(v, slot, r->cut_off, &r->first_below, &r->prev_below);
  if (min_rt < 0 && slot >= kRightMax) {
    min_rt = kRightMax;
    ShellMessage(L"Warning", L"PEAK FINDING PROC\n\nSPACE=[%ld] EXCEEDED", (long)kAveSlots);
  }
  if (min_rt < 0) return true;
  r->ave_minrt = v;
  if (r->minmax || r->minonly) r->ave_min = 0.5f * (v + r->ave_minlf);
  if (r->minonly) r->cut_off = (float)(r->ave_min + r->scalar);
  r->CutLine(L"RTMIN");
  LONG min_lf = 0, lf_n = 0;
  if (!LeftSide(r, min_rt, &min_lf, &lf_n)) {
    *ok = FALSE;
    return false;
  }
  WritePeak(r, min_rt, r->rt_n, min_lf, lf_n);
  ResetPeak(r);
  return true;
}

BOOL SearchAll(PEAKRUN *r) {
  if (!ConfirmCutoff(r)) return TRUE;
  ResetPeak(r);
  r->ave_minrt = r->ave_minlf = r->ave_min;
  BOOL ok = TRUE;
  const long long start = (-r->A) / 2;
  Stream(r, 0, -1, [&](long long s, float v) { return SearchStep(r, start + s, v, &ok); });
  r->buf_lf.clear();
  r->buf_lf.shrink_to_fit();
  if (!ok) return FALSE;
  ShellMessage(L"Info", L"PEAKS FOUND = [%ld]", (long)r->pk_cnt);
  return TRUE;
}

// Opens the trace and the settings of a pass; FALSE after its message.
BOOL Prepare(PEAKRUN *r, short proc_set) {
  r->proc_set = proc_set;
  r->A = Cnl.C_Ave_Pts;
  if (r->A <= 0) {
    ShellMessage(L"Warning", L"PEAK FINDING PROCEDURE\n\nPTS AVE [%ld] MUST BE POSITIVE\n\nABORTING", (long)r->A);
    return FALSE;
  }
  r->neg = Cnl.C_NegPeak_Stat == 1;
  r->minmax = Cnl.C_CutMinMax_Stat == 1;
  r->minonly = !r->minmax && Cnl.C_CutMinOnly_Stat == 1;
  r->scalar = Cnl.C_Cut_ValScalar;
  r->lo = Win.Mark_LAry[proc_set][0];
  r->hi = Win.Mark_LAry[proc_set][1];
  r->limits = r->lo != 0 || r->hi != 0;
  Cnv.Limit_Stat[proc_set] = r->limits;
  if (!r->in.Open(Cnl.C_MkFlnm)) {
    ShellMessage(L"Error", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING", Cnl.C_MkFlnm);
    return FALSE;
  }
  return TRUE;
}

} // namespace

BOOL PeakFindHWHM(short proc_set) {
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  PEAKRUN r;
  if (!Prepare(&r, proc_set)) return FALSE;
  r.out = _wfopen(Cnl.C_PosFlnm, L"w");
  if (r.out == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING", Cnl.C_PosFlnm);
    return FALSE;
  }
  if (Debug.Local == CAL_AREA_PEAKS) {
    r.peak_fp = _wfopen(L"Peak.txt", L"w");
    r.cut_fp = _wfopen(L"Cutoff.txt", L"w");
  }
  try {
    r.buf_rt.assign((size_t)r.A + kBlock, 0.0f);
    r.ave_rt.assign(kAveSlots, 0.0f);
    r.ave_lf.assign(kAveSlots, 0.0f);
  } catch (...) {
    ShellMessage(L"Error", L"PeakFindHWHM()/Buf_RT/Ave_RT/Ave_LF - CORE ALLOCATION ERROR");
    return FALSE;
  }
  FirstPass(&r);
  if (!SearchAll(&r)) return FALSE;
  // The marker file grows in place as the peaks are found, so an older one
  // is gone by now; a trace that changed or was cut under the search is
  // named, and the peaks written from it are not taken as a result.
  const std::wstring cause = r.in.Fault();
  if (cause.empty()) return TRUE;
  ShellMessage(L"Warning",
               L"PEAK FINDING PROCEDURE\n\nINPUT FILE [%ls] %ls\n\nPEAKS IN MARKER FILE [%ls] NOT VALID\n\nABORTING",
               r.in.Name(), cause.c_str(), Cnl.C_PosFlnm);
  return FALSE;
}

BOOL DiscFindAll(void) {
  PEAKRUN r;
  if (!Prepare(&r, 0)) return TRUE;
  r.buf_rt.assign((size_t)r.A + kBlock, 0.0f);
  r.cut_off = (float)r.scalar;
  bool above = false;
  const long long start = (-r.A) / 2;
  Stream(&r, 0, -1, [&](long long s, float v) {
    if (v >= r.cut_off && !above) CalTrace(CAL_AREA_PEAKS, L"PULSE AT [%ld]\n", (long)(start + s));
    above = v >= r.cut_off;
    return true;
  });
  ShellMessage(L"Info", L"NUMBER OF PHOTONS FOUND = [%ld]", (long)r.pk_cnt);
  return TRUE;
}
