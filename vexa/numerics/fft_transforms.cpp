// Forward FFTs of sampled records on FFTW 3 and the Tukey window.
#include "vexa/numerics/fft_transforms.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/phase.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"

// Serializes every plan creation and destruction in this file, since FFTW's planner may not run on
// two threads at once, while executing a finished plan needs no lock.
static std::mutex fftw_planner_lock;

// Uses FFTW_ESTIMATE, so planning does not overwrite the arrays. The plan stays bound to `in` and
// `out`, and callers later run it on the same buffers or on arrays of the same length.
fftw_plan FFTwPlanR2C(int n, double *in, fftw_complex *out)
{
  std::lock_guard<std::mutex> hold(fftw_planner_lock);
  return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
}

// The inverse plan is unnormalized: a forward and then an inverse transform scale the data by n. A
// complex-to-real execution may overwrite its complex input.
fftw_plan FFTwPlanC2R(int n, fftw_complex *in, double *out)
{
  std::lock_guard<std::mutex> hold(fftw_planner_lock);
  return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE);
}

void FFTwPlanDestroy(fftw_plan plan)
{
  // A null plan is ignored, so the release code can call this on plans that were never made.
  if (!plan) return;
  std::lock_guard<std::mutex> hold(fftw_planner_lock);
  fftw_destroy_plan(plan);
}

// Returns the smallest length m >= n with no prime factor above 7, which FFTW transforms
// efficiently. For example, 11 gives 12 (2·2·3) and 13 gives 14 (2·7).
LONG FFTwFastLength(LONG n)
{
  // Without this guard, a length of 0 would never leave the factor loop, because 0 % 2 stays 0.
  if (n < 2) return n;
  for (LONG m = n;; m++) {
    LONG r = m;
    for (LONG f : {2, 3, 5, 7})
      while (r % f == 0) r /= f;
    if (r == 1) return m;
  }
}

void FFTCORRWORK::Release()
{
  FFTwPlanDestroy(fwd);
  FFTwPlanDestroy(inv);
  fftw_free(buf);
  fftw_free(fa);
  fftw_free(fb);
  // The pointers are cleared and n is set to 0, so a later CorrelationPlans call cannot match a
  // stale length and rebuilds everything.
  fwd = inv = nullptr;
  buf = nullptr;
  fa = fb = nullptr;
  n = 0;
}

FFTCORRWORK::~FFTCORRWORK() { Release(); }

// Buffers and plans of work for transform length n; FALSE (work released)
// when one cannot be made.
static BOOL CorrelationPlans(FFTCORRWORK *work, LONG n)
{
  // The plans are tied to these exact buffers, so they are reused only for the same length.
  if (work->n == n) return TRUE;
  work->Release();
  const LONG nbin = n / 2 + 1;
  work->buf = (double *)fftw_malloc(sizeof(double) * (size_t)n);
  work->fa = (fftw_complex *)fftw_malloc(sizeof(fftw_complex) * (size_t)nbin);
  work->fb = (fftw_complex *)fftw_malloc(sizeof(fftw_complex) * (size_t)nbin);
  // Plans are made only when all three buffers exist. Otherwise fwd and inv stay null from
  // Release, and the check below rejects the work.
  if (work->buf && work->fa && work->fb) {
    work->fwd = FFTwPlanR2C(n, work->buf, work->fa);
    work->inv = FFTwPlanC2R(n, work->fa, work->buf);
  }
  if (!work->fwd || !work->inv) {
    work->Release();
    return FALSE;
  }
  // n is recorded only after both plans exist, so a failure forces a full rebuild on the next
  // call.
  work->n = n;
  return TRUE;
}

BOOL FFTwCorrelateAryWith(const double *a, LONG na, const double *b, LONG nb, double *out, FFTCORRWORK *work)
{
  // Rejects empty records. It also bounds the combined length, so the rounded-up transform length
  // still fits the int that FFTW takes.
  if (na < 1 || nb < 1 || (int64_t)na + nb - 1 > INT32_MAX / 2) return FALSE;
  // A length of at least na+nb-1 makes the circular correlation equal the linear one. For example,
  // na=4 and nb=3 give 6, which is already 2·3.
  const LONG n = FFTwFastLength(na + nb - 1);
  const LONG nbin = n / 2 + 1;
  if (!CorrelationPlans(work, n)) return FALSE;
  double *buf = work->buf;
  fftw_complex *fa = work->fa, *fb = work->fb;
  // Both records zero-padded to n, so that no shift wraps onto another.
  std::copy(a, a + na, buf);
  std::fill(buf + na, buf + n, 0.0);
  fftw_execute_dft_r2c(work->fwd, buf, fa);
  std::copy(b, b + nb, buf);
  std::fill(buf + nb, buf + n, 0.0);
  fftw_execute_dft_r2c(work->fwd, buf, fb);
  // conj(A) B transforms back to the correlation, shift s at index s mod n.
  for (LONG k = 0; k < nbin; k++) {
    // Forms conj(A)·B bin by bin and stores it in place in fa. The real part is ar·br+ai·bi and
    // the imaginary part is ar·bi−ai·br.
    const double re = fa[k][0] * fb[k][0] + fa[k][1] * fb[k][1];
    const double im = fa[k][0] * fb[k][1] - fa[k][1] * fb[k][0];
    fa[k][0] = re;
    fa[k][1] = im;
  }
  // This overwrites buf with the correlation and may overwrite fa; both are refilled on the next
  // call.
  fftw_execute_dft_c2r(work->inv, fa, buf);
  const double scale = 1.0 / (double)n;
  // out needs na+nb-1 entries. Entry j holds shift s=j−(na−1), the sum of a[i]·b[i+s]. With na=4,
  // nb=3 and n=6, out[0] comes from buf[3] (s=−3), out[3] from buf[0] and out[5] from buf[2].
  for (LONG s = -(na - 1); s < nb; s++) out[s + na - 1] = buf[s >= 0 ? s : n + s] * scale;
  return TRUE;
}

BOOL FFTwCorrelateAry(const double *a, LONG na, const double *b, LONG nb, double *out)
{
  // Builds and frees its plans on every call; FFTwCorrelateAryWith with a kept FFTCORRWORK reuses
  // them across calls.
  FFTCORRWORK work;
  return FFTwCorrelateAryWith(a, na, b, nb, out, &work);
}

// Plan and buffers kept between calls of FFTwConvertAry on one thread; released
// when the thread ends.
struct FFTWCACHE {
  fftw_plan p = nullptr;
  double *in_dpt = nullptr;
  fftw_complex *out_ript = nullptr;
  // The transform length the current plan and buffers were made for; 0 means none exist yet.
  LONG flsz_save = 0;
  void Release()
  {
    FFTwPlanDestroy(p);
    fftw_free(in_dpt);
    fftw_free(out_ript);
    p = nullptr;
    in_dpt = nullptr;
    out_ript = nullptr;
    flsz_save = 0;
  }
  ~FFTWCACHE() { Release(); }
};

// Each thread gets its own plan and buffers, so concurrent calls never execute into the same
// arrays.
static thread_local FFTWCACHE fftw_cache;

// Writes the outputs selected by out_id from bins 0..nbin-1.
static void FFTwWriteOutputs(const fftw_complex *out, LONG nbin, short out_id, float *oM_fpt, float *oRe_fpt,
                             float *oIm_fpt, float *oPh_fpt, BOOL unwrap_stat)
{
  auto magnitude = [&](float *dst) {
    for (LONG k = 0; k < nbin; k++) dst[k] = (float)std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
  };
  auto phase = [&](float *dst) {
    // The phase is unwrapped only when unwrap_stat is exactly 1 and FFTwPhaseCalcAry succeeded.
    if (FFTwPhaseCalcAry(nullptr, nullptr, nullptr, nullptr, (fftw_complex *)out, nbin, dst) && unwrap_stat == 1)
      FFTwPhaseWrapUnwrap(TRUE, nbin, dst, nullptr, 1.0);
  };
  // Ids 0 to 3 write a single quantity (magnitude, real part, imaginary part, phase) into oM_fpt.
  // Id 5 writes all four into their own arrays, skipping null ones. Any other id writes nothing.
  switch (out_id) {
    case 0:
      if (oM_fpt) magnitude(oM_fpt);
      break;
    case 1:
      if (oM_fpt)
        for (LONG k = 0; k < nbin; k++) oM_fpt[k] = (float)out[k][0];
      break;
    case 2:
      if (oM_fpt)
        for (LONG k = 0; k < nbin; k++) oM_fpt[k] = (float)out[k][1];
      break;
    case 3:
      if (oM_fpt) phase(oM_fpt);
      break;
    case 5:
      if (oM_fpt) magnitude(oM_fpt);
      if (oRe_fpt)
        for (LONG k = 0; k < nbin; k++) oRe_fpt[k] = (float)out[k][0];
      if (oIm_fpt)
        for (LONG k = 0; k < nbin; k++) oIm_fpt[k] = (float)out[k][1];
      if (oPh_fpt) phase(oPh_fpt);
      break;
    default:
      break;
  }
}

BOOL FFTwConvertAry(LONG lolim_lval, LONG hilim_lval, LONG tot_pts, float *in_fpt, float *oM_fpt, float *oRe_fpt,
                    float *oIm_fpt, float *oPh_fpt, short out_id, BOOL filter_stat, double filter_prm,
                    BOOL unwrap_stat, BOOL *update_stat, BOOL msg_stat)
{
  (void)msg_stat;
  LONG len = hilim_lval - lolim_lval;
  if (len < 1) {
    ShellMessage(L"Warning", L"FFTwConvertAry()\n\nARY LIMITS ERROR\n\nLO=[%ld] HI=[%ld]\n\nABORTING",
               (long)lolim_lval, (long)hilim_lval);
    return FALSE;
  }
  // An update flag that is already 1 marks the outputs as current, so the call returns without
  // transforming.
  if (update_stat && *update_stat == 1) return TRUE;
  // tot_pts only lengthens the transform by zero padding. For example, len=1000 and tot_pts=4096
  // give n=4096 and 2049 output bins; a tot_pts below len is ignored.
  LONG n = tot_pts > len ? tot_pts : len;
  FFTWCACHE &c = fftw_cache;
  // The cached plan is rebuilt only when the length changes, so alternating between lengths
  // rebuilds it each time.
  if (n != c.flsz_save) {
    c.Release();
    c.in_dpt = (double *)fftw_malloc(sizeof(double) * (size_t)n);
    c.out_ript = (fftw_complex *)fftw_malloc(sizeof(fftw_complex) * ((size_t)n / 2 + 1));
    if (!c.in_dpt || !c.out_ript) {
      c.Release();
      ShellMessage(L"Error", L"FFTwConvertAry()/in_dpt SZ=[%ld]/out_ript SZ=[%ld] - CORE ALLOCATION ERROR",
                 (long)n, (long)(n / 2 + 1));
      return FALSE;
    }
    c.p = FFTwPlanR2C(n, c.in_dpt, c.out_ript);
    c.flsz_save = n;
  }
  // in_fpt must already point at the first sample of the stretch; lolim_lval sets only the length.
  for (LONG i = 0; i < len; i++) c.in_dpt[i] = (double)in_fpt[i];
  // The taper covers just the len data samples, so it closes at the end of the data rather than at
  // the end of the padding.
  if (filter_stat == 1 && !FFTwFilterAry(0, 1, filter_prm, 1.0, 0, len, len, nullptr, c.in_dpt)) return FALSE;
  // The cached buffer keeps the previous call's values, so the padding has to be zeroed again on
  // every call.
  for (LONG i = len; i < n; i++) c.in_dpt[i] = 0.0;
  fftw_execute(c.p);
  FFTwWriteOutputs(c.out_ript, n / 2 + 1, out_id, oM_fpt, oRe_fpt, oIm_fpt, oPh_fpt, unwrap_stat);
  if (update_stat) *update_stat = 1;
  return TRUE;
}

// Loops because write may take fewer bytes than asked. A zero or failing write gives FALSE, and
// part of the data may already be written.
static BOOL FFTwWriteAll(int fd, const float *v, LONG count)
{
  size_t bytes = sizeof(float) * (size_t)count;
  const char *p = (const char *)v;
  while (bytes > 0) {
    ssize_t w = write(fd, p, bytes);
    if (w <= 0) return FALSE;
    p += w;
    bytes -= (size_t)w;
  }
  return TRUE;
}

BOOL FFTwConvertFileAry(BOOL file_stat, TCHAR *in_flnm, int i_fd, int o_fd, LONG lolim_lval, LONG hilim_lval,
                        LONG tot_pts, float *in_fpt, float *oM_fpt, float *oRe_fpt, float *oIm_fpt, float *oPh_fpt,
                        short out_id, BOOL filter_stat, double filter_prm, BOOL unwrap_stat, BOOL *update_stat,
                        BOOL msg_stat)
{
  LONG len = hilim_lval - lolim_lval;
  if (len < 1) {
    ShellMessage(L"Warning", L"FFTwConvertFileAry()\n\nFILE LIMITS ERROR\n\nLO=[%ld] HI=[%ld]\n\nABORTING",
               (long)lolim_lval, (long)hilim_lval);
    return FALSE;
  }
  BOOL file_mode = file_stat == 1;
  LONG pad = 0;
  int in_fd = -1, ma_fd = -1;
  // The input this call opens itself: a regular file only, checked again
  // before the outputs replace their files.
  CheckedInput own;
  // The outputs this call makes replace older files of their names only when
  // all of them are whole; the magnitude goes to the caller's descriptor when
  // it gives one.
  PlatformReplaceFile ma_out, re_out, im_out, ph_out;
  std::vector<float> work;
  std::wstring base = in_flnm ? in_flnm : L"";

  // Closes the input this call opened and gives up the outputs not put in place.
  auto close_all = [&]() {
    own.Close();
    in_fd = ma_fd = -1;
    for (PlatformReplaceFile *f : {&ma_out, &re_out, &im_out, &ph_out}) f->Abandon();
  };

  if (!file_mode) {
    if (update_stat && *update_stat == 1) return TRUE;
    pad = tot_pts - len > 0 ? tot_pts - len : 0;
  } else {
    // A descriptor passed in by the caller is read from but is not closed here; only the input
    // this call opens is closed.
    if (i_fd == -1) {
      if (!own.Open(base.c_str())) {
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                     base.c_str(), own.OpenFault().c_str());
        return FALSE;
      }
      in_fd = own.Fd();
    } else {
      in_fd = i_fd;
    }
    if (o_fd == -1) {
      if (!ma_out.Open((base + L"Ma").c_str(), L"__vxfft", L"wb")) {
        close_all();
        ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\nABORTING",
                   base.c_str());
        return FALSE;
      }
    } else {
      ma_fd = o_fd;
    }
    if (!re_out.Open((base + L"Re").c_str(), L"__vxfft", L"wb") || !im_out.Open((base + L"Im").c_str(), L"__vxfft", L"wb") ||
        !ph_out.Open((base + L"Ph").c_str(), L"__vxfft", L"wb")) {
      close_all();
      ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILES [%ls]+EXTENSIONS FOR WRITING\n\nABORTING",
                 base.c_str());
      return FALSE;
    }
    // Without messages, padding up to tot_pts is silent. With messages, it is offered only when
    // tot_pts exceeds len and is not 1.
    if (msg_stat != 1) {
      pad = tot_pts - len > 0 ? tot_pts - len : 0;
    } else if (tot_pts != 1 && tot_pts > len) {
      if (ShellMessage(L"Question",
                     L"FFT OF [%ld] PTS FROM [%ld] TO [%ld]\n\nZERO PAD FILE OUT TO [%ld] POINTS [YES] | [NO]?",
                     (long)len, (long)lolim_lval, (long)hilim_lval, (long)tot_pts) == IDYES)
        pad = tot_pts - len;
    }
    try {
      // work holds the read samples and is later reused as the staging buffer for each output, so
      // it needs n entries.
      work.assign((size_t)(len + pad), 0.0f);
    } catch (...) {
      close_all();
      ShellMessage(L"Error", L"FFTwConvertFileAry()/i_fpt - CORE ALLOCATION ERROR - SZ=[%ld]", (long)(len + pad));
      return FALSE;
    }
    if (msg_stat == 1) unwrap_stat = ShellMessage(L"Question", L"UNWRAP PHASE [YES] | [NO]?") == IDYES;
  }

  LONG n = len + pad;
  double *in_dpt = (double *)fftw_malloc(sizeof(double) * (size_t)n);
  fftw_complex *out_ript = (fftw_complex *)fftw_malloc(sizeof(fftw_complex) * ((size_t)n / 2 + 1));
  if (!in_dpt || !out_ript) {
    fftw_free(in_dpt);
    fftw_free(out_ript);
    close_all();
    ShellMessage(L"Error", L"FFTwConvertFileAry()/in_dpt/out_ript - CORE ALLOCATION ERROR");
    return FALSE;
  }
  fftw_plan p = FFTwPlanR2C(n, in_dpt, out_ript);
  auto release = [&]() {
    FFTwPlanDestroy(p);
    fftw_free(in_dpt);
    fftw_free(out_ript);
  };

  const float *samples = in_fpt;
  if (file_mode) {
    size_t want = sizeof(float) * (size_t)len;
    ssize_t got = -1;
    // Each sample is four bytes of float32, so lolim_lval·4 is the stretch's byte offset. got
    // stays −1 when the seek fails, and the read loop collects short reads.
    if (lseek(in_fd, (off_t)lolim_lval * 4, SEEK_SET) >= 0) {
      size_t total = 0;
      char *dst = (char *)work.data();
      while (total < want) {
        ssize_t r = read(in_fd, dst + total, want - total);
        if (r <= 0) break;
        total += (size_t)r;
      }
      got = (ssize_t)total;
    }
    if (got < (ssize_t)want) {
      release();
      close_all();
      ShellMessage(L"Warning", L"FFTwConvertFileAry()\n\nFAILED TO READ INPUT FILE [%ls]\n\nABORTING",
                 base.c_str());
      return FALSE;
    }
    if (filter_stat == 1 && !FFTwFilterAry(0, 1, filter_prm, 1.0, 0, len, len, work.data(), nullptr)) {
      release();
      close_all();
      return FALSE;
    }
    samples = work.data();
  }
  for (LONG i = 0; i < len; i++) in_dpt[i] = (double)samples[i];
  for (LONG i = len; i < n; i++) in_dpt[i] = 0.0;
  fftw_execute(p);

  BOOL ok = TRUE;
  if (!file_mode) {
    FFTwWriteOutputs(out_ript, n / 2 + 1, out_id, oM_fpt, oRe_fpt, oIm_fpt, oPh_fpt, unwrap_stat);
  } else {
    // The work array (N values) carries each output in turn; N/2 bins are written.
    LONG nbin = n / 2 + 1;
    // Only n/2 bins are written, so the last bin (the Nyquist bin for even n) is dropped. For
    // example, n=4096 gives 2049 bins and 2048 written values.
    LONG nout = n / 2;
    float *w = work.data();
    for (LONG k = 0; k < nbin && k < n; k++)
      w[k] = (float)std::sqrt(out_ript[k][0] * out_ript[k][0] + out_ript[k][1] * out_ript[k][1]);
    // The "&& ok" is placed last, so every later write is still attempted after a failure, and the
    // failure is remembered.
    ok = (ma_fd >= 0 ? FFTwWriteAll(ma_fd, w, nout) : ma_out.Write(w, sizeof(float), (size_t)nout)) && ok;
    for (LONG k = 0; k < nout; k++) w[k] = (float)out_ript[k][0];
    ok = re_out.Write(w, sizeof(float), (size_t)nout) && ok;
    for (LONG k = 0; k < nout; k++) w[k] = (float)out_ript[k][1];
    ok = im_out.Write(w, sizeof(float), (size_t)nout) && ok;
    std::vector<float> ph((size_t)nbin);
    if (FFTwPhaseCalcAry(nullptr, nullptr, nullptr, nullptr, out_ript, nbin, ph.data())) {
      if (unwrap_stat == 1) FFTwPhaseWrapUnwrap(TRUE, nbin, ph.data(), nullptr, 1.0);
      ok = ph_out.Write(ph.data(), sizeof(float), (size_t)nout) && ok;
    }
    // The input is checked only after every write and before any commit, so a failed check leaves
    // the older files of those names in place.
    if (ok && !CheckedInputsStand(L"FFTwConvertFileAry()", {&own}, (base + L"Re").c_str())) {
      release();
      close_all();
      return FALSE;
    }
    // Commits stop at the first failure. ma_out is not open when the caller supplied o_fd, so it
    // is skipped.
    for (PlatformReplaceFile *f : {&ma_out, &re_out, &im_out, &ph_out})
      if (ok && f->IsOpen() && !f->Commit()) ok = FALSE;
  }
  release();
  close_all();
  if (!ok) {
    ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILES [%ls]+EXTENSIONS FOR WRITING\n\nABORTING",
                 base.c_str());
    return FALSE;
  }

  if (file_mode && msg_stat == 1) {
    // d is 0 for a step of rate/n and 2 for rate/(n−2).
    LONG d = ShellMessage(L"Question",
                        L"DEFINE RESOLUTION BASED ON (RATE/INPUT SIZE) [%ld] [YES] | (RATE/(INPUT SIZE-2) FOR LECROY) [%ld] [NO]?",
                        (long)n, (long)(n - 2)) == IDYES
                 ? 0
                 : 2;
    double rate = Cnv.FFT_SmpRate_GHz;
    // The step is in MHz. For example, 10 GS/s and n=4096 give 10e9/4096/1e6 ≈ 2.441 MHz; the band
    // is half the rate, 5000 MHz.
    double step = rate * 1e9 / (double)(n - d) / 1e6;
    double band = rate * 1e9 / 2.0 / 1e6;
    if (ShellMessage(L"Question",
                   L"SAMPLING RATE\t=[%.6le] GS/SEC\nDIG STEP    \t=[%.6le] MHz\nBANDWIDTH\t=[%.6le] MHz\n\nDEFINE CALIB FACTORS FOR FRQ DOMAIN?",
                   rate, step, band) == IDYES) {
      // With Pts_FSR at 1, Frq_Stp[3] equals the computed step.
      Dsp.Pts_FSR = 1;
      Dsp.Fsr = step;
      Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
    }
  }
  // The update flag is set only in array mode; the file path never marks its outputs as current.
  if (!file_mode && update_stat) *update_stat = 1;
  return TRUE;
}

BOOL FFTwFilterAry(short func_id, short func_opt, double func_prm, double func_nrm, LONG lowin_lval, LONG hiwin_lval,
                   LONG ary_sz, float *f_pt, double *d_pt)
{
  LONG m = hiwin_lval - lowin_lval;
  // The window [lowin_lval, hiwin_lval) must lie inside an array of ary_sz elements.
  if (m < 0 || lowin_lval < 0 || ary_sz < hiwin_lval) {
    ShellMessage(L"Warning", L"FFTwFilterAry()\n\nINVALID WINDOW SIZE\n\nABORTING");
    return FALSE;
  }
  // Only function 0 with option 1 or −1 changes data; any other choice succeeds and leaves the
  // arrays unchanged.
  if (func_id != 0 || (func_opt != 1 && func_opt != -1)) return TRUE;
  // Written as !(> 0) so that NaN is rejected as well as zero and negative fractions.
  if (!(func_prm > 0.0)) {
    ShellMessage(L"Warning", L"FFTwFilterAry()\n\nTAPER FRACTION=[%lf] MUST BE ABOVE 0\n\nABORTING", func_prm);
    return FALSE;
  }
  const double alpha = func_prm;
  const double am = alpha * (double)m;
  // The tapers cover k<=a and k>=b. For example, m=100 and alpha=0.2 give am=20, a=10 and b=90.
  const LONG a = (LONG)(alpha * (double)m / 2.0);
  const LONG b = (LONG)((double)m * (1.0 - alpha / 2.0));
  // Window factor of element k of the stretch; FALSE when the element stays as it is.
  auto factor = [&](LONG k, double *w) -> BOOL {
    // Option 1 is the Tukey taper, rising from 0 at k=0 to 1 at k=a and falling from 1 at k=b
    // (k=99 gives about 0.024), while the middle is left untouched. Option −1 is its complement: 1
    // at k=0, 0 from k=a through the middle, and rising back from k=b.
    if (func_opt == 1) {
      if (k <= a)
        *w = 0.5 * (1.0 + std::cos(PIE * (2.0 * k / am - 1.0)));
      else if (k >= b)
        *w = 0.5 * (1.0 + std::cos(PIE * (2.0 * k / am - 2.0 / alpha + 1.0)));
      else
        return FALSE;
    } else {
      if (k <= a)
        *w = 0.5 * (1.0 + std::cos(PIE * 2.0 * k / am));
      else if (k < b)
        *w = 0.0;
      else
        *w = 0.5 * (1.0 + std::cos(PIE * (2.0 * k / am - 2.0 / alpha + 2.0)));
    }
    *w = (1.0 - func_nrm) + func_nrm * *w;
    return TRUE;
  };
  for (LONG i = lowin_lval; i < hiwin_lval; i++) {
    double w;
    // k is counted from the window's start, and elements that option 1 leaves unchanged are
    // skipped.
    if (!factor(i - lowin_lval, &w)) continue;
    // Both arrays may be given, and each non-null one is scaled at the same index.
    if (f_pt) f_pt[i] = (float)((double)f_pt[i] * w);
    if (d_pt) d_pt[i] *= w;
  }
  return TRUE;
}
