// Throughput and accuracy of FaddeevaNLLsf against libcerf's w(z) on 10^6
// points spread over the regions of the algorithm: a third inside the
// power-series disc, a third in the accelerated continued fraction, a third
// far out (plain continued fraction), a tenth of each on or near the real axis.
// Prints the time per call of both, overall and per region, as the median
// and range of seven rounds in which the two are timed one after the other
// (the machine is shared), the rate ratio per round, the largest difference
// |dw| / |w| and the load average.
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

// A point whose scaled radius rho = |(x/6.3, y/4.4)| lies in [lo, hi).
void Point(Lcg &g, double lo, double hi, bool log_rho, double *x, double *y) {
  double rho = log_rho ? lo * std::pow(hi / lo, g.Next()) : lo + (hi - lo) * g.Next();
  double phi = 0.5 * M_PI * g.Next();
  if (g.Next() < 0.1) phi = g.Next() < 0.5 ? 0.0 : 1e-9 * g.Next();
  *x = 6.3 * rho * std::cos(phi) * (g.Next() < 0.5 ? -1.0 : 1.0);
  *y = 4.4 * rho * std::sin(phi);
}

}  // namespace

static void PrintLoad(const char *when) {
  double la[3] = {0, 0, 0};
  if (getloadavg(la, 3) == 3) std::printf("load average %-6s %.2f %.2f %.2f\n", when, la[0], la[1], la[2]);
}

int main() {
  const int n = 1000000, rounds = 7;
  std::vector<double> xs(n), ys(n), ours(2 * n);
  std::vector<std::complex<double>> ref(n);
  Lcg g;
  for (int i = 0; i < n; i++) {
    int region = i % 3;
    if (region == 0) Point(g, 1e-6, 0.292, false, &xs[i], &ys[i]);
    else if (region == 1) Point(g, 0.292, 1.0, false, &xs[i], &ys[i]);
    else Point(g, 1.0, 1000.0, true, &xs[i], &ys[i]);
  }
  PrintLoad("start");

  // Whole set, then each region alone (its points are every third one); in
  // every round each part is timed for both, one after the other.
  std::vector<double> t_ours[4], t_cerf[4];
  double sink = 0.0;
  for (int rep = 0; rep < rounds; rep++)
    for (int part = 0; part < 4; part++) {
      const int first = part == 0 ? 0 : part - 1, step = part == 0 ? 1 : 3;
      auto t0 = std::chrono::steady_clock::now();
      for (int i = first; i < n; i += step) {
        double z[2] = {xs[i], ys[i]};
        FaddeevaNLLsf(z, &ours[2 * i]);
      }
      t_ours[part].push_back(BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      for (int i = first; i < n; i += step) ref[i] = w_of_z({xs[i], ys[i]});
      t_cerf[part].push_back(BenchSeconds(t0));
      sink += ours[2 * first] + ref[first].real();
    }

  double worst = 0.0, wx = 0.0, wy = 0.0;
  double worst_region[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    double d = std::hypot(ours[2 * i] - ref[i].real(), ours[2 * i + 1] - ref[i].imag()) / std::abs(ref[i]);
    if (d > worst_region[i % 3]) worst_region[i % 3] = d;
    if (d > worst) worst = d, wx = xs[i], wy = ys[i];
  }
  const char *names[4] = {"all points          ", "series disc         ", "accelerated fraction",
                          "plain fraction      "};
  std::printf("points %d, %d interleaved rounds; ns per call: median (range)\n", n, rounds);
  std::printf("%s %24s %24s %s\n", "                    ", "FaddeevaNLLsf", "libcerf w_of_z", "rate ours/libcerf");
  for (int part = 0; part < 4; part++) {
    const double per = 1e9 / (part == 0 ? n : (n + 2) / 3);
    auto lo = [&](const std::vector<double> &v) { return per * *std::min_element(v.begin(), v.end()); };
    auto hi = [&](const std::vector<double> &v) { return per * *std::max_element(v.begin(), v.end()); };
    std::vector<double> ratio;
    for (int r = 0; r < rounds; r++) ratio.push_back(t_cerf[part][r] / t_ours[part][r]);
    std::printf("%s %7.1f (%6.1f-%6.1f) %7.1f (%6.1f-%6.1f) %6.2f (%.2f-%.2f)\n", names[part],
                per * BenchMedian(t_ours[part]), lo(t_ours[part]), hi(t_ours[part]), per * BenchMedian(t_cerf[part]),
                lo(t_cerf[part]), hi(t_cerf[part]), BenchMedian(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
  }
  std::printf("largest |dw|/|w|       %.3e at %.17g + %.17gi\n", worst, wx, wy);
  for (int r = 0; r < 3; r++) std::printf("  %s %.3e\n", names[r + 1], worst_region[r]);
  PrintLoad("end");
  return sink == 12345.0;  // keeps the loops from being dropped
}
