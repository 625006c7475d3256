// Paint time of a child plot window over a long series against the same
// paint over a short one, in the same run.
//
//   bench_child [repeats]   (default 50 paints per case)
//
// A TIME window 1,000 pixels wide shows a binary series held in memory (the
// time record of a channel, already loaded) of 4,000,000 points from its
// middle at 1 and at 64 points per pixel; the reference is the same window
// over a 10,000-point series at 1 point per pixel. A paint is the window's
// whole paint: memory bitmap, background, frame, the resampled trace, marks,
// the cursor cross and the copy to the window. The median of the repeats is
// printed for each case with its ratio to the reference. For comparison the
// resampling by a cubic spline over all points from the first one shown on
// (the file operations' resampler) is timed once per case as well.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_gui.h"
#include "platform/msgbox.h"
#include "platform/test.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/child_view.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/palette.h"

static std::vector<double> Series(size_t n) {
  std::vector<double> v(n);
  unsigned seed = 12345u;
  double y = 0.0;
  for (double &x : v) {
    seed = seed * 1103515245u + 12345u;
    y += ((seed >> 16) % 2001 - 1000) * 1e-4;
    x = std::sin(1e-3 * (double)(&x - v.data())) + y * 0.1;
  }
  return v;
}

// Window [0][0] shows v from its middle at A points per pixel.
static void Show(std::vector<double> &v, LONG A) {
  Cnl.C_Child_BinDsp_Stat[0][0] = 1;
  Cnl.C_Child_DataUpd_Stat[0][0] = 0;
  Cnl.C_Child_Data_Type[0][0] = 4;
  Cnl.C_Tot_UPts[0][0] = (ULONG)v.size();
  Cnl.Y_Draw_DAry1[0][0] = v.data();
  auto mm = std::minmax_element(v.begin(), v.end());
  Cnl.C_Dsp_Y_Min[0][0][0] = *mm.first;
  Cnl.C_Dsp_Y_Max[0][0][0] = *mm.second;
  Cnl.C_Dsp_Y_Ofs[0][0][0] = 150.0;
  Win.Child_X_Data_Ave[0][0] = A;
  long long I = (long long)v.size() / 2 - 500LL * A;
  Win.Child_X_Data_Init[0][0] = I < 0 ? 0 : (LONG)I;
  Win.Child_Mark_LAry[0][0][0] = Win.Child_X_Data_Init[0][0] + 100 * A;
  Win.Child_Mark_LAry[0][0][1] = Win.Child_X_Data_Init[0][0] + 900 * A;
}

static double PaintMs(int repeats) {
  HWND h = Win.Child_Hwnd[0][0];
  std::vector<double> t;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    t.push_back(BenchMs(t0));
  }
  return BenchMedian(t);
}

// The resampling as the spline resampler does it: every point from the first
// one shown to the end, sampled every A points for the window's columns.
static double SplineMs(std::vector<double> &v, LONG A) {
  LONG I = Win.Child_X_Data_Init[0][0];
  float *out = nullptr;
  FAlloc1Dim(&out, 1000);
  auto t0 = std::chrono::steady_clock::now();
  ResizeFileAry(0, FALSE, nullptr, nullptr, FALSE, (ULONG)(v.size() - I), 1000, 1.0, (double)A, nullptr, v.data() + I,
                &out, 1.0, FALSE);
  double ms = BenchMs(t0);
  FFree1Dim(&out);
  return ms;
}

int main(int argc, char **argv) {
  int repeats = argc > 1 ? atoi(argv[1]) : 50;
  BenchGuiStart();
  for (float **a : {&Win.PM_DrawAry, &Win.CM_DrawAry1, &Win.CM_DrawAry2, &Win.CM_DrawAry3})
    FAlloc1Dim(a, CHILD_DRAW_PTS);
  Dsp.White_Bkg_Stat = 1;
  WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
  Dsp.Color_No[0] = 1;
  // A window whose data area is 1,000 pixels wide (client width 1,001).
  Win.Child_Width[0][0] = 1001;
  Win.Child_Height[0][0] = 320;
  std::vector<double> longer = Series(4000000), shorter = Series(10000);
  Show(shorter, 1);
  Win.Child_Stat[0][0] = ChildWindowOpenClose(TRUE, 0, 0);
  TestPump();
  printf("window %ld x %ld pixels\n", (long)Win.Child_X_Data_Sz[0][0], (long)Win.Child_Y_Data_Sz[0][0]);
  Show(shorter, 1);
  PaintMs(5);
  double ref = PaintMs(repeats);
  printf("%-28s %10s %8s %18s\n", "case", "paint ms", "ratio", "full spline ms");
  printf("%-28s %10.3f %8.2f %18.2f\n", "10,000 points, 1 pt/pxl", ref, 1.0, SplineMs(shorter, 1));
  for (LONG A : {1L, 64L}) {
    Show(longer, A);
    PaintMs(5);
    double paint = PaintMs(repeats);
    char name[64];
    snprintf(name, sizeof name, "4,000,000 points, %ld pt/pxl", (long)A);
    printf("%-28s %10.3f %8.2f %18.2f\n", name, paint, paint / ref, SplineMs(longer, A));
  }
  Cnl.Y_Draw_DAry1[0][0] = nullptr;
  Win.Child_Stat[0][0] = ChildWindowOpenClose(FALSE, 0, 0);
  DestroyWindow(Win.Parent_Hwnd);
  return 0;
}
