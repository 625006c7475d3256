// Cubic spline set-up and evaluation.
#include <cmath>
#include <cstdio>
#include <vector>

#include "vexa/core/text.h"
#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnl.h"

// Writes the knots as "%14.6lf %14.6lf" lines into the knot file named in the
// calibration record (in the working folder), replacing it; a file that cannot
// be created is passed over without a message.
static void DSplineWriteKnots(const double *x, const double *y, LONG n)
{
  FILE *fp = fopen(WideToUtf8(Cnl.C_Ascii_TFlnm).c_str(), "w");
  if (!fp) return;
  for (LONG i = 1; i <= n; i++) fprintf(fp, "%14.6lf %14.6lf\n", x[i], y[i]);
  fclose(fp);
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
  SplineSolve<double>(x, y, n, yp1, ypn, y2, u.data());
  if (wtfile_stat == 1) DSplineWriteKnots(x, y, n);
  return 1;
}

template <typename R>
static int SplineValue(const R *xa, const R *ya, const R *y2a, LONG n, R x, R *y)
{
  LONG klo = 1, khi = n;
  while (khi - klo > 1) {
    LONG k = (khi + klo) >> 1;
    if (xa[k] > x)
      khi = k;
    else
      klo = k;
  }
  R h = xa[khi] - xa[klo];
  if (h == (R)0) return -1;
  R a = (xa[khi] - x) / h;
  R b = (x - xa[klo]) / h;
  *y = a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / (R)6;
  return 1;
}

int FSplint(float *xa, float *ya, float *y2a, LONG n, float x, float *y) { return SplineValue<float>(xa, ya, y2a, n, x, y); }

int DSplint(double *xa, double *ya, double *y2a, ULONG n, double x, double *y)
{
  return SplineValue<double>(xa, ya, y2a, (LONG)n, x, y);
}
