// A working folder for view tests: channel files written as the acquisition
// writes them, the display and window records set to a known page, and the
// status-bar texts and message boxes of a pass collected.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/thread.h"
#include "vexa/display/views.h"
#include "vexa/core/gui_hooks.h"
#include "support/msgbox_recorder.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "support/temp_dir.h"

inline std::vector<std::wstring> &StatusLog() {
  static std::vector<std::wstring> log;
  return log;
}
// Called with every status text; a test may set it to act on one.
inline void (*&StatusSpy())(int, const TCHAR *) {
  static void (*spy)(int, const TCHAR *) = nullptr;
  return spy;
}
inline void RecordStatus(int part, const TCHAR *text) {
  StatusLog().push_back(std::to_wstring(part) + L":" + text);
  if (StatusSpy()) StatusSpy()(part, text);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    std::wstring cwd = PlatformFromUtf8(dir_->Path().string());
    wcscpy(Dsp.Dir_Path, cwd.c_str());
    Dsp.VXOIM_Stat = 1;
    for (int c = 0; c < 10; c++) {
      Dsp.Dsp_Stat[c] = 0;
      Dsp.VxiVxo_Upd_Stat[c] = 0;
      wcscpy(Dsp.TFlnm[c], L"Nothing");
      for (int v = 0; v < 3; v++) {
        FFreeView(v, c);
        Dsp.Fl_Sz[v][c] = 0;
      }
    }
    Dsp.Frq_Stp[3] = 1.0;
    Win.X_Data_Sz = 100;
    WinActiveChannelMake(9);
    Win.X_View = 0;
    Mti.FuncAlive_EHwnd[0] = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Mti.FuncDone_EHwnd[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    StatusLog().clear();
    StatusSpy() = nullptr;
    ShellGui.StatusText = RecordStatus;
  }
  void TearDown() override {
    for (int c = 0; c < 10; c++)
      for (int v = 0; v < 3; v++) FFreeView(v, c);
    CloseHandle(Mti.FuncAlive_EHwnd[0]);
    CloseHandle(Mti.FuncDone_EHwnd[0]);
    Mti.FuncAlive_EHwnd[0] = Mti.FuncDone_EHwnd[0] = nullptr;
    ShellGui.StatusText = nullptr;
    StatusSpy() = nullptr;
    dir_.reset();
  }
  static void FFreeView(int v, int c) {
    free_view(&Dsp.Fl_Pt[v][c]);
    DisplayViewPoints[v][c] = 0;
    DisplayViewRawPoints[v][c] = 0;
  }
  static void free_view(float **p);

  static void WriteChannel(const std::string &name, const std::vector<float> &values) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write((const char *)values.data(), (std::streamsize)(values.size() * sizeof(float)));
  }
  static std::vector<float> ReadFloats(const std::string &name) { return ScratchDir::ReadFloats(name); }
  // Channel c shown and active, marked for rebuild, with the given pages and
  // types.
  static void SetChannel(short c, const wchar_t *name, double p0, double p1, double p2, short t0, short t1, short t2) {
    wcscpy(Dsp.TFlnm[c], name);
    Dsp.Dsp_Stat[c] = 1;
    Dsp.VxiVxo_Upd_Stat[c] = 1;
    WinActiveChannelMake(c);
    Win.X_Pages[0] = p0;
    Win.X_Pages[1] = p1;
    Win.X_Pages[2] = p2;
    Win.View_Type[0][c] = t0;
    Win.View_Type[1][c] = t1;
    Win.View_Type[2][c] = t2;
  }
  // One full pass on this thread, as slot 0 runs it.
  static void RunPass(BOOL type_chg = FALSE, BOOL prep = TRUE) {
    Mti.FuncThread_Stat[0] = 1;
    Win.View_TypeChg_Stat = type_chg;
    Win.View_Prep_Stat = prep;
    DisplayVxiVxoSetup();
  }
  static bool StatusSeen(const std::wstring &text) {
    for (auto &s : StatusLog())
      if (s.find(text) != std::wstring::npos) return true;
    return false;
  }
  std::unique_ptr<TempDir> dir_;
};

#include "vexa/core/typed_arrays.h"
inline void ViewTest::free_view(float **p) { FFree1Dim(p); }
