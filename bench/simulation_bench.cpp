// Throughput and accuracy of FaddeevaNLLsf against libcerf's w(z) in every
// region a Voigt line reaches (y >= 0), in two orders of the points.
//
// Random order: each region sampled evenly over its area (uniform in x and y,
// the sign of x drawn at random), point after point at another place:
//   - the power-series disc (rho < 0.292, rho = |(x/6.3, y/4.4)|);
//   - the accelerated continued fraction (0.292 <= rho < 1) with y >= 0.3;
//   - the same with y < 0.3, |x| about 1.8 to 6.3: the line core of every
//     Doppler-dominated Voigt line;
//   - the plain continued fraction (rho >= 1) with |x|, y <= 30;
//   - its Doppler line wings: y < 0.3, 6.3 <= |x| <= 100;
//   - far out: 100 <= |x| <= 1e4, y <= 100.
// Profile order: the order in which a line profile is computed, x swept in
// even steps at a fixed y, row after row of y:
//   - the same regions, each as 100 rows evenly over its y range, x swept
//     from -|x| max to +|x| max and only the points of the region kept (the
//     line cores split at y = 0.1, the lines whose cores were slowest);
//   - whole lines: 201 points from -X to +X (the centre between two points at
//     a random place), X = 10 (the core and near wings, step 0.1) and X = 100
//     (the wings, step 1), at y = 0.001 to 3, and all those lines together.
// Prints the time per call of both, per set of points, as the median and
// range of the rounds in which the two are timed one after the other (the
// machine is shared), the rate ratio libcerf time / ours per round, the
// largest |dw|/|w| and the largest difference of the real part relative to
// itself (against libcerf, which is itself good to about 1e-13), and the
// load average.
//
//   bench_simulation [points per set] [rounds]     (default 200000, 7)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "vexa/simulation/faddeeva.h"

extern "C" std::complex<double> w_of_z(std::complex<double> z);

namespace {

struct Lcg {
  unsigned long long s = 0x9e3779b97f4a7c15ull;
  double Next() {  // uniform in [0, 1)
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (double)(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

double Rho2(double x, double y) { return (x / 6.3) * (x / 6.3) + (y / 4.4) * (y / 4.4); }

// A region: a box of |x| and y, with the points of the box outside the region
// (by rho) left out.
struct Region {
  const char *name;
  double x0, x1, y0, y1;
  double rho_lo, rho_hi;
  bool Holds(double ax, double ay) const {
    const double q = Rho2(ax, ay);
    return ax >= x0 && ax <= x1 && q >= rho_lo * rho_lo && q < rho_hi * rho_hi;
  }
};

const Region kRegions[] = {
    {"series disc (rho < 0.292)", 0.0, 1.84, 0.0, 1.29, 0.0, 0.292},
    {"accelerated fraction, y >= 0.3", 0.0, 6.3, 0.3, 4.4, 0.292, 1.0},
    {"accelerated, y < 0.3 (Doppler cores)", 1.8, 6.3, 0.0, 0.3, 0.292, 1.0},
    {"plain fraction, |x|, y <= 30", 0.0, 30.0, 0.0, 30.0, 1.0, 1e300},
    {"plain, y < 0.3, 6.3 <= |x| <= 100", 6.3, 100.0, 0.0, 0.3, 1.0, 1e300},
    {"plain far out, 100 <= |x| <= 1e4, y<=100", 100.0, 1e4, 0.0, 100.0, 1.0, 1e300},
};

// The regions swept in profile order: the cores split by y.
const Region kSweptRegions[] = {
    kRegions[0],
    kRegions[1],
    {"accelerated, y < 0.1 (Doppler cores)", 1.8, 6.3, 0.0, 0.1, 0.292, 1.0},
    {"accelerated, 0.1 <= y < 0.3 (cores)", 1.8, 6.3, 0.1, 0.3, 0.292, 1.0},
    kRegions[3],
    kRegions[4],
    kRegions[5],
};

// A set of points, timed as one part.
struct PointSet {
  std::string name;
  std::vector<double> x, y;
  void Add(double px, double py) {
    x.push_back(px);
    y.push_back(py);
  }
};

PointSet RandomOrder(Lcg &g, const Region &r, int n) {
  PointSet s{r.name, {}, {}};
  while ((int)s.x.size() < n) {
    const double ax = r.x0 + (r.x1 - r.x0) * g.Next(), ay = r.y0 + (r.y1 - r.y0) * g.Next();
    if (r.Holds(ax, ay)) s.Add(g.Next() < 0.5 ? -ax : ax, ay);
  }
  return s;
}

// Rows of y evenly over the region's range, x swept in even steps from
// -x1 to x1 in each, the points of the region kept: about n in all.
PointSet ProfileOrder(const Region &r, int n) {
  const int rows = 100;
  auto sweep = [&](int steps, PointSet *out) {
    long kept = 0;
    for (int i = 0; i < rows; i++) {
      const double y = r.y0 + (r.y1 - r.y0) * (i + 0.5) / rows;
      for (int k = 0; k <= steps; k++) {
        const double x = -r.x1 + 2.0 * r.x1 * k / steps;
        if (!r.Holds(std::fabs(x), y)) continue;
        ++kept;
        if (out) out->Add(x, y);
      }
    }
    return kept;
  };
  const int trial = 4000;
  const long k = std::max(1L, sweep(trial, nullptr));
  PointSet s{r.name, {}, {}};
  sweep((int)std::max<long>(2, (long)std::ceil((double)trial * n / k)), &s);
  return s;
}

// Whole lines of 201 points from -X to X at one y, as many as make about n.
PointSet Lines(Lcg &g, double y, double X, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "line y = %g, x = -%g to %g", y, X, X);
  PointSet s{name, {}, {}};
  const double step = X / 100.0;
  for (int line = 0; line < std::max(1, n / 201); line++) {
    const double centre = g.Next() - 0.5;  // the line centre between two points
    for (int q = -100; q <= 100; q++) s.Add((q + centre) * step, y);
  }
  return s;
}

PointSet Joined(const char *name, const std::vector<PointSet> &sets) {
  PointSet s{name, {}, {}};
  for (const PointSet &p : sets) {
    s.x.insert(s.x.end(), p.x.begin(), p.x.end());
    s.y.insert(s.y.end(), p.y.begin(), p.y.end());
  }
  return s;
}

// Times every set for both functions, one after the other, in each of the
// rounds, and prints a row per set under the heading.
double TimeAndPrint(const char *heading, const std::vector<PointSet> &sets, int rounds) {
  const size_t parts = sets.size();
  std::vector<std::vector<double>> t_ours(parts), t_cerf(parts);
  std::vector<std::vector<double>> ours(parts);
  std::vector<std::vector<std::complex<double>>> ref(parts);
  double sink = 0.0;
  for (size_t p = 0; p < parts; p++) {
    ours[p].resize(2 * sets[p].x.size());
    ref[p].resize(sets[p].x.size());
  }
  for (int rep = 0; rep < rounds; rep++)
    for (size_t p = 0; p < parts; p++) {
      const PointSet &s = sets[p];
      const size_t n = s.x.size();
      double *w = ours[p].data();
      std::complex<double> *r = ref[p].data();
      auto t0 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < n; i++) {
        double z[2] = {s.x[i], s.y[i]};
        FaddeevaNLLsf(z, &w[2 * i]);
      }
      t_ours[p].push_back(BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < n; i++) r[i] = w_of_z({s.x[i], s.y[i]});
      t_cerf[p].push_back(BenchSeconds(t0));
      sink += w[0] + r[0].real();
    }

  std::printf("\n%s: %d interleaved rounds; ns per call and rate libcerf time / ours: median [range]\n", heading,
              rounds);
  std::printf("%-41s %8s %22s %22s %20s %9s %9s\n", "points", "count", "FaddeevaNLLsf", "libcerf w_of_z",
              "rate ours/libcerf", "|dw|/|w|", "dRe/Re");
  for (size_t p = 0; p < parts; p++) {
    const size_t n = sets[p].x.size();
    const double scale = 1e9 / (double)n;
    std::vector<double> a, b, ratio;
    for (int r = 0; r < rounds; r++) {
      a.push_back(scale * t_ours[p][r]);
      b.push_back(scale * t_cerf[p][r]);
      ratio.push_back(t_cerf[p][r] / t_ours[p][r]);
    }
    double worst = 0.0, worst_re = 0.0;
    for (size_t i = 0; i < n; i++) {
      const std::complex<double> &r = ref[p][i];
      const double *w = &ours[p][2 * i];
      worst = std::max(worst, std::hypot(w[0] - r.real(), w[1] - r.imag()) / std::abs(r));
      if (r.real() != 0.0) worst_re = std::max(worst_re, std::fabs(w[0] - r.real()) / std::fabs(r.real()));
    }
    std::printf("%-41s %8zu %22s %22s %20s %9.1e %9.1e\n", sets[p].name.c_str(), n,
                BenchSpreadText(a, "%.1f").c_str(), BenchSpreadText(b, "%.1f").c_str(),
                BenchSpreadText(ratio, "%.2f").c_str(), worst, worst_re);
  }
  return sink;
}

}  // namespace

int main(int argc, char **argv) {
  const int per = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
  const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 7;
  Lcg g;

  std::vector<PointSet> random;
  for (const Region &r : kRegions) random.push_back(RandomOrder(g, r, per));
  random.push_back(Joined("all points", random));

  std::vector<PointSet> swept;
  for (const Region &r : kSweptRegions) swept.push_back(ProfileOrder(r, per));

  std::vector<PointSet> lines;
  for (double X : {10.0, 100.0})
    for (double y : {0.001, 0.01, 0.1, 0.3, 1.0, 3.0}) lines.push_back(Lines(g, y, X, per));
  lines.push_back(Joined("all lines", lines));

  std::printf("load average at the start %s\n", BenchLoad().c_str());
  double sink = TimeAndPrint("random order, each region sampled evenly over its area", random, rounds);
  sink += TimeAndPrint("profile order, x swept at fixed y, per region", swept, rounds);
  sink += TimeAndPrint("profile order, whole lines", lines, rounds);
  std::printf("load average at the end %s\n", BenchLoad().c_str());
  return sink == 12345.0;  // keeps the loops from being dropped
}
