// Resampling core of the view build: the natural cubic spline through one
// block of equally spaced raw samples, solved window by window,
// and the reduction of the spline's values at equally spaced interpolation
// points to view points (maximum or average).
//
// The knots of a block are its raw samples at the abscissae x_0 = F0,
// x_{i+1} = x_i + r, accumulated in double precision. Within one binary
// order of magnitude that sum advances by one and the same rounded step, so
// the knots fall into a few runs of exactly equal spacing (ViewKnots). On a
// knot interval i of spacing d, with u = (x - x_i) / d, the spline value is
//   y_i + u (y_{i+1} - y_i - 2 s_i - s_{i+1}) + 3 s_i u^2 + (s_{i+1} - s_i) u^3
// with s_i = M_i d^2 / 6 (M the second derivative), and the interior
// equations read s_{i-1} + 4 s_i + s_{i+1} = y_{i+1} - 2 y_i + y_{i-1}, with
// s = 0 at both ends (the natural spline). Neighbouring runs differ in
// spacing only by the rounding of r, which is below what a float view holds.
// The influence of one equation on a distant s falls by 2 - sqrt(3) per
// knot, so a window solved with VIEW_HALO_KNOTS extra knots on each side and
// s = 0 at its cut ends gives the s of its middle part to rounding
// (0.268^64 is about 1e-37). On processors with AVX2 and FMA a long enough
// block's window is solved as four such windows side by side, one vector
// lane each, with 40 knots of halo (0.268^40 is about 1e-23).
#pragma once

#include "platform/types.h"

#define VIEW_CHUNK_KNOTS 4096L
#define VIEW_HALO_KNOTS 64L
// Doubles a window array must hold.
#define VIEW_WINDOW_SIZE (VIEW_CHUNK_KNOTS + 2 * VIEW_HALO_KNOTS + 4)
// Raw samples of this magnitude or more, and NaN, are invalid and count as 0.
#define VIEW_INVALID_SAMPLE 1e18

#define VIEW_MAX_RUNS 512

// A point index as a double (indices stay far below 2^63, where the signed
// conversion is one instruction and gives the same value).
inline double ViewIndexDouble(unsigned long long k) { return (double)(long long)k; }

// Runs of equally spaced knots: knot i[g] lies at x[g], the knots after it
// up to the next run at spacing d[g] (inv[g] = 1 / d[g]); the last run goes
// on beyond the last knot.
struct ViewKnots {
  int n;
  LONG i[VIEW_MAX_RUNS];
  double x[VIEW_MAX_RUNS], d[VIEW_MAX_RUNS], inv[VIEW_MAX_RUNS];
};

// The runs of the m knots from F0 on, step r (accumulated as x += r).
void ViewKnotsBuild(ViewKnots *kn, double F0, double r, LONG m);

// The abscissa of knot i.
double ViewKnotAt(const ViewKnots *kn, LONG i);

// The spline on knots [lo, hi] of a block of m knots, held in caller storage
// ys: knot i has its sample at ys[2 (i - lo)] and its scaled second
// derivative s_i at ys[2 (i - lo) + 1], so that the four numbers of the cubic
// of interval i are adjacent. Interval indices are clamped to [ilo, ihi].
#define VIEW_BOUND_SHIFT 4
struct ViewWindow {
  LONG m, lo, hi, ilo, ihi;
  double *ys;
  // An upper bound of the computed spline values on the intervals
  // i - lo = 16 g .. 16 g + 15 (those within [ilo, ihi]), for 0 <= u < 1.
  double bound[(VIEW_WINDOW_SIZE >> VIEW_BOUND_SHIFT) + 2];
};

// Fills w (ys of 2 VIEW_WINDOW_SIZE doubles, set by the caller) for the
// chunk of knots [clo, chi) of the block raw[0..m-1]: values for the
// knots clo - 1 .. chi and the intervals the chunk's points can fall in.
// Returns the number of invalid samples among the knots [clo, chi).
// chi - clo must not exceed VIEW_CHUNK_KNOTS; m >= 1.
LONG ViewSplineWindow(const float *raw, LONG m, LONG clo, LONG chi, ViewWindow *w);

// The spline value at abscissa x.
double ViewSplineValue(const ViewWindow *w, const ViewKnots *kn, double x);

// Running state of one view: next view point j, its maximum or sum so far
// and the number of interpolation points in it.
struct ViewAcc {
  unsigned long long j;
  double acc, cnt;
};

// Sampling grid and output of one view for the current block.
struct ViewGrid {
  double fs_in, fs_out, h;         // interpolation step, view step, fs_in / 2
  const ViewKnots *kn;             // the block's knots
  const unsigned long long *krun;  // krun[g]: first point k at or after run g (g >= 1)
  bool is_max;
  float *ary;  // view points (stored while j < sz)
  unsigned long long sz;
};

// The value stored for a complete view point.
float ViewPointValue(const ViewGrid *g, const ViewAcc *a);

// Samples the spline at the interpolation points k in [ka, kb) (abscissa
// k fs_in) and reduces them into *st, storing each view point it completes
// (point k completes view point j when k fs_in + h >= fs_out (j + 0.499999)).
// When first is not null the first view point completed is not stored but
// returned in *first, *has_first set.
void ViewReduceRange(const ViewGrid *g, const ViewWindow *w, unsigned long long ka, unsigned long long kb, ViewAcc *st,
                     ViewAcc *first, bool *has_first);

// Smallest k >= from with k fs_in >= x.
unsigned long long ViewFirstPointAt(double fs_in, double x, unsigned long long from);
