// The real main window with the display's painter and keys connected, in a
// scratch working folder: channel files are written by the test, the records
// start from one snapshot for every test, and a stand-in synthesis (a known
// profile) fills the simulation link.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/file.h"
#include "platform/test.h"
#include "support/sim_arrays.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/gui/keys.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/mti.h"
#include "vexa/records/prt.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/palette.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"

// The stand-in synthesis: a Gaussian line of amplitude `amp` and 1/e
// half-width `width` raw points at raw position `centre` over a baseline, in
// the units of the set's channel, scaled and offset as the real one does.
struct StandInProfile {
  double amp = 2.0, centre = 500.0, width = 40.0, base = 1.0;
  double At(double p) const { return base + amp * std::exp(-((p - centre) / width) * ((p - centre) / width)); }
};
inline StandInProfile &Profile(short s) {
  static StandInProfile p[9];
  return p[s];
}
inline int &SimPlotCalls() {
  static int calls = 0;
  return calls;
}
inline BOOL StandInSimFIPlot(HDC, short, short s, short view, LONG init, LONG n, BOOL, short, short) {
  SimPlotCalls()++;
  double step = Dsp.Pts_Pxl[view];
  for (LONG k = 0; k < n && k < 20000; k++) {
    double v = Sim.Dsp_Scalar[s] * Profile(s).At(init + k * step);
    if (!Sim.Sum_Stat[s]) v += Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s];
    Win.PM_DrawAry[k] = (float)v;
  }
  return TRUE;
}

class PlotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool once = false;
    if (once) return;
    once = true;
    TestGuiInit();
    ShellGuiHooksInstall();
    ASSERT_NE(InitApplication(PlatformInstance()), 0);
    Win.HInstance = PlatformInstance();
    ASSERT_EQ(FAlloc1Dim(&Win.PM_DrawAry, 20000), 1);
    ASSERT_EQ(FAlloc1Dim(&Win.PM_DrawAry_Sum, 20000), 1);
    for (int c = 0; c < 9; c++) ASSERT_EQ(FAlloc1Dim(&Win.P_DrawAry[c], 20000), 1);
    WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
    Snapshot().dsp = Dsp;
    Snapshot().win = Win;
    Snapshot().sim = Sim;
    Snapshot().cnl = Cnl;
    Snapshot().cnv = Cnv;
  }
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    Dsp = Snapshot().dsp;
    Win = Snapshot().win;
    Sim = Snapshot().sim;
    Cnl = Snapshot().cnl;
    Cnv = Snapshot().cnv;
    TStrCopyW(Dsp.Dir_Path, PlatformFromUtf8(dir_->Path().string()));
    Dsp.WorkingFileRead_Stat = 1;
    Dsp.White_Bkg_Stat = 1;
    Mti.FuncThread_Stat[0] = 0;
    ShellLink = SHELLLINKDEF{};
    ShellLink.PaintParentWindowPaper = PaintParentWindowPaper;
    ShellLink.CaseKeyChar = CaseKeyChar;
    ShellLink.CaseKeyVirtual = CaseKeyVirtual;
    ShellLink.AnalysisProc = AnalysisProc;
    ShellLink.DspScalarOffSetDialog = DspScalarOffSetDialog;
    ShellLink.WinCursorInfoDialog = WinCursorInfoDialog;
    ShellLink.WinPensBrushes = WinPensBrushes;
    DisplayLink = DISPLAYLINKDEF{};
    DisplayLink.SimFIPlot = StandInSimFIPlot;
    for (short s = 0; s < 9; s++) Profile(s) = StandInProfile{};
    SimPlotCalls() = 0;
    ASSERT_TRUE(InitInstance(PlatformInstance(), SW_SHOW));
    MoveWindow(Win.Parent_Hwnd, 0, 0, kWidth, kHeight, TRUE);
    TestPump();
    TestBoxResponderInstall(IDOK, FALSE);
  }
  void TearDown() override {
    TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
    TestBoxResponderRemove();
    for (HWND *h : {&Dsp.SO_TrackBar_Hwnd, &Win.CursorInfo_Hwnd})
      if (*h != nullptr && IsWindow(*h)) DestroyWindow(*h);
    if (IsWindow(Win.Parent_Hwnd)) DestroyWindow(Win.Parent_Hwnd);
    TestPump();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The next test starts from the snapshot again: nothing of this one's sets may stay.
    for (short s = 0; s < 9; s++) TestSimFreeSet(s);
    for (int c = 0; c < 9; c++)
      for (int v = 0; v < 3; v++) {
        if (Dsp.Fl_Pt[v][c] != nullptr) FFree1Dim(&Dsp.Fl_Pt[v][c]);
        DisplayViewPoints[v][c] = 0;
      }
    ShellLink = SHELLLINKDEF{};
    DisplayLink = DISPLAYLINKDEF{};
    FilePickerLink = FILEPICKERLINKDEF{};
    dir_.reset();
  }

  static constexpr int kWidth = 700, kHeight = 520;

  static void TStrCopyW(TCHAR *dst, const std::wstring &src) { wcscpy(dst, src.c_str()); }

  static void WriteChannel(const std::string &name, const std::vector<float> &v) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (float f : v) {
      uint32_t u;
      memcpy(&u, &f, 4);
      unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                            (unsigned char)(u >> 24)};
      out.write((const char *)b, 4);
    }
  }
  static std::vector<float> ReadFloats(const std::string &name) {
    std::vector<unsigned char> b = TempDir::ReadBytes(name);
    std::vector<float> v(b.size() / 4);
    for (size_t i = 0; i < v.size(); i++) {
      uint32_t u = b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16) | ((uint32_t)b[4 * i + 3] << 24);
      memcpy(&v[i], &u, 4);
    }
    return v;
  }
  // Channel c shows file `name` (already written) with the given scale and
  // offset and palette entry; the raw view, one raw point per column.
  static void Show(short c, const std::wstring &name, double mult, double offset, short color) {
    TStrCopyW(Dsp.TFlnm[c], name);
    Dsp.Dsp_Stat[c] = 1;
    Dsp.Mult[c] = mult;
    Dsp.OffSet[c] = offset;
    Dsp.Color_No[c] = color;
    Dsp.Fl_Sz[3][c] = GetFileStat(-1, Dsp.TFlnm[c]);
    WinActiveChannelMake(c);
    Win.X_View = 3;
  }
  static void Paint() {
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    TestPump();
  }
  // The window pixel at plot column x, plot row y.
  static COLORREF Pixel(int x, int y) { return TestWindowPixel(Win.Parent_Hwnd, x, Win.ToolBar_YOffSet + y); }
  static COLORREF DspColor(int k) { return PaletteColor(Dsp.RGB[k]); }
  static COLORREF SimColor(int k) { return PaletteColor(Sim.RGB[k]); }
  static COLORREF Background() { return DspColor(Win.BKGFillBrush_Color_No); }
  static COLORREF Border() { return DspColor(Win.BRDLinePen_Color_No); }
  static std::wstring StatusText(int part) {
    TCHAR text[600] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, (WPARAM)part, (LPARAM)text);
    return text;
  }
  // The text of the last part as a whole: the part's tool tip when the bar
  // shows a notice shortened to its room.
  static std::wstring NoticeText() {
    TCHAR tip[2000] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETTIPTEXT, MAKEWPARAM(3, 2000), (LPARAM)tip);
    return tip[0] != 0 ? std::wstring(tip) : StatusText(3);
  }
  // Row of value v of channel c by the mapping, as the test computes it.
  static int RowOf(short c, double v) {
    double d = Dsp.Dig_Stat[c] ? 1.0 : 10.0;
    double r = Win.Y_Scr_Bot - Win.Y_Data_Sz * Dsp.Mult[c] * (v + Dsp.OffSet[c]) / d;
    return (int)std::trunc(r);
  }
  // Channel c shows file `name` and is active; set 0, with one line at `f`,
  // lies on it with its residual dialog asking for both moments, averaged
  // or not.
  static void ResidualOn(short c, const std::wstring &name, double f, BOOL ave) {
    Show(c, name, 1.0, 0.0, 2);
    MakeSet(0, {f});
    Sim.Dsp_Stat[0] = 1;
    Sim.Dsp_Assoc_Chn[0] = c;
    Sim.Res_Stat[0] = Sim.Res_1Mom_Stat[0] = Sim.Res_2Mom_Stat[0] = 1;
    Sim.Res_1MomAve_Stat[0] = Sim.Res_2MomAve_Stat[0] = ave;
  }
  // A set of n lines at frequencies f[i] (calculated) with unit intensities.
  static void MakeSet(short s, const std::vector<double> &f) {
    for (size_t i = 0; i < f.size(); i++) {
      ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE));
      Sim.FI_Sim_Erg[s][Sim.FI_Lines[s] - 1] = f[i];
      Sim.FI_Sim_Itn[s][Sim.FI_Lines[s] - 1] = 1.0f;
    }
  }

  struct Records {
    DSPDEF dsp;
    WINDEF win;
    SIMDEF sim;
    CNLDEF cnl;
    CNVDEF cnv;
  };
  static Records &Snapshot() {
    static Records *r = new Records();
    return *r;
  }
  std::unique_ptr<TempDir> dir_;
};
