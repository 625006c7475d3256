// The view arithmetic of the child plot windows (no window needed).
#include "vexa/display/child_view.h"

#include <climits>
#include <cmath>

#include "vexa/records/win.h"

namespace {

// Saturates a 64-bit intermediate to the 32-bit range of the view members, so a first point plus a
// large span stops at INT32_MAX instead of wrapping.
LONG ToLong(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (LONG)v;
}

// A stored points-per-pixel value below 1 (0 or negative) is read as 1, so each division by A in
// this file has a divisor of at least 1.
LONG PointsPerPixel(short w, short t) { return Win.Child_X_Data_Ave[w][t] < 1 ? 1 : Win.Child_X_Data_Ave[w][t]; }

}  // namespace

ChildSpan ChildViewSpan(short w, short t, ULONG N) {
  ChildSpan s;
  s.A = PointsPerPixel(w, t);
  s.W = Win.Child_X_Data_Sz[w][t] < 0 ? 0 : Win.Child_X_Data_Sz[w][t];
  s.I = Win.Child_X_Data_Init[w][t] < 0 ? 0 : Win.Child_X_Data_Init[w][t];
  // M is the number of whole pixel columns the data fill; for example, N 10000 and A 4 give M
  // 2500.
  long long M = (long long)N / s.A;
  if (s.I / s.A + (long long)s.W >= M) {
    s.I = M >= s.W ? ToLong((M - s.W) * s.A) : 0;
    Win.Child_X_Data_Init[w][t] = s.I;
  }
  s.b = s.I / s.A;
  long long e = (long long)s.b + s.W;
  // The end column never passes the last whole column of the data, even when the window is wider
  // than what remains.
  if (M < e) e = M;
  s.e = ToLong(e);
  long long n = e - s.b;
  if (n > CHILD_DRAW_PTS) n = CHILD_DRAW_PTS;
  s.n = n < 0 ? 0 : (LONG)n;
  return s;
}

BOOL ChildResample(const double *d, const float *f, ULONG N, LONG I, LONG A, LONG n, double yscl, float *out,
                   LONG *got) {
  *got = 0;
  if ((d == nullptr && f == nullptr) || I < 0 || (ULONG)I >= N || A < 1) return FALSE;
  // This is the ceiling of (N - I) / A, the number of samples I, I + A, ... still inside the data;
  // for example, N 10, I 3, A 4 gives 2 (points 3 and 7).
  long long avail = ((long long)N - I + A - 1) / A;
  if (n > avail) n = (LONG)avail;
  for (LONG k = 0; k < n; k++) {
    size_t i = (size_t)I + (size_t)k * (size_t)A;
    // The doubles are read when both arrays are given.
    double v = (d != nullptr ? d[i] : (double)f[i]) * yscl;
    out[k] = ChildValueFloat(v);
  }
  *got = n < 0 ? 0 : n;
  return TRUE;
}

// Both comparisons are false for NaN, so NaN falls through to the cast unchanged.
float ChildValueFloat(double v) { return v > 1e20 ? 1e20f : v < -1e20 ? -1e20f : (float)v; }

void ChildClampToEnd(short w, short t, ULONG N) {
  long long span = (long long)Win.Child_X_Data_Sz[w][t] * PointsPerPixel(w, t);
  // A window that ends before N is left alone.
  if ((long long)N > (long long)Win.Child_X_Data_Init[w][t] + span) return;
  Win.Child_X_Data_Init[w][t] = (long long)N < span ? 0 : ToLong((long long)N - span);
}

void ChildZoomIn(short w, short t, ULONG N) {
  LONG A = PointsPerPixel(w, t);
  if (A != 1) {
    A /= 2;
    Win.Child_X_Data_Ave[w][t] = A;
    Win.Child_X_Data_Init[w][t] =
        ToLong((long long)Win.Child_X_Data_Init[w][t] + (long long)Win.Child_X_Cursor[w][t] * A);
  }
  ChildClampToEnd(w, t, N);
}

void ChildZoomOut(short w, short t) {
  long long A = 2LL * PointsPerPixel(w, t);
  long long W = Win.Child_X_Data_Sz[w][t] < 1 ? 1 : Win.Child_X_Data_Sz[w][t];
  // Zoom out refuses the doubling when width times the new points per pixel would pass
  // CHILD_MAX_SPAN, and nothing changes then.
  if (W * A > CHILD_MAX_SPAN) return;
  Win.Child_X_Data_Ave[w][t] = (LONG)A;
  Win.Child_X_Data_Init[w][t] =
      ToLong((long long)Win.Child_X_Data_Init[w][t] - (long long)Win.Child_X_Cursor[w][t] * A / 2);
}

LONG ChildShiftPoints(short w, short t) {
  LONG A = PointsPerPixel(w, t);
  if (Win.Dsp_Shift == 100.0) return ToLong((long long)(Win.Child_X_Data_Sz[w][t] / 2) * A);
  double p = Win.Dsp_Shift * A;
  // The negated test also catches NaN, which gives 0 because both of its comparisons are false.
  if (!(std::fabs(p) < 2.0e9)) return p > 0 ? INT32_MAX : (p < 0 ? INT32_MIN : 0);
  return (LONG)p;
}

void ChildShift(short w, short t, ULONG N, BOOL right) {
  long long step = ChildShiftPoints(w, t);
  long long init = (long long)Win.Child_X_Data_Init[w][t] + (right ? step : -step);
  Win.Child_X_Data_Init[w][t] = ToLong(init);
  // A right shift is clamped to the data's end, and a left shift stops at 0.
  if (right)
    ChildClampToEnd(w, t, N);
  else if (Win.Child_X_Data_Init[w][t] < 0)
    Win.Child_X_Data_Init[w][t] = 0;
}

void ChildShiftStepNext(void) {
  // The 10.01 factor lets a step of 0.1 held slightly below 0.1 still truncate to 1; it then
  // becomes 1000 and is divided down to 100, while a step of 1 gives 10 and passes.
  double s10 = 10.01 * Win.Dsp_Shift;
  if (std::fabs(s10) < 1.0e9 && (long long)s10 == 1) Win.Dsp_Shift = 1000.0;
  Win.Dsp_Shift /= 10.0;
}

LONG ChildPointAt(short w, short t, LONG x) {
  return ToLong((long long)Win.Child_X_Data_Init[w][t] + (long long)x * PointsPerPixel(w, t));
}

LONG MarkerSpacingDiffs(const LONG *pos, LONG m, double *out) {
  LONG k = 0;
  // Each i needs a gap on both sides, which is why it stops at m - 2; for example, positions 0,
  // 10, 20, 35, 45 give -20 for i = 2 and 50 for i = 3.
  for (LONG i = 2; i <= m - 2; i++) {
    double dl = (double)pos[i - 1] - pos[i - 2];
    double di = (double)pos[i] - pos[i - 1];
    double dr = (double)pos[i + 1] - pos[i];
    // A zero neighbour sum would divide by zero, so that i writes nothing and the count stays
    // lower.
    if (dl + dr == 0.0) continue;
    out[k++] = (2.0 * di / (dl + dr) - 1.0) * 100.0;
  }
  return k;
}

void GaHistogram(const double *v, LONG n, double vmin, double vmax, LONG B, float *bins, LONG *best) {
  for (LONG k = 0; k < B; k++) bins[k] = 0.0f;
  *best = 0;
  if (B < 1) return;
  double step = (vmax - vmin) / B;
  for (LONG i = 0; i < n; i++) {
    LONG bin = 0;
    if (vmax != vmin) {
      // The + 0.5 rounds to the nearest bin centre: for vmin 0, vmax 10 and B 5 the step is 2, v 3
      // lands in bin 2, and v 10 gives 5.5, which goes to the last bin, 4.
      double r = (v[i] - vmin) / step + 0.5;
      bin = r >= 0.0 && r < (double)B ? (LONG)r : B - 1;  // NaN fails both tests
    }
    bins[bin] += 1.0f;
    if (i == 0) *best = bin;
  }
}

double SineBaselineValue(double u, double a, double p, double phi, double q, double d, double T, double o,
                         BOOL chirp_off) {
  const double two_pi = 2.0 * M_PI;
  // q is tested before d, so a set with both uses the beat form.
  if (T == 0.0 || chirp_off) {
    if (q != 0.0) return a * std::sin(two_pi * (u * p / 2.0 + phi)) * std::cos(M_PI * u * q);
    if (d != 0.0) return a * std::exp(-std::fabs(u * d)) * std::sin(two_pi * (u * p + phi));
    return a * (std::sin(two_pi * (u * p + phi)) + o);
  }
  if (u <= 0.0 || u > T) return 0.0;
  // The derivative of the cycle count is p + u (q - p) / T, which runs from p at u = 0 to q at u =
  // T.
  return a * (std::sin(two_pi * (u * p + u * u * (q - p) / (2.0 * T) + phi)) + o);
}
