// Forward real-to-complex Fourier transforms of sampled records on FFTW 3 (double
// precision, unnormalised: X[k] = sum x[n] exp(-2 pi i k n / N), k = 0..N/2), handed
// back as magnitude, real part, imaginary part and phase in degrees, and the
// tapered-cosine (Tukey) window. FFTW's planner is not thread-safe, so every plan
// is made and destroyed under one lock (FFTwPlanR2C, FFTwPlanDestroy); plans run on
// any thread. The plan cache of FFTwConvertAry is kept per thread.
#pragma once

#include <fftw3.h>

#include "platform/types.h"

// Makes (FFTW_ESTIMATE) and destroys a real-to-complex plan under the planner lock.
fftw_plan FFTwPlanR2C(int n, double *in, fftw_complex *out);
void FFTwPlanDestroy(fftw_plan plan);
// Makes (FFTW_ESTIMATE) a complex-to-real (inverse, unnormalised) plan under the
// planner lock; destroyed with FFTwPlanDestroy.
fftw_plan FFTwPlanC2R(int n, fftw_complex *in, double *out);

// The smallest length >= n whose prime factors are 2, 3, 5 and 7 only (the
// lengths FFTW transforms fastest); n itself when n < 2.
LONG FFTwFastLength(LONG n);

// Linear cross-correlation of a[0..na) with b[0..nb) through zero-padded
// transforms: out[s + na - 1] = sum over i of a[i] x b[i + s] for every shift s
// from -(na - 1) to nb - 1 (na + nb - 1 values; only pairs inside both arrays
// count). Computed in double precision at FFTwFastLength(na + nb - 1); the
// values carry the transform's rounding (relative to the largest products), not
// exact sums. FALSE without a message when na or nb is below 1 or a buffer or
// plan cannot be made.
BOOL FFTwCorrelateAry(const double *a, LONG na, const double *b, LONG nb, double *out);

// The transform buffers and plans of the correlation, kept by their owner (a
// processing set's workspace) for further correlations of the same transform
// length: a repeated correlation then makes no plan and touches no fresh
// memory. One thread at a time.
struct FFTCORRWORK {
  LONG n = 0;                   // transform length of the buffers and plans (0: none)
  double *buf = nullptr;        // n values
  fftw_complex *fa = nullptr;   // n / 2 + 1 bins each
  fftw_complex *fb = nullptr;
  fftw_plan fwd = nullptr;
  fftw_plan inv = nullptr;
  FFTCORRWORK() = default;
  FFTCORRWORK(const FFTCORRWORK &) = delete;
  FFTCORRWORK &operator=(const FFTCORRWORK &) = delete;
  ~FFTCORRWORK();
  void Release();
};

// FFTwCorrelateAry with the buffers and plans of work, made or remade when the
// transform length differs from theirs. The values are those of
// FFTwCorrelateAry to the last bit.
BOOL FFTwCorrelateAryWith(const double *a, LONG na, const double *b, LONG nb, double *out, FFTCORRWORK *work);

// Transforms the hilim_lval - lolim_lval floats from in_fpt on (the caller passes
// the array advanced to lolim_lval), zero-padded to tot_pts when that is longer,
// after the Tukey window of taper fraction filter_prm when filter_stat is 1.
// out_id: 0 magnitude, 1 real, 2 imaginary, 3 phase (degrees) into oM_fpt; 5 the
// magnitude into oM_fpt and real, imaginary and phase into each non-null array;
// other values write nothing. Arrays hold N/2+1 values. When update_stat points at
// 1 nothing is done; after a transform it is set to 1. The plan and buffers are
// kept between calls (per thread) while the length stays the same.
BOOL FFTwConvertAry(LONG lolim_lval, LONG hilim_lval, LONG tot_pts, float *in_fpt, float *oM_fpt, float *oRe_fpt,
                    float *oIm_fpt, float *oPh_fpt, short out_id, BOOL filter_stat, double filter_prm,
                    BOOL unwrap_stat, BOOL *update_stat, BOOL msg_stat);

// file_stat not 1: as FFTwConvertAry with a plan of its own and without the window.
// file_stat 1: transforms the elements [lolim_lval, hilim_lval) of the float file
// in_flnm (or the open descriptor i_fd when not -1) into the float files
// in_flnm + "Ma", "Re", "Im", "Ph" (N/2 values each; the magnitude into o_fd when
// not -1). msg_stat 1 asks about zero padding, unwrapping and the frequency axis.
BOOL FFTwConvertFileAry(BOOL file_stat, TCHAR *in_flnm, int i_fd, int o_fd, LONG lolim_lval, LONG hilim_lval,
                        LONG tot_pts, float *in_fpt, float *oM_fpt, float *oRe_fpt, float *oIm_fpt, float *oPh_fpt,
                        short out_id, BOOL filter_stat, double filter_prm, BOOL unwrap_stat, BOOL *update_stat,
                        BOOL msg_stat);

// Multiplies the elements [lowin_lval, hiwin_lval) of f_pt and of d_pt (each when
// non-null) by the Tukey window (func_id 0) of taper fraction func_prm (> 0):
// func_opt 1 tapers both ends, -1 the inverse (ends kept, middle suppressed). Each
// factor is blended to (1 - func_nrm) + func_nrm * w. FALSE after a Warning for a
// bad window or a taper fraction not above 0; other func_id or func_opt change
// nothing (TRUE).
BOOL FFTwFilterAry(short func_id, short func_opt, double func_prm, double func_nrm, LONG lowin_lval, LONG hiwin_lval,
                   LONG ary_sz, float *f_pt, double *d_pt);
