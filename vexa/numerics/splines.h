// Cubic splines, FFT low-pass smoothing and Chebyshev approximation on 1-based
// arrays (FSmooth/DSmooth take 0-based arrays), in single and double precision.
// Every routine keeps its work arrays to the call, so any number of threads may
// run them at once.
#pragma once

#include "platform/types.h"

// Second derivatives y2[1..n] of the cubic spline through (x[i], y[i]), x strictly
// ascending. An end slope above 9.9e29 gives a natural end. Returns 1, or -1 after
// an Error box (allocation, or fewer than 2 knots). DSpline with wtfile_stat 1 also
// writes the knots to the text file Cnl.C_Ascii_TFlnm (default "PLOT.dat";
// "%14.6lf %14.6lf\n" per knot).
int FSpline(float *x, float *y, LONG n, float yp1, float ypn, float *y2);
int DSpline(double *x, double *y, LONG n, double yp1, double ypn, double *y2, BOOL wtfile_stat);
// DSpline with the caller's work vector u[0..n] (a kept array of its
// workspace) instead of one of its own; the same values.
int DSplineWith(double *x, double *y, LONG n, double yp1, double ypn, double *y2, double *u, BOOL wtfile_stat);

// Spline value at x (bisection for the bracketing knots; outside the knots the end
// interval's cubic). Returns 1, or -1 without a message and without writing *y
// when the bracketing knots coincide.
int FSplint(float *xa, float *ya, float *y2a, LONG n, float x, float *y);
int DSplint(double *xa, double *ya, double *y2a, ULONG n, double x, double *y);
// DSplint and FSplint for knots xa[1..n] the caller knows to be in
// non-decreasing order (no NaN): the bracketing knots are looked for first at
// *klo (from 1; updated to the bracket found) and its neighbours, so that
// slowly moving x cost no bisection. The bracket, the value and the result are
// those of DSplint and FSplint.
int DSplintSorted(const double *xa, const double *ya, const double *y2a, LONG n, double x, double *y, LONG *klo);
int FSplintSorted(const float *xa, const float *ya, const float *y2a, LONG n, float x, float *y, LONG *klo);
// TRUE when xa[1..n] is in non-decreasing order without NaN, as the sorted
// forms need.
BOOL DKnotsSorted(const double *xa, LONG n);
BOOL FKnotsSorted(const float *xa, LONG n);

// In-place FFT low-pass smoothing of no_pts values (0-based) with a window of
// fft_wn points; the straight line through the end points is removed before and
// restored after. FALSE after an Error box when the buffer cannot be made; fewer
// than 2 points are left as they are (TRUE).
BOOL FSmooth(float *f_pt, float fft_wn, LONG no_pts);
BOOL DSmooth(double *d_pt, double fft_wn, LONG no_pts);
// The same for integer arrays through the caller's float buffer fft_pt, which must
// hold the padded power-of-two length; results truncated toward zero.
void SSmooth(short *s_pt, float *fft_pt, float fft_wn, LONG no_pts);
void LSmooth(LONG *i_pt, float *fft_pt, float fft_wn, LONG no_pts);

// The padded length the smoothing uses for n values and window pts: the smallest
// power of two, at least 2, not below n + (int)(2 pts + 0.5).
LONG SmoothPadLength(LONG n, double pts);

// Smoothing step on y[1..n]; y must hold SmoothPadLength(n, pts) values. n >= 2.
void FSmooft(float *y, LONG n, float pts);
void DSmooft(double *y, LONG n, double pts);

// Real transform of 2n values (n complex points) in data[1..2n]; isign 1 forward,
// -1 inverse (unnormalised).
void FRealft(float *data, LONG n, LONG isign);
void DRealft(double *data, LONG n, LONG isign);
// Complex radix-2 transform of nn complex points in data[1..2nn]; unnormalised.
void FFour1(float *data, LONG nn, LONG isign);
void DFour1(double *data, LONG nn, LONG isign);

// Chebyshev coefficients c[0..n-1] of func on [a, b].
void chebft(double a, double b, double *c, int n, double (*func)(double));
// Chebyshev series of the first m coefficients at x; 0 after an Error box when x is
// outside [a, b].
double chebev(double a, double b, double *c, int m, double x);
// |a| with the sign of b (b = 0, also -0, counts as positive).
double d_sign(double *a, double *b);
