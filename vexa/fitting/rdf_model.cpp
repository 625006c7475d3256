// The ringdown model: two exponentials and an offset.
#include <cmath>

#include "vexa/fitting/rdf_fit.h"
#include "vexa/records/rdf.h"

void RdfNLLsfFunc(short, short, LONG, double x, double *a, double *y, double *dyda, LONG) {
  // A rate of exactly 0 (the second exponential held off) gives e^(-0 x) = 1
  // at any finite x, without calling exp.
  const double e2 = std::exp(-a[2] * x), e4 = a[4] == 0.0 && std::isfinite(x) ? 1.0 : std::exp(-a[4] * x);
  const BOOL second = a[3] != 0.0 && a[4] != 0.0;
  if (Rdf.Func_Type == 1) {
    *y = a[1] * e2 + a[3] * e4 + a[5];
    dyda[1] = e2;
    dyda[2] = -x * a[1] * e2;
    if (second) {
      dyda[3] = e4;
      dyda[4] = -x * a[3] * e4;
    }
    dyda[5] = 1.0;
  } else if (Rdf.Func_Type == 2) {
    *y = a[1] * (1.0 - e2) + a[3] * (1.0 - e4) + a[5];
    dyda[1] = 1.0 - e2;
    dyda[2] = x * a[1] * e2;
    if (second) {
      dyda[3] = 1.0 - e4;
      dyda[4] = x * a[3] * e4;
    }
    dyda[5] = 1.0;
  }
}
