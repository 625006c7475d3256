// Dialog 103 "ASCII DATA INPUT CONVERSION DIALOG" on the offscreen platform:
// its fields, the column choice, the questions about existing outputs, the
// empty file, the five-fold question, the conversion into channels, the line
// and mark scroll bars, SORT and SHOW REGION.
#include "opseq_gui_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/file.h"
#include "vexa/opseq/gui/ascii_input_dialog.h"
#include "vexa/resources/opseq_dialogs.h"

namespace {

int g_scans = 0;
int g_converts = 0;
ULONG g_points = 50000;

// The ASCII import stand-in: a scan reports a file of lines 100 to 200 in
// steps of 1; a conversion writes every output with a column.
BOOL ImportStandIn(short pre_stat, BOOL, BOOL) {
  Cnv.A2B_Filestat = TRUE;
  wcscpy(Cnv.A2B_Header_TStr, L"100.0 1.5 2.5");
  wcscpy(Cnv.A2B_Tailer_TStr, L"200.0 3.5 4.5");
  Cnv.A2B_Valid_Lns = 101;
  Cnv.A2B_InFrq_L = 100.0;
  Cnv.A2B_InFrq_H = 200.0;
  Cnv.A2B_InDig_Res = 1.0;
  if (pre_stat < 2) {
    ++g_scans;
    return TRUE;
  }
  ++g_converts;
  for (int k = 1; k <= 3; ++k)
    if (Cnv.A2B_Cnv_Chn[k] != 0) {
      std::vector<float> v(g_points, (float)k);
      std::string name(Cnv.A2B_Bin_TFlnm[k], Cnv.A2B_Bin_TFlnm[k] + wcslen(Cnv.A2B_Bin_TFlnm[k]));
      std::ofstream(name, std::ios::binary).write((const char *)v.data(), (std::streamsize)(v.size() * 4));
    }
  return TRUE;
}

// The conversion with progress: g_steps reports (until the dialog stops it),
// then the conversion of the stand-in above. Runs on the dialog's thread.
std::atomic<long> g_steps{1};
std::atomic<long> g_reports{0};
std::atomic<bool> g_on_gui_thread{false};
BOOL ImportProgressStandIn(short pre_stat, BOOL open_stat, BOOL dialog_stat,
                           BOOL (*progress)(void *, double, double), void *ctx) {
  g_on_gui_thread = PlatformIsGuiThread() != FALSE;
  const long steps = g_steps;
  for (long i = 1; i <= steps; ++i) {
    ++g_reports;
    if (!progress(ctx, (double)i, (double)steps)) return FALSE;
    if (steps > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ImportStandIn(pre_stat, open_stat, dialog_stat);
}

class AsciiInputDialog : public OpseqDialogTest {
protected:
  void SetUp() override {
    OpseqDialogTest::SetUp();
    OpsLinks.CnvA2BFile = ImportStandIn;
    OpsLinks.CnvA2BFileProgress = ImportProgressStandIn;
    g_steps = 1;
    g_reports = 0;
    g_scans = g_converts = 0;
    g_points = 50000;
    ImportStandIn(0, FALSE, TRUE);
    g_scans = 0;
    Dsp.Init_FrqAbs = 1000.0;
    Dsp.Fsr = 10.0;
    Dsp.Pts_FSR = 10;
    Dsp.Frq_Stp[3] = 1.0;
  }
  // Output k of the dialog, also as channel k's file, so that the first
  // opening of the program run (which takes the channels' names) keeps it.
  static void Output(int k, const wchar_t *name) {
    wcscpy(Cnv.A2B_Bin_TFlnm[k], name);
    wcscpy(Dsp.TFlnm[k], name);
  }
  INT_PTR Run(std::function<void(HWND)> drive) {
    return TestRunModal(MAKEINTRESOURCE(IDD_ASCII_INPUT), nullptr, ManA2BConvProc, 0, drive);
  }
};

TEST_F(AsciiInputDialog, FirstOpeningTakesTheChannelNamesAndShowsTheScan) {
  for (int k = 1; k <= 3; ++k) wcscpy(Dsp.TFlnm[k], (L"chan" + std::to_wstring(k) + L".bin").c_str());
  wcscpy(Cnv.A2B_Ascii_Path, L"/some/folder/table.txt");
  Cnv.A2B_ChrSkip = 40; // more than the first line holds
  Run([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, IDC_A2B_BINFLNM0 + 2), L"chan2.bin");
    EXPECT_EQ(Text(dlg, IDC_A2B_ASCIIFLNM), L"table.txt");
    EXPECT_EQ(Cnv.A2B_ChrSkip, 13);
    EXPECT_EQ(Text(dlg, IDC_A2B_FIRSTTEXT), L"");
    EXPECT_EQ(Text(dlg, IDC_A2B_ACCEPTED), L"101");
    EXPECT_EQ(Text(dlg, IDC_A2B_INFRQLO), L"100.00000000");
    EXPECT_EQ(Text(dlg, IDC_A2B_INRES), L"1.0000000000e+00");
    EXPECT_EQ(Text(dlg, IDC_A2B_FRQSCL), L"1.00000000");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_A2B_XCOL0 + 1), (UINT)BST_CHECKED);
    TestType(dlg, IDC_A2B_CHRSKIP, L"6");
    EXPECT_EQ(Text(dlg, IDC_A2B_FIRSTTEXT), L"1.5 2.5");
    SavePng(dlg, "ascii_input_dialog.png");
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_GE(g_scans, 1);
}

TEST_F(AsciiInputDialog, ColumnsAlreadyTakenBecomeNone) {
  Cnv.A2B_Cnv_Chn[0] = 1;
  Cnv.A2B_Cnv_Chn[1] = 0;
  Output(1, L"new1.bin");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_A2B_YCOL1 + 1); // Y1 on column 1, which X holds
    EXPECT_EQ(Cnv.A2B_Cnv_Chn[1], 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_A2B_YCOL1), (UINT)BST_CHECKED);
    TestBoxResponderQueue(IDNO); // the file does not exist: keep the output range
    TestClick(dlg, IDC_A2B_YCOL1 + 2);
    EXPECT_EQ(Cnv.A2B_Cnv_Chn[1], 2);
    TestClick(dlg, IDC_A2B_XCOL0 + 2); // X onto Y1's column
    EXPECT_EQ(Cnv.A2B_Cnv_Chn[0], 0);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Question", L"FILE [new1.bin] DOES NOT EXIST"), 1);
}

TEST_F(AsciiInputDialog, AnExistingOutputIsContinuedOnTheDisplayAxis) {
  WriteFloats("old.bin", std::vector<float>(21, 0.0f));
  Output(1, L"old.bin");
  Cnv.A2B_FlAppend_Stat[1] = FALSE;
  Run([&](HWND dlg) {
    TestBoxResponderQueue(IDYES); // add to it
    TestClick(dlg, IDC_A2B_YCOL1 + 3);
    EXPECT_TRUE(Cnv.A2B_FlAppend_Stat[1]);
    EXPECT_EQ(Cnv.A2B_OutFrq_L, 1000.0);
    EXPECT_EQ(Cnv.A2B_OutFrq_H, 1020.0);
    EXPECT_EQ(Cnv.A2B_OutDig_Res, 1.0);
    TestClick(dlg, IDC_A2B_ADD0 + 1); // unticked: the data will be overwritten
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Warning", L"ALL DATA IN FILE [old.bin] WILL BE OVERWRITTEN"), 1);
}

TEST_F(AsciiInputDialog, CreateEmptyWritesOnlyTheFirstOutput) {
  Cnv.A2B_Cnv_Chn[1] = 2;
  Cnv.A2B_Cnv_Chn[2] = 3;
  Output(1, L"y1.bin");
  Output(2, L"y2.bin");
  Cnv.A2B_OutFrq_L = 10.0;
  Cnv.A2B_OutFrq_H = 20.0;
  Cnv.A2B_OutDig_Res = 0.5;
  Dsp.Fsr = 5.0;
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_A2B_CREATEEMPTY);
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(ReadFloats("y1.bin"), std::vector<float>(21, 0.0f));
  EXPECT_FALSE(std::filesystem::exists("y2.bin"));
  EXPECT_EQ(Boxes(L"Info", L"BLANK FILE CREATED"), 1);
  EXPECT_EQ(g_converts, 0);
}

TEST_F(AsciiInputDialog, ConvertLoadsTheOutputsIntoChannelsWithTheirViews) {
  Cnv.A2B_Cnv_Chn[1] = 2;
  Cnv.A2B_Cnv_Chn[2] = 0;
  Cnv.A2B_Cnv_Chn[3] = 3;
  Output(1, L"y1.bin");
  Output(3, L"y3.bin");
  Cnv.A2B_FlAppend_Stat[1] = Cnv.A2B_FlAppend_Stat[3] = FALSE;
  Cnv.A2B_OutDig_Res = 10.0; // ten times the input step
  Win.X_View = 2;
  Run([&](HWND dlg) {
    TestBoxResponderQueue(IDNO); // use the input step
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Question", L"RESOLUTIONS DIFFER BY MORE THAN FIVE FOLD"), 1);
  EXPECT_EQ(Cnv.A2B_OutDig_Res, 1.0);
  EXPECT_EQ(g_converts, 1);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"y1.bin");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[3]), L"y3.bin");
  EXPECT_EQ(Win.Act_ChnNo, 3);
  EXPECT_EQ(Win.X_View, 0);
  // 50,000 points: MAX, MAX, AVE with zoom 1, 10 and 100.
  EXPECT_EQ(Win.View_Type[0][3], 0);
  EXPECT_EQ(Win.View_Type[1][3], 0);
  EXPECT_EQ(Win.View_Type[2][3], 1);
  EXPECT_EQ(Win.X_Pages[1], 10.0);
  EXPECT_EQ(Win.X_Pages[2], 100.0);
  EXPECT_TRUE(Cnv.A2B_FlAppend_Stat[1]);
}

TEST_F(AsciiInputDialog, StickSpectraAreNotAskedAndNoColumnIsRefused) {
  Cnv.A2B_Cnv_Chn[1] = Cnv.A2B_Cnv_Chn[2] = Cnv.A2B_Cnv_Chn[3] = 0;
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDC_A2B_STICK);
    TestClick(dlg, IDC_A2B_YCOL1 + 4);
    TestType(dlg, IDC_A2B_OUTRES, L"10");
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Warning", L"SELECT AT LEAST ONE COLUMN FOR Y OUTPUT"), 1);
  EXPECT_EQ(Boxes(L"Question", L"FIVE FOLD"), 0);
  EXPECT_EQ(g_converts, 1);
}

TEST_F(AsciiInputDialog, ScrollBarsStepTheLinesAndTheMarks) {
  Cnv.A2B_Header_Lns = 1;
  Cnv.A2B_Tailer_Lns = 3;
  Win.Mark_LAry[0][0] = 10;
  Win.Mark_LAry[0][1] = 20;
  Run([&](HWND dlg) {
    TestScroll(dlg, IDC_A2B_FIRSTSCROLL, SB_LINEUP);
    TestScroll(dlg, IDC_A2B_FIRSTSCROLL, SB_LINEUP);
    TestScroll(dlg, IDC_A2B_FIRSTSCROLL, SB_LINEUP); // not beyond the last line
    EXPECT_EQ(Cnv.A2B_Header_Lns, 3);
    TestScroll(dlg, IDC_A2B_LASTSCROLL, SB_LINEDOWN); // not below the first line
    EXPECT_EQ(Cnv.A2B_Tailer_Lns, 3);
    TestScroll(dlg, IDC_A2B_LASTSCROLL, SB_LINEUP);
    EXPECT_EQ(Text(dlg, IDC_A2B_LAST), L"4");
    TestScroll(dlg, IDC_A2B_MARKLOSCROLL, SB_LINEDOWN);
    TestScroll(dlg, IDC_A2B_MARKHISCROLL, SB_LINEUP);
    EXPECT_EQ(Text(dlg, IDC_MARK_LO), L"9");
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Win.Mark_LAry[0][1], 21);
  EXPECT_GE(g_scans, 6);
}

TEST_F(AsciiInputDialog, SortShowRegionAndTheFileName) {
  std::ofstream("tab.txt") << "3 30\n1 10\n2 20\n";
  wcscpy(Cnv.A2B_Ascii_Path, L"tab.txt");
  WinActiveChannelMake(1);
  Win.X_View = 3;
  Dsp.Init_FrqAbs = 0.0;
  Dsp.Fl_Sz[3][1] = 1000;
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_A2B_SORT);
    EXPECT_EQ(Text(dlg, IDC_A2B_ASCIIFLNM), L"tab.txt_Ord");
    TestClick(dlg, IDC_A2B_SHOWREGION);
    TestType(dlg, IDC_A2B_ASCIIFLNM, L"other.txt");
    TestClick(dlg, IDCANCEL);
  });
  std::ifstream sorted("tab.txt_Ord");
  double x;
  sorted >> x;
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(std::wstring(Cnv.A2B_Ascii_Path), L"other.txt");
  // The input range 100 to 200 on the axis from 0 in steps of 1.
  EXPECT_EQ(Win.X_View, 0);
  EXPECT_EQ(Win.Mark_LAry[0][0], 100);
  EXPECT_EQ(Win.Mark_LAry[0][1], 200);
}

// The conversion runs off the GUI thread under the progress dialog, which
// ends by itself when it is done; CANCEL stops it, and nothing changes.
TEST_F(AsciiInputDialog, TheConversionShowsItsProgressAndCanBeStopped) {
  Cnv.A2B_Cnv_Chn[1] = 2;
  Cnv.A2B_Cnv_Chn[2] = Cnv.A2B_Cnv_Chn[3] = 0;
  Output(1, L"y1.bin");
  Cnv.A2B_FlAppend_Stat[1] = FALSE;
  Cnv.A2B_OutDig_Res = 1.0;
  g_steps = 500;
  std::wstring shown;
  bool ended_itself = false;
  Run([&](HWND dlg) {
    TestDriveNextModal([&](HWND progress) {
      EXPECT_TRUE(TestPumpUntil([] { return g_reports >= 20; }, 20000));
      TestPumpUntil([] { return false; }, 250);  // a tick of the progress timer
      shown = Text(progress, IDC_A2B_PROGRESSTEXT);
      // The dialog ends itself once the conversion is done.
      ended_itself = TestPumpUntil([progress] { return !IsWindowVisible(progress); }, 20000);
    });
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_TRUE(ended_itself);
  EXPECT_FALSE(g_on_gui_thread);
  EXPECT_EQ(g_converts, 1);
  EXPECT_EQ(g_reports, 500);
  EXPECT_EQ(shown.rfind(L"CONVERTING: [", 0), 0u) << PlatformToUtf8(shown);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"y1.bin");
  EXPECT_EQ(Boxes(L"Info", L"STOPPED"), 0);

  // A conversion that would take long: CANCEL stops it at its next report.
  wcscpy(Dsp.TFlnm[1], L"before.bin");
  g_converts = 0;
  g_reports = 0;
  g_steps = 1000000;
  Run([&](HWND dlg) {
    TestDriveNextModal([&](HWND progress) {
      EXPECT_TRUE(TestPumpUntil([] { return g_reports > 3; }, 20000));
      TestClick(progress, IDCANCEL);
      shown = Text(progress, IDC_A2B_PROGRESSTEXT);
      ended_itself = TestPumpUntil([progress] { return !IsWindowVisible(progress); }, 20000);
    });
    TestClick(dlg, IDC_A2B_CONVERT);
    TestClick(dlg, IDOK);
  });
  EXPECT_TRUE(ended_itself);
  EXPECT_EQ(shown, L"STOPPING THE CONVERSION");
  EXPECT_LT(g_reports, 1000000);
  EXPECT_EQ(g_converts, 0);
  EXPECT_EQ(Boxes(L"Info", L"ASCII CONVERSION STOPPED\n\nNO OUTPUT FILE WAS CHANGED"), 1);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"before.bin");
}

} // namespace
