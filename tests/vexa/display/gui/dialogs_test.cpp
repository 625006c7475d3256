// The display dialogs driven through the messages clicks and typing send: the
// analysis options dialog 101, the cursor window information dialog 1330 and
// the display scalar/offset dialog 1200.
#include <atomic>
#include <cmath>

#include "plot_fixture.h"
#include "support/dialog_test_util.h"
#include "vexa/core/threads.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/display_ids.h"

namespace {

std::atomic<int> thread_starts{0};
HANDLE CountingCreator(LPSECURITY_ATTRIBUTES sa, size_t stack, LPTHREAD_START_ROUTINE f, LPVOID p, DWORD flags,
                       DWORD *id) {
  thread_starts++;
  return CreateThread(sa, stack, f, p, flags, id);
}

class DialogTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    WriteChannel("a.bin", std::vector<float>(5000, 1.0f));
    WriteChannel("b.bin", std::vector<float>(3000, 2.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Paint();
    thread_starts = 0;
    ThreadLayerSetCreator(CountingCreator);
  }
  void TearDown() override {
    ThreadLayerSetCreator(nullptr);
    PlotTest::TearDown();
  }
  static INT_PTR Analysis(std::function<void(HWND)> drive) {
    return TestRunModal(MAKEINTRESOURCE(IDD_ANALYSIS), Win.Parent_Hwnd, AnalysisProc, 0, drive);
  }
};

TEST_F(DialogTest, OpeningResetsTheDisplayUnitAndShowsTheChannelTable) {
  Dsp.Dsp_Units = 1;
  Dsp.Dsp_Harmonic = 2;
  Dsp.Mult[0] = 1234.5;
  Dsp.OffSet[0] = -0.25;
  INT_PTR r = Analysis([](HWND dlg) {
    EXPECT_EQ(DialogText(dlg, IDC_AN_FILENAME + 0), L"a.bin");
    EXPECT_EQ(DialogText(dlg, IDC_AN_SIZE + 0), L"5000");
    EXPECT_EQ(DialogText(dlg, IDC_AN_SCALAR + 0), L"1.23450000e+03");
    EXPECT_EQ(DialogText(dlg, IDC_AN_OFFSET + 0), L"-0.25000000");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AN_ACT + 0), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AN_DSP + 0), (UINT)BST_CHECKED);
    EXPECT_EQ(Dsp.Analysis_Hwnd, dlg);
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(Dsp.Dsp_Units, Dsp.Abs_Units);
  EXPECT_EQ(Dsp.Dsp_Harmonic, Dsp.Abs_Harmonic);
  EXPECT_EQ(Dsp.Analysis_Hwnd, nullptr);
}

TEST_F(DialogTest, OkAppliesTheTableAndStartsTheViewBuild) {
  INT_PTR r = Analysis([](HWND dlg) {
    TestType(dlg, IDC_AN_FILENAME + 3, L"b.bin");
    EXPECT_EQ(DialogText(dlg, IDC_AN_SIZE + 3), L"3000");
    TestClick(dlg, IDC_AN_ACT + 3);
    SetDlgItemText(dlg, IDC_AN_FILENAME + 0, L"");
    TestType(dlg, IDC_AN_PTSFSR, L"0");
    TestType(dlg, IDC_AN_FSR, L"2.5e1");
    TestType(dlg, IDC_AN_COMMENT, L"TWO WORDS");
    TestType(dlg, IDC_AN_DATE, L"01-02-2027 later");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_STREQ(Dsp.TFlnm[3], L"b.bin");
  EXPECT_STREQ(Dsp.TFlnm[0], L"a.bin");  // an empty field keeps the name
  EXPECT_EQ(Dsp.Dsp_Stat[3], 1);
  EXPECT_EQ(Win.Act_ChnNo, 3);
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 25.0);
  EXPECT_FLOAT_EQ(Win.FFT_WinSz, 0.1f);
  EXPECT_STREQ(Dsp.Comment_TStr, L"TWO WORDS");
  EXPECT_STREQ(Dsp.Date_TStr, L"01-02-2027");
  EXPECT_EQ(thread_starts, 1);
}

TEST_F(DialogTest, ViewTypesPagesAndTheAllBox) {
  Win.X_View = 0;
  Win.View_Type[0][0] = 0;
  Win.View_Type[1][0] = 1;
  Win.View_Type[2][0] = 1;
  Analysis([](HWND dlg) {
    // NONE for LOW moves the view to MED1.
    DlgSpinnerShow(dlg, IDC_AN_TYPE + 0, 2);
    TestSelect(dlg, IDC_AN_TYPE + 0, 2);
    EXPECT_EQ(Win.View_Type[0][0], 2);
    EXPECT_EQ(Win.X_View, 1);
    TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
    for (int v : {1, 2}) {
      DlgSpinnerShow(dlg, IDC_AN_TYPE + v, 2);
      TestSelect(dlg, IDC_AN_TYPE + v, 2);
      TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
    }
    EXPECT_EQ(Win.X_View, 3);
    // Pages typed while "x" is 2 are stored halved and shown doubled.
    Dsp.X_Scalar = 2.0;
    Win.View_Type[1][0] = 1;
    TestType(dlg, IDC_AN_PAGES + 1, L"8");
    EXPECT_DOUBLE_EQ(Win.X_Pages[1], 4.0);
    TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
    // ALL applies the dialog without starting the view thread.
    DlgSpinnerShow(dlg, IDC_AN_TYPE + 1, 1);
    int starts = thread_starts;
    TestClick(dlg, IDC_AN_ALL);
    EXPECT_EQ(thread_starts, starts);
    EXPECT_EQ(DialogText(dlg, IDC_AN_PAGES + 1), L"8.000");
    TestClick(dlg, IDCANCEL);
  });
}

TEST_F(DialogTest, WithoutAnActiveChannelTheTypesAreThoseOfTheSpareSlot) {
  WinActiveChannelMake(9);
  Dsp.Dsp_Stat[0] = 0;
  Win.View_Type[1][9] = 1;
  Analysis([](HWND dlg) {
    EXPECT_EQ(DlgSpinnerValue(dlg, IDC_AN_TYPE + 0), 2);
    TestSelect(dlg, IDC_AN_TYPE + 1, 0);
    EXPECT_EQ(Win.View_Type[1][9], 2);
    EXPECT_EQ(DlgSpinnerValue(dlg, IDC_AN_TYPE + 1), 2);
    TestType(dlg, IDC_AN_PAGES + 0, L"3");
    EXPECT_EQ(StatusText(0), L"NO DISPLAY CHN");
    EXPECT_DOUBLE_EQ(Win.X_Pages[0], 3.0);
    TestClick(dlg, IDCANCEL);
  });
}

TEST_F(DialogTest, ScaleOpenAndRenumbering) {
  Dsp.FixOffSetAll_Stat = 0;
  Dsp.OffSet[0] = 1.0;
  FilePickerLink.DspFileWin95 = [](short, TCHAR *name, HWND) {
    wcscpy(name, L"b.bin");
    return (BOOL)TRUE;
  };
  Analysis([](HWND dlg) {
    // Without FIX the offset keeps its place on the screen.
    TestType(dlg, IDC_AN_SCALAR + 0, L"4");
    EXPECT_DOUBLE_EQ(Dsp.Mult[0], 4.0);
    EXPECT_DOUBLE_EQ(Dsp.OffSet[0], 0.25);
    // OPEN with "N" chosen is refused.
    DlgSpinnerShow(dlg, IDC_AN_SEL, 9);
    TestClick(dlg, IDC_AN_OPEN);
    auto boxes = TestBoxResponderRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"SELECT A VALID CHANNEL FIRST\n\nABORTING");
    DlgSpinnerShow(dlg, IDC_AN_SEL, 5);
    TestClick(dlg, IDC_AN_OPEN);
    EXPECT_EQ(DialogText(dlg, IDC_AN_FILENAME + 5), L"b.bin");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AN_DSP + 5), (UINT)BST_CHECKED);
    EXPECT_EQ(Dsp.Fl_Sz[3][5], 3000u);
    // NUM without the renumbering in the build says so.
    TestClick(dlg, IDC_AN_NUM);
    EXPECT_EQ(StatusText(3), L"FILE NAME RENUMBERING NOT AVAILABLE IN THIS BUILD");
    // A name longer than its member is refused and the name kept.
    TestType(dlg, IDC_AN_FILENAME + 1, std::wstring(250, L'n'));
    EXPECT_STREQ(Dsp.TFlnm[1], L"Nothing");
    TestClick(dlg, IDCANCEL);
  });
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find(L"CHANNEL FILE NAME"), std::wstring::npos);
}

TEST_F(DialogTest, ColourSpinnerSkipsTheBackground) {
  Win.BKGFillBrush_Color_No = 10;
  Dsp.Color_No[0] = 9;
  Analysis([](HWND dlg) {
    TestScroll(dlg, IDC_AN_COLOR + 0, SB_LINEDOWN);
    EXPECT_EQ(Dsp.Color_No[0], 9);  // 10 is the background, 11 does not exist
    TestScroll(dlg, IDC_AN_COLOR + 0, SB_LINEUP);
    EXPECT_EQ(Dsp.Color_No[0], 8);
    TestClick(dlg, IDCANCEL);
  });
}

// Cursor window information dialog 1330.
class CursorInfoTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    std::vector<float> v(100, 1.0f);
    v[9] = 2.25f, v[10] = 2.5f, v[11] = 2.75f;
    v[19] = 3.5f, v[20] = 4.0f, v[21] = 4.5f;
    WriteChannel("c.bin", v);
    Show(0, L"c.bin", 1.0, 0.0, 2);
    Win.CW_X_Width = 1;
    Win.CursorInfo_Stat = WinCursorInfoDialog(TRUE, Win.Parent_Hwnd);
    ASSERT_TRUE(Win.CursorInfo_Stat);
    dlg_ = Win.CursorInfo_Hwnd;
  }
  HWND dlg_ = nullptr;
};

TEST_F(CursorInfoTest, LowAndHighSamplesTheirDifferenceAndSumDeviation) {
  Win.X_Cursor = 20;
  TestClick(dlg_, IDC_CI_HIGH);
  EXPECT_EQ(DialogText(dlg_, IDC_CI_DIFF), L"0.000000e+00");  // HIGH before any LOW
  Win.X_Cursor = 10;
  TestClick(dlg_, IDC_CI_LOW);
  TestPump();
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LOAVE), L"2.50000000");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LODEV), L"2.500000e-01");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_HIAVE), L"4.00000000");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_HIDEV), L"5.000000e-01");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_DIFF), L"1.50000000");
  TCHAR want[40];
  swprintf(want, 40, L"%.6le", std::sqrt((0.25 * 0.25 + 0.5 * 0.5) / 2.0));
  EXPECT_EQ(DialogText(dlg_, IDC_CI_SUMDEV), want);
  // INTG: the sum under the window.
  TestClick(dlg_, IDC_CI_INTG);
  TestClick(dlg_, IDC_CI_LOW);
  TestPump();
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LOAVE), L"7.50000000");
  EXPECT_EQ(Win.CW_Stat, 1);
}

TEST_F(CursorInfoTest, NumberFormsEdgesAndTheChannelSpinner) {
  Win.CW_LoAve[0] = 1.0;
  Win.CW_HiAve[0] = 100000.0;
  Win.CW_DiffAve[0] = 1.5;
  Win.X_Cursor = 50;
  Win.CW_X_Width = 10;
  Paint();
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LOAVE), L"1.000000e+00");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_HIAVE), L"1.000000e+05");
  EXPECT_EQ(DialogText(dlg_, IDC_CI_DIFF), L"1.50000000");
  auto frq_text = [](double f) {
    TCHAR t[40];
    swprintf(t, 40, std::fabs(f) > 1 ? L"%.8lf" : L"%.6le", f);
    return std::wstring(t);
  };
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LOFRQ), frq_text(ScreenPos2AbsFrq(3, 0, 40)));
  EXPECT_EQ(DialogText(dlg_, IDC_CI_HIFRQ), frq_text(ScreenPos2AbsFrq(3, 0, 60)));
  EXPECT_EQ(DialogText(dlg_, IDC_CI_CTRFRQ), frq_text(ScreenPos2AbsFrq(3, 0, 50)));
  TestClick(dlg_, IDC_CI_CTR);  // unchecked: the width of the window
  EXPECT_EQ(DialogText(dlg_, IDC_CI_CTRFRQ), frq_text(Win.CW_XFrq_Diff));
  // The spinner onto a channel that is not displayed: its statistics, the
  // active channel unchanged.
  Win.CW_LoAve[1] = 42.0;
  TestScroll(dlg_, IDC_CI_SPIN, SB_LINEDOWN);
  EXPECT_EQ(DialogText(dlg_, IDC_CI_LOAVE), L"42.00000000");
  EXPECT_EQ(Win.Act_ChnNo, 0);
  EXPECT_EQ(StatusText(0), L"[1] [Nothing] LEN=[0]");
  // LOW on a channel that is not displayed is refused.
  TestClick(dlg_, IDC_CI_LOW);
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"DISPLAY FILE=[Nothing] FIRST FOR CHN=[1]\n\nABORTING");
  // The close box hides it and clears its flags.
  SendMessage(dlg_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindowVisible(dlg_));
  EXPECT_EQ(Win.CursorInfo_Stat, 0);
}

// Display scalar/offset dialog 1200.
class ScalarOffsetTest : public DialogTest {
 protected:
  void Open() {
    Dsp.SO_TrackBar_Stat = DspScalarOffSetDialog(TRUE, Win.Parent_Hwnd);
    ASSERT_TRUE(Dsp.SO_TrackBar_Stat);
    dlg_ = Dsp.SO_TrackBar_Hwnd;
  }
  LONG Pos(int id) { return (LONG)SendDlgItemMessage(dlg_, id, TBM_GETPOS, 0, 0); }
  HWND dlg_ = nullptr;
};

TEST_F(ScalarOffsetTest, LimitsTrackbarsAndWidths) {
  Dsp.Mult[0] = 0.0;  // shown as 1.0
  Dsp.OffSet[0] = 0.0;
  Dsp.FixOffSet_Stat[0] = 0;
  Open();
  EXPECT_DOUBLE_EQ(Dsp.Mult[0], 1.0);
  EXPECT_EQ(DialogText(dlg_, IDC_SO_SCALAR_HI), L"2.00000");
  EXPECT_EQ(DialogText(dlg_, IDC_SO_SCALAR_LO), L"0.50000");
  EXPECT_EQ(Pos(IDC_SO_SCALAR_TB), -3333);
  EXPECT_EQ(Pos(IDC_SO_OFFSET_TB), -5000);
  // The top of the scale trackbar is the upper limit; without FIX doubling
  // the scale halves the offset.
  Dsp.OffSet[0] = 0.5;
  TestDrag(dlg_, IDC_SO_SCALAR_TB, -10000);
  TestPump();
  EXPECT_DOUBLE_EQ(Dsp.Mult[0], 2.0);
  EXPECT_DOUBLE_EQ(Dsp.OffSet[0], 0.25);
  // x2 twice: scale x 16 and / 16 around the current scale.
  TestClick(dlg_, IDC_SO_SCALAR_X2);
  TestClick(dlg_, IDC_SO_SCALAR_X2);
  EXPECT_DOUBLE_EQ(Dsp.SO_Range[0][0][0], 32.0);
  EXPECT_DOUBLE_EQ(Dsp.SO_Range[0][1][0], 0.125);
  EXPECT_EQ(DialogText(dlg_, IDC_SO_SCALAR_HI), L"32.00000");
  // Equal offset limits are centred again on the offset at the next refresh.
  Dsp.SO_Range[0][0][1] = Dsp.SO_Range[0][1][1] = 7.0;
  SendMessage(dlg_, WM_INITDIALOG, 0, 0);
  EXPECT_DOUBLE_EQ(Dsp.SO_Range[0][0][1], 1.25);
  EXPECT_DOUBLE_EQ(Dsp.SO_Range[0][1][1], -0.75);
  // Small limits are shown in the exponent form.
  Dsp.Mult[0] = 0.0014142135623730952;
  for (int k = 0; k < 3; k++) TestClick(dlg_, IDC_SO_SCALAR_D2);  // width 4 -> 0.5
  EXPECT_EQ(DialogText(dlg_, IDC_SO_SCALAR_HI), L"2.000e-03");
  EXPECT_EQ(DialogText(dlg_, IDC_SO_SCALAR_LO), L"1.000e-03");
}

TEST_F(ScalarOffsetTest, KeysAndTypedValuesAndClose) {
  Dsp.Mult[0] = 1.0;
  Dsp.OffSet[0] = 0.0;
  Open();
  // Ctrl+Up moves the offset; the dialog follows.
  Win.Dsp_Shift = 100.0;
  TestKey(Win.Parent_Hwnd, VK_UP, FALSE, TRUE);
  TestPump();
  EXPECT_DOUBLE_EQ(Dsp.OffSet[0], 1.0);
  EXPECT_EQ(DialogText(dlg_, IDC_SO_OFFSET), L"1.00000");
  TestType(dlg_, IDC_SO_SCALAR, L"3");
  EXPECT_DOUBLE_EQ(Dsp.Mult[0], 3.0);
  TestClick(dlg_, IDC_SO_CENTER);
  EXPECT_GT(Dsp.SO_Range[0][0][0], 3.0);
  EXPECT_NEAR(Dsp.SO_Range[0][0][0] / 3.0, 3.0 / Dsp.SO_Range[0][1][0], 1e-12);
  // AUTO on a channel that is not displayed is refused.
  Dsp.Dsp_Stat[0] = 0;
  TestClick(dlg_, IDC_SO_AUTO);
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"DISPLAY FILE=[a.bin] FIRST FOR CHN=[0]\n\nABORTING");
  SendMessage(dlg_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Dsp.SO_TrackBar_Stat, 0);
  EXPECT_FALSE(IsWindowVisible(dlg_));
}

}  // namespace
