// The residuals dialog (9001) reaching the paint: with data = simulation - c
// the first moment is c and the RMS 0, the residual file holds simulation -
// data point by point and is requested only when named; scale and offset,
// the marked interval and its limit switch.
#include <cmath>
#include <filesystem>

#include "tests/vexa/simfiles/gui/asn_fixture.h"
#include "vexa/shell/file_pickers.h"

namespace {

std::wstring T(HWND dlg, int id) {
  TCHAR buf[300] = {};
  GetDlgItemText(dlg, id, buf, 300);
  return buf;
}
bool ReadOnly(HWND dlg, int id) { return (GetWindowLongPtr(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0; }

constexpr double kC = 0.25;
constexpr LONG kN = 1000;

class Residuals : public AsnTest {
 protected:
  void SetUp() override {
    AsnTest::SetUp();
    // The display's stand-in synthesis: a known profile in channel 0's units;
    // the data are that profile less kC.
    DisplayLink.SimFIPlot = StandInSimFIPlot;
    std::vector<float> data(kN);
    for (LONG p = 0; p < kN; p++) data[p] = (float)(Profile(0).At(p) - kC);
    WriteChannel("a.bin", data);
    MakeLines(0, {{1005.0, 1.0f, {1, 0, 1, 0, 0, 0}}});
    Sim.Dsp_Scalar[0] = 1.0;
    Sim.Dsp_OffSet[0] = 0.0;
    FilePickerLink.SimFIWriteWin95 = SimFIWriteWin95;
  }
  static HWND Open() {
    Sim.Res_Stat[0] = 1;
    SimModelessDialogUpdate(0, TRUE);
    return Sim.Res_Hwnd[0];
  }
};

TEST_F(Residuals, MomentsAndTheFileReachThePaint) {
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(T(dlg, IDC_RES_SCALAR), L"1.000000");
  EXPECT_EQ(T(dlg, IDC_RES_OFFSET), L"0.100000");
  EXPECT_TRUE(ReadOnly(dlg, IDC_RES_1MOM));
  EXPECT_TRUE(ReadOnly(dlg, IDC_RES_LO));  // the limit is off
  TestClick(dlg, IDC_RES_1ST);
  TestClick(dlg, IDC_RES_2ND);
  EXPECT_EQ(Sim.Res_1Mom_Stat[0], 1);
  EXPECT_EQ(Sim.Res_2Mom_Stat[0], 1);
  EXPECT_NEAR(Sim.Res_1Mom[0], kC, 1e-6);
  EXPECT_NEAR(Sim.Res_2Mom[0], 0.0, 1e-6);
  EXPECT_EQ(T(dlg, IDC_RES_1MOM).substr(0, 8), L"2.500000");
  // Without AVE the first moment is the sum.
  TestClick(dlg, IDC_RES_AVE);
  EXPECT_NEAR(Sim.Res_1Mom[0], kC * kN, 1e-3);
  TestClick(dlg, IDC_RES_AVE);
  SavePng(dlg, "residuals_9001");
  // WRITE BIN: the named file is written by the next paint.
  TestFilePickerAnswer((dir_->Path() / "Resid.bin").wstring());
  TestClick(dlg, IDC_RES_WRITE);
  EXPECT_STREQ(Sim.Res_BinFlnm, L"Resid.bin");
  EXPECT_EQ(Sim.Res_Bin_WtStat[0], 0);  // written and cleared
  std::vector<float> data = ReadFloats("a.bin"), res = ReadFloats("Resid.bin");
  ASSERT_EQ(res.size(), (size_t)kN);
  for (LONG p = 0; p < kN; p++) ASSERT_EQ(res[p], (float)((double)(float)Profile(0).At(p) - data[p])) << p;
  // A cancelled choice requests nothing: the old file is not replaced.
  std::filesystem::remove("Resid.bin");
  TestFilePickerAnswer(L"");
  TestClick(dlg, IDC_RES_WRITE);
  Paint();
  EXPECT_FALSE(std::filesystem::exists("Resid.bin"));
  EXPECT_STREQ(Sim.Res_BinFlnm, L"Resid.bin");
}

TEST_F(Residuals, ScaleOffsetAndTheMarkedInterval) {
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  TestType(dlg, IDC_RES_SCALAR, L"2.5");
  TestType(dlg, IDC_RES_OFFSET, L"0.2");
  EXPECT_EQ(Sim.Res_Mult[0], 2.5);
  EXPECT_EQ(Sim.Res_OffSet[0], 0.2);
  // A value shown rounded survives the focus passing through its field.
  Sim.Res_Mult[0] = 1e-7;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(T(dlg, IDC_RES_SCALAR), L"0.000000");
  SetFocus(GetDlgItem(dlg, IDC_RES_SCALAR));
  SetFocus(GetDlgItem(dlg, IDC_RES_OFFSET));
  SetFocus(Win.Parent_Hwnd);
  TestPump();
  EXPECT_EQ(Sim.Res_Mult[0], 1e-7);
  EXPECT_EQ(Sim.Res_OffSet[0], 0.2);
  // The interval: editable with the limit on.
  TestClick(dlg, IDC_RES_LIMIT);
  EXPECT_EQ(Cnv.Limit_Stat[0], 1);
  EXPECT_FALSE(ReadOnly(dlg, IDC_RES_LO));
  struct Step {
    int id;
    const wchar_t *text;
    LONG lo, hi;
  };
  const Step steps[] = {
      {IDC_RES_LO, L"300", 300, 300},  // above HI: HI follows
      {IDC_RES_HI, L"700", 300, 700},
      {IDC_RES_HI, L"200", 200, 200},  // below LO: LO follows
      {IDC_RES_HI, L"650", 200, 650},
      {IDC_RES_LO, L"650", 0, 0},      // equal marks clear the interval
      {IDC_RES_LO, L"x", 0, 0},        // not a number: nothing
  };
  for (const Step &s : steps) {
    TestType(dlg, s.id, s.text);
    ASSERT_EQ(Win.Mark_LAry[0][0], s.lo) << T(dlg, s.id);
    ASSERT_EQ(Win.Mark_LAry[0][1], s.hi);
    ASSERT_EQ(T(dlg, IDC_RES_LO), std::to_wstring(s.lo));
    ASSERT_EQ(T(dlg, IDC_RES_HI), std::to_wstring(s.hi));
  }
  // Tabbing past two equal marks keeps them.
  Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 400;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  SetFocus(GetDlgItem(dlg, IDC_RES_LO));
  SetFocus(Win.Parent_Hwnd);
  TestPump();
  EXPECT_EQ(Win.Mark_LAry[0][0], 400);
  // The moments over the marks only.
  Win.Mark_LAry[0][0] = 300;
  Win.Mark_LAry[0][1] = 700;
  TestClick(dlg, IDC_RES_1ST);
  TestClick(dlg, IDC_RES_AVE);
  EXPECT_NEAR(Sim.Res_1Mom[0], kC * 401, 1e-3);
  TestClick(dlg, IDC_RES_LIMIT);
  EXPECT_TRUE(ReadOnly(dlg, IDC_RES_HI));
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Sim.Res_Stat[0], 0);
  EXPECT_FALSE(IsWindowVisible(dlg));
}

}  // namespace
