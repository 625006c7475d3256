// The main window with the real main-plot painter and the print command, in
// a scratch data folder one level below the scratch folder (the strip chart
// reads its line databases from the folder above), with print dialogs
// answered, raw jobs captured and message boxes recorded. Also a decoder of
// the ESC/P subset the strip chart uses, which turns a raw job into dots and
// texts on the paper.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/test.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/prt.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/palette.h"
#include "vexa/shell/printing.h"
#include "vexa/simfiles/pop_files.h"

class PrintTest : public ::testing::Test {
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
    Start().dsp = Dsp;
    Start().win = Win;
    Start().sim = Sim;
    Start().cnl = Cnl;
    Start().prt = Prt;
  }
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    std::filesystem::create_directory("data");
    std::filesystem::current_path("data");
    Dsp = Start().dsp;
    Win = Start().win;
    Sim = Start().sim;
    Cnl = Start().cnl;
    Prt = Start().prt;
    wcscpy(Dsp.Dir_Path, PlatformFromUtf8(std::filesystem::current_path().string()).c_str());
    wcscpy(Dsp.Date_TStr, L"3-7-2011");
    wcscpy(Dsp.Time_TStr, L"9:05");
    wcscpy(Dsp.Comment_TStr, L"SCAN COMMENT");
    Dsp.Init_FrqAbs = 100.0;
    Dsp.Fsr = 10.0;
    Dsp.Pts_FSR = 10;
    Dsp.Frq_Stp[3] = 1.0;
    Dsp.WorkingFileRead_Stat = 1;
    Dsp.White_Bkg_Stat = 1;
    Dsp.ScrUpdate_Stat = 1;
    Mti.FuncThread_Stat[0] = 1;
    for (short s = 0; s < 9; s++) Sim.Dsp_Stat[s] = 0;
    Cnl.Mks_UPts = 0;
    Win.Marker_Stat[0] = 0;
    DataBaseInfoForget();
    prt_port = -1;
    ShellLink = SHELLLINKDEF{};
    ShellLink.PaintParentWindowPaper = PaintParentWindowPaper;
    ShellLink.PrintMainPlot = PrintMainPlot;
    ShellLink.WinPensBrushes = WinPensBrushes;
    ASSERT_TRUE(InitInstance(PlatformInstance(), SW_SHOW));
    MoveWindow(Win.Parent_Hwnd, 0, 0, 700, 520, TRUE);
    TestPump();
    TestBoxResponderInstall(IDOK, FALSE);
    TestRawJobsCapture(TRUE);
  }
  void TearDown() override {
    TestRawJobsCapture(FALSE);
    TestBoxResponderRemove();
    if (IsWindow(Win.Parent_Hwnd)) DestroyWindow(Win.Parent_Hwnd);
    TestPump();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ShellLink = SHELLLINKDEF{};
    Mti.FuncThread_Stat[0] = 0;
    prt_port = -1;
    dir_.reset();
  }

  static void WriteChannel(const std::string &name, const std::vector<float> &v) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write((const char *)v.data(), (std::streamsize)(v.size() * sizeof(float)));
  }
  // Channel c shows file `name` with the given scale and offset; the
  // displayed list holds the channels shown so far, in this order.
  static void Show(short c, const std::string &name, const std::vector<float> &v, double mult, double offset,
                   BOOL dig = FALSE) {
    WriteChannel(name, v);
    std::wstring w = PlatformFromUtf8(name);
    wcscpy(Dsp.TFlnm[c], w.c_str());
    Dsp.Dsp_Stat[c] = 1;
    Dsp.Dig_Stat[c] = dig;
    Dsp.Mult[c] = mult;
    Dsp.OffSet[c] = offset;
    Dsp.Fl_Sz[3][c] = (ULONG)v.size();
    Win.Act_ChnList[Win.Act_NChns++] = c;
    Win.Act_ChnNo = c;
    Win.X_View = 3;
  }
  static void Paint() {
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    TestPump();
  }
  static std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> t;
    for (auto &b : TestBoxResponderRecords()) t.push_back(b.text);
    return t;
  }
  static bool BoxSeen(const std::wstring &text) {
    for (auto &t : BoxTexts())
      if (t == text) return true;
    return false;
  }

  struct Records {
    DSPDEF dsp;
    WINDEF win;
    SIMDEF sim;
    CNLDEF cnl;
    PRTDEF prt;
  };
  static Records &Start() {
    static Records *r = new Records();
    return *r;
  }
  std::unique_ptr<TempDir> dir_;
};

// The paper as an impact printer in ESC/P puts dots and text on it. Vertical
// positions are in 1/216 inch from where the job began; a bit image puts pin
// p (0 top, bit 7 of a column byte) at y + 3 p.
struct StripPaper {
  struct Image {
    int y;
    BYTE density;
    std::vector<BYTE> cols;
  };
  struct Text {
    int y;
    std::string text;
  };
  std::vector<Image> images;
  std::vector<Text> texts;
  std::set<std::pair<int, int>> dots; // (y, column) of the bands and rulers
  int y = 0;
  bool ok = true; // every byte understood

  static StripPaper Decode(const std::vector<BYTE> &b) {
    StripPaper p;
    int spacing = 36;
    std::string text;
    auto flush = [&] {
      if (!text.empty()) p.texts.push_back({p.y, text});
      text.clear();
    };
    for (size_t i = 0; i < b.size(); i++) {
      BYTE c = b[i];
      if (c == 0x0D) {
        flush();
      } else if (c == 0x0A) {
        flush();
        p.y += spacing;
      } else if (c != 0x1B) {
        text += (char)c;
      } else if (i + 1 >= b.size()) {
        p.ok = false;
      } else {
        flush();
        BYTE cmd = b[++i];
        auto arg = [&](size_t k) -> int { return i + k < b.size() ? b[i + k] : (p.ok = false, 0); };
        switch (cmd) {
          case '@':
            spacing = 36;
            break;
          case '4':
            break;
          case 'U':
          case '!':
            i += 1;
            break;
          case '$':
            i += 2;
            break;
          case 'A':
            spacing = 3 * arg(1);
            i += 1;
            break;
          case 'J':
            p.y += arg(1);
            i += 1;
            break;
          case 'j':
            p.y -= arg(1);
            i += 1;
            break;
          case 'K':
          case 'L':
          case 'Z': {
            int n = arg(1) | (arg(2) << 8);
            i += 2;
            Image im{p.y, cmd, {}};
            for (int k = 0; k < n && i + 1 < b.size(); k++) im.cols.push_back(b[++i]);
            if ((int)im.cols.size() != n) p.ok = false;
            for (int col = 0; col < (int)im.cols.size(); col++)
              for (int pin = 0; pin < 8; pin++)
                if (im.cols[(size_t)col] & (0x80 >> pin)) p.dots.insert({im.y + 3 * pin, col});
            p.images.push_back(im);
            break;
          }
          default:
            p.ok = false;
        }
      }
    }
    flush();
    return p;
  }
  bool HasText(const std::string &t) const {
    for (auto &x : texts)
      if (x.text == t) return true;
    return false;
  }
};
