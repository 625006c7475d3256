// Real-valued entry points of libcerf, the independent reference the tests
// compare the Faddeeva function and the Voigt profile with.
#pragma once

extern "C" {
double re_w_of_z(double x, double y);
double im_w_of_z(double x, double y);
// Voigt profile of unit area: Gaussian standard deviation sigma, Lorentzian
// half width gamma.
double voigt(double x, double sigma, double gamma);
}
