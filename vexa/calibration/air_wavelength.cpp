// Air and vacuum wavelengths (Edlen 1966).
#include "vexa/calibration/air_wavelength.h"

#include <cmath>

namespace {

// Steps of the decimal search before it gives up (a search that reaches the
// tolerance takes a few hundred).
constexpr long kMaxSteps = 1000000;

} // namespace

double AirRefractiveIndex(double wl, double temp, double pres, double h2o_vappres) {
  const double s = 1000.0 / wl;  // wavenumber in inverse micrometres
  const double s2 = s * s;
  const double ns1 = (8342.13 + 2406030.0 / (130.0 - s2) + 15997.0 / (38.9 - s2)) * 1e-8;
  double n = 1.0 + ns1 * 0.00138823 * pres / (1.0 + 0.003671 * temp);
  n -= h2o_vappres * (5.722 - 0.0457 * s2) * 1e-8;
  return n;
}

void wlvac2air(double wl_vac, double temp, double pres, double h2o_vappres, double *wl_air, double *n) {
  *n = AirRefractiveIndex(wl_vac, temp, pres, h2o_vappres);
  *wl_air = wl_vac / *n;
}

double wlair2vac(double wl_air, double temp, double pres, double h2o_vappres, double del, double *wl_vac) {
  double x = wl_air, S = 1e10;
  double a = x / AirRefractiveIndex(x, temp, pres, h2o_vappres);
  for (long step = 0; (a > wl_air + del || a < wl_air - del) && step < kMaxSteps; step++) {
    while (S > 1.0 && wl_air - del * S < a && a < wl_air + del * S) S /= 10.0;
    if (a - wl_air > del * S)
      x -= del * S;
    else if (a - wl_air < -del * S)
      x += del * S;
    a = x / AirRefractiveIndex(x, temp, pres, h2o_vappres);
  }
  *wl_vac = x;
  return a;
}
