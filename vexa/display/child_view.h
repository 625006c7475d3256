// The view arithmetic of the child plot windows, without a window: the
// horizontal window a paint shows (first point, points per pixel, width),
// the resampling of a series onto the pixel columns, the view commands of the
// toolbar and keys (zoom, shift, clamping to the end, the shift step), the
// marker-spacing differences, the histogram of a GA gene and the sine
// baseline. Child windows are [window set 0-9][kind 0 TIME, 1 FREQ, 2 DATA];
// the members used are those of Win and Cnl with that index.
#pragma once

#include "platform/types.h"

// Points of the shared drawing buffers (Win.CM_DrawAry1..3, Win.PM_DrawAry).
#define CHILD_DRAW_PTS 20000L
// Largest product of width and points per pixel that zoom out allows: the
// view members and p(x) = first point + x * points per pixel stay 32-bit.
#define CHILD_MAX_SPAN (1L << 30)

// The horizontal window of a paint over N data points: first point I, A
// points per pixel, width W in pixels, first pixel point b = I / A, end
// pixel point e and the n columns drawn.
struct ChildSpan {
  LONG I, A, W, b, e, n;
};

// The window of child window [w][t] over N points: a negative first point
// is drawn from 0 (and kept, so a zoom back in returns to it); a window
// reaching the end (I / A + W >= N / A) is moved back to end with the data
// (or to 0 when the data are narrower than the window) and that first point
// stored back; n is at most CHILD_DRAW_PTS.
ChildSpan ChildViewSpan(short w, short t, ULONG N);

// The resampling of a series of N values onto the columns of a span: value
// k is data point I + k A times yscl, held to +-1e20 (a cubic spline through
// the points, sampled at the points themselves, gives exactly these). One of
// d (doubles) and f (floats) is given. *got receives the number of values
// written to out, at most n and never past the data's end. FALSE when there
// is no data from I on (no array, or I >= N).
BOOL ChildResample(const double *d, const float *f, ULONG N, LONG I, LONG A, LONG n, double yscl, float *out,
                   LONG *got);

// A double value as a float of a value buffer: within +-1e20, NaN kept.
float ChildValueFloat(double v);

// View commands of child window [w][t] over N points. Zoom in halves the
// points per pixel (not below 1) keeping the point under the cursor column;
// zoom out doubles them (not beyond CHILD_MAX_SPAN columns x points) keeping
// that point too, without clamping; shift right and left move by the shift
// step; clamping puts a window that reaches past the end back onto it.
void ChildZoomIn(short w, short t, ULONG N);
void ChildZoomOut(short w, short t);
void ChildShift(short w, short t, ULONG N, BOOL right);
void ChildClampToEnd(short w, short t, ULONG N);
// Points one shift moves: half a window when Win.Dsp_Shift is exactly 100,
// else Win.Dsp_Shift times the points per pixel, truncated toward zero.
LONG ChildShiftPoints(short w, short t);
// The next shift step of the "s" key: 100, 10, 1, 0.1, then 100 again.
void ChildShiftStepNext(void);
// The data point under pixel column x, 32-bit as the view members are.
LONG ChildPointAt(short w, short t, LONG x);

// Marker-spacing differences of m ascending marker positions: with d(i) =
// pos(i) - pos(i-1), each i from 2 to m - 2 whose neighbours' sum
// d(i-1) + d(i+1) is not 0 gives (2 d(i) / (d(i-1) + d(i+1)) - 1) x 100,
// the deviation in percent from the mean of its neighbours. out holds m
// values; returns the count written.
LONG MarkerSpacingDiffs(const LONG *pos, LONG m, double *out);

// Histogram of the n member values v of a gene over [vmin, vmax] in B bins
// (B >= 1): bin (int)((v - vmin) / step + 0.5) with step (vmax - vmin) / B;
// a bin outside 0 .. B-1 (NaN included) counts in the last bin; with an empty
// range every member counts in bin 0. *best receives member 0's bin.
void GaHistogram(const double *v, LONG n, double vmin, double vmax, LONG B, float *bins, LONG *best);

// The sine baseline at abscissa u: amplitude a, period p, phase phi (in
// cycles), end period q, damping d, chirp time T, offset o (0 or 1):
// with T = 0 (or chirp_off) a (sin(2 pi (u p + phi)) + o), damped
// a exp(-|u d|) sin(2 pi (u p + phi)) when d is not 0, the beat
// a sin(2 pi (u p / 2 + phi)) cos(pi u q) when q is not 0; a chirp from p to
// q over T: a (sin(2 pi (u p + u^2 (q - p) / (2 T) + phi)) + o) for
// 0 < u <= T, 0 elsewhere.
double SineBaselineValue(double u, double a, double p, double phi, double q, double d, double T, double o,
                         BOOL chirp_off);
