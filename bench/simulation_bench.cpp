// Throughput and accuracy of FaddeevaNLLsf against libcerf's w(z) on 10^6
// points spread over the regions of the algorithm: a third inside the
// power-series disc, a third in the accelerated continued fraction, a third
// far out (plain continued fraction), a tenth of each on or near the real axis.
// Prints calls per second of both, overall and per region (best of five
// passes each, both measured in the same run since the machine is shared),
// and the largest difference |dw| / |w|.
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

// A point whose scaled radius rho = |(x/6.3, y/4.4)| lies in [lo, hi).
void Point(Lcg &g, double lo, double hi, bool log_rho, double *x, double *y) {
  double rho = log_rho ? lo * std::pow(hi / lo, g.Next()) : lo + (hi - lo) * g.Next();
  double phi = 0.5 * M_PI * g.Next();
  if (g.Next() < 0.1) phi = g.Next() < 0.5 ? 0.0 : 1e-9 * g.Next();
  *x = 6.3 * rho * std::cos(phi) * (g.Next() < 0.5 ? -1.0 : 1.0);
  *y = 4.4 * rho * std::sin(phi);
}

}  // namespace

int main() {
  const int n = 1000000;
  std::vector<double> xs(n), ys(n), ours(2 * n);
  std::vector<std::complex<double>> ref(n);
  Lcg g;
  for (int i = 0; i < n; i++) {
    int region = i % 3;
    if (region == 0) Point(g, 1e-6, 0.292, false, &xs[i], &ys[i]);
    else if (region == 1) Point(g, 0.292, 1.0, false, &xs[i], &ys[i]);
    else Point(g, 1.0, 1000.0, true, &xs[i], &ys[i]);
  }

  // Whole set, then each region alone (its points are every third one).
  double best_ours[4], best_cerf[4], sink = 0.0;
  for (int part = 0; part < 4; part++) {
    const int first = part == 0 ? 0 : part - 1, step = part == 0 ? 1 : 3;
    best_ours[part] = best_cerf[part] = 1e30;
    for (int rep = 0; rep < 5; rep++) {
      auto t0 = std::chrono::steady_clock::now();
      for (int i = first; i < n; i += step) {
        double z[2] = {xs[i], ys[i]};
        FaddeevaNLLsf(z, &ours[2 * i]);
      }
      best_ours[part] = std::fmin(best_ours[part], BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      for (int i = first; i < n; i += step) ref[i] = w_of_z({xs[i], ys[i]});
      best_cerf[part] = std::fmin(best_cerf[part], BenchSeconds(t0));
      sink += ours[2 * first] + ref[first].real();
    }
  }

  double worst = 0.0, wx = 0.0, wy = 0.0;
  double worst_region[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    double d = std::hypot(ours[2 * i] - ref[i].real(), ours[2 * i + 1] - ref[i].imag()) / std::abs(ref[i]);
    if (d > worst_region[i % 3]) worst_region[i % 3] = d;
    if (d > worst) worst = d, wx = xs[i], wy = ys[i];
  }
  std::printf("points                 %d (best of 5 passes)\n", n);
  std::printf("FaddeevaNLLsf          %.3e calls/s\n", n / best_ours[0]);
  std::printf("libcerf w_of_z         %.3e calls/s\n", n / best_cerf[0]);
  std::printf("rate ours / libcerf    %.3f\n", best_cerf[0] / best_ours[0]);
  const char *names[3] = {"series disc         ", "accelerated fraction", "plain fraction      "};
  const double per_region = (n + 2) / 3;
  for (int r = 0; r < 3; r++)
    std::printf("  %s ns/call %6.1f ours, %6.1f libcerf\n", names[r],
                1e9 * best_ours[r + 1] / per_region, 1e9 * best_cerf[r + 1] / per_region);
  std::printf("largest |dw|/|w|       %.3e at %.17g + %.17gi\n", worst, wx, wy);
  for (int r = 0; r < 3; r++) std::printf("  %s %.3e\n", names[r], worst_region[r]);
  return sink == 12345.0;  // keeps the loops from being dropped
}
