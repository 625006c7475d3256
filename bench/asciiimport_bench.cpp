// Speed of the ASCII spectrum import: a two-column table of 2,000,000 lines
// (about 40 MB) imported with CnvA2BFile(2, 0, 0) onto a grid of its own step,
// beside a plain pass over the same table that parses every line into two
// doubles. The import reads the table up to three times (range, line check,
// conversion) and resamples by spline; the goal is within 4x of the plain pass.
//
//   bench_asciiimport [lines] [folder] [rounds]
//
// The table is made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end. Both run in turn in each of
// `rounds` rounds (at least 5); printed are the median and range of each time
// and of the round's ratio, with the load average.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/numerics/ascii_import.h"
#include "vexa/records/cnv.h"

namespace {

int PrintBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDNO;
}

// "frequency intensity" rows: a rising axis at 0.001 and a smooth signal.
bool WriteTable(const std::string &name, long lines) {
  FILE *fp = fopen(name.c_str(), "w");
  if (!fp) return false;
  for (long i = 0; i < lines; i++) fprintf(fp, "%.4f %.6f\n", 1000.0 + i * 0.001, 0.5 + 0.25 * ((i * 37) % 1000) / 1000.0);
  return fclose(fp) == 0;
}

// The reference: every line read and parsed into two doubles, through a
// 1 MB read buffer kept from pass to pass as the import keeps its own.
double PlainPass(const std::string &name, std::vector<char> &buf, double *sum) {
  FILE *fp = fopen(name.c_str(), "r");
  if (!fp) return -1.0;
  setvbuf(fp, buf.data(), _IOFBF, buf.size());
  char line[1499];
  double s = 0.0;
  while (fgets(line, sizeof line, fp)) {
    char *end = nullptr;
    double x = strtod(line, &end);
    double y = strtod(end, nullptr);
    s += x + y;
  }
  fclose(fp);
  *sum = s;
  return 0.0;
}

}  // namespace

int main(int argc, char **argv) {
  long lines = argc > 1 ? atol(argv[1]) : 2000000;
  int rounds = argc > 3 ? std::max(5, atoi(argv[3])) : 5;
  std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("bench_asciiimport_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(PrintBox);
  PlatformInitLocale();
  if (!WriteTable("table.txt", lines)) {
    fprintf(stderr, "cannot write the table in %s\n", dir.c_str());
    return 1;
  }
  printf("table: %ld lines, %.1f MB\n", lines, std::filesystem::file_size("table.txt") / 1e6);
  wcscpy(Cnv.A2B_Ascii_Path, L"table.txt");
  Cnv.A2B_Cnv_Chn[0] = 1;
  Cnv.A2B_Cnv_Chn[1] = 2;
  // Rounds of both in turn. Each keeps its memory from round to round (the
  // import its arrays and read buffer in the thread's workspace, the plain
  // pass its read buffer), so both touch fresh memory in round 1 only.
  std::vector<double> plain, import, ratio;
  std::vector<char> buf(1 << 20);
  double sum = 0.0;
  bool ok = true;
  const std::string load_before = BenchLoad();
  for (int run = 0; run < rounds && ok; run++) {
    auto t0 = std::chrono::steady_clock::now();
    PlainPass("table.txt", buf, &sum);
    plain.push_back(BenchSeconds(t0));
    Cnv.A2B_Header_Lns = 1;
    Cnv.A2B_Tailer_Lns = 0;
    Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
    Cnv.A2B_Min_FrqSp = Cnv.A2B_Max_FrqSp = 0.0;
    Cnv.A2B_OutDig_Res = 0.001;
    t0 = std::chrono::steady_clock::now();
    ok = CnvA2BFile(2, FALSE, FALSE) && Cnv.A2B_Valid_Lns == lines;
    import.push_back(BenchSeconds(t0));
    ratio.push_back(import.back() / plain.back());
  }
  printf("load average: %s before, %s after; %d rounds\n", load_before.c_str(), BenchLoad().c_str(), rounds);
  printf("plain parse: %s s (median [range]; checksum %.1f)\n", BenchSpreadText(plain).c_str(), sum);
  printf("CnvA2BFile(2, 0, 0): %s s, %ld lines accepted, output %.1f MB\n", BenchSpreadText(import).c_str(),
         (long)Cnv.A2B_Valid_Lns,
         std::filesystem::exists("Output1.bin") ? std::filesystem::file_size("Output1.bin") / 1e6 : 0.0);
  printf("import / plain: %s (goal <= 4)\n", BenchSpreadText(ratio, "%.2f").c_str());
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
