// The ringdown fit dialog 1406 and the cavity mode structure dialog 10300:
// fresh values, unit conversions, the start rate from the time step, refusals
// while a fit runs, a live fit stopped in two stages, the sequence mode, and
// the mode sticks and labels drawn in their child window.
#include <cmath>
#include <random>

#include "fit_gui_fixture.h"
#include "vexa/fitting/cavity_modes.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/resources/fitting_ids.h"

namespace {

class RdfDialogTest : public FitGuiTest {
 protected:
  HWND Open() {
    Sim.Dsp_Assoc_Chn[kSet] = kChn;
    Lsf.RdfDialog_Stat[kSet] = LsfRdfDialog(kSet, TRUE, Win.Parent_Hwnd);
    TestPump();
    return Lsf.RdfDialog_Hwnd[kSet];
  }
  // Ringdowns long enough that one cycle of a fit takes a while.
  void Ringdowns(LONG points) {
    std::mt19937 gen(4);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<float> y(points);
    for (LONG k = 0; k < points; k++) y[k] = (float)(std::exp(-5.0e6 * k * 1e-9) + 0.05 + noise(gen));
    FitWriteChannel(y, 0.0, 1e-9);
    Rdf.Fit_MinCut = 1e-6;
    Lsf.Seq_Sz = points + 1;
    Lsf.Tot_Cycs = 1000000;
  }
};

TEST_F(RdfDialogTest, FreshDialogShowsTheDefaults) {
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(dlg, IDC_RD_AMP), L"1.000000");
  EXPECT_EQ(Text(dlg, IDC_RD_RATE), L"0.005000");
  EXPECT_EQ(Text(dlg, IDC_RD_OFS), L"0.000000");
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RD_VAR_AMP), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RD_VAR_RATE), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RD_VAR_OFS), (UINT)BST_CHECKED);
  EXPECT_EQ(Text(dlg, IDC_FIT_SEG_SZ), L"10000000");
  EXPECT_EQ(Text(dlg, IDC_FIT_SEQ_SZ), L"123");
  EXPECT_EQ(Text(dlg, IDC_FIT_UPD), L"10");
  EXPECT_EQ(Text(dlg, IDC_FIT_CYC), L"50");
  EXPECT_EQ(Text(dlg, IDC_FIT_CRIT), L"0.000e+00");
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Picture(dlg, "vexa_ringdown_fit_dialog.png", &w, &h, &px);
  EXPECT_GT(h, 250);
}

TEST_F(RdfDialogTest, TimeStepSetsTheStartRateAndRateIsInGigahertz) {
  HWND dlg = Open();
  TestType(dlg, IDC_FIT_SEQ_SZ, L"1000");
  EXPECT_EQ(Lsf.Seq_Sz, 1000);
  TestType(dlg, IDC_RD_HORZSTP, L"2");
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 2e-9);
  EXPECT_DOUBLE_EQ(Rdf.Prms[kSet][1], 2.5e6);
  EXPECT_EQ(Text(dlg, IDC_RD_RATE), L"0.002500");
  TestType(dlg, IDC_RD_RATE, L"0.004");
  EXPECT_DOUBLE_EQ(Rdf.Prms[kSet][1], 4.0e6);
  // Leaving the time step unchanged estimates the rate again.
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_RD_HORZSTP, EN_KILLFOCUS), 0);
  EXPECT_DOUBLE_EQ(Rdf.Prms[kSet][1], 2.5e6);
  // The main plot draws the fitted decay once an interval is marked.
  Win.Mark_LAry[0][1] = 40;
  TestClick(dlg, IDC_RD_VAR_OFS);
  EXPECT_TRUE(Rdf.Dsp_Stat[kSet]);
  EXPECT_FALSE(Rdf.Var_Stat[kSet][4]);
}

// A box clicked reads every field: the step and the rate, shown scaled,
// keep their values when left alone (scaled back they would not), and the
// amplitude its digits beyond the six shown.
TEST_F(RdfDialogTest, ScaledFieldsLeftAloneKeepTheirValues) {
  HWND dlg = Open();
  const double step = 7.842759365081889e-08, rate = 3333333.3333, amp = 1.0 / 3.0;
  ASSERT_NE((step * 1e9) * 1e-9, step);
  ASSERT_NE((rate * 1e-9) * 1e9, rate);
  Dsp.Frq_Stp[3] = step;
  Rdf.Prms[kSet][1] = rate;
  Rdf.Prms[kSet][0] = amp;
  FitRefresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_RD_HORZSTP), L"7.84275937e+01");
  EXPECT_EQ(Text(dlg, IDC_RD_RATE), L"0.003333");
  TestClick(dlg, IDC_RD_VAR_AMP);
  EXPECT_FALSE(Rdf.Var_Stat[kSet][0]);
  EXPECT_EQ(Dsp.Frq_Stp[3], step);
  EXPECT_EQ(Rdf.Prms[kSet][1], rate);
  EXPECT_EQ(Rdf.Prms[kSet][0], amp);
  TestType(dlg, IDC_RD_RATE, L"0.004");
  EXPECT_EQ(Rdf.Prms[kSet][1], 0.004 * 1e9);
  EXPECT_EQ(Dsp.Frq_Stp[3], step);
}

TEST_F(RdfDialogTest, SizesEditedWhileRunningAreRestored) {
  HWND dlg = Open();
  FitRunSetStat(kSet, TRUE);
  TestType(dlg, IDC_FIT_SEQ_SZ, L"77");
  EXPECT_TRUE(AnyBox(L"STOP NLLSF FIRST\n\nPARAMETER NOT MODIFIED"));
  EXPECT_EQ(Lsf.Seq_Sz, 123);
  EXPECT_EQ(Text(dlg, IDC_FIT_SEQ_SZ), L"123");
  TestType(dlg, IDC_FIT_CYC, L"9");
  EXPECT_EQ(Lsf.Tot_Cycs, 9);
  FitRunSetStat(kSet, FALSE);
}

TEST_F(RdfDialogTest, LiveFitStopsAfterOneAbortOrAtOnceAfterTwo) {
  Ringdowns(2000000);
  HWND dlg = Open();
  Win.Mark_LAry[0][0] = 5;
  Win.Mark_LAry[0][1] = 1990000;
  TestClick(dlg, IDC_FIT_RUN);
  ASSERT_TRUE(TestPumpUntil([] { return Lsf.MrqMin_Stat[0] == 1 || FitRunKind() == 0; }, 60000));
  ASSERT_TRUE(FitRunStat(kSet));
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyStatus(L"3|USE ABORT AGAIN TO HALT IMMEDIATELY"));
  ASSERT_TRUE(TestPumpUntil([] { return FitRunKind() == 0; }, 60000));
  EXPECT_GT(Rdf.Prms_SD[kSet][1], 0.0);
  EXPECT_NEAR(Rdf.Prms[kSet][1], 5.0e6, 1e5);
  EXPECT_FALSE(AnyBox(L"NLLSF ABORTED"));
  // Again, two ABORTs (the worker held before its cycle 1): the fit stops at
  // once and writes nothing.
  Rdf.Prms_SD[kSet][1] = 0.0;
  Lsf.MrqMin_Stat[0] = 0;
  FitStatusGateArm(L"2|NLLSF RUNNING - CYCLE=[1]");
  TestClick(dlg, IDC_FIT_RUN);
  ASSERT_TRUE(TestPumpUntil([] { return FitStatusGateHeld() || FitRunKind() == 0; }, 60000));
  TestClick(dlg, IDC_FIT_ABORT);
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyStatus(L"3|NLLSF STOPPED"));
  FitStatusGateOpen();
  ASSERT_TRUE(TestPumpUntil([] { return FitRunKind() == 0; }, 60000));
  EXPECT_TRUE(AnyBox(L"NLLSF ABORTED ON CYCLE"));
  EXPECT_EQ(Rdf.Prms_SD[kSet][1], 0.0);
}

TEST_F(RdfDialogTest, SequenceModeAndTheCloseBox) {
  FitWriteChannel(std::vector<float>(1000, 1.0f), 0.0, 1e-9);
  HWND dlg = Open();
  TestClick(dlg, IDC_FIT_SEQFIT);
  EXPECT_TRUE(AnyBox(L"RDF NLLSF\n\nDEFINE FIT INTERVAL USING MARKS FIRST\n\nABORTING"));
  Win.Mark_LAry[0][1] = 1000;
  TestClick(dlg, IDC_FIT_SEQFIT);
  EXPECT_TRUE(Lsf.RdfSeqFit_Stat);
  EXPECT_EQ(ChildCalls().back(), L"open 2,0");
  EXPECT_EQ(Win.Child_Mark_LAry[kSet][0][1], 1000);
  EXPECT_EQ(Cnl.C_Child_Data_Type[kSet][0], 3);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FIT_SEQFIT), (UINT)BST_CHECKED);
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Lsf.RdfSeqFit_Stat);
  EXPECT_EQ(ChildCalls().back(), L"close 2,0");
  EXPECT_FALSE(Lsf.RdfDialog_Stat[kSet]);
  EXPECT_FALSE(IsWindowVisible(dlg));
}

TEST_F(RdfDialogTest, ModeCalcOpensTheCavityDialogAndItsChildWindow) {
  HWND dlg = Open();
  TestClick(dlg, IDC_RD_MODECALC);
  EXPECT_TRUE(Rdf.Cavity_Sim_Stat);
  ASSERT_NE(Rdf.Cavity_Hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(Rdf.Cavity_Hwnd));
  EXPECT_EQ(ChildCalls().back(), L"open 9,0");  // the cavity child window
  EXPECT_TRUE(Rdf.Child_Stat);
  HWND cav = Rdf.Cavity_Hwnd;
  EXPECT_EQ(Text(cav, IDC_CM_FSR), L"129.22089");
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Picture(cav, "vexa_cavity_mode_dialog.png", &w, &h, &px);
  // The trackbars move the offset and the points per FSR.
  TestDrag(cav, IDC_CM_OFS_TB, 250);
  EXPECT_EQ(Rdf.Cavity_FSR_Ofs, 250);
  EXPECT_EQ(Text(cav, IDC_CM_FSR_OFS), L"250");
  TestDrag(cav, IDC_CM_PTS_TB, 600);
  EXPECT_EQ(Rdf.Cavity_FSR_Pts, 600);
  // An FSR typed sets the length.
  TestType(cav, IDC_CM_FSR, L"150");
  EXPECT_NEAR(Rdf.Cavity_Length, 99.930819, 1e-6);
  EXPECT_EQ(Text(cav, IDC_CM_FSR), L"150.00000");
  // The close box of the cavity dialog switches the display off.
  SendMessage(cav, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Rdf.Cavity_Sim_Stat);
  FitRefresh(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RD_MODECALC), (UINT)BST_UNCHECKED);
  // MODE CALC again shows it; unticked, it closes the cavity window.
  TestClick(dlg, IDC_RD_MODECALC);
  EXPECT_TRUE(Rdf.Cavity_Sim_Stat);
  TestClick(dlg, IDC_RD_MODECALC);
  EXPECT_FALSE(Rdf.Cavity_Sim_Stat);
  EXPECT_FALSE(IsWindowVisible(cav));
  EXPECT_EQ(ChildCalls().back(), L"close 9,0");
  EXPECT_FALSE(Rdf.Child_Stat);
}

// The stick rows and labels of the cavity child window [9][0], a drawing
// area 400 x 160 (the window's painting draws the rows).
TEST_F(RdfDialogTest, CavitySticksAndLabelsOfTheCavityWindow) {
  std::vector<float> rows[3];
  for (auto &r : rows) r.assign(CAVITY_DRAW_COLUMNS, 0.0f);
  Win.CM_DrawAry1 = rows[0].data();
  Win.CM_DrawAry2 = rows[1].data();
  Win.CM_DrawAry3 = rows[2].data();
  Win.Child_X_Data_Sz[CAVITY_WIN_SET][0] = 400;
  Win.Child_Y_Data_Sz[CAVITY_WIN_SET][0] = 160;
  Rdf.Cavity_Sim_Stat = 1;
  Rdf.Cavity_SideBand_Stat[0] = 1;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 400, 160);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 400, 160};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(CavityModeCalc(dc, 1));
  // The carrier stick of TEM000 rises from the middle line (80) by H/16 at
  // column 165; the upper sideband of TEM000 hangs below it.
  EXPECT_FLOAT_EQ(rows[0][165], 70.0f);
  EXPECT_FLOAT_EQ(rows[0][150], 80.0f);
  const int j = (int)std::trunc(Rdf.Cavity_pMW[0][0][0] / Rdf.Cavity_FSR * 300);
  EXPECT_FLOAT_EQ(rows[1][j], 90.0f);
  const std::wstring png = (dir_.Path() / "vexa_cavity_labels.png").wstring();
  ASSERT_TRUE(PlatformSaveDcPng(dc, png.c_str()));
  if (const char *keep = getenv("VEXA_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::filesystem::path(keep) / "vexa_cavity_labels.png",
                               std::filesystem::copy_options::overwrite_existing);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(png, &w, &h, &px));
  ASSERT_EQ(w, 400);
  auto dark = [&](int x, int y) { return (px[(size_t)y * w + x] & 0xFFFFFF) != 0xFFFFFF; };
  // The label "000" sits above the stick's end (y 70 - text height).
  int label = 0;
  for (int y = 40; y < 70; y++)
    for (int x = 155; x < 180; x++) label += dark(x, y);
  EXPECT_GT(label, 10);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  Rdf.Cavity_Sim_Stat = 0;
}

}  // namespace
