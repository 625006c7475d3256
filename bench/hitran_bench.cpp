// HITRAN synthesis against the same line profiles from libcerf, and the
// repaint of the main plot with a HITRAN set.
//
//   bench_hitran [repeats] [folder]   (default 5 synthesis runs, 50 repaints)
//
// First, one HITRAN set of 20,000 water lines over 20,000 raw points
// (0.001 cm-1 apart, lines spread over the window), drawn by SimFISynthesize
// with the HITRAN treatment (pressure shift, Doppler and pressure widths,
// intensities at 285 K with partition sums, a normalised Voigt profile per
// line). The reference is a plain loop over the same lines: each line's
// unit-area Voigt profile from libcerf's voigt() at every point of the same
// extent, times the line's drawn height. Both in the same run, median times
// and their ratio (goal 1.5 or less), and the largest difference in units of
// the tallest point.
//
// Then the main window's whole paint, 1,000 pixels wide, with one channel
// and the HITRAN set: in the raw view (about 1,000 lines in the window) and
// in the lowest view (every line).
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
#include "tests/vexa/simulation/ht_set_builder.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/palette.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/synthesis.h"

extern "C" double voigt(double x, double sigma, double gamma);

namespace {

constexpr LONG kLines = 20000;
constexpr LONG kPoints = 20000;
constexpr double kStep = 0.001;  // cm-1 per raw point
constexpr double kLn2 = 0.69314718055994530942;
constexpr short S = 0;

BenchRandom rng{4242u};

// A HITRAN set of water lines over `span` raw points at 285 K, 0.02 atm of
// air, 0.001 atm of water and a path of 1 m: Doppler and pressure widths of
// a few thousandths of a wavenumber.
void MakeSet(double span) {
  std::vector<double> f(kLines);
  for (double &x : f) x = Dsp.Init_FrqAbs + (rng.Uniform() * 1.02 - 0.01) * span * kStep;
  std::sort(f.begin(), f.end());
  std::vector<HtLine> lines((size_t)kLines);
  for (LONG i = 0; i < kLines; i++) {
    const float s = (float)(1e-21 * (0.1 + rng.Uniform()));
    const float air = (float)(0.1 + 0.1 * rng.Uniform()), self = (float)(0.5 + 0.5 * rng.Uniform());
    lines[(size_t)i] = {f[(size_t)i], s, air, self, 0.7f, -0.005f, 1000.0 * rng.Uniform(), 11};
  }
  BuildHitranSet(S, lines, L"Bench");
  Sim.LS_NumLWs_Stat[S] = TRUE;
  Sim.LS_NumLWs[S] = 20;
  Sim.HT_Air_Pres[S] = 0.02;
  Sim.HT_Self_Pres[S] = 0.001;
  Sim.HT_PathLength[S] = 1.0;
  Sim.HT_TrackBar_Stat[S] = FALSE;
  Sim.Color_No[S] = 1;
}

BOOL Synthesize(std::vector<float> &out) {
  SIMSYNTHCALL call{};
  call.sim_set = S;
  call.win_view = 3;
  call.x_data_sz = kPoints;
  call.target = SIM_TARGET_MAIN;
  call.buf = out.data();
  return SimFISynthesize(&call);
}

// The plain loop: each line's profile from libcerf at every point of the
// extent the synthesis gives it (20 of its larger widths, at least 100
// points each side), centred on its grid point with its sub-step offset.
void Reference(std::vector<double> &out) {
  std::fill(out.begin(), out.end(), 0.0);
  for (LONG i = 0; i < kLines; i++) {
    const double f = Sim.FI_Sim_HTFrq[S][i], h = Sim.FI_Sim_HTItn[S][i];
    const double g = Sim.FI_Gau_FWHM[S][i], l = Sim.FI_Lor_FWHM[S][i];
    const LONG n = std::max<LONG>(100, (LONG)(std::max(g, l) * 20 / kStep + 0.5));
    const LONG x = AbsFrq2ScreenPos(3, 0, f);
    const double corr = f - ScreenPos2AbsFrq(3, 0, x);
    const double sigma = g / (2.0 * std::sqrt(2.0 * kLn2)), gamma = l / 2.0;
    for (LONG k = -(n - 1); k <= n - 1; k++) {
      const LONG at = x + k;
      if (at < 0 || at >= kPoints) continue;
      out[(size_t)at] += h * voigt(k * kStep - corr, sigma, gamma);
    }
  }
}

void SynthesisPart(int repeats) {
  BenchAxis(1500.0, kStep, 1000);
  Win.X_Data_Sz = kPoints;
  MakeSet((double)kPoints);
  std::vector<float> out((size_t)kPoints);
  std::vector<double> ref((size_t)kPoints);
  printf("HITRAN synthesis: %ld lines over %ld raw points (median of %d runs)\n", (long)kLines, (long)kPoints,
         repeats);
  std::vector<double> ts, tr;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    Synthesize(out);
    ts.push_back(BenchMs(t0));
    t0 = std::chrono::steady_clock::now();
    Reference(ref);
    tr.push_back(BenchMs(t0));
  }
  double top = 0.0, worst = 0.0;
  for (LONG k = 0; k < kPoints; k++) top = std::max(top, ref[(size_t)k]);
  for (LONG k = 0; k < kPoints; k++) worst = std::max(worst, std::fabs(out[(size_t)k] - ref[(size_t)k]) / top);
  const double a = BenchMedian(ts), b = BenchMedian(tr);
  printf("%-24s %12s %12s %8s %20s\n", "", "SimFIPlot ms", "libcerf ms", "ratio", "max diff / tallest");
  printf("%-24s %12.1f %12.1f %8.3f %20.2e\n", "per-line Voigt profiles", a, b, a / b, worst);
}

void RepaintPart(int repeats, const std::filesystem::path &folder) {
  const LONG channel_pts = 1000000;
  BenchPlotStart(folder);
  std::vector<float> data((size_t)channel_pts);
  rng.Walk(data);
  BenchChannel(0, data);
  WinActiveChannelMake(0);
  const LONG width = BenchPlotColumns(1000);
  Dsp.Pts_Pxl[0] = (double)kPoints / width;
  BenchAxis(1500.0, kStep, 1000);
  MakeSet((double)kPoints);
  Sim.Dsp_Stat[S] = 1;
  Sim.Dsp_Assoc_Chn[S] = 0;
  BenchLowestView(0, data, width, width);
  printf("\nRepaint: one channel and a HITRAN set of %ld lines, %ld pixels wide (median of %d)\n", (long)kLines,
         (long)width, repeats);
  const BENCHPLOTCASE cases[] = {{"raw (about 1,000 lines in the window)", 3, FALSE},
                                 {"lowest (every line)", 0, FALSE},
                                 {"lowest (every line, labels)", 0, TRUE}};
  BenchRepaintCases(cases, 3, kPoints / 2, 2, repeats);
  DestroyWindow(Win.Parent_Hwnd);
}

}  // namespace

int main(int argc, char **argv) {
  int repeats = argc > 1 ? atoi(argv[1]) : 5;
  const std::filesystem::path folder = BenchFolder(argc, argv, "vexa_hitran_bench_");
  InitializeCriticalSection(&SimPlot_lpCritSect);
  InitializeCriticalSection(&SimRead_lpCritSect);
  HtSynthesisLinks();
  SynthesisPart(repeats);
  RepaintPart(repeats * 10, folder);
  BenchFolderDone(argc, folder);
  return 0;
}
