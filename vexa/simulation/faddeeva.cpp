// The Faddeeva function after the algorithm of Poppe and Wijers (ACM TOMS
// Algorithm 680, 1990): a power series near the origin, the Laplace continued
// fraction with Gautschi's convergence acceleration elsewhere, and reflection
// for the lower half-plane. Differences from the published form:
// - the regions are told apart by rho^2 (the series for rho^2 < 0.085264,
//   rho < 0.292), and outside the unit disc the step count is found from
//   rho^2 by comparisons, so that no root or division precedes the fraction;
// - the factor 2/sqrt(pi) is carried inside the series' partial sums;
// - the continued-fraction index runs down to 1, so its start and the start of
//   the acceleration are one higher than the published counts, and the
//   acceleration factor (2h)^(kappa-1) is kept from underflowing by starting
//   the acceleration later where 2h is small; 1 - X^2 - Y^2, which can round
//   below 0 where rho is within an ulp of 1, counts as 0 there;
// - the continued fraction 0.5 / (T + n s) (T = y + h + ix) is carried, for
//   |x|, |y| below 1e15, as a numerator and a denominator updated by
//   multiplications only, with one division at the end; the accelerated sum
//   is carried over the same denominator, two steps at a time. This is the
//   same value to rounding and replaces a chain of one dependent division per
//   step by one of a multiply and two adds per two steps. Further out,
//   where the denominator could overflow, each step divides in scaled form
//   (smaller component over the larger before squaring);
// - on the real axis outside the series region Re w is exp(-x^2) exactly.
#include "vexa/simulation/faddeeva.h"

#include <cmath>

#include "vexa/records/constants.h"

namespace {

constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kMaxExp = 708.0;
constexpr double kMaxGoni = 59473682.0;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLog2E = 1.4426950408889634074;
// Below this |y| (outside the series disc) the real part is formed near the
// axis as E + R.
constexpr double kNearAxis = 0.3;

// 0.5 / (tx + i ty), conjugated, without forming tx^2 + ty^2: the smaller
// component is divided by the larger before squaring, so nothing overflows.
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

// Below this bound on |x| and |y| the continued fraction is carried as
// numerator and denominator. Each step multiplies the denominator by
// T + n s, of modulus at most about |T| + n (|T| <= 9 where nu is up to 43,
// nu = 4 once rho > 108), so after nu steps it stays below 1e70 and its
// square below 1e140: far from overflow. Outside the series disc the factors
// have modulus above 2 (their real parts y + h + n Re s are never negative),
// so the denominator cannot shrink towards underflow either.
constexpr double kRatioLimit = 1e15;

// The series coefficients (2/sqrt(pi)) / (2i - 1) and the reciprocals 1/i of
// its term indices (at most 27 terms, the last coefficient index 28).
struct SeriesTables {
  double coef[32];
  double inv[32];
  constexpr SeriesTables() : coef(), inv() {
    for (int i = 1; i < 32; i++) {
      coef[i] = kTwoOverSqrtPi / (2 * i - 1);
      inv[i] = 1.0 / i;
    }
  }
};
constexpr SeriesTables kSeries;

// A complex number as a pair of doubles (real, imaginary) that the compiler
// keeps in one vector register: a complex product is then two multiplies and
// one swap instead of four scalar multiplies.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Splat(double a) { return Pair{a, a}; }
inline Pair Swap(Pair a) { return Pair{a[1], a[0]}; }
typedef long long Mask __attribute__((vector_size(16)));
// a where c holds, else b, by masks rather than a branch.
inline Pair Select(bool c, Pair a, Pair b) {
  const long long m = -(long long)c;
  const Mask mm = {m, m};
  return (Pair)(((Mask)a & mm) | ((Mask)b & ~mm));
}

// One step of the continued-fraction denominators: (q, p) = (Q_(n+1), Q_(n+2))
// becomes (Q_n, Q_(n+1)) with Q_n = T Q_(n+1) + (n/2) Q_(n+2); T = tr + i ti
// is passed as tr and tv = (-ti, ti).
inline void FractionStep(Pair tr, Pair tv, double half, Pair *q, Pair *p) {
  const Pair qn = (tr * *q + Splat(half) * *p) + tv * Swap(*q);
  *p = *q;
  *q = qn;
}

// Two steps at once: (Q_(n+1), Q_(n+2)) becomes (Q_(n-1), Q_n), with
// Q_(n-1) = (T^2 + (n-1)/2) Q_(n+1) + (n/2) T Q_(n+2) formed from the old
// pair directly, so that it does not wait for Q_n. T^2 = t2r + i t2i is
// passed as t2r and t2v = (-t2i, t2i); half = n/2.
inline void FractionPair(Pair tr, Pair tv, double t2r, Pair t2v, double half, Pair *q,
                         Pair *p) {
  const Pair ar = Splat(t2r + (half - 0.5)), br = Splat(half) * tr, bv = Splat(half) * tv;
  const Pair sq = Swap(*q), sp = Swap(*p);
  const Pair q0 = (tr * *q + Splat(half) * *p) + tv * sq;
  const Pair q1 = (ar * *q + t2v * sq) + (br * *p + bv * sp);
  *p = q0;
  *q = q1;
}

// b^e for a whole 0 <= e < 64 by repeated squaring, the factors multiplied
// in from the lowest bit up. The bits select from a table instead of a branch:
// e varies from call to call, and mispredicted branches here cost more than
// the multiplications. b is not squared past b^32 (b^64 could underflow).
inline double PowInt(double b, int e) {
  double r = 1.0;
  for (int bit = 0; bit < 6; bit++) {
    const double f[2] = {1.0, b};
    r *= f[(e >> bit) & 1];
    if (bit < 5) b *= b;
  }
  return r;
}


// exp(y^2 - x^2) with the squares and their difference carried exactly (to
// double-double), so that its relative error stays at rounding even where
// x^2 is hundreds: the rounding of x^2 alone would be 700 ulp of the result.
inline double ExpSquareDiff(double x, double y) {
  const double px = x * x, ex = std::fma(x, x, -px);
  const double py = y * y, ey = std::fma(y, y, -py);
  const double d = py - px;
  const double bp = d + px, err = (py - bp) + (-px - (d - bp));  // py - px = d + err exactly
  return std::exp(d) * (1.0 + (err + (ey - ex)));
}

// Dawson's function F(x) = exp(-x^2) int_0^x exp(t^2) dt for 1.5 <= x <= 7,
// as the sampling sum of Rybicki: F(x) = lim_(h->0) (1/sqrt(pi))
// sum_(n odd) exp(-(x - n h)^2) / n, whose error with h = 1/4 is of order
// exp(-(pi / 2h)^2) = 7e-18 of F. Around the even multiple n0 h nearest x,
// with x' = x - n0 h, the terms are exp(-x'^2) e^(2 x' h m) e^(-h^2 m^2) /
// (m + n0) over odd m, |m| <= 27 (further terms are below 1e-17 of F).
struct DawsonTable {
  double c[28];  // exp(-(m h)^2)
  DawsonTable() {
    for (int m = 0; m < 28; m++) c[m] = std::exp(-(m * 0.25) * (m * 0.25));
  }
};

double DawsonMid(double x) {
  static const DawsonTable t;
  const double h = 0.25;
  const int n0 = 2 * (int)(0.5 * x / h + 0.5);
  const double xp = x - n0 * h;
  const double e1 = std::exp(2.0 * xp * h), e2 = e1 * e1;
  double up = e1, dn = 1.0 / e1, sum = 0.0;
  for (int m = 1; m <= 27; m += 2) {
    sum += t.c[m] * (up / (double)(n0 + m) + dn / (double)(n0 - m));
    up *= e2;
    dn /= e2;
  }
  return 0.5641895835477562869 * std::exp(-xp * xp) * sum;
}

// The count of continued-fraction steps outside the unit disc,
// trunc(4.5 + 1442 / (26 rho + 77)), from rho^2 without its root or a
// division: the count is 4 plus the number of thresholds rho_k^2 that rho^2
// does not exceed, rho_k = (1442 / (k - 4.5) - 77) / 26 for k = 5 .. 18
// (rho_18 = 1.147: at rho = 1 the count is 18). The comparisons are
// independent of one another, so they cost no chain of dependent steps.
struct StepThresholds {
  double r2[14];
  constexpr StepThresholds() : r2() {
    for (int k = 5; k <= 18; k++) {
      const double r = (1442.0 / (k - 4.5) - 77.0) / 26.0;
      r2[k - 5] = r * r;
    }
  }
};
constexpr StepThresholds kSteps;

inline int PlainFractionSteps(double rho2) {
  int nu = 4;
#pragma GCC unroll 14
  for (int k = 0; k < 14; k++) nu += rho2 <= kSteps.r2[k];
  return nu;
}

}  // namespace

short FaddeevaNLLsf(const double *z, double *w) {
  const double x = z[0], y = z[1];
  const double xabs = std::fabs(x), yabs = std::fabs(y);
  const double xs = xabs * (1.0 / 6.3), ys = yabs * (1.0 / 4.4);
  if (std::isnan(x) || std::isnan(y)) {
    w[0] = w[1] = x + y;
    return 0;
  }

  // rho^2 decides the region; it is infinite far out, which the fraction's
  // far branch handles. The root is only taken in the series disc.
  const double rho2 = xs * xs + ys * ys;

  const double xquad = xabs * xabs - yabs * yabs;
  const double yquad = 2.0 * xabs * yabs;
  double u, v;
  double u2 = 0.0, v2 = 0.0;  // exp(-z^2) at |x| + i|y|, kept for the reflection
  bool near = false;          // real part formed as E + R near the axis
  double near_e = 0.0, near_r = 0.0;
  const bool series = rho2 < 0.085264;

  if (series) {
    // w(z) = exp(-z^2) (1 + 2i/sqrt(pi) sum z^(2n+1) / (n! (2n+1))), the sum
    // by Horner's scheme in z^2 from its last term.
    double q = (1.0 - 0.85 * ys) * std::sqrt(rho2);
    int n = (int)(6.5 + 72.0 * q);
    // Term i multiplies the partial sum by z^2 / i and adds the coefficient
    // of index i; z^2 / i is formed apart from the sum so that each step of
    // the dependent chain is one complex multiply-add.
    double xsum = kSeries.coef[n + 1], ysum = 0.0;
    for (int i = n; i >= 1; i--) {
      const double a = xquad * kSeries.inv[i], b = yquad * kSeries.inv[i];
      const double xaux = xsum * a - ysum * b + kSeries.coef[i];
      ysum = xsum * b + ysum * a;
      xsum = xaux;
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
    if (rho2 >= 1.0) {
      nu = PlainFractionSteps(rho2);
    } else {
      // rho < 1, but X^2 + Y^2 formed directly can round to just above 1
      // where rho is within an ulp of 1: the root is then 0, not NaN.
      double d = 1.0 - xs * xs - ys * ys;
      if (d < 0.0) d = 0.0;
      double c = (1.0 - ys) * std::sqrt(d);
      h = 1.88 * c;
      h2 = 2.0 * h;
      nu = (int)(17.5 + 26.0 * c);
      kappa = (int)(8.5 + 34.0 * c);
      // Where 2h >= 1e-7 the lowered start would be at least
      // trunc(708 / 16.1) + 1 = 44, above any kappa (at most 42), so the
      // logarithm is only taken where it can matter.
      if (h2 < 1e-7) {
        int kmax = (int)(-kMaxExp / std::log(h2)) + 1;
        if (kmax < kappa) kappa = kmax;
      }
      lambda = PowInt(h2, kappa - 1);
    }
    // Plain steps down to the start of the acceleration, then accelerated ones.
    const int n_acc = h > 0.0 ? (kappa < nu ? kappa : nu) : 0;
    const double inv_h2 = h > 0.0 ? 1.0 / h2 : 0.0;
    const double tr = yabs + h, ti = xabs;  // T = tr + i ti
    if (xabs < kRatioLimit && yabs < kRatioLimit) {
      // s_n = 0.5 / (T + n s_(n+1)), s_(nu+1) = 0, as P_n / Q_n with
      //   Q_n = T Q_(n+1) + (n/2) Q_(n+2),  P_n = 0.5 Q_(n+1),
      // Q_(nu+1) = 1, Q_(nu+2) = 0: no step divides. Two steps at a time,
      //   Q_(n-1) = (T^2 + (n-1)/2) Q_(n+1) + (n/2) T Q_(n+2),
      // halve the chain of dependent operations. The accelerated sum
      // S_n = s_n (lambda_n + S_(n+1)) is N_n / Q_n with
      // N_n = 0.5 (lambda_n Q_(n+1) + N_(n+1)), carried scaled by powers of
      // two (exactly) as M_n = M_(n+1) + mu_n Q_(n+1), mu_n = 2^(n_acc-n)
      // lambda_n, N_1 = 2^-n_acc M_1.
      const double t2r = tr * tr - ti * ti, t2i = 2.0 * tr * ti;  // T^2
      const Pair trv = Splat(tr), tv = {-ti, ti}, t2v = {-t2i, t2i};
      // The final factor 2/sqrt(pi), with 1/2 (P_1 = 0.5 Q_2) or 2^-n_acc
      // (N_1 = 2^-n_acc M_1): exact powers of two, formed ahead of the loops.
      const double scale = kTwoOverSqrtPi * (h == 0.0 ? 0.5 : std::ldexp(1.0, -n_acc));
      // Q_(nu+1) = 1, Q_(nu+2) = 0; where the plain steps are odd in number,
      // the first one, which gives Q_nu = T exactly, is taken by choosing the
      // start (T, 1) instead: the parity varies from call to call, and a
      // select costs less than a mispredicted branch.
      const bool odd = (nu - n_acc) & 1;
      const Pair one = {1.0, 0.0}, zero = {0.0, 0.0}, t = {tr, ti};
      Pair q = Select(odd, t, one);    // Q_(n+1)
      Pair p = Select(odd, one, zero);  // Q_(n+2)
      int n = nu - (int)odd;
      for (double half = 0.5 * n; n > n_acc; n -= 2, half -= 1.0)
        FractionPair(trv, tv, t2r, t2v, half, &q, &p);
      Pair m = {0.0, 0.0};  // M_(n+1)
      double mu = lambda;   // mu_n
      const double mu_step = 2.0 * inv_h2;
      if (n & 1) {
        m = Splat(mu) * q;
        mu *= mu_step;
        FractionStep(trv, tv, 0.5 * n, &q, &p);
        n--;
      }
      for (double half = 0.5 * n; n >= 1; n -= 2, half -= 1.0) {
        const double mu1 = mu * mu_step;
        m += Splat(mu) * q;
        FractionPair(trv, tv, t2r, t2v, half, &q, &p);
        m += Splat(mu1) * p;
        mu = mu1 * mu_step;
      }
      // w = (2/sqrt(pi)) conj(N_1 / Q_1), N_1 = 0.5 Q_2 without acceleration.
      const double qx = q[0], qy = q[1];
      const double c = scale / (qx * qx + qy * qy);
      const double nx = h == 0.0 ? p[0] : m[0], ny = h == 0.0 ? p[1] : m[1];
      u = c * (nx * qx + ny * qy);
      v = c * (nx * qy - ny * qx);
    } else {
      // Far out (rho > 1e14, so h = 0 and nu = 4): one scaled division per
      // step, r = conj(s).
      double rx = 0.0, ry = 0.0;
      for (int n = nu; n >= 1; n--) HalfOverScaled(tr + n * rx, ti - n * ry, &rx, &ry);
      u = kTwoOverSqrtPi * rx;
      v = kTwoOverSqrtPi * ry;
    }
    // On the axis Re w = exp(-x^2): below the underflow the near-axis form
    // that follows gives it (with R = 0), beyond it it is 0.
    if (yabs == 0.0) u = 0.0;
    if (yabs < kNearAxis && xabs * xabs < kMaxExp + 40.0) {
      // Near the real axis Re w = E + R, E = Re exp(-z^2) =
      // exp(y^2 - x^2) cos(2xy), and R = -(2/sqrt(pi)) Im F(z), F Dawson's
      // function. E is formed apart (the fraction does not hold it where it
      // is below the rounding of |w|), and R where the accelerated fraction
      // would give it only to the rounding of |w|: from F and its derivatives
      // on the real axis, Im F(x + iy) = y F1 - y^3 F3 / 3! + y^5 F5 / 5! - ...
      // (Fn the n-th derivative), F1 = 1 - 2xF, F(n+1) = -2x Fn - 2n F(n-1).
      double e, r;
      if (rho2 >= 1.0) {
        r = yabs == 0.0 ? 0.0 : u;  // the plain fraction's real part, a sum of positive terms
        // |E| <= exp(y^2 - x^2); where that is below 2^-60 of R, E does not
        // reach the rounding of the sum and its exponential is not formed.
        const bool below = r > 0.0 && (yabs * yabs - xabs * xabs) * kLog2E < std::ilogb(r) - 60;
        e = below ? 0.0 : ExpSquareDiff(xabs, yabs) * std::cos(yquad);
      } else {
        e = ExpSquareDiff(xabs, yabs) * std::cos(yquad);
        const double f0 = DawsonMid(xabs), f1 = 1.0 - 2.0 * xabs * f0;
        double fm = f0, fn = f1, term = yabs, im = 0.0;
        const double y2 = yabs * yabs;
        for (int n = 1; n <= 41; n += 2) {
          im += term * fn;  // the term of y^n, its sign in term
          const double fa = -2.0 * xabs * fn - 2.0 * n * fm;        // F(n+1)
          const double fb = -2.0 * xabs * fa - 2.0 * (n + 1) * fn;  // F(n+2)
          fm = fa;
          fn = fb;
          term *= -y2 / ((n + 1) * (n + 2));
        }
        r = -kTwoOverSqrtPi * im;
      }
      near_e = e;
      near_r = r;
      near = true;
      u = e + r;
    }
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
    // Near the axis Re w(x - i|y|) = E + (2/sqrt(pi)) Im F(x + i|y|) = E - R.
    u = near ? near_e - near_r : u2 - u;
    v = v2 - v;
    if (x > 0.0) v = -v;
  } else {
    // w(-x + iy) = conj(w(x + iy)); the sign is flipped without a branch,
    // since the sign of x is as often one as the other.
    v = (x < 0.0 ? -1.0 : 1.0) * v;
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

BOOL VoigtProfileLimits(double d, double gau, double lor, double *v) {
  if (gau == 0.0 && lor == 0.0) {
    *v = 0.0;
    return TRUE;
  }
  if (lor == 0.0) {
    *v = std::sqrt(4.0 * kLn2 / PIE) / gau * std::exp(-4.0 * kLn2 * d * d / (gau * gau));
    return TRUE;
  }
  if (gau == 0.0) {
    *v = (lor / PIE2) / (d * d + lor * lor / 4.0);
    return TRUE;
  }
  return VoigtProfile(d, gau, lor, v) == 0;
}
