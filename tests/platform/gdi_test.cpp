// Drawing into a window's image and memory bitmaps, checked pixel by pixel,
// and the PNG of a painted window.
#include "platform/test.h"
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Paints a plot-like picture: background, a red frame, a dashed green line,
// a blue polyline, text, and a block copied from a memory bitmap.
LRESULT PlotProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ old_bmp = SelectObject(mem, bmp);
  FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old_pen = SelectObject(mem, red);
  SelectObject(mem, GetStockObject(NULL_BRUSH));
  Rectangle(mem, 10, 10, 110, 60); // outline at x 10..109, y 10..59
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(mem, blue);
  POINT pts[] = {{20, 100}, {60, 100}, {60, 140}};
  Polyline(mem, pts, 3);
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 160, 0));
  SelectObject(mem, dash);
  MoveToEx(mem, 0, 200, nullptr);
  LineTo(mem, 200, 200);
  SelectObject(mem, old_pen);
  HBRUSH fill = CreateSolidBrush(RGB(255, 255, 0));
  RECT box{150, 20, 170, 40};
  FillRect(mem, &box, fill);
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  TextOut(mem, 120, 100, L"CHN 1", 5);
  BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old_bmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(dash);
  DeleteObject(fill);
  EndPaint(hwnd, &ps);
  return 0;
}

class GdiTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestGuiInit();
    WNDCLASS wc{};
    wc.lpfnWndProc = PlotProc;
    wc.lpszClassName = L"PLOT";
    RegisterClass(&wc);
    hwnd = CreateWindow(L"PLOT", L"PLOT", WS_OVERLAPPEDWINDOW, 0, 0, 300, 260, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    TestPump();
  }
  void TearDown() override {
    DestroyWindow(hwnd);
    UnregisterClass(L"PLOT", nullptr);
  }
  HWND hwnd = nullptr;
};

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

} // namespace

TEST_F(GdiTest, PngOfAPaintedWindowHasThePixelsDrawn) {
  std::wstring folder = TestMakeTempFolder();
  std::wstring png = folder + L"\\plot.png";
  ASSERT_TRUE(TestSaveWindowPng(hwnd, png));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(png, &w, &h, &px));
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(w, client.right);
  EXPECT_EQ(h, client.bottom);
  auto at = [&](int x, int y) {
    uint32_t p = px[(size_t)y * w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  struct Case {
    int x, y;
    COLORREF c;
    const char *what;
  } cases[] = {
      {10, 10, kRed, "frame corner"},        {109, 59, kRed, "frame includes right-1, bottom-1"},
      {110, 30, kWhite, "frame excludes right"}, {60, 30, kWhite, "null brush leaves the inside"},
      {20, 100, kBlue, "polyline start"},    {60, 120, kBlue, "polyline second leg"},
      {60, 140, kWhite, "polyline end point excluded"}, {150, 20, kYellow, "fill"},
      {169, 39, kYellow, "fill last pixel"}, {170, 40, kWhite, "fill excludes right/bottom"},
      {2, 2, kWhite, "background"},
  };
  for (const Case &c : cases) EXPECT_EQ(at(c.x, c.y), c.c) << c.what;
  // The dashed line has gaps; the solid runs are green.
  int on = 0, off = 0;
  for (int x = 0; x < 200; ++x) (at(x, 200) == RGB(0, 160, 0) ? on : off)++;
  EXPECT_GT(on, 100);
  EXPECT_GT(off, 20);
  // Some text pixels are dark.
  int dark = 0;
  for (int y = 100; y < 120; ++y)
    for (int x = 120; x < 170; ++x)
      if (GetRValue(at(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10);
  EXPECT_EQ(TestWindowPixel(hwnd, 10, 10), kRed);
  TestRemoveFolder(folder);
}

TEST_F(GdiTest, XorCursorDrawnTwiceLeavesTheImageAsItWas) {
  COLORREF before[4] = {TestWindowPixel(hwnd, 10, 10), TestWindowPixel(hwnd, 60, 120), TestWindowPixel(hwnd, 5, 5),
                        TestWindowPixel(hwnd, 100, 100)};
  for (int pass = 0; pass < 2; ++pass) {
    HDC dc = GetDC(hwnd);
    int old = SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ prev = SelectObject(dc, pen);
    MoveToEx(dc, 0, 120, nullptr);
    LineTo(dc, 200, 120);
    MoveToEx(dc, 60, 0, nullptr);
    LineTo(dc, 60, 200);
    SelectObject(dc, prev);
    DeleteObject(pen);
    SetROP2(dc, old);
    ReleaseDC(hwnd, dc);
    if (pass == 0) {
      EXPECT_EQ(TestWindowPixel(hwnd, 5, 120), RGB(0, 0, 0)) << "white XOR white";
      EXPECT_EQ(TestWindowPixel(hwnd, 60, 130), RGB(255, 255, 0)) << "blue XOR white";
    }
  }
  EXPECT_EQ(TestWindowPixel(hwnd, 10, 10), before[0]);
  EXPECT_EQ(TestWindowPixel(hwnd, 60, 120), before[1]) << "the crossing point is drawn twice per pass";
  EXPECT_EQ(TestWindowPixel(hwnd, 5, 5), before[2]);
  EXPECT_EQ(TestWindowPixel(hwnd, 5, 120), kWhite);
}

TEST(Gdi, ObjectsStockAndSelection) {
  TestGuiInit();
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(mem, 8, 4);
  BITMAP info{};
  ASSERT_EQ(GetObject(bmp, sizeof info, &info), (int)sizeof info);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 4);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_NE(old, nullptr);
  EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
  EXPECT_EQ(SetPixel(mem, 3, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 3, 2), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 8, 0), CLR_INVALID);
  std::wstring folder = TestMakeTempFolder();
  ASSERT_TRUE(PlatformSaveDcPng(mem, (folder + L"/dc.png").c_str()));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(folder + L"/dc.png", &w, &h, &px));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(px[2 * 8 + 3] & 0xFFFFFFu, 0x010203u);
  TestRemoveFolder(folder);
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, L"Courier New");
  HGDIOBJ old_font = SelectObject(mem, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(mem, &tm));
  EXPECT_GE(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  SIZE one, ten;
  GetTextExtentPoint32(mem, L"W", 1, &one);
  GetTextExtentPoint32(mem, L"WWWWWiiiii", 10, &ten);
  EXPECT_EQ(ten.cx, 10 * one.cx) << "a fixed-pitch font";
  SelectObject(mem, old_font);
  EXPECT_TRUE(DeleteObject(font));
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteDC(mem));
}

TEST_F(GdiTest, WorkerDrawingOnTheWindowRunsOnTheGuiThread) {
  static HWND target;
  target = hwnd;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    HDC dc = GetDC(target);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT r{200, 150, 220, 170};
    FillRect(dc, &r, green);
    DeleteObject(green);
    ReleaseDC(target, dc);
    return 0;
  }, nullptr, 0, nullptr);
  // The GUI thread waits for the worker and serves its drawing meanwhile.
  ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_EQ(TestWindowPixel(hwnd, 210, 160), RGB(0, 200, 0));
  EXPECT_EQ(TestWindowPixel(hwnd, 220, 160), kWhite);
}
