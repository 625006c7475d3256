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
//   (smaller component over the larger before squaring); with the fewest
//   steps (nu = 4, rho above 108) the two denominators are formed directly
//   as polynomials in T;
// - near the real axis (|y| < 0.3) outside the series disc the real part is
//   formed as exp(-z^2) + R, R apart from the exponential: from the plain
//   fraction outside the unit disc; inside it (the line core of every
//   Doppler-dominated Voigt line, |x| about 1.8 to 6.3) w is formed there
//   without the fraction, as exp(-z^2) + (2i/sqrt(pi)) F(z), F Dawson's
//   function from its series about the real axis, with a term count chosen
//   from |y|; on the real axis outside the series region Re w is exp(-x^2)
//   exactly;
// - in the lower half-plane the cosine and sine of 2xy are those of the exact
//   product (its rounding error added to first order), and exp(y^2 - x^2)
//   that of the exact difference of the squares.
#include "vexa/simulation/faddeeva.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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


// The rounding error of the product a b: a b - fl(a b), exactly (barring
// overflow). With hardware fused multiply-add one fma; otherwise Dekker's
// product of the halves of a and b (Veltkamp's split), which costs a dozen
// operations where a library fma would cost a call.
inline double ProductError(double a, double b) {
#ifdef __FMA__
  return __builtin_fma(a, b, -(a * b));
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// exp(y^2 - x^2) with the squares and their difference carried exactly (to
// double-double), so that its relative error stays at rounding even where
// x^2 is hundreds: the rounding of x^2 alone would be 700 ulp of the result.
inline double ExpSquareDiff(double x, double y) {
  const double px = x * x, ex = ProductError(x, x);
  const double py = y * y, ey = ProductError(y, y);
  const double d = py - px;
  const double bp = d + px, err = (py - bp) + (-px - (d - bp));  // py - px = d + err exactly
  return std::exp(d) * (1.0 + (err + (ey - ex)));
}

// Dawson's function F(x) = exp(-x^2) int_0^x exp(t^2) dt for 1.5 <= x <= 7,
// as the sampling sum of Rybicki: F(x) = lim_(h->0) (1/sqrt(pi))
// sum_(n odd) exp(-(x - n h)^2) / n, whose error with h = 1/4 is of order
// exp(-(pi / 2h)^2) = 7e-18 of F. Around the even multiple n0 h nearest x,
// with x' = x - n0 h, the terms are exp(-x'^2) e^(2 x' h m) e^(-h^2 m^2) /
// (m + n0) over odd m, |m| <= 27 (further terms are below 1e-17 of F). The
// reciprocals of the odd n0 +- m come from a table, so the sum holds no
// division.
struct DawsonTable {
  static constexpr int kLow = 27;  // n0 - m >= 4 - 27 (x >= 1.5 gives n0 >= 6)
  double c[28];                    // exp(-(m h)^2)
  double inv[kLow + 64];           // 1 / (k) at index k + kLow, k odd
  DawsonTable() : c(), inv() {
    for (int m = 0; m < 28; m++) c[m] = std::exp(-(m * 0.25) * (m * 0.25));
    for (int k = -kLow; k < 64; k++) inv[k + kLow] = (k & 1) ? 1.0 / k : 0.0;
  }
};

double DawsonMid(double x) {
  static const DawsonTable t;
  const double h = 0.25;
  const int n0 = 2 * (int)(0.5 * x / h + 0.5);
  const double xp = x - n0 * h;
  const double e1 = std::exp(2.0 * xp * h), d1 = 1.0 / e1;
  const double e2 = e1 * e1, d2 = d1 * d1;
  const double *inv = t.inv + DawsonTable::kLow + n0;  // inv[j] = 1 / (n0 + j)
  double up = e1, dn = d1, sum = 0.0;
  for (int m = 1; m <= 27; m += 2) {
    sum += t.c[m] * (up * inv[m] + dn * inv[-m]);
    up *= e2;
    dn *= d2;
  }
  return 0.5641895835477562869 * std::exp(-xp * xp) * sum;
}

// The weights of the near-axis series: -1/((2k+1)(2k+2)) and -1/((2k+2)(2k+3)).
struct NearAxisTable {
  double even[16], odd[16];
  constexpr NearAxisTable() : even(), odd() {
    for (int k = 0; k < 16; k++) {
      even[k] = -1.0 / ((2.0 * k + 1) * (2.0 * k + 2));
      odd[k] = -1.0 / ((2.0 * k + 2) * (2.0 * k + 3));
    }
  }
};
constexpr NearAxisTable kNearAxisWeights;

// Dawson's function F(x + iy) for 1.8 <= x <= 6.3, 0 <= y < 0.3, from its
// Taylor series about the real axis: F(x + iy) = sum_n F_n(x) (iy)^n / n!,
// with F_n the n-th derivative, F_1 = 1 - 2x F, F_(n+1) = -2x F_n - 2n F_(n-1).
// Its terms fall at least as fast as (y / 0.3)^n 0.3^n / n!: up to y^19 reach
// 2^-56 of either part of w at y = 0.3, up to y^13 at y = 0.1 and up to y^7 at
// y = 0.01; the count is chosen from y with those margins. Real part to *re,
// imaginary part to *im.
inline void DawsonNearAxis(double x, double y, double *re, double *im) {
  const double f0 = DawsonMid(x);
  const double x2 = 2.0 * x, y2 = y * y;
  const int pairs = y < 0.01 ? 5 : y < 0.1 ? 8 : 11;  // n up to 9, 15, 21
  double fe = f0, fo = 1.0 - x2 * f0;  // F_2k, F_(2k+1)
  double ce = 1.0, co = y;             // (-1)^k y^2k / (2k)!, (-1)^k y^(2k+1) / (2k+1)!
  double sr = 0.0, si = 0.0;
  for (int k = 0; k < pairs; k++) {
    sr += ce * fe;
    si += co * fo;
    const double fe1 = -x2 * fo - (4.0 * k + 2.0) * fe;   // F_(2k+2)
    const double fo1 = -x2 * fe1 - (4.0 * k + 4.0) * fo;  // F_(2k+3)
    fe = fe1;
    fo = fo1;
    ce *= y2 * kNearAxisWeights.even[k];
    co *= y2 * kNearAxisWeights.odd[k];
  }
  *re = sr;
  *im = si;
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

// The fourteen comparisons two at a time, their masks (all ones: -1) summed.
inline int PlainFractionSteps(double rho2) {
  const Pair r = Splat(rho2);
  Mask count = {0, 0};
#pragma GCC unroll 7
  for (int k = 0; k < 14; k += 2) count += (Mask)(r <= Pair{kSteps.r2[k], kSteps.r2[k + 1]});
  return 4 - (int)(count[0] + count[1]);
}

// cos(a + da) and sin(a + da) for a small correction da (below an ulp of a):
// to first order, which is exact to rounding.
inline void CosSinCorrected(double a, double da, double *c, double *s) {
  double s0, c0;
  ::sincos(a, &s0, &c0);
  *c = c0 - s0 * da;
  *s = s0 + c0 * da;
}

// The continued fraction without acceleration (h = 0) outside the unit disc,
// nu steps, for |x|, |y| below kRatioLimit: w(|x| + i|y|) to *u, *v (the sign
// of x not yet applied). As in the accelerated form below, carried as the
// denominators Q_n, w = (2/sqrt(pi)) conj(0.5 Q_2 / Q_1). With the fewest
// steps (nu = 4, rho above 108) Q_1 = T^4 + 3 T^2 + 3/4 and
// Q_2 = T (T^2 + 5/2) are formed directly.
inline void PlainFraction(double tr, double ti, int nu, double *u, double *v) {
  Pair q, p;
  if (nu == 4) {
    const double ur = tr * tr - ti * ti, ui = 2.0 * tr * ti;  // T^2
    const double ar = ur + 3.0, br = ur + 2.5;
    q = Pair{ur * ar - ui * ui + 0.75, ur * ui + ui * ar};
    p = Pair{tr * br - ti * ui, tr * ui + ti * br};
  } else {
    const double t2r = tr * tr - ti * ti, t2i = 2.0 * tr * ti;  // T^2
    const Pair trv = Splat(tr), tv = {-ti, ti}, t2v = {-t2i, t2i};
    const bool odd = nu & 1;
    const Pair one = {1.0, 0.0}, zero = {0.0, 0.0}, t = {tr, ti};
    q = Select(odd, t, one);
    p = Select(odd, one, zero);
    int n = nu - (int)odd;
    for (double half = 0.5 * n; n > 0; n -= 2, half -= 1.0) FractionPair(trv, tv, t2r, t2v, half, &q, &p);
  }
  const double qx = q[0], qy = q[1];
  const double c = (0.5 * kTwoOverSqrtPi) / (qx * qx + qy * qy);
  *u = c * (p[0] * qx + p[1] * qy);
  *v = c * (p[0] * qy - p[1] * qx);
}

// The binary exponent of a positive finite double (as ilogb), read from its
// bits.
inline int Exponent(double a) {
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  return (int)((bits >> 52) & 0x7ff) - 1023;
}

// -v where c holds, else v: the sign bit flipped by a mask, since a branch on
// the sign of x (as often one as the other) would be mispredicted half the
// time, and the compiler makes one of a select of two factors.
inline double NegatedWhere(bool c, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits ^= (uint64_t)c << 63;
  std::memcpy(&v, &bits, sizeof bits);
  return v;
}

// w at a = |x| + i|y| in one region, with what the reflection to the lower
// half-plane needs: exp(-a^2) (series disc), or the two terms of the real part
// where it is formed as E + R near the axis.
struct UpperValue {
  double u, v;                  // w(a)
  double eu = 0.0, ev = 0.0;    // exp(-a^2), in the series disc
  bool near = false;            // Re w(a) = E + R
  double near_e = 0.0, near_r = 0.0;
};

// The power series: w(a) = exp(-a^2) (1 + 2i/sqrt(pi) sum a^(2n+1) /
// (n! (2n+1))), the sum by Horner's scheme in a^2 from its last term.
inline void SeriesValue(double xabs, double yabs, double ys, double rho2, double yquad, double yquad_err,
                        UpperValue *r) {
  const double xquad = xabs * xabs - yabs * yabs;
  const double q = (1.0 - 0.85 * ys) * std::sqrt(rho2);
  const int n = (int)(6.5 + 72.0 * q);
  // Term i multiplies the partial sum by a^2 / i and adds the coefficient of
  // index i; a^2 / i is formed apart from the sum so that each step of the
  // dependent chain is one complex multiply-add.
  double xsum = kSeries.coef[n + 1], ysum = 0.0;
  for (int i = n; i >= 1; i--) {
    const double a = xquad * kSeries.inv[i], b = yquad * kSeries.inv[i];
    const double xaux = xsum * a - ysum * b + kSeries.coef[i];
    ysum = xsum * b + ysum * a;
    xsum = xaux;
  }
  const double u1 = 1.0 - (xsum * yabs + ysum * xabs);
  const double v1 = xsum * xabs - ysum * yabs;
  // In the disc x^2 - y^2 is small, and its rounding with it.
  const double daux = std::exp(-xquad);
  double cq, sq;
  CosSinCorrected(yquad, yquad_err, &cq, &sq);
  r->eu = daux * cq;
  r->ev = -daux * sq;
  r->u = u1 * r->eu - v1 * r->ev;
  r->v = u1 * r->ev + v1 * r->eu;
}

// The line core of a Doppler-dominated line (rho < 1, y < 0.3: |x| about 1.8
// to 6.3). Here the accelerated fraction gives Re w only to the rounding of
// |w|, so w is formed as exp(-a^2) + (2i/sqrt(pi)) F(a), F Dawson's function
// from its series about the real axis (both parts in one pass), instead of
// the fraction: Re w = E + R, E = exp(y^2 - x^2) cos(2xy), R = -(2/sqrt(pi))
// Im F.
inline void CoreValue(double xabs, double yabs, double yquad, double yquad_err, UpperValue *r) {
  double fr, fi, cq, sq;
  DawsonNearAxis(xabs, yabs, &fr, &fi);
  const double ex = ExpSquareDiff(xabs, yabs);
  CosSinCorrected(yquad, yquad_err, &cq, &sq);
  r->near_e = ex * cq;
  r->near_r = -kTwoOverSqrtPi * fi;
  r->near = true;
  r->u = r->near_e + r->near_r;
  r->v = kTwoOverSqrtPi * fr - ex * sq;
}

// The plain continued fraction (rho >= 1).
inline void PlainValue(double xabs, double yabs, double rho2, double yquad, double yquad_err, UpperValue *r) {
  const int nu = PlainFractionSteps(rho2);
  double u, v;
  if (xabs < kRatioLimit && yabs < kRatioLimit) {
    PlainFraction(yabs, xabs, nu, &u, &v);
  } else {
    // Far out (rho > 1e14, so nu = 4): one scaled division per step,
    // s = conj(r).
    double rx = 0.0, ry = 0.0;
    for (int n = nu; n >= 1; n--) HalfOverScaled(yabs + n * rx, xabs - n * ry, &rx, &ry);
    u = kTwoOverSqrtPi * rx;
    v = kTwoOverSqrtPi * ry;
  }
  // On the axis Re w = exp(-x^2): below the underflow the near-axis form
  // that follows gives it (with R = 0), beyond it it is 0.
  if (yabs == 0.0) u = 0.0;
  if (yabs < kNearAxis && xabs * xabs < kMaxExp + 40.0) {
    // Near the real axis Re w = E + R, E = Re exp(-a^2) =
    // exp(y^2 - x^2) cos(2xy), and R the plain fraction's real part, a sum
    // of positive terms. E is formed apart (the fraction does not hold it
    // where it is below the rounding of |w|). |E| <= exp(y^2 - x^2); where
    // that is below 2^-60 of R, E does not reach the rounding of the sum and
    // its exponential is not formed.
    const double rr = yabs == 0.0 ? 0.0 : u;
    const bool below = rr > 0.0 && (yabs * yabs - xabs * xabs) * kLog2E < Exponent(rr) - 60;
    double e = 0.0;
    if (!below) {
      double cq, sq;
      CosSinCorrected(yquad, yquad_err, &cq, &sq);
      e = ExpSquareDiff(xabs, yabs) * cq;
    }
    r->near_e = e;
    r->near_r = rr;
    r->near = true;
    u = e + rr;
  }
  r->u = u;
  r->v = v;
}

// The accelerated continued fraction (rho < 1, y >= 0.3).
inline void AcceleratedValue(double xabs, double yabs, double xs, double ys, UpperValue *r) {
  // rho < 1, but X^2 + Y^2 formed directly can round to just above 1 where
  // rho is within an ulp of 1: the root is then 0, not NaN.
  double d = 1.0 - xs * xs - ys * ys;
  if (d < 0.0) d = 0.0;
  const double c = (1.0 - ys) * std::sqrt(d);
  const double h = 1.88 * c, h2 = 2.0 * h;
  const int nu = (int)(17.5 + 26.0 * c);
  if (h == 0.0) {  // on the unit circle the fraction is the plain one
    PlainFraction(yabs, xabs, nu, &r->u, &r->v);
    return;
  }
  int kappa = (int)(8.5 + 34.0 * c);
  // Where 2h >= 1e-7 the lowered start would be at least
  // trunc(708 / 16.1) + 1 = 44, above any kappa (at most 42), so the
  // logarithm is only taken where it can matter.
  if (h2 < 1e-7) {
    int kmax = (int)(-kMaxExp / std::log(h2)) + 1;
    if (kmax < kappa) kappa = kmax;
  }
  const double lambda = PowInt(h2, kappa - 1);
  // Plain steps down to the start of the acceleration, then accelerated ones.
  const int n_acc = kappa < nu ? kappa : nu;
  const double inv_h2 = 1.0 / h2;
  const double tr = yabs + h, ti = xabs;  // T = tr + i ti
  // s_n = 0.5 / (T + n s_(n+1)), s_(nu+1) = 0, as P_n / Q_n with
  //   Q_n = T Q_(n+1) + (n/2) Q_(n+2),  P_n = 0.5 Q_(n+1),
  // Q_(nu+1) = 1, Q_(nu+2) = 0: no step divides. Two steps at a time,
  //   Q_(n-1) = (T^2 + (n-1)/2) Q_(n+1) + (n/2) T Q_(n+2),
  // halve the chain of dependent operations. The accelerated sum
  // S_n = s_n (lambda_n + S_(n+1)) is N_n / Q_n with
  // N_n = 0.5 (lambda_n Q_(n+1) + N_(n+1)), carried scaled by powers of two
  // (exactly) as M_n = M_(n+1) + mu_n Q_(n+1), mu_n = 2^(n_acc-n) lambda_n,
  // N_1 = 2^-n_acc M_1.
  const double t2r = tr * tr - ti * ti, t2i = 2.0 * tr * ti;  // T^2
  const Pair trv = Splat(tr), tv = {-ti, ti}, t2v = {-t2i, t2i};
  // The final factor 2/sqrt(pi) with 2^-n_acc: an exact power of two, formed
  // ahead of the loops.
  const double scale = kTwoOverSqrtPi * std::ldexp(1.0, -n_acc);
  // Q_(nu+1) = 1, Q_(nu+2) = 0; where the plain steps are odd in number, the
  // first one, which gives Q_nu = T exactly, is taken by choosing the start
  // (T, 1) instead: the parity varies from call to call, and a select costs
  // less than a mispredicted branch.
  const bool odd = (nu - n_acc) & 1;
  const Pair one = {1.0, 0.0}, zero = {0.0, 0.0}, t = {tr, ti};
  Pair q = Select(odd, t, one);     // Q_(n+1)
  Pair p = Select(odd, one, zero);  // Q_(n+2)
  int n = nu - (int)odd;
  for (double half = 0.5 * n; n > n_acc; n -= 2, half -= 1.0) FractionPair(trv, tv, t2r, t2v, half, &q, &p);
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
  // w = (2/sqrt(pi)) conj(N_1 / Q_1).
  const double qx = q[0], qy = q[1];
  const double cc = scale / (qx * qx + qy * qy);
  r->u = cc * (m[0] * qx + m[1] * qy);
  r->v = cc * (m[0] * qy - m[1] * qx);
}

// w(|x| + i|y|) in whichever region the point lies.
inline void UpperHalf(double xabs, double yabs, double xs, double ys, double rho2, double yquad, double yquad_err,
                      UpperValue *r) {
  if (rho2 < 0.085264)
    SeriesValue(xabs, yabs, ys, rho2, yquad, yquad_err, r);
  else if (rho2 >= 1.0)
    PlainValue(xabs, yabs, rho2, yquad, yquad_err, r);
  else if (yabs < kNearAxis)
    CoreValue(xabs, yabs, yquad, yquad_err, r);
  else
    AcceleratedValue(xabs, yabs, xs, ys, r);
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
  // far branch handles. The root is only taken where a region needs it.
  const double rho2 = xs * xs + ys * ys;
  const double yquad = 2.0 * xabs * yabs;  // 2|x||y|

  if (y >= 0.0) {
    // Far out (rho above 108, nu = 4: the fraction's fewest steps, and no
    // near-axis part, since x^2 or y is large there) the value is formed at
    // once, before anything the other regions need.
    UpperValue r;
    if (rho2 > kSteps.r2[0] && xabs < kRatioLimit && yabs < kRatioLimit) {
      PlainFraction(yabs, xabs, 4, &r.u, &r.v);
      if (yabs == 0.0) r.u = 0.0;  // on the axis Re w = exp(-x^2) = 0 here
    } else {
      UpperHalf(xabs, yabs, xs, ys, rho2, yquad, 0.0, &r);
    }
    // w(-x + iy) = conj(w(x + iy)).
    w[0] = r.u;
    w[1] = NegatedWhere(x < 0.0, r.v);
    return 0;
  }

  // Lower half-plane: w(z) = 2 exp(-z^2) - w(-z), from the value at
  // |x| + i|y|. The rounding error of 2|x||y| is found exactly (2|x| is
  // exact) and the cosine and sine of 2xy are taken of the exact product,
  // since Re w is here the difference of two terms that can be far larger.
  const double yquad_err = ProductError(2.0 * xabs, yabs);
  UpperValue r;
  UpperHalf(xabs, yabs, xs, ys, rho2, yquad, yquad_err, &r);
  double u2, v2;  // 2 exp(-a^2)
  if (rho2 < 0.085264) {
    u2 = 2.0 * r.eu;
    v2 = 2.0 * r.ev;
  } else {
    const double e = yabs * yabs - xabs * xabs;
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
      double w1 = 2.0 * ExpSquareDiff(xabs, yabs), cq, sq;
      CosSinCorrected(yquad, yquad_err, &cq, &sq);
      u2 = w1 * cq;
      v2 = -w1 * sq;
    }
  }
  // Near the axis Re w(x - i|y|) = E + (2/sqrt(pi)) Im F(x + i|y|) = E - R.
  const double u = r.near ? r.near_e - r.near_r : u2 - r.u;
  const double v = v2 - r.v;
  w[0] = u;
  w[1] = x > 0.0 ? -v : v;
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
