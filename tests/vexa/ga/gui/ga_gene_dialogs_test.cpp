// The gene dialogs 20004 (rigid rotor) and 20005 (non-rigid rotor) driven by
// clicks and typing: formats, the read-back that keeps untouched fields
// whole, the range corrections of the closing path, B+C/B-C, the inertial
// defect, the transition-moment forms, the advice boxes, the A-reduction
// codes and the bound-order check.
#include <cmath>

#include "tests/vexa/ga/gui/ga_gui_fixture.h"

namespace {

using ga_test::Asked;
using ga_test::Has;

INT_PTR RunRigid(std::function<void(HWND)> drive) {
  return TestRunModal(MAKEINTRESOURCE(20004), Win.Parent_Hwnd, GaRRPrmsProc, 0, std::move(drive));
}
INT_PTR RunNonRigid(std::function<void(HWND)> drive) {
  return TestRunModal(MAKEINTRESOURCE(20005), Win.Parent_Hwnd, GaNRRPrmsProc, 0, std::move(drive));
}

// Ground 5000, 1500, 1200 and excited deltas -50, -20, -10, all fixed and
// inside their ranges.
void Molecule(GADEF &g) {
  const double c[2][3] = {{5000.0, 1500.0, 1200.0}, {-50.0, -20.0, -10.0}};
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 3; k++) {
      g.RC_Prm[s][k] = c[s][k];
      g.RC_Prm_Lo[s][k] = c[s][k] - 100.0;
      g.RC_Prm_Hi[s][k] = c[s][k] + 100.0;
      g.RC_Stat[s][k] = 0;
    }
}

}  // namespace

class GaGeneDialogTest : public GaGuiTest {
 protected:
  void SetUp() override {
    GaGuiTest::SetUp();
    Molecule(Ga[0]);
  }
};

TEST_F(GaGeneDialogTest, RigidFirstViewAndFormats) {
  GADEF &g = Ga[0];
  g.Expt_Slope = 2.5e-3;
  g.Expt_FrqScalar = 1.000001234;
  g.Expt_FrqScalar_Lo = 0.5;
  g.Sim_Scalar_Stat = 2;  // any non-zero status shows checked
  g.RTemp[0] = 12.5;
  g.J_Max = 44;
  RunRigid([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, 20400), L"5000.000000");
    EXPECT_EQ(Text(dlg, 20415), L"-50.000000");
    EXPECT_EQ(Text(dlg, 20607), L"2.500000e-03");
    EXPECT_EQ(Text(dlg, 20615), L"1.000001234");
    EXPECT_EQ(Text(dlg, 20616), L"5.000000e-01");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20618), (UINT)BST_CHECKED);
    EXPECT_EQ(Text(dlg, 20056), L"12.500000");
    EXPECT_EQ(Text(dlg, 20600), L"44");
    EXPECT_EQ(SendDlgItemMessage(dlg, 8614, LB_GETCOUNT, 0, 0), 2);
    SavePng(dlg, "dialog_20004");
    TestClick(dlg, IDCANCEL);
  });
}

// A typed field is stored when left, and a full read-back keeps the
// fields shown rounded whole.
TEST_F(GaGeneDialogTest, ReadBackKeepsUntouchedFields) {
  GADEF &g = Ga[0];
  g.RC_Prm[0][0] = 5000.123456789;
  g.Origin = 31234.5678912;
  INT_PTR r = RunRigid([&](HWND dlg) {
    TestType(dlg, 20401, L"1500.5");
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], 1500.5);
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 5000.123456789);
    TestClick(dlg, 20101);  // the B status box reaches the set at the next read-back
    EXPECT_EQ(g.RC_Stat[0][1], 0);
    TestType(dlg, 20600, L"40");
    EXPECT_EQ(g.RC_Stat[0][1], 1);
    EXPECT_EQ(g.J_Max, 40);
    TestType(dlg, 20402, L"not a number");
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][2], 1200.0);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, 1);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 5000.123456789);
  EXPECT_DOUBLE_EQ(g.Origin, 31234.5678912);
}

// Two violations answered No clear their statuses; the third answered Yes
// corrects it and every later one without asking; the warning counts 2.
TEST_F(GaGeneDialogTest, RangeCorrections) {
  GADEF &g = Ga[0];
  g.RC_Stat[0][0] = 1;
  g.RC_Prm_Hi[0][0] = 4990.0;  // A above its range
  g.RC_Stat[0][1] = 1;
  g.RC_Prm_Lo[0][1] = 1600.0;  // B below
  g.RTemp_Stat[0] = 1;          // T1 of 5 in [6, 8]
  g.RTemp[0] = 5.0;
  g.RTemp_Lo[0] = 6.0;
  g.RTemp_Hi[0] = 8.0;
  g.LS_Lor_Stat = 1;  // a negative width: absolute bounds
  g.LS_Lor_FWHM = -0.2;
  g.LS_Lor_Lo = 0.0;
  g.LS_Lor_Hi = 0.1;
  g.Expt_Slope_Stat = 1;  // 0 outside [1, 2]
  g.Expt_Slope = 0.0;
  g.Expt_Slope_Lo = 1.0;
  g.Expt_Slope_Hi = 2.0;
  g.DeltaI_Stat[0] = 1;  // not checked
  g.DeltaI[0] = 9.0;
  ga_test::QueueAnswer(IDNO);
  ga_test::QueueAnswer(IDNO);
  ga_test::QueueAnswer(IDYES);
  EXPECT_EQ(RunRigid([](HWND dlg) { TestClick(dlg, IDCANCEL); }), 2);
  auto t = Asked();
  ASSERT_EQ(t.size(), 4u);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(t[i], L"RANGE CONDITION OF LO<=PRM<=HI REQUIRED FOR ALL PRMS\n\nCORRECT ALL RANGES?");
  EXPECT_EQ(t[3], L"RANGE PRMS CORRECTED FOR [2] PRMS TO ENSURE LO<=PRM<=HI");
  EXPECT_EQ(g.RC_Stat[0][0], 0);
  EXPECT_EQ(g.RC_Stat[0][1], 0);
  EXPECT_EQ(g.RTemp_Stat[0], 1);
  EXPECT_DOUBLE_EQ(g.RTemp_Lo[0], 4.75);
  EXPECT_DOUBLE_EQ(g.RTemp_Hi[0], 5.25);
  EXPECT_DOUBLE_EQ(g.LS_Lor_Lo, 0.21);
  EXPECT_DOUBLE_EQ(g.LS_Lor_Hi, 0.19);
  EXPECT_DOUBLE_EQ(g.Expt_Slope_Lo, 0.0);
  EXPECT_DOUBLE_EQ(g.Expt_Slope_Hi, 0.0);
  EXPECT_EQ(g.DeltaI_Stat[0], 1);
}

// All three constants of a state varied: its inertial-defect gene is fixed.
TEST_F(GaGeneDialogTest, InertialDefectNotVariedWithAllConstants) {
  GADEF &g = Ga[0];
  for (int k = 0; k < 3; k++) g.RC_Stat[1][k] = 1;
  g.DeltaI_Stat[1] = 1;
  g.DeltaI_Stat[0] = 1;
  RunRigid([](HWND dlg) { TestClick(dlg, IDCANCEL); });
  EXPECT_EQ(g.DeltaI_Stat[1], 0);
  EXPECT_EQ(g.DeltaI_Stat[0], 1);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], L"ALL ROTATIONAL CONSTANTS VARIED IN [EXCITED] STATE\n\nINERTIAL DEFECT VAR STAT DISABLED");
}

// B+C/B-C on and off gives B and C back; the bounds keep their form.
TEST_F(GaGeneDialogTest, SumAndDifferenceTwice) {
  GADEF &g = Ga[0];
  RunRigid([&](HWND dlg) {
    TestClick(dlg, 8163);
    EXPECT_EQ(g.BpCBmC_Stat, 1);
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], 2700.0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][2], 300.0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[1][1], -30.0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[1][2], -10.0);
    EXPECT_EQ(Text(dlg, 20401), L"2700.000000");
    EXPECT_DOUBLE_EQ(g.RC_Prm_Lo[0][1], 1400.0);
    TestClick(dlg, 8163);
    EXPECT_EQ(g.BpCBmC_Stat, 0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], 1500.0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][2], 1200.0);
    EXPECT_DOUBLE_EQ(g.RC_Prm[1][1], -20.0);
    TestClick(dlg, IDCANCEL);
  });
}

// The energy unit recomputes the inertial defects from the constants, in
// MHz or cm-1; a zero constant gives 0.
TEST_F(GaGeneDialogTest, EnergyUnitAndInertialDefect) {
  GADEF &g = Ga[0];
  const double mhz = 505379.0765, cm = mhz / 29979.2458;
  RunRigid([&](HWND dlg) {
    TestSelect(dlg, 8614, 1);
    EXPECT_STREQ(g.Erg_Units_TStr, L"CM-1");
    EXPECT_EQ(g.Erg_Units, 1);
    double d0 = cm * (1 / 1200.0 - 1 / 1500.0 - 1 / 5000.0);
    double d1 = cm * (1 / 1190.0 - 1 / 1480.0 - 1 / 4950.0) - d0;
    EXPECT_NEAR(g.DeltaI[0], d0, 1e-12);
    EXPECT_NEAR(g.DeltaI[1], d1, 1e-12);
    TestSelect(dlg, 8614, 0);
    EXPECT_NEAR(g.DeltaI[0], mhz * (1 / 1200.0 - 1 / 1500.0 - 1 / 5000.0), 1e-9);
    g.RC_Prm[1][2] = -1200.0;  // excited C of 0
    TestSelect(dlg, 8614, 1);
    EXPECT_EQ(g.DeltaI[1], 0.0);
    TestClick(dlg, IDCANCEL);
  });
}

// Percentages typed: the angles follow; the moment form then returns to
// the angles, whose edits are filled last by the refresh.
TEST_F(GaGeneDialogTest, TransitionMomentForms) {
  GADEF &g = Ga[0];
  g.TDM_Ang[0] = 1.0;
  RunRigid([&](HWND dlg) {
    TestType(dlg, 20083, L"25");
    TestType(dlg, 20084, L"25");
    TestType(dlg, 20085, L"50");
    EXPECT_DOUBLE_EQ(g.TDM_Pc[2], 50.0);
    EXPECT_NEAR(g.TDM_Ang[1], 60.0, 1e-6);
    EXPECT_NEAR(g.TDM_Ang[2], std::acos(std::sqrt(0.25 / 0.75)) * 180.0 / M_PI, 1e-5);
    EXPECT_EQ(g.TDM_Method, 0);
    TestType(dlg, 20081, L"90");
    TestType(dlg, 20082, L"0");
    EXPECT_NEAR(g.TDM_Pc[0], 0.0, 1e-9);
    EXPECT_NEAR(g.TDM_Pc[1], 100.0, 1e-9);
    EXPECT_EQ(Text(dlg, 20084), L"100.000000");
    TestClick(dlg, IDCANCEL);
  });
}

TEST_F(GaGeneDialogTest, AdviceBoxes) {
  RunRigid([&](HWND dlg) {
    TestClick(dlg, 20614);
    TestClick(dlg, 20618);
    TestClick(dlg, IDCANCEL);
  });
  auto t = Asked();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], L"USE ONLY WHEN GND STATE CONSTANTS FIXED");
  EXPECT_EQ(t[1], L"USE ONLY FOR SECOND (THIRD, ETC) SET IN MULTI-SET GA RUN");
}

TEST_F(GaGeneDialogTest, NonRigidFormatsAndReductionCodes) {
  GADEF &g = Ga[0];
  g.RC_Prm[0][11] = 2.0e-4;
  g.RC_Prm[1][5] = 0.25;
  g.AR_Chi_DC_Stat[1] = 3;
  g.AReduction_Stat = 2;
  RunNonRigid([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, 20411), L"2.000000e-04");
    EXPECT_EQ(Text(dlg, 20420), L"0.250000");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20567), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20603), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20604), (UINT)BST_UNCHECKED);
    SavePng(dlg, "dialog_20005");
    TestType(dlg, 20411, L"0.00035");
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][11], 3.5e-4);
    EXPECT_EQ(Text(dlg, 20411), L"0.00035");  // no refresh while open
    TestClick(dlg, 20603);
    TestClick(dlg, 20604);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(g.AReduction_Stat, 3);
  RunNonRigid([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, 20411), L"3.500000e-04");
    TestClick(dlg, 20603);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(g.AReduction_Stat, 1);
  RunNonRigid([&](HWND dlg) {
    TestClick(dlg, 20603);
    TestClick(dlg, 20604);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(g.AReduction_Stat, 0);
}

// Closing fixes every varied gene whose low bound is not below its high.
TEST_F(GaGeneDialogTest, NonRigidBoundOrder) {
  GADEF &g = Ga[0];
  g.RC_Stat[0][9] = 1;  // equal bounds
  g.RC_Prm_Lo[0][9] = g.RC_Prm_Hi[0][9] = 1.0;
  g.RC_Stat[1][5] = 1;  // low above high
  g.RC_Prm_Lo[1][5] = 2.0;
  g.RC_Prm_Hi[1][5] = 1.0;
  g.RC_Stat[0][3] = 0;  // fixed: left alone
  g.RC_Prm_Lo[0][3] = 5.0;
  g.AR_Phi_DC_Stat[0] = 1;
  g.AR_Phi_DC_Lo[0] = g.AR_Phi_DC_Hi[0] = 0.0;
  g.RC_Stat[0][4] = 1;  // a proper range, value outside: not checked here
  g.RC_Prm_Lo[0][4] = 0.0;
  g.RC_Prm_Hi[0][4] = 1.0;
  g.RC_Prm[0][4] = 9.0;
  EXPECT_EQ(RunNonRigid([](HWND dlg) { TestClick(dlg, IDCANCEL); }), 2);
  EXPECT_EQ(g.RC_Stat[0][9], 0);
  EXPECT_EQ(g.RC_Stat[1][5], 0);
  EXPECT_EQ(g.AR_Phi_DC_Stat[0], 0);
  EXPECT_EQ(g.RC_Stat[0][4], 1);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], L"VAR STAT DISABLED FOR [3] PRMS BECAUSE RANGE ORDER LO<HI NOT MET");
}
