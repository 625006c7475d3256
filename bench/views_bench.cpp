// Reduced-view build rate of a working set against the memory read rate,
// in interleaved rounds.
//
//   bench_views [Mpoints] [channels] [rounds] [folder] [kinds]
//       (default 50 million points in each of 9 channels, 5 rounds, in the
//        temporary folder; kinds "mma": LOW and MED1 maximum, MED2 average)
//
// Writes the channel files (random walks), then in every round: reads all of
// them from the page cache (4 MiB blocks), copies a 256 MiB buffer in memory,
// builds the three views of every channel (default pages and kinds of a long
// file on a 3,000-column page, MED2 averaged) with all cores, and again with
// the process bound to one core (the build then runs one thread). Prints the median and range of each rate in
// GB/s of channel data over the rounds, the build rates as fractions of the
// read rates, the processor time of a build, and the load average.
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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

static int PrintBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDOK;
}

static double CpuSeconds(void) {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

// Median, lowest and highest of a series.
struct Spread {
  double med, lo, hi;
};
static Spread SpreadOf(const std::vector<double> &v) {
  return {BenchMedian(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

static void PrintLoad(const char *when) {
  double la[3] = {0, 0, 0};
  if (getloadavg(la, 3) == 3) printf("load average %-6s %.2f %.2f %.2f\n", when, la[0], la[1], la[2]);
}

static std::string ChannelName(int c) { return "chan" + std::to_string(c) + ".bin"; }

// Reads every channel file through a 4 MiB buffer; returns the seconds.
static double ReadAll(int channels, std::vector<float> &buf, double *sink) {
  auto t0 = std::chrono::steady_clock::now();
  for (int c = 0; c < channels; c++) {
    FILE *fp = fopen(ChannelName(c).c_str(), "rb");
    if (fp == nullptr) return -1.0;
    size_t n;
    while ((n = fread(buf.data(), 4, buf.size(), fp)) > 0) *sink += buf[n - 1];
    fclose(fp);
  }
  return BenchSeconds(t0);
}

// One full view pass with every channel marked for rebuild; the seconds of
// wall time, and the processor seconds in *cpu. FALSE when it failed.
static bool BuildAll(int channels, const char *kinds, double *secs, double *cpu) {
  for (int c = 0; c < channels; c++) {
    Dsp.Dsp_Stat[c] = 1;
    Dsp.VxiVxo_Upd_Stat[c] = 1;
    for (int v = 0; v < 3; v++) Win.View_Type[v][c] = kinds[v] == 'a' ? 1 : 0;
  }
  WinActiveChannelMake(0);
  Win.X_Pages[0] = 1;
  Win.X_Pages[1] = 100;
  Win.X_Pages[2] = 1000;
  Mti.FuncThread_Stat[0] = 1;
  Win.View_TypeChg_Stat = 0;
  Win.View_Prep_Stat = 1;
  const double c0 = CpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  DisplayVxiVxoSetup();
  *secs = BenchSeconds(t0);
  *cpu = CpuSeconds() - c0;
  for (int c = 0; c < channels; c++)
    if (Dsp.VxiVxo_Upd_Stat[c] != 0 || Dsp.Dsp_Stat[c] != 1) return false;
  return true;
}

int main(int argc, char **argv) {
  const double mpts = argc > 1 ? atof(argv[1]) : 50.0;
  const int channels = argc > 2 ? std::max(1, std::min(9, atoi(argv[2]))) : 9;
  const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
  std::filesystem::path folder =
      argc > 4 ? std::filesystem::path(argv[4])
               : std::filesystem::temp_directory_path() / ("vexa_views_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  SetMessageBoxHandler(PrintBox);
  const char *kinds = argc > 5 && strlen(argv[5]) == 3 ? argv[5] : "mma";
  const long long points = llround(mpts * 1e6);

  PrintLoad("start");
  for (int c = 0; c < channels; c++) {
    float y = 0;
    unsigned int seed = 12345u + 977u * (unsigned)c;
    if (!BenchWriteFile<float>(ChannelName(c).c_str(), points, [&](long long) {
          seed = seed * 1664525u + 1013904223u;
          y += ((float)(seed >> 8) / (float)(1 << 24) - 0.5f);
          return y;
        })) {
      fprintf(stderr, "cannot write %s\n", ChannelName(c).c_str());
      return 2;
    }
  }
  const double gb = (double)points * 4.0 * channels / 1e9;

  std::wstring cwd = PlatformFromUtf8(folder.string());
  wcscpy(Dsp.Dir_Path, cwd.c_str());
  for (int c = 0; c < channels; c++) wcscpy(Dsp.TFlnm[c], PlatformFromUtf8(ChannelName(c)).c_str());
  Dsp.Frq_Stp[3] = 1e-4;
  Win.X_Data_Sz = 3000;

  cpu_set_t all, one;
  sched_getaffinity(0, sizeof(all), &all);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }

  std::vector<float> buf(1 << 20);
  const size_t copy_bytes = (size_t)256 << 20;
  std::vector<char> src(copy_bytes, 1), dst(copy_bytes, 0);
  double sink = 0;
  ReadAll(channels, buf, &sink);  // warms the page cache
  std::vector<double> read_r, copy_r, all_r, one_r, all_frac, one_frac, all_cpu, one_cpu;
  bool ok = true;
  for (int round = 0; round < rounds && ok; round++) {
    const double rs = ReadAll(channels, buf, &sink);
    auto t0 = std::chrono::steady_clock::now();
    memcpy(dst.data(), src.data(), copy_bytes);
    const double cs = BenchSeconds(t0);
    sink += dst[(size_t)round * 4097 % copy_bytes];
    double s_all, c_all, s_one, c_one;
    ok = BuildAll(channels, kinds, &s_all, &c_all);
    sched_setaffinity(0, sizeof(one), &one);
    ok = ok && BuildAll(channels, kinds, &s_one, &c_one);
    sched_setaffinity(0, sizeof(all), &all);
    read_r.push_back(gb / rs);
    copy_r.push_back((double)copy_bytes / 1e9 / cs);
    all_r.push_back(gb / s_all);
    one_r.push_back(gb / s_one);
    all_frac.push_back(rs / s_all);
    one_frac.push_back(rs / s_one);
    all_cpu.push_back(c_all);
    one_cpu.push_back(c_one);
  }
  if (!ok) {
    fprintf(stderr, "view build failed\n");
    return 1;
  }
  printf("working set          %d channels x %.1f M points = %.2f GB; %d rounds, %d cores usable\n", channels,
         (double)points / 1e6, gb, rounds, CPU_COUNT(&all));
  printf("views                %lu, %lu, %lu points (kinds %s: m maximum, a average)\n",
         (unsigned long)Dsp.Fl_Sz[0][0], (unsigned long)Dsp.Fl_Sz[1][0], (unsigned long)Dsp.Fl_Sz[2][0], kinds);
  printf("%-28s %8s %17s\n", "", "median", "range");
  auto row = [](const char *name, const std::vector<double> &v, const char *unit) {
    Spread s = SpreadOf(v);
    printf("%-28s %8.3f %8.3f-%-8.3f %s\n", name, s.med, s.lo, s.hi, unit);
  };
  row("page-cache read", read_r, "GB/s");
  row("memcpy", copy_r, "GB/s");
  row("view build, all cores", all_r, "GB/s");
  row("view build, one core", one_r, "GB/s");
  row("all cores / page-cache read", all_frac, "");
  row("one core / page-cache read", one_frac, "");
  row("processor s, all cores", all_cpu, "s");
  row("processor s, one core", one_cpu, "s");
  const double copy_med = BenchMedian(copy_r);
  printf("%-28s %8.3f\n", "all cores / memcpy (medians)", BenchMedian(all_r) / copy_med);
  printf("%-28s %8.3f\n", "one core / memcpy (medians)", BenchMedian(one_r) / copy_med);
  PrintLoad("end");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  if (argc <= 4) std::filesystem::remove_all(folder);
  return sink == 1234.5 ? 3 : 0;
}
