// Dialog 211 "FILE CONVERSION DIALOG" on the offscreen platform: its fields,
// the operation buttons on the enabled channels, the name buttons, the
// RESIZE and PMT DISC fields, and the thread control of OP SEQ.
#include "opseq_gui_fixture.h"

#include <atomic>
#include <fstream>

#include "platform/thread.h"
#include "vexa/opseq/cross_corr.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/gui/conversion_dialog.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/resources/opseq_dialogs.h"
#include "vexa/resources/resources.h"

namespace {

// The input dialog stand-in of the running sequence: waits until the run is
// asked to stop (first run), answers at once later.
std::atomic<int> g_entered{0};
// Only the first call sees g_entered at 0 and polls OpsAbortPending every 2 ms; every call then
// types "3", which the script's SCALE takes as its factor, so b.bin becomes {3, 6} from {1, 2}.
BOOL WaitForStop() {
  if (g_entered++ == 0)
    while (!OpsAbortPending()) Sleep(2);
  wcscpy(Dsp.EditPostKill_InputStr, L"3");
  return TRUE;
}

class ConversionDialog : public OpseqDialogTest {
protected:
  INT_PTR Run(std::function<void(HWND)> drive) {
    return TestRunModal(MAKEINTRESOURCE(IDD_CONVERSION), nullptr, ManConvProc, 0, drive);
  }
  // A script whose first command waits in the input dialog until a stop is
  // requested; slot 1 free.
  void PrepareHeldRun() {
    // The SCALE line leaves its factor as "?", and a run that gets through CALIB leaves
    // Init_FrqAbs at 5, which is how the tests tell whether CALIB ran.
    std::ofstream("Run1.dat") << "SCALE\n0 a.bin b.bin ?\nCALIB\n1 1 5 0\n";
    WriteFloats("a.bin", {1, 2});
    wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
    wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
    OpsLinks.DspEditPostKillDialog = WaitForStop;
    g_entered = 0;
    Dsp.Init_FrqAbs = 0.0;
    // Slot 1 is marked free, since OP SEQ runs on it.
    Mti.FuncThread_Stat[1] = FALSE;
  }
};

TEST_F(ConversionDialog, FillsEveryFieldFromTheRecords) {
  WriteFloats("a.bin", std::vector<float>(25, 1.0f));
  wcscpy(Dsp.TFlnm[0], L"a.bin");
  wcscpy(Dsp.TFlnm[4], L"missing.bin");
  // Blanking all nine outputs of the first set lets an empty output show its input's name; channel
  // 4 gets a.bin only as its output, so its output size reads 25 while its missing input reads 0.
  for (int c = 0; c < 9; ++c) Cnv.Out_TFlnm[0][c][0] = 0;
  wcscpy(Cnv.Out_TFlnm[0][4], L"a.bin");
  Cnv.Cnv_Stat[0] = TRUE;
  const INT_PTR r = Run([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, IDC_CNV_SCALAR), L"1.000000");
    EXPECT_EQ(Text(dlg, IDC_CNV_FFTWIN), L"4.000000");
    EXPECT_EQ(Text(dlg, IDC_CNV_AVEPTS), L"1");
    EXPECT_EQ(Text(dlg, IDC_CNV_RATE), L"2.0000000000");
    EXPECT_EQ(Text(dlg, IDC_CNV_DAMP), L"0.010000");
    EXPECT_EQ(Text(dlg, IDC_CNV_EXT), L"00");
    EXPECT_EQ(Text(dlg, IDC_CNV_SUBFLNM), L"SubBin");
    EXPECT_EQ(Text(dlg, IDC_CNV_AVEOUT), L"AveBinF");
    EXPECT_EQ(Text(dlg, IDC_CNV_OPSEQFLNM), L"OpASeq100.dat");
    EXPECT_EQ(Text(dlg, IDC_CNV_OPSEQSUB), L"100");
    EXPECT_EQ(Text(dlg, IDC_CNV_NETCDFFLNM), L"NetCDF");
    EXPECT_EQ(Text(dlg, IDC_CNV_LVLLO), L"-0.020000");
    EXPECT_EQ(Text(dlg, IDC_CNV_LVLTOT), L"500");
    EXPECT_EQ(Text(dlg, IDC_CNV_STPIN), L"1.000000e+00");
    EXPECT_EQ(Text(dlg, IDC_CNV_INFLNM0), L"a.bin");
    EXPECT_EQ(Text(dlg, IDC_CNV_INSIZE0), L"25");
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTFLNM0), L"a.bin"); // an empty output takes the input's name
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTSIZE0 + 4), L"25");
    EXPECT_EQ(Text(dlg, IDC_CNV_INSIZE0 + 4), L"0");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CNV_ENABLE0), (UINT)BST_CHECKED);
    // Only channel 0 is enabled through Cnv_Stat, and its 25 points become the resize input size.
    EXPECT_EQ(Cnv.RSzIn_ULAry[0], 25u); // the last enabled non-empty channel
    EXPECT_EQ(Cnv.Dialog_Hwnd, dlg);
    SavePng(dlg, "file_conversion_dialog.png");
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  // The dialog handle is recorded while it is open and cleared when it closes.
  EXPECT_EQ(Cnv.Dialog_Hwnd, nullptr);
}

TEST_F(ConversionDialog, ScaleRunsOnTheEnabledChannelsIntoTheExtendedOutputName) {
  WriteFloats("a.bin", {1, 2, 3});
  WriteFloats("b.bin", {4, 5});
  wcscpy(Dsp.TFlnm[0], L"a.bin");
  wcscpy(Dsp.TFlnm[2], L"b.bin");
  wcscpy(Cnv.Out_TFlnm[0][0], L"a.bin");
  // Channel 0's output equals its input name, so it gets the extension "00" appended; channel 2's
  // differing name b2.bin is used as given. Factor 2.5 gives 2.5, 5, 7.5 and 10, 12.5.
  wcscpy(Cnv.Out_TFlnm[0][2], L"b2.bin");
  const INT_PTR r = Run([&](HWND dlg) {
    TestClick(dlg, IDC_CNV_ENABLE0);
    TestClick(dlg, IDC_CNV_ENABLE0 + 2);
    TestType(dlg, IDC_CNV_SCALAR, L"2.5");
    TestClick(dlg, OSI_SCALE);
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTFLNM0), L"a.bin00");
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTSIZE0), L"3");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(ReadFloats("a.bin00"), (std::vector<float>{2.5f, 5.0f, 7.5f}));
  EXPECT_EQ(ReadFloats("b2.bin"), (std::vector<float>{10.0f, 12.5f}));
  EXPECT_EQ(Boxes(L"Info", L"[a.bin] CONVERTED TO [a.bin00]"), 1);
  EXPECT_EQ(Boxes(L"Info", L"FILE(S) NOT CONVERTED"), 0);
}

LONG g_listed = 0;
// Keeps the point count handed to the list display and reports success; the cross-correlation
// below hands it 1.
BOOL CountListed(BOOL, const TCHAR *, LONG, LONG, LONG n, const float *, const double *, BOOL, double) {
  g_listed = n;
  return TRUE;
}

TEST_F(ConversionDialog, CrossCorrCorrelatesTheFirstTwoEnabledChannels) {
  OpsLinks.CrossCorrFiles = CrossCorrFiles;
  OpsLinks.DspListPostKill = CountListed;
  g_listed = 0;
  WriteFloats("a.bin", {0, 2, 0, 0});
  WriteFloats("b.bin", {0, 0, 3, 0});
  wcscpy(Dsp.TFlnm[0], L"a.bin");
  wcscpy(Dsp.TFlnm[3], L"b.bin");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_CNV_ENABLE0);
    TestClick(dlg, IDC_CNV_ENABLE0 + 3);
    // Zero shift steps with damping 1; the two queued answers reply to the length question and the
    // continue question in that order.
    TestType(dlg, IDC_CNV_NSTPS, L"0");
    TestType(dlg, IDC_CNV_DAMP, L"1");
    TestBoxResponderQueue(IDNO);  // twice the input length
    TestBoxResponderQueue(IDYES); // continue
    TestClick(dlg, IDC_CNV_CROSSCORR);
    TestClick(dlg, IDOK);
  });
  // The feature one point later in b: the only non-zero value at shift +1,
  // damped by 1 - 1/4.
  std::vector<float> want(9, 0.0f);
  want[5] = 6.0f * 0.75f;
  EXPECT_EQ(ReadFloats("AveBinF"), want);
  EXPECT_EQ(Boxes(L"Info", L"BASELINE OFFSETS NOT MODIFIED FOR [a.bin] & [b.bin]"), 1);
  EXPECT_EQ(Boxes(L"Info", L"FILE(S) NOT CONVERTED"), 0);
  EXPECT_EQ(g_listed, 1);
}

TEST_F(ConversionDialog, AFailedRunAndThenNoChannelShowTheStoredResult) {
  wcscpy(Dsp.TFlnm[1], L"missing.bin");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_CNV_ENABLE0 + 1);
    TestClick(dlg, OSI_INVERT);
    TestClick(dlg, IDC_CNV_ENABLE0 + 1); // off again
    TestClick(dlg, OSI_INVERT);           // nothing runs: the stored result speaks
    TestClick(dlg, IDCANCEL);
  });
  // The first INVERT fails on missing.bin and stores that result; with no channel enabled the
  // second repeats it, hence two NOT CONVERTED boxes but one open warning.
  EXPECT_EQ(Boxes(L"Info", L"FILE(S) NOT CONVERTED"), 2);
  EXPECT_EQ(Boxes(L"Warning", L"FAILED TO OPEN BINARY FILE [missing.bin]"), 1);
}

TEST_F(ConversionDialog, FieldsAreReadBackWithTheirLimits) {
  Run([&](HWND dlg) {
    TestType(dlg, IDC_CNV_NSTPS, L"-9");
    TestType(dlg, IDC_CNV_DAMP, L"-1");
    TestType(dlg, IDC_CNV_AVEPTS, L"12");
    TestType(dlg, IDC_CNV_SCALAR, L"not a number");
    TestType(dlg, IDC_CNV_SUBFLNM, L"Sub two");
    // APPLY reads the fields back: -9 shift steps are clamped to -7 and damping -1 to 0, as the
    // checks after the dialog show.
    TestClick(dlg, IDC_APPLY);
    EXPECT_EQ(Text(dlg, IDC_CNV_NSTPS), L"-7");
    SetDlgItemText(dlg, IDC_CNV_EXT, L"");
    // The marks typed after LIMIT reach Win.Mark_LAry through the second APPLY.
    TestClick(dlg, IDC_CNV_LIMIT);
    TestType(dlg, IDC_MARK_LO, L"100");
    TestType(dlg, IDC_MARK_HI, L"200");
    TestClick(dlg, IDC_APPLY);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Cnv.CCNStps_LAry[0], -7);
  EXPECT_EQ(Cnv.CCDamp_DAry[0], 0.0);
  EXPECT_EQ(Cnv.AvePts_LAry[0], 12);
  EXPECT_EQ(Cnv.Scalar_FAry[0], 1.0f); // a field that holds no number keeps its value
  EXPECT_EQ(std::wstring(Cnv.Sub_TFlnm[0]), L"Sub"); // a name up to its first blank
  EXPECT_EQ(Cnv.OutFlnmExt_TStr[0], 0);
  EXPECT_TRUE(Cnv.Limit_Stat[0]);
  EXPECT_EQ(Win.Mark_LAry[0][0], 100);
  EXPECT_EQ(Win.Mark_LAry[0][1], 200);
}

TEST_F(ConversionDialog, ResizeAndPulseHeightFields) {
  Dsp.Fsr = 3.5;
  Run([&](HWND dlg) {
    TestType(dlg, IDC_CNV_RSZOUT, L"640");
    EXPECT_TRUE(Cnv.RSz_Stat[0]); // the size fields took the focus
    EXPECT_EQ(Cnv.RSzOut_ULAry[0], 640u);
    // Typing into the input spacing turns the resize flag back off.
    TestType(dlg, IDC_CNV_STPIN, L"0");
    EXPECT_FALSE(Cnv.RSz_Stat[0]);
    EXPECT_EQ(Cnv.RSFrqStpIn_DAry[0], 3.5); // a spacing of 0 takes the free spectral range
    TestType(dlg, IDC_CNV_LVLHI, L"-0.5");
    TestType(dlg, IDC_CNV_SKIP, L"33");
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Cnv.PMTDisc_LvlHi, -0.5);
  EXPECT_EQ(Cnv.PMTDisc_SkipTot, 33);
}

TEST_F(ConversionDialog, NameButtons) {
  wcscpy(Dsp.TFlnm[0], L"Scan12a");
  wcscpy(Dsp.TFlnm[1], L"Run3");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_CNV_ITOO);
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTFLNM0 + 1), L"Run3");
    TestType(dlg, IDC_CNV_EXT, L"77");
    // NUMSUB swaps the first digit run of each output for the extension field: Scan12a becomes
    // Scan77a and Run3 becomes Run77, which OTOI then copies back to the inputs.
    TestClick(dlg, IDC_CNV_NUMSUB);
    EXPECT_EQ(Text(dlg, IDC_CNV_OUTFLNM0), L"Scan77a");
    TestClick(dlg, IDC_CNV_OTOI);
    EXPECT_EQ(Text(dlg, IDC_CNV_INFLNM0 + 1), L"Run77");
    SetDlgItemText(dlg, IDC_CNV_EXT, L"");
    TestClick(dlg, IDC_CNV_NUMSUB);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Warning", L"NO STRING TO REPLACE FIRST NUMBER WITH"), 1); // once, and no name changed
  EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[0][1]), L"Run77");
}

TEST_F(ConversionDialog, QuestionsBeforeTheOperations) {
  std::vector<int16_t> counts = {0, 1};
  // Two shorts, 0 and 1, make a four-byte file.
  std::ofstream("s.bin", std::ios::binary).write((const char *)counts.data(), 4);
  wcscpy(Dsp.TFlnm[0], L"s.bin");
  wcscpy(Cnv.Out_TFlnm[0][0], L"s.flt");
  WriteFloats("q.bin", std::vector<float>(24, 2.0f));
  wcscpy(Dsp.TFlnm[1], L"q.bin");
  wcscpy(Cnv.Out_TFlnm[0][1], L"q.co");
  Run([&](HWND dlg) {
    TestClick(dlg, IDC_CNV_ENABLE0);
    TestBoxResponderQueue(IDNO);  // to volts
    TestBoxResponderQueue(IDYES); // 16-bit
    TestBoxResponderQueue(IDNO);  // unipolar
    // The three answers lead to unipolar 16-bit scaling, 10/65536 per count: count 1 becomes
    // 10/65536, count 0 stays 0.
    TestClick(dlg, OSI_SHORT2FLOAT);
    TestClick(dlg, IDC_CNV_ENABLE0);
    TestClick(dlg, IDC_CNV_ENABLE0 + 1);
    TestType(dlg, IDC_CNV_AVEPTS, L"4");
    TestType(dlg, IDC_CNV_NSTPS, L"3");
    TestBoxResponderQueue(IDYES); // co-add over 3 sequences
    // AVEPTS 4 over 3 sequences gives Win_Hi 4 × 3 = 12, and the 24 values of q.bin co-add to 24 /
    // 3 = 8.
    TestClick(dlg, OSI_SEQCOADD);
    TestClick(dlg, OSI_SEQFFT);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(ReadFloats("s.flt"), (std::vector<float>{0.0f, 10.0f / 65536.0f}));
  EXPECT_EQ(Cnv.Seq_Tot[0], 3);
  EXPECT_EQ(Cnv.Win_Hi[0], 12);
  EXPECT_EQ(ReadFloats("q.co").size(), 8u);
  EXPECT_EQ(Boxes(L"Info", L"OPTION NOT CURRENTLY AVAILABLE"), 1);
}

TEST_F(ConversionDialog, OpSeqRunsOnSlotOneAndCanBeStoppedAndRerun) {
  PrepareHeldRun();
  Run([&](HWND dlg) {
    TestBoxResponderQueue(IDCANCEL); // no editor
    TestClick(dlg, IDC_CNV_OPSEQ);
    // Waits until the sequence thread sits inside the first input prompt, so the clicks below meet
    // a running OP SEQ.
    ASSERT_TRUE(TestPumpUntil([] { return g_entered.load() == 1; }, 20000));
    EXPECT_TRUE(Mti.FuncThread_Stat[1]);
    // NetCDF is refused while the sequence runs.
    TestClick(dlg, IDC_CNV_NETCDF);
    EXPECT_EQ(Boxes(L"Warning", L"NetCDF IMPORT NOT STARTED"), 1);
    // NO: the run is stopped, then started anew from the beginning.
    TestBoxResponderQueue(IDNO);
    TestBoxResponderQueue(IDCANCEL); // no editor for the new run
    TestClick(dlg, IDC_CNV_OPSEQ);
    // The NO answer stopped the held run and started a fresh one, whose prompt answered at once;
    // the flag drops once that run ends.
    ASSERT_TRUE(TestPumpUntil([] { return !Mti.FuncThread_Stat[1]; }, 20000));
    EXPECT_EQ(g_entered.load(), 2);
    EXPECT_EQ(Dsp.Init_FrqAbs, 5.0);
    EXPECT_EQ(ReadFloats("b.bin"), (std::vector<float>{3, 6}));
    TestClick(dlg, IDCANCEL);
  });
  // Joins the sequence thread, if one was started, so it has ended before the files and records
  // are checked.
  if (Mti.FuncThread_Hwnd[1]) WaitForSingleObject(Mti.FuncThread_Hwnd[1], 20000);
  EXPECT_EQ(Boxes(L"Question", L"OPSEQ THREAD RUNNING"), 1);
}

TEST_F(ConversionDialog, OpSeqCancelOnlyStopsTheRun) {
  PrepareHeldRun();
  Run([&](HWND dlg) {
    TestBoxResponderQueue(IDCANCEL);
    TestClick(dlg, IDC_CNV_OPSEQ);
    ASSERT_TRUE(TestPumpUntil([] { return g_entered.load() == 1; }, 20000));
    TestBoxResponderQueue(IDCANCEL); // abort the thread only
    TestClick(dlg, IDC_CNV_OPSEQ);
    // After CANCEL the slot is already free when the click returns.
    EXPECT_FALSE(Mti.FuncThread_Stat[1]);
    TestClick(dlg, IDCANCEL);
  });
  if (Mti.FuncThread_Hwnd[1]) WaitForSingleObject(Mti.FuncThread_Hwnd[1], 20000);
  EXPECT_EQ(g_entered.load(), 1);
  EXPECT_EQ(Dsp.Init_FrqAbs, 0.0); // the run ended before CALIB
  // No b.bin either: the run stopped inside SCALE's input prompt, before it wrote anything.
  EXPECT_FALSE(std::filesystem::exists("b.bin"));
}

// Installed as the file picker: always picks picked.bin and reports success.
BOOL PickFile(short, TCHAR *name, HWND) {
  wcscpy(name, L"picked.bin");
  return TRUE;
}

TEST_F(ConversionDialog, OpenPicksAFileForTheLastClickedChannel) {
  // An empty file, so the channel it lands on has no points.
  WriteFloats("picked.bin", {});
  FilePickerLink.DspFileWin95 = PickFile;
  Run([&](HWND dlg) {
    // Clicking channel 3's box makes it the channel that OPEN fills.
    TestClick(dlg, IDC_CNV_ENABLE0 + 3);
    TestClick(dlg, IDC_CNV_OPEN);
    EXPECT_EQ(Text(dlg, IDC_CNV_INFLNM0 + 3), L"picked.bin");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CNV_ENABLE0 + 3), (UINT)BST_UNCHECKED); // no points: disabled
    TestClick(dlg, IDC_CNV_NETCDF);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Warning", L"NetCDF IMPORT NOT AVAILABLE"), 1);
}

} // namespace
