// Non-linear least squares: one Levenberg-Marquardt step per call (mrqmin) over
// 1-based data, the curvature matrix and gradient of the weighted chi-square
// (mrqcof), a sum-of-Gaussians model (fgauss), spreading of a covariance matrix
// into parameter order (covsrt) and Ridders' extrapolated central-difference
// derivative (dfridr).
//
// The state that links the calls of one fit (accepted chi-square, gradient and
// the work vectors) is kept per processing set 0..29, so fits on different
// processing sets run on different threads at once. A fit of simulation set s
// stops (-1, no message) as soon as Lsf.Run_Stat[s] is found clear.
#pragma once

#include "platform/types.h"

#define MRQ_PROC_SETS 30

// Model: value *y and derivatives dyda[1..na] at x for parameters a[1..na];
// point is the 0-based point number.
typedef void (*MrqModelFn)(short proc_set, short sim_set, LONG point, double x, double *a, double *y, double *dyda,
                           LONG na);
// Pass hook: called once before every pass over the data with the parameters about
// to be evaluated; may be null.
typedef void (*MrqPassFn)(short sim_set, double *a);
// Function differentiated by dfridr.
typedef double (*DfridrFn)(short sim_set, LONG sim_ln, LONG fc_ct, double *ls_dpt, double *prm, double x);

// One step of the fit, selected by *alamda: -10 does nothing; below 0 initialises
// (completes lista, sets *alamda to 0.001 and evaluates alpha and *chisq at a);
// above 0 takes a step (accepting it when chi-square falls, *alamda / 10, else
// *alamda * 10 and *chisq restored); 0 leaves in covar the covariance matrix of
// the fitted parameters in lista order. Returns 1, or -1 on an allocation failure,
// a bad lista, a singular matrix (after an Error box) or an abort (no box).
short mrqmin(short proc_set, short sim_set, double *x, double *y, double *sig, LONG ndata, double *a, LONG ma,
             LONG *lista, LONG mfit, double **covar, double **alpha, double *chisq, MrqModelFn funcs1,
             MrqPassFn funcs2, double *alamda);

// Curvature alpha[1..mfit][1..mfit], gradient beta[1..mfit] and chi-square at a.
// Returns 1, or -1 on an allocation failure or an abort.
short mrqcof(short proc_set, short sim_set, double *x, double *y, double *sig, LONG ndata, double *a, LONG ma,
             LONG *lista, LONG mfit, double **alpha, double *beta, double *chisq, MrqModelFn funcs1,
             MrqPassFn funcs2);

// Sum of Gaussians: for i = 1, 4, ... a[i] amplitude, a[i+1] centre, a[i+2] full
// width at half maximum.
void fgauss(double x, double *a, double *y, double *dyda, LONG na);

// Spreads the mfit x mfit covariance in lista order over the ma x ma parameter
// order in place; rows and columns of held parameters become 0.
void covsrt(double **covar, LONG ma, LONG *lista, LONG mfit);

// Derivative of func with respect to prm[prm_no] by Ridders' method: central
// differences with the step h shrinking by 1.4, extrapolated to step 0, in single
// precision; *err receives the error estimate. prm[prm_no] ends where it started
// (to rounding). h = 0 is refused with an Error box: the result is 0 and *err
// 1e30, the mark of an unusable derivative.
float dfridr(short sim_set, LONG sim_ln, LONG fc_ct, double *ls_dpt, DfridrFn func, double *prm, LONG prm_no,
             float x, float h, float *err);
