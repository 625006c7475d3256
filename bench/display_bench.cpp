// Repaint time of the main plot against drawing the same nine polylines with
// QPainter into a QImage of the plot's size, in the same run.
//
//   bench_display [repeats] [folder]   (default 50 repaints, the temporary folder)
//
// Nine channels of 1,000,000 random-walk samples each are shown on a plot
// 1,000 and 4,000 pixels wide, once from reduced views held in memory and
// once from the raw view (read from the channel files at every repaint). A
// repaint is the main window's whole paint: memory bitmap, background, nine
// channels, cursor cross and the copy to the window. The median of the
// repeats is printed for each case, with the reference and their ratio.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_gui.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/test.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/palette.h"

static const int kChannels = 9;
static const long kPoints = 1000000;

static std::vector<float> RandomWalk(unsigned seed) {
  std::vector<float> v((size_t)kPoints);
  float y = 0.5f;
  for (float &x : v) {
    seed = seed * 1103515245u + 12345u;
    y += ((seed >> 16) % 2001 - 1000) * 1e-4f;
    y = std::min(1.0f, std::max(0.0f, y));
    x = y;
  }
  return v;
}

// Sets the plot about `width` columns wide (the window keeps the width its
// menu, toolbar and status bar need; the width used is printed).
static void PlotWidth(int width) {
  RECT w = {};
  for (int k = 0; k < 4; k++) {
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    if (Win.X_Data_Sz == width) return;
    GetWindowRect(Win.Parent_Hwnd, &w);
    MoveWindow(Win.Parent_Hwnd, 0, 0, (w.right - w.left) + width - (int)Win.X_Data_Sz, 700, TRUE);
    TestPump();
  }
}

// The reference: the nine polylines of the last repaint (their pixel rows)
// drawn by QPainter into an image of the plot's size.
static double ReferenceMs(int repeats, int width, int height) {
  std::vector<QPolygon> lines(kChannels);
  for (int c = 0; c < kChannels; c++) {
    lines[c].resize(width);
    for (int i = 0; i < width; i++) lines[c][i] = QPoint(i, (int)Win.P_DrawAry[c][i]);
  }
  std::vector<double> t;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int c = 0; c < kChannels; c++) {
      p.setPen(QPen(QColor::fromHsv(c * 40, 255, 200), 1));
      p.drawPolyline(lines[c]);
    }
    p.end();
    t.push_back(BenchMs(t0));
  }
  return BenchMedian(t);
}

int main(int argc, char **argv) {
  int repeats = argc > 1 ? atoi(argv[1]) : 50;
  std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / ("vexa_display_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  BenchGuiStart();
  FAlloc1Dim(&Win.PM_DrawAry, 20000);
  FAlloc1Dim(&Win.PM_DrawAry_Sum, 20000);
  for (int c = 0; c < 9; c++) FAlloc1Dim(&Win.P_DrawAry[c], 20000);
  WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
  Dsp.WorkingFileRead_Stat = 1;
  ShellLink.PaintParentWindowPaper = PaintParentWindowPaper;
  std::wstring dir = PlatformFromUtf8(folder.string());
  wcscpy(Dsp.Dir_Path, dir.c_str());

  std::vector<std::vector<float>> data(kChannels);
  for (int c = 0; c < kChannels; c++) {
    data[c] = RandomWalk(17u + 31u * c);
    BenchChannel(c, data[c]);
  }
  WinActiveChannelMake(8);
  printf("%-6s %-8s %12s %14s %8s\n", "width", "view", "repaint ms", "QPainter ms", "ratio");
  for (int width : {1000, 4000}) {
    PlotWidth(width);
    // Reduced view LOW: one view point per column over the whole file.
    for (int c = 0; c < kChannels; c++) {
      std::vector<float> view((size_t)width);
      for (int i = 0; i < width; i++) view[i] = data[c][(size_t)i * kPoints / width];
      float *ary = nullptr;
      FAlloc1Dim(&ary, width);
      std::copy(view.begin(), view.end(), ary);
      if (Dsp.Fl_Pt[0][c] != nullptr) FFree1Dim(&Dsp.Fl_Pt[0][c]);
      Dsp.Fl_Pt[0][c] = ary;
      Dsp.Fl_Sz[0][c] = (ULONG)width;
      DisplayViewPoints[0][c] = (ULONG)width;
    }
    Dsp.Pts_Pxl[0] = (double)kPoints / width;
    for (short view : {(short)0, (short)3}) {
      Win.X_View = view;
      Win.X_Data_Init = 0;
      BenchRepaintMs(3);
      double paint = BenchRepaintMs(repeats);
      double ref = ReferenceMs(repeats, Win.X_Data_Sz, Win.Y_Data_Sz + 1);
      printf("%-6ld %-8s %12.3f %14.3f %8.2f\n", (long)Win.X_Data_Sz, view == 0 ? "reduced" : "raw", paint, ref,
             paint / ref);
    }
  }
  DestroyWindow(Win.Parent_Hwnd);
  std::filesystem::current_path(folder.parent_path());
  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
