// The display and window records' defaults, and the conversions between file
// positions, screen columns and frequencies checked against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>

#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

class AxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dsp_ = Dsp;
    saved_x_init_ = Win.X_Data_Init;
    saved_x_sz_ = Win.X_Data_Sz;
    // Raw spacing 0.5: Fsr 50 over 100 points; view 0 holds every 4th point.
    Dsp.Init_FrqAbs = 1000.0;
    Dsp.Fsr = 50.0;
    Dsp.Pts_FSR = 100;
    Dsp.Pts_Pxl[0] = 4.0;
    Dsp.Frq_Stp[0] = 2.0;
    Dsp.Pts_Pxl[3] = 1.0;
    Dsp.Frq_Stp[3] = 0.5;
    Dsp.Fl_Sz[3][0] = 1000;
    Win.X_Data_Init = 40;
    Win.X_Data_Sz = 100;
  }
  void TearDown() override {
    Dsp = saved_dsp_;
    Win.X_Data_Init = saved_x_init_;
    Win.X_Data_Sz = saved_x_sz_;
  }
  DSPDEF saved_dsp_;
  LONG saved_x_init_, saved_x_sz_;
};

TEST(RecordDefaults, DisplayAndWindowStartValues) {
  EXPECT_STREQ(Dsp.VXOIM_TFlnm, L"DARURAR");
  EXPECT_STREQ(Dsp.TFlnm[0], L"Nothing");
  EXPECT_STREQ(Dsp.TFlnm[9], L"None");
  EXPECT_EQ(Dsp.Dig_Stat[8], 1);
  EXPECT_EQ(Dsp.Dig_Stat[7], 0);
  EXPECT_DOUBLE_EQ(Dsp.Mult[8], 0.001);
  EXPECT_DOUBLE_EQ(Dsp.Mult[9], 1.0);
  EXPECT_STREQ(Dsp.Abs_Harmonic_TList[3], L"4TH");
  EXPECT_STREQ(Dsp.Abs_Units_TListL[1], L"cm-1");
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 5.0);
  EXPECT_STREQ(Win.Vexa_Version_TStr[Win.Vexa_Version_No], L"v6.02.00");
  EXPECT_EQ(Win.Act_ChnNo, 9);
  for (int v = 0; v < 4; v++) EXPECT_EQ(Win.View_Type[v][9], 2);
  EXPECT_EQ(Win.View_Type[0][3], 0);
  EXPECT_EQ(Win.View_Type[2][3], 1);
  EXPECT_STREQ(Win.View_Type_TStr[1][9], L"MAX");
  EXPECT_STREQ(Win.View_Type_TStr[1][8], L"AVE");
  EXPECT_STREQ(Win.Chn_Lbl_TList[9], L"N");
  EXPECT_EQ(Win.Child_YPos[9][2], 450);
  EXPECT_EQ(Win.CW_X_Width, 10);
}

TEST_F(AxisTest, ConversionsAgreeWithTheAxis) {
  // Column 10 of view 0 shows raw position 40 + 10 * 4 = 80, frequency 1000 + 80 * 0.5.
  EXPECT_EQ(CurPos2FilePos(0, 10), 80);
  EXPECT_DOUBLE_EQ(ScreenPos2RelFrq(0, 10), 40.0);
  EXPECT_DOUBLE_EQ(ScreenPos2AbsFrq(0, 40, 10), 1040.0);
  EXPECT_EQ(RelFrq2ScreenPos(0, 40.0), 10);
  EXPECT_EQ(AbsFrq2ScreenPos(0, 40, 1040.0), 10);
  EXPECT_EQ(FilePos2CurPos(0, 80), 10);
  EXPECT_DOUBLE_EQ(FilePos2RelFrq(3, 80), 40.0);
  EXPECT_DOUBLE_EQ(FilePos2AbsFrq(3, 80), 1040.0);
  EXPECT_EQ(AbsFrq2FilePos(0, 1040.0), 80u);
  EXPECT_EQ(SeekFlPos(0, 0, 1040.0), 20u);  // view point, 2.0 apart
  EXPECT_DOUBLE_EQ(SeekFlFreq(0, 20), 1040.0);
}

TEST_F(AxisTest, RoundingOfNegativeHalves) {
  // -2.5 columns: half away from zero in AbsFrq2ScreenPos, half up elsewhere.
  EXPECT_EQ(AbsFrq2ScreenPos(3, 0, 1000.0 - 1.25), -3);
  Win.X_Data_Init = 0;
  EXPECT_EQ(RelFrq2ScreenPos(3, -1.25), -2);
  EXPECT_EQ(RelFrq2ScreenPos(3, -0.35), 0);  // -0.7 + 0.5 truncates to 0
}

TEST_F(AxisTest, ClampsAtTheEndsOfTheData) {
  EXPECT_EQ(AbsFrq2FilePos(0, 900.0), 0u);
  EXPECT_EQ(AbsFrq2FilePos(0, 5000.0), 1000u);
  EXPECT_EQ(AbsFrq2FilePos(9, 5000.0), 8000u);  // no channel: no upper limit
  EXPECT_EQ(SeekFlPos(0, 0, 900.0), 0u);
  // A reduced view clamps to the raw count, not to its own.
  EXPECT_EQ(SeekFlPos(0, 0, 1000.0 + 2.0 * 1500), 1000u);
}

TEST_F(AxisTest, ZeroDivisorsAreReplacedInTheRecord) {
  Dsp.Pts_Pxl[1] = 0.0;
  Dsp.Frq_Stp[1] = 0.0;
  EXPECT_EQ(CurPos2FilePos(1, 5), 40);  // multiplies: record untouched
  EXPECT_EQ(Dsp.Pts_Pxl[1], 0.0);
  EXPECT_DOUBLE_EQ(SeekFlFreq(1, 5), 1000.0);
  EXPECT_EQ(Dsp.Frq_Stp[1], 0.0);
  EXPECT_EQ(RelFrq2ScreenPos(1, 50.0), 10);  // 50 / 1 - 40 / 1
  EXPECT_EQ(Dsp.Pts_Pxl[1], 1.0);
  EXPECT_EQ(Dsp.Frq_Stp[1], 1.0);
  Dsp.Fsr = 0.0;
  EXPECT_EQ(AbsFrq2FilePos(0, 1001.0), 100u);
  EXPECT_EQ(Dsp.Fsr, 1.0);
}

TEST_F(AxisTest, CentreOnAFrequency) {
  LONG init = -1, cur = -1;
  // Raw point 400: start at 400 - 50 * 4 = 200, the frequency in column 50.
  ASSERT_TRUE(AbsFrq2ScreenCtr(0, 0, 1200.0, &init, &cur));
  EXPECT_EQ(init, 200);
  EXPECT_EQ(cur, 50);
  // Near the end the window stops at 1000 - 400 = 600.
  ASSERT_TRUE(AbsFrq2ScreenCtr(0, 0, 1490.0, &init, &cur));
  EXPECT_EQ(init, 600);
  EXPECT_EQ(cur, 95);
  // A channel shorter than one screen gives a negative start.
  Dsp.Fl_Sz[3][0] = 300;
  ASSERT_TRUE(AbsFrq2ScreenCtr(0, 0, 1010.0, &init, &cur));
  EXPECT_EQ(init, -100);
  EXPECT_EQ(cur, 30);
  // Beyond the plot: FALSE, outputs untouched.
  Dsp.Fl_Sz[3][0] = 100000;
  Win.X_Data_Sz = 10;
  init = cur = 7;
  Dsp.Frq_Stp[0] = 0.5;  // view spacing disagreeing with the raw spacing pushes the column out
  EXPECT_FALSE(AbsFrq2ScreenCtr(0, 0, 1400.0, &init, &cur));
  EXPECT_EQ(init, 7);
  EXPECT_EQ(cur, 7);
}

TEST_F(AxisTest, UnitsToDisplay) {
  struct Case {
    short abs_u, abs_h, dsp_u, dsp_h;
    double a, b, want;
  } cases[] = {
      {0, 0, 0, 0, 5.0, 2.0, 7.0},                          // same settings: plain sum
      {0, 1, 0, 0, 200.0, 0.0, 100.0},                      // 2ND harmonic MHz shown as 1ST
      {1, 0, 0, 0, 1.0, 0.0, 29979.2458},                   // 1 cm-1 in MHz
      {0, 0, 1, 0, 29979.2458 * 3, 0.0, 3.0},               // MHz to cm-1
      {1, 0, 2, 0, 20000.0, 0.0, 500.0},                    // 20000 cm-1 is 500 nm
      {1, 0, 2, 0, 0.0, 0.0, 0.0},                          // zero stays zero in nm
      {1, 0, 2, 0, 20000.0, -25000.0, 500.0 - 400.0},       // difference to an anchor
      {2, 0, 1, 0, 500.0, 0.0, 20000.0},                    // nm to cm-1
  };
  for (const Case &c : cases) {
    Dsp.Abs_Units = c.abs_u;
    Dsp.Abs_Harmonic = c.abs_h;
    Dsp.Dsp_Units = c.dsp_u;
    Dsp.Dsp_Harmonic = c.dsp_h;
    EXPECT_NEAR(Units2Dsp(c.a, c.b), c.want, 1e-9 * std::max(1.0, std::fabs(c.want)))
        << c.abs_u << c.abs_h << c.dsp_u << c.dsp_h << " " << c.a;
  }
}

}  // namespace
