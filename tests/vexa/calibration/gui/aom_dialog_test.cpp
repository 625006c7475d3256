// Dialog 110 "AOM CALIBRATION DIALOG" on the offscreen platform.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "cal_gui_fixture.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"

namespace {

class AomDialog : public CalDialogTest {
 protected:
  void SetUp() override {
    CalDialogTest::SetUp();
    // All nine names of set 0 start empty, so a test sees only the names it writes.
    for (int c = 0; c < 9; c++) Cnv.Out_TFlnm[0][c][0] = 0;
  }
  // Brings error signal n into view and clicks it, as a user does; the
  // selector lives as long as the program, so every test sets it.
  static void SelectErr(HWND dlg, int n) {
    // The list is scrolled first so that the item is in view when it is clicked; any nonzero n
    // scrolls to the bottom.
    TestScroll(dlg, IDC_AOM_ERRCHN, n ? SB_BOTTOM : SB_TOP);
    TestSelect(dlg, IDC_AOM_ERRCHN, n);
  }
};

TEST_F(AomDialog, FillsTheGridAndTheFields) {
  WriteFloats("Etalon", std::vector<float>(1234, 1.0f));
  // Set 0's name for channel 3 is empty, so the dialog takes "Etalon" from the channel table and
  // reads its size of 1234 from the file.
  wcscpy(Dsp.TFlnm[3], L"Etalon");
  wcscpy(Cnv.Out_TFlnm[0][5], L"Other");
  Dsp.Fsr = 300.0;
  // A PTS/FSR of 0 is turned into 1, which gives the resolution 300/1 shown below and the stored
  // value of 1 checked after OK.
  Dsp.Pts_FSR = 0;
  Aom.THz_BegFrq = 15000.123456;
  Aom.THz_EndFrq = 15001.0;
  // A zero output step is stored as 1.0 once the dialog closes with OK.
  Aom.THz_OutFrqStp = 0.0;
  const INT_PTR r = RunAom([&](HWND dlg) {
    // An empty name of set 0 comes from the channel table, with its size.
    EXPECT_EQ(Text(dlg, IDC_AOM_FLNM0 + 3), L"Etalon");
    EXPECT_EQ(Text(dlg, IDC_AOM_SIZE0 + 3), L"1234");
    EXPECT_EQ(Text(dlg, IDC_AOM_FLNM0 + 5), L"Other");
    EXPECT_EQ(Text(dlg, IDC_AOM_SIZE0 + 5), L"0");
    EXPECT_EQ(Cnv.OFl_Sz[3], 1234u);
    // Roles 8, 1, 4, 2, 7, 5.
    EXPECT_TRUE(Checked(dlg, IDC_AOM_IN0 + 8));
    EXPECT_TRUE(Checked(dlg, IDC_AOM_CAL0 + 1));
    EXPECT_TRUE(Checked(dlg, IDC_AOM_ERR0 + 4));
    EXPECT_TRUE(Checked(dlg, IDC_AOM_MRK0 + 2));
    EXPECT_TRUE(Checked(dlg, IDC_AOM_OUT0 + 7));
    EXPECT_TRUE(Checked(dlg, IDC_AOM_PHASE0 + 5));
    EXPECT_EQ(Text(dlg, IDC_AOM_BEGFRQ), L"15000.1235");
    EXPECT_EQ(Text(dlg, IDC_AOM_OUTRESOL), L"3.000000e+02");  // Fsr / Pts_FSR, PTS/FSR 0 made 1
    EXPECT_EQ(Text(dlg, IDC_AOM_RFLOW), L"185.0000");
    EXPECT_EQ(Text(dlg, IDC_AOM_VOLTHIGH), L"9.5950");
    EXPECT_EQ(Text(dlg, IDC_AOM_RMPFLNM), L"AomRamp.dat");
    EXPECT_EQ(Text(dlg, IDC_AOM_WMFLNM), L"WaveFreq.dat");
    EXPECT_EQ(Text(dlg, IDC_AOM_INTVSIZE), L"512");
    EXPECT_EQ(Text(dlg, IDC_CAL_POSFLNM), L"Mks");
    SavePng(dlg, "aom_dialog.png");
    TestClick(dlg, IDC_CAL_APPLY);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  EXPECT_EQ(Aom.THz_OutFrqStp, 1.0);
  EXPECT_EQ(Aom.THz_Out_USz, 1u);
  // A value shown with four decimals keeps all of them.
  EXPECT_DOUBLE_EQ(Aom.THz_BegFrq, 15000.123456);
}

TEST_F(AomDialog, ErrorSelectorKeepsBothSignals) {
  // The second error signal starts on channel 0, which the check after switching to it expects.
  Aom.Radio_Chn[6] = 0;
  RunAom([&](HWND dlg) {
    SelectErr(dlg, 0);
    TestType(dlg, IDC_AOM_ERRFRQ, L"12.5");
    TestType(dlg, IDC_AOM_ERRZEROV, L"0.25");
    // While signal 0 is selected, a channel click goes to Radio_Chn[2]; Radio_Chn[6], the second
    // signal's channel, stays 0.
    TestClick(dlg, IDC_AOM_ERR0 + 6);
    SelectErr(dlg, 1);
    // The second signal's values and channel are shown.
    EXPECT_EQ(Text(dlg, IDC_AOM_ERRFRQ), L"0.000000");
    EXPECT_TRUE(Checked(dlg, IDC_AOM_ERR0 + 0));
    TestType(dlg, IDC_AOM_ERRFRQ, L"7");
    SelectErr(dlg, 0);
    EXPECT_EQ(Text(dlg, IDC_AOM_ERRFRQ), L"12.500000");
    TestClick(dlg, IDOK);
  });
  EXPECT_DOUBLE_EQ(Aom.Err_Frq[0], 12.5);
  EXPECT_DOUBLE_EQ(Aom.Err_ZeroV[0], 0.25);
  EXPECT_EQ(Aom.Radio_Chn[2], 6);
  EXPECT_DOUBLE_EQ(Aom.Err_Frq[1], 7.0);
  EXPECT_EQ(Aom.Radio_Chn[6], 0);
}

TEST_F(AomDialog, ZeroErrorLimitsTakeTheCursorAverages) {
  // The dialog starts with error signal 0 on channel 4 (the first test finds ERR0+4 checked), so
  // these are the cursor averages that zero limits fall back to.
  Win.CW_LoAve[4] = -0.75;
  Win.CW_HiAve[4] = 0.5;
  RunAom([&](HWND dlg) {
    SelectErr(dlg, 0);
    // Zero in both limits makes the dialog fill the minimum with CW_LoAve and the maximum with
    // CW_HiAve.
    TestType(dlg, IDC_AOM_ERRMINV, L"0");
    TestType(dlg, IDC_AOM_ERRMAXV, L"0");
    EXPECT_EQ(Text(dlg, IDC_AOM_ERRMINV), L"-0.750000");
    TestClick(dlg, IDOK);
  });
  EXPECT_DOUBLE_EQ(Aom.Err_MinV[0], -0.75);
  EXPECT_DOUBLE_EQ(Aom.Err_MaxV[0], 0.5);
}

TEST_F(AomDialog, RampSwitchWithoutFileDumpsTheLinearTable) {
  RunAom([&](HWND dlg) {
    // With no AomRamp.dat the switch is refused and left unchecked, and the linear table is
    // written to AomRmp_Test.dat.
    TestClick(dlg, IDC_AOM_RMPSTAT);
    EXPECT_FALSE(Checked(dlg, IDC_AOM_RMPSTAT));
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(L"Info", L"CALIBRATION FILE [AomRamp.dat] NOT FOUND\n\nLINEAR CALIBRATION USED"), 1);
  std::istringstream dump(ReadText("AomRmp_Test.dat"));
  std::string line;
  // The file holds a header line and then 901 table rows.
  std::getline(dump, line);
  EXPECT_EQ(line, "PT     AOM VOLT     FRQ");
  int rows = 0;
  while (std::getline(dump, line)) rows++;
  EXPECT_EQ(rows, 901);
  EXPECT_EQ(Aom.RmpVolt_pt, nullptr);  // freed when the dialog closed
}

TEST_F(AomDialog, CancelKeepsWhatWasAlreadyTakenOver) {
  const INT_PTR r = RunAom([&](HWND dlg) {
    TestType(dlg, IDC_AOM_MINRES, L"0.5"); // taken at the next read-all only
    TestType(dlg, IDC_AOM_JMPWIN, L"5");   // read back when left, with every changed field
    TestType(dlg, IDC_AOM_LOWERMK, L"7");  // not read back yet
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  // Jmp_Width and THz_MinResIntv keep what was read before Cancel; the marker field typed last is
  // never read.
  EXPECT_EQ(Aom.Jmp_Width, 5);
  EXPECT_DOUBLE_EQ(Aom.THz_MinResIntv, 0.5);
  EXPECT_EQ(Aom.THz_LowerMk, 0);
}

TEST_F(AomDialog, TooLongNameIsRefused) {
  RunAom([&](HWND dlg) {
    // Typed 230 characters long, the name is refused with a warning, and the stored name stays
    // under 200 characters.
    TestType(dlg, IDC_AOM_FLNM0 + 2, std::wstring(230, L'x'));
    TestClick(dlg, IDC_CAL_APPLY);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Warning", L"FILENAME"), 1);
  EXPECT_LT(wcslen(Cnv.Out_TFlnm[0][2]), 200u);
}

TEST_F(AomDialog, WavemeterPhasesRunFromTheButtons) {
  std::ostringstream w;
  // Eleven readings from 15000.00 to 15000.10 in steps of 0.01 give the 10 intervals and the end
  // frequency checked after phase I.
  for (int k = 0; k <= 10; k++) w << 15000.0 + 0.01 * k << "\n";
  WriteText("WaveFreq.dat", w.str());
  WriteFloats("Scan", std::vector<float>(1000, 1.0f));
  wcscpy(Cnv.Out_TFlnm[0][8], L"Scan");
  wcscpy(Cnv.Out_TFlnm[0][7], L"ScanOut");
  Aom.THz_ItnTotPts = 100;
  TestBoxResponderQueue(IDYES);  // the range confirmation of phase I
  RunAom([&](HWND dlg) {
    TestClick(dlg, IDC_AOM_THZ1);
    EXPECT_EQ(Text(dlg, IDC_AOM_TOTINTV), L"10");
    EXPECT_EQ(Text(dlg, IDC_AOM_ENDFRQ), L"15000.1000");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Info", L"CALIBRATION COMPLETE"), 1);
  EXPECT_EQ(ReadFloats("FRQ_FRQ").size(), 1000u);
}

TEST_F(AomDialog, AomCalibrationAndDemodulationButtons) {
  const int n = 4000;
  std::vector<float> ramp(n), data(n), ref(n), mk(n, 1.0f), zero(n, 0.0f);
  for (int t = 0; t < n; t++) {
    // Each sweep of 1000 samples climbs from 1.24 V to 1.24 + 8.355 = 9.595 V, the high voltage
    // the dialog shows by default.
    ramp[(size_t)t] = (float)(1.24 + 8.355 * ((t % 1000) + 0.5) / 1000);
    data[(size_t)t] = (float)(t % 7);
    // The reference is a square wave of period 20: ten samples of 1, then ten of 0.
    ref[(size_t)t] = (t / 10) % 2 ? 0.0f : 1.0f;
  }
  // Each name goes to its channel index, so the roles 8, 1, 4, 2, 7, 5 read Data, Ramp, Err, Mk,
  // Out and Ref.
  const char *names[9] = {"c0", "Ramp", "Mk", "c3", "Err", "Ref", "Err2", "Out", "Data"};
  std::vector<std::vector<float>> files = {zero, ramp, mk, zero, zero, ref, zero, zero, data};
  for (int c = 0; c < 9; c++) {
    WriteFloats(names[c], files[(size_t)c]);
    swprintf(Cnv.Out_TFlnm[0][c], 200, L"%s", names[c]);
  }
  // The jump points 1000, 2000 and 3000 are the starts of sweeps 2 to 4.
  WriteText("Mks", "1000\n2000\n3000\n");
  Dsp.Fsr = 520.0;
  Dsp.Pts_FSR = 100;
  RunAom([&](HWND dlg) {
    TestClick(dlg, IDC_AOM_AOMCAL);
    // The answer is queued between the two clicks, so the boxes of the AOM calibration get the
    // default OK.
    TestBoxResponderQueue(IDYES);  // the output of the demodulation exists
    TestClick(dlg, IDC_AOM_DEMOD);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(L"Info", L"AOM LINEARIZATION"), 1);
  EXPECT_EQ(Boxes(L"Info", L"DEMODULATION COMPLETE"), 1);
  EXPECT_FALSE(ReadFloats("Out1").empty());
  EXPECT_EQ(ReadFloats("Mkf").size(), (size_t)n);
  // Channel 2 keeps its marker name after both runs.
  EXPECT_STREQ(Cnv.Out_TFlnm[0][2], L"Mk");
}

} // namespace
