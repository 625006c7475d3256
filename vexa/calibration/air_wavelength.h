// Air and vacuum wavelengths by the Edlen (1966) dispersion formula of air,
// with its temperature, pressure and water-vapour corrections. Wavelengths
// in nm, temperature in degrees Celsius, pressures in torr (760 = 1 atm).
#pragma once

#include "platform/types.h"

// Refractive index of air at the vacuum wavelength wl.
double AirRefractiveIndex(double wl, double temp, double pres, double h2o_vappres);

// The vacuum wavelength of the air wavelength wl_air, found by a decimal
// search until the air wavelength it gives lies within del of wl_air; it is
// stored through wl_vac and that air wavelength is returned.
double wlair2vac(double wl_air, double temp, double pres, double h2o_vappres, double del, double *wl_vac);

// The air wavelength of the vacuum wavelength wl_vac and the refractive index.
void wlvac2air(double wl_vac, double temp, double pres, double h2o_vappres, double *wl_air, double *n);
