// The HITRAN conditions dialog (1000) driven as a user does: the first
// refresh's bounds and formats, range factors, slider ends, typed values in
// Torr, the mixing ratio, partition sums at 296 K and outside the tables'
// range, a selection beyond the set, transmission on and off, the close box,
// the density field; a HITRAN set drawn in transmission over a channel and
// checked at its line; and the panel's "VXS" conversion into set I.
#include <cmath>
#include <cwchar>

#include "tests/vexa/simulation/gui/sim_gui_fixture.h"
#include "tests/vexa/simulation/ht_set_builder.h"
#include "vexa/core/picker_links.h"
#include "vexa/records/lsf.h"
#include "vexa/resources/hitran_ids.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simulation/gui/hitran_dialog.h"
#include "vexa/simulation/ht_sets.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/ht_units.h"
#include "vexa/simulation/tips.h"

namespace {

constexpr short S = 1;  // set B

class HitranDialog : public SimGuiTest {
 protected:
  void SetUp() override {
    SimGuiTest::SetUp();
    SimDialogLink.SimHitranDialog = SimHitranDialog;
    SimDialogLink.SimHT2VXSSum = SimHT2VXSSum;
    HtSynthesisLinks();
    Axis();
    Win.X_Data_Init = 0;
    BuildHitranSet(S, {kWater}, L"H2O");
    Sim.HT_Air_Temp[S] = 296.0;
    Sim.HT_Air_Pres[S] = 0.0;
    Sim.Dsp_Stat[S] = 1;
  }
  void TearDown() override {
    for (short s = 0; s < 9; s++) {
      SimHitranDialog(s, FALSE, Win.Parent_Hwnd);
      if (Sim.HT_TrackBar_Hwnd[s] != nullptr && IsWindow(Sim.HT_TrackBar_Hwnd[s])) DestroyWindow(Sim.HT_TrackBar_Hwnd[s]);
      Sim.HT_TrackBar_Hwnd[s] = nullptr;
    }
    SimSynthLink = SIMSYNTHLINKDEF{};
    SimGuiTest::TearDown();
  }
  static HWND Open() {
    Sim.HT_TrackBar_Stat[S] = SimHitranDialog(S, TRUE, Win.Parent_Hwnd);
    TestPump();
    return Sim.HT_TrackBar_Hwnd[S];
  }
  static void Refresh(HWND dlg) {
    SendMessage(dlg, WM_INITDIALOG, 0, 0);
    TestPump();
  }
  static std::wstring Status3() {
    TCHAR text[600] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, 3, (LPARAM)text);
    return text;
  }
  static bool ReadOnly(HWND dlg, int id) { return (GetWindowLongPtr(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0; }
};

// Self 0.01 atm, air 0, 296 K in Torr: the first refresh centres the ranges
// on the values with factor 2^2 (a value of 0 keeps its bounds).
TEST_F(HitranDialog, FirstRefreshInTorr) {
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(dlg, IDC_HT_SELF_LO), L"1.900000");
  EXPECT_EQ(Text(dlg, IDC_HT_SELF_HI), L"30.400000");
  EXPECT_EQ(Text(dlg, IDC_HT_SELF), L"7.600e+00");  // 0.01 atm is not strictly above 0.01
  EXPECT_EQ(Text(dlg, IDC_HT_AIR_LO), L"0.000000");
  EXPECT_EQ(Text(dlg, IDC_HT_AIR_HI), L"760.000000");
  EXPECT_EQ(Text(dlg, IDC_HT_AIR), L"0.000e+00");
  EXPECT_EQ(Text(dlg, IDC_HT_TEMP_LO), L"74.00");
  EXPECT_EQ(Text(dlg, IDC_HT_TEMP_HI), L"1184.00");
  EXPECT_EQ(Text(dlg, IDC_HT_TEMP), L"296.00");
  EXPECT_EQ(Text(dlg, IDC_HT_PATH), L"0.10000");
  EXPECT_EQ(Text(dlg, IDC_HT_LNS), L"0");
  EXPECT_TRUE(ReadOnly(dlg, IDC_HT_LNS));
  EXPECT_TRUE(ReadOnly(dlg, IDC_HT_HICUT));  // HI CUT is off
  EXPECT_TRUE(Checked(dlg, IDC_HT_TORR));
  EXPECT_TRUE(Checked(dlg, IDC_HT_DOPP));
  // The slider of the self pressure sits at its value.
  const LONG pos = (LONG)SendDlgItemMessage(dlg, IDC_HT_SELF_TB, TBM_GETPOS, 0, 0);
  EXPECT_EQ(pos, (LONG)std::trunc((0.01 - 0.0025) * -10000.0 / (0.04 - 0.0025)));
}

TEST_F(HitranDialog, RangeFactorsSliderEndsAndTypedValues) {
  HWND dlg = Open();
  TestClick(dlg, IDC_HT_SELF_X2);  // exponent 4: value / 16 .. value x 16
  TestPump();
  EXPECT_EQ(Text(dlg, IDC_HT_SELF_LO), L"0.475000");
  EXPECT_EQ(Text(dlg, IDC_HT_SELF_HI), L"121.600000");
  TestClick(dlg, IDC_HT_TEMP_D2);  // exponent 1: value / 2 .. value x 2
  TestPump();
  EXPECT_EQ(Text(dlg, IDC_HT_TEMP_LO), L"148.00");
  EXPECT_EQ(Text(dlg, IDC_HT_TEMP_HI), L"592.00");
  // The slider at its top is the upper bound, at its bottom the lower, in the
  // middle their mean; a temperature move sets the density.
  TestScroll(dlg, IDC_HT_TEMP_TB, SB_TOP);
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Temp[S], 592.0);
  EXPECT_DOUBLE_EQ(Sim.HT_NoDensity[S], 2.47935579e19 * 296.0 / 592.0);
  TestScroll(dlg, IDC_HT_TEMP_TB, SB_BOTTOM);
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Temp[S], 148.0);
  TestDrag(dlg, IDC_HT_TEMP_TB, -5000);
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Temp[S], (148.0 + 592.0) / 2.0);
  // Typed in Torr, kept in atm; a typed value re-centres the range.
  TestType(dlg, IDC_HT_SELF, L"7.6");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Self_Pres[S], 0.01);
  TestType(dlg, IDC_HT_AIR, L"380");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Pres[S], 0.5);
  Refresh(dlg);  // as the repaint's refresh of the open HITRAN dialogs does
  EXPECT_EQ(Text(dlg, IDC_HT_AIR), L"380.00000");
  EXPECT_EQ(Text(dlg, IDC_HT_AIR_HI), L"1520.000000");
  // A bound typed in Torr; text that does not read changes nothing.
  TestType(dlg, IDC_HT_AIR_HI, L"1140");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Pres_Range[S][1], 1.5);
  TestType(dlg, IDC_HT_AIR_HI, L"lots");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Pres_Range[S][1], 1.5);
  // Unticking TORR shows atm.
  TestClick(dlg, IDC_HT_TORR);
  TestPump();
  Refresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_HT_AIR), L"0.50000");
}

TEST_F(HitranDialog, MixingRatioNeedsAirPressure) {
  HWND dlg = Open();
  TestClick(dlg, IDC_HT_PPM);  // no air: the box does not stay ticked
  TestPump();
  EXPECT_FALSE(Sim.HT_PPM_Stat[S]);
  Refresh(dlg);
  EXPECT_FALSE(Checked(dlg, IDC_HT_PPM));
  Sim.HT_Air_Pres[S] = 1.0;
  TestClick(dlg, IDC_HT_PPM);
  TestPump();
  EXPECT_TRUE(Sim.HT_PPM_Stat[S]);
  EXPECT_DOUBLE_EQ(Sim.HT_Pres_PPM[S], 10000.0);
  Refresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_HT_SELF), L"1.000e+04");
  // In ppm the self pressure follows the air pressure at every refresh.
  TestType(dlg, IDC_HT_AIR, L"380");
  TestPump();
  Refresh(dlg);
  EXPECT_DOUBLE_EQ(Sim.HT_Self_Pres[S], 0.005);
  TestType(dlg, IDC_HT_SELF, L"20000");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_Pres_PPM[S], 20000.0);
  EXPECT_DOUBLE_EQ(Sim.HT_Self_Pres[S], 0.01);
}

TEST_F(HitranDialog, PartitionSumsOfTheLineLookedAt) {
  HWND dlg = Open();
  EXPECT_EQ(Text(dlg, IDC_HT_QT), L"1.7464e+02");
  EXPECT_EQ(Text(dlg, IDC_HT_QT_RATIO), L"1.0000e+00");
  EXPECT_EQ(Text(dlg, IDC_HT_MASS), L"18.010565");
  EXPECT_EQ(Text(dlg, IDC_HT_ISONAME), std::wstring(Sim.HT_Tip_MolNm[0][0]));
  EXPECT_TRUE(ReadOnly(dlg, IDC_HT_MASS));
  // 50 K: the range warning (once for the set and temperature), Q(296 K).
  TestType(dlg, IDC_HT_TEMP, L"50");
  TestPump();
  Refresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_HT_QT), L"1.7464e+02");
  int warned = 0;
  for (const TestBoxRecord &b : Boxes())
    if (b.caption == L"Warning" && b.text.rfind(L"HITRAN [H2O] TIPS\n\nTEMPERATURE=[50.000000]", 0) == 0) warned++;
  EXPECT_EQ(warned, 1);
  // A selection beyond the set's lines.
  static LONG list[1] = {7};
  Sim.FI_QN_List_Ary[S] = list;
  Sim.FI_QN_List_Tot[S] = 1;
  Sim.FI_QN_List_Sel[S] = 0;
  Refresh(dlg);
  EXPECT_TRUE(HasBox(L"Error", L"[B] SIM [H2O]\n\nSIM LINE SELECTION NOT VALID [7]\n\nMAX=[1]"));
  EXPECT_EQ(Status3(), L"[B] SIM [H2O] - INVALID ISOTOPE: LN=[7] MOL NUM=[0] ISO=[0] QT=1");
  EXPECT_EQ(Text(dlg, IDC_HT_QT), L"1.0000e+00");
  EXPECT_EQ(Sim.FI_QN_List_Tot[S], 0);
  Sim.FI_QN_List_Ary[S] = nullptr;
  // Off: Q(T) 1, the set's own mass (the last one a partition-sum pass
  // validated), editable.
  TestClick(dlg, IDC_HT_TIPS);
  TestPump();
  EXPECT_FALSE(Sim.HT_Tip_Stat[S]);
  EXPECT_EQ(Text(dlg, IDC_HT_QT), L"1.0000e+00");
  TCHAR mass[40];
  std::swprintf(mass, 40, L"%.6lf", Sim.HT_MolMass[S]);
  EXPECT_EQ(Text(dlg, IDC_HT_MASS), mass);
  EXPECT_FALSE(ReadOnly(dlg, IDC_HT_MASS));
  TestType(dlg, IDC_HT_MASS, L"18");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_MolMass[S], 18.0);
  // On again: water's first isotopologue answers.
  TestClick(dlg, IDC_HT_TIPS);
  TestPump();
  EXPECT_TRUE(Sim.HT_Tip_Stat[S]);
}

// A set of two molecules: the dialog shows Q(T) and the ratio of the line
// looked at from that line's own molecule (carbon monoxide), not from the
// set's first line (water).
TEST_F(HitranDialog, RatioOfAnotherMoleculesLine) {
  BuildHitranSet(S, {kWater, {2158.3004, 4.011e-19f, 0.12f, 0.13f, 0.71f, -0.0019f, 11.535, 51}}, L"Two");
  Sim.HT_Air_Temp[S] = 500.0;
  Sim.Dsp_Stat[S] = 1;
  static LONG list[1] = {1};
  Sim.FI_QN_List_Ary[S] = list;
  Sim.FI_QN_List_Tot[S] = 1;
  Sim.FI_QN_List_Sel[S] = 0;
  HWND dlg = Open();
  Refresh(dlg);
  double q296 = 0.0, q500 = 0.0;
  ASSERT_TRUE(HTTipFunc(5, 296.0, 1, &q296));
  ASSERT_TRUE(HTTipFunc(5, 500.0, 1, &q500));
  TCHAR want[40];
  std::swprintf(want, 40, L"%.4le", q500);
  EXPECT_EQ(Text(dlg, IDC_HT_QT), want);
  std::swprintf(want, 40, L"%.4le", q296 / q500);
  EXPECT_EQ(Text(dlg, IDC_HT_QT_RATIO), want);
  EXPECT_EQ(Text(dlg, IDC_HT_MASS), L"27.994915");
  Sim.FI_QN_List_Ary[S] = nullptr;
  Sim.FI_QN_List_Tot[S] = 0;
}

TEST_F(HitranDialog, TransmissionCloseBoxAndDensity) {
  HWND dlg = Open();
  Sim.Dsp_Scalar[S] = 2.0;
  Sim.Dsp_OffSet[S] = 0.3;
  TestClick(dlg, IDC_HT_TRANS);
  TestPump();
  EXPECT_TRUE(Sim.HT_Trans_Stat[S]);
  EXPECT_EQ(Sim.Dsp_Scalar[S], -2.0);
  EXPECT_EQ(Sim.Dsp_OffSet[S], -1.0);
  EXPECT_TRUE(Sim.Dsp_FixOffSet_Stat[S]);
  TestClick(dlg, IDC_HT_TRANS);
  TestPump();
  EXPECT_EQ(Sim.Dsp_Scalar[S], 2.0);
  EXPECT_EQ(Sim.Dsp_OffSet[S], 0.3);
  EXPECT_TRUE(Sim.Dsp_FixOffSet_Stat[S]);
  // A typed density is replaced at once by that of the temperature.
  TestType(dlg, IDC_HT_DENSITY, L"1e20");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_NoDensity[S], 2.47935579e19);
  Refresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_HT_DENSITY), L"2.479356e+17");
  // The high-frequency cut is typed only while HI CUT is ticked.
  TestClick(dlg, IDC_HT_HICUT_STAT);
  TestPump();
  Refresh(dlg);
  EXPECT_FALSE(ReadOnly(dlg, IDC_HT_HICUT));
  TestType(dlg, IDC_HT_HICUT, L"1500.2");
  TestPump();
  EXPECT_DOUBLE_EQ(Sim.HT_HiFrqCut[S], 1500.2);
  // The close box stops the set's display; the open panel shows it.
  HWND panel = OpenPanel();
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  TestPump();
  EXPECT_FALSE(Sim.Dsp_Stat[S]);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_FALSE(Checked(panel, IDC_SC_DSP + 1));
}

// A HITRAN set in transmission over a channel, drawn with the sign and
// offset the dialog's switch gives it: flat away from the line, at 1 - e^-A
// on the line's column.
TEST_F(HitranDialog, SetDrawnInTransmissionOverAChannel) {
  WriteChannel("a.bin", std::vector<float>(1000, 0.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  // The water line on column 400 of the raw view (1000 + p / 100).
  Dsp.Init_FrqAbs = 1499.995 - 4.0;
  Win.X_View = 3;
  Sim.Dsp_Assoc_Chn[S] = 0;
  Sim.Color_No[S] = 1;
  Sim.HT_Air_Pres[S] = 1.0;
  Sim.HT_Air_Temp[S] = 285.0;
  Sim.HT_PathLength[S] = 2.0;  // a deep line: absorbance 0.0262506 x 20 x the peak
  HWND dlg = Open();
  TestClick(dlg, IDC_HT_TRANS);
  TestPump();
  Paint();
  std::wstring png = PlatformFromUtf8((dir_->Path() / "hitran_transmission.png").string());
  ASSERT_TRUE(TestSaveWindowPng(Win.Parent_Hwnd, png));
  // The values behind the trace: the synthesis leaves scalar x e^-A with the
  // scalar turned to -1, and adds scalar x offset = 1: 1 - T, 0 away from the line.
  ASSERT_TRUE(SimFIPlot(nullptr, 0, S, Win.X_View, Win.X_Data_Init, Win.X_Data_Sz, TRUE, 0, 0));
  const double a = 0.0262506 * 20.0 * 3.72404;  // absorbance at the centre: area x peak of the unit profile
  const double at_line = Win.PM_DrawAry[400], away = Win.PM_DrawAry[50];
  EXPECT_NEAR(at_line, 1.0 - std::exp(-a), 1e-4);
  EXPECT_NEAR(away, 0.0, 1e-4);
  const COLORREF c = SimColor(1);
  const int far_row = RowOf(0, away), dip_row = RowOf(0, at_line);
  EXPECT_GT(far_row, dip_row);
  bool at_dip = false, at_far = false;
  for (int dy = -1; dy <= 1; dy++) {
    at_dip = at_dip || Pixel(400, dip_row + dy) == c;
    at_far = at_far || Pixel(50, far_row + dy) == c;
  }
  EXPECT_TRUE(at_dip);
  EXPECT_TRUE(at_far);
}

// "VXS" of the panel on a HITRAN set, answered "convert": the set's lines
// between the marks go into set I, which is saved through the picker.
TEST_F(HitranDialog, PanelConvertsTheHitranSetIntoSetI) {
  static short saved = -1;
  FilePickerLink.SimFIWriteWin95 = [](HWND, short form, short s) -> BOOL {
    if (form == 2) saved = s;
    return TRUE;
  };
  SimHooks.DspEditPostKillDialog = []() -> BOOL {
    std::wcscpy(Dsp.EditPostKill_InputStr, L"-1");
    return TRUE;
  };
  WriteChannel("a.bin", std::vector<float>(1000, 0.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  Dsp.Init_FrqAbs = 1499.995 - 4.0;
  Sim.Dsp_Assoc_Chn[S] = 0;
  Sim.HT_Air_Pres[S] = 1.0;
  Win.Mark_LAry[0][0] = 100;
  Win.Mark_LAry[0][1] = 700;
  HWND panel = OpenPanel();
  TestBoxResponderQueue(IDNO);   // convert, not write
  TestBoxResponderQueue(IDYES);  // the marked range
  TestBoxResponderQueue(IDOK);   // the count
  TestBoxResponderQueue(IDNO);   // no header dump
  TestClick(panel, IDC_SC_VXS + 1);
  TestPump();
  EXPECT_EQ(saved, 8);
  ASSERT_EQ(Sim.FI_Lines[8], 1);
  EXPECT_NEAR(Sim.FI_Sim_Erg[8][0], 1499.995, 1e-9);
  EXPECT_EQ(Lsf.UpdHT_Sim_Idx[8][0], S);
  EXPECT_STREQ(Sim.SimType_TStr[8], L"VIB");
  SimHooks.DspEditPostKillDialog = nullptr;
  SFree1Dim(&Lsf.UpdHT_Sim_Idx[8]);
  LFree1Dim(&Lsf.UpdHT_Lin_Idx[8]);
  SFree1Dim(&Lsf.UpdHT_GroupLbl_Set[8]);
}

}  // namespace

namespace {

// A HITRAN set saved and loaded again comes with its reference sums (in
// cm-1 in the file, in the display's MHz in memory) and its dialog 1000.
TEST_F(HitranDialog, LoadedHitranSetShowsItsDialog) {
  SimHooks.HTTipFunc = HTTipFunc;
  SimHooks.SimHTUnitsChange = SimHTUnitsChange;
  SimHooks.SimModelessDialogUpdate = [](short s, BOOL u) { SimModelessDialogUpdate(s, u); };
  std::wcscpy(Dsp.Abs_Units_TStr, L"MHz");
  ASSERT_TRUE(SimFIWriteVXS(S, &Sim));
  SimFIFreeVXS(S, &Sim, FALSE);
  Sim.HT_Tip_QTRef[S][0] = 0.0;
  Sim.Dsp_Stat[S] = 1;
  ASSERT_TRUE(SimFIReadVXS(S, &Sim, FALSE, TRUE));
  TestPump();
  EXPECT_TRUE(Sim.HT_Global_Stat[S]);
  EXPECT_TRUE(Sim.HT_MHz_Stat[S]);
  EXPECT_NEAR(Sim.FI_Sim_Erg[S][0], 1500.0 * 29979.2458, 1e-6);
  EXPECT_NEAR(Sim.HT_Tip_QTRef[S][0], 174.638, 5e-4);
  EXPECT_TRUE(Sim.HT_Tip_Stat[S]);
  ASSERT_NE(Sim.HT_TrackBar_Hwnd[S], nullptr);
  EXPECT_TRUE(IsWindowVisible(Sim.HT_TrackBar_Hwnd[S]));
  EXPECT_EQ(Text(Sim.HT_TrackBar_Hwnd[S], IDC_HT_QT_RATIO), L"1.0000e+00");
  SimHooks.HTTipFunc = nullptr;
  SimHooks.SimHTUnitsChange = nullptr;
  SimHooks.SimModelessDialogUpdate = nullptr;
}

}  // namespace
