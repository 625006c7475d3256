// The resampling core of the view build: its knot runs against abscissae
// summed one step at a time, and its windowed spline against the natural
// spline of the numerical library through the same knots, evaluated there
// by bisection.
#include "vexa/display/view_resample.h"

#include <gtest/gtest.h>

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
  std::vector<double> wy(VIEW_WINDOW_SIZE), ws(VIEW_WINDOW_SIZE), wc(4 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.y = wy.data();
  w.s = ws.data();
  w.c = wc.data();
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

// A block of one sample is a constant, also away from its knot.
TEST(ViewWindowSplineOne, SingleKnotIsConstant) {
  const float raw[1] = {2.5f};
  ViewKnots kn;
  ViewKnotsBuild(&kn, 4.0, 0.25, 1);
  std::vector<double> wy(VIEW_WINDOW_SIZE), ws(VIEW_WINDOW_SIZE), wc(4 * VIEW_WINDOW_SIZE);
  ViewWindow w;
  w.y = wy.data();
  w.s = ws.data();
  w.c = wc.data();
  EXPECT_EQ(ViewSplineWindow(raw, 1, 0, 1, &w), 0);
  for (double x : {4.0, 4.1, 4.24}) EXPECT_DOUBLE_EQ(ViewSplineValue(&w, &kn, x), 2.5);
}

}  // namespace
