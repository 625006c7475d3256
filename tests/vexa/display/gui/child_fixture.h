// Child plot windows on the offscreen platform, owned by the real main
// window of the main-plot fixture, in its scratch working folder: the records
// start from one snapshot for every test, and stand-ins fill the synthesis and
// cavity-mode links with known curves.
#pragma once

#include <algorithm>
#include <cstdarg>

#include "plot_fixture.h"
#include "vexa/display/child_view.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/records/aom.h"
#include "vexa/records/ga.h"
#include "vexa/records/rdf.h"

// A formatted wide text, as the status texts are written.
inline std::wstring Format(const wchar_t *fmt, ...) {
  wchar_t buf[400];
  va_list ap;
  va_start(ap, fmt);
  vswprintf(buf, 400, fmt, ap);
  va_end(ap);
  return buf;
}

// The stand-in synthesis of a sequence fit: model value k = a + b k.
struct StandInModel {
  double a = 0.0, b = 0.0;
};
inline StandInModel &Model() {
  static StandInModel m;
  return m;
}
inline int &ModelCalls() {
  static int calls = 0;
  return calls;
}
inline BOOL StandInFitModel(HDC, short, short, short, LONG, LONG, BOOL, short, short) {
  ModelCalls()++;
  for (LONG k = 0; k < CHILD_DRAW_PTS; k++) Win.PM_DrawAry[k] = (float)(Model().a + Model().b * k);
  return TRUE;
}
// The stand-in cavity modes: carrier on row 30, sidebands on rows 60 and 90.
inline BOOL StandInCavityModeCalc(HDC, LONG) {
  for (LONG k = 0; k < CHILD_DRAW_PTS; k++) {
    Win.CM_DrawAry1[k] = 30.0f;
    Win.CM_DrawAry2[k] = 60.0f;
    Win.CM_DrawAry3[k] = 90.0f;
  }
  return TRUE;
}

// A stand-in modeless dialog: counts the WM_INITDIALOG it is sent.
inline int &InitDialogCount() {
  static int n = 0;
  return n;
}
inline LRESULT RecorderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) InitDialogCount()++;
  return DefWindowProc(h, m, w, l);
}

class ChildTest : public PlotTest {
 protected:
  static void SetUpTestSuite() {
    static bool once = false;
    if (once) return;
    once = true;
    PlotTest::SetUpTestSuite();
    for (float **a : {&Win.CM_DrawAry1, &Win.CM_DrawAry2, &Win.CM_DrawAry3}) ASSERT_EQ(FAlloc1Dim(a, CHILD_DRAW_PTS), 1);
    InitializeCriticalSection(&Win.ChildRead_lpCritSect);
    Snapshot().win = Win;
    Snap().exp = Exp;
    Snap().lsf = Lsf;
    Snap().rdf = Rdf;
    Snap().ga0 = Ga[0];
    Snap().aom = Aom;
  }
  void SetUp() override {
    PlotTest::SetUp();
    Exp = Snap().exp;
    Lsf = Snap().lsf;
    Rdf = Snap().rdf;
    Ga[0] = Snap().ga0;
    Aom = Snap().aom;
    for (int c = 0; c < 10; c++) Dsp.Color_No[c] = 1;  // channels blue
    ShellLink.ChildWindowOpenClose = ChildWindowOpenClose;
    DisplayLink.SimFIPlot = StandInFitModel;
    DisplayLink.CavityModeCalc = StandInCavityModeCalc;
    Model() = StandInModel{};
    ModelCalls() = 0;
    InitDialogCount() = 0;
  }
  void TearDown() override {
    for (short s = 0; s < 10; s++)
      for (short t = 0; t < 3; t++)
        if (Win.Child_Stat[s][t]) Win.Child_Stat[s][t] = ChildWindowOpenClose(FALSE, s, t);
    for (HWND h : recorders_)
      if (IsWindow(h)) DestroyWindow(h);
    recorders_.clear();
    for (short s = 0; s < 10; s++)
      for (short t = 0; t < 3; t++)
        for (double **a : {&Cnl.X_Draw_DAry[s][t], &Cnl.Y_Draw_DAry1[s][t], &Cnl.Y_Draw_DAry2[s][t],
                           &Cnl.Y_Draw_DAry3[s][t], &Cnl.Y_Draw_DAry4[s][t]})
          DFree1Dim(a);
    FFree1Dim(&Cnv.Tmp_PLM_FPt[0]);
    PlotTest::TearDown();
  }

  // Opens window [s][t] at the default place and size.
  static HWND Open(short s, short t) {
    Win.Child_Stat[s][t] = ChildWindowOpenClose(TRUE, s, t);
    TestPump();
    EXPECT_TRUE(Win.Child_Stat[s][t]);
    return Win.Child_Hwnd[s][t];
  }
  static void Paint(short s, short t) {
    InvalidateRect(Win.Child_Hwnd[s][t], nullptr, TRUE);
    UpdateWindow(Win.Child_Hwnd[s][t]);
    TestPump();
  }
  static void Command(short s, short t, int id) {
    SendMessage(Win.Child_Hwnd[s][t], WM_COMMAND, MAKEWPARAM(id, 0), 0);
    TestPump();
  }
  static void Click(short s, short t, int id) {
    TestClick(Win.Child_Hwnd[s][t], id);
    TestPump();
  }
  // A stand-in dialog window that counts its refreshes.
  HWND Recorder() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = PlatformInstance();
    wc.lpszClassName = L"CHILD TEST RECORDER";
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, L"CHILD TEST RECORDER", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            PlatformInstance(), nullptr);
    recorders_.push_back(h);
    return h;
  }
  // Window [s][t] shows a binary series of the values v, with its range.
  void Binary(short s, short t, short type, const std::vector<double> &v) {
    Cnl.C_Child_BinDsp_Stat[s][t] = 1;
    Cnl.C_Child_DataUpd_Stat[s][t] = 0;
    Cnl.C_Child_Data_Type[s][t] = type;
    Cnl.C_Tot_UPts[s][t] = (ULONG)v.size();
    // Made by the typed allocator, in place of what the slot held: the
    // program reallocates and frees it.
    double *&d = type == 3 || type == 5 ? Cnl.Y_Draw_DAry4[s][t] : Cnl.Y_Draw_DAry1[s][t];
    DReAlloc1Dim(&d, v.empty() ? 1 : (LONG)v.size());
    std::copy(v.begin(), v.end(), d);
    double lo = v.empty() ? 0.0 : v[0], hi = lo;
    for (double x : v) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    Cnl.C_Dsp_Y_Min[s][t][0] = lo;
    Cnl.C_Dsp_Y_Max[s][t][0] = hi;
  }
  // Data-area row y as the client row a mouse message carries.
  static int ClientRow(short s, short t, int y) { return y + Win.ChildToolBar_YOffSet[s][t]; }
  static void MouseMove(short s, short t, int x, int y) {
    TestMouseMove(Win.Child_Hwnd[s][t], x, ClientRow(s, t, y));
    TestPump();
  }
  // Pixel at data-area column x, row y.
  static COLORREF Pixel(short s, short t, int x, int y) {
    return TestWindowPixel(Win.Child_Hwnd[s][t], x, Win.ChildToolBar_YOffSet[s][t] + y);
  }
  static std::wstring Status(short s, short t, int part) {
    TCHAR text[1100] = {};
    SendMessage(Win.ChildStatusBar_Hwnd[s][t], SB_GETTEXT, (WPARAM)part, (LPARAM)text);
    return text;
  }
  // The first data-area row of column x (from the top) painted in colour c;
  // -1 when none.
  static int FirstRowOf(short s, short t, int x, COLORREF c) {
    for (int y = 0; y <= Win.Child_Y_Data_Sz[s][t]; y++)
      if (Pixel(s, t, x, y) == c) return y;
    return -1;
  }
  // Row of value v by the value mapping of window [s][t], curve c, as the
  // test computes it.
  static int ValueRow(short s, short t, int c, double v) {
    double r = Cnl.C_Dsp_Y_Max[s][t][c] - Cnl.C_Dsp_Y_Min[s][t][c];
    double my = r == 0.0 ? -4.0 : -(double)Win.Child_Y_Data_Sz[s][t] / r * Cnl.C_Dsp_Y_Mult[s][t];
    return (int)(my * v + Cnl.C_Dsp_Y_Ofs[s][t][c]);
  }
  static void WriteText(const std::string &name, const std::string &text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  // Saves the window as a PNG in the scratch folder (copied to
  // $VEXA_KEEP_PNG when set, to be looked at) and checks it reads back.
  static void SavePng(short s, short t, const std::string &name) {
    ASSERT_TRUE(TestSaveWindowFramePng(Win.Child_Hwnd[s][t], PlatformFromUtf8(name)));
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(TestReadPng(PlatformFromUtf8(name), &w, &h, &px));
    EXPECT_GT(w, 100);
    const char *keep = getenv("VEXA_KEEP_PNG");
    if (keep != nullptr)
      std::filesystem::copy_file(name, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // The records the main-plot fixture does not restore.
  struct ChildRecords {
    EXPDEF exp;
    LSFDEF lsf;
    RDFDEF rdf;
    GADEF ga0;
    AOMDEF aom;
  };
  static ChildRecords &Snap() {
    static ChildRecords *r = new ChildRecords();
    return *r;
  }
  std::vector<HWND> recorders_;
};
