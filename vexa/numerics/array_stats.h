// Whole-array statistics and resampling: Allan variance, resampling of unevenly
// spaced series onto an even grid, uniform noise, resizing of evenly spaced series
// by natural cubic spline, and minimum / maximum / mean / standard deviation of an
// array or of the difference of two arrays. Arrays are 0-based; of the integer,
// float and double pointers, null means "not given". No routine keeps state
// between calls: any number of threads may run them at once.
#pragma once

#include "platform/types.h"

// Allan variance (dev_stat 0) or deviation (1) of the ary_sz values for averaging
// lengths m = 1 .. ary_sz/2 (non-overlapping block means); result m-1 goes to
// out_fpt / out_dpt, or over in_fpt / in_dpt when the output is null. FALSE only
// when a work array cannot be made.
BOOL AllanVarDev(float *in_fpt, float *out_fpt, double *in_dpt, double *out_dpt, LONG ary_sz, BOOL dev_stat,
                 BOOL msg_stat);

// Resamples y(x), known at the i_sz positions xin_dpt (rising or falling), onto
// i_sz evenly spaced positions from the first to the last x into yout_dpt, by
// natural cubic spline. fl_stat, the file names and the float arrays are not
// used. FALSE when the spline fails (fewer than 2 points, allocation).
BOOL InterpolateFileAry(BOOL fl_stat, TCHAR *in_flnm, TCHAR *out_flnm, LONG i_sz, float *xin_fpt, float *yin_fpt,
                        float *yout_fpt, double *xin_dpt, double *yin_dpt, double *yout_dpt, BOOL msg_stat);

// Adds to every element a value (2r + 1 - P)/P, r uniform in 0..P-1, P = rand_prec
// (at least 1). The generator is seeded from the clock once per run. TRUE.
BOOL NoiseRandomAddAry(float *in_fpt, double *in_dpt, LONG ary_sz, LONG rand_prec, BOOL msg_stat);
// Reseeds the generator of NoiseRandomAddAry (tests fix the sequence with it).
void NoiseRandomSeed(unsigned int seed);

// Resamples an evenly spaced series of i_usz values (step i_stp) by natural cubic
// spline to o_sz values (sz_stat 1; negative o_sz: |o_sz| times i_usz) or to step
// o_stp (sz_stat 0), multiplying by yscl_dval and clamping to +-1e20. fl_stat 1
// reads the float file in_flnm and writes out_flnm; otherwise the input is in_dpt
// (else in_fpt) and the output goes to *out_fpt (made here when null, owned by the
// caller). The size and step produced go to Cnv.RSzOut_ULAry[proc_set] and
// Cnv.RSFrqStpOut_DAry[proc_set]. FALSE after a message.
BOOL ResizeFileAry(short proc_set, BOOL fl_stat, TCHAR *in_flnm, TCHAR *out_flnm, BOOL sz_stat, ULONG i_usz, LONG o_sz,
                   double i_stp, double o_stp, float *in_fpt, double *in_dpt, float **out_fpt, double yscl_dval,
                   BOOL msg_stat);

// Minimum, maximum, mean and sample standard deviation of elements mk1..mk2 of the
// given array (the whole array when both are 0, mk2 < mk1, mk1 < 0 or mk2 beyond
// the end). ave and rms may be null. FALSE when ary_sz is 0.
BOOL ManFindMinMaxAveRMS1DAry(LONG *lary, float *fary, double *dary, LONG ary_sz, LONG mk1, LONG mk2,
                              double *minio_dval, double *maxio_dval, double *aveio_dval, double *rmsio_dval);

// The same statistics of the element-wise difference second minus first of each
// given pair. FALSE when ary_sz is 0 or a work array cannot be made.
BOOL ManFindMinMaxDiffAveRMS2DAry(LONG *io1_lpt, LONG *io2_lpt, float *io1_fpt, float *io2_fpt, double *io1_dpt,
                                  double *io2_dpt, LONG ary_sz, double *min_dval, double *max_dval, double *ave_dval,
                                  double *rms_dval);
