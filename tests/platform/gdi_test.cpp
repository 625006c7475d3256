// Drawing into a window's image and memory bitmaps, checked pixel by pixel,
// and the PNG of a painted window.
#include "platform/test.h"
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Paints a plot-like picture: background, a red frame, a dashed green line,
// a blue polyline, text, and a block copied from a memory bitmap.
LRESULT PlotProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only WM_PAINT draws here; every other message goes to default handling.
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  // Everything is drawn into a memory bitmap the size of the client area, then copied to the
  // window in one BitBlt near the end.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ old_bmp = SelectObject(mem, bmp);
  FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old_pen = SelectObject(mem, red);
  // The null brush leaves the rectangle's inside unfilled, which the test checks as white at
  // (60,30).
  SelectObject(mem, GetStockObject(NULL_BRUSH));
  Rectangle(mem, 10, 10, 110, 60); // outline at x 10..109, y 10..59
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(mem, blue);
  // Two legs are drawn: (20,100) to (60,100), then (60,100) to (60,140). The last point itself is
  // left out, as the test checks.
  POINT pts[] = {{20, 100}, {60, 100}, {60, 140}};
  Polyline(mem, pts, 3);
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 160, 0));
  SelectObject(mem, dash);
  MoveToEx(mem, 0, 200, nullptr);
  LineTo(mem, 200, 200);
  // The original pen is put back before the created pens are deleted, because GDI will not delete
  // an object still selected into a DC.
  SelectObject(mem, old_pen);
  HBRUSH fill = CreateSolidBrush(RGB(255, 255, 0));
  // FillRect excludes the right and bottom edges, so yellow covers x 150..169 and y 20..39.
  RECT box{150, 20, 170, 40};
  FillRect(mem, &box, fill);
  SetTextColor(mem, RGB(0, 0, 0));
  // TRANSPARENT keeps the background pixels between the glyph strokes.
  SetBkMode(mem, TRANSPARENT);
  TextOut(mem, 120, 100, L"CHN 1", 5);
  BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
  // The bitmap is deselected before deletion, for the same reason as the pens.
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
    // The pump lets the window handle its WM_PAINT before any test reads pixels.
    TestPump();
  }
  void TearDown() override {
    // The window is destroyed before its class is unregistered, since a class cannot be
    // unregistered while windows of it still exist.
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
    // Pixels are stored row by row. Red sits in bits 16..23, green in 8..15 and blue in 0..7, so
    // 0x00FF0000 becomes RGB(255,0,0).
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
  // Counts green and non-green pixels along row 200 for x 0..199. Both counts must be large, which
  // shows solid runs and gaps.
  for (int x = 0; x < 200; ++x) (at(x, 200) == RGB(0, 160, 0) ? on : off)++;
  EXPECT_GT(on, 100);
  EXPECT_GT(off, 20);
  // Some text pixels are dark.
  int dark = 0;
  // Scans x 120..169 and y 100..119 for pixels with red below 128. The white background never
  // qualifies.
  for (int y = 100; y < 120; ++y)
    for (int x = 120; x < 170; ++x)
      if (GetRValue(at(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10);
  // The live window pixel must agree with the saved PNG.
  EXPECT_EQ(TestWindowPixel(hwnd, 10, 10), kRed);
  TestRemoveFolder(folder);
}

TEST_F(GdiTest, XorCursorDrawnTwiceLeavesTheImageAsItWas) {
  COLORREF before[4] = {TestWindowPixel(hwnd, 10, 10), TestWindowPixel(hwnd, 60, 120), TestWindowPixel(hwnd, 5, 5),
                        TestWindowPixel(hwnd, 100, 100)};
  for (int pass = 0; pass < 2; ++pass) {
    HDC dc = GetDC(hwnd);
    // R2_XORPEN with a white pen inverts each pixel it touches, so the second pass restores what
    // the first one changed.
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
      // Blue (0,0,255) XOR white (255,255,255) gives yellow (255,255,0).
      EXPECT_EQ(TestWindowPixel(hwnd, 60, 130), RGB(255, 255, 0)) << "blue XOR white";
    }
  }
  EXPECT_EQ(TestWindowPixel(hwnd, 10, 10), before[0]);
  // (60,120) lies on both XOR lines and on the blue leg, so it still reads its original blue.
  EXPECT_EQ(TestWindowPixel(hwnd, 60, 120), before[1]) << "the crossing point is drawn twice per pass";
  EXPECT_EQ(TestWindowPixel(hwnd, 5, 5), before[2]);
  // (5,120) turned black after the first pass and must be white again after the second.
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
  // The bitmap is still selected into mem, so DeleteObject must refuse it.
  EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
  EXPECT_EQ(SetPixel(mem, 3, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 3, 2), RGB(1, 2, 3));
  // x 8 is one past the 8-pixel width, so GetPixel reports CLR_INVALID.
  EXPECT_EQ(GetPixel(mem, 8, 0), CLR_INVALID);
  std::wstring folder = TestMakeTempFolder();
  ASSERT_TRUE(PlatformSaveDcPng(mem, (folder + L"/dc.png").c_str()));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(folder + L"/dc.png", &w, &h, &px));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  // Index 2*8+3 is row 2, column 3. Its low 24 bits hold red, green and blue in that order, giving
  // 0x010203.
  EXPECT_EQ(px[2 * 8 + 3] & 0xFFFFFFu, 0x010203u);
  TestRemoveFolder(folder);
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  // A negative height asks for a character height of 20 without internal leading, so tmHeight can
  // only be 20 or more.
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, L"Courier New");
  HGDIOBJ old_font = SelectObject(mem, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(mem, &tm));
  EXPECT_GE(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  SIZE one, ten;
  GetTextExtentPoint32(mem, L"W", 1, &one);
  GetTextExtentPoint32(mem, L"WWWWWiiiii", 10, &ten);
  // In a fixed-pitch font "W" and "i" advance alike, so ten letters measure ten times one.
  EXPECT_EQ(ten.cx, 10 * one.cx) << "a fixed-pitch font";
  SelectObject(mem, old_font);
  EXPECT_TRUE(DeleteObject(font));
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteDC(mem));
}

TEST_F(GdiTest, WorkerDrawingOnTheWindowRunsOnTheGuiThread) {
  // Static, so the captureless lambda can reach the window after it is converted to a thread
  // function.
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
  // The worker filled x 200..219, so x 210 is green and x 220 stays white.
  EXPECT_EQ(TestWindowPixel(hwnd, 210, 160), RGB(0, 200, 0));
  EXPECT_EQ(TestWindowPixel(hwnd, 220, 160), kWhite);
}

namespace {

// One kind of label: drawn at many places, some cut by the image's edge or
// by a clip rectangle.
struct LabelCase {
  const wchar_t *text;
  int font; // index into the fonts of DrawLabels
  COLORREF color;
  // TRANSPARENT or OPAQUE; bk_color matters only for OPAQUE.
  int bk_mode;
  COLORREF bk_color;
  UINT align;
};

// The last entry repeats "a" in another font, so a layout kept for one font must not be reused for
// the other.
const LabelCase kLabels[] = {
    {L"a", 0, RGB(200, 30, 30), TRANSPARENT, 0, TA_LEFT | TA_TOP},
    {L"b", 0, RGB(20, 90, 220), TRANSPARENT, 0, TA_CENTER | TA_TOP},
    {L"R", 1, RGB(0, 0, 0), OPAQUE, RGB(255, 255, 160), TA_LEFT | TA_TOP},
    {L"J", 2, RGB(0, 140, 0), TRANSPARENT, 0, TA_CENTER | TA_BASELINE},
    {L"AV Wa", 2, RGB(90, 0, 120), OPAQUE, RGB(230, 230, 255), TA_RIGHT | TA_BOTTOM},
    {L"fi 12.5e-3", 3, RGB(255, 255, 255), TRANSPARENT, 0, TA_LEFT | TA_BASELINE},
    {L" x ", 1, RGB(10, 10, 10), OPAQUE, RGB(120, 200, 120), TA_CENTER | TA_BOTTOM},
    {L"\u00e9\u00df\u00c5", 3, RGB(180, 120, 0), TRANSPARENT, 0, TA_LEFT | TA_TOP},
    {L"\u0416", 0, RGB(0, 0, 255), TRANSPARENT, 0, TA_LEFT | TA_TOP},
    {L"a", 3, RGB(200, 30, 30), TRANSPARENT, 0, TA_LEFT | TA_TOP}, // the same letter, another font
};

// Draws every label at many places over a striped background (so that the
// glyphs' edges blend with different colours), then reads the pixels back.
std::vector<COLORREF> DrawLabels(HDC dc, int width, int height, bool labels) {
  const COLORREF stripes[] = {RGB(255, 255, 255), RGB(40, 40, 40), RGB(250, 180, 60), RGB(70, 160, 230)};
  // Stripes are 7 rows tall and cycle through four colours by (y/7)%4. For example, y 21 gives
  // index 3, the light blue.
  for (int y = 0; y < height; y += 7) {
    HBRUSH b = CreateSolidBrush(stripes[(y / 7) % 4]);
    RECT r{0, y, width, y + 7};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HFONT made[] = {CreateFont(-20, 0, 0, 0, FW_NORMAL, TRUE, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_ROMAN, L"Serif"),
                  CreateFont(-9, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, L"Sans Serif")};
  const HGDIOBJ fonts[] = {GetStockObject(SYSTEM_FONT), GetStockObject(ANSI_FIXED_FONT), made[0], made[1]};
  HGDIOBJ old_font = SelectObject(dc, fonts[0]);
  // With labels false only the background is drawn, giving the blank image. The third pass draws
  // clipped.
  for (int pass = 0; labels && pass < 3; ++pass) {
    if (pass == 2) IntersectClipRect(dc, 25, 15, width - 30, height - 20);
    for (int k = 0; k < 40; ++k) {
      // The label index is (k+pass) modulo the ten labels, so each pass starts at a different
      // label.
      const LabelCase &c = kLabels[(k + pass) % std::size(kLabels)];
      SelectObject(dc, fonts[c.font]);
      SetTextColor(dc, c.color);
      SetBkMode(dc, c.bk_mode);
      SetBkColor(dc, c.bk_color);
      SetTextAlign(dc, c.align);
      // Spread over the image and a little beyond each edge.
      const int x = (k * 37 + pass * 11) % (width + 20) - 10, y = (k * 23 + pass * 5) % (height + 16) - 8;
      EXPECT_TRUE(TextOut(dc, x, y, c.text, (int)wcslen(c.text)));
    }
  }
  // The clip, alignment and font are reset so the next call starts from the same DC state.
  // Otherwise the clip from the third pass would limit the next background.
  SelectClipRgn(dc, nullptr);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SelectObject(dc, old_font);
  for (HFONT f : made) DeleteObject(f);
  std::vector<COLORREF> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(GetPixel(dc, x, y));
  return px;
}

// The pixels that differ between two drawings, as "x,y" for the failure text.
std::string Differences(const std::vector<COLORREF> &a, const std::vector<COLORREF> &b, int width) {
  std::string out;
  // Output stops once the text passes 200 characters. Index i maps to x = i % width and y = i /
  // width.
  for (size_t i = 0; i < a.size() && out.size() < 200; ++i)
    if (a[i] != b[i]) out += std::to_string(i % width) + "," + std::to_string(i / width) + " ";
  return out;
}

} // namespace

// TextOut keeps the layout of the texts it draws and draws them again (single
// letters blended from their kept coverage, glyphs that overlap one another
// from their kept glyph runs): the pixels must be those of laying every text
// out anew, on a memory bitmap and on a window's image, in both background
// modes, cut at the edges and by a clip rectangle.
TEST_F(GdiTest, KeptTextLayoutsDrawTheSamePixelsAsFreshOnes) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(mem, 220, 120);
  HGDIOBJ old_bmp = SelectObject(mem, bmp);
  HDC window = GetDC(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const struct {
    const char *name;
    HDC dc;
    int width, height;
  } surfaces[] = {{"memory bitmap", mem, 220, 120}, {"window", window, client.right, client.bottom}};
  for (const auto &s : surfaces) {
    SCOPED_TRACE(s.name);
    // Every call repaints the stripes, so all four images start from the same background.
    const std::vector<COLORREF> blank = DrawLabels(s.dc, s.width, s.height, false);
    // With keeping off, fresh is the reference. kept is drawn while layouts are first stored, and
    // again is drawn when every layout is already stored.
    TestTextLayoutCache(FALSE);
    const std::vector<COLORREF> fresh = DrawLabels(s.dc, s.width, s.height, true);
    TestTextLayoutCache(TRUE);
    const std::vector<COLORREF> kept = DrawLabels(s.dc, s.width, s.height, true);
    const std::vector<COLORREF> again = DrawLabels(s.dc, s.width, s.height, true); // every layout kept from the start
    size_t drawn = 0;
    for (size_t i = 0; i < blank.size(); ++i) drawn += blank[i] != fresh[i];
    // More than one pixel in 50 must change, so matching images cannot come from labels that drew
    // nothing.
    EXPECT_GT(drawn, blank.size() / 50) << "the labels cover part of the image";
    EXPECT_EQ(kept, fresh) << Differences(kept, fresh, s.width);
    EXPECT_EQ(again, fresh) << Differences(again, fresh, s.width);
  }
  ReleaseDC(hwnd, window);
  // The bitmap is deselected before deletion.
  SelectObject(mem, old_bmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}
