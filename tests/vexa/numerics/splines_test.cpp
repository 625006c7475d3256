// Splines, FFT smoothing, the packed real transform and Chebyshev series against
// analytic results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/splines.h"

namespace {

TEST(Spline, NaturalSplineReproducesStraightLine)
{
  // The arrays are 1-based with element 0 unused. y2 starts at -7, so a zero in every slot proves
  // that DSpline wrote each one.
  std::vector<double> x = {0, 0.0, 1.0, 3.0, 4.5}, y(5), y2(5, -7.0);
  for (int i = 1; i <= 4; i++) y[i] = 2.0 - 0.5 * x[i];
  // A slope of 1e30 at both ends selects natural ends. For a straight line every second derivative
  // then solves to 0.
  ASSERT_EQ(DSpline(x.data(), y.data(), 4, 1e30, 1e30, y2.data(), FALSE), 1);
  for (int i = 1; i <= 4; i++) EXPECT_NEAR(y2[i], 0.0, 1e-14);
  // The points -1 and 6 lie outside [0, 4.5]. The end intervals carry a zero second derivative, so
  // extrapolation stays on the line.
  for (double t : {-1.0, 0.0, 0.3, 2.2, 4.5, 6.0}) {
    double v = 99;
    ASSERT_EQ(DSplint(x.data(), y.data(), y2.data(), 4, t, &v), 1);
    EXPECT_NEAR(v, 2.0 - 0.5 * t, 1e-13) << t;
  }
}

TEST(Spline, ClampedSplineReproducesCubic)
{
  // A cubic with its exact end slopes is reproduced everywhere, in both precisions.
  auto f = [](double t) { return 1.0 - 2.0 * t + 0.5 * t * t + 0.25 * t * t * t; };
  auto fp = [](double t) { return -2.0 + t + 0.75 * t * t; };
  std::vector<double> x = {0, -1.0, -0.2, 0.5, 1.7, 2.0, 3.1}, y(7), y2(7);
  std::vector<float> xf(7), yf(7), y2f(7);
  for (int i = 1; i <= 6; i++) {
    y[i] = f(x[i]);
    xf[i] = (float)x[i];
    yf[i] = (float)y[i];
  }
  // A cubic's second derivative is linear, and so is a spline's between knots. Given the cubic's
  // exact end slopes, the clamped spline therefore matches it up to rounding.
  ASSERT_EQ(DSpline(x.data(), y.data(), 6, fp(-1.0), fp(3.1), y2.data(), FALSE), 1);
  ASSERT_EQ(FSpline(xf.data(), yf.data(), 6, (float)fp(-1.0), (float)fp(3.1), y2f.data()), 1);
  for (double t = -1.0; t <= 3.1; t += 0.137) {
    double v;
    float vf;
    ASSERT_EQ(DSplint(x.data(), y.data(), y2.data(), 6, t, &v), 1);
    ASSERT_EQ(FSplint(xf.data(), yf.data(), y2f.data(), 6, (float)t, &vf), 1);
    EXPECT_NEAR(v, f(t), 1e-12) << t;
    EXPECT_NEAR(vf, f(t), 2e-5) << t;
  }
}

TEST(Spline, EndSlopeThresholdAndErrors)
{
  BoxCapture boxes;
  std::vector<double> x = {0, 0, 1, 2}, y = {0, 0, 1, 0}, y2(4);
  // 9.9e29 is still a slope (clamped end): y2[1] differs from the natural 0.
  ASSERT_EQ(DSpline(x.data(), y.data(), 3, 9.9e29, 1e30, y2.data(), FALSE), 1);
  EXPECT_NE(y2[1], 0.0);
  ASSERT_EQ(DSpline(x.data(), y.data(), 3, 9.91e29, 1e30, y2.data(), FALSE), 1);
  EXPECT_EQ(y2[1], 0.0);

  // Equal bracketing knots: -1 and the value untouched.
  std::vector<double> xe = {0, 0, 1, 1}, ye = {0, 0, 1, 2}, y2e(4, 0.0);
  double v = 123;
  // The value 1.5 lies beyond the last knot, so the bracket is the final interval [1, 1]. Its
  // width is zero, so DSplint refuses it.
  EXPECT_EQ(DSplint(xe.data(), ye.data(), y2e.data(), 3, 1.5, &v), -1);
  EXPECT_EQ(v, 123);

  // Fewer than two knots is refused with a message.
  EXPECT_EQ(DSpline(x.data(), y.data(), 1, 1e30, 1e30, y2.data(), FALSE), -1);
  EXPECT_EQ(FSpline(nullptr, nullptr, 0, 1e30f, 1e30f, nullptr), -1);
  // Only the two set-up refusals raise an "Error" box. The -1 from DSplint above adds none under
  // that title.
  EXPECT_EQ(boxes.Count(L"Error"), 2u);
}

TEST(Spline, SortedLookupGivesTheBisectionsBracketAndValue)
{
  // Knots in order with runs of equal knots; x rising, falling, jumping, at
  // knots, outside both ends; hints anywhere. Every result, bit for bit and
  // with its return code, is the bisection's.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int table = 0; table < 4; table++) {
    // Table 0 has a single interval (n = 2). The others have 340, 640 and 940 knots.
    const LONG n = table == 0 ? 2 : 40 + 300 * table;
    std::vector<double> x(n + 1), y(n + 1), y2(n + 1);
    double t = -3.0;
    for (LONG i = 1; i <= n; i++) {
      // In table 3 every seventh step is 0, which creates runs of equal knots. Elsewhere steps of
      // 0.01 to 1.01 keep the knots strictly rising.
      t += table == 3 && i % 7 == 0 ? 0.0 : 0.01 + u(gen);
      x[i] = t;
      y[i] = std::sin(t);
      // y2 is arbitrary rather than solved, because only the bracket choice and the interpolation
      // formula are compared.
      y2[i] = std::cos(3 * t);
    }
    std::vector<double> at;
    // Each knot is queried exactly, 1e-9 below it and 0.3 past it. The line after adds points far
    // outside both ends and at ±1e300.
    for (LONG i = 1; i <= n; i++) at.insert(at.end(), {x[i], x[i] - 1e-9, x[i] + 0.3});
    at.insert(at.end(), {x[1] - 5.0, x[n] + 5.0, -1e300, 1e300});
    for (int k = 0; k < 200; k++) at.push_back(x[1] - 1.0 + (x[n] - x[1] + 2.0) * u(gen));
    LONG hint = 1;
    for (int pass = 0; pass < 2; pass++) {
      for (double v : at) {
        double want = 7.0, got = 7.0;
        const int rw = DSplint(x.data(), y.data(), y2.data(), (ULONG)n, v, &want);
        // In pass 1 the hint is random in [-2, n+1]: u*(n+4) truncates to 0..n+3, then 2 is
        // subtracted. Out-of-range hints must be clamped. In pass 0 each call reuses the hint left
        // by the previous one.
        if (pass == 1) hint = (LONG)(u(gen) * (n + 4)) - 2;
        const int rg = DSplintSorted(x.data(), y.data(), y2.data(), n, v, &got, &hint);
        ASSERT_EQ(rg, rw) << "n=" << n << " x=" << v;
        // memcmp compares the bits, so even a last-bit difference or a signed zero counts as a
        // mismatch.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "n=" << n << " x=" << v;
        // After every call the hint is a valid interval start, from 1 to n-1.
        EXPECT_GE(hint, 1);
        EXPECT_LE(hint, n - 1);
      }
      // Pass 0 runs the queries in insertion order, which rises, falls and jumps. Pass 1 runs them
      // sorted, with random hints.
      std::sort(at.begin(), at.end());
    }
  }
}

TEST(Spline, KeptWorkVectorGivesTheSameSecondDerivatives)
{
  std::vector<double> x = {0, 0.0, 0.7, 1.1, 2.5, 2.6, 4.0}, y = {0, 1.0, -2.0, 0.5, 3.0, 2.0, 0.0};
  // u is filled with 1e300 so that stale contents in the caller's work vector would show up in the
  // results.
  std::vector<double> own(7), kept(7), u(7, 1e300);
  ASSERT_EQ(DSpline(x.data(), y.data(), 6, 1e30, 0.5, own.data(), FALSE), 1);
  ASSERT_EQ(DSplineWith(x.data(), y.data(), 6, 1e30, 0.5, kept.data(), u.data(), FALSE), 1);
  // Bitwise equality shows that DSplineWith, working in the caller's vector, computes exactly what
  // DSpline computes.
  for (int i = 1; i <= 6; i++) EXPECT_EQ(std::memcmp(&own[i], &kept[i], sizeof(double)), 0) << i;
}

TEST(Spline, KnotFileIsWrittenInWorkingFolder)
{
  ScratchDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // Knots are at x = 1 and 2. Each file line holds x and y as six-decimal fields 14 characters
  // wide, separated by a space.
  std::vector<double> x = {0, 1, 2}, y = {0, 3.5, -1.25}, y2(3);
  ASSERT_EQ(DSpline(x.data(), y.data(), 2, 1e30, 1e30, y2.data(), TRUE), 1);
  std::filesystem::current_path(old);
  std::ifstream in(dir.Path() / "PLOT.dat");
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, "      1.000000       3.500000");
  EXPECT_EQ(l2, "      2.000000      -1.250000");
}

TEST(Spline, ConcurrentSetUps)
{
  std::vector<int> bad(6, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 6; t++)
    pool.emplace_back([t, &bad] {
      LONG n = 50 + 37 * t;
      std::vector<double> x(n + 1), y(n + 1), y2(n + 1);
      for (LONG i = 1; i <= n; i++) {
        x[i] = i * 0.5;
        y[i] = 3.0 * x[i] - t;
      }
      for (int rep = 0; rep < 200; rep++) {
        if (DSpline(x.data(), y.data(), n, 1e30, 1e30, y2.data(), FALSE) != 1) bad[t]++;
        double v;
        DSplint(x.data(), y.data(), y2.data(), n, x[n / 2] + 0.25, &v);
        // A natural spline reproduces a line exactly, so the value 0.25 past the middle knot must
        // be 3x - t.
        if (std::fabs(v - (3.0 * (x[n / 2] + 0.25) - t)) > 1e-9) bad[t]++;
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0);
}

TEST(FourierHelpers, Four1MatchesDirectSum)
{
  const LONG nn = 16;
  std::vector<double> data(2 * nn + 1);
  std::vector<std::complex<double>> x(nn);
  for (LONG k = 0; k < nn; k++) {
    x[k] = {std::cos(0.3 * k) + 0.1 * k, std::sin(0.7 * k)};
    data[2 * k + 1] = x[k].real();
    data[2 * k + 2] = x[k].imag();
  }
  // The data is interleaved 1-based as re, im. With sign 1 the result matches the sum with
  // exp(+2πijk/n).
  DFour1(data.data(), nn, 1);
  for (LONG j = 0; j < nn; j++) {
    std::complex<double> s = 0;
    for (LONG k = 0; k < nn; k++) s += x[k] * std::polar(1.0, 2 * M_PI * j * k / nn);
    EXPECT_NEAR(data[2 * j + 1], s.real(), 1e-11);
    EXPECT_NEAR(data[2 * j + 2], s.imag(), 1e-11);
  }
}

TEST(FourierHelpers, RealftRoundTripAndPacking)
{
  const LONG n = 8;  // complex points: 16 real values
  std::vector<double> data(2 * n + 1), keep(2 * n + 1);
  for (LONG i = 1; i <= 2 * n; i++) keep[i] = data[i] = std::sin(0.4 * i) + 0.05 * i * i;
  DRealft(data.data(), n, 1);
  // data[1] is the sum (zero frequency), data[2] the alternating sum (Nyquist).
  double s0 = 0, sn = 0;
  for (LONG i = 1; i <= 2 * n; i++) {
    s0 += keep[i];
    sn += (i % 2 ? 1 : -1) * keep[i];
  }
  EXPECT_NEAR(data[1], s0, 1e-11);
  EXPECT_NEAR(data[2], sn, 1e-11);
  // The inverse transform returns the input scaled by n (here 8), hence the division below.
  DRealft(data.data(), n, -1);
  for (LONG i = 1; i <= 2 * n; i++) EXPECT_NEAR(data[i] / n, keep[i], 1e-12);
}

TEST(Smoothing, StraightLineIsKeptAndNoiseIsRemoved)
{
  std::vector<double> line(100);
  std::vector<float> fline(100);
  // Smoothing must leave a straight line unchanged in both precisions.
  for (int i = 0; i < 100; i++) fline[i] = (float)(line[i] = 5.0 - 0.25 * i);
  ASSERT_TRUE(DSmooth(line.data(), 4.0, 100));
  ASSERT_TRUE(FSmooth(fline.data(), 4.0f, 100));
  for (int i = 0; i < 100; i++) {
    EXPECT_NEAR(line[i], 5.0 - 0.25 * i, 1e-11);
    EXPECT_NEAR(fline[i], 5.0 - 0.25 * i, 1e-4);
  }
  // The Nyquist-frequency alternation on a slow sine is removed, the sine stays.
  const int n = 256;
  std::vector<double> v(n);
  // The sine has a period of 128 samples. The added ±0.3 alternates each sample, at the Nyquist
  // frequency.
  for (int i = 0; i < n; i++) v[i] = std::sin(2 * M_PI * i / 128.0) + (i % 2 ? 0.3 : -0.3);
  ASSERT_TRUE(DSmooth(v.data(), 6.0, n));
  double worst = 0;
  // Twenty points at each end are skipped, where the edges of the padded series disturb the result
  // more.
  for (int i = 20; i < n - 20; i++) worst = std::max(worst, std::fabs(v[i] - std::sin(2 * M_PI * i / 128.0)));
  EXPECT_LT(worst, 0.05);
}

TEST(Smoothing, PadLengthAndIntegerForms)
{
  // Width 3.0 fits in 16 padded points, while 3.3 needs 32. A single point with zero width still
  // gets 2.
  EXPECT_EQ(SmoothPadLength(10, 3.0), 16);
  EXPECT_EQ(SmoothPadLength(10, 3.3), 32);
  EXPECT_EQ(SmoothPadLength(1, 0.0), 2);
  LONG l[10];
  short s[10];
  // The integer forms take a float scratch buffer of the padded length from the caller.
  std::vector<float> buf(SmoothPadLength(10, 2.0));
  for (int i = 0; i < 10; i++) l[i] = s[i] = (short)(100 + 7 * i);
  LSmooth(l, buf.data(), 2.0f, 10);
  SSmooth(s, buf.data(), 2.0f, 10);
  for (int i = 0; i < 10; i++) {
    // Results are rounded back to integers, so they may be off by 1.
    EXPECT_LE(std::abs(l[i] - (100 + 7 * i)), 1);
    EXPECT_LE(std::abs(s[i] - (100 + 7 * i)), 1);
  }
  double one = 3.0;
  // A single point comes back unchanged.
  EXPECT_TRUE(DSmooth(&one, 2.0, 1));
  EXPECT_EQ(one, 3.0);
}

TEST(Chebyshev, ExpCoefficientsAreBesselValues)
{
  // On [-1, 1], exp(x) = I0(1) + 2 sum I_k(1) T_k(x): c_k = 2 I_k(1).
  const double i_k[] = {1.2660658777520082, 0.5651591039924851, 0.1357476697670383, 0.0221684249243319,
                        0.0027371202210468, 0.0002714631559569, 0.0000224886614771};
  double c[14];
  chebft(-1.0, 1.0, c, 14, [](double t) { return std::exp(t); });
  for (int k = 0; k < 7; k++) EXPECT_NEAR(c[k], 2.0 * i_k[k], 1e-13) << k;
  // The ends of the interval are included. Fourteen terms reach 1e-13 for exp on [-1, 1].
  for (double t : {-1.0, -0.3, 0.0, 0.77, 1.0}) EXPECT_NEAR(chebev(-1.0, 1.0, c, 14, t), std::exp(t), 1e-13);
  // Another interval: exp on [2, 5].
  chebft(2.0, 5.0, c, 14, [](double t) { return std::exp(t); });
  EXPECT_NEAR(chebev(2.0, 5.0, c, 14, 3.3), std::exp(3.3), 1e-9);
  EXPECT_NEAR(chebev(2.0, 5.0, c, 14, 5.0), std::exp(5.0), 1e-9);
  BoxCapture boxes;
  // The value 6 lies outside [2, 5]. chebev returns 0 and shows the range message.
  EXPECT_EQ(chebev(2.0, 5.0, c, 14, 6.0), 0.0);
  EXPECT_TRUE(boxes.Saw(L"chebev()\n\nX OUT OF RANGE ERROR"));
}

TEST(Chebyshev, SignTransfer)
{
  double a = -3, b = 0, c = 2, d = -1, nz = -0.0;
  // The result is |a| with the sign of b. A zero b, including -0.0, gives a positive result.
  EXPECT_EQ(d_sign(&a, &b), 3.0);
  EXPECT_EQ(d_sign(&c, &d), -2.0);
  EXPECT_EQ(d_sign(&a, &nz), 3.0);
}

}  // namespace
