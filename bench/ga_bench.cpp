// The overall-scalar fit of the GA unit (GaLsfScore: reading the data file,
// the synthesis on its grid, the read-back and the linear fit) on a data file
// of one million points, against a plain read-and-parse of the same file
// (fgets and strtod of both columns) in the same run. The synthesis is a
// stand-in that writes a cosine on the grid, so the figure is the GA unit's
// own work. Both run in turn in each of `runs` rounds (at least 5); printed
// are the median and range of the times and of the rounds' ratios, with the
// load average.
//
//   bench_ga [points] [runs] [folder] [score|read]
//
// With "score" only GaLsfScore runs, once a round (any number of rounds), and
// the peak resident memory of the process is printed: run under
// /usr/bin/time -v on a large file, it shows what the scoring costs in
// memory beside the file's size. With "read" only the read of the file's
// two columns runs (GaReadDataColumns), the part of the scoring that grows
// with the file and not with the fit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/ga/ga_score.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/ga.h"
#include "vexa/records/sim.h"

namespace {

int PrintBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDYES;
}

// The stand-in's array, kept from call to call as a synthesis keeps its own.
std::vector<float> synth;

BOOL CosineWriteBin(TCHAR *out_flnm, short sim_set, BOOL) {
  ULONG n = Dsp.Fl_Sz[3][Sim.Dsp_Assoc_Chn[sim_set]];
  std::vector<float> &v = synth;
  v.resize(n);
  for (ULONG i = 0; i < n; i++) v[i] = (float)(2.0 + std::cos(1e-3 * i));
  FILE *fp = fopen(WideToUtf8(out_flnm).c_str(), "wb");
  if (!fp) return FALSE;
  bool ok = fwrite(v.data(), sizeof(float), n, fp) == n;
  return fclose(fp) == 0 && ok;
}

// The reference: both columns of every line, parsed into memory.
size_t PlainParse(const char *name, std::vector<double> &f, std::vector<double> &y) {
  f.clear();
  y.clear();
  FILE *fp = fopen(name, "rb");
  if (!fp) return 0;
  char line[499];
  while (fgets(line, sizeof line, fp)) {
    char *end = nullptr;
    double a = strtod(line, &end);
    if (end == line) continue;
    f.push_back(a);
    y.push_back(strtod(end, nullptr));
  }
  fclose(fp);
  return f.size();
}

}  // namespace

int main(int argc, char **argv) {
  const long points = argc > 1 ? atol(argv[1]) : 1000000;
  const bool read_only = argc > 4 && std::string(argv[4]) == "read";
  const bool score_only = read_only || (argc > 4 && std::string(argv[4]) == "score");
  const int runs = argc > 2 ? std::max(score_only ? 1 : 5, atoi(argv[2])) : 5;
  std::filesystem::path base = argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("bench_ga_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(PrintBox);
  {
    FILE *fp = fopen("Mutra_ExptData.dat", "w");
    for (long i = 0; i < points; i++)
      fprintf(fp, "%-16.8lf %-16.12lf \n", 300000.0 + 0.05 * i, 2.5 * (2.0 + std::cos(1e-3 * i)));
    fclose(fp);
  }
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.Dsp_Scalar[0] = 1.0;
  Dsp.Pts_FSR = 1;
  Dsp.Init_FrqAbs = 300000.0;
  Dsp.Frq_Stp[3] = 0.05;
  Dsp.Fsr = 0.05;
  Dsp.Fl_Sz[3][0] = (ULONG)points;
  OpsLinks.SimFIWriteBin = CosineWriteBin;
  TStrSet(LsfPrm_TStr[0], L"MULT");
  TStrSet(LsfPrm_TStr[1], L"OFFSET");
  // Rounds of both in turn. Each keeps its memory from round to round
  // (GaLsfScore in the thread's working memory, the reference its two
  // column arrays), so both touch fresh memory in round 1 only.
  std::vector<double> ours, plain, ratio, f, y;
  double mult = 0.0;
  size_t parsed = 0;
  const std::string load = BenchLoad();
  long long file_bytes = (long long)std::filesystem::file_size("Mutra_ExptData.dat");
  for (int r = 0; r < runs; r++) {
    auto t0 = std::chrono::steady_clock::now();
    if (!score_only) {
      parsed = PlainParse("Mutra_ExptData.dat", f, y);
      plain.push_back(BenchSeconds(t0));
    }
    double prm[2] = {1.0, 0.0};
    BOOL stat[2] = {TRUE, FALSE};
    t0 = std::chrono::steady_clock::now();
    if (read_only) {
      double *frq = nullptr;
      float *itn = nullptr;
      ULONG n = 0;
      if (!GaReadDataColumns(L"Mutra_ExptData.dat", &frq, &itn, &n, TRUE) || n != (ULONG)points) {
        fprintf(stderr, "GaReadDataColumns failed\n");
        return 1;
      }
      DFree1Dim(&frq);
      FFree1Dim(&itn);
      prm[0] = 2.5;
    } else if (!GaLsfScore(&Ga[0], 0, 2, prm, stat, 1e20)) {
      fprintf(stderr, "GaLsfScore failed\n");
      return 1;
    }
    ours.push_back(BenchSeconds(t0));
    if (!score_only) ratio.push_back(ours.back() / plain.back());
    mult = prm[0];
  }
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  if (score_only) {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("points %ld, file %.1f MB, %d rounds, load %s before, %s after\n", points, file_bytes / 1e6, runs,
           load.c_str(), BenchLoad().c_str());
    printf("%s %s s (median [range])   fitted factor %.9f (2.5 expected)\n",
           read_only ? "GaReadDataColumns" : "GaLsfScore       ", BenchSpreadText(ours).c_str(), mult);
    printf("peak resident     %.0f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
  }
  printf("points %ld (parsed %zu), %d rounds, load %s before, %s after\n", points, parsed, runs, load.c_str(),
         BenchLoad().c_str());
  printf("GaLsfScore        %s s (median [range])\n", BenchSpreadText(ours).c_str());
  printf("read-and-parse    %s s\n", BenchSpreadText(plain).c_str());
  printf("ratio             %s (goal <= 3)   fitted factor %.9f (2.5 expected)\n",
         BenchSpreadText(ratio, "%.2f").c_str(), mult);
  return 0;
}
