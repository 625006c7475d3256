// Times tred2_ + imtql2_ (eigenvalues and eigenvectors of a real symmetric
// matrix) against LAPACK's dsyev on the same random matrices, for orders 51 to
// 801, and prints the time ratio. Also checks that both give the same spectrum.
// The two are timed one after the other in each round (7 rounds up to n = 201,
// 3 beyond), so that both meet the same minutes of a shared machine; printed
// are the median and range of both times and of the rounds' ratios, with the
// load average.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "vexa/numerics/eigen.h"

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info, size_t jobz_len, size_t uplo_len);

// Wall-clock seconds of one run of f.
template <typename F>
static double Seconds(F f)
{
  auto t0 = std::chrono::steady_clock::now();
  f();
  return BenchSeconds(t0);
}

int main()
{
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::printf("load average before: %s\n", BenchLoad().c_str());
  std::printf("%6s %6s %30s %30s %22s %12s\n", "n", "rounds", "tred2+imtql2 s", "dsyev s", "ratio", "max |dλ|");
  for (int n : {51, 101, 201, 401, 801}) {
    std::vector<double> a((size_t)n * n);
    for (int i = 0; i < n; i++)
      for (int j = 0; j <= i; j++) a[(size_t)i + (size_t)j * n] = a[(size_t)j + (size_t)i * n] = u(gen);
    const int rounds = n <= 201 ? 7 : 3;

    std::vector<double> d(n), e(n), z((size_t)n * n);
    integer nm = n, nn = n, ierr = 0;
    std::vector<double> w(n), work(1), lap;
    int lwork = -1, info = 0;
    lap = a;
    dsyev_("V", "L", &n, lap.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    lwork = (int)work[0];
    work.assign((size_t)lwork, 0.0);
    std::vector<double> t_own, t_lapack, ratio;
    for (int r = 0; r < rounds; r++) {
      t_own.push_back(Seconds([&] {
        tred2_(&nm, &nn, a.data(), d.data(), e.data(), z.data());
        imtql2_(&nm, &nn, d.data(), e.data(), z.data(), &ierr);
      }));
      t_lapack.push_back(Seconds([&] {
        lap = a;
        dsyev_("V", "L", &n, lap.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
      }));
      ratio.push_back(t_own.back() / t_lapack.back());
    }

    double diff = 0.0;
    for (int k = 0; k < n; k++) diff = std::max(diff, std::fabs(d[k] - w[k]));
    std::printf("%6d %6d %30s %30s %22s %12.2e%s\n", n, rounds, BenchSpreadText(t_own, "%.6f").c_str(),
                BenchSpreadText(t_lapack, "%.6f").c_str(), BenchSpreadText(ratio, "%.2f").c_str(), diff,
                (ierr || info) ? "  (no convergence)" : "");
  }
  std::printf("load average after: %s\n", BenchLoad().c_str());
  return 0;
}
