// Synthesis of simulation sets against the direct sum of their line profiles,
// and the repaint of the main plot with nine channels and nine sets.
//
//   bench_simplot [repeats] [folder]   (default 5 synthesis runs, 50 repaints)
//
// First, the synthesis: nine sets of 5,000 Voigt lines over 20,000 points of the raw view.
// SimFISynthesize with common widths (one peak-normalised template per set)
// and with individual widths (a template per line), each against a direct
// sum written here: the peak-normalised Voigt profile evaluated at every grid
// point of every line's extent. The values are compared (largest difference
// in units of the tallest line) and the median times of the same run given
// with their ratio.
//
// Second, the repaint: the main window's whole paint with nine channels of 1,000,000
// points and nine sets of 5,000 lines each, 1,000 pixels wide: in the raw
// view (a few lines of each set in the window) and in the lowest view (every
// line in the window, with its label and stick); then the lowest view with
// labels once more, every text laid out anew by each TextOut instead of drawn
// from its kept layout, in the same run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_plot.h"
#include "platform/file.h"
#include "platform/test.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/palette.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/faddeeva.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/synthesis.h"

namespace {

constexpr int kSets = 9;
constexpr LONG kLines = 5000;
constexpr LONG kPoints = 20000;
constexpr double kStep = 0.001;  // raw step of the axis
constexpr double kGau = 0.005, kLor = 0.003;

BenchRandom rng{12345u};

// Nine sets of kLines lines spread over `span` raw points (and a little
// beyond both ends), widths of every line near kGau, kLor.
void MakeSets(double span) {
  for (short s = 0; s < kSets; s++) {
    SimFIFreeVXS(s, &Sim, FALSE);
    for (LONG i = 0; i < kLines; i++) SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE);
    std::vector<double> f(kLines);
    for (double &x : f) x = Dsp.Init_FrqAbs + (rng.Uniform() * 1.02 - 0.01) * span * kStep;
    std::sort(f.begin(), f.end());
    FAlloc1Dim(&Sim.FI_Gau_FWHM[s], kLines);
    FAlloc1Dim(&Sim.FI_Lor_FWHM[s], kLines);
    for (LONG i = 0; i < kLines; i++) {
      Sim.FI_Sim_Erg[s][i] = f[i];
      Sim.FI_Sim_Itn[s][i] = (float)(0.1 + rng.Uniform());
      Sim.FI_BT_Lbl[s][i] = "ABC"[i % 3];
      Sim.FI_Gau_FWHM[s][i] = (float)(kGau * (0.8 + 0.4 * rng.Uniform()));
      Sim.FI_Lor_FWHM[s][i] = (float)(kLor * (0.8 + 0.4 * rng.Uniform()));
    }
    Sim.LS_NumLWs_Stat[s] = TRUE;
    Sim.LS_NumLWs[s] = 20;
    Sim.LS_Gau_FWHM[s] = kGau;
    Sim.LS_Lor_FWHM[s] = kLor;
    Sim.Color_No[s] = (short)(1 + s);
  }
}

BOOL Synthesize(short s, std::vector<float> &out) {
  SIMSYNTHCALL call{};
  call.sim_set = s;
  call.win_view = 3;
  call.x_data_sz = kPoints;
  call.target = SIM_TARGET_MAIN;
  call.buf = out.data();
  return SimFISynthesize(&call);
}

// The direct sum of one set: each line's peak-normalised Voigt profile at
// every point of its extent (20 of its larger widths on each side).
void DirectSum(short s, bool individual, std::vector<double> &out) {
  std::fill(out.begin(), out.end(), 0.0);
  for (LONG i = 0; i < kLines; i++) {
    const double f = Sim.FI_Sim_Erg[s][i];
    const double g = individual ? Sim.FI_Gau_FWHM[s][i] : kGau, l = individual ? Sim.FI_Lor_FWHM[s][i] : kLor;
    const LONG n = std::max<LONG>(1, (LONG)(std::max(g, l) * 20 / kStep + 0.5));
    const LONG x = AbsFrq2ScreenPos(3, 0, f);
    double peak;
    VoigtProfile(0.0, g, l, &peak);
    const double h = Sim.FI_Sim_Itn[s][i] / peak;
    for (LONG k = -(n - 1); k <= n - 1; k++) {
      const LONG at = x + k;
      if (at < 0 || at >= kPoints) continue;
      double v;
      VoigtProfile(std::fabs((double)k) * kStep, g, l, &v);
      out[(size_t)at] += h * v;
    }
  }
}

void SynthesisPart(int repeats) {
  BenchAxis(1000.0, kStep, 1000);
  Win.X_Data_Sz = kPoints;
  MakeSets((double)kPoints);
  std::vector<float> out((size_t)kPoints);
  std::vector<double> ref((size_t)kPoints);
  printf("Synthesis: %d sets of %ld Voigt lines over %ld raw points (median of %d runs)\n", kSets, (long)kLines,
         (long)kPoints, repeats);
  printf("%-12s %14s %14s %8s %22s\n", "widths", "SimFIPlot ms", "direct ms", "ratio", "max diff / tallest");
  for (bool individual : {false, true}) {
    for (short s = 0; s < kSets; s++) Sim.FI_LS_IdvWidth_Stat[s] = individual;
    std::vector<double> ts, td;
    double worst = 0.0;
    for (int r = 0; r < repeats; r++) {
      auto t0 = std::chrono::steady_clock::now();
      for (short s = 0; s < kSets; s++) Synthesize(s, out);
      ts.push_back(BenchMs(t0));
      t0 = std::chrono::steady_clock::now();
      for (short s = 0; s < kSets; s++) DirectSum(s, individual, ref);
      td.push_back(BenchMs(t0));
    }
    for (short s = 0; s < kSets; s++) {
      Synthesize(s, out);
      DirectSum(s, individual, ref);
      double top = 0.0;
      for (LONG i = 0; i < kLines; i++) top = std::max(top, (double)Sim.FI_Sim_Itn[s][i]);
      for (LONG k = 0; k < kPoints; k++) worst = std::max(worst, std::fabs(out[(size_t)k] - ref[(size_t)k]) / top);
    }
    double a = BenchMedian(ts), b = BenchMedian(td);
    printf("%-12s %14.1f %14.1f %8.3f %22.2e\n", individual ? "individual" : "common", a, b, a / b, worst);
  }
}

void RepaintPart(int repeats, const std::filesystem::path &folder) {
  const LONG channel_pts = 1000000;
  BenchPlotStart(folder);
  std::vector<float> data((size_t)channel_pts);
  for (int c = 0; c < 9; c++) {
    rng.Walk(data);
    BenchChannel(c, data);
  }
  WinActiveChannelMake(8);
  // Resize the plot to about 1,000 columns.
  const LONG width = BenchPlotColumns(1000);
  Dsp.Pts_Pxl[0] = (double)channel_pts / width;
  BenchAxis(1000.0, kStep, 1000);
  MakeSets((double)channel_pts);
  for (short s = 0; s < kSets; s++) {
    Sim.Dsp_Stat[s] = 1;
    Sim.Dsp_Assoc_Chn[s] = (short)s;
  }
  for (int c = 0; c < 9; c++) BenchLowestView(c, data, width, channel_pts);
  printf("\nRepaint: 9 channels of %ld points and %d sets of %ld lines, %ld pixels wide (median of %d)\n",
         (long)channel_pts, kSets, (long)kLines, (long)width, repeats);
  const BENCHPLOTCASE cases[] = {{"raw (a few lines of each set in the window)", 3, TRUE},
                                 {"lowest (every line, labels and sticks)", 0, TRUE},
                                 {"lowest (every line, labels off)", 0, FALSE}};
  BenchRepaintCases(cases, 3, channel_pts / 2, 3, repeats);
  // The labelled repaint again with every text laid out anew, as a reference
  // for the kept layouts of the repaints above.
  const BENCHPLOTCASE fresh[] = {{"lowest, labels laid out anew each time", 0, TRUE}};
  TestTextLayoutCache(FALSE);
  BenchRepaintCases(fresh, 1, channel_pts / 2, 3, repeats);
  TestTextLayoutCache(TRUE);
  DestroyWindow(Win.Parent_Hwnd);
}

}  // namespace

int main(int argc, char **argv) {
  int repeats = argc > 1 ? atoi(argv[1]) : 5;
  const std::filesystem::path folder = BenchFolder(argc, argv, "vexa_simplot_bench_");
  InitializeCriticalSection(&SimPlot_lpCritSect);
  InitializeCriticalSection(&SimRead_lpCritSect);
  SynthesisPart(repeats);
  RepaintPart(repeats * 10, folder);
  BenchFolderDone(argc, folder);
  return 0;
}
