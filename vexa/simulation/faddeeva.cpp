// The Faddeeva function after the algorithm of Poppe and Wijers (ACM TOMS
// Algorithm 680, 1990): a power series near the origin, the Laplace continued
// fraction with Gautschi's convergence acceleration elsewhere, and reflection
// for the lower half-plane. Differences from the published form:
// - the region radius is formed without squaring the larger component, and the
//   series is used for rho < 0.292 (rho^2 < 0.085264);
// - the factor 2/sqrt(pi) is carried inside the series' partial sums;
// - the continued-fraction index runs down to 1, so its start and the start of
//   the acceleration are one higher than the published counts, and the
//   acceleration factor (2h)^(kappa-1) is kept from underflowing by starting
//   the acceleration later where 2h is small;
// - a continued-fraction step divides in scaled form (smaller component over
//   the larger before squaring) wherever a plain square could overflow, so
//   nothing overflows; below that the plain form gives the same value;
// - on the real axis outside the series region Re w is exp(-x^2) exactly.
#include "vexa/simulation/faddeeva.h"

#include <cmath>

#include "vexa/shell/records/constants.h"

namespace {

constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kMaxExp = 708.0;
constexpr double kMaxGoni = 59473682.0;
constexpr double kLn2 = 0.69314718055994530942;

// 0.5 / (tx + i ty) without forming tx^2 + ty^2: the smaller component is
// divided by the larger before squaring, so nothing overflows.
inline void HalfOverScaled(double tx, double ty, double *rx, double *ry) {
  double ax = std::fabs(tx), ay = std::fabs(ty);
  if (ax >= ay) {
    double r = ty / tx;
    double d = tx * (1.0 + r * r);
    *rx = 0.5 / d;
    *ry = 0.5 * r / d;
  } else {
    double r = tx / ty;
    double d = ty * (1.0 + r * r);
    *rx = 0.5 * r / d;
    *ry = 0.5 / d;
  }
}

// The same where tx^2 + ty^2 cannot overflow: one division instead of two
// dependent ones, the same value to rounding.
inline void HalfOverPlain(double tx, double ty, double *rx, double *ry) {
  double c = 0.5 / (tx * tx + ty * ty);
  *rx = c * tx;
  *ry = c * ty;
}

// Below this modulus of z every continued-fraction denominator stays far from
// overflow when squared (|t| <= |z| + 1 + nu/2).
constexpr double kPlainLimit = 1e150;

// Reciprocals 1/i of the series' term indices (at most 78 terms).
struct Reciprocals {
  double v[80];
  constexpr Reciprocals() : v() {
    for (int i = 1; i < 80; i++) v[i] = 1.0 / i;
  }
};
constexpr Reciprocals kInv;

// b^e for a whole e >= 0 by repeated squaring.
inline double PowInt(double b, int e) {
  double r = 1.0;
  while (e > 0) {
    if (e & 1) r *= b;
    b *= b;
    e >>= 1;
  }
  return r;
}

}  // namespace

short FaddeevaNLLsf(const double *z, double *w) {
  const double x = z[0], y = z[1];
  const double xabs = std::fabs(x), yabs = std::fabs(y);
  const double xs = xabs / 6.3, ys = yabs / 4.4;
  if (std::isnan(x) || std::isnan(y)) {
    w[0] = w[1] = x + y;
    return 0;
  }

  double big = xs > ys ? xs : ys, small = xs > ys ? ys : xs;
  double rho = 0.0;
  if (big > 0.0) {
    double q = small / big;
    rho = big * std::sqrt(1.0 + q * q);
  }

  const double xquad = xabs * xabs - yabs * yabs;
  const double yquad = 2.0 * xabs * yabs;
  double u, v;
  double u2 = 0.0, v2 = 0.0;  // exp(-z^2) at |x| + i|y|, kept for the reflection
  const bool series = rho < 0.292;

  if (series) {
    // w(z) = exp(-z^2) (1 + 2i/sqrt(pi) sum z^(2n+1) / (n! (2n+1))), the sum
    // by Horner's scheme in z^2 from its last term.
    double q = (1.0 - 0.85 * ys) * rho;
    int n = (int)(6.5 + 72.0 * q);
    int j = 2 * n + 1;
    double xsum = kTwoOverSqrtPi / j, ysum = 0.0;
    for (int i = n; i >= 1; i--) {
      j -= 2;
      double xaux = (xsum * xquad - ysum * yquad) * kInv.v[i];
      ysum = (xsum * yquad + ysum * xquad) * kInv.v[i];
      xsum = xaux + kTwoOverSqrtPi * kInv.v[j];
    }
    double u1 = 1.0 - (xsum * yabs + ysum * xabs);
    double v1 = xsum * xabs - ysum * yabs;
    double daux = std::exp(-xquad);
    u2 = daux * std::cos(yquad);
    v2 = -daux * std::sin(yquad);
    u = u1 * u2 - v1 * v2;
    v = u1 * v2 + v1 * u2;
  } else {
    double h = 0.0, h2 = 0.0, lambda = 0.0;
    int nu, kappa = 0;
    if (rho >= 1.0) {
      nu = (int)(4.5 + 1442.0 / (26.0 * rho + 77.0));
    } else {
      double c = (1.0 - ys) * std::sqrt(1.0 - xs * xs - ys * ys);
      h = 1.88 * c;
      h2 = 2.0 * h;
      nu = (int)(17.5 + 26.0 * c);
      kappa = (int)(8.5 + 34.0 * c);
      if (h2 < 0.25) {
        int kmax = (int)(-kMaxExp / std::log(h2)) + 1;
        if (kmax < kappa) kappa = kmax;
      }
      lambda = PowInt(h2, kappa - 1);
    }
    double rx = 0.0, ry = 0.0, sx = 0.0, sy = 0.0;
    const bool plain = xabs < kPlainLimit && yabs < kPlainLimit;
    const double inv_h2 = h > 0.0 ? 1.0 / h2 : 0.0;
    int n = nu;
    // Plain steps down to the start of the acceleration, then accelerated ones.
    const int n_acc = h > 0.0 ? (kappa < nu ? kappa : nu) : 0;
    for (; n > n_acc; n--) {
      double tx = yabs + h + n * rx;
      double ty = xabs - n * ry;
      if (plain) HalfOverPlain(tx, ty, &rx, &ry);
      else HalfOverScaled(tx, ty, &rx, &ry);
    }
    for (; n >= 1; n--) {
      double tx = yabs + h + n * rx;
      double ty = xabs - n * ry;
      if (plain) HalfOverPlain(tx, ty, &rx, &ry);
      else HalfOverScaled(tx, ty, &rx, &ry);
      tx = lambda + sx;
      sx = rx * tx - ry * sy;
      sy = ry * tx + rx * sy;
      lambda *= inv_h2;
    }
    if (h == 0.0) {
      u = kTwoOverSqrtPi * rx;
      v = kTwoOverSqrtPi * ry;
    } else {
      u = kTwoOverSqrtPi * sx;
      v = kTwoOverSqrtPi * sy;
    }
    if (yabs == 0.0) u = xabs * xabs > kMaxExp ? 0.0 : std::exp(-xabs * xabs);
  }

  if (y < 0.0) {
    if (series) {
      u2 *= 2.0;
      v2 *= 2.0;
    } else {
      double e = -xquad;  // y^2 - x^2
      if (e > kMaxExp) {
        w[0] = w[1] = FADDEEVA_OVERFLOW_VALUE;
        return -1;
      }
      if (e < -kMaxExp) {
        u2 = v2 = 0.0;  // 2 exp(-z^2) is below the smallest double
      } else {
        if (yquad > kMaxGoni) {
          w[0] = w[1] = FADDEEVA_OVERFLOW_VALUE;
          return 1;
        }
        double w1 = 2.0 * std::exp(e);
        u2 = w1 * std::cos(yquad);
        v2 = -w1 * std::sin(yquad);
      }
    }
    u = u2 - u;
    v = v2 - v;
    if (x > 0.0) v = -v;
  } else if (x < 0.0) {
    v = -v;
  }
  w[0] = u;
  w[1] = v;
  return 0;
}

short VoigtProfile(double d, double gau, double lor, double *v) {
  static const double sqrt_ln2 = std::sqrt(kLn2);
  double z[2] = {2.0 * sqrt_ln2 * d / gau, sqrt_ln2 * lor / gau};
  double w[2];
  short rc = FaddeevaNLLsf(z, w);
  *v = rc == 0 ? (2.0 / gau) * std::sqrt(kLn2 / PIE) * w[0] : 0.0;
  return rc;
}
