// Throughput and accuracy of FaddeevaNLLsf against libcerf's w(z) in every
// region a Voigt line reaches (y >= 0), each region sampled evenly over its
// area (uniform in x and y, the sign of x drawn at random):
//   - the power-series disc (rho < 0.292, rho = |(x/6.3, y/4.4)|);
//   - the accelerated continued fraction (0.292 <= rho < 1) with y >= 0.3;
//   - the same with y < 0.3, |x| about 1.8 to 6.3: the line core of every
//     Doppler-dominated Voigt line;
//   - the plain continued fraction (rho >= 1) with |x|, y <= 30;
//   - its Doppler line wings: y < 0.3, 6.3 <= |x| <= 100;
//   - far out: 100 <= |x| <= 1e4, y <= 100.
// Prints the time per call of both, per region and over all points, as the
// median and range of the rounds in which the two are timed one after the
// other (the machine is shared), the rate ratio libcerf time / ours per round,
// the largest |dw|/|w| and the largest difference of the real part relative to
// itself (against libcerf, which is itself good to about 1e-13), and the load
// average.
//
//   bench_simulation [points per region] [rounds]     (default 200000, 7)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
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
// (by rho) drawn again.
struct Region {
  const char *name;
  double x0, x1, y0, y1;
  double rho_lo, rho_hi;
};

const Region kRegions[] = {
    {"series disc (rho < 0.292)              ", 0.0, 1.84, 0.0, 1.29, 0.0, 0.292},
    {"accelerated fraction, y >= 0.3         ", 0.0, 6.3, 0.3, 4.4, 0.292, 1.0},
    {"accelerated, y < 0.3 (Doppler cores)   ", 1.8, 6.3, 0.0, 0.3, 0.292, 1.0},
    {"plain fraction, |x|, y <= 30           ", 0.0, 30.0, 0.0, 30.0, 1.0, 1e300},
    {"plain, y < 0.3, 6.3 <= |x| <= 100      ", 6.3, 100.0, 0.0, 0.3, 1.0, 1e300},
    {"plain far out, 100 <= |x| <= 1e4, y<=100", 100.0, 1e4, 0.0, 100.0, 1.0, 1e300},
};
constexpr int kNumRegions = sizeof kRegions / sizeof kRegions[0];

void Draw(Lcg &g, const Region &r, double *x, double *y) {
  for (;;) {
    const double ax = r.x0 + (r.x1 - r.x0) * g.Next(), ay = r.y0 + (r.y1 - r.y0) * g.Next();
    const double q = Rho2(ax, ay);
    if (q < r.rho_lo * r.rho_lo || q >= r.rho_hi * r.rho_hi) continue;
    *x = g.Next() < 0.5 ? -ax : ax;
    *y = ay;
    return;
  }
}

}  // namespace

int main(int argc, char **argv) {
  const int per = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
  const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 7;
  const int n = per * kNumRegions;
  std::vector<double> xs(n), ys(n), ours(2 * n);
  std::vector<std::complex<double>> ref(n);
  Lcg g;
  for (int k = 0; k < kNumRegions; k++)
    for (int i = 0; i < per; i++) Draw(g, kRegions[k], &xs[k * per + i], &ys[k * per + i]);
  std::printf("load average at the start %s\n", BenchLoad().c_str());

  // Each region alone, then all points; in every round each part is timed for
  // both, one after the other.
  const int parts = kNumRegions + 1;
  std::vector<std::vector<double>> t_ours(parts), t_cerf(parts);
  double sink = 0.0;
  for (int rep = 0; rep < rounds; rep++)
    for (int part = 0; part < parts; part++) {
      const int first = part < kNumRegions ? part * per : 0, end = part < kNumRegions ? first + per : n;
      auto t0 = std::chrono::steady_clock::now();
      for (int i = first; i < end; i++) {
        double z[2] = {xs[i], ys[i]};
        FaddeevaNLLsf(z, &ours[2 * i]);
      }
      t_ours[part].push_back(BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      for (int i = first; i < end; i++) ref[i] = w_of_z({xs[i], ys[i]});
      t_cerf[part].push_back(BenchSeconds(t0));
      sink += ours[2 * first] + ref[first].real();
    }

  std::printf("%d points in each of %d regions, %d interleaved rounds; ns per call and rate libcerf time / ours: "
              "median [range]\n",
              per, kNumRegions, rounds);
  std::printf("%-41s %22s %22s %20s %9s %9s\n", "region", "FaddeevaNLLsf", "libcerf w_of_z", "rate ours/libcerf",
              "|dw|/|w|", "dRe/Re");
  for (int part = 0; part < parts; part++) {
    const int first = part < kNumRegions ? part * per : 0, end = part < kNumRegions ? first + per : n;
    const double scale = 1e9 / (end - first);
    std::vector<double> a, b, ratio;
    for (int r = 0; r < rounds; r++) {
      a.push_back(scale * t_ours[part][r]);
      b.push_back(scale * t_cerf[part][r]);
      ratio.push_back(t_cerf[part][r] / t_ours[part][r]);
    }
    double worst = 0.0, worst_re = 0.0;
    for (int i = first; i < end; i++) {
      const double d = std::hypot(ours[2 * i] - ref[i].real(), ours[2 * i + 1] - ref[i].imag()) / std::abs(ref[i]);
      worst = std::max(worst, d);
      if (ref[i].real() != 0.0)
        worst_re = std::max(worst_re, std::fabs(ours[2 * i] - ref[i].real()) / std::fabs(ref[i].real()));
    }
    std::printf("%-41s %22s %22s %20s %9.1e %9.1e\n", part < kNumRegions ? kRegions[part].name : "all points",
                BenchSpreadText(a, "%.1f").c_str(), BenchSpreadText(b, "%.1f").c_str(),
                BenchSpreadText(ratio, "%.2f").c_str(), worst, worst_re);
  }
  std::printf("load average at the end %s\n", BenchLoad().c_str());
  return sink == 12345.0;  // keeps the loops from being dropped
}
