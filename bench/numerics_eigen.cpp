// Times tred2_ + imtql2_ (eigenvalues and eigenvectors of a real symmetric
// matrix) against LAPACK's dsyev on the same random matrices, for orders 51 to
// 801, and prints the time ratio. Also checks that both give the same spectrum.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "vexa/numerics/eigen.h"

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info, size_t jobz_len, size_t uplo_len);

// Best of `reps` wall-clock runs of f, in seconds.
template <typename F>
static double BestTime(int reps, F f)
{
  double best = 1e30;
  for (int r = 0; r < reps; r++) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
  }
  return best;
}

int main()
{
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::printf("%6s %14s %14s %10s %12s\n", "n", "tred2+imtql2 s", "dsyev s", "ratio", "max |dλ|");
  for (int n : {51, 101, 201, 401, 801}) {
    std::vector<double> a((size_t)n * n);
    for (int i = 0; i < n; i++)
      for (int j = 0; j <= i; j++) a[(size_t)i + (size_t)j * n] = a[(size_t)j + (size_t)i * n] = u(gen);
    int reps = n <= 201 ? 5 : 2;

    std::vector<double> d(n), e(n), z((size_t)n * n);
    integer nm = n, nn = n, ierr = 0;
    double t_own = BestTime(reps, [&] {
      tred2_(&nm, &nn, a.data(), d.data(), e.data(), z.data());
      imtql2_(&nm, &nn, d.data(), e.data(), z.data(), &ierr);
    });

    std::vector<double> w(n), work(1), lap;
    int lwork = -1, info = 0;
    lap = a;
    dsyev_("V", "L", &n, lap.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    lwork = (int)work[0];
    work.assign((size_t)lwork, 0.0);
    double t_lapack = BestTime(reps, [&] {
      lap = a;
      dsyev_("V", "L", &n, lap.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    });

    double diff = 0.0;
    for (int k = 0; k < n; k++) diff = std::max(diff, std::fabs(d[k] - w[k]));
    std::printf("%6d %14.6f %14.6f %10.2f %12.2e%s\n", n, t_own, t_lapack, t_own / t_lapack, diff,
                (ierr || info) ? "  (no convergence)" : "");
  }
  return 0;
}
