// Dialog 112 "CALIBRATION, NORMALIZATION & LINEARIZATION DIALOG" on the
// offscreen platform.
#include <cmath>
#include <sstream>

#include "cal_gui_fixture.h"
#include "vexa/core/links.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"

namespace {

using CnlDialog = CalDialogTest;

TEST_F(CnlDialog, FillsEveryGroup) {
  // AOMRampF is the marker file name the dialog shows, and its size of 321 is read from this file.
  WriteFloats("AOMRampF", std::vector<float>(321, 0.0f));
  Cnl.C_Ave_Dif = 97;
  Cnl.C_Tot_UPts[0][0] = 12;
  Dsp.Fsr = 250.0;
  // A PTS/FSR of 0 is shown as 1 and stored as 1 after OK.
  Dsp.Pts_FSR = 0;
  WinActiveChannelMake(2);
  Win.CW_HiAve[2] = 4.5;
  Win.CW_LoAve[2] = 0.5;
  // With a zero Vm multiplier the dialog takes Vm and Vp from active channel 2's cursor averages,
  // 4.5 and 0.5.
  Cnl.N_Vm_Mult = 0.0f;
  const INT_PTR r = RunCnl([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, IDC_CNL_MKFLNM), L"AOMRampF");
    EXPECT_EQ(Text(dlg, IDC_CNL_MKSIZE), L"321");
    EXPECT_EQ(Text(dlg, IDC_CNL_AVEPTS), L"8");
    EXPECT_EQ(Text(dlg, IDC_CNL_CUTSCALAR), L"0.333333");
    EXPECT_TRUE(Checked(dlg, IDC_CNL_FLOATMIN));
    EXPECT_EQ(Text(dlg, IDC_CNL_AVEDIF), L"97");
    EXPECT_EQ(Text(dlg, IDC_CNL_POINTS), L"12");
    EXPECT_EQ(Text(dlg, IDC_CAL_POSFLNM), L"Mks");
    // Vm 0 takes the active channel's cursor averages.
    EXPECT_EQ(Text(dlg, IDC_CNL_NVM), L"4.500000");
    EXPECT_EQ(Text(dlg, IDC_CNL_NVP), L"0.500000");
    EXPECT_EQ(Text(dlg, IDC_CNL_SM), L"1000.000000");
    EXPECT_EQ(Text(dlg, IDC_CNL_LPTSFSR), L"1");
    EXPECT_EQ(Text(dlg, IDC_CNL_FSR), L"2.5000000000e+02");
    EXPECT_EQ(Text(dlg, IDC_CAL_FFTWIN), L"4.000000");
    // The handle is set while the dialog is open and cleared when it closes.
    EXPECT_EQ(Cnl.Dialog_Hwnd, dlg);
    SavePng(dlg, "cnl_dialog.png");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  EXPECT_EQ(Cnl.Dialog_Hwnd, nullptr);
}

TEST_F(CnlDialog, StepAndFreeSpectralRangeFollowEachOther) {
  Dsp.Pts_FSR = 100;
  Dsp.Fsr = 250.0;
  RunCnl([&](HWND dlg) {
    // The step follows as FSR divided by PTS/FSR (500/100 = 5), and a typed step sets FSR back (2
    // * 100 = 200).
    TestType(dlg, IDC_CNL_FSR, L"500");
    EXPECT_EQ(Text(dlg, IDC_CNL_FRQSTP), L"5.0000000000");
    TestType(dlg, IDC_CNL_FRQSTP, L"2");
    EXPECT_EQ(Text(dlg, IDC_CNL_FSR), L"2.0000000000e+02");
    // A PTS/FSR of 0 is turned into 1; OK then stores Frq_Stp[3] as 200/1 = 200.
    TestType(dlg, IDC_CNL_LPTSFSR, L"0");
    EXPECT_EQ(Text(dlg, IDC_CNL_LPTSFSR), L"1");
    TestClick(dlg, IDOK);
  });
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 200.0);
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 200.0);
}

TEST_F(CnlDialog, CutoffModesNearAndCancel) {
  Cnl.Mks_UPts = 17;
  Cnl.L_NearMk_Stat = 1;
  Cnl.L_Init_Mk = 3;
  Cnl.L_Fin_Mk = 5;
  const INT_PTR r = RunCnl([&](HWND dlg) {
    // The two cutoff modes exclude each other, and their flags are kept even after Cancel.
    TestClick(dlg, IDC_CNL_SCALEDIFF);
    EXPECT_TRUE(Checked(dlg, IDC_CNL_SCALEDIFF));
    EXPECT_FALSE(Checked(dlg, IDC_CNL_FLOATMIN));
    // Clearing Near resets the marker range to 0 through Mks_UPts, here 0 to 17.
    TestClick(dlg, IDC_CNL_NEAR);  // cleared
    EXPECT_EQ(Text(dlg, IDC_CNL_INIT), L"0");
    EXPECT_EQ(Text(dlg, IDC_CNL_FINAL), L"17");
    TestType(dlg, IDC_CNL_AVEPTS, L"3");  // read back only with the next trigger
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(Cnl.C_CutMinMax_Stat, 1);
  EXPECT_EQ(Cnl.C_CutMinOnly_Stat, 0);
  // The typed 3 is never read back, so the averaging points stay at 8.
  EXPECT_EQ(Cnl.C_Ave_Pts, 8);
}

TEST_F(CnlDialog, NormalizeNeedsAReference) {
  WriteFloats("PmtF", {1, 2, 3});
  WriteFloats("UVPowPDF", {1, 1, 1});
  // Vm is left at zero, so the first Normalize is refused with a warning.
  WinActiveChannelMake(9);
  Cnl.N_Vm_Mult = 0.0f;
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_NORMALIZE);
    EXPECT_EQ(Boxes(L"Warning", L"REFERENCE VOLTAGE (Vm) ZERO"), 1);
    TestType(dlg, IDC_CNL_NVM, L"2");
    // With Vm 2 and a power of 1 each sample is doubled (1, 2, 3 become 2, 4, 6), and the output
    // names chain from PmtF to PmtFo and PmtFol.
    TestClick(dlg, IDC_CNL_NORMALIZE);
    EXPECT_EQ(Text(dlg, IDC_CNL_LINFLNM), L"PmtFo");
    EXPECT_EQ(Text(dlg, IDC_CNL_LOUTFLNM), L"PmtFol");
    EXPECT_EQ(Text(dlg, IDC_CNL_NOUTSIZE), L"3");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(ReadFloats("PmtFo"), (std::vector<float>{2, 4, 6}));
}

TEST_F(CnlDialog, MarkerToolsAndLinearization) {
  // A marker trace with three spikes and a channel to linearize over them.
  std::vector<float> trace(400, 0.0f);
  // Spikes 100 points apart give three peaks and an average spacing of 100.
  for (int p : {100, 200, 300}) trace[(size_t)p] = 10.0f;
  WriteFloats("AOMRampF", trace);
  WriteFloats("PmtF", std::vector<float>(400, 1.0f));
  Cnl.C_Ave_Pts = 1;
  Dsp.Fsr = 10.0;
  Dsp.Pts_FSR = 10;
  // Only the cutoff question takes this answer; the question about the existing Mks file gets the
  // default OK.
  TestBoxResponderQueue(IDYES);  // the peak finder's cutoff
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_PEAKFIND);
    EXPECT_EQ(Text(dlg, IDC_CNL_AVEDIF), L"100");
    TestClick(dlg, IDC_CNL_LINEARIZE);
    EXPECT_EQ(Text(dlg, IDC_CNL_LOUTSIZE), L"30");
    TestClick(dlg, IDC_CNL_CREATE);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Info", L"PEAKS FOUND = [3]"), 1);
  EXPECT_EQ(Boxes(L"Info", L"MARKER SPACING STATISTICS"), 1);
  EXPECT_EQ(Boxes(L"Info", L"IN FLNM [PmtF] LINEARIZED TO [PmtFl]"), 1);
  EXPECT_EQ(Boxes(L"Question", L"MARKER FILE [Mks] EXISTS"), 1);
  EXPECT_EQ(ReadText("Mks"), "100\n200\n300\n");  // the default answer kept the peaks
  EXPECT_EQ(Cnl.Mks_Dif, nullptr);                 // freed when the dialog closed
}

TEST_F(CnlDialog, StepFindRampJumpsOrTtlEdges) {
  std::vector<float> ramp(60, 1.0f);
  // The signal steps from 1 to 5 at point 30; step finding writes 30, while TTL mode looks only
  // for falling edges and writes none.
  for (int i = 30; i < 60; i++) ramp[(size_t)i] = 5.0f;
  WriteFloats("AOMRampF", ramp);
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_STPFIND);
    EXPECT_EQ(ReadText("Mks"), "30\n");
    // With TTL the edges are sought: a rising step has none.
    TestClick(dlg, IDC_CNL_TTL);
    TestClick(dlg, IDC_CNL_STPFIND);
    EXPECT_EQ(ReadText("Mks"), "");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Info", L"TTL NEGATIVE GOING TRANSITIONS WRITTEN=[0]"), 1);
  EXPECT_EQ(Boxes(L"Info", L"JUMP POINTS WRITTEN=[1]"), 1);
}

TEST_F(CnlDialog, AsciiFileBecomesOneBasedMarkers) {
  // Positions.txt is read first, then Lockin.txt is named and the lock-in flag is set.
  WriteText("Positions.txt", "0\n120\n250\n");
  WriteText("Lockin.txt", "1 2.5 3.5\n");
  RunCnl([&](HWND dlg) {
    TestType(dlg, IDC_CAL_POSFLNM, L"Positions.txt");
    TestType(dlg, IDC_CAL_POSFLNM, L"Lockin.txt");
    EXPECT_EQ(Cnl.MksLockIn_Stat, 1);
    TestClick(dlg, IDCANCEL);
  });
  ASSERT_NE(Cnl.Mks_Pos, nullptr);
  // The positions read are 0, 120 and 250, with Mks_UPts 2, the index of the last one.
  EXPECT_EQ(Cnl.Mks_UPts, 2u);
  EXPECT_EQ(Cnl.Mks_Pos[0], 0);
  EXPECT_EQ(Cnl.Mks_Pos[1], 120);
  EXPECT_EQ(Cnl.Mks_Pos[2], 250);
  EXPECT_STREQ(Cnl.C_PosFlnm, L"Lockin.txt");
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[0][0], 1);
}

TEST_F(CnlDialog, MissingServicesSayNotAvailable) {
  WriteFloats("SG100F_AveI", {1, 2, 3});
  // With these links null, each button shows a NOT AVAILABLE warning, and the display switch stays
  // unchecked.
  ShellLink.AnalysisProc = nullptr;
  ShellLink.ManConvProc = nullptr;
  ShellLink.ChildWindowOpenClose = nullptr;
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_SATNFIT);
    TestClick(dlg, IDC_CNL_SATNCORR);
    TestClick(dlg, IDC_CNL_ANALDIAG);
    TestClick(dlg, IDC_CNL_CNVDIAG);
    TestClick(dlg, IDC_CNL_DSP);
    EXPECT_FALSE(Checked(dlg, IDC_CNL_DSP));
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Warning", L"SATN NLLSF\n\nSATURATION FIT NOT AVAILABLE"), 1);
  EXPECT_EQ(Boxes(L"Warning", L"SATN CORR\n\nSATURATION CORRECTION NOT AVAILABLE"), 1);
  EXPECT_EQ(Boxes(L"Warning", L"ANAL DIAG\n\nANALYSIS OPTIONS DIALOG NOT AVAILABLE"), 1);
  EXPECT_EQ(Boxes(L"Warning", L"CNV DIAG\n\nFILE CONVERSION DIALOG NOT AVAILABLE"), 1);
  EXPECT_EQ(Cnl.C_Child_AsciiDsp_Stat[0][0], 0);
}

// A stand-in sub-dialog that counts its openings and closes at once.
int sub_opened = 0;
// It counts each opening at WM_INITDIALOG, ends at once with IDOK and handles no other message.
INT_PTR SubDialog(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  sub_opened++;
  EndDialog(dlg, IDOK);
  return FALSE;
}

TEST_F(CnlDialog, SubDialogsOpenOwnedByTheDialog) {
  // Both links open SubDialog, so the two clicks count 2.
  ShellLink.AnalysisProc = SubDialog;
  ShellLink.ManConvProc = SubDialog;
  sub_opened = 0;
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_ANALDIAG);
    TestClick(dlg, IDC_CNL_CNVDIAG);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(sub_opened, 2);
}

TEST_F(CnlDialog, PowerFitAndFrequenciesAtTheMarkers) {
  std::vector<float> s(200), p(200);
  for (int i = 0; i < 200; i++) {
    p[(size_t)i] = 1.0f + 0.01f * (float)(i % 17);
    // The signal is 3p + 0.5, so the fit's Vp comes out as -0.5/3 = -0.166667.
    s[(size_t)i] = 3.0f * p[(size_t)i] + 0.5f;
  }
  WriteFloats("PmtF", s);
  WriteFloats("UVPowPDF", p);
  WriteFloats("Chn", s);
  wcscpy(Dsp.TFlnm[1], L"Chn");
  WinActiveChannelMake(1);
  // One marker at 10 gives the frequency and value that POS2FRQ writes to FrqItn.dat.
  WriteText("Mks", "10\n");
  RunCnl([&](HWND dlg) {
    TestClick(dlg, IDC_CNL_LSF);
    EXPECT_EQ(Text(dlg, IDC_CNL_NVP), L"-0.166667");
    TestClick(dlg, IDC_CNL_POS2FRQ);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Info", L"NRM FIT"), 1);
  EXPECT_EQ(Boxes(L"Info", L"FRQ/ITN WRITTEN TO FILE [FrqItn.dat]"), 1);
  EXPECT_FALSE(ReadText("FrqItn.dat").empty());
}

} // namespace
