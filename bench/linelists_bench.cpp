// Import of a large HITRAN line list into a simulation set, beside a plain
// line-by-line read of the same file in the same run.
//
//   bench_linelists [records] [folder]
//
// Writes `records` (default 500,000) generated 160-character HITRAN records
// into a fresh folder under `folder` (default: the system's temporary folder),
// then times, five times each and in turn, a plain read (fgets into a
// 499-character buffer until the end) and the import (kind "HITRAN", every
// isotopologue), and prints the best and median times and their ratio. The
// folder is removed at the end. The import runs as the program runs it (the
// list read in parts by up to eight threads) and in one part, on one thread.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

// A Fortran F field: the leading zero goes when the number would not fit.
std::string F(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s = buf;
  if ((int)s.size() > w && s.compare(0, 2, "0.") == 0) s.erase(0, 1);
  if ((int)s.size() > w && s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  return std::string(w > (int)s.size() ? (size_t)(w - (int)s.size()) : 0, ' ') + s;
}

std::string Record(long k) {
  char head[64], quanta[64];
  const bool linear = k % 4 == 3;
  const int mol = linear ? 2 : 1, iso = 1 + (int)(k % 3);
  std::snprintf(head, sizeof head, "%2d%1d", mol, iso);
  std::string r = head + F(500.0 + 0.0123456 * (double)k, 12, 6);
  char e[32];
  std::snprintf(e, sizeof e, "%10.3E%10.3E", 1.234e-21 * (1.0 + (double)(k % 97)), 1.5e-2);
  r += e;
  r += F(0.05 + 0.0001 * (double)(k % 300), 5, 4) + F(0.1 + 0.001 * (double)(k % 400), 5, 3) +
       F(10.0 + 0.37 * (double)(k % 5000), 10, 4) + F(0.5 + 0.01 * (double)(k % 40), 4, 2) +
       F(-0.003 + 0.00001 * (double)(k % 500), 8, 6);
  r += std::string(30, ' ');
  int j = (int)(k % 40);
  if (linear)
    std::snprintf(quanta, sizeof quanta, "%15s     %c%3d%c     ", "", "PQR"[k % 3], j, k % 2 ? 'e' : 'f');
  else
    std::snprintf(quanta, sizeof quanta, "%3d%3d%3d%6s%3d%3d%3d%6s", j + 1, j % 7, j + 1 - j % 7, "", j, j % 5,
                  j - j % 5, "");
  r += quanta;
  r += "345332 1 1 1 1 1 1     7.0    5.0";
  return r;
}

bool WriteList(const char *name, long records) {
  FILE *fp = std::fopen(name, "w");
  if (!fp) return false;
  for (long k = 0; k < records; k++) std::fprintf(fp, "%s\n", Record(k).c_str());
  return std::fclose(fp) == 0;
}

// The reference: every line read once into a line buffer of the import's size.
long PlainRead(const char *name) {
  FILE *fp = std::fopen(name, "r");
  if (!fp) return -1;
  char buf[499];
  long lines = 0;
  while (std::fgets(buf, sizeof buf, fp)) lines++;
  std::fclose(fp);
  return lines;
}

int AnswerNo(HWND, const TCHAR *, const TCHAR *, UINT) { return IDNO; }

} // namespace

int main(int argc, char **argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 500000;
  std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("vexa_bench_linelists_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(AnswerNo);

  if (!WriteList("list.par", records)) {
    std::fprintf(stderr, "cannot write the list in %s\n", dir.c_str());
    return 1;
  }
  const double mb = (double)std::filesystem::file_size("list.par") / (1024.0 * 1024.0);
  std::printf("HITRAN list: %ld records, %.1f MB\n", records, mb);
  PlainRead("list.par");  // into the page cache

  std::vector<double> plain, import, single;
  int failures = 0;
  auto timed_import = [&](std::vector<double> *times) {
    SimFIFreeVXS(0, &Sim, FALSE);
    auto t0 = std::chrono::steady_clock::now();
    if (!SimFIAscii2Binary(0, L"list.par", L"HITRAN") || Sim.FI_Lines[0] != records) failures++;
    times->push_back(BenchSeconds(t0));
  };
  for (int rep = 0; rep < 5; rep++) {
    auto t0 = std::chrono::steady_clock::now();
    if (PlainRead("list.par") != records) failures++;
    plain.push_back(BenchSeconds(t0));
    SimImportHitranParts(0);
    timed_import(&import);
    SimImportHitranParts(1);
    timed_import(&single);
  }
  SimImportHitranParts(0);
  auto best = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("%-22s %10s %10s\n", "", "best s", "median s");
  std::printf("%-22s %10.4f %10.4f\n", "plain read", best(plain), BenchMedian(plain));
  std::printf("%-22s %10.4f %10.4f\n", "import", best(import), BenchMedian(import));
  std::printf("%-22s %10.4f %10.4f\n", "import, one thread", best(single), BenchMedian(single));
  std::printf("import / plain read: best %.2f, median %.2f; one thread: best %.2f, median %.2f%s\n",
              best(import) / best(plain), BenchMedian(import) / BenchMedian(plain), best(single) / best(plain),
              BenchMedian(single) / BenchMedian(plain), failures ? "  (FAILED)" : "");

  SimFIFreeVXS(0, &Sim, FALSE);
  std::filesystem::current_path(base);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failures ? 1 : 0;
}
