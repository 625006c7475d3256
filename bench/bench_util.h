// Small helpers shared by the GUI benchmarks: elapsed milliseconds, the
// median of repeated timings, a message-box handler that prints instead of
// asking, and the start of the GUI with the real main window.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/test.h"
#include "platform/types.h"
#include "platform/window.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"

inline double BenchMs(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double BenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline int BenchPrintBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDOK;
}

// The GUI on the offscreen platform (or a display), boxes printed, and the
// main window shown.
inline void BenchGuiStart(void) {
  TestGuiInit();
  SetMessageBoxHandler(BenchPrintBox);
  ShellGuiHooksInstall();
  InitApplication(PlatformInstance());
  Win.HInstance = PlatformInstance();
  InitInstance(PlatformInstance(), SW_SHOW);
}

// Channel c of the main plot from `data`: written as "chn<c>.bin" into the
// current folder and displayed at scale 1, offset c, in palette colour
// 1 + c % 9.
inline void BenchChannel(int c, const std::vector<float> &data) {
  std::string name = "chn" + std::to_string(c) + ".bin";
  FILE *fp = fopen(name.c_str(), "wb");
  fwrite(data.data(), 4, data.size(), fp);
  fclose(fp);
  std::wstring w = PlatformFromUtf8(name);
  wcscpy(Dsp.TFlnm[c], w.c_str());
  Dsp.Dsp_Stat[c] = 1;
  Dsp.Mult[c] = 1.0;
  Dsp.OffSet[c] = c;
  Dsp.Color_No[c] = (short)(1 + c % 9);
  Dsp.Fl_Sz[3][c] = (ULONG)data.size();
}

// Median time of `repeats` whole repaints of the main window, in ms.
inline double BenchRepaintMs(int repeats) {
  std::vector<double> t;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    t.push_back(BenchMs(t0));
  }
  return BenchMedian(t);
}
