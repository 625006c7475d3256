// Simulations drawn by the real main plot over a channel: the synthesis and
// its decorations on the plot's memory device context, checked pixel by
// pixel against the scale of the set (column from AbsFrq2ScreenPos, rows from
// my and by), and saved as a picture: labels, sticks, the selection marks of
// a search, an assigned position with its cursor brackets, a sum of two sets
// and a sine baseline.
#include <cmath>

#include "tests/vexa/simulation/gui/sim_gui_fixture.h"

namespace {

class SimPlot : public SimGuiTest {
 protected:
  void SetUp() override {
    SimGuiTest::SetUp();
    WriteChannel("a.bin", std::vector<float>(1000, 2.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Axis();
    Win.X_Data_Init = 0;
  }
  // Row of data value v on the scale of a set associated with channel 0.
  static int Row(double v) {
    double my = -(double)Win.Y_Data_Sz / 10.0 * Dsp.Mult[0];
    return (int)(v * my + my * Dsp.OffSet[0] + Win.Y_Scr_Bot);
  }
  static LONG Column(double f) { return AbsFrq2ScreenPos(Win.X_View, Win.X_Data_Init, f); }
  // Some pixel of the box has colour c.
  static bool AnyIn(int x0, int y0, int x1, int y1, COLORREF c) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (Pixel(x, y) == c) return true;
    return false;
  }
};

TEST_F(SimPlot, LabelsSticksMarksSumAndSine) {
  // Set A: three lines, the middle one assigned, over channel 0.
  const double fa[3] = {1001.5, 1003.0, 1004.2};
  const float ia[3] = {3.0f, 5.0f, 2.0f};
  MakeSet(0, {fa[0], fa[1], fa[2]});
  for (int i = 0; i < 3; i++) {
    Sim.FI_Sim_Itn[0][i] = ia[i];
    Sim.FI_BT_Lbl[0][i] = 'A' + (char)i;
  }
  Sim.FI_Exp_Erg[0][1] = 1003.1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.LS_Gau_FWHM[0] = 0.05;
  Sim.Color_No[0] = 1;
  Sim.Dsp_Stat[0] = 1;
  // Set B: a sine baseline, no lines in the window.
  MakeSet(1, {1100.0});
  Sim.Dsp_Assoc_Chn[1] = 0;
  Sim.Sine_TrackBar_Stat[1] = 1;
  Sim.Dsp_SineAmp[1][0] = 0.5;
  Sim.Dsp_OffSet[1] = 6.0;
  Sim.Color_No[1] = 4;
  Sim.Dsp_Stat[1] = 1;
  // Sets C and D: a sum, with C's offset.
  MakeSet(2, {1005.5});
  MakeSet(3, {1006.5});
  for (short s : {2, 3}) {
    Sim.Dsp_Assoc_Chn[s] = 0;
    Sim.LS_Gau_FWHM[s] = 0.05;
    Sim.Sum_Stat[s] = 1;
    Sim.Color_No[s] = 5;
    Sim.Dsp_Stat[s] = 1;
    Sim.FI_Sim_Itn[s][0] = 2.0f;
  }
  Sim.Dsp_OffSet[2] = 1.0;
  // A search around the middle line of A.
  Win.X_Cursor = Column(fa[1]);
  Win.Y_Cursor = 200;
  Sim.FI_Jkk_Search_Stat[0] = 1;
  Sim.FI_QN_ItnOrder_Stat[0] = 0;
  Paint();
  Paint();  // the first paint builds the search list; this one draws its marks again over the final plot

  std::wstring png = PlatformFromUtf8((dir_->Path() / "simplot.png").string());
  ASSERT_TRUE(TestSaveWindowPng(Win.Parent_Hwnd, png));
  ASSERT_EQ(Sim.FI_QN_List_Tot[0], 1);
  ASSERT_EQ(Sim.FI_QN_Sel[0], 1);

  const COLORREF a = SimColor(1), b = SimColor(4), sum = SimColor(5), border = Border(), bkg = Background();
  const int base = Row(0.0);
  // Line 0 of A: its stick from the top of the line to the baseline, its letter above it.
  const LONG x0 = Column(fa[0]);
  const int top0 = Row(3.0);
  EXPECT_EQ(Pixel(x0, (top0 + base) / 2), a);
  EXPECT_EQ(Pixel(x0 + 9, (top0 + base) / 2), bkg);
  EXPECT_TRUE(AnyIn(x0 - 6, top0 - 16, x0 + 6, top0 - 1, a)) << "the letter over line 0";
  // Line 1, the selected one: its stick in the border colour, its assigned
  // position as a line from the top of the plot, the cursor brackets.
  const LONG x1 = Column(fa[1]), xa = Column(1003.1);
  const int top1 = Row(5.0);
  EXPECT_EQ(Pixel(x1, (top1 + base) / 2), border);
  EXPECT_EQ(Pixel(xa, 5), a);
  EXPECT_EQ(Pixel(xa + 10, Win.Y_Cursor), a);
  EXPECT_EQ(Pixel(xa - 10, Win.Y_Cursor - 5), a);
  // The trace of A: the peak of line 2 on its row.
  const LONG x2 = Column(fa[2]);
  EXPECT_EQ(Pixel(x2, Row(2.0)), a);
  // The channel under the simulations.
  EXPECT_EQ(Pixel(450, Row(2.0)), DspColor(2));
  // The sum of C and D: C's offset once, both lines.
  EXPECT_EQ(Pixel(Column(1005.5), Row(3.0)), sum);
  EXPECT_EQ(Pixel(Column(1006.5), Row(3.0)), sum);
  EXPECT_EQ(Pixel(600, Row(1.0)), sum);
  // The sine baseline of B around its offset 6; the sine dialog, shown for the
  // set by the paint, gave it its first-use period of one cycle per 100 points.
  ASSERT_NE(Sim.Sine_TrackBar_Hwnd[1], nullptr);
  const double period = Sim.Dsp_SinePeriod_Beg[1][0];
  EXPECT_DOUBLE_EQ(period, 1.0 / (Dsp.Frq_Stp[3] * 100.0));
  for (LONG k : {520L, 550L, 575L, 590L}) {
    double v = 6.0 + 0.5 * std::sin(2.0 * 3.14159265358979323846 * (1000.0 + k * 0.01) * period);
    EXPECT_TRUE(AnyIn((int)k, Row(v) - 1, (int)k, Row(v) + 1, b)) << k;
  }
}

// A window wider than the shared buffer is refused, not overrun.
TEST_F(SimPlot, WindowBeyondTheBufferIsRefused) {
  MakeSet(0, {1001.0});
  Sim.Busy_Stat[0] = 1;
  EXPECT_FALSE(SimFIPlot(nullptr, 0, 0, 3, 0, 20001, TRUE, 0, 0));
  EXPECT_EQ(Sim.Busy_Stat[0], 0);
  EXPECT_EQ(StatusText(3), L"SimFIPlot() - WINDOW OF [20001] POINTS EXCEEDS THE DRAWING BUFFER OF [20000] POINTS");
  EXPECT_TRUE(SimFIPlot(nullptr, 0, 0, 3, 0, 20000, TRUE, 0, 0));
  EXPECT_FLOAT_EQ(Win.PM_DrawAry[100], 1.0f);
}

}  // namespace
