// The per-set trackbar dialogs and the V3 barrier dialog, shown through their
// creators and driven by slider drags, typing and clicks as a user does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "rotor_gui_fixture.h"
#include "tests/vexa/rotor/rotor_set_util.h"
#include "vexa/records/quad.h"
#include "vexa/records/w36.h"
#include "vexa/records/win.h"
#include "vexa/rotor/gui/rotor_dialogs.h"

namespace {

const std::vector<std::pair<int, int>> kFlags = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                                  {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};

class TrackbarTest : public testing::Test {
 protected:
  void SetUp() override {
    RotorGuiInit();
    TestBoxResponderInstall(IDOK);
    RotorMakeDevSet(0, 4, kFlags, L"Set");
    const double g[6] = {9000.0, 3500.0, 2800.0, 1.0, 2.0, 3.0};
    for (int k = 0; k < 6; k++) {
      Sim.FI_Prm[0][0][k] = g[k];
      Sim.FI_Prm[0][1][k] = g[k] + 1.0;
    }
    Sim.FI_Prm[0][1][22] = 30000.0;
    Sim.ABC_TBCtr_Stat[0] = Sim.Cor_TBCtr_Stat[0] = 1;
  }
  void TearDown() override {
    for (HWND h : {Sim.ABC_TrackBar_Hwnd[0], Sim.Cor_TrackBar_Hwnd[0], Sim.TDM_TrackBar_Hwnd[0],
                   Sim.Temp_TrackBar_Hwnd[0], Sim.QC1st_TrackBar_Hwnd[0], W36.TrackBar_Hwnd[0]})
      if (h) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    TestBoxResponderRemove();
    RotorFreeSet(0);
    RotorFreeSet(1);
  }
};

TEST_F(TrackbarTest, RotationalConstantsMoveAroundTheirCentres) {
  ASSERT_TRUE(QorABCDervDialog(0, TRUE, nullptr));
  HWND dlg = Sim.ABC_TrackBar_Hwnd[0];
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SendDlgItemMessage(dlg, 40, TBM_GETPOS, 0, 0), 5000);
  EXPECT_EQ(RotorText(dlg, 8400), L"9.00000000e+03");
  EXPECT_EQ(Sim.ABC_TBCtr_Stat[0], 0);
  RotorSavePng(dlg, "rotor_203");
  RotorExpectColourBar(dlg);
  // Slider ends: the centre -/+ the step; the origin slider spans +-1000.
  TestDrag(dlg, 40, 10000);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][0], 9010.0);
  TestDrag(dlg, 40, 0);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][0], 8990.0);
  TestDrag(dlg, 46, 10000);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][1][22], 31000.0);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  // The lines follow the constants through their derivatives.
  EXPECT_NEAR(Sim.FI_Sim_Erg[0][3], RotorDevFrq(0, 3, kFlags), 1e-9);
  // Delta mode: a ground move drags the excited constant along.
  TestClick(dlg, 8162);
  double exc = Sim.FI_Prm[0][1][1];
  TestDrag(dlg, 41, 7500);  // +5 on ground B
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][1], 3505.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][1][1], exc + 5.0);
  TestClick(dlg, 8162);
  // A step of 0 takes the initial step again.
  TestType(dlg, 50, L"0");
  EXPECT_EQ(RotorText(dlg, 50), L"1.0e+01");
  // Typing a constant sets it and asks for re-centring.
  TestType(dlg, 8402, L"2750.5");
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][2], 2750.5);
  EXPECT_EQ(Sim.ABC_TBCtr_Stat[0], 1);
  // Closing hides the dialog and clears the open flag.
  Sim.ABC_TrackBar_Stat[0] = TRUE;
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Sim.ABC_TrackBar_Stat[0]);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_TRUE(QorABCDervDialog(0, TRUE, nullptr));
  EXPECT_EQ(Sim.ABC_TrackBar_Hwnd[0], dlg);  // the same window again
}

TEST_F(TrackbarTest, BPlusCModeKeepsTheOtherCombination) {
  QorABCDervDialog(0, TRUE, nullptr);
  HWND dlg = Sim.ABC_TrackBar_Hwnd[0];
  TestClick(dlg, 8163);
  SendMessage(dlg, WM_INITDIALOG, 0, 0);  // the repaint's refresh re-centres
  TestDrag(dlg, 41, 7500);                // B+C slider +5
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][1], 3502.5);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][2], 2802.5);
  TestDrag(dlg, 42, 7500);  // B-C slider +5 from its centre 700
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][1], 3505.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][2], 2800.0);
  TestClick(dlg, 8163);
}

TEST_F(TrackbarTest, ConstantWithoutDerivativeDoesNotMove) {
  Sim.FI_DevStat[0][0][4] = 0;
  Sim.FI_Dvs_No[0][0]--;
  QorCoriolisDervDialog(0, TRUE, nullptr);
  HWND dlg = Sim.Cor_TrackBar_Hwnd[0];
  TestDrag(dlg, 41, 9000);  // PY, ground
  EXPECT_EQ(Sim.FI_Prm[0][0][4], 2.0);
  TestDrag(dlg, 42, 7500);  // PZ, ground: +5
  EXPECT_DOUBLE_EQ(Sim.FI_Prm[0][0][5], 8.0);
  RotorSavePng(dlg, "rotor_204");
}

TEST_F(TrackbarTest, BandTypePercentagesNormalise) {
  struct Case {
    double b, c, b_after, c_after;
  } cases[] = {{50, 50, 20, 20}, {0, 0, 20, 20}, {30, 10, 30, 10}};
  Sim.FI_TDM_Nrm_Stat[0] = TRUE;
  QorTDMDipoleDialog(0, TRUE, nullptr);
  HWND dlg = Sim.TDM_TrackBar_Hwnd[0];
  for (const Case &c : cases) {
    Sim.FI_TDM_Pc[0][0] = 0;
    Sim.FI_TDM_Pc[0][1] = c.b;
    Sim.FI_TDM_Pc[0][2] = c.c;
    SendMessage(dlg, WM_INITDIALOG, 0, 0);
    TestDrag(dlg, 40, -6000);  // %A to 60
    EXPECT_DOUBLE_EQ(Sim.FI_TDM_Pc[0][0], 60.0);
    EXPECT_NEAR(Sim.FI_TDM_Pc[0][1], c.b_after, 1e-12);
    EXPECT_NEAR(Sim.FI_TDM_Pc[0][2], c.c_after, 1e-12);
  }
  // Typing 150 scales the others negative; the refresh shows magnitudes and caps at 100.
  TestType(dlg, 11526, L"150");
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(RotorText(dlg, 11526), L"100.00");
  EXPECT_GE(Sim.FI_TDM_Pc[0][1], 0.0);
  RotorSavePng(dlg, "rotor_207");
  RotorExpectColourBar(dlg);
}

TEST_F(TrackbarTest, TemperaturesStartFromDefaultsAndTypedFullScales) {
  Sim.FI_RTemp[0][0] = Sim.FI_RTemp[0][1] = Sim.FI_RTemp[0][2] = 0.0;
  QorTempDialog(0, TRUE, nullptr);
  HWND dlg = Sim.Temp_TrackBar_Hwnd[0];
  EXPECT_EQ(RotorText(dlg, 11529), L"5.00");
  EXPECT_EQ(RotorText(dlg, 11530), L"20.00");
  EXPECT_EQ(RotorText(dlg, 11531), L"0.00");
  EXPECT_EQ(SendDlgItemMessage(dlg, 40, TBM_GETPOS, 0, 0), -5000);  // 5 of full scale 10
  TestType(dlg, 11529, L"3");                                        // the full scale of T1
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[0][0], 3.0);
  EXPECT_EQ(SendDlgItemMessage(dlg, 40, TBM_GETPOS, 0, 0), -10000);
  TestDrag(dlg, 41, -2500);  // T2 = 0.25 x 40
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[0][1], 10.0);
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[0][3], 10.0 / 3.0);
  RotorSavePng(dlg, "rotor_208");
}

TEST_F(TrackbarTest, QuadrupoleTensorStaysTraceless) {
  for (int st = 0; st < 2; st++) {
    Quad.eQq_1st[0][st][0] = -70;
    Quad.eQq_1st[0][st][1] = Quad.eQq_1st[0][st][2] = 35;
  }
  Quad.TBCtr_Stat[0] = 1;
  Sim.OneState_Stat[0] = 0;
  Quad1stOrderDialog(0, TRUE, nullptr);
  HWND dlg = Sim.QC1st_TrackBar_Hwnd[0];
  EXPECT_EQ(IsDlgButtonChecked(dlg, 8033), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessage(dlg, 41, TBM_GETPOS, 0, 0), 5000);
  TestDrag(dlg, 41, 10000);  // eta = 1
  EXPECT_DOUBLE_EQ(Quad.eQq_1st[0][0][1], 0.0);
  EXPECT_DOUBLE_EQ(Quad.eQq_1st[0][0][2], 70.0);
  TestDrag(dlg, 41, 5000);
  TestDrag(dlg, 40, 10000);  // axis element + 0.3, the others follow
  EXPECT_DOUBLE_EQ(Quad.eQq_1st[0][0][0], -69.7);
  EXPECT_DOUBLE_EQ(Quad.eQq_1st[0][0][1], 34.85);
  TestType(dlg, 8014, L"50");  // excited bb: cc closes the trace
  EXPECT_DOUBLE_EQ(Quad.eQq_1st[0][1][2], 20.0);
  TestType(dlg, 50, L"0");
  EXPECT_EQ(RotorText(dlg, 50), L"3.0e+02");
  RotorSavePng(dlg, "rotor_8001");
  RotorExpectColourBar(dlg);
}

TEST_F(TrackbarTest, BarrierDialogFirstShowAndV3Trackbar) {
  std::unique_ptr<W36DEF> saved = std::make_unique<W36DEF>(W36);
  for (int g = 0; g < 3; g++) W36.Theta_Value[0][0][g] = 90.0;
  W36.V3_Value[0][0] = 50.0;
  W36.V3_Range[0][0][0] = W36.V3_Range[0][0][1] = 0.0;
  ASSERT_TRUE(W36DervDialog(0, TRUE, nullptr));
  HWND dlg = W36.TrackBar_Hwnd[0];
  EXPECT_EQ(RotorText(dlg, 4154), L"53.73500");
  EXPECT_EQ(RotorText(dlg, 4157), L"180.00000");
  EXPECT_EQ(RotorText(dlg, 4160), L"0.00000");
  EXPECT_EQ(SendDlgItemMessage(dlg, 40, TBM_GETPOS, 0, 0), -2985);
  EXPECT_EQ(RotorText(dlg, 4152), L"55.000");
  EXPECT_EQ(RotorText(dlg, 4153), L"45.000");
  EXPECT_EQ(SendDlgItemMessage(dlg, 43, TBM_GETPOS, 0, 0), -5000);
  RotorSavePng(dlg, "rotor_4150");
  RotorExpectColourBar(dlg);
  TestDrag(dlg, 43, -10000);
  EXPECT_DOUBLE_EQ(W36.V3_Value[0][0], 55.0);
  TestDrag(dlg, 43, 0);
  EXPECT_DOUBLE_EQ(W36.V3_Value[0][0], 45.0);
  // Without a partner the constants stay.
  EXPECT_EQ(Sim.FI_Prm[0][0][0], 9000.0);
  // Angle a with b fixed: c keeps the squared cosines at 1, on its side of 90.
  TestClick(dlg, 4164);
  TestType(dlg, 4154, L"40");
  double a = W36.Theta_Value[0][0][0], b = W36.Theta_Value[0][0][1], c = W36.Theta_Value[0][0][2];
  double sum = 0;
  for (double t : {a, b, c}) sum += std::pow(std::cos(t * 3.14159265358979323846 / 180), 2);
  EXPECT_DOUBLE_EQ(a, 40.0);
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_LT(c, 90.0);
  // A move that leaves the free axis less than nothing is refused.
  TestType(dlg, 4154, L"10");  // cos^2(10) + cos^2(53.735) > 1
  EXPECT_DOUBLE_EQ(W36.Theta_Value[0][0][0], 40.0);
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  HWND keep = W36.TrackBar_Hwnd[0];
  W36 = *saved;
  W36.TrackBar_Hwnd[0] = keep;
}

TEST_F(TrackbarTest, BarrierRefreshFromAnotherThreadRunsOnTheGuiThread) {
  std::unique_ptr<W36DEF> saved = std::make_unique<W36DEF>(W36);
  RotorMakeDevSet(1, 3, kFlags, L"Astate");
  W36DervDialog(0, TRUE, nullptr);
  W36.AA_Set[0][0] = 1;
  W36.F_RR_Value[0][0] = 5.3;
  for (int g = 0; g < 3; g++) Sim.FI_Prm[1][0][g] = Sim.FI_Prm[0][0][g];
  bool done = false;
  std::thread t([&] {
    W36Refresh(0);
    done = true;
  });
  ASSERT_TRUE(TestPumpUntil([&] { return done; }, 20000));
  t.join();
  for (const TestBoxRecord &r : TestBoxResponderRecords()) EXPECT_TRUE(r.on_gui_thread) << std::string(r.text.begin(), r.text.end());
  EXPECT_GT(W36.V3_Value[0][0], 0.0);
  EXPECT_NE(W36.V3_Value[0][0], saved->V3_Value[0][0]);
  SendMessage(W36.TrackBar_Hwnd[0], WM_COMMAND, IDCANCEL, 0);
  HWND keep = W36.TrackBar_Hwnd[0];
  W36 = *saved;
  W36.TrackBar_Hwnd[0] = keep;
}

} // namespace
