// The simulation control panel driven through clicks, typing and scrolls: how
// it is opened and closed, a table of its controls in both columns (control,
// notification, text, the member it sets), the column and colour steps, every
// refusal of the per-set dialog bookkeeping, and the file, run and assignment
// buttons.
#include <cmath>
#include <cstring>
#include <functional>

#include <fstream>
#include <string>

#include "support/input_spoil.h"
#include "tests/vexa/simulation/gui/sim_gui_fixture.h"
#include "vexa/core/picker_links.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/records/qor.h"
#include "vexa/records/w36.h"

namespace {

class Panel : public SimGuiTest {
 protected:
  void SetUp() override {
    SimGuiTest::SetUp();
    WriteChannel("a.bin", std::vector<float>(600, 1.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Axis();
    for (short s = 0; s < 9; s++) MakeSet(s, {1001.0, 1002.0, 1003.0});
    Paint();
  }
};

TEST_F(Panel, OpenedByKeyAndRightClickClosedByItsCloseBox) {
  TestKey(Win.Parent_Hwnd, 'C');
  TestPump();
  ASSERT_EQ(Sim.Control_Stat, 1);
  ASSERT_NE(Sim.Control_Hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(Sim.Control_Hwnd));
  EXPECT_EQ(Text(Sim.Control_Hwnd, IDC_SC_SETLBL), L"A");
  EXPECT_EQ(Text(Sim.Control_Hwnd, IDC_SC_SETLBL + 1), L"B");
  EXPECT_EQ(Text(Sim.Control_Hwnd, IDC_SC_LINES), L"3");
  TestKey(Sim.Control_Hwnd, VK_ESCAPE);  // the close box's command
  TestPump();
  EXPECT_EQ(Sim.Control_Stat, 0);
  EXPECT_FALSE(IsWindowVisible(Sim.Control_Hwnd));
  TestPopupMenuAnswer(10019);
  TestMouseDown(Win.Parent_Hwnd, 300, 200, 1);
  TestMouseUp(Win.Parent_Hwnd, 300, 200, 1);
  TestPump();
  EXPECT_EQ(Sim.Control_Stat, 1);
  EXPECT_TRUE(IsWindowVisible(Sim.Control_Hwnd));
}

// One control of a column: what the user does and what the set must show.
struct ControlCase {
  const char *name;
  int id;        // left column; + 1 for the right
  int action;    // 0 type, 1 click, 2 select a row
  const wchar_t *text;
  int row;
  std::function<bool(short s)> check;
};

std::vector<ControlCase> ControlCases() {
  return {
      {"Scalar", IDC_SC_SCALAR, 0, L"2.5", 0, [](short s) { return Sim.Dsp_Scalar[s] == 2.5; }},
      {"Offset", IDC_SC_OFFSET, 0, L"-0.75", 0, [](short s) { return Sim.Dsp_OffSet[s] == -0.75; }},
      {"Slope", IDC_SC_SLOPE, 0, L"0.125", 0, [](short s) { return Sim.Dsp_Slope[s] == 0.125; }},
      {"Intercept", IDC_SC_INTERCEPT, 0, L"1003.5", 0, [](short s) { return Sim.Dsp_Intercept[s] == 1003.5; }},
      {"Lorentzian", IDC_SC_LOR, 0, L"0.02", 0, [](short s) { return Sim.LS_Lor_FWHM[s] == 0.02; }},
      {"Gaussian", IDC_SC_GAU, 0, L"3e-2", 0, [](short s) { return Sim.LS_Gau_FWHM[s] == 0.03; }},
      {"Width", IDC_SC_WIDTH, 0, L"2.5", 0, [](short s) { return Sim.LS_FrqLWs[s] == 2.5f; }},
      {"FrequencyScalar", IDC_SC_FRQSCALAR, 0, L"1.001", 0, [](short s) { return Sim.FI_Scalar[s] == 1.001; }},
      {"Shift", IDC_SC_SHIFT, 0, L"0.25", 0,
       [](short s) { return Sim.FI_Shift_New[s] == 0.25 && Sim.FI_Shift_Old[s] == 0.0; }},
      {"NotANumber", IDC_SC_SCALAR, 0, L"abc", 0, [](short s) { return Sim.Dsp_Scalar[s] == 1.0; }},
      {"ExperimentChannel", IDC_SC_EXPCHN, 2, L"", 4, [](short s) { return Sim.Dsp_Assoc_Chn[s] == 4; }},
      {"LineFunction", IDC_SC_FUNC, 2, L"", 2,
       [](short s) { return Sim.LS_Func_Sel[s] == 2 && Sim.LS_Nrm_Stat[s] == 1; }},
      {"Display", IDC_SC_DSP, 1, L"", 0, [](short s) { return Sim.Dsp_Stat[s] == 1 && Sim.Act_ChnNo == s; }},
      {"Sum", IDC_SC_SUM, 1, L"", 0, [](short s) { return Sim.Sum_Stat[s] == 1; }},
      {"IndividualWidths", IDC_SC_IDV, 1, L"", 0,
       [](short s) { return Sim.FI_LS_IdvWidth_Stat[s] == 1 && Sim.FI_Gau_FWHM[s] != nullptr && Sim.FI_Lor_FWHM[s]; }},
      {"ActiveSet", IDC_SC_ACTIVE, 1, L"", 0, [](short s) { return Sim.Act_ChnNo == s; }},
      {"EditMode", IDC_SC_EDIT, 1, L"", 0,
       [](short s) { return Sim.VXS_Edit_Stat[s] == 1 && Sim.Dsp_Stat[s] == 1 && Sim.CD_Stat[s] == 0; }},
      {"NumberOfWidths", IDC_SC_NUM, 1, L"", 0, [](short s) { return Sim.LS_NumLWs_Stat[s] == 1; }},
  };
}

struct ControlParam {
  ControlCase c;
  int column;
  short set_ofs;
};

std::vector<ControlParam> ControlParams() {
  std::vector<ControlParam> v;
  for (const ControlCase &c : ControlCases())
    for (short ofs : {0, 3})
      for (int col : {0, 1}) v.push_back({c, col, ofs});
  return v;
}

class PanelControl : public Panel, public ::testing::WithParamInterface<ControlParam> {};

TEST_P(PanelControl, SetsTheMemberOfItsColumnsSet) {
  const ControlParam &p = GetParam();
  Sim.Set_Ofs = p.set_ofs;
  HWND dlg = OpenPanel();
  ASSERT_NE(dlg, nullptr);
  const short s = (short)(p.set_ofs + p.column), other = (short)(p.set_ofs + 1 - p.column);
  const SIMDEF before = Sim;
  const int id = p.c.id + p.column;
  if (p.c.action == 0)
    TestType(dlg, id, p.c.text);
  else if (p.c.action == 1)
    TestClick(dlg, id);
  else
    TestSelect(dlg, id, p.c.row);
  TestPump();
  EXPECT_TRUE(p.c.check(s)) << p.c.name;
  // The other column's set keeps its values.
  EXPECT_EQ(Sim.Dsp_Scalar[other], before.Dsp_Scalar[other]);
  EXPECT_EQ(Sim.Dsp_Assoc_Chn[other], before.Dsp_Assoc_Chn[other]);
  EXPECT_EQ(Sim.FI_Shift_New[other], before.FI_Shift_New[other]);
  EXPECT_EQ(Sim.VXS_Edit_Stat[other], before.VXS_Edit_Stat[other]);
  EXPECT_EQ(Sim.Set_Ofs, p.set_ofs);
}

INSTANTIATE_TEST_SUITE_P(Controls, PanelControl, ::testing::ValuesIn(ControlParams()),
                         [](const ::testing::TestParamInfo<ControlParam> &i) {
                           return std::string(i.param.c.name) + "Ofs" + std::to_string(i.param.set_ofs) + "Col" +
                                  std::to_string(i.param.column);
                         });

TEST_F(Panel, FunctionChoiceReportsTheLineShape) {
  HWND dlg = OpenPanel();
  TestSelect(dlg, IDC_SC_FUNC + 1, 1);
  TestPump();
  EXPECT_EQ(StatusText(3),
            L"LINESHAPE=[FULL LOR- DOUBLE (8-BYTE) PRECISION] GAUSIAN WIDTH IGNORED & LINESHAPE NORMALIZED");
  EXPECT_EQ(Sim.LS_Nrm_Stat[1], 1);
  TestSelect(dlg, IDC_SC_FUNC, 0);
  TestPump();
  EXPECT_EQ(StatusText(3), L"LINESHAPE=[VOIGT- DOUBLE (8-BYTE) PRECISION]");
  EXPECT_EQ(Sim.LS_Nrm_Stat[0], 0);
}

// The NUM box reads the width field with its old meaning; a number of widths
// resets the search points and says so once.
TEST_F(Panel, NumberOfWidthsReadsTheOldMeaning) {
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_NUM);
  TestPump();
  EXPECT_EQ(Sim.LS_NumLWs_Stat[0], 1);
  EXPECT_EQ(Text(dlg, IDC_SC_WIDTH), L"20");
  TestType(dlg, IDC_SC_WIDTH, L"7");
  TestPump();
  EXPECT_EQ(Sim.LS_NumLWs[0], 7);
  for (int v = 0; v < 4; v++) EXPECT_EQ(Sim.LS_SearchPts[0][v], 100);
  EXPECT_EQ(StatusText(2), L"[A] CTRL [3] SEARCH PTS=[100]");
}

// A shift typed in the display unit is stored in the absolute unit.
TEST_F(Panel, ShiftFieldConvertsDisplayUnits) {
  Dsp.Abs_Units = 0;  // MHz
  Dsp.Dsp_Units = 1;  // cm-1
  HWND dlg = OpenPanel();
  TestType(dlg, IDC_SC_SHIFT, L"0.5");
  TestPump();
  EXPECT_NEAR(Sim.FI_Shift_New[0], 0.5 * 29979.2458, 1e-6);
  EXPECT_EQ(Text(dlg, IDC_SC_SHIFT), L"0.500000");
}

TEST_F(Panel, ColumnSteps) {
  HWND dlg = OpenPanel();
  TestScroll(dlg, IDC_SC_SETSCROLL, SB_LINELEFT);
  TestPump();
  EXPECT_EQ(Sim.Set_Ofs, 0);
  for (int k = 0; k < 9; k++) TestScroll(dlg, IDC_SC_SETSCROLL, SB_LINERIGHT);
  TestPump();
  EXPECT_EQ(Sim.Set_Ofs, 7);
  EXPECT_EQ(Text(dlg, IDC_SC_SETLBL), L"H");
  EXPECT_EQ(Text(dlg, IDC_SC_SETLBL + 1), L"I");
  TestScroll(dlg, IDC_SC_SETSCROLL, SB_LINELEFT);
  TestPump();
  EXPECT_EQ(Text(dlg, IDC_SC_SETLBL), L"G");
}

TEST_F(Panel, ColourStepsSkipTheBackground) {
  struct Case {
    short bkg, from;
    int code;
    short to;
  } cases[] = {{10, 9, SB_LINEDOWN, 9}, {2, 3, SB_LINEUP, 1}, {0, 1, SB_LINEUP, 1}, {5, 3, SB_LINEDOWN, 4},
               {4, 3, SB_LINEDOWN, 5}, {3, 0, SB_LINEUP, 0}};
  HWND dlg = OpenPanel();
  for (const Case &c : cases) {
    Win.BKGFillBrush_Color_No = c.bkg;
    Sim.Color_No[1] = c.from;
    TestScroll(dlg, IDC_SC_RGB + 1, c.code);
    TestPump();
    EXPECT_EQ(Sim.Color_No[1], c.to) << c.bkg << " " << c.from;
  }
}

TEST_F(Panel, DisplaySwitchOfAnEmptySet) {
  SimFIFreeVXS(2, &Sim, FALSE);
  Sim.Set_Ofs = 2;
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_DSP);
  TestPump();
  EXPECT_EQ(Sim.Dsp_Stat[2], 0);
  EXPECT_FALSE(Checked(dlg, IDC_SC_DSP));
  TestClick(dlg, IDC_SC_EDIT);  // edit mode shows the empty set and makes it active
  TestPump();
  EXPECT_EQ(Sim.Dsp_Stat[2], 1);
  EXPECT_EQ(Sim.Act_ChnNo, 2);
  EXPECT_TRUE(Checked(dlg, IDC_SC_DSP));
}

// Every refusal of the per-set dialog bookkeeping: the flag and the box go,
// the reason is shown; other dialogs of the set stay.
struct RefusalCase {
  const char *name;
  int box;
  std::function<void()> setup;
  const wchar_t *caption;
  const wchar_t *text;  // after "[A] SIM [NoName]\n\n"; null: the residual text alone
};

std::vector<RefusalCase> RefusalCases() {
  const wchar_t *tb = L"DERIVATIVES NOT FOUND\n\nRERUN qor TO USE TRACKBARS\n\nOPTION DISABLED";
  return {
      {"RotationalTrackbar", IDC_SC_ABC, [] {}, L"Warning", tb},
      {"CoriolisTrackbarIsInfo", IDC_SC_COR, [] {}, L"Info", tb},
      {"CrossTermTrackbar", IDC_SC_CROSS, [] {}, L"Warning", tb},
      {"DistortionTrackbar", IDC_SC_WDD, [] {}, L"Warning", tb},
      {"BarrierTrackbar", IDC_SC_V3, [] {}, L"Warning", tb},
      {"QuadrupoleTrackbar", IDC_SC_QUADTB, [] {}, L"Warning", tb},
      {"QuadrupoleQN", IDC_SC_QUADQN, [] {}, L"Warning",
       L"DERIVATIVES NOT FOUND\n\nRERUN qor TO CALC 1ST-ORDER QUADRUPOLE SPECTRUM\n\nOPTION DISABLED"},
      {"TransitionMoment", IDC_SC_TDM, [] {}, L"Warning",
       L"RERUN qor WITH 0% | 100% FOR TDM/DIPOLE TRACKBAR\n\nOPTION DISABLED"},
      {"Temperatures", IDC_SC_TEMP, [] {}, L"Warning",
       L"GROUND STATE ENERGIES NOT FOUND\n\nRERUN qor WITH ZERO TEMPERATURE (T1)\n\nOPTION DISABLED"},
      {"TemperaturesOfAStarkSet", IDC_SC_TEMP, [] { Sim.DM_Global_Stat[0] = 1; }, L"Warning",
       L"GROUND STATE ENERGIES NOT AVAILABLE\n\nOPTION DISABLED"},
      {"ResidualsOfAHiddenChannel", IDC_SC_RES, [] { Sim.Dsp_Assoc_Chn[0] = 2; }, L"Warning", nullptr},
  };
}

class Refusal : public Panel, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, UnticksAndExplains) {
  const RefusalCase &c = GetParam();
  SimDialogLink.QorABCDervDialog = StandInDialog<203>;
  SimDialogLink.QorCoriolisDervDialog = StandInDialog<204>;
  SimDialogLink.QorCrossTermDervDialog = StandInDialog<205>;
  SimDialogLink.QorDDistortionDervDialog = StandInDialog<206>;
  SimDialogLink.QorTDMDipoleDialog = StandInDialog<207>;
  SimDialogLink.QorTempDialog = StandInDialog<208>;
  SimDialogLink.Quad1stOrderDialog = StandInDialog<8001>;
  SimDialogLink.W36DervDialog = StandInDialog<4150>;
  SimDialogLink.Quad1stQNDialog = StandInDialog<8002>;
  SimDialogLink.ResidualDialog = StandInDialog<9001>;
  Sim.Dsp_Stat[0] = 1;
  c.setup();
  HWND dlg = OpenPanel();
  TestClick(dlg, c.box);
  TestPump();
  EXPECT_FALSE(Checked(dlg, c.box)) << c.name;
  std::wstring want = c.text ? std::wstring(L"[A] SIM [NoName]\n\n") + c.text
                             : L"DISPLAY ASSOCIATED EXPT DATA FOR RESIDUALS\n\nRESIDUALS DISABLED";
  EXPECT_TRUE(HasBox(c.caption, want)) << c.name;
  EXPECT_EQ(Sim.ABC_TrackBar_Stat[0] + Sim.Cor_TrackBar_Stat[0] + Sim.Cross_TrackBar_Stat[0] +
                Sim.WDD_TrackBar_Stat[0] + W36.TrackBar_Stat[0] + Sim.QC1st_TrackBar_Stat[0] + Sim.QC1st_QN_Stat[0] +
                Sim.TDM_TrackBar_Stat[0] + Sim.Temp_TrackBar_Stat[0] + Sim.Res_Stat[0],
            0)
      << c.name;
  EXPECT_EQ(Sim.Quad_Global_Stat[0], 0) << c.name;
  for (const StandInCall &call : StandInCalls()) EXPECT_FALSE(call.show) << c.name << " " << call.no;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Refusal, ::testing::ValuesIn(RefusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// With the data the dialogs come up; the quadrupole QN dialog also asks for
// the JKK dialog and the hyperfine pattern; a dialog missing from this build
// is refused with its number.
TEST_F(Panel, DialogsComeUpWithTheirData) {
  SimDialogLink.QorABCDervDialog = StandInDialog<203>;
  SimDialogLink.Quad1stQNDialog = StandInDialog<8002>;
  SimDialogLink.JkkQNDialog = StandInDialog<800>;
  Sim.Dsp_Stat[1] = 1;
  Sim.Dvs_Stat[1] = 1;
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_ABC + 1);
  TestPump();
  EXPECT_TRUE(Checked(dlg, IDC_SC_ABC + 1));
  EXPECT_EQ(Sim.ABC_TrackBar_Stat[1], 1);
  ASSERT_FALSE(StandInCalls().empty());
  EXPECT_EQ(StandInCalls().back().no, 203);
  EXPECT_TRUE(StandInCalls().back().show);
  TestClick(dlg, IDC_SC_QUADQN + 1);
  TestPump();
  EXPECT_EQ(Sim.QC1st_QN_Stat[1], 1);
  EXPECT_EQ(Sim.Jkk_QN_Stat[1], 1);
  EXPECT_TRUE(Checked(dlg, IDC_SC_JKK + 1));
  EXPECT_EQ(Sim.Quad_Global_Stat[1], 1);
  EXPECT_EQ(Quad.QN_Sel_Stat[1], 1);
  EXPECT_EQ(StatusText(3), L"QUAD ASN FILENAME=[QuadB.asn]");
  // Not in this build: the filter dialog.
  TestClick(dlg, IDC_SC_FILTER + 1);
  TestPump();
  EXPECT_FALSE(Checked(dlg, IDC_SC_FILTER + 1));
  EXPECT_EQ(Sim.JKK_Filter_Stat[1], 0);
  EXPECT_EQ(StatusText(3), L"DIALOG [802] NOT AVAILABLE IN THIS BUILD");
  // Switching the set off hides its dialogs and keeps their flags.
  StandInCalls().clear();
  TestClick(dlg, IDC_SC_DSP + 1);
  TestPump();
  EXPECT_EQ(Sim.Dsp_Stat[1], 0);
  EXPECT_EQ(Sim.ABC_TrackBar_Stat[1], 1);
  bool hidden = false;
  for (const StandInCall &c : StandInCalls()) hidden |= c.no == 203 && !c.show;
  EXPECT_TRUE(hidden);
}

// The synthesis dialogs of a set open from their boxes and close by their
// close boxes, which untick the panel's boxes.
TEST_F(Panel, SynthesisDialogsFromTheirBoxes) {
  Sim.Dsp_Stat[0] = 1;
  HWND dlg = OpenPanel();
  for (int box : {IDC_SC_SOS, IDC_SC_SINE, IDC_SC_CHEBY, IDC_SC_LS}) TestClick(dlg, box);
  TestPump();
  for (HWND h : {Sim.SOS_TrackBar_Hwnd[0], Sim.Sine_TrackBar_Hwnd[0], Sim.Cheby_TrackBar_Hwnd[0], Sim.LS_TrackBar_Hwnd[0]}) {
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
  }
  TestKey(Sim.SOS_TrackBar_Hwnd[0], VK_ESCAPE);
  TestPump();
  EXPECT_EQ(Sim.SOS_TrackBar_Stat[0], 0);
  EXPECT_FALSE(IsWindowVisible(Sim.SOS_TrackBar_Hwnd[0]));
  EXPECT_FALSE(Checked(dlg, IDC_SC_SOS));
  EXPECT_TRUE(Checked(dlg, IDC_SC_SINE));
}

// "QOR": the set's constants and deviations into the rotor options; with a
// covariance matrix the deviations come from its diagonal and the deviations
// of the differences from the whole matrix.
TEST_F(Panel, FittedConstantsToTheRotorOptions) {
  const short s = 0;
  Sim.Fit_State[s] = 1;
  Sim.FI_Prm[s][0][0] = 5000.0;
  Sim.FI_SD[s][0][0] = 0.1;
  Sim.FI_Prm[s][1][0] = 4990.0;
  Sim.FI_SD[s][1][0] = 0.2;
  Sim.FI_Prm[s][1][22] = 900000.0;
  Sim.FI_SD[s][1][22] = 0.3;
  const double cov[9] = {0.04, 0.01, 0.0, 0.01, 0.09, 0.0, 0.0, 0.0, 0.16};
  ASSERT_EQ(DAlloc1Dim(&Sim.FI_CovMat[s], 9), 1);
  std::memcpy(Sim.FI_CovMat[s], cov, sizeof cov);
  Sim.FI_CovSz[s] = 9;
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_QOR);
  TestPump();
  EXPECT_EQ(Qor.RC_Prm_A[0][0], 5000.0);
  EXPECT_EQ(Qor.RC_Prm_A[1][0], 4990.0);
  EXPECT_EQ(Qor.RC_Prm_A[1][22], 900000.0);
  EXPECT_NEAR(Qor.RC_StdDev[0][0], 0.2, 1e-12);
  EXPECT_NEAR(Qor.RC_StdDev[1][0], 0.3, 1e-12);
  EXPECT_NEAR(Qor.RC_StdDev_Del[1][0], std::sqrt(0.04 + 0.09 - 0.02), 1e-12);
  EXPECT_NEAR(Qor.RC_StdDev[1][22], 0.4, 1e-12);
  // A matrix that does not fit the fitted constants: the constants are copied, the error said.
  Sim.FI_CovSz[s] = 4;
  Sim.FI_Prm[s][0][0] = 5001.0;
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_SC_QOR, BN_CLICKED), 0);
  EXPECT_EQ(Qor.RC_Prm_A[0][0], 5001.0);
  EXPECT_TRUE(HasBox(L"Error", L"ERROR IN COVARIANCE MATRIX"));
  EXPECT_EQ(SimControlDialogProc(dlg, WM_COMMAND, MAKEWPARAM(IDC_SC_QOR, BN_CLICKED), 0), FALSE);
  DFree1Dim(&Sim.FI_CovMat[s]);
}

TEST_F(Panel, ReplacingDataNeedsADisplayedAssociatedChannel) {
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_ZERO);
  TestPump();
  EXPECT_TRUE(HasBox(L"Warning", L"[A] SIM [NoName]\n\nASSOCIATED EXPT CHN [N] MUST BE DEFINED\n\nABORTING"));
  Sim.Dsp_Assoc_Chn[1] = 3;
  wcscpy(Dsp.TFlnm[3], L"c3.bin");
  Dsp.Dsp_Stat[3] = 0;
  TestClick(dlg, IDC_SC_ZERO + 1);
  TestPump();
  EXPECT_TRUE(HasBox(L"Warning", L"[B] SIM [NoName]\n\nASSOCIATED EXPT CHN [3] FILE [c3.bin] MUST BE DISPLAYED\n\nABORTING"));
}

// The assignment buttons hand their names to the shell's picker: "WRT" takes
// the picked name into the rotor options only when written, "PUB" proposes
// the assignment name ending in ".aso".
TEST_F(Panel, AssignmentFileButtons) {
  static std::vector<std::wstring> asked;
  static BOOL answer;
  asked.clear();
  FilePickerLink.AsnFileWin95 = [](short io, short s, const TCHAR *kind, TCHAR *name, HWND) -> BOOL {
    asked.push_back(std::to_wstring(io) + L" " + std::to_wstring(s) + L" " + kind + L" " + name);
    if (answer) wcscpy(name, L"Mine.asn");
    return answer;
  };
  wcscpy(Qor.Asn_TFlnm, L"Qor.asn");
  HWND dlg = OpenPanel();
  answer = FALSE;
  TestClick(dlg, IDC_SC_WRT);
  TestPump();
  EXPECT_STREQ(Qor.Asn_TFlnm, L"Qor.asn");
  answer = TRUE;
  TestClick(dlg, IDC_SC_WRT + 1);
  TestPump();
  EXPECT_STREQ(Qor.Asn_TFlnm, L"Mine.asn");
  EXPECT_STREQ(Sim.Asn_TFlnm[1], L"Mine.asn");
  answer = FALSE;
  TestClick(dlg, IDC_SC_PUB);
  wcscpy(Sim.Asn_TFlnm[1], L"plain");
  TestClick(dlg, IDC_SC_PUB + 1);
  TestPump();
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"1 0 QOR SimA.asn", L"1 1 QOR SimB.asn", L"1 0 FORMAT SimA.aso",
                                              L"1 1 FORMAT plain.aso"}));
  EXPECT_STREQ(Sim.Asn_TFlnm[0], L"SimA.asn");
  FilePickerLink = FILEPICKERLINKDEF{};
}

TEST_F(Panel, HitranSetWrittenOnlyWhenAsked) {
  static int picks;
  picks = 0;
  FilePickerLink.SimFIWriteWin95 = [](HWND, short, short) -> BOOL { return ++picks > 0; };
  Sim.HT_Global_Stat[0] = 1;
  HWND dlg = OpenPanel();
  TestBoxResponderQueue(IDCANCEL);
  TestClick(dlg, IDC_SC_VXS);
  TestPump();
  EXPECT_EQ(picks, 0);
  ASSERT_EQ(Boxes().size(), 1u);  // nothing more asked
  EXPECT_EQ(Boxes()[0].caption, L"Question");
  FilePickerLink = FILEPICKERLINKDEF{};
}

// Typed names must be bare file names of at most 199 characters; in edit mode
// a name without a file gives an empty, shown, active set.
TEST_F(Panel, NameField) {
  HWND dlg = OpenPanel();
  TestType(dlg, IDC_SC_FLNM, L"sub/dir");
  TestPump();
  EXPECT_TRUE(HasBox(L"Warning", L"[A] SIM [NoName]\n\nSIM NAME [sub/dir] MUST BE A FILE NAME WITHOUT FOLDER OF AT "
                                 L"MOST 199 CHARACTERS\n\nABORTING"));
  EXPECT_EQ(Sim.FI_Lines[0], 3);
  TestType(dlg, IDC_SC_FLNM, std::wstring(210, L'x'));
  TestPump();
  EXPECT_EQ(Sim.FI_Lines[0], 3);
  EXPECT_STREQ(Sim.Dsp_TFlnm[0], L"NoName");
  Sim.VXS_Edit_Stat[1] = 1;
  TestType(dlg, IDC_SC_FLNM + 1, L"Fresh");
  TestPump();
  EXPECT_STREQ(Sim.Dsp_TFlnm[1], L"Fresh");
  EXPECT_EQ(Sim.FI_Lines[1], 0);
  EXPECT_EQ(Sim.Dsp_Stat[1], 1);
  EXPECT_EQ(Sim.Act_ChnNo, 1);
}

TEST_F(Panel, ReadQorNeedsAPickedUpResult) {
  wcscpy(Qor.Sim_TFlnm, L"NO_SIM");
  HWND dlg = OpenPanel();
  TestClick(dlg, IDC_SC_RDQOR);
  TestPump();
  EXPECT_TRUE(HasBox(L"Warning",
                     L"[A] SIM [NoName]\n\nFAILED TO FIND OUTPUT FILES\n\nRUN Qor FROM RIGID ROTOR DIALOG FIRST"));
  EXPECT_EQ(Sim.FI_Lines[0], 3);
}

}  // namespace

namespace {

// The header dump of the panel's write button reads the set's simulation
// file as a checked input: one that is no whole file, or changes while its
// header is read, leaves the older dump byte for byte, the warning names the
// file, and no temporary stays; a good file gives the dump.
class HeaderDumpInput : public Panel, public ::testing::WithParamInterface<SpoilKind> {
 protected:
  void Run() {
    BOOL (*const picker)(HWND, short, short) = FilePickerLink.SimFIWriteWin95;
    FilePickerLink.SimFIWriteWin95 = nullptr;
    wcscpy(Sim.Dsp_TFlnm[0], L"Hdr");
    HWND dlg = OpenPanel();
    TestBoxResponderQueue(IDYES);  // the header dump
    TestClick(dlg, IDC_SC_VXS);
    TestPump();
    FilePickerLink.SimFIWriteWin95 = picker;
  }
  static void WriteHeaderFile() {
    std::string bytes(VXS_HDR_SIZE + 64, '\0');
    bytes.replace(0, 8, "VXS v2.2");
    std::ofstream("Hdr.VXS", std::ios::binary) << bytes;
  }
};

TEST_F(HeaderDumpInput, AGoodFileGivesTheDump) {
  WriteHeaderFile();
  Run();
  EXPECT_TRUE(HasBox(L"Warning", L"SIM STRUCT FILE CREATED [Hdr.VXS]"));
  EXPECT_EQ(FileBytes("Hdr.TXT").substr(0, 20), "# VERSION\nVXS v2.2\n#");
}

TEST_P(HeaderDumpInput, ThatIsNoWholeFileLeavesTheOlderDump) {
  const SpoilKind &k = GetParam();
  WriteHeaderFile();
  std::ofstream("Hdr.TXT", std::ios::binary) << "OLDER";
  SpoilInput("Hdr.VXS", k.spoil);
  Run();
  UnspoilInputs();
  EXPECT_EQ(FileBytes("Hdr.TXT"), "OLDER");
  EXPECT_TRUE(TemporariesIn(".").empty());
  bool named = false;
  for (const TestBoxRecord &b : Boxes())
    named |= b.text.find(L"[Hdr.VXS]") != std::wstring::npos &&
             b.text.find(k.cause ? k.cause : L"HOLDS NO HEADER") != std::wstring::npos;
  EXPECT_TRUE(named);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeaderDumpInput, ::testing::ValuesIn(Spoils()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
