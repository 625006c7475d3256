// The print dialog, a printed page written to PDF, raw printer jobs, and the
// file pickers answered by the test.
#include "platform/file.h"
#include "platform/test.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Reads at most n bytes from the start of the file, after turning the program's path form into the
// native one. A file that cannot be opened gives an empty string, and a shorter file gives only
// the bytes it has, because the string is cut back to what fread returned.
std::string Head(const std::wstring &path, size_t n) {
  FILE *f = fopen(PlatformNativePath(path.c_str()).c_str(), "rb");
  if (!f) return "";
  std::string s(n, '\0');
  size_t got = fread(s.data(), 1, n, f);
  fclose(f);
  s.resize(got);
  return s;
}

} // namespace

TEST(Print, PageDrawnOnThePrinterDcIsWrittenToPdf) {
  TestGuiInit();
  std::wstring folder = TestMakeTempFolder();
  std::wstring pdf = folder + L"\\plot.pdf";
  // The answer is set before PrintDlg, so the dialog returns as if the PDF printer and this output
  // file had been chosen; the DEVMODE check below confirms that printer name came back.
  TestPrintDialogAnswer(PLATFORM_PDF_PRINTER, pdf);
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  // PD_RETURNDC asks PrintDlg for a device context in pd.hDC; without it the drawing below would
  // have no DC.
  pd.Flags = PD_RETURNDC;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_NE(pd.hDC, nullptr);
  DEVMODE *dm = (DEVMODE *)GlobalLock(pd.hDevMode);
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(std::wstring(dm->dmDeviceName), PLATFORM_PDF_PRINTER);
  GlobalUnlock(pd.hDevMode);
  // HORZRES and VERTRES give the printable page in device pixels. At the 300 dots per inch checked
  // below, a portrait page is well over 1000 pixels wide and taller than it is wide.
  int width = GetDeviceCaps(pd.hDC, HORZRES), height = GetDeviceCaps(pd.hDC, VERTRES);
  EXPECT_GT(width, 1000) << "device pixels of a page";
  EXPECT_GT(height, width);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 300);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = L"Vexa PLOT";
  // StartDoc and StartPage must both succeed before any drawing. EndPage then EndDoc close the
  // document, so the file checks come only after EndDoc.
  ASSERT_GT(StartDoc(pd.hDC, &di), 0);
  ASSERT_GT(StartPage(pd.hDC), 0);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(pd.hDC, pen);
  MoveToEx(pd.hDC, 0, 0, nullptr);
  LineTo(pd.hDC, width / 2, height / 2);
  TextOut(pd.hDC, 100, 100, L"VEXA PLOT", 9);
  // The old pen goes back into the DC before the new one is deleted, so the deleted pen is never
  // the one selected.
  SelectObject(pd.hDC, old);
  DeleteObject(pen);
  EXPECT_GT(EndPage(pd.hDC), 0);
  EXPECT_GT(EndDoc(pd.hDC), 0);
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  // A written PDF starts with "%PDF-". More than 500 bytes shows that the page content was written
  // as well.
  EXPECT_EQ(Head(pdf, 5), "%PDF-");
  EXPECT_GT(std::filesystem::file_size(PlatformNativePath(pdf.c_str())), 500u);
  TestRemoveFolder(folder);
}

TEST(Print, CancelledDialogGivesNoDc) {
  TestGuiInit();
  // Empty printer and file answers make the dialog act as cancelled: PrintDlg returns false and
  // leaves hDC null.
  TestPrintDialogAnswer(L"", L"");
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDC;
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDC, nullptr);
}

TEST(Print, RawJobsCarryTheirBytesUnchanged) {
  TestGuiInit();
  // With capture on, jobs are recorded by the test layer, so a queue name that no system knows
  // still opens.
  TestRawJobsCapture(TRUE);
  wchar_t name[] = L"Epson FX-870";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinter(name, &printer, nullptr));
  wchar_t doc[] = L"SCROLLED PRINT";
  DOC_INFO_1 info{doc, nullptr, nullptr};
  EXPECT_GT(StartDocPrinter(printer, 1, (BYTE *)&info), 0u);
  BYTE retract[] = {0x1B, 0x6A, 0x64, 0x0D};
  DWORD written = 0;
  // The four bytes go out in two writes of 2. The captured job below must hold them joined in
  // order, and written reports the count of each single write.
  EXPECT_TRUE(WritePrinter(printer, retract, 2, &written));
  EXPECT_EQ(written, 2u);
  EXPECT_TRUE(WritePrinter(printer, retract + 2, 2, &written));
  EXPECT_TRUE(EndDocPrinter(printer));
  EXPECT_TRUE(ClosePrinter(printer));
  std::vector<TestRawJob> jobs = TestRawJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, L"Epson FX-870");
  EXPECT_EQ(jobs[0].document, L"SCROLLED PRINT");
  EXPECT_EQ(jobs[0].bytes, (std::vector<BYTE>{0x1B, 0x6A, 0x64, 0x0D}));
  // Capture is switched off before the failing open, so the name is looked up as a real queue.
  TestRawJobsCapture(FALSE);
  // Without the capture a queue that does not exist cannot be opened.
  wchar_t missing[] = L"No Such Queue 4711";
  EXPECT_FALSE(OpenPrinter(missing, &printer, nullptr));
  EXPECT_EQ(printer, nullptr);
  EXPECT_FALSE(WritePrinter(nullptr, retract, 4, &written));
}

TEST(Print, ASpoolerThatStopsTakingBytesFailsTheWritesBeyondItsLimit) {
  TestGuiInit();
  TestRawJobsCapture(TRUE);
  wchar_t name[] = L"Epson_FX-870", doc[] = L"SCROLLED PRINT";
  DOC_INFO_1 info{doc, nullptr, nullptr};
  HANDLE printer = nullptr;
  BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
  // written starts at 9, so the later check for 0 shows the refused write set it rather than left
  // it alone.
  DWORD written = 9;
  // Set before the open, the limit counts the bytes of the whole job. The write of 3 passes (3 ≤
  // 4). The write of 2 would make 5, so it fails with written 0, and none of its bytes are kept.
  // The write of 1 makes 4 and passes, so the job holds 1, 2, 3, 6.
  TestRawJobsRefuseAfter(4);
  ASSERT_TRUE(OpenPrinter(name, &printer, nullptr));
  ASSERT_GT(StartDocPrinter(printer, 1, (BYTE *)&info), 0u);
  EXPECT_TRUE(WritePrinter(printer, bytes, 3, &written));
  // The last error is cleared, so ERROR_WRITE_FAULT below can only come from the refused write.
  SetLastError(0);
  EXPECT_FALSE(WritePrinter(printer, bytes + 3, 2, &written)) << "5 bytes would pass the limit of 4";
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_WRITE_FAULT);
  EXPECT_TRUE(WritePrinter(printer, bytes + 5, 1, &written));
  // ClosePrinter without EndDocPrinter still leaves exactly one job with its bytes recorded.
  EXPECT_TRUE(ClosePrinter(printer));
  ASSERT_EQ(TestRawJobs().size(), 1u);
  EXPECT_EQ(TestRawJobs()[0].bytes, (std::vector<BYTE>{1, 2, 3, 6}));
  // A limit of 0: no job starts.
  TestRawJobsRefuseAfter(0);
  ASSERT_TRUE(OpenPrinter(name, &printer, nullptr));
  // With a limit of 0 the open still succeeds, but StartDocPrinter returns 0 and sets
  // ERROR_WRITE_FAULT.
  EXPECT_EQ(StartDocPrinter(printer, 1, (BYTE *)&info), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_WRITE_FAULT);
  EXPECT_TRUE(ClosePrinter(printer));
  TestRawJobsCapture(FALSE);
}

TEST(FilePicker, AnswerComesBackInTheProgramsFormAndTheDialogIsRecorded) {
  TestGuiInit();
  // Reset clears earlier answers and records. The two answers queued next are used in order: the
  // path by GetOpenFileName, the empty one by GetSaveFileName.
  TestFilePickerReset();
  TestFilePickerAnswer(L"/data/run 1/RUN7.VXS");
  TestFilePickerAnswer(L"");
  wchar_t file[MAX_PATH] = L"C:\\work\\NoName";
  wchar_t title[64];
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  // The filter is in the Win32 form, with nul-separated pairs ended by a double nul. The record
  // below shows it turned into pairs joined by "|".
  ofn.lpstrFilter = L"BINARY SIM FILES (*.VXS, *.F)\0*.VXS;*.F\0ALL FILES\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 64;
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  ofn.lpstrDefExt = L"VXS";
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::wstring(file), L"/data/run 1/RUN7.VXS");
  // nFileOffset and nFileExtension index into file. For "/data/run 1/RUN7.VXS" they are 12, at
  // "RUN7.VXS", and 17, at "VXS".
  EXPECT_EQ(std::wstring(file + ofn.nFileOffset), L"RUN7.VXS");
  EXPECT_EQ(std::wstring(file + ofn.nFileExtension), L"VXS");
  EXPECT_EQ(std::wstring(title), L"RUN7.VXS");
  // The same ofn is reused here. CommDlgExtendedError of 0 tells this cancel apart from a failure.
  EXPECT_FALSE(GetSaveFileName(&ofn)) << "an empty answer cancels";
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  std::vector<TestPickerRecord> seen = TestFilePickerRecords();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].save);
  EXPECT_TRUE(seen[1].save);
  // proposed is the text that was in lpstrFile when the picker opened.
  EXPECT_EQ(seen[0].proposed, L"C:\\work\\NoName");
  EXPECT_EQ(seen[0].filter, L"BINARY SIM FILES (*.VXS, *.F)|*.VXS;*.F|ALL FILES|*.*");
  EXPECT_EQ(seen[0].default_ext, L"VXS");
  // An answer longer than the buffer is refused, not cut.
  TestFilePickerAnswer(L"/a/very/long/path/name.bin");
  wchar_t small[8] = L"x";
  ofn.lpstrFile = small;
  ofn.nMaxFile = 8;
  // The 26-character answer plus its terminator does not fit the 8-character buffer, so the call
  // fails with FNERR_BUFFERTOOSMALL instead of writing a cut path.
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
}
