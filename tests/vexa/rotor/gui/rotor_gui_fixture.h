// Shared set-up of the rotor dialog tests: the GUI and resources once, a red
// brush as colour of set A, and a PNG of a window checked for the colour bar.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/test.h"
#include "support/dialog_test_util.h"
#include "vexa/records/sim.h"
#include "vexa/resources/resources.h"
#include "vexa/simfiles/vxs_file.h"
#include "platform/thread.h"

inline void RotorGuiInit() {
  static bool done = false;
  if (done) return;
  done = true;
  TestGuiInit();
  VexaRegisterResources();
  InitializeCriticalSection(&SimRead_lpCritSect);
  Sim.Color_No[0] = 1;
  Sim.Brush_Colors[1] = CreateSolidBrush(RGB(255, 0, 0));
}

// Saves the dialog as <name>.png in the build folder.
inline void RotorSavePng(HWND dlg, const std::string &name) {
  std::wstring path = std::wstring(L"" VEXA_TEST_OUT "/") + std::wstring(name.begin(), name.end()) + L".png";
  EXPECT_TRUE(TestSaveWindowPng(dlg, path));
}

// The colour bar (control 60) is painted in set A's red: the picture of the
// dialog has red across the middle of a row near its bottom. The picture is
// named after the test, since tests of this program run at once.
inline void RotorExpectColourBar(HWND dlg) {
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::wstring path = L"" VEXA_TEST_OUT "/colour_bar_" + std::wstring(test.begin(), test.end()) + L".png";
  ASSERT_TRUE(TestSaveWindowPng(dlg, path));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(path, &w, &h, &px));
  bool red = false;
  for (int y = h - 1; y >= h - 40 && y >= 0 && !red; y--) red = (px[(size_t)y * w + w / 2] & 0xFFFFFFu) == 0xFF0000u;
  EXPECT_TRUE(red);
}

inline std::wstring RotorText(HWND dlg, int id) { return DialogText(dlg, id); }
inline double RotorNumber(HWND dlg, int id) { return wcstod(RotorText(dlg, id).c_str(), nullptr); }
