// Linear interpolation of the Chebyshev baseline data.
#include "vexa/simulation/cheby_baseline.h"

#include "vexa/records/sim.h"

double ChebyIntpBaseline(double x) {
  const short a = Sim.Act_ChnNo;
  const float *d = Sim.Cheby_DataAry;
  if (a < 0 || a >= SIM_SETS || d == nullptr || Sim.Cheby_FlSz[a] < 1) return 0.0;
  const LONG n = Sim.Cheby_FlSz[a];
  // The negated test catches NaN as well as x <= 0.
  if (!(x > 0.0)) return d[0];
  if (x >= (double)(n - 1)) return d[n - 1];
  const LONG i = (LONG)x;
  const double f = x - (double)i;
  // Example: x = 2.25 gives i = 2 and f = 0.25, so 0.75 d[2] + 0.25 d[3].
  return (double)d[i] * (1.0 - f) + (double)d[i + 1] * f;
}
