// The modal rotor dialogs driven through TestRunModal: the derived asymmetry
// and inertial defect of dialog 200, NORM, the refusals of "A" and "RUN", the
// whole road with the real qor, dialog 201's Stark switch and dialog 209's
// automatic assignment and corrections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/thread.h"
#include "rotor_gui_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/rotor/rotor_set_util.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/rotor/rotor_file.h"

namespace {

// Both A-reduction boxes cleared, as a fresh record would show them.
void DlgShowCheckForTest(HWND dlg) {
  CheckDlgButton(dlg, 8136, BST_UNCHECKED);
  CheckDlgButton(dlg, 8137, BST_UNCHECKED);
}

class RotorOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    RotorGuiInit();
    saved = std::make_unique<QORDEF>(Qor);
    TestBoxResponderInstall(IDOK);
  }
  void TearDown() override {
    TestBoxResponderRemove();
    Qor = *saved;
    RotorFreeSet(0);
  }
  std::vector<std::wstring> Boxes() {
    std::vector<std::wstring> v;
    for (auto &r : TestBoxResponderRecords()) v.push_back(r.text);
    return v;
  }
  std::unique_ptr<QORDEF> saved;
};

TEST_F(RotorOptionsTest, AsymmetryAndInertialDefectLimits) {
  struct Case {
    const char *name;
    double a, b, c, kappa, defect;
  } cases[] = {
      {"prolate", 9000, 3000, 3000, -1.0, NAN},
      {"oblate", 4000, 4000, 2000, 1.0, NAN},
      {"planar", 6000, 3000, 2000, NAN, 0.0},  // 1/C = 1/A + 1/B
  };
  for (const Case &c : cases) {
    for (int s = 0; s < 2; s++) {
      double v[3] = {c.a, c.b, c.c};
      for (int k = 0; k < 3; k++) Qor.RC_Prm[s][k] = Qor.RC_Prm_A[s][k] = v[k];
    }
    Qor.USDelta_Stat = 0;
    TestRunModal(MAKEINTRESOURCE(200), nullptr, QorCalcProc, 0, [&](HWND dlg) {
      if (!std::isnan(c.kappa)) {  // both states hold the same constants
        EXPECT_NEAR(RotorNumber(dlg, 8619), c.kappa, 1e-12) << c.name;
        EXPECT_NEAR(Qor.Kappa_A[1], c.kappa, 1e-12) << c.name;
      }
      if (!std::isnan(c.defect)) {
        EXPECT_NEAR(Qor.DeltaI_E[0], c.defect, 1e-9) << c.name;
      }
      if (std::string(c.name) == "planar") RotorSavePng(dlg, "rotor_200");
      TestClick(dlg, IDCANCEL);
    });
    EXPECT_EQ(Sim.QorCalc_Hwnd, nullptr);
  }
}

TEST_F(RotorOptionsTest, NormFoldsThePercentagesAndRefusesAZeroSum) {
  Sim.Act_ChnNo = 0;
  TestRunModal(MAKEINTRESOURCE(200), nullptr, QorCalcProc, 0, [&](HWND dlg) {
    for (int k = 0; k < 3; k++) Qor.TDM_Pc[k] = 100.0;
    Sim.FI_TDM_Pc[0][0] = 50;
    Sim.FI_TDM_Pc[0][1] = 100;
    Sim.FI_TDM_Pc[0][2] = 0;
    SendMessage(dlg, WM_INITDIALOG, 0, 0);
    TestClick(dlg, 8161);
    EXPECT_NEAR(Qor.TDM_Pc[0], 100.0 / 3, 1e-9);
    EXPECT_NEAR(Qor.TDM_Pc[1], 200.0 / 3, 1e-9);
    EXPECT_EQ(Qor.TDM_Pc[2], 0.0);
    EXPECT_EQ(Sim.FI_TDM_Pc[0][1], 100.0);
    const double folded = Qor.TDM_Pc[0];
    for (int k = 0; k < 3; k++) Sim.FI_TDM_Pc[0][k] = 0;
    SendMessage(dlg, WM_INITDIALOG, 0, 0);
    TestClick(dlg, 8161);
    EXPECT_EQ(Qor.TDM_Pc[0], folded);  // unchanged, not its shown rounding
    TestClick(dlg, IDCANCEL);
  });
  auto b = Boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_NE(b.back().find(L"WEIGHTED SUM"), std::wstring::npos);
}

// Dialog 200 reads every constant back when one is typed and every field on
// OK: the fields left alone keep their members' full values, which they show
// rounded. Excited constants are shown as differences to the ground state's:
// a changed ground constant moves its excited one by the same amount.
TEST_F(RotorOptionsTest, FieldsLeftAloneKeepTheirValuesThroughEveryRead) {
  const double ground[3] = {9012.3456789012345, 3001.0000000456, 2000.123456789};
  for (int k = 0; k < 3; k++) {
    Qor.RC_Prm[0][k] = Qor.RC_Prm_A[0][k] = ground[k];
    Qor.RC_Prm[1][k] = Qor.RC_Prm_A[1][k] = ground[k] - 12.3456789012345 * (k + 1);
  }
  Qor.USDelta_Stat = 1;
  Qor.Itn_Cut = 1.23456789e-3;
  Qor.RTemp[0] = 1.0 / 3.0;
  Qor.Lsf_RejLvl = 2.0 / 3.0;
  const QORDEF before = Qor;
  auto expect_kept = [&](const char *when) {
    for (int s = 0; s < 2; s++)
      for (int k = 0; k < 3; k++) {
        if (k == 0) continue;  // the constant typed and its excited one
        EXPECT_EQ(Qor.RC_Prm[s][k], before.RC_Prm[s][k]) << when << " " << s << "," << k;
        EXPECT_EQ(Qor.RC_Prm_A[s][k], before.RC_Prm_A[s][k]) << when << " " << s << "," << k;
      }
    EXPECT_EQ(Qor.Itn_Cut, before.Itn_Cut) << when;
    EXPECT_EQ(Qor.RTemp[0], before.RTemp[0]) << when;
    EXPECT_EQ(Qor.Lsf_RejLvl, before.Lsf_RejLvl) << when;
  };
  TestRunModal(MAKEINTRESOURCE(200), nullptr, QorCalcProc, 0, [&](HWND dlg) {
    EXPECT_EQ(RotorText(dlg, 8301), L"3001.000000") << "shown as before";
    EXPECT_EQ(RotorText(dlg, 8615), L"0.0012");
    TestType(dlg, 8300, L"9100.5");
    EXPECT_EQ(Qor.RC_Prm[0][0], 9100.5) << "the typed constant";
    EXPECT_EQ(Qor.RC_Prm[1][0], before.RC_Prm[1][0] + (9100.5 - ground[0])) << "moved with it";
    EXPECT_EQ(Qor.RC_Prm_A[0][0], before.RC_Prm_A[0][0]);
    EXPECT_EQ(Qor.RC_Prm_A[1][0], before.RC_Prm_A[1][0]);
    expect_kept("a constant typed");
    TestType(dlg, 8611, L"0.5");
    EXPECT_EQ(Qor.RTemp[0], 0.5);
    Qor.RTemp[0] = before.RTemp[0];
    SendMessage(dlg, WM_INITDIALOG, 0, 0);
    TestClick(dlg, IDOK);
  });
  expect_kept("OK");
  EXPECT_EQ(Qor.RC_Prm[0][0], 9100.5);
  EXPECT_EQ(Qor.RC_Prm[1][0], before.RC_Prm[1][0] + (9100.5 - ground[0]));
  EXPECT_EQ(Qor.RC_Prm_A[1][0], before.RC_Prm_A[1][0]);
  // Dialog 201 reads its constants whenever one is left. An excited
  // distortion constant three times the ground one is shown as their
  // difference, which added back to the ground one would not give it again.
  Qor.RC_Prm[0][3] = Qor.RC_Prm_A[0][3] = 7.9156869339e-4;
  Qor.RC_Prm[1][3] = Qor.RC_Prm_A[1][3] = 2.8773451503e-3;
  ASSERT_NE((Qor.RC_Prm[1][3] - Qor.RC_Prm[0][3]) + Qor.RC_Prm[0][3], Qor.RC_Prm[1][3]);
  TestRunModal(MAKEINTRESOURCE(201), nullptr, QorPertPrmsProc, 0, [&](HWND dlg) {
    TestType(dlg, 8304, L"1e-6");
    EXPECT_EQ(Qor.RC_Prm[0][4], 1e-6);
    TestType(dlg, 8325, L"0.001");
    EXPECT_EQ(Qor.RC_Prm_A[1][3], 2.8773451503e-3) << "left alone";
    EXPECT_EQ(Qor.RC_Prm[1][3], 0.001 + Qor.RC_Prm[0][3]) << "the typed difference";
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Qor.RC_Prm[0][3], 7.9156869339e-4);
}

TEST_F(RotorOptionsTest, InstallWithoutResultAndRunWithoutProgram) {
  TempDir dir;
  wcscpy(Qor.Sim_TFlnm, L"NO_SIM");
  wcscpy(Qor.Exe_Path, L"/nonexistent/qor");
  TestRunModal(MAKEINTRESOURCE(200), nullptr, QorCalcProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8157);
    TestClick(dlg, 8153);
    TestClick(dlg, IDCANCEL);
  });
  auto b = Boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].find(L"FAILED TO FIND OUTPUT FILES"), std::wstring::npos);
  EXPECT_NE(b[1].find(L"NOT FOUND"), std::wstring::npos);
  EXPECT_FALSE(std::filesystem::exists("QOR.in"));
}

// RUN starts the real qor on an example input, READ picks its result up and
// "A" installs it as set A with the lines qor wrote.
TEST_F(RotorOptionsTest, RunReadInstallWithTheRealQor) {
  TempDir dir;
  std::filesystem::path ex = QOR_EXAMPLES;
  std::filesystem::path in;
  for (auto &e : std::filesystem::directory_iterator(ex))
    if (e.path().extension() == ".in") in = e.path();
  ASSERT_FALSE(in.empty());
  for (auto &e : std::filesystem::directory_iterator(ex)) std::filesystem::copy(e.path(), e.path().filename());
  // The example is read as the dialog's "READ FILE" does.
  std::wstring name = in.filename().wstring();
  wcscpy(Qor.Input_TFlnm, name.c_str());
  ASSERT_TRUE(QorReadInputPrm(&Qor));
  Qor.Stark_Stat = 0;
  wcscpy(Qor.Exe_Path, std::filesystem::path(QOR_EXE).wstring().c_str());
  wcscpy(Sim.Dsp_TFlnm[0], L"RunA");
  TestRunModal(MAKEINTRESOURCE(200), nullptr, QorCalcProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8155);  // COPY I-->F: calculate with the file's constants
    TestClick(dlg, 8153);
    for (auto &t : Boxes()) ADD_FAILURE() << std::string(t.begin(), t.end());
    ASSERT_TRUE(std::filesystem::exists("QOR.in"));
    TestPumpUntil([] { return std::filesystem::exists("QOR.VXS") && std::filesystem::exists("QOR.log"); }, 60000);
    Sleep(500);  // qor closes its files on exit
    TestClick(dlg, 8156);
    EXPECT_EQ(RotorText(dlg, 8131), L"SIM_READ");
    TestClick(dlg, 8157);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_GT(Sim.FI_Lines[0], 0);
  EXPECT_EQ(Sim.FI_Lines[0], Qor.Sim_Lines == 0 ? Sim.FI_Lines[0] : Qor.Sim_Lines);
  EXPECT_TRUE(std::filesystem::exists("RunA.VXS"));
  EXPECT_EQ(std::wstring(Qor.Sim_TFlnm), L"NO_SIM");
}

// Text of the main status bar's part 0 while a test holds the hook.
std::wstring g_status0;
void CaptureStatus(int part, const TCHAR *text) {
  if (part == 0) g_status0 = text;
}

// The Stark switch: the cross-term labels turn into the dipole labels, and
// the status bar says, on each change of the rotor program, that PY changes
// its sign between qor and kaltor.
TEST_F(RotorOptionsTest, ElectricFieldSwitchesTheCrossTermLabels) {
  Qor.DM_Field = 0.0;
  Qor.Stark_Stat = 0;
  const auto saved_hook = ShellGui.StatusText;
  ShellGui.StatusText = CaptureStatus;
  g_status0.clear();
  TestRunModal(MAKEINTRESOURCE(201), nullptr, QorPertPrmsProc, 0, [&](HWND dlg) {
    EXPECT_EQ(RotorText(dlg, 8450), L"PaPb");
    TestType(dlg, 8453, L"1500");
    EXPECT_EQ(Qor.Stark_Stat, 1);
    EXPECT_EQ(RotorText(dlg, 8450), L"MUa");
    EXPECT_EQ(RotorText(dlg, 8449), L"MUc");
    EXPECT_EQ(g_status0.rfind(L"STARK MODE (KALTOR): PY HAS THE OPPOSITE SIGN OF QOR'S", 0), 0u) << g_status0;
    RotorSavePng(dlg, "rotor_201");
    // another field in Stark mode changes no program and says nothing
    g_status0.clear();
    TestType(dlg, 8453, L"2000");
    EXPECT_EQ(g_status0, L"");
    TestType(dlg, 8453, L"0");
    EXPECT_EQ(Qor.Stark_Stat, 0);
    EXPECT_EQ(g_status0.rfind(L"QOR MODE: PY HAS THE OPPOSITE SIGN OF KALTOR'S", 0), 0u) << g_status0;
    // A-reduction on the excited state only.
    DlgShowCheckForTest(dlg);
    TestClick(dlg, 8137);
    TestClick(dlg, IDOK);
  });
  ShellGui.StatusText = saved_hook;
  EXPECT_EQ(Qor.AReduction_Stat, 3);
}

class CombDiffTest : public RotorOptionsTest {
 protected:
  void SetUp() override {
    RotorOptionsTest::SetUp();
    const double f[5] = {1000, 1050, 1150, 1160, 1400};
    RotorMakeDevSet(0, 5, {{0, 0}}, L"Cd");
    FAlloc1Dim(&Sim.FI_Sim_Itn[0], 5);
    DAlloc1Dim(&Sim.FI_Exp_Erg[0], 5);
    for (int i = 0; i < 5; i++) {
      Sim.FI_Sim_Erg[0][i] = f[i];
      Sim.FI_Sim_Itn[0][i] = (float)(10 + i);
      Sim.FI_Exp_Erg[0][i] = 0.0;
    }
    Sim.Act_ChnNo = 0;
    Sim.Dsp_Scalar[0] = 1.0;
    Sim.TDM_Global_Stat[0] = Sim.RTemp_Global_Stat[0] = 0;
    saved_dsp = std::make_unique<DSPDEF>(Dsp);
    Dsp.Init_FrqAbs = 900.0;
    Dsp.Frq_Stp[3] = 0.5;
    Qor.CD_Frq_Beg = 950.0;
    Qor.CD_Frq_End = 2000.0;
    Qor.CD_AsnFrqCut = 100.0;
    Qor.CD_AsnItnCut = 1.0f;
    Qor.CD_Slp = 1.0;
  }
  void TearDown() override {
    Dsp = *saved_dsp;
    RotorOptionsTest::TearDown();
  }
  std::unique_ptr<DSPDEF> saved_dsp;
};

TEST_F(CombDiffTest, AutomaticAssignmentClosesEveryGroup) {
  Sim.FI_Exp_Erg[0][0] = 999.0;  // an old assignment: asked before it goes
  Sim.FI_AsnLns[0] = 1;
  TestBoxResponderQueue(IDOK);
  TestBoxResponderQueue(IDYES);
  TestRunModal(MAKEINTRESOURCE(209), nullptr, QorCombDiffProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8760);
    RotorSavePng(dlg, "rotor_209");
    TestClick(dlg, IDOK);
  });
  // Groups [1000, 1050], [1150, 1160] and, closed at the end, [1400].
  EXPECT_EQ(Sim.FI_AsnLns[0], 3);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 0.0);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 1050.0);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][3], 1160.0);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][4], 1400.0);
  auto b = Boxes();
  bool asked = false;
  for (auto &t : b) asked |= t.find(L"ASSIGNMENTS WILL BE REMOVED") != std::wstring::npos;
  EXPECT_TRUE(asked);
}

TEST_F(CombDiffTest, SpacingModeAndGridRounding) {
  Qor.CD_AsnFrqCut = 0.0;
  Sim.FI_Sim_Erg[0][2] = 1150.25;  // halfway between grid points 1150.0 and 1150.5
  TestRunModal(MAKEINTRESOURCE(209), nullptr, QorCombDiffProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8760);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Sim.FI_AsnLns[0], 5);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][2], 1150.5);
}

TEST_F(CombDiffTest, CorrectionsNeedAnAnalysedSlope) {
  Sim.FI_Exp_Erg[0][1] = 1050.0;
  double fsr = Dsp.Fsr = 123.0;
  TestRunModal(MAKEINTRESOURCE(209), nullptr, QorCombDiffProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8756);
    TestClick(dlg, 8757);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 1050.0);
  EXPECT_EQ(Dsp.Fsr, fsr);
  auto b = Boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].find(L"RUN FIND LOWER CD FIRST"), std::wstring::npos);
}

} // namespace
