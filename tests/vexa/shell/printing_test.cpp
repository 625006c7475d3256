// The print command (92) on an ordinary printer: one page "Vexa PLOT" in a
// PDF file, checked with the poppler tools (page count and title; the
// rendered page shows the frame at 5 %/95 % of the printable width and
// 10 %/90 % of its height and a constant channel on the row of the page
// mapping, and nothing else, no cursor cross). A cancelled dialog prints
// nothing; a page the printer does not take is reported.
#include <cstdlib>

#include "print_fixture.h"
#include "support/run_program.h"

namespace {

std::string Tool(const std::string &name) {
  for (const char *dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  return "";
}

// The value of a "Name:   value" line of pdfinfo's report.
std::string InfoField(const std::string &report, const std::string &name) {
  size_t at = report.find(name + ":");
  if (at == std::string::npos) return "";
  size_t from = report.find_first_not_of(' ', at + name.size() + 1), to = report.find('\n', at);
  return report.substr(from, to - from);
}

class PrintPage : public PrintTest {};

TEST_F(PrintPage, MainPlotBecomesOnePdfPageWithItsFrameAndChannel) {
  std::string pdfinfo = Tool("pdfinfo"), pdftoppm = Tool("pdftoppm");
  ASSERT_FALSE(pdfinfo.empty() || pdftoppm.empty()) << "poppler-utils missing: run scripts/setup.sh";
  ShowData(0, "a.bin", std::vector<float>(1000, 4.0f), 1.0, 0.0);
  Win.X_Cursor = 300;
  Win.Y_Cursor = 200;
  Paint();
  std::filesystem::path pdf = std::filesystem::current_path() / "plot.pdf";
  TestPrintDialogAnswer(PLATFORM_PDF_PRINTER, PlatformFromUtf8(pdf.string()));
  TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
  TestPump();
  EXPECT_TRUE(BoxTexts().empty());
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ProgramRun info = RunProgram(pdfinfo, {pdf.string()}, std::filesystem::current_path());
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(InfoField(info.out, "Pages"), "1") << info.out;
  EXPECT_EQ(InfoField(info.out, "Title"), "Vexa PLOT") << info.out;

  // The page geometry of the PDF printer, in device pixels (300 per inch).
  HDC dc = PlatformCreatePrinterDC(PLATFORM_PDF_PRINTER);
  ASSERT_NE(dc, nullptr);
  const double w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  const double ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
  const double pw = GetDeviceCaps(dc, PHYSICALWIDTH);
  DeleteDC(dc);
  const int dpi = 60;
  ProgramRun ppm = RunProgram(pdftoppm, {"-r", std::to_string(dpi), "-png", "-singlefile", pdf.string(), "page"},
                              std::filesystem::current_path());
  ASSERT_EQ(ppm.code, 0) << ppm.err;
  int iw = 0, ih = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(L"page.png", &iw, &ih, &px));
  const double k = dpi / 300.0;
  EXPECT_NEAR(iw, pw * k, 1.5);
  auto dark = [&](int x, int y) {
    uint32_t p = px[(size_t)y * iw + x];
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 600;
  };
  // Expected lines on the rendered page.
  const int left = (int)std::lround((ox + 0.05 * w) * k), right = (int)std::lround((ox + 0.95 * w) * k);
  const int top = (int)std::lround((oy + 0.1 * h) * k), bottom = (int)std::lround((oy + 0.9 * h) * k);
  const int chan = (int)std::lround((oy + 0.9 * h - 0.8 * h * 4.0 / 10.0) * k);
  auto near_dark_row = [&](int x, int y) {
    for (int d = -1; d <= 1; d++)
      if (dark(x, y + d)) return true;
    return false;
  };
  auto near_dark_col = [&](int x, int y) {
    for (int d = -1; d <= 1; d++)
      if (dark(x + d, y)) return true;
    return false;
  };
  for (int x = left + 3; x < right - 3; x += 7) {
    EXPECT_TRUE(near_dark_row(x, top)) << "top frame at x " << x;
    EXPECT_TRUE(near_dark_row(x, bottom)) << "bottom frame at x " << x;
    EXPECT_TRUE(near_dark_row(x, chan)) << "channel at x " << x;
  }
  for (int y = top + 3; y < bottom - 3; y += 7) {
    EXPECT_TRUE(near_dark_col(left, y)) << "left frame at y " << y;
    EXPECT_TRUE(near_dark_col(right, y)) << "right frame at y " << y;
  }
  // Nothing else inside the frame: no cursor cross, no marks.
  long stray = 0;
  for (int y = top + 3; y < bottom - 3; y++)
    for (int x = left + 3; x < right - 3; x++)
      if (std::abs(y - chan) > 2 && dark(x, y)) stray++;
  EXPECT_EQ(stray, 0);
}

TEST_F(PrintPage, CancelledDialogPrintsNothing) {
  ShowData(0, "a.bin", std::vector<float>(100, 4.0f), 1.0, 0.0);
  TestPrintDialogAnswer(L"", L"");
  TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
  TestPump();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(TestRawJobs().empty());
}

TEST_F(PrintPage, APageThePrinterDoesNotTakeIsReported) {
  ShowData(0, "a.bin", std::vector<float>(100, 4.0f), 1.0, 0.0);
  Paint();
  std::filesystem::path pdf = std::filesystem::current_path() / "no such folder" / "plot.pdf";
  TestPrintDialogAnswer(PLATFORM_PDF_PRINTER, PlatformFromUtf8(pdf.string()));
  TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
  TestPump();
  EXPECT_TRUE(BoxSeen(L"PRINT OF MAIN PLOT FAILED\n\nPRINTER [PDF] DID NOT TAKE THE PAGE\n\nNOTHING PRINTED"));
}

TEST(PrintName, UnderscoresReadAsBlanksOnlyTheStripPrinterMatches) {
  EXPECT_TRUE(PrntIsStripPrinter(L"Epson FX-870"));
  EXPECT_TRUE(PrntIsStripPrinter(L"Epson_FX-870"));
  for (const wchar_t *other : {L"Epson FX870", L"EPSON FX-870", L"Epson_FX-870_2", L"PDF", L""})
    EXPECT_FALSE(PrntIsStripPrinter(other)) << std::wstring(other).size();
}

}  // namespace
