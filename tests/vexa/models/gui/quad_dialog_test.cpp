// Dialog 8000 on the offscreen platform, driven by the messages of clicks
// and typing: its first view, read-back, the assignment file buttons, a whole
// RUN / RD with the stand-in of the second-order program, and NLLSF.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/core/text.h"
#include "vexa/models/gui/quad_dialog.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/resources/resources.h"
#include "vexa/simfiles/sim_hooks.h"

namespace {

class QuadDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    VexaRegisterResources();
  }
  void SetUp() override {
    saved_ = Quad;
    BuildLinearSet(0, 3, 5000.0, -4.7, 1.0, L"Lin");
    Quad.Itn_Cut[0] = 0.0f;
    TestBoxResponderInstall(IDYES);
  }
  void TearDown() override {
    TestBoxResponderRemove();
    QuadResetSet(0);
    std::memcpy(Quad.Rc_2nd, saved_.Rc_2nd, sizeof Quad.Rc_2nd);
    std::memcpy(Quad.LsfStat_2nd, saved_.LsfStat_2nd, sizeof Quad.LsfStat_2nd);
    wcscpy(Quad.Exe_Path, saved_.Exe_Path);
    wcscpy(Quad.Chn_Lbl_TStr, L"A");
    Quad.NSpin_2nd = saved_.NSpin_2nd;
  }
  static std::wstring Text(HWND dlg, int id) {
    TCHAR t[300] = {};
    GetDlgItemText(dlg, id, t, 300);
    return t;
  }
  QUADDEF saved_;
  TempDir dir_;
};

// A fresh dialog shows set A, spin 1.5, K MAX 9, LSF CYCS 1; picture saved.
TEST_F(QuadDialogTest, FirstViewAndPicture) {
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(8000), nullptr, Quad2ndOrderProc, 0, [&](HWND dlg) {
    EXPECT_EQ(Quad.Hwnd, dlg);
    EXPECT_EQ(Text(dlg, 8828), L"1.5");
    EXPECT_EQ(Text(dlg, 8806), L"9");
    EXPECT_EQ(Text(dlg, 8807), L"1");
    EXPECT_EQ(Text(dlg, 8812), L"quad_mod.out");
    ASSERT_TRUE(TestSaveWindowPng(dlg, (std::filesystem::path(VEXA_TEST_OUT) / "dialog_8000.png").wstring()));
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(Quad.Hwnd, nullptr);
}

// Only an edited field is read back: the other constants keep every digit.
TEST_F(QuadDialogTest, ReadBackTakesOnlyEditedFields) {
  Quad.Rc_2nd[0][1] = 3000.123456789123;
  TestRunModal(MAKEINTRESOURCE(8000), nullptr, Quad2ndOrderProc, 0, [&](HWND dlg) {
    TestType(dlg, 8303, L"-5.5");
    TestClick(dlg, 8203);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(Quad.Rc_2nd[0][3], -5.5);
  EXPECT_EQ(Quad.Rc_2nd[0][1], 3000.123456789123);
  EXPECT_EQ(Quad.LsfStat_2nd[0][3], 1);
}

// A cancelled READ ASN changes no flag; RUN with a wrong program path writes
// and deletes nothing; NLLSF without marks says so.
TEST_F(QuadDialogTest, RefusalsChangeNothing) {
  SimHooks.AsnFileWin95 = [](short, short, const TCHAR *, TCHAR *, HWND) -> BOOL { return FALSE; };
  std::ofstream("quad_mod.out") << "old\n";
  wcscpy(Quad.Exe_Path, L"./no-such-program");
  TestRunModal(MAKEINTRESOURCE(8000), nullptr, Quad2ndOrderProc, 0, [&](HWND dlg) {
    TestClick(dlg, 11550);
    TestClick(dlg, 8815);
    TestClick(dlg, 8825);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(Sim.Quad_Global_Stat[0], 0);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 0);
  EXPECT_TRUE(std::filesystem::exists("quad_mod.out"));
  EXPECT_FALSE(std::filesystem::exists("quad_mod.dat"));
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"PROGRAM [./no-such-program] NOT FOUND\n\nCHECK PATH");
  EXPECT_EQ(boxes[1].text, L"MARK FIT INTERVAL FIRST\n\nABORTING");
}

// RUN writes the exchange files and starts the program with "."; RD after it
// has ended reads eQq(zz) = -4.7 back into the dialog.
TEST_F(QuadDialogTest, RunAndReadTheSecondOrderProgram) {
  ASSERT_GE(AssignExactComponents(0, 3), 6);
  std::memset(Quad.LsfStat_2nd, 0, sizeof Quad.LsfStat_2nd);
  std::memset(Quad.Rc_2nd, 0, sizeof Quad.Rc_2nd);
  Quad.Rc_2nd[0][1] = Quad.Rc_2nd[0][2] = 5000.0;
  Quad.Rc_2nd[0][3] = -4.0;
  Quad.LsfStat_2nd[0][3] = 1;
  Quad.NSpin_2nd = 1.0;
  TStrSet(Quad.Exe_Path, Utf8ToWide(HEXO_STANDIN).c_str());
  TestRunModal(MAKEINTRESOURCE(8000), nullptr, Quad2ndOrderProc, 0, [&](HWND dlg) {
    TestClick(dlg, 8815);
    EXPECT_TRUE(TestPumpUntil([] { return !QuadProgramRunning(); }, 30000));
    TestClick(dlg, 8152);
    EXPECT_EQ(Text(dlg, 8303), L"-4.700000");
    TestClick(dlg, IDOK);
  });
  EXPECT_NEAR(Quad.Rc_2nd[0][3], -4.7, 1e-6);
  EXPECT_EQ(Sim.Quad_Global_Stat[0], 1);
  EXPECT_TRUE(TestBoxResponderRecords().empty());
}

}  // namespace
