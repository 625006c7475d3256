// CrossCorrFiles on two files of 2^20 points (reading both, every one of the
// 2N + 1 shifts, writing the full function) timed in one run against
// (a) the direct sum of the non-zero products and their count, timed over
//     2,048 shifts around zero and scaled by the number of products to all
//     2N + 1 shifts (N^2 products), and
// (b) one FFTW real forward and inverse transform pair at the padded length
//     the correlation uses (plans made beforehand, execution only).
// The three run in turn in each of `runs` rounds (default 5); printed are the
// median and range of each time and of the two ratios of each round, with the
// load average before and after.
//
//   bench_xcorr [runs] [folder]
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fftw3.h>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/fft_transforms.h"
#include "vexa/opseq/cross_corr.h"

namespace {

int QuietBox(HWND, const TCHAR *, const TCHAR *, UINT) { return IDYES; }

// The direct sums of shifts lo .. hi - 1: non-zero products and their number
// in both directions, as a plain implementation computes them. Returns the
// number of products formed (and a checksum, so that nothing is optimised away).
int64_t DirectShifts(const std::vector<float> &a, const std::vector<float> &b, long lo, long hi, double *check) {
  const long n = (long)a.size();
  int64_t products = 0;
  for (long s = lo; s < hi; ++s) {
    double sum = 0.0;
    long cnt = 0;
    const long from = s < 0 ? -s : 0, to = s < 0 ? n : n - s;
    for (long i = from; i < to; ++i) {
      const double p = (double)a[(size_t)i] * (double)b[(size_t)(i + s)];
      if (p != 0.0) {
        sum += p;
        ++cnt;
      }
    }
    products += to - from;
    *check += cnt > 0 ? sum / cnt : 0.0;
  }
  return products;
}

} // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = base / ("vexa_bench_xcorr_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(QuietBox);

  const long n = 1L << 20;
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> a((size_t)n), b((size_t)n);
  for (long i = 0; i < n; ++i) {
    a[(size_t)i] = i % 7 == 0 ? 0.0f : u(gen);
    b[(size_t)i] = i % 5 == 0 ? 0.0f : u(gen);
  }
  if (!ManBinFileWrite(L"a.bin", nullptr, a.data(), nullptr, ARRAY_FILE_FLOAT, 0, n, FALSE, FALSE) ||
      !ManBinFileWrite(L"b.bin", nullptr, b.data(), nullptr, ARRAY_FILE_FLOAT, 0, n, FALSE, FALSE)) {
    std::fprintf(stderr, "bench_xcorr: cannot write the test files in %s\n", dir.string().c_str());
    return 1;
  }

  // Rounds of the three in turn, so that all meet the same load. Each keeps
  // its memory from round to round: CrossCorrFiles in the working memory of
  // set 0, the transform pair in buffers and plans made once before the
  // rounds, the direct sum in the arrays above; each touches its memory first
  // in round 1.
  std::vector<double> t_fft, t_pair, t_direct, r_direct, r_pair;
  int64_t direct_products = 0;
  double check = 0.0;
  const double all_products = (double)n * (double)n; // sum over s = -N .. N of N - |s|
  const int len = (int)FFTwFastLength(2 * n - 1);
  double *buf = (double *)fftw_malloc(sizeof(double) * (size_t)len);
  fftw_complex *spec = (fftw_complex *)fftw_malloc(sizeof(fftw_complex) * (size_t)(len / 2 + 1));
  fftw_plan fwd = FFTwPlanR2C(len, buf, spec), inv = FFTwPlanC2R(len, spec, buf);
  const std::string load_before = BenchLoad();
  for (int r = 0; r < runs; ++r) {
    TCHAR a_name[] = L"a.bin", b_name[] = L"b.bin", out[] = L"cc.bin";
    auto t0 = std::chrono::steady_clock::now();
    if (!CrossCorrFiles(0, 0, a_name, b_name, out, 0.5, 0, TRUE, FALSE)) {
      std::fprintf(stderr, "bench_xcorr: the correlation failed\n");
      return 1;
    }
    t_fft.push_back(BenchSeconds(t0));

    for (long i = 0; i < len; ++i) buf[i] = i < n ? a[(size_t)i] : 0.0;
    t0 = std::chrono::steady_clock::now();
    fftw_execute(fwd);
    fftw_execute(inv);
    t_pair.push_back(BenchSeconds(t0));

    t0 = std::chrono::steady_clock::now();
    direct_products = DirectShifts(a, b, -1024, 1024, &check);
    t_direct.push_back(BenchSeconds(t0) * all_products / (double)direct_products);
    r_direct.push_back(t_direct.back() / t_fft.back());
    r_pair.push_back(t_fft.back() / t_pair.back());
  }
  const std::string load_after = BenchLoad();
  FFTwPlanDestroy(fwd);
  FFTwPlanDestroy(inv);
  fftw_free(buf);
  fftw_free(spec);

  std::printf("points per file             %ld (transform length %d), %d rounds\n", n, len, runs);
  std::printf("load average                %s before, %s after\n", load_before.c_str(), load_after.c_str());
  std::printf("CrossCorrFiles, 2N+1 shifts %s s (median [range]; files read and written)\n",
              BenchSpreadText(t_fft).c_str());
  std::printf("direct sum, all 2N+1 shifts %s s (2,048 shifts timed, scaled by products)\n",
              BenchSpreadText(t_direct, "%.0f").c_str());
  std::printf("FFTW r2c + c2r pair         %s s\n", BenchSpreadText(t_pair).c_str());
  std::printf("(a) direct / CrossCorrFiles %s   (goal >= 1000)\n", BenchSpreadText(r_direct, "%.0f").c_str());
  std::printf("(b) CrossCorrFiles / pair   %s   (goal <= 8)\n", BenchSpreadText(r_pair, "%.2f").c_str());
  std::printf("checksum %g\n", check);

  std::filesystem::current_path(old);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
