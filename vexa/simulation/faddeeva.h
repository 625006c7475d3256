// The Faddeeva function w(z) = exp(-z^2) erfc(-iz) of a complex argument, and
// the Voigt profile formed from it. Every Voigt value of the program (line-shape
// templates, normalised line profiles, the Voigt fit, HITRAN lines) comes
// through FaddeevaNLLsf.
#pragma once

#include "platform/types.h"

// Value returned in both parts when the lower half-plane overflows (e^708).
#define FADDEEVA_OVERFLOW_VALUE 3.0233831442760550e+307

// w(z) for z = z[0] + i z[1]; the result goes to w[0] (real part) and w[1]
// (imaginary part). Returns 0 on success. In the lower half-plane (z[1] < 0)
// the reflection w(z) = 2 exp(-z^2) - w(-z) can overflow: -1 when
// exp(y^2 - x^2) would exceed e^708, +1 when the argument 2|x||y| of its cosine
// and sine exceeds 59473682 (too large for an accurate reduction); both parts
// are then FADDEEVA_OVERFLOW_VALUE. Allocates nothing, keeps no state, shows
// no message; safe on any thread.
short FaddeevaNLLsf(const double *z, double *w);

// Voigt profile with Gaussian FWHM gau and Lorentzian FWHM lor (both > 0) at
// the offset d from the line centre, of unit area over the frequency axis:
//   V(d) = (2/gau) sqrt(ln2/pi) Re w(2 sqrt(ln2) d/gau + i sqrt(ln2) lor/gau).
// The value goes to *v; the result is that of FaddeevaNLLsf (non-zero: *v is 0).
short VoigtProfile(double d, double gau, double lor, double *v);

// The unit-area profile of widths gau, lor (both >= 0) at offset d, with the
// limits of the Voigt profile: a pure Gaussian when lor is 0, a pure
// Lorentzian when gau is 0, and 0 when both are (a line without width has no
// value between grid points). FALSE when the Faddeeva evaluation failed
// (*v is then 0).
BOOL VoigtProfileLimits(double d, double gau, double lor, double *v);
