// The Faddeeva function against high-precision values (mpmath, fixture
// tests/data/simulation/faddeeva_ref.txt), against libcerf over a grid that
// crosses every region of the algorithm, against its symmetries, and the Voigt
// profile formed from it.
#include "vexa/simulation/faddeeva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vexa/simulation/cerf_reference.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;

struct Ref {
  double x, y, re, im;
};

std::vector<Ref> ReadReference(const char *name = "faddeeva_ref.txt") {
  std::vector<Ref> out;
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/simulation/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    ss.imbue(std::locale::classic());
    Ref r;
    ss >> r.x >> r.y >> r.re >> r.im;
    out.push_back(r);
  }
  return out;
}

// |w - ref| relative to |ref|: the algorithm's accuracy is relative to the
// modulus of w (a tiny real part in the far wings is exact only to |w|).
double RelErr(const double *w, double re, double im) {
  return std::hypot(w[0] - re, w[1] - im) / std::hypot(re, im);
}

TEST(Faddeeva, HighPrecisionValues) {
  // Among them the published w(0.5+0.5i), w(1+i), w(3+0.1i), w(6.3+4.4i),
  // w(0.5i), w(2) and w(0) = 1.
  std::vector<Ref> refs = ReadReference();
  ASSERT_GE(refs.size(), 7u) << "fixture faddeeva_ref.txt missing";
  for (const Ref &r : refs) {
    double z[2] = {r.x, r.y}, w[2];
    ASSERT_EQ(FaddeevaNLLsf(z, w), 0) << r.x << " " << r.y;
    EXPECT_LT(RelErr(w, r.re, r.im), 1e-13) << "z = " << r.x << " + " << r.y << "i";
  }
}

// A grid over the power-series disc, the accelerated continued fraction, the
// plain continued fraction far out, the axes, and the lower half-plane where
// the reflection stays finite.
TEST(Faddeeva, AgreesWithLibcerfOverAllRegions) {
  std::vector<double> xs, ys;
  for (int i = -60; i <= 60; i++) xs.push_back(i * 0.125);          // -7.5 .. 7.5
  for (int i = 0; i <= 40; i++) ys.push_back(i * 0.125);            // 0 .. 5
  for (double e = -12; e <= 4; e += 0.5) xs.push_back(std::pow(10.0, e));
  for (double e = -12; e <= 4; e += 0.5) ys.push_back(std::pow(10.0, e));
  double worst = 0.0, wx = 0, wy = 0;
  long n = 0;
  for (double x : xs)
    for (double y : ys) {
      double z[2] = {x, y}, w[2];
      ASSERT_EQ(FaddeevaNLLsf(z, w), 0);
      double e = RelErr(w, re_w_of_z(x, y), im_w_of_z(x, y));
      if (e > worst) worst = e, wx = x, wy = y;
      n++;
    }
  EXPECT_LT(worst, 1e-13) << "worst at " << wx << " + " << wy << "i over " << n << " points";

  // Lower half-plane: |x|, |y| up to 3, where 2 exp(-z^2) stays moderate.
  worst = 0.0;
  for (int i = -24; i <= 24; i++)
    for (int j = 1; j <= 24; j++) {
      double x = i * 0.125, y = -j * 0.125;
      double z[2] = {x, y}, w[2];
      ASSERT_EQ(FaddeevaNLLsf(z, w), 0);
      double e = RelErr(w, re_w_of_z(x, y), im_w_of_z(x, y));
      if (e > worst) worst = e, wx = x, wy = y;
    }
  EXPECT_LT(worst, 1e-12) << "worst at " << wx << " + " << wy << "i";
}

// The real part (the Voigt function, and what every line profile takes) to
// 1e-13 of itself, not of |w|: on a grid of both half-planes from y = 1e-300
// to 1000 and |x| up to 1e5 (fixture faddeeva_re_grid.txt, mpmath), where
// Re w is mostly far smaller than |w| (near the real axis beyond |x| = 2, and
// in the far wings). The grid leaves out points whose real part under- or
// overflows. It ends with points of the lower half-plane where exp(-z^2)
// dominates and 2xy lies just off an odd multiple of pi/2: there Re w is
// the cosine of 2xy near its zero, right only when 2xy is taken to the last
// bit (rounded, it is off by 5e-10 of itself, as libcerf is). The worst
// errors of libcerf on the same points are printed beside ours.
TEST(Faddeeva, RealPartToItsOwnPrecision) {
  std::vector<Ref> refs = ReadReference("faddeeva_re_grid.txt");
  ASSERT_GE(refs.size(), 1000u) << "fixture faddeeva_re_grid.txt missing";
  struct Band {
    const char *name;
    double lo, hi;  // |y| in [lo, hi)
    double ours[2], cerf[2];  // upper, lower half-plane
  } bands[] = {{"|y| >= 1e-2       ", 1e-2, 1e300, {0, 0}, {0, 0}},
               {"1e-4 <= |y| < 1e-2", 1e-4, 1e-2, {0, 0}, {0, 0}},
               {"1e-8 <= |y| < 1e-4", 1e-8, 1e-4, {0, 0}, {0, 0}},
               {"|y| < 1e-8        ", 0.0, 1e-8, {0, 0}, {0, 0}}};
  double worst = 0.0, wx = 0.0, wy = 0.0;
  for (const Ref &r : refs) {
    double z[2] = {r.x, r.y}, w[2];
    ASSERT_EQ(FaddeevaNLLsf(z, w), 0) << r.x << " " << r.y;
    const double e = std::fabs(w[0] - r.re) / std::fabs(r.re);
    const double ec = std::fabs(re_w_of_z(r.x, r.y) - r.re) / std::fabs(r.re);
    for (Band &b : bands)
      if (std::fabs(r.y) >= b.lo && std::fabs(r.y) < b.hi) {
        const int h = r.y < 0.0 ? 1 : 0;
        b.ours[h] = std::fmax(b.ours[h], e);
        b.cerf[h] = std::fmax(b.cerf[h], ec);
      }
    if (e > worst) worst = e, wx = r.x, wy = r.y;
  }
  for (const Band &b : bands)
    std::printf("%s  upper %.1e (libcerf %.1e)  lower %.1e (libcerf %.1e)\n", b.name, b.ours[0], b.cerf[0], b.ours[1],
                b.cerf[1]);
  EXPECT_LT(worst, 1e-13) << "worst at " << wx << " + " << wy << "i";
}

// Just inside the unit radius, X^2 + Y^2 formed directly can round to above 1
// although the scaled radius is below 1; the accelerated fraction must still
// give w there (its square root once came out NaN and w as 0).
TEST(Faddeeva, RadiusJustBelowOne) {
  const double x = 6.299999999999998, y = 1.2e-7;
  const double xs = x / 6.3, ys = y / 4.4;
  const double q = ys / xs;
  ASSERT_LT(xs * std::sqrt(1.0 + q * q), 1.0) << "point must lie inside the unit radius";
  ASSERT_LT(1.0 - xs * xs - ys * ys, 0.0) << "point must make 1 - X^2 - Y^2 round below 0";
  for (double sx : {1.0, -1.0}) {
    double z[2] = {sx * x, y}, w[2];
    ASSERT_EQ(FaddeevaNLLsf(z, w), 0);
    EXPECT_LT(RelErr(w, re_w_of_z(sx * x, y), im_w_of_z(sx * x, y)), 1e-13) << sx * x;
  }
}

// Far from the origin the continued fraction is evaluated two ways: carried as
// numerator and denominator while |x|, |y| < 1e15, one scaled division per
// step beyond. Both sides of that bound, on and off the axes, against the
// asymptotic series w(z) = i/(sqrt(pi) z) (1 + 1/(2z^2) + 3/(4z^4) + ...),
// whose next term is below 1e-17 of w for |z| >= 1e3.
TEST(Faddeeva, FarOutFollowsAsymptote) {
  const std::complex<double> kI(0.0, 1.0);
  const double kSqrtPi = std::sqrt(kPi);
  const double radii[] = {1e3, 3.7e7, 2e14, 9.99e14, 1.01e15, 4e15, 1e40, 1e150, 1e300};
  const double angles[] = {0.0, 1e-9, 0.3, 0.785, 1.2, 1.5707963};
  for (double r : radii)
    for (double a : angles) {
      double x = r * std::cos(a), y = r * std::sin(a);
      std::complex<double> z(x, y), iz2 = 1.0 / (z * z);
      std::complex<double> ref = kI / (kSqrtPi * z) * (1.0 + iz2 * (0.5 + 0.75 * iz2));
      for (double sx : {1.0, -1.0}) {
        double zz[2] = {sx * x, y}, w[2];
        ASSERT_EQ(FaddeevaNLLsf(zz, w), 0);
        std::complex<double> want = sx > 0 ? ref : std::conj(ref);  // w(-conj z) = conj w(z)
        EXPECT_LT(RelErr(w, want.real(), want.imag()), 1e-14) << "z = " << sx * x << " + " << y << "i";
      }
    }
}

TEST(Faddeeva, Symmetries) {
  // w(iy) = exp(y^2) erfc(y), real.
  for (double y : {1e-8, 0.01, 0.3, 1.0, 1.3, 2.5, 4.0, 5.5, 8.0, 20.0}) {
    double z[2] = {0.0, y}, w[2];
    FaddeevaNLLsf(z, w);
    double ref = std::exp(y * y) * std::erfc(y);
    EXPECT_NEAR(w[0], ref, 1e-13 * ref) << y;
    EXPECT_EQ(w[1], 0.0) << y;
  }
  // w(-conj z) = conj w(z).
  for (double x : {0.01, 0.7, 1.9, 3.3, 6.0, 12.0})
    for (double y : {0.0, 0.05, 0.9, 2.0, 5.0}) {
      double z[2] = {x, y}, zm[2] = {-x, y}, w[2], wm[2];
      FaddeevaNLLsf(z, w);
      FaddeevaNLLsf(zm, wm);
      EXPECT_EQ(wm[0], w[0]) << x << " " << y;
      EXPECT_EQ(wm[1], -w[1]) << x << " " << y;
    }
  // Real axis: Re w(x) = exp(-x^2), exactly 0 once x^2 > 708.
  for (double x : {0.0, 0.4, 1.0, 1.7, 2.0, 4.5, 10.0, 26.0, 30.0, 1e5}) {
    double z[2] = {x, 0.0}, w[2];
    FaddeevaNLLsf(z, w);
    EXPECT_NEAR(w[0], std::exp(-x * x), 1e-15 * std::exp(-x * x)) << x;
  }
  double z30[2] = {30.0, 0.0}, w30[2];
  FaddeevaNLLsf(z30, w30);
  EXPECT_EQ(w30[0], 0.0);
}

TEST(Faddeeva, LowerHalfPlaneOverflowFlags) {
  struct {
    double x, y;
    short rc;
  } cases[] = {
      {1.0, -30.0, -1},       // exp(y^2 - x^2) = exp(899) overflows
      {6000.0, -6000.0, 1},   // 2|x||y| = 7.2e7 beyond the goniometric limit
      {1e8, -1.0, 0},         // exp(y^2 - x^2) underflows: the term is dropped
      {20.0, -26.0, 0},       // exp(276) is still finite
  };
  for (const auto &c : cases) {
    double z[2] = {c.x, c.y}, w[2];
    EXPECT_EQ(FaddeevaNLLsf(z, w), c.rc) << c.x << " " << c.y;
    if (c.rc != 0) {
      EXPECT_EQ(w[0], std::exp(708.0));
      EXPECT_EQ(w[1], std::exp(708.0));
    } else {
      EXPECT_LT(RelErr(w, re_w_of_z(c.x, c.y), im_w_of_z(c.x, c.y)), 1e-12) << c.x << " " << c.y;
    }
  }
}

TEST(VoigtProfile, PeakAreaAndLimits) {
  double v;
  ASSERT_EQ(VoigtProfile(0.0, 1.0, 1.0, &v), 0);
  EXPECT_NEAR(v, 0.44911093925151987, 1e-15);

  // Unit area: trapezoid sum over +-X plus the Lorentzian tails beyond X,
  // which carry (2/pi) (L/2) / X of the area to first order.
  for (auto [g, l] : {std::pair{1.0, 1.0}, {1.0, 0.1}, {0.3, 2.0}}) {
    const double big = 2000.0, h = 0.005;
    double sum = 0.0;
    for (double d = -big; d <= big + h / 2; d += h) {
      VoigtProfile(d, g, l, &v);
      sum += (std::fabs(d) >= big - h / 2 ? 0.5 : 1.0) * v;
    }
    double tails = (2.0 / kPi) * (l / 2.0) / big;
    EXPECT_NEAR(sum * h + tails, 1.0, 1e-6) << g << " " << l;
  }

  // L/G -> 0: the Gaussian of FWHM G; G/L -> 0: the Lorentzian of FWHM L.
  for (double d : {0.0, 0.3, 0.8, 1.5}) {
    VoigtProfile(d, 1.0, 1e-10, &v);
    double gau = 2.0 * std::sqrt(kLn2 / kPi) * std::exp(-4.0 * kLn2 * d * d);
    EXPECT_NEAR(v, gau, 1e-6 * gau + 1e-9) << d;
    VoigtProfile(d, 1e-7, 1.0, &v);
    double lor = (0.5 / kPi) / (d * d + 0.25);
    EXPECT_NEAR(v, lor, 1e-6 * lor) << d;
  }

  // Against libcerf's Voigt profile (sigma = G / (2 sqrt(2 ln2)), gamma = L/2).
  for (auto [g, l] : {std::pair{1.0, 0.5}, {0.2, 3.0}, {5.0, 0.01}})
    for (double d : {0.0, 0.1, 1.0, 4.0, 30.0}) {
      VoigtProfile(d, g, l, &v);
      double ref = voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0);
      EXPECT_NEAR(v, ref, 1e-12 * ref + 1e-300) << g << " " << l << " " << d;
    }
}

}  // namespace
