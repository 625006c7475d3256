// Speed of the ASCII spectrum import: a two-column table of 2,000,000 lines
// (about 40 MB) imported with CnvA2BFile(2, 0, 0) onto a grid of its own step,
// beside a plain pass over the same table that parses every line into two
// doubles. The import reads the table up to three times (range, line check,
// conversion) and resamples by spline; the goal is within 4x of the plain pass.
//
//   bench_asciiimport [lines] [folder]
//
// The table is made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end. Best of five of each, alternating.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/numerics/ascii_import.h"
#include "vexa/records/cnv.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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

// The reference: every line read and parsed into two doubles.
double PlainPass(const std::string &name, double *sum) {
  FILE *fp = fopen(name.c_str(), "r");
  if (!fp) return -1.0;
  setvbuf(fp, nullptr, _IOFBF, 1 << 20);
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
  std::vector<double> plain, import;
  double sum = 0.0;
  bool ok = true;
  for (int run = 0; run < 5 && ok; run++) {
    auto t0 = std::chrono::steady_clock::now();
    PlainPass("table.txt", &sum);
    plain.push_back(Seconds(t0));
    Cnv.A2B_Header_Lns = 1;
    Cnv.A2B_Tailer_Lns = 0;
    Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
    Cnv.A2B_Min_FrqSp = Cnv.A2B_Max_FrqSp = 0.0;
    Cnv.A2B_OutDig_Res = 0.001;
    t0 = std::chrono::steady_clock::now();
    ok = CnvA2BFile(2, FALSE, FALSE) && Cnv.A2B_Valid_Lns == lines;
    import.push_back(Seconds(t0));
  }
  double p = *std::min_element(plain.begin(), plain.end()), i = *std::min_element(import.begin(), import.end());
  printf("plain parse: %.3f s (checksum %.1f)\n", p, sum);
  printf("CnvA2BFile(2, 0, 0): %.3f s, %ld lines accepted, output %.1f MB\n", i, (long)Cnv.A2B_Valid_Lns,
         std::filesystem::exists("Output1.bin") ? std::filesystem::file_size("Output1.bin") / 1e6 : 0.0);
  printf("import / plain: %.2f (goal <= 4)\n", i / p);
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
