// The FTMW conversion dialog 210 driven through its messages: its fields, the
// picker, CONVERT of FTMW files and oscilloscope traces into channel 1 or a
// text table, and the axis a text output keeps.
#include <cwchar>
#include <fstream>

#include "../fixture_bytes.h"
#include "instr_gui_fixture.h"
#include "platform/controls.h"
#include "vexa/core/picker_links.h"
#include "vexa/instruments/gui/ftmw_dialog.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/resources/instruments_dialogs.h"

namespace {

// A KORVAL scan of 3 measurements of 1,000 points of 0.01 MHz, 6 MHz apart,
// each value its frequency.
Bytes Korval() { return KorvalScanBytes(1000, 6.0, 3); }

// A LeCroy trace of four samples, descriptor at byte 0.
Bytes Trace() { return LecroyTraceBytes({2, 4, 6, 8}); }

void Save(const std::string &name, const Bytes &b) {
  std::ofstream(name, std::ios::binary).write((const char *)b.b.data(), (std::streamsize)b.b.size());
}

std::wstring picked;
BOOL PickerStandIn(HWND) {
  if (picked.empty()) return FALSE;
  std::wcsncpy(Cnv.FTMW_In_Path, picked.c_str(), 259);
  return TRUE;
}

class FtmwDialogTest : public InstrDialogTest {
protected:
  void SetUp() override {
    InstrDialogTest::SetUp();
    std::wcscpy(Dsp.TFlnm[1], L"chn1.bin");
    std::wcscpy(Cnv.FTMW_AsciiOut_TFlnm, L"FTMW.txt");
    Cnv.FTMW_Ascii_Stat = FALSE;
    Dsp.Init_FrqAbs = 11.0;
    Dsp.Pts_FSR = 7;
    Dsp.Fsr = 3.5;
    Dsp.Frq_Stp[3] = 0.5;
    FilePickerLink.CnvFTMWReadWin95 = PickerStandIn;
  }
  static INT_PTR Run(std::function<void(HWND)> drive) {
    return TestRunModal(MAKEINTRESOURCE(IDD_FTMW), nullptr, FTMWProc, 0, drive);
  }
  static BOOL ReadOnly(HWND dlg, int id) {
    return (GetWindowLongPtr(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0;
  }
  static void ExpectAxis(double init, LONG pts, double fsr, double stp) {
    EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, init);
    EXPECT_EQ(Dsp.Pts_FSR, pts);
    EXPECT_DOUBLE_EQ(Dsp.Fsr, fsr);
    EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], stp);
  }
};

TEST_F(FtmwDialogTest, FieldsShowTheSettingsAndTakeChanges) {
  std::wstring path = (dir_ / "scans" / "scan.bin").wstring();
  std::wcsncpy(Cnv.FTMW_In_Path, path.c_str(), 259);
  INT_PTR r = Run([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, IDC_FTMW_INFLNM), L"scan.bin");
    EXPECT_EQ(Text(dlg, IDC_FTMW_BINFLNM), L"chn1.bin");
    EXPECT_FALSE(ReadOnly(dlg, IDC_FTMW_BINFLNM));
    EXPECT_TRUE(ReadOnly(dlg, IDC_FTMW_ASCIIFLNM));
    SavePng(dlg, "ftmw_dialog.png");
    // Leaving a field unchanged takes nothing and refreshes nothing.
    std::wcscpy(Dsp.TFlnm[1], L"elsewhere.bin");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_FTMW_BINFLNM, EN_KILLFOCUS), (LPARAM)GetDlgItem(dlg, IDC_FTMW_BINFLNM));
    EXPECT_EQ(Text(dlg, IDC_FTMW_BINFLNM), L"chn1.bin");
    // A new name renames channel 1's file.
    TestType(dlg, IDC_FTMW_BINFLNM, L"mw_scan.bin more");
    EXPECT_STREQ(Dsp.TFlnm[1], L"mw_scan.bin");
    TestClick(dlg, IDC_FTMW_ASCII);
    EXPECT_TRUE(Cnv.FTMW_Ascii_Stat);
    EXPECT_TRUE(ReadOnly(dlg, IDC_FTMW_BINFLNM));
    EXPECT_FALSE(ReadOnly(dlg, IDC_FTMW_ASCIIFLNM));
    TestType(dlg, IDC_FTMW_INFLNM, L"other.LOG");
    EXPECT_STREQ(Cnv.FTMW_In_Path, L"other.LOG");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
}

TEST_F(FtmwDialogTest, OpenSaysWhatKindOfFileWasPicked) {
  Save("scan.bin", Korval());
  Save("C1.TRC", Trace());
  Run([&](HWND dlg) {
    picked = (dir_ / "scan.bin").wstring();
    TestClick(dlg, IDC_FTMW_OPEN);
    EXPECT_EQ(Boxes(L"Warning", L"FTWM BINARY FILE"), 1);
    EXPECT_EQ(Text(dlg, IDC_FTMW_INFLNM), L"scan.bin");
    picked = (dir_ / "C1.TRC").wstring();
    TestClick(dlg, IDC_FTMW_OPEN);
    EXPECT_EQ(Boxes(L"Warning", L"LECROY WAVEFORM"), 1);
    EXPECT_EQ(Text(dlg, IDC_FTMW_INFLNM), L"C1.TRC");
    picked.clear();
    TestClick(dlg, IDC_FTMW_OPEN);
    EXPECT_STREQ(Cnv.FTMW_In_Path, (dir_ / "C1.TRC").wstring().c_str());
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_FALSE(std::filesystem::exists("chn1.bin"));
}

TEST_F(FtmwDialogTest, ConvertLoadsChannelOne) {
  Save("scan.bin", Korval());
  std::wcscpy(Cnv.FTMW_In_Path, L"scan.bin");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(ReadFloats("chn1.bin").size(), 2200u);
  EXPECT_STREQ(Cnv.FTMW_BinOut_TFlnm, L"chn1.bin");
  EXPECT_TRUE(Dsp.Dsp_Stat[1]);
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 1000.0);
  EXPECT_EQ(Dsp.Pts_FSR, 100);
}

// Text output keeps the display axis, writes the table and removes the
// binary scratch file.
TEST_F(FtmwDialogTest, TextOutputKeepsTheAxis) {
  Save("scan.bin", Korval());
  std::wcscpy(Cnv.FTMW_In_Path, L"scan.bin");
  Cnv.FTMW_Ascii_Stat = TRUE;
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDOK);
  });
  ExpectAxis(11.0, 7, 3.5, 0.5);
  EXPECT_FALSE(std::filesystem::exists("_FTMW.TMP"));
  std::ifstream table("FTMW.txt");
  std::string line;
  int lines = 0;
  while (std::getline(table, line)) lines++;
  EXPECT_GE(lines, 2200);
  EXPECT_FALSE(Dsp.Dsp_Stat[1]);
  // A failed text output also leaves the axis and removes the scratch file.
  std::wcscpy(Cnv.FTMW_AsciiOut_TFlnm, L"missing_folder/FTMW.txt");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Warning", L"FTMWProc()\n\nASCII FILE CONVERSION ERROR\n\nABORTING"), 1);
  ExpectAxis(11.0, 7, 3.5, 0.5);
  EXPECT_FALSE(std::filesystem::exists("_FTMW.TMP"));
}

// Only ".TRC" and ".trc" are waveforms; a trace named ".Trc" goes to the
// FTMW conversion. With text output a waveform stays in the scratch file.
TEST_F(FtmwDialogTest, WaveformEndingsAndTextOutput) {
  Save("C1.TRC", Trace());
  Save("C1.Trc", Trace());
  std::wcscpy(Cnv.FTMW_In_Path, L"C1.TRC");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(ReadFloats("chn1.bin"), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
  ExpectAxis(2e-6, 1, (double)1e-9f, 0.5);
  EXPECT_EQ(Boxes(L"Warning", L"LECROY INSTRUMENT NAME"), 1);
  std::wcscpy(Cnv.FTMW_In_Path, L"C1.Trc");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDOK);
  });
  // Read as a VOSK file, the trace's first bytes are no frequency: refused
  // before chn1.bin is touched.
  EXPECT_EQ(Boxes(L"Warning", L"LECROY INSTRUMENT NAME"), 1);
  EXPECT_EQ(Boxes(L"Warning", L"FTMW MEASUREMENT GEOMETRY NOT USABLE\n\nFREQUENCY OF RECORD [0]"), 1);
  EXPECT_EQ(ReadFloats("chn1.bin"), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
  std::wcscpy(Cnv.FTMW_In_Path, L"C1.trc");
  std::filesystem::rename("C1.TRC", "C1.trc");
  Cnv.FTMW_Ascii_Stat = TRUE;
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_FTMW_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(ReadFloats("_FTMW.TMP").size(), 4u);
  EXPECT_FALSE(std::filesystem::exists("FTMW.txt"));
  std::filesystem::remove("_FTMW.TMP");
}

}  // namespace
