// Dialog 30000 on the offscreen platform: its first view, the in-process
// RUN, the RUN through nembo and READ of its matrix, and the conversion of
// the spectrum into a simulation set from the SIM list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/test.h"
#include "tests/support/temp_dir.h"
#include "vexa/core/text.h"
#include "vexa/models/gui/fg_dialog.h"
#include "vexa/records/dsp.h"
#include "vexa/records/fg.h"
#include "vexa/records/sim.h"
#include "vexa/resources/resources.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

class FgDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    VexaRegisterResources();
  }
  void SetUp() override {
    TestBoxResponderInstall(IDYES);
    TStrCopyCut(Dsp.Dir_Path, 260, dir_.Path().wstring().c_str());
    Fg.Mat_Path[0] = 0;
    Fg.Mat_Stat = 0;
    Fg.HO_BsszD[0] = 4;
  }
  void TearDown() override {
    TestBoxResponderRemove();
    Fg.HO_BsszD[0] = 5;
    Fg.RunShell_Stat = 1;
    SimFIFreeVXS(1, &Sim, FALSE);
  }
  static std::wstring Text(HWND dlg, int id) {
    TCHAR t[300] = {};
    GetDlgItemText(dlg, id, t, 300);
    return t;
  }
  TempDir dir_;
};

// In-process RUN (SHELL off): listing and matrix file written, results in
// memory, the emitting levels shown; picture saved. Then choosing set B
// converts the absorption spectrum into it.
TEST_F(FgDialogTest, InProcessRunAndConversion) {
  Fg.RunShell_Stat = 0;
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(30000), nullptr, FgCalcProc, 0, [&](HWND dlg) {
    EXPECT_EQ(Sim.FgCalc_Hwnd, dlg);
    EXPECT_EQ(Text(dlg, 30003), L"4");
    TestClick(dlg, 30026);
    EXPECT_EQ(Fg.Mat_Stat, 1);
    EXPECT_FALSE(Text(dlg, 30020).empty());
    TestSelect(dlg, 20036, 1);
    ASSERT_TRUE(TestSaveWindowPng(dlg, (std::filesystem::path(VEXA_TEST_OUT) / "dialog_30000.png").wstring()));
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(std::filesystem::exists("Fg.out"));
  EXPECT_TRUE(std::filesystem::exists("Fg.fgm"));
  EXPECT_EQ(Fg.FG_Bssz, 32);
  EXPECT_GT(Sim.FI_Lines[1], 0);
  EXPECT_EQ(std::wstring(Sim.SimType_TStr[1]), L"NEMBO");
  EXPECT_EQ(Sim.Dsp_Stat[1], 1);
}

// RUN with SHELL on writes "FG.in", deletes an old matrix file and starts
// nembo; READ after it has ended takes its matrix.
TEST_F(FgDialogTest, ShellRunThroughNembo) {
  TStrSet(Fg.Exe_Path, Utf8ToWide(NEMBO_EXE).c_str());
  std::ofstream("Fg.fgm") << "old";
  TestRunModal(MAKEINTRESOURCE(30000), nullptr, FgCalcProc, 0, [&](HWND dlg) {
    SetDlgItemText(dlg, 30028, Utf8ToWide(NEMBO_EXE).c_str());
    TestClick(dlg, 30026);
    EXPECT_EQ(Fg.Mat_Stat, 0);
    EXPECT_TRUE(TestPumpUntil([] { return !FgProgramRunning(); }, 30000));
    TestClick(dlg, 30037);
    EXPECT_EQ(Fg.Mat_Stat, 1);
    TestClick(dlg, IDOK);
  });
  EXPECT_TRUE(std::filesystem::exists("FG.in"));
  EXPECT_EQ(Fg.FG_Bssz, 32);
  EXPECT_TRUE(TestBoxResponderRecords().empty());
}

}  // namespace
