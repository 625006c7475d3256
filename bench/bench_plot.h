// The main window of the benchmarks that repaint simulations: the drawing
// buffers, pens and painters in place, and the plot brought to a width.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/shell/palette.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/synthesis.h"

// Uniform numbers in [0, 1) from a fixed seed, so that every run draws the
// same sets and channels.
struct BenchRandom {
  unsigned seed;
  double Uniform() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffffff) / 16777216.0;
  }
  // A random walk from 0.5 in steps below 0.005: a channel with slow drifts.
  void Walk(std::vector<float> &data) {
    float y = 0.5f;
    for (float &x : data) {
      y += (float)((Uniform() - 0.5) * 0.01);
      x = y;
    }
  }
};

// The frequency axis: raw points `step` apart from `init`, pts_fsr of them
// per free spectral range, every view's step from its points per pixel.
inline void BenchAxis(double init, double step, LONG pts_fsr) {
  Dsp.Init_FrqAbs = init;
  Dsp.Pts_FSR = pts_fsr;
  Dsp.Fsr = pts_fsr * step;
  for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * step;
}

// The GUI with the main window painting channels and simulations, the working
// folder `folder`.
inline void BenchPlotStart(const std::filesystem::path &folder) {
  BenchGuiStart();
  FAlloc1Dim(&Win.PM_DrawAry, SIM_DRAW_PTS);
  FAlloc1Dim(&Win.PM_DrawAry_Sum, SIM_DRAW_PTS);
  for (int c = 0; c < 9; c++) FAlloc1Dim(&Win.P_DrawAry[c], SIM_DRAW_PTS);
  WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
  Dsp.WorkingFileRead_Stat = 1;
  ShellLink.PaintParentWindowPaper = PaintParentWindowPaper;
  DisplayLink.SimFIPlot = SimFIPlot;
  std::wstring dir = PlatformFromUtf8(folder.string());
  wcscpy(Dsp.Dir_Path, dir.c_str());
}

// Resizes the main window until its plot is `columns` wide (a few tries);
// returns the width reached.
inline LONG BenchPlotColumns(LONG columns) {
  RECT w = {};
  for (int k = 0; k < 4; k++) {
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    if (Win.X_Data_Sz == columns) break;
    GetWindowRect(Win.Parent_Hwnd, &w);
    MoveWindow(Win.Parent_Hwnd, 0, 0, (w.right - w.left) + (int)columns - (int)Win.X_Data_Sz, 700, TRUE);
    TestPump();
  }
  return Win.X_Data_Sz;
}

// The lowest view of channel c: `width` points, point i taken from
// data[i * span / width] (span = the points the view covers).
inline void BenchLowestView(int c, const std::vector<float> &data, LONG width, LONG span) {
  float *ary = nullptr;
  FAlloc1Dim(&ary, width);
  for (LONG i = 0; i < width; i++) ary[i] = data[(size_t)((double)i * span / width)];
  Dsp.Fl_Pt[0][c] = ary;
  Dsp.Fl_Sz[0][c] = (ULONG)width;
  DisplayViewPoints[0][c] = (ULONG)width;
}

// One repaint case: the view shown and the line labels on or off.
struct BENCHPLOTCASE {
  const char *name;
  short view;
  BOOL labels;
};

// Prints the median repaint time of each case (after `warm` repaints): the
// raw view from raw point raw_init, the others from their start.
inline void BenchRepaintCases(const BENCHPLOTCASE *cases, int n, LONG raw_init, int warm, int repeats) {
  printf("%-44s %12s\n", "view", "repaint ms");
  for (int k = 0; k < n; k++) {
    const BENCHPLOTCASE &c = cases[k];
    Win.X_View = c.view;
    Win.X_Data_Init = c.view == 3 ? raw_init : 0;
    Sim.Lbl_Stat = c.labels;
    BenchRepaintMs(warm);
    printf("%-44s %12.3f\n", c.name, BenchRepaintMs(repeats));
  }
}

// The working folder of a benchmark, made current: argv[2], or a new
// temporary folder "<prefix><pid>" (BenchFolderDone removes it).
inline std::filesystem::path BenchFolder(int argc, char **argv, const char *prefix) {
  std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2])
                                          : std::filesystem::temp_directory_path() /
                                                (std::string(prefix) + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  return folder;
}
inline void BenchFolderDone(int argc, const std::filesystem::path &folder) {
  std::filesystem::current_path(folder.parent_path());
  if (argc <= 2) std::filesystem::remove_all(folder);
}
