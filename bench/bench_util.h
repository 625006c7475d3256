// Small helpers shared by the GUI benchmarks: elapsed milliseconds, the
// median of repeated timings, a message-box handler that prints instead of
// asking, and the start of the GUI with the real main window.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/msgbox.h"
#include "platform/test.h"
#include "platform/types.h"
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
