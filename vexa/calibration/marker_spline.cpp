// Marker position file and marker-spline linearization.
//
// The linearization reads the input in chunks of whole marker intervals,
// resamples the intervals of a chunk on several threads (each interval is
// independent of the others) and writes the chunk in order, so memory stays
// bounded by the chunk size and the largest interval whatever the file length.
// Each output value is taken with the spline routine FSplint on the two knots
// that bracket it, the bracket its bisection would find, so the values are
// those of a plain interval-by-interval run.
#include "vexa/calibration/marker_spline.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/core/report.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Input samples and output values per chunk (at least one interval).
constexpr size_t kChunkPts = 1u << 20;
constexpr int kMaxThreads = 16;

std::atomic<int> thread_count{0};

// Positions of the marker file: every line that begins with a position, the
// first one dropped when it is 0; lines that begin with no number are passed
// over. 0 when the file does not open, -1 for a line whose number is no
// position ("100.7"; with msg_stat after its message), -3 for a file that
// changed or was cut while it was read (`fault` then says so, naming it), 1
// when read.
int ReadPositions(const TCHAR *flnm, std::vector<LONG> *pos, BOOL msg_stat, std::wstring *fault = nullptr) {
  CalText text;
  if (!text.Open(flnm)) return 0;
  TCHAR line[255];
  bool first = true;
  for (unsigned long no = 1; text.ReadLine(line, 255) >= 0; no++) {
    LONG v = 0;
    const int kind = ManMarkerLinePosition(line, 1, &v);
    if (kind == MARKER_WORD_BAD) {
      if (msg_stat) ManMarkerBadWord(flnm, no, ManMarkerFieldWord(line, 1));
      return -1;
    }
    if (kind != MARKER_WORD_POSITION) continue;
    if (first && v == 0) {
      first = false;
      continue;
    }
    first = false;
    pos->push_back(v);
  }
  const std::wstring cause = text.Input().Fault();
  if (cause.empty()) return 1;
  if (fault) *fault = std::wstring(L"MARKER POSITION FILE [") + text.Input().Name() + L"] " + cause;
  return -3;
}

// The marker index whose position lies strictly nearer to `mark` than the
// current one's; ties keep the earlier index.
LONG NearestIndex(LONG cur, LONG i, LONG mark) {
  long long dc = std::llabs((long long)Cnl.Mks_Pos[cur] - mark);
  long long di = std::llabs((long long)Cnl.Mks_Pos[i] - mark);
  return di < dc ? i : cur;
}

} // namespace

BOOL CsMkSetPositions(const LONG *pos, ULONG n) {
  Cnl.Mks_UPts = 0;
  Cnl.Mk_MaxDif = 0;
  if (LAlloc1Dim(&Cnl.Mks_Pos, (LONG)n + 1) != 1 || LAlloc1Dim(&Cnl.Mks_Dif, (LONG)n + 1) != 1) {
    LFree1Dim(&Cnl.Mks_Pos);
    LFree1Dim(&Cnl.Mks_Dif);
    ShellMessage(L"Error", L"CsMkOpenRead()/Cnl.Mks_Pos/Cnl.Mks_Dif - CORE ALLOCATION ERROR");
    return FALSE;
  }
  Cnl.Mks_Pos[0] = 0;
  for (ULONG i = 1; i <= n; i++) {
    Cnl.Mks_Pos[i] = pos[i - 1];
    Cnl.Mks_Dif[i] = (LONG)((long long)Cnl.Mks_Pos[i] - Cnl.Mks_Pos[i - 1]);
    if (Cnl.Mks_Dif[i] > Cnl.Mk_MaxDif) Cnl.Mk_MaxDif = Cnl.Mks_Dif[i];
  }
  Cnl.Mks_UPts = n;
  return TRUE;
}

namespace {

// Mean spacing of the positions (after the implicit start 0), rounded, and
// the largest spacing; both 0 without positions.
void Spacing(const std::vector<LONG> &pos, LONG *ave_dif, LONG *max_dif) {
  double sum = 0.0;
  LONG prev = 0, most = 0;
  for (LONG p : pos) {
    const LONG d = (LONG)((long long)p - prev);
    sum += d;
    if (d > most) most = d;
    prev = p;
  }
  *ave_dif = pos.empty() ? 0 : (LONG)(sum / (double)pos.size() + 0.5);
  *max_dif = most;
}

} // namespace

BOOL CsMkFileSpacing(const TCHAR *flnm, LONG *ave_dif, LONG *max_dif) {
  std::vector<LONG> pos;
  *ave_dif = *max_dif = 0;
  try {
    if (ReadPositions(flnm, &pos, FALSE) != 1) return FALSE;
  } catch (...) {
    return FALSE;
  }
  Spacing(pos, ave_dif, max_dif);
  return TRUE;
}

BOOL CsMkOpenRead(BOOL prompt_stat) {
  std::vector<LONG> pos;
  int opened;
  std::wstring fault;
  try {
    opened = ReadPositions(Cnl.C_PosFlnm, &pos, prompt_stat, &fault);
  } catch (...) {
    opened = -2;
  }
  // A refused file leaves the markers held as they were.
  if (opened == -1) return FALSE;
  if (opened == -3) {
    if (prompt_stat) ShellMessage(L"Warning", L"CsMkOpenRead()\n\n%ls\n\nABORTING", fault.c_str());
    return FALSE;
  }
  Cnl.Mks_UPts = 0;
  Cnl.C_Ave_Dif = 0;
  Cnl.C_RelLin_RMS = 0.0;
  if (opened == -2) {
    ShellMessage(L"Error", L"CsMkOpenRead()/Cnl.Mks_Pos/Cnl.Mks_Dif - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (opened == 0) {
    if (prompt_stat)
      ShellMessage(L"Warning", L"CsMkOpenRead()\n\nFAILED TO OPEN MARKER POSITION FILE [%ls] FOR READING\n\nABORTING",
                   Cnl.C_PosFlnm);
    return FALSE;
  }
  if (!CsMkSetPositions(pos.data(), (ULONG)pos.size())) return FALSE;
  const ULONG n = Cnl.Mks_UPts;

  if (Cnl.L_Fin_Mk == 0) {
    Cnl.L_Init_Mk = 0;
    Cnl.L_Fin_Mk = (LONG)n;
  }
  if (Cnl.L_NearMk_Stat == 1) {
    Cnl.L_Init_Mk = 0;
    Cnl.L_Fin_Mk = 0;
  }
  double sum_sq = 0.0;
  for (ULONG i = 1; i <= n; i++) {
    if (i >= 4) {
      double den = (double)Cnl.Mks_Dif[i] + Cnl.Mks_Dif[i - 2];
      double x = den != 0.0 ? (2.0 * Cnl.Mks_Dif[i - 1] / den - 1.0) * 100.0 : 0.0;
      sum_sq += x * x;
    }
    if (Cnl.L_NearMk_Stat == 1) {
      Cnl.L_Init_Mk = NearestIndex(Cnl.L_Init_Mk, (LONG)i, Win.Mark_LAry[0][0]);
      Cnl.L_Fin_Mk = NearestIndex(Cnl.L_Fin_Mk, (LONG)i, Win.Mark_LAry[0][1]);
    }
  }
  LONG max_dif = 0;
  Spacing(pos, &Cnl.C_Ave_Dif, &max_dif);
  Cnl.C_RelLin_RMS = n > 3 ? std::sqrt(sum_sq / (double)(n - 3)) : 0.0;
  if (prompt_stat)
    ShellMessage(L"Info", L"MARKER SPACING STATISTICS\n\nNUMBER OF MARKERS=[%lu]\nAVE DIFF=[%ld]\nRMS LINEARITY=[%lf]",
                 (unsigned long)n, (long)Cnl.C_Ave_Dif, Cnl.C_RelLin_RMS);
  return TRUE;
}

void CsF2ISetThreadCount(int threads) { thread_count = threads < 0 ? 0 : threads; }

namespace {

// One run of the linearization: the settings, the open files and the work of
// the current chunk.
struct F2IRun {
  double fsr;      // |Dsp.Fsr|
  double stp;      // |Dsp.Frq_Stp[3]|
  LONG pts;        // output points per interval
  LONG first, last;  // intervals first .. last (marker indices)
  CheckedInput in_file;  // the channel, checked before the output replaces an older one
  PLATFORMREPLACE out;
  std::vector<float> in;     // samples of the chunk's intervals, in order
  std::vector<float> res;    // their output values, pts per interval
  std::vector<size_t> start; // offset of each interval of the chunk in `in`
  std::vector<char> bad;     // interval met a bracket of coinciding knots
  float prev = 0.0f;         // last output value written
};

// Per-thread work arrays: knots and second derivatives of one interval.
struct F2IWork {
  std::vector<float> x, y2;
};

// Output values of one interval of n samples y into out; FALSE when a value
// could not be taken (its place then holds `fill`). With ask_stat the user is
// asked at such a value whether to abort (the result is then -1 in *abort).
BOOL IntervalResample(const F2IRun &run, F2IWork *w, float *y, LONG n, float *out, bool ask_stat, float *fill,
                      bool *abort) {
  const double dx = run.fsr / n;
  for (LONG k = 0; k < n; k++) w->x[(size_t)k] = (float)(dx * k);
  if (FSpline(w->x.data() - 1, y - 1, n, 1e30f, 1e30f, w->y2.data() - 1) != 1) {
    *abort = ask_stat;
    return FALSE;
  }
  BOOL ok = TRUE;
  double f = 0.0;
  LONG k = 0, b = 0;
  for (LONG j = 0; j < run.pts; j++) {
    while (k < n && dx * k < f) k++;
    const float fx = (float)f;
    b = CalBracket(w->x.data(), n, fx, b);
    float v;
    if (k < n && y[k] == 0.0f) {
      v = 0.0f;
    } else if (FSplint(w->x.data() + b - 1, y + b - 1, w->y2.data() + b - 1, 2, fx, &v) != 1) {
      ok = FALSE;
      v = *fill;
      if (ask_stat && ShellMessage(L"Question", L"FSplint()/BAD INPUT - ABORT?") == IDYES) {
        *abort = true;
        return FALSE;
      }
    }
    out[j] = v;
    *fill = v;
    f += run.stp;
  }
  return ok;
}

// Resamples intervals [lo, hi) of the chunk (indices into run->start); marks
// the intervals that met bad input for the sequential pass.
void ChunkPart(F2IRun *run, size_t lo, size_t hi, std::atomic<bool> *alloc_fail) {
  F2IWork w;
  try {
    w.x.resize((size_t)Cnl.Mk_MaxDif);
    w.y2.resize((size_t)Cnl.Mk_MaxDif);
  } catch (...) {
    *alloc_fail = true;
    return;
  }
  for (size_t c = lo; c < hi; c++) {
    LONG n = (LONG)(run->start[c + 1] - run->start[c]);
    float fill = 0.0f;
    bool abort = false;
    if (!IntervalResample(*run, &w, run->in.data() + run->start[c], n, run->res.data() + c * (size_t)run->pts, false,
                          &fill, &abort))
      run->bad[c] = 1;
  }
}

// Resamples the chunk's `count` intervals on the threads and writes them in
// order; intervals that met bad input are done again here, asking the user.
// FALSE when the user aborted or memory ran out.
BOOL ChunkResample(F2IRun *run, size_t count) {
  run->bad.assign(count, 0);
  int threads = thread_count.load();
  if (threads <= 0) threads = PlatformProcessorCount();
  if (threads < 1) threads = 1;
  if (threads > kMaxThreads) threads = kMaxThreads;
  if ((size_t)threads > count) threads = (int)count;
  std::atomic<bool> alloc_fail{false};
  std::vector<std::thread> helpers;
  size_t per = (count + threads - 1) / threads;
  for (int t = 1; t < threads; t++) {
    size_t lo = per * t, hi = lo + per < count ? lo + per : count;
    if (lo >= hi) break;
    try {
      helpers.emplace_back(ChunkPart, run, lo, hi, &alloc_fail);
    } catch (...) {  // no thread to spare: this thread does that part
      ChunkPart(run, lo, hi, &alloc_fail);
    }
  }
  ChunkPart(run, 0, per < count ? per : count, &alloc_fail);
  for (auto &h : helpers) h.join();
  if (alloc_fail) {
    ShellMessage(L"Error", L"CsF2ISetup()/Mk_MaxDif/Cs_avfrq/Cs_avf2i/Raw_ary/fl_pt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  F2IWork w;
  for (size_t c = 0; c < count; c++) {
    float *out = run->res.data() + c * (size_t)run->pts;
    if (run->bad[c]) {
      if (w.x.empty()) {
        w.x.resize((size_t)Cnl.Mk_MaxDif);
        w.y2.resize((size_t)Cnl.Mk_MaxDif);
      }
      bool abort = false;
      LONG n = (LONG)(run->start[c + 1] - run->start[c]);
      IntervalResample(*run, &w, run->in.data() + run->start[c], n, out, true, &run->prev, &abort);
      if (abort) return FALSE;
    }
    if (run->pts > 0) run->prev = out[run->pts - 1];
  }
  fwrite(run->res.data(), sizeof(float), count * (size_t)run->pts, run->out.fp);
  return TRUE;
}

// Checks the settings and the marker indices; FALSE after a Warning.
BOOL F2ICheck(F2IRun *run) {
  run->fsr = std::fabs(Dsp.Fsr);
  run->stp = std::fabs(Dsp.Frq_Stp[3]);
  run->pts = Dsp.Pts_FSR;
  run->first = Cnl.L_Init_Mk;
  run->last = Cnl.L_Fin_Mk;
  if (!(run->fsr > 0.0) || !std::isfinite(run->fsr) || !std::isfinite(run->stp)) {
    ShellMessage(L"Warning", L"CUBIC SPLINE SETUP\n\nFREE SPECTRAL RANGE [%lf] AND STEP [%lf] MUST BE FINITE AND THE "
                             L"RANGE NOT ZERO\n\nABORTING",
                 Dsp.Fsr, Dsp.Frq_Stp[3]);
    return FALSE;
  }
  if (run->pts <= 0) {
    ShellMessage(L"Warning", L"CUBIC SPLINE SETUP\n\nPOINTS PER FSR [%ld] MUST BE POSITIVE\n\nABORTING", (long)run->pts);
    return FALSE;
  }
  if (run->first < 0 || run->last < run->first || (ULONG)run->last > Cnl.Mks_UPts) {
    ShellMessage(L"Warning", L"CUBIC SPLINE SETUP\n\nMARKER INDICES INIT=[%ld] FINAL=[%ld] OUTSIDE [0]-[%lu]\n\nABORTING",
                 (long)run->first, (long)run->last, (unsigned long)Cnl.Mks_UPts);
    return FALSE;
  }
  for (LONG i = run->first + 1; i <= run->last; i++) {
    if (Cnl.Mks_Dif[i] < 2) {
      ShellMessage(L"Warning",
                   L"CUBIC SPLINE SETUP\n\nMARKER INTERVAL [%ld] FROM [%ld] TO [%ld] HOLDS [%ld] POINTS\n\n"
                   L"MARKER POSITIONS MUST ASCEND BY 2 OR MORE POINTS\n\nCHECK MARKER POSITION FILE [%ls]\n\nABORTING",
                   (long)i, (long)Cnl.Mks_Pos[i - 1], (long)Cnl.Mks_Pos[i], (long)Cnl.Mks_Dif[i], Cnl.C_PosFlnm);
      return FALSE;
    }
  }
  return TRUE;
}

// Reads and resamples every interval; FALSE on an abort or a failure.
BOOL F2IIntervals(F2IRun *run) {
  LONG i = run->first + 1;
  while (i <= run->last) {
    // The chunk: whole intervals up to the chunk size, at least one.
    size_t in_pts = 0, out_pts = 0;
    LONG j = i;
    run->start.assign(1, 0);
    while (j <= run->last) {
      size_t n = (size_t)Cnl.Mks_Dif[j];
      if (j > i && (in_pts + n > kChunkPts || out_pts + (size_t)run->pts > kChunkPts)) break;
      in_pts += n;
      out_pts += (size_t)run->pts;
      run->start.push_back(in_pts);
      j++;
    }
    try {
      run->in.resize(in_pts);
      run->res.resize(out_pts);
    } catch (...) {
      ShellMessage(L"Error", L"CsF2ISetup()/Mk_MaxDif/Cs_avfrq/Cs_avf2i/Raw_ary/fl_pt - CORE ALLOCATION ERROR");
      return FALSE;
    }
    size_t got = CalReadFloats(&run->in_file, run->in.data(), in_pts);
    // Whole intervals read; the first one cut short ends the run.
    size_t whole = 0;
    while (whole + 1 < run->start.size() && run->start[whole + 1] <= got) whole++;
    if (whole > 0 && !ChunkResample(run, whole)) return FALSE;
    if (whole + 1 < run->start.size()) {
      LONG cut = i + (LONG)whole;
      Cnl.L_Fin_Mk = cut;
      ShellMessage(L"Warning",
                   L"CUBIC SPLINE SETUP\n\nMARKER DIFFERENCE=[%ld] > INPUT FILE SIZE DIFFERENCE=[%ld]\n\nCONTINUING",
                   (long)Cnl.Mks_Dif[cut], (long)(got - run->start[whole]));
      return TRUE;
    }
    i = j;
  }
  return TRUE;
}

} // namespace

int CsF2ISetup(void) {
  if (Cnl.Mks_Pos == nullptr || Cnl.Mks_Dif == nullptr || Cnl.Mk_MaxDif == 0 || Cnl.Mks_UPts == 0) {
    if (!CsMkOpenRead(TRUE) || Cnl.Mks_UPts == 0 || Cnl.Mk_MaxDif <= 0) {
      ShellMessage(L"Warning",
                   L"MARKER POSITIONS NOT DEFINED | MARKER DIFFERENCE ZERO\n\nCHECK MARKER POSITION FILE [%ls]\n\nABORTING",
                   Cnl.C_PosFlnm);
      return 0;
    }
  }
  if (wcscmp(Cnl.L_InFlnm, Cnl.L_OutFlnm) == 0) {
    ShellMessage(L"Warning", L"INPUT & OUTPUT FILENAMES ARE IDENTICAL\n\nABORTING");
    return 0;
  }
  F2IRun run;
  if (!F2ICheck(&run)) return 0;
  if (!run.in_file.Open(Cnl.L_InFlnm)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [%ls] FOR READING", Cnl.L_InFlnm);
    return 0;
  }
  if (!PlatformReplaceOpen(&run.out, Cnl.L_OutFlnm, L"__vxcsf2i", L"wb")) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY OUTPUT FILE [%ls] FOR WRITING", Cnl.L_OutFlnm);
    return 0;
  }
  BOOL ok = CalSeekPoint(run.in_file.Fd(), Cnl.Mks_Pos[run.first]);
  if (!ok)
    ShellMessage(L"Warning", L"CUBIC SPLINE SETUP\n\nMARKER POSITION [%ld] OUTSIDE INPUT FILE [%ls]\n\nABORTING",
                 (long)Cnl.Mks_Pos[run.first], Cnl.L_InFlnm);
  else
    ok = F2IIntervals(&run);
  if (ok) ok = CheckedInputsStand(L"CUBIC SPLINE SETUP", {&run.in_file}, Cnl.L_OutFlnm);
  if (!ok) {
    PlatformReplaceAbandon(&run.out);
    return 0;
  }
  if (!PlatformReplaceCommit(&run.out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY OUTPUT FILE [%ls] FOR WRITING", Cnl.L_OutFlnm);
    return 0;
  }
  return 1;
}
