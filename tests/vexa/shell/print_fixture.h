// The main window of the plot tests with the print command, in a scratch
// data folder one level below the scratch folder (the strip chart reads its
// line databases from the folder above), raw jobs captured. Also a decoder of
// the ESC/P subset the strip chart uses, which turns a raw job into dots and
// texts on the paper.
#pragma once

#include <unistd.h>

#include <set>

#include "platform/msgbox.h"
#include "tests/vexa/display/gui/plot_fixture.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/printing.h"
#include "vexa/simfiles/pop_files.h"

class PrintTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    static const PRTDEF *const prt_start = new PRTDEF(Prt);
    Prt = *prt_start;
    std::filesystem::create_directory("data");
    std::filesystem::current_path("data");
    TStrCopyW(Dsp.Dir_Path, PlatformFromUtf8(std::filesystem::current_path().string()));
    wcscpy(Dsp.Date_TStr, L"3-7-2011");
    wcscpy(Dsp.Time_TStr, L"9:05");
    wcscpy(Dsp.Comment_TStr, L"SCAN COMMENT");
    Dsp.Init_FrqAbs = 100.0;
    Dsp.Fsr = 10.0;
    Dsp.Pts_FSR = 10;
    Dsp.Frq_Stp[3] = 1.0;
    Dsp.ScrUpdate_Stat = 1;
    for (short s = 0; s < 9; s++) Sim.Dsp_Stat[s] = 0;
    Cnl.Mks_UPts = 0;
    Win.Marker_Stat[0] = 0;
    Win.Act_NChns = 0;
    DataBaseInfoForget();
    prt_port = -1;
    ShellLink.PrintMainPlot = PrintMainPlot;
    TestRawJobsCapture(TRUE);
  }
  void TearDown() override {
    TestRawJobsCapture(FALSE);
    prt_port = -1;
    PlotTest::TearDown();
  }

  // Channel c shows the data `v`, written to file `name`, with the given
  // scale and offset; the displayed list holds the channels shown so far, in
  // this order.
  static void ShowData(short c, const std::string &name, const std::vector<float> &v, double mult, double offset,
                       BOOL dig = FALSE) {
    WriteChannel(name, v);
    TStrCopyW(Dsp.TFlnm[c], PlatformFromUtf8(name));
    Dsp.Dsp_Stat[c] = 1;
    Dsp.Dig_Stat[c] = dig;
    Dsp.Mult[c] = mult;
    Dsp.OffSet[c] = offset;
    Dsp.Fl_Sz[3][c] = (ULONG)v.size();
    Win.Act_ChnList[Win.Act_NChns++] = c;
    WinActiveChannelMake(c);
    Win.X_View = 3;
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
