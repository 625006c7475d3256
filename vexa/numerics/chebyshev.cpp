// Chebyshev approximation and evaluation, and the sign-transfer helper.
#include <cmath>
#include <vector>

#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/constants.h"

// Fills c[0..n-1] with the Chebyshev coefficients of func on [a, b], sampling func once at each of
// n nodes. On an allocation failure it reports and returns with c untouched. For n <= 0 no sample
// is taken and c is not written; the buffer still gets one slot because assign needs a size.
void chebft(double a, double b, double *c, int n, double (*func)(double))
{
  std::vector<double> f;
  try {
    f.assign(n > 0 ? (size_t)n : 1, 0.0);
  } catch (...) {
    ShellMessage(L"Error", L"chebft()/dtmp - CORE ALLOCATION ERROR");
    return;
  }
  // bma and bpa map a node t in [-1, 1] to x = t*bma + bpa in [a, b]; for example a = 0 and b = 2
  // give x = t + 1.
  double bma = 0.5 * (b - a);
  double bpa = 0.5 * (b + a);
  // Samples at the Chebyshev nodes, then the discrete cosine sums.
  for (int k = 0; k < n; k++) f[k] = func(std::cos(PIE * (k + 0.5) / n) * bma + bpa);
  double fac = 2.0 / n;
  for (int j = 0; j < n; j++) {
    double sum = 0.0;
    for (int k = 0; k < n; k++) sum += f[k] * std::cos(PIE * j * (k + 0.5) / n);
    c[j] = fac * sum;
  }
}

// Sums the first m coefficients at x. The product test rejects an x outside the interval whichever
// of a and b is larger; it then reports and returns 0. c[0] is halved because chebft gives it
// twice its term.
double chebev(double a, double b, double *c, int m, double x)
{
  if ((x - a) * (x - b) > 0.0) {
    ShellMessage(L"Error", L"chebev()\n\nX OUT OF RANGE ERROR");
    return 0.0;
  }
  // Clenshaw's recurrence.
  double y = (2.0 * x - a - b) / (b - a);
  double y2 = 2.0 * y;
  double d = 0.0, dd = 0.0;
  for (int j = m - 1; j >= 1; j--) {
    double sv = d;
    d = y2 * d - dd + c[j];
    dd = sv;
  }
  return y * d - dd + 0.5 * c[0];
}

// Takes both values by address. The result is |*a| with the sign of *b, and -0.0 counts as
// positive: a = -3 and b = 0 give 3.
double d_sign(double *a, double *b)
{
  double mag = *a >= 0.0 ? *a : -*a;
  return *b >= 0.0 ? mag : -mag;
}
