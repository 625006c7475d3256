// Reduced-view build rate against a plain sequential read of the same
// channel file, and the memory the build takes.
//
//   bench_views [MB] [folder]   (default 400 MB in the temporary folder)
//
// Writes a channel file of random-walk samples, reads it once to warm the
// cache and once timed (4 MiB blocks), then builds its three views (default
// pages and kinds of a long file on a 3,000-column page) timed, and prints
// both rates in MB/s of channel file with the peak resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"

static long PeakRssMb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

static int PrintBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDOK;
}

int main(int argc, char **argv) {
  long mb = argc > 1 ? atol(argv[1]) : 400;
  std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / ("vexa_views_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  SetMessageBoxHandler(PrintBox);
  const size_t points = (size_t)mb * 1024 * 1024 / 4;

  // Channel file: a random walk, written in blocks.
  {
    FILE *fp = fopen("bench.bin", "wb");
    std::vector<float> block(1 << 20);
    unsigned int seed = 12345;
    float y = 0;
    for (size_t done = 0; done < points; done += block.size()) {
      size_t n = std::min(block.size(), points - done);
      for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        y += ((float)(seed >> 8) / (float)(1 << 24) - 0.5f);
        block[i] = y;
      }
      fwrite(block.data(), 4, n, fp);
    }
    fclose(fp);
  }
  double file_mb = (double)points * 4 / (1024.0 * 1024.0);

  // Plain sequential read, once to warm the cache, once timed.
  double read_s = 0;
  for (int pass = 0; pass < 2; pass++) {
    auto t0 = std::chrono::steady_clock::now();
    FILE *fp = fopen("bench.bin", "rb");
    std::vector<float> buf(1 << 20);
    double sum = 0;
    size_t n;
    while ((n = fread(buf.data(), 4, buf.size(), fp)) > 0) sum += buf[n - 1];
    fclose(fp);
    read_s = BenchSeconds(t0);
    if (sum == 1234.5) printf(" ");
  }
  long rss_before = PeakRssMb();

  // The build: default pages and kinds for a long file, 3,000 columns.
  std::wstring cwd = PlatformFromUtf8(folder.string());
  wcscpy(Dsp.Dir_Path, cwd.c_str());
  wcscpy(Dsp.TFlnm[0], L"bench.bin");
  Dsp.Dsp_Stat[0] = 1;
  Dsp.VxiVxo_Upd_Stat[0] = 1;
  Dsp.Frq_Stp[3] = 1e-4;
  Win.X_Data_Sz = 3000;
  Win.Act_ChnNo = 0;
  Win.X_Pages[0] = 1;
  Win.X_Pages[1] = 100;
  Win.X_Pages[2] = 1000;
  for (int v = 0; v < 3; v++) Win.View_Type[v][0] = v == 2 ? 1 : 0;
  Mti.FuncThread_Stat[0] = 1;
  Win.View_TypeChg_Stat = 0;
  Win.View_Prep_Stat = 1;
  auto t0 = std::chrono::steady_clock::now();
  DisplayVxiVxoSetup();
  double build_s = BenchSeconds(t0);
  long rss_after = PeakRssMb();

  printf("channel file      %.0f MB (%zu points)\n", file_mb, points);
  printf("sequential read   %8.1f MB/s  (%.3f s)\n", file_mb / read_s, read_s);
  printf("view build        %8.1f MB/s  (%.3f s)  views of %lu, %lu, %lu points\n", file_mb / build_s, build_s,
         (unsigned long)Dsp.Fl_Sz[0][0], (unsigned long)Dsp.Fl_Sz[1][0], (unsigned long)Dsp.Fl_Sz[2][0]);
  printf("build / read      %8.2f\n", read_s / build_s);
  printf("peak resident     %ld MB before the build, %ld MB after\n", rss_before, rss_after);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  if (argc <= 2) std::filesystem::remove_all(folder);
  return Dsp.VxiVxo_Upd_Stat[0] == 0 ? 0 : 1;
}
