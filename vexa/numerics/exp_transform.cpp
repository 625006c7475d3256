// Transform of an experiment channel's time record into its frequency record,
// the chirp phase correction and the per-line phase zeroing.
#include "vexa/numerics/exp_transform.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/fft_transforms.h"
#include "vexa/numerics/phase.h"
#include "vexa/records/cnl.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

// The number of channel slots in every per-channel array here; ValidSet accepts 0 to kChannels-1.
constexpr int kChannels = 10;
// Result kinds: 0 to 3 are read from the Ma, Re, Im and Ph files. FFTwPhaseShift writes 1, 2, 3
// and 5, and FFTwPhaseZero writes 4 and sizes 4 to 6.
constexpr int kKinds = 7;

// Elements of each result array Exp.Trans_Freq_FAry[kind][channel], kept
// beside it because the typed arrays keep no sizes.
ULONG kind_usz[kKinds][kChannels] = {};

// The uncorrected real and imaginary parts held between corrections: as
// doubles for the phase correction, as floats for the phase zeroing.
double *re_dptary[kChannels] = {};
double *im_dptary[kChannels] = {};
// Element count of the held double pair. It is compared with Trans_Freq_USz so that parts from an
// older transform are refused.
ULONG reim_dusz[kChannels] = {};
float *re_fpt[kChannels] = {};
float *im_fpt[kChannels] = {};
// The same count for the float pair held by the phase zeroing.
ULONG reim_fusz[kChannels] = {};

BOOL ValidSet(short w) { return w >= 0 && w < kChannels; }

// The name of a transform file: the time record's name and the suffix.
std::wstring FreqFile(short w, const TCHAR *suffix) { return std::wstring(Exp.Trans_Time_TFlnm[w]) + suffix; }

// Reads a float file whole into result array `kind` of channel w; its length
// goes to Trans_Freq_USz.
BOOL ReadKind(short w, short kind, const TCHAR *suffix) {
  // On a failed read, neither size is changed. Each successful read sets Trans_Freq_USz, so the
  // last kind read decides it.
  ULONG n = 0;
  if (!ManBinFileRead(FreqFile(w, suffix).c_str(), nullptr, &Exp.Trans_Freq_FAry[kind][w], nullptr, ARRAY_FILE_FLOAT,
                      0, 0, &n, TRUE))
    return FALSE;
  kind_usz[kind][w] = n;
  Exp.Trans_Freq_USz[w] = n;
  return TRUE;
}

// Makes result array `kind` of channel w exactly n elements long.
BOOL SizeKind(short w, short kind, ULONG n) {
  // An array that already has exactly n elements is kept as it is; any other is reallocated.
  // FReAlloc1Dim is taken to succeed only when it returns 1.
  if (Exp.Trans_Freq_FAry[kind][w] != nullptr && kind_usz[kind][w] == n) return TRUE;
  if (FReAlloc1Dim(&Exp.Trans_Freq_FAry[kind][w], (LONG)n) != 1) return FALSE;
  kind_usz[kind][w] = n;
  return TRUE;
}

// Formats into at most 600 characters and shows the text in part `part` of child t of channel w.
void ChildText(short w, short t, int part, const TCHAR *fmt, ...) {
  TCHAR text[600];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 600, fmt, ap);
  va_end(ap);
  ShellChildStatusText(w, t, part, text);
}

// Reads base + "Re" and base + "Im" into a held pair (doubles or floats); the
// pair is replaced only when both reads gave the same, non-zero length.
template <typename T>
BOOL ReadHeldPair(short w, T **re, T **im, ULONG *usz) {
  // Both files are read into fresh pointers, so a failed read leaves the held pair untouched. On
  // success the swaps put the new arrays in place and the old ones into new_re and new_im, which
  // release then frees. The if constexpr picks the double or the float slot of ManBinFileRead.
  T *new_re = nullptr, *new_im = nullptr;
  ULONG n_re = 0, n_im = 0;
  auto read = [&](const TCHAR *suffix, T **dst, ULONG *n) {
    if constexpr (sizeof(T) == sizeof(double))
      return ManBinFileRead(FreqFile(w, suffix).c_str(), nullptr, nullptr, (double **)dst, ARRAY_FILE_FLOAT, 0, 0, n,
                            TRUE);
    else
      return ManBinFileRead(FreqFile(w, suffix).c_str(), nullptr, (float **)dst, nullptr, ARRAY_FILE_FLOAT, 0, 0, n,
                            TRUE);
  };
  auto release = [&]() {
    if constexpr (sizeof(T) == sizeof(double)) {
      DFree1Dim((double **)&new_re);
      DFree1Dim((double **)&new_im);
    } else {
      FFree1Dim((float **)&new_re);
      FFree1Dim((float **)&new_im);
    }
  };
  // Im is not read when Re failed. Lengths that differ, or are zero, discard both new arrays.
  if (!read(L"Re", &new_re, &n_re) || !read(L"Im", &new_im, &n_im) || n_re == 0 || n_re != n_im) {
    release();
    return FALSE;
  }
  std::swap(*re, new_re);
  std::swap(*im, new_im);
  *usz = n_re;
  release();
  return TRUE;
}

// Phase correction of bin i in degrees, before the associated channel's
// phase is taken off: P0 + P1 x delay + P2 x^2 / (2 rate) + P3 x^3 1e-14 with
// the bin frequency x in Hz.
double PhasePolynomial(short w, LONG i) {
  // x is the frequency of bin i for sample interval C_Dsp_Horz_Intv[w][0], N time points and the
  // zero-pad factor. For example, i = 10, an interval of 1e-6, N = 1000 and a factor of 2 give x =
  // 10 / 2e-3 = 5000 Hz.
  const double *p = Exp.Trans_Phase_Prm[w];
  double x = (double)i / (Cnl.C_Dsp_Horz_Intv[w][0] * (double)Exp.Trans_Time_USz[w] * Exp.Trans_FFTZPad_Scalar[w]);
  return p[0] + p[1] * x * Exp.Trans_Chirp_Delay[w] + p[2] * x * x / (2.0 * Exp.Trans_Chirp_Rate[w]) +
         p[3] * x * x * x * 1e-14;
}

// The simulation set drawn with channel w: the first displayed set associated
// with it, or -1.
short AssociatedSim(short w) {
  for (short s = 0; s < 9; s++)
    if (Sim.Dsp_Stat[s] && Sim.Dsp_Assoc_Chn[s] == w) return s;
  return -1;
}

// Best absorption phase of the bins [lo, hi) of the pair: the trial phase
// whose absorption sum is within 90 % of the largest and whose dispersion,
// summed on both sides of its absorption peak (the peak counted in both), is
// nearest to zero. When every trial is excluded (both parts sum to zero over
// the window) the phase stays 0. *peak receives the best trial's peak bin.
double LineBestPhase(const float *re, const float *im, LONG lo, LONG hi, LONG *peak) {
  // Tries whole-degree phases 0 to 359. For each it sums the rotated real part c·re - s·im over
  // the window and notes its peak bin. Trials are excluded whenever the largest sum is not
  // positive: with smax = -10, a sum must exceed -9, and none does. An empty window (lo == hi)
  // gives phase 0 and peak lo.
  double sum[360];
  LONG pk[360];
  double smax = -1e20;
  for (int phi = 0; phi < 360; phi++) {
    double c = std::cos(DEG2RAD * phi), s = std::sin(DEG2RAD * phi);
    double total = 0.0, vmax = -1e20;
    pk[phi] = lo;
    for (LONG i = lo; i < hi; i++) {
      double v = c * re[i] - s * im[i];
      total += v;
      if (v > vmax) {
        vmax = v;
        pk[phi] = i;
      }
    }
    sum[phi] = total;
    if (total > smax) smax = total;
  }
  double best_bal = 1e20;
  int best = 0;
  for (int phi = 0; phi < 360; phi++) {
    // An excluded trial keeps 1e20 on both sides, so its balance of 2e20 never beats the starting
    // best of 1e20.
    double left = 1e20, right = 1e20;
    if (sum[phi] > 0.9 * smax) {
      double c = std::cos(DEG2RAD * phi), s = std::sin(DEG2RAD * phi);
      left = right = 0.0;
      for (LONG i = lo; i < hi; i++) {
        double u = s * re[i] + c * im[i];
        if (i <= pk[phi]) left += u;
        if (i >= pk[phi]) right += u;
      }
    }
    double bal = std::fabs(left + right);
    // Strict < keeps the lowest phase among equal balances.
    if (bal < best_bal) {
      best_bal = bal;
      best = phi;
    }
  }
  *peak = pk[best];
  return (double)best;
}

}  // namespace

// win_type selects the view (0 to 2) whose marks and point count apply. The steps are: check the
// marks, transform the marked part of the time file, set the frequency step, then read back the
// magnitude and, with status 1, Re, Im and Ph. Finally a correction that was in use is redone. A
// failure up to the magnitude read resets Trans_FFTMChn_Stat to 0; a later failure does not.
BOOL FFTwUpdate(short win_set, short win_type) {
  if (!ValidSet(win_set) || win_type < 0 || win_type > 2) return FALSE;
  const short w = win_set;
  LONG *mark = Win.Child_FFTMark_LAry[w];
  // Equal marks, such as both still 0, select the whole record, 0 to C_Tot_UPts of this view.
  if (mark[0] == mark[1]) {
    mark[0] = 0;
    mark[1] = (LONG)Cnl.C_Tot_UPts[w][win_type];
  }
  // Reversed marks, or a view with no points, are still refused after that.
  if (mark[0] >= mark[1]) {
    Exp.Trans_FFTMChn_Stat[w] = 0;
    ShellMessage(L"Warning",
                 L"EXP CHN=[%d]\n\nVALID FFT INTERVAL MUST BE DEFINED USING MARKS\n\nCURRENT FFT INTV=[%ld] [%ld]\n\n"
                 L"ABORTING",
                 (int)w, (long)mark[0], (long)mark[1]);
    return FALSE;
  }
  if (Exp.Trans_Time_USz[w] == 0 || Cnl.C_Dsp_Horz_Intv[w][win_type] == 0.0) {
    Exp.Trans_FFTMChn_Stat[w] = 0;
    ShellMessage(L"Warning", L"EXP CHN=[%d]\n\nTIME DOMAIN FILE SIZE ZERO | HORZ INTERVAL ZERO\n\nABORTING", (int)w);
    return FALSE;
  }
  const double padded = Exp.Trans_FFTZPad_Scalar[w] * (double)Exp.Trans_Time_USz[w];
  // The padded size is rounded to the nearest whole number: 1000 points with a factor of 1.5 give
  // 1500. A factor of 0 gives 0, and a NaN fails the test as well, so both are refused.
  double n_pts = std::trunc(padded + 0.5);
  if (!(n_pts >= 1.0 && n_pts <= 2147483647.0)) {
    Exp.Trans_FFTMChn_Stat[w] = 0;
    ShellMessage(L"Warning", L"EXP CHN=[%d]\n\nZERO PAD SCALAR=[%lf] GIVES NO VALID FFT SIZE\n\nABORTING", (int)w,
                 Exp.Trans_FFTZPad_Scalar[w]);
    return FALSE;
  }
  if (!FFTwConvertFileAry(TRUE, Exp.Trans_Time_TFlnm[w], -1, -1, mark[0], mark[1], (LONG)n_pts, nullptr, nullptr,
                          nullptr, nullptr, nullptr, 5, Exp.Trans_FFTFilter_Stat[w], Exp.Trans_FFTFilter_Prm[w], FALSE,
                          nullptr, FALSE)) {
    Exp.Trans_FFTMChn_Stat[w] = 0;
    return FALSE;
  }
  // The frequency step uses the unrounded padded size: an interval of 1e-6 and 1000 padded points
  // give 1 / (1e-6·1e6·1000) = 1e-3.
  Cnl.C_Dsp_Horz_Intv[w][1] = 1.0 / (Cnl.C_Dsp_Horz_Intv[w][0] * 1e6 * padded);
  if (!ReadKind(w, 0, L"Ma")) {
    Exp.Trans_FFTMChn_Stat[w] = 0;
    return FALSE;
  }
  // The length of the magnitude file becomes the padded size and the point count of views 1 and 2.
  Exp.Trans_FFTZPad_USz[w] = Exp.Trans_Freq_USz[w];
  Cnl.C_Tot_UPts[w][1] = Exp.Trans_Freq_USz[w];
  Cnl.C_Tot_UPts[w][2] = Exp.Trans_Freq_USz[w];
  if (Exp.Trans_FFTMChn_Stat[w] == 1) {
    if (!ReadKind(w, 1, L"Re") || !ReadKind(w, 2, L"Im") || !ReadKind(w, 3, L"Ph")) return FALSE;
  }
  ChildText(w, 1, 3, L"FILES [%ls]+[%ls] READ: MIN=[%le] MAX=[%le]", FreqFile(w, L"Ma").c_str(),
            Exp.Trans_FFTMChn_Stat[w] == 1 ? L"Re+Im+Ph" : L"", Cnl.C_Dsp_Y_Min[w][1][0], Cnl.C_Dsp_Y_Max[w][1][0]);
  // A correction array that exists means a correction was in use. Freeing it makes FFTwPhaseShift
  // read the new Re and Im parts again and redo every bin.
  if (Exp.Trans_Phase_DAry[w] != nullptr) {
    // The new parts are read again by the correction.
    DFree1Dim(&Exp.Trans_Phase_DAry[w]);
    if (!FFTwPhaseShift(w, 0, (LONG)Exp.Trans_Freq_USz[w])) return FALSE;
  }
  return TRUE;
}

// Corrects bins [lolim_lval, hilim_lval) of channel w and needs a non-zero transform status. The
// first call after a transform reads the Re and Im files as doubles, then allocates the correction
// array. A phase array of the associated channel is subtracted when one exists. The rotated parts
// go to kinds 1 and 2.
BOOL FFTwPhaseShift(short win_set, LONG lolim_lval, LONG hilim_lval) {
  if (!ValidSet(win_set)) return FALSE;
  const short w = win_set;
  if (Exp.Trans_FFTMChn_Stat[w] == 0) return FALSE;
  const ULONG n = Exp.Trans_Freq_USz[w];
  // hilim_lval may equal n: with n = 1024, any range from 0 to 1024 is accepted.
  if (lolim_lval < 0 || hilim_lval < lolim_lval || (ULONG)hilim_lval > n) {
    ShellMessage(L"Warning", L"FFTwPhaseShift()\n\nEXP CHN=[%d]\n\nRANGE [%ld] [%ld] OUTSIDE FREQ SZ=[%lu]\n\nABORTING",
                 (int)w, (long)lolim_lval, (long)hilim_lval, (unsigned long)n);
    return FALSE;
  }
  if (Exp.Trans_Phase_DAry[w] == nullptr) {
    // The uncorrected parts are read first, so that a failed read leaves no
    // correction array without parts behind it.
    if (!ReadHeldPair(w, &re_dptary[w], &im_dptary[w], &reim_dusz[w])) return FALSE;
    if (DReAlloc1Dim(&Exp.Trans_Phase_DAry[w], (LONG)n) != 1) {
      ShellMessage(L"Error", L"FFTwPhaseShift()/Trans_Phase_DAry\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
  }
  if (reim_dusz[w] != n) {
    ShellMessage(L"Error", L"FFTwPhaseShift()\n\nFFT FILE SZ=[%ld] != STORED SZ=[%ld]\n\nABORTING", (long)reim_dusz[w],
                 (long)n);
    return FALSE;
  }
  const double *re = re_dptary[w], *im = im_dptary[w];
  const short a = Exp.Trans_Assoc_Set[w];
  // Only a different, valid channel with its own correction array is subtracted.
  const BOOL assoc = ValidSet(a) && a != w && Exp.Trans_Phase_DAry[a] != nullptr;
  // The associated channel's phase (kind 3) must reach at least hilim_lval bins.
  if (assoc && (Exp.Trans_Freq_FAry[3][a] == nullptr || kind_usz[3][a] < (ULONG)hilim_lval)) {
    ShellMessage(L"Warning",
                 L"FFTwPhaseShift()\n\nASSOC CHN=[%d] PHASE SZ=[%lu] SHORTER THAN RANGE [%ld] [%ld]\n\nABORTING", (int)a,
                 (unsigned long)kind_usz[3][a], (long)lolim_lval, (long)hilim_lval);
    return FALSE;
  }
  // The chirp rate divides in PhasePolynomial, so zero is refused. This message goes to the
  // child's status text, not to a box.
  if (Exp.Trans_Chirp_Rate[w] == 0.0) {
    ChildText(w, 2, 0, L"FFTwUpdate()\n\nCHIRP RATE ZERO\n\nABORTING");
    return FALSE;
  }
  const BOOL lines = Exp.Trans_SimPhase_ULines[w] != 0;
  const BOOL unwrap = Exp.Trans_FFTUnwrap_Stat[w] == 1;
  // Kind 3 is sized only with unwrapping on, and kind 5 only when the phase zeroing has recorded
  // lines.
  if (!SizeKind(w, 1, n) || !SizeKind(w, 2, n) || (unwrap && !SizeKind(w, 3, n)) || (lines && !SizeKind(w, 5, n))) {
    ShellMessage(L"Error", L"FFTwPhaseShift()/Trans_Freq_FAry\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  // Kind 3 receives the unwrapped phase of the held parts, but only when FFTwPhaseCalcAry returns
  // non-zero.
  if (unwrap &&
      FFTwPhaseCalcAry(nullptr, nullptr, (double *)re, (double *)im, nullptr, (LONG)n, Exp.Trans_Freq_FAry[3][w]))
    FFTwPhaseWrapUnwrap(TRUE, (LONG)n, Exp.Trans_Freq_FAry[3][w], nullptr, 1.0);

  double *phase = Exp.Trans_Phase_DAry[w];
  // Only bins in the range are recomputed; the others keep what the array held before.
  for (LONG i = lolim_lval; i < hilim_lval; i++) {
    phase[i] = PhasePolynomial(w, i);
    if (assoc) phase[i] -= Exp.Trans_Freq_FAry[3][a][i];
  }
  if (lines) {
    // Kind 5 keeps the whole polynomial phase before the line overrides below.
    for (ULONG i = 0; i < n; i++) Exp.Trans_Freq_FAry[5][w][i] = (float)phase[i];
    for (ULONG j = 0; j < Exp.Trans_SimPhase_ULines[w]; j++) {
      LONG p = Exp.Trans_SimPhasePos_LAry[w][j], hw = Exp.Trans_SimPhaseWidth_LAry[w][j];
      // A line at p = 100 with hw = 5 sets bins 95 to 104. Lines never fitted (p = -1), and
      // windows reaching below 0 or up to n, are skipped.
      if (p < 0 || p - hw < 0 || (ULONG)(p + hw) >= n) continue;
      for (LONG i = p - hw; i < p + hw; i++) phase[i] = Exp.Trans_SimPhaseBest_DAry[w][j];
    }
    // Unwrapping runs over the whole phase after the line overrides.
    if (unwrap) FFTwPhaseWrapUnwrap(TRUE, (LONG)n, nullptr, phase, 1.0);
  }
  float *re_out = Exp.Trans_Freq_FAry[1][w], *im_out = Exp.Trans_Freq_FAry[2][w];
  for (LONG i = lolim_lval; i < hilim_lval; i++) {
    double t = DEG2RAD * phase[i], c = std::cos(t), s = std::sin(t);
    // Kind 2 receives c·Re - s·Im and kind 1 receives s·Re + c·Im, each narrowed to float.
    im_out[i] = (float)(c * re[i] - s * im[i]);
    re_out[i] = (float)(s * re[i] + c * im[i]);
  }
  if (!unwrap) FFTwPhaseWrapUnwrap(FALSE, (LONG)n, nullptr, phase, 1.0);
  ChildText(w, 2, 0, L"PHASE UPD");
  return TRUE;
}

// Asks first, then checks the marks, the width and the associated simulation. For each simulated
// line inside the marks it finds the best phase and peak over a window of ±hwid_lval bins.
// FFTwPhaseShift then applies those phases over all bins, and kinds 1 and 2 are written to the
// RePS and ImPS files.
BOOL FFTwPhaseZero(BOOL rd_stat, short win_set, LONG lolim_lval, LONG hilim_lval, LONG hwid_lval) {
  if (!ValidSet(win_set)) return FALSE;
  const short w = win_set;
  const std::wstring re_ps = FreqFile(w, L"RePS"), im_ps = FreqFile(w, L"ImPS");
  // The question comes before the status test; a NO, or a status of 0, returns FALSE without a
  // message.
  if (ShellMessage(L"Question", L"PERFORM PHASE ZERO [YES|NO]?\n\nFILE=[%ls] & [%ls] WILL BE OVERWRITTEN",
                   re_ps.c_str(), im_ps.c_str()) != IDYES ||
      Exp.Trans_FFTMChn_Stat[w] == 0)
    return FALSE;
  if (lolim_lval == 0 && hilim_lval == 0) {
    ShellMessage(L"Info", L"MARK FIT REGION IN MAIN WINDOW\n\nABORTING");
    return FALSE;
  }
  if (hwid_lval == 0) {
    ShellMessage(L"Info", L"MARK WIDTH OF FIT REGION IN FREQUENCY DOMAIN WINDOW=[%d]\n\nABORTING", (int)w);
    return FALSE;
  }
  const short s = AssociatedSim(w);
  if (s < 0) {
    ShellMessage(L"Info", L"DSP SIM & ASSOC SIM WITH EXPT CHN=[%d]\n\nABORTING", (int)w);
    return FALSE;
  }
  if (Sim.FI_Lines[s] <= 0) {
    ShellMessage(L"Info", L"SIM [%d] HAS NO LINES TO FIT\n\nABORTING", (int)s);
    return FALSE;
  }
  const LONG lines = Sim.FI_Lines[s];
  const ULONG n = Exp.Trans_Freq_USz[w];
  if (DReAlloc1Dim(&Exp.Trans_SimPhaseBest_DAry[w], lines) != 1 ||
      LReAlloc1Dim(&Exp.Trans_SimPhasePos_LAry[w], lines) != 1 ||
      LReAlloc1Dim(&Exp.Trans_SimPhaseWidth_LAry[w], lines) != 1 || !SizeKind(w, 4, n) || !SizeKind(w, 5, n) ||
      !SizeKind(w, 6, n)) {
    ShellMessage(L"Error", L"FFTwPhaseZero()/Trans_SimPhaseBest_DAry/Trans_SimPhasePos_LAry/Trans_SimPhaseWidth/"
                           L"Trans_Freq_FAry[ 4-6 ] - ALLOCATION ERROR");
    return FALSE;
  }
  // The line count is stored before fitting, so FFTwPhaseShift walks every line. A line left
  // unfitted keeps position -1, which it skips.
  Exp.Trans_SimPhase_ULines[w] = (ULONG)lines;
  for (ULONG i = 0; i < n; i++) Exp.Trans_Freq_FAry[4][w][i] = 0.0f;
  for (LONG j = 0; j < lines; j++) {
    Exp.Trans_SimPhaseBest_DAry[w][j] = 0.0;
    Exp.Trans_SimPhasePos_LAry[w][j] = -1;
    Exp.Trans_SimPhaseWidth_LAry[w][j] = hwid_lval;
  }
  // rd_stat 1 forces a fresh read of the float pair even when one is held.
  if (re_fpt[w] == nullptr || im_fpt[w] == nullptr || rd_stat == 1) {
    if (!ReadHeldPair(w, &re_fpt[w], &im_fpt[w], &reim_fusz[w])) return FALSE;
  }
  if (reim_fusz[w] != n) {
    ShellMessage(L"Error", L"FFTwPhaseZero()\n\nFFT FILE SZ=[%ld] != STORED SZ=[%ld]\n\nABORTING", (long)reim_fusz[w],
                 (long)n);
    return FALSE;
  }
  LONG counted = 0;
  for (LONG j = 0; j < lines; j++) {
    LONG pos = (LONG)AbsFrq2FilePos(w, Sim.FI_Sim_Erg[s][j]);
    LONG lo = pos - hwid_lval, hi = pos + hwid_lval;
    // pos = 500 and hwid_lval = 20 give the window 480 to 519 (hi = 520, exclusive). The line is
    // skipped unless the marks lie strictly around 500 and 520 <= n.
    if (!(lolim_lval < pos && pos < hilim_lval) || lo < 0 || (ULONG)hi > n) continue;
    LONG peak = -1;
    double best = LineBestPhase(re_fpt[w], im_fpt[w], lo, hi, &peak);
    Exp.Trans_SimPhaseBest_DAry[w][j] = best;
    Exp.Trans_SimPhasePos_LAry[w][j] = peak;
    // (hi - lo) / 2 equals hwid_lval, the half-width FFTwPhaseShift uses.
    Exp.Trans_SimPhaseWidth_LAry[w][j] = (hi - lo) / 2;
    for (LONG i = lo; i < hi; i++) Exp.Trans_Freq_FAry[4][w][i] = (float)best;
    counted++;
    // Each fitted line overwrites mark 1, so the last fitted window stays marked in child 1.
    Win.Child_Mark_LAry[w][1][0] = lo;
    Win.Child_Mark_LAry[w][1][1] = hi;
    if (Win.Child_Stat[w][1]) ShellWindowUpdate(L"CB_45C", Win.Child_Hwnd[w][1], TRUE);
  }
  // The whole range is corrected so that every line's phase takes effect. Kinds 1 and 2 are then
  // complete for the write.
  if (!FFTwPhaseShift(w, 0, (LONG)n)) return FALSE;
  if (!ManBinFileWrite(re_ps.c_str(), nullptr, Exp.Trans_Freq_FAry[1][w], nullptr, ARRAY_FILE_FLOAT, 0, (LONG)n, FALSE,
                       FALSE) ||
      !ManBinFileWrite(im_ps.c_str(), nullptr, Exp.Trans_Freq_FAry[2][w], nullptr, ARRAY_FILE_FLOAT, 0, (LONG)n, FALSE,
                       FALSE))
    return FALSE;
  // counted is the number of lines fitted, not the number of simulated lines.
  ShellStatus(3, L"PHASES=[%ld] CORRECTED IN [%ls] & [%ls] SAVED", (long)counted, re_ps.c_str(), im_ps.c_str());
  ShellMessage(L"Info", L"PHASES=[%ld] CORRECTED IN [%ls] & [%ls] SAVED", (long)counted, re_ps.c_str(), im_ps.c_str());
  return TRUE;
}
