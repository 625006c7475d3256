// The resampling core of the view build: its knot runs against abscissae
// summed one step at a time, and its windowed spline against the natural
// spline of the numerical library through the same knots, evaluated there
// by bisection.
#include "vexa/display/view_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vexa/numerics/splines.h"

namespace {

// Knot abscissae as the block loop defines them: x_0 = F0, x_{i+1} = x_i + r.
std::vector<double> SummedKnots(double F0, double r, long m) {
  std::vector<double> x(m);
  double v = F0;
  for (long i = 0; i < m; i++) {
    x[i] = v;
    v += r;
  }
  return x;
}

struct KnotCase {
  const char *name;
  double F0, r;
  long m;
};

class ViewKnotRuns : public ::testing::TestWithParam<KnotCase> {};

TEST_P(ViewKnotRuns, RunsGiveTheSummedAbscissae) {
  const KnotCase &c = GetParam();
  ViewKnots kn;
  ViewKnotsBuild(&kn, c.F0, c.r, c.m);
  ASSERT_GE(kn.n, 1);
  ASSERT_LT(kn.n, VIEW_MAX_RUNS);
  std::vector<double> xs = SummedKnots(c.F0, c.r, c.m);
  for (long i = 0; i < c.m; i++) {
    // Exact, except in the one order of magnitude where the sum alternates
    // between two roundings of r: there within half a unit in the last place.
    const double half_ulp = 0.5 * (std::nextafter(xs[i], INFINITY) - xs[i]);
    ASSERT_LE(std::fabs(ViewKnotAt(&kn, i) - xs[i]), half_ulp) << "knot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ViewKnotRuns,
                         ::testing::Values(KnotCase{"from_zero", 0.0, 1e-4, 1 << 20},
                                           KnotCase{"one_magnitude", 5000.0, 1e-4, 1 << 20},
                                           KnotCase{"crossing_1024", 1000.0, 0.01, 100000},
                                           KnotCase{"exact_step", 3.0, 0.5, 5000}, KnotCase{"two", 3.0, 0.1, 2},
                                           KnotCase{"one", 7.0, 0.5, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SplineCase {
  const char *name;
  double F0, r;
  long m;
};

class ViewWindowSpline : public ::testing::TestWithParam<SplineCase> {};

// Every chunk's window, evaluated between and beyond the knots of its chunk,
// gives the natural spline through all the block's knots.
TEST_P(ViewWindowSpline, MatchesTheNaturalSplineThroughTheSameKnots) {
  const SplineCase &c = GetParam();
  const long m = c.m;
  std::vector<float> raw(m);
  uint32_t seed = 99;
  for (long i = 0; i < m; i++) {
    seed = seed * 1664525u + 1013904223u;
    raw[i] = (float)(seed >> 8) / (float)(1 << 24) - 0.5f;
  }
  const long bad_at = m > 10 ? m / 2 + 3 : -1;
  if (bad_at >= 0) raw[bad_at] = 2e19f;  // invalid: counts as 0
  std::vector<double> xs = SummedKnots(c.F0, c.r, m);
  std::vector<double> xa(m + 1), ya(m + 1), y2(m + 1);
  for (long i = 0; i < m; i++) {
    xa[i + 1] = xs[i];
    ya[i + 1] = i == bad_at ? 0.0 : raw[i];
  }
  ASSERT_EQ(DSpline(xa.data(), ya.data(), (LONG)m, 1e30, 1e30, y2.data(), FALSE), 1);
  ViewKnots kn;
  ViewKnotsBuild(&kn, c.F0, c.r, (LONG)m);
  std::vector<double> wys(2 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.ys = wys.data();
  LONG bad = 0;
  for (LONG clo = 0; clo < m; clo += VIEW_CHUNK_KNOTS) {
    const LONG chi = std::min<LONG>(clo + VIEW_CHUNK_KNOTS, (LONG)m);
    bad += ViewSplineWindow(raw.data(), (LONG)m, clo, chi, &w);
    // Points in each knot interval of the chunk, and past the last knot
    // (the last cubic continued) in the last chunk.
    for (LONG i = clo; i < chi; i++) {
      const double step = i + 1 < m ? xs[i + 1] - xs[i] : c.r;
      for (double frac : {0.0, 0.31, 0.77}) {
        const double x = xs[i] + frac * step;
        double ref = 0;
        ASSERT_EQ(DSplint(xa.data(), ya.data(), y2.data(), (ULONG)m, x, &ref), 1);
        ASSERT_NEAR(ViewSplineValue(&w, &kn, x), ref, 1e-8) << "knot " << i << " + " << frac;
      }
    }
  }
  EXPECT_EQ(bad, bad_at >= 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ViewWindowSpline,
                         ::testing::Values(SplineCase{"first_block", 0.0, 1e-4, 3 * VIEW_CHUNK_KNOTS + 1000},
                                           SplineCase{"far_block", 5000.0, 1e-4, 2 * VIEW_CHUNK_KNOTS + 17},
                                           SplineCase{"crossing_1024", 1000.0, 0.01, 2 * VIEW_CHUNK_KNOTS},
                                           SplineCase{"short", 2.0, 0.5, 40}, SplineCase{"three_knots", 2.0, 0.5, 3},
                                           SplineCase{"two_knots", 2.0, 0.5, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The natural spline through equally spaced samples by the plain Thomas
// algorithm on the whole block (no windows, no lanes): second derivatives of
// the spline with unit knot spacing.
std::vector<double> ThomasSecondDerivatives(const std::vector<double> &y) {
  const size_t n = y.size();
  std::vector<double> M(n, 0.0), c(n, 0.0), d(n, 0.0);
  if (n < 3) return M;
  // Unknowns M_1 .. M_(n-2): M_(i-1) + 4 M_i + M_(i+1) = 6 (y_(i+1) - 2 y_i + y_(i-1)).
  for (size_t i = 1; i + 1 < n; i++) {
    const double rhs = 6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]);
    const double piv = 4.0 - (i > 1 ? c[i - 1] : 0.0);
    c[i] = 1.0 / piv;
    d[i] = (rhs - (i > 1 ? d[i - 1] : 0.0)) / piv;
  }
  for (size_t i = n - 2; i >= 1; i--) M[i] = d[i] - c[i] * M[i + 1];
  return M;
}

struct ThomasCase {
  const char *name;
  long m;
  double offset;  // added to every sample: relative precision on a raised curve
};

class ViewWindowThomas : public ::testing::TestWithParam<ThomasCase> {};

// Chunk by chunk, at and between the knots on both sides of every chunk
// border, the window spline equals the natural spline of the whole block
// to rounding, for blocks long enough for the vector lanes and short ones.
TEST_P(ViewWindowThomas, EqualsTheWholeBlockSplineToRounding) {
  const ThomasCase &c = GetParam();
  const long m = c.m;
  std::vector<float> raw(m);
  uint32_t seed = 7;
  float walk = 0.0f;
  for (long i = 0; i < m; i++) {
    seed = seed * 1664525u + 1013904223u;
    walk += (float)(seed >> 8) / (float)(1 << 24) - 0.5f;
    raw[i] = (float)c.offset + walk;
  }
  if (m > 50) raw[m / 3] = -3e18f;  // invalid: counts as 0
  std::vector<double> y(m);
  double top = 0.0;
  for (long i = 0; i < m; i++) {
    y[i] = std::fabs((double)raw[i]) >= 1e18 ? 0.0 : (double)raw[i];
    top = std::max(top, std::fabs(y[i]));
  }
  const std::vector<double> M = ThomasSecondDerivatives(y);
  const double r = 1.0 / 1024.0;  // exact knot spacing
  ViewKnots kn;
  ViewKnotsBuild(&kn, 0.0, r, (LONG)m);
  std::vector<double> wys(2 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.ys = wys.data();
  for (LONG clo = 0; clo < m; clo += VIEW_CHUNK_KNOTS) {
    const LONG chi = std::min<LONG>(clo + VIEW_CHUNK_KNOTS, (LONG)m);
    ViewSplineWindow(raw.data(), (LONG)m, clo, chi, &w);
    std::vector<LONG> knots;
    for (LONG i = clo; i < chi; i += 7) knots.push_back(i);
    for (LONG i = std::max<LONG>(clo - 1, 0); i < std::min<LONG>(clo + 3, chi); i++) knots.push_back(i);
    for (LONG i = std::max<LONG>(chi - 3, clo); i < chi; i++) knots.push_back(i);
    for (LONG i : knots) {
      for (double u : {0.0, 0.5, 0.9}) {
        if (i + 1 >= m && u > 0.0) continue;
        const LONG j = i + 1 < m ? i + 1 : i;
        const double a = 1.0 - u, b = u;
        const double ref = a * y[i] + b * y[j] + ((a * a * a - a) * M[i] + (b * b * b - b) * M[j]) / 6.0;
        const double got = ViewSplineValue(&w, &kn, ((double)i + u) * r);
        ASSERT_NEAR(got, ref, 1e-13 * (1.0 + top)) << "knot " << i << " + " << u;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ViewWindowThomas,
                         ::testing::Values(ThomasCase{"chunks", 3 * VIEW_CHUNK_KNOTS + 1000, 0.0},
                                           ThomasCase{"raised", 2 * VIEW_CHUNK_KNOTS + 5, 1e4},
                                           ThomasCase{"one_chunk", 1500, 0.0}, ThomasCase{"short_lanes", 300, 0.0},
                                           ThomasCase{"shorter_than_lanes", 90, 0.0},
                                           ThomasCase{"four", 4, 0.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A block of one sample is a constant, also away from its knot.
TEST(ViewWindowSplineOne, SingleKnotIsConstant) {
  const float raw[1] = {2.5f};
  ViewKnots kn;
  ViewKnotsBuild(&kn, 4.0, 0.25, 1);
  std::vector<double> wys(2 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.ys = wys.data();
  EXPECT_EQ(ViewSplineWindow(raw, 1, 0, 1, &w), 0);
  for (double x : {4.0, 4.1, 4.24}) EXPECT_DOUBLE_EQ(ViewSplineValue(&w, &kn, x), 2.5);
}


struct ReduceCase {
  const char *name;
  double points_per_view;  // raw points per view point
  bool max;
  long nan_at;  // a NaN sample, or -1
};

class ViewReduce : public ::testing::TestWithParam<ReduceCase> {};

// Each stored view point is exactly the maximum (or the sum over the count)
// of the spline's values at its interpolation points, the spline evaluated
// one point at a time. The samples are zero but for pairs of ones, between
// which the spline rises above every sample, and a last sample whose rise,
// continued past the last knot, goes higher than any value within the
// samples: a maximum view that skipped points by a wrong bound would miss
// these.
TEST_P(ViewReduce, ViewPointsHoldTheValuesOfTheirPoints) {
  const ReduceCase &c = GetParam();
  const long m = 3000;
  const double F0 = 0.0, r = 0.5;
  std::vector<float> raw(m, 0.0f);
  for (long i = 37; i + 1 < m - 100; i += 211) raw[i] = raw[i + 1] = 1.0f + 0.001f * (float)i;
  raw[m - 60] = raw[m - 59] = 4.5f;  // above the bound of the last knots
  raw[m - 1] = 3.0f;                 // continued past the last knot: up to 6
  if (c.nan_at >= 0) raw[c.nan_at] = NAN;
  ViewKnots kn;
  ViewKnotsBuild(&kn, F0, r, m);
  std::vector<double> wys(2 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.ys = wys.data();
  ViewSplineWindow(raw.data(), m, 0, m, &w);

  const long d = (long)(c.points_per_view + 0.5);
  ViewGrid g;
  g.fs_out = c.points_per_view * r;
  g.fs_in = g.fs_out / (double)d;
  g.h = g.fs_in / 2.0;
  g.kn = &kn;
  std::vector<unsigned long long> krun(kn.n);
  for (int run = 0; run < kn.n; run++) krun[run] = run == 0 ? 0 : ViewFirstPointAt(g.fs_in, kn.x[run], 0);
  g.krun = krun.data();
  g.is_max = c.max;
  // Points up to the block end F0 + m r, the last ones past the last knot.
  const unsigned long long kend = ViewFirstPointAt(g.fs_in, F0 + (double)m * r, 0);
  g.sz = (unsigned long long)((double)kend * g.fs_in / g.fs_out) + 2;
  std::vector<float> ary(g.sz, -7.0f);
  g.ary = ary.data();
  ViewAcc st = {0, c.max ? -1e20 : 0.0, 0.0};
  ViewReduceRange(&g, &w, 0, kend, &st, nullptr, nullptr);

  unsigned long long j = 0;
  double acc = c.max ? -1e20 : 0.0, cnt = 0.0;
  for (unsigned long long k = 0; k < kend; k++) {
    const double v = ViewSplineValue(&w, &kn, (double)k * g.fs_in);
    if (c.max)
      acc = v > acc ? v : acc;
    else
      acc += v;
    cnt += 1.0;
    if ((double)k * g.fs_in + g.h >= g.fs_out * ((double)j + 0.499999)) {
      double val = c.max ? acc : acc / cnt;
      if (std::fabs(val) > 1e18) val = 0.0;
      if (c.max || c.nan_at >= 0)
        ASSERT_EQ((float)val, ary[j]) << "view point " << j;  // max: the same values in any order
      else
        ASSERT_NEAR((float)val, ary[j], 1e-6 * (1.0 + std::fabs(val))) << "view point " << j;
      j++;
      acc = c.max ? -1e20 : 0.0;
      cnt = 0.0;
    }
  }
  EXPECT_EQ(st.j, j);
  EXPECT_GE(j, 1u);
  // The view point still open at the block end, which the next block goes on
  // with, holds the values past the last knot.
  EXPECT_EQ(st.cnt, cnt);
  if (c.max || c.nan_at >= 0)
    EXPECT_EQ(st.acc, acc);
  else
    EXPECT_NEAR(st.acc, acc, 1e-9 * (1.0 + std::fabs(acc)));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewReduce,
                         ::testing::Values(ReduceCase{"max_long", 333.3, true, -1},
                                           ReduceCase{"max_medium", 70.2, true, -1},
                                           ReduceCase{"max_short", 5.0, true, -1},
                                           ReduceCase{"max_whole_block", 4000.7, true, -1},
                                           ReduceCase{"max_with_nan", 333.3, true, 1500},
                                           ReduceCase{"average_long", 333.3, false, -1},
                                           ReduceCase{"average_short", 3.4, false, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
