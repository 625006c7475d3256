// Phase helpers and complex arithmetic on pairs of float arrays or float files
// (base + "Re" / "Im", with "Ma" magnitude and "Ph" phase files beside them).
// Angles are in degrees.
#pragma once

#include <fftw3.h>

#include "platform/types.h"

// Phase atan2(im, re) in degrees of ary_sz pairs from the float pair, else the
// double pair, else the complex array, into ph_fpt. FALSE after a Warning when the
// first pair is (0, 0); later (0, 0) pairs get phase 0 and are counted.
BOOL FFTwPhaseCalcAry(float *re_fpt, float *im_fpt, double *re_dpt, double *im_dpt, fftw_complex *ri_cpt,
                      LONG ary_sz, float *ph_fpt);

// unwrap_stat 1: removes 360-degree jumps (a step of exactly 180 is kept); else
// folds into the band of +-180 * wrap_pi_cyc_scl degrees. In place on each
// non-null array. TRUE.
BOOL FFTwPhaseWrapUnwrap(BOOL unwrap_stat, LONG ary_sz, float *ph_fpt, double *ph_dpt, double wrap_pi_cyc_scl);

// Rotates the pair (Re, Im) by shiftdeg_dval degrees in place. TRUE.
BOOL FFTwPhaseShiftAry(double shiftdeg_dval, LONG ary_sz, float *Re_fpt, float *Im_fpt);

// Complex file arithmetic, streamed in blocks: op_id 0 multiply, 1 divide the pair
// in1 by the pair in2 into the pair out; 2 magnitude of in1 into out + "Ma"; 3
// rotation of in1 by Cnv.FFT_PhasePrm degrees into the pair out. FALSE after a
// message when a file cannot be opened or created, the pairs differ in length,
// memory is short, or an input ends early.
BOOL FFTwMultDivFile(TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *out_flnm, short op_id);
