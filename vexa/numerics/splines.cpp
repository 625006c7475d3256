// Cubic spline set-up and evaluation.
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/core/text.h"
#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnl.h"

// Writes the knots as "%14.6lf %14.6lf" lines into the knot file named in the
// calibration record (in the working folder), replacing it; a file that cannot
// be created is passed over without a message.
static void DSplineWriteKnots(const double *x, const double *y, LONG n)
{
  // The knot file replaces the older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(Cnl.C_Ascii_TFlnm, L"__vxknots", L"w")) return;
  for (LONG i = 1; i <= n; i++) FilePrintf(out.Fp(), "%14.6lf %14.6lf\n", x[i], y[i]);
  out.Commit();
}

// Tridiagonal solve for the spline's second derivatives; u is the caller's work
// vector of n+1 elements. R is the arithmetic type.
template <typename R>
static void SplineSolve(const R *x, const R *y, LONG n, R yp1, R ypn, R *y2, R *u)
{
  if ((double)yp1 > 0.99e30) {
    y2[1] = u[1] = 0;
  } else {
    y2[1] = (R)-0.5;
    u[1] = ((R)3 / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
  }
  for (LONG i = 2; i <= n - 1; i++) {
    R sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    R p = sig * y2[i - 1] + (R)2;
    y2[i] = (sig - (R)1) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = ((R)6 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  R qn, un;
  if ((double)ypn > 0.99e30) {
    qn = un = 0;
  } else {
    qn = (R)0.5;
    un = ((R)3 / (x[n] - x[n - 1])) * (ypn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
  }
  y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + (R)1);
  for (LONG k = n - 1; k >= 1; k--) y2[k] = y2[k] * y2[k + 1] + u[k];
}

int FSpline(float *x, float *y, LONG n, float yp1, float ypn, float *y2)
{
  if (n < 2) {
    ShellMessage(L"Error", L"FSpline()\n\nSPLINE NEEDS AT LEAST 2 POINTS, GIVEN [%ld]", (long)n);
    return -1;
  }
  std::vector<float> u;
  try {
    u.assign((size_t)n + 1, 0.0f);
  } catch (...) {
    ShellMessage(L"Error", L"FSpline()/u - CORE ALLOCATION ERROR");
    return -1;
  }
  SplineSolve<float>(x, y, n, yp1, ypn, y2, u.data());
  return 1;
}

int DSpline(double *x, double *y, LONG n, double yp1, double ypn, double *y2, BOOL wtfile_stat)
{
  if (n < 2) {
    ShellMessage(L"Error", L"DSpline()\n\nSPLINE NEEDS AT LEAST 2 POINTS, GIVEN [%ld]", (long)n);
    return -1;
  }
  // The work vector belongs to this call: the view builder, workers and the GUI
  // thread set up splines at the same time.
  std::vector<double> u;
  try {
    u.assign((size_t)n + 1, 0.0);
  } catch (...) {
    ShellMessage(L"Error", L"DSpline()/u - CORE ALLOCATION ERROR");
    return -1;
  }
  return DSplineWith(x, y, n, yp1, ypn, y2, u.data(), wtfile_stat);
}

int DSplineWith(double *x, double *y, LONG n, double yp1, double ypn, double *y2, double *u, BOOL wtfile_stat)
{
  if (n < 2) {
    ShellMessage(L"Error", L"DSpline()\n\nSPLINE NEEDS AT LEAST 2 POINTS, GIVEN [%ld]", (long)n);
    return -1;
  }
  SplineSolve<double>(x, y, n, yp1, ypn, y2, u);
  if (wtfile_stat == 1) DSplineWriteKnots(x, y, n);
  return 1;
}

// The cubic of the interval [klo, khi] at x; -1 when its knots coincide.
template <typename R>
static int SplineAt(const R *xa, const R *ya, const R *y2a, LONG klo, LONG khi, R x, R *y)
{
  R h = xa[khi] - xa[klo];
  if (h == (R)0) return -1;
  R a = (xa[khi] - x) / h;
  R b = (x - xa[klo]) / h;
  *y = a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / (R)6;
  return 1;
}

// The lower knot of the bracket of x that bisection of xa[1..n] finds (khi is
// the next one when n > 1).
template <typename R>
static LONG Bisect(const R *xa, LONG n, R x)
{
  LONG klo = 1, khi = n;
  while (khi - klo > 1) {
    LONG k = (khi + klo) >> 1;
    if (xa[k] > x)
      khi = k;
    else
      klo = k;
  }
  return klo;
}

template <typename R>
static int SplineValue(const R *xa, const R *ya, const R *y2a, LONG n, R x, R *y)
{
  const LONG klo = Bisect(xa, n, x);
  return SplineAt(xa, ya, y2a, klo, n > 1 ? klo + 1 : n, x, y);
}

// SplineValue for knots in non-decreasing order: the bracket is looked for
// first at *klo and its neighbours.
template <typename R>
static int SplineValueSorted(const R *xa, const R *ya, const R *y2a, LONG n, R x, R *y, LONG *klo)
{
  if (n < 2 || std::isnan(x)) return SplineValue<R>(xa, ya, y2a, n, x, y);
  // For knots in order the bisection ends at the last knot <= x, held to 1 ..
  // n - 1: where xa[k] <= x < xa[k + 1], with the ends open.
  LONG k = *klo < 1 ? 1 : (*klo > n - 1 ? n - 1 : *klo);
  auto below = [&](LONG j) { return j == 1 || !(xa[j] > x); };      // bisection would move klo up to j
  auto above = [&](LONG j) { return j == n || xa[j] > x; };         // bisection would move khi down to j
  for (int step = 0; step < 8 && !(below(k) && above(k + 1)); step++) k += below(k) ? 1 : -1;
  if (!(below(k) && above(k + 1))) k = Bisect(xa, n, x);
  *klo = k;
  return SplineAt(xa, ya, y2a, k, k + 1, x, y);
}

int DSplintSorted(const double *xa, const double *ya, const double *y2a, LONG n, double x, double *y, LONG *klo)
{
  return SplineValueSorted<double>(xa, ya, y2a, n, x, y, klo);
}

int FSplintSorted(const float *xa, const float *ya, const float *y2a, LONG n, float x, float *y, LONG *klo)
{
  return SplineValueSorted<float>(xa, ya, y2a, n, x, y, klo);
}

template <typename R>
static BOOL KnotsSorted(const R *xa, LONG n)
{
  for (LONG k = 1; k <= n; k++)
    if (std::isnan(xa[k]) || (k > 1 && !(xa[k] >= xa[k - 1]))) return FALSE;
  return TRUE;
}

BOOL DKnotsSorted(const double *xa, LONG n) { return KnotsSorted(xa, n); }
BOOL FKnotsSorted(const float *xa, LONG n) { return KnotsSorted(xa, n); }

int FSplint(float *xa, float *ya, float *y2a, LONG n, float x, float *y) { return SplineValue<float>(xa, ya, y2a, n, x, y); }

int DSplint(double *xa, double *ya, double *y2a, ULONG n, double x, double *y)
{
  return SplineValue<double>(xa, ya, y2a, (LONG)n, x, y);
}
