// HITRAN synthesis against the same line profiles from libcerf, and the
// repaint of the main plot with a HITRAN set.
//
//   bench_hitran [repeats] [folder]   (default 5 synthesis runs, 50 repaints)
//
// Part 1: one HITRAN set of 20,000 water lines over 20,000 raw points
// (0.001 cm-1 apart, lines spread over the window), drawn by SimFISynthesize
// with the HITRAN treatment (pressure shift, Doppler and pressure widths,
// intensities at 285 K with partition sums, a normalised Voigt profile per
// line). The reference is a plain loop over the same lines: each line's
// unit-area Voigt profile from libcerf's voigt() at every point of the same
// extent, times the line's drawn height. Both in the same run, median times
// and their ratio (goal 1.5 or less), and the largest difference in units of
// the tallest point.
//
// Part 2: the main window's whole paint, 1,000 pixels wide, with one channel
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
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/synthesis.h"
#include "vexa/simulation/tips.h"

extern "C" double voigt(double x, double sigma, double gamma);

namespace {

constexpr LONG kLines = 20000;
constexpr LONG kPoints = 20000;
constexpr double kStep = 0.001;  // cm-1 per raw point
constexpr double kLn2 = 0.69314718055994530942;
constexpr short S = 0;

unsigned next_seed = 4242u;
double Uniform() {
  next_seed = next_seed * 1103515245u + 12345u;
  return ((next_seed >> 8) & 0xffffff) / 16777216.0;
}

void Axis(LONG pts_fsr) {
  Dsp.Init_FrqAbs = 1500.0;
  Dsp.Pts_FSR = pts_fsr;
  Dsp.Fsr = pts_fsr * kStep;
  for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * kStep;
}

// A HITRAN set of water lines over `span` raw points at 285 K, 0.02 atm of
// air, 0.001 atm of water and a path of 1 m: Doppler and pressure widths of
// a few thousandths of a wavenumber.
void MakeSet(double span) {
  SimFIFreeVXS(S, &Sim, FALSE);
  Sim.HT_Global_Stat[S] = TRUE;
  Sim.FI_LS_IdvWidth_Stat[S] = TRUE;
  Sim.RTemp_Global_Stat[S] = TRUE;
  for (LONG i = 0; i < kLines; i++) SimFIAddDelLineVXS(TRUE, TRUE, S, &Sim, FALSE);
  Sim.FI_Erg_Sz[S] = kLines;
  DReAlloc1Dim(&Sim.FI_HamErg_Vector[S][0], kLines);
  std::vector<double> f(kLines);
  for (double &x : f) x = Dsp.Init_FrqAbs + (Uniform() * 1.02 - 0.01) * span * kStep;
  std::sort(f.begin(), f.end());
  for (LONG i = 0; i < kLines; i++) {
    Sim.FI_Sim_Erg[S][i] = f[i];
    Sim.FI_Sim_Itn[S][i] = (float)(1e-21 * (0.1 + Uniform()));
    Sim.FI_BT_Lbl[S][i] = 'Z';
    Sim.HT_Air_Gamma[S][i] = (float)(0.1 + 0.1 * Uniform());
    Sim.HT_Self_Gamma[S][i] = (float)(0.5 + 0.5 * Uniform());
    Sim.HT_Temp_Gamma[S][i] = 0.7f;
    Sim.HT_Air_Delta[S][i] = -0.005f;
    Sim.HT_Mol_Lbl[S][i] = 11;
    Sim.FI_HamErg_Vector[S][0][i] = 1000.0 * Uniform();
    Sim.FI_Erg_Idx[S][0][i] = i;
  }
  Sim.LS_Nrm_Stat[S] = TRUE;
  Sim.LS_NumLWs_Stat[S] = TRUE;
  Sim.LS_NumLWs[S] = 20;
  Sim.HT_Air_Temp[S] = 285.0;
  Sim.HT_Air_Pres[S] = 0.02;
  Sim.HT_Self_Pres[S] = 0.001;
  Sim.HT_PathLength[S] = 1.0;
  Sim.HT_Tip_Stat[S] = TRUE;
  Sim.HT_TrackBar_Stat[S] = FALSE;
  for (short i = 1; i <= 6; i++) HTTipFunc(1, 296.0, i, &Sim.HT_Tip_QTRef[S][i - 1]);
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
  Axis(1000);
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
  float y = 0.5f;
  for (float &x : data) {
    y += (float)((Uniform() - 0.5) * 0.01);
    x = y;
  }
  BenchChannel(0, data);
  Win.Act_ChnNo = 0;
  const LONG width = BenchPlotColumns(1000);
  Dsp.Pts_Pxl[0] = (double)kPoints / width;
  Axis(1000);
  MakeSet((double)kPoints);
  Sim.Dsp_Stat[S] = 1;
  Sim.Dsp_Assoc_Chn[S] = 0;
  float *ary = nullptr;
  FAlloc1Dim(&ary, width);
  for (LONG i = 0; i < width; i++) ary[i] = data[(size_t)i];
  Dsp.Fl_Pt[0][0] = ary;
  Dsp.Fl_Sz[0][0] = (ULONG)width;
  DisplayViewPoints[0][0] = (ULONG)width;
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
  SimSynthLink.HTSetUp = SimHTSynthSetUp;
  SimSynthLink.HTLine = SimHTSynthLine;
  SimSynthLink.HTFinish = SimHTSynthFinish;
  SynthesisPart(repeats);
  RepaintPart(repeats * 10, folder);
  BenchFolderDone(argc, folder);
  return 0;
}
