// The hyperfine line-shape fit on a channel the test synthesises from known
// couplings of both states, scale and offset: started 10 % off, the fit
// recovers them. Also its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "tests/support/msgbox_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/models/quad_calc.h"
#include "vexa/models/quad_lsfit.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

constexpr double kStep = 0.02, kInit = 20.0, kWidth = 0.3;
constexpr double kZz[2] = {-4.7, -4.2}, kDiff[2] = {1.3, 0.9}, kScale = 2.0, kOffset = 0.1;

class QuadLsfitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dsp_ = Dsp;
    saved_win_ = Win;
    std::memcpy(saved_rc_, Quad.Rc_2nd, sizeof saved_rc_);
    std::memcpy(saved_stat_, Quad.LsfStat_2nd, sizeof saved_stat_);
    BuildLinearSet(0, 3, 20.0, -4.7, 1.5, L"Fit");
    // Derivatives of an asymmetric top (A, B and C all enter), so that both
    // couplings of both states shape the pattern.
    const double rows[4][6] = {{-0.5, -0.2, -0.3, 0.8, 0.4, 0.6},
                               {-0.9, -0.1, -0.5, 0.3, 1.1, 0.2},
                               {-0.2, -1.3, -0.4, 1.2, 0.3, 0.9},
                               {-1.1, -0.6, -0.2, 0.5, 0.4, 1.4}};
    for (LONG i = 0; i < Sim.FI_Lines[0]; i++) {
      std::memcpy(Sim.FI_Dev[0] + 6 * i, rows[i], sizeof rows[i]);
      Sim.FI_Sim_Itn[0][i] = 1.0f + 0.5f * (float)i;
    }
    Quad.Itn_Cut[0] = 0.0f;
    Sim.LS_Lor_FWHM[0] = kWidth;
    Sim.LS_Gau_FWHM[0] = 0.0;
    Sim.FI_Shift_New[0] = 0.0;
    Sim.TDM_TrackBar_Hwnd[0] = nullptr;
    Dsp.Init_FrqAbs = kInit;
    Dsp.Frq_Stp[3] = kStep;
    Dsp.Pts_Pxl[3] = 1.0;
    wcscpy(Dsp.TFlnm[0], L"chan.bin");
    WinActiveChannelMake(0);
    Quad.Sig_All[0] = 0.01;
    Quad.LsfCycs_2nd = 40;
  }
  void TearDown() override {
    Dsp = saved_dsp_;
    Win = saved_win_;
    std::memcpy(Quad.Rc_2nd, saved_rc_, sizeof saved_rc_);
    std::memcpy(Quad.LsfStat_2nd, saved_stat_, sizeof saved_stat_);
    Quad.LsfCycs_2nd = 1;
    Quad.Sig_All[0] = 0.0;
    QuadResetSet(0);
  }

  // Writes the channel: the first-order components of every line with the
  // true couplings, as Lorentzians times the scale, plus the offset.
  void Synthesise(LONG points) {
    for (int st = 0; st < 2; st++) {
      Quad.eQq_1st[0][st][0] = kZz[st];
      Quad.eQq_1st[0][st][1] = (kDiff[st] - kZz[st]) / 2.0;
      Quad.eQq_1st[0][st][2] = -(kDiff[st] + kZz[st]) / 2.0;
    }
    std::vector<double> c, amp;
    for (LONG l = 0; l < Sim.FI_Lines[0]; l++) {
      ASSERT_TRUE(QuadCalc(0, l, &Sim, &Quad));
      for (LONG q = 0; q < Quad.Lns_tot[0]; q++) {
        c.push_back(Quad.Sim_Frq_1st[0][q]);
        amp.push_back(Quad.Sim_Itn_1st[0][q] * Sim.FI_Sim_Itn[0][l]);
      }
    }
    std::vector<float> y((size_t)points);
    for (LONG i = 0; i < points; i++) {
      double x = kInit + i * kStep, s = 0.0;
      for (size_t k = 0; k < c.size(); k++) {
        double u = 2.0 * (x - c[k]) / kWidth;
        s += amp[k] / (1.0 + u * u);
      }
      y[i] = (float)(kScale * s + kOffset);
    }
    std::ofstream("chan.bin", std::ios::binary).write((const char *)y.data(), (std::streamsize)(4 * y.size()));
  }

  DSPDEF saved_dsp_;
  WINDEF saved_win_;
  double saved_rc_[2][13];
  LONG saved_stat_[2][13];
  TempDir dir_;
};

// Both couplings of both states, scale and offset come back from a start
// 10 % off; the tensor stays traceless and the deviations are small.
TEST_F(QuadLsfitTest, RecoversCouplingsScaleAndOffset) {
  Synthesise(9001);
  for (int st = 0; st < 2; st++) {
    Quad.Rc_2nd[st][3] = 1.1 * kZz[st];
    double d = 1.1 * kDiff[st];
    Quad.Rc_2nd[st][4] = (d - Quad.Rc_2nd[st][3]) / 2.0;
    Quad.Rc_2nd[st][5] = -(Quad.Rc_2nd[st][4] + Quad.Rc_2nd[st][3]);
    Quad.LsfStat_2nd[st][3] = Quad.LsfStat_2nd[st][4] = 1;
  }
  Sim.Dsp_Scalar[0] = 1.1 * kScale;
  Sim.Dsp_OffSet[0] = 1.1 * kOffset;
  // Reversed marks: the interval 20 .. 200 MHz holds every line.
  Win.Mark_LAry[0][0] = 9000;
  Win.Mark_LAry[0][1] = 0;
  MsgBoxRecorder boxes;
  ASSERT_EQ(QuadLineShapeFit(), 1);
  EXPECT_TRUE(boxes.Boxes().empty());
  for (int st = 0; st < 2; st++) {
    EXPECT_NEAR(Quad.Rc_2nd[st][3], kZz[st], 1e-6) << st;
    EXPECT_NEAR(Quad.Rc_2nd[st][4] - Quad.Rc_2nd[st][5], kDiff[st], 1e-6) << st;
    EXPECT_NEAR(Quad.Rc_2nd[st][3] + Quad.Rc_2nd[st][4] + Quad.Rc_2nd[st][5], 0.0, 1e-12);
    EXPECT_GT(Quad.Rc_SD_2nd[st][3], 0.0);
    EXPECT_LT(Quad.Rc_SD_2nd[st][3], 0.1);
  }
  EXPECT_NEAR(Sim.Dsp_Scalar[0], kScale, 1e-6);
  EXPECT_NEAR(Sim.Dsp_OffSet[0], kOffset, 1e-6);
  EXPECT_TRUE(std::filesystem::exists("Quad.log"));
  EXPECT_EQ(Log_fp, nullptr);
}

// No interval: one warning, no log, result 1. A deviation of 0 is refused
// before anything is read. A data file shorter than the marks: 0.
TEST_F(QuadLsfitTest, Refusals) {
  Synthesise(100);
  MsgBoxRecorder boxes;
  Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 50;
  EXPECT_EQ(QuadLineShapeFit(), 1);
  EXPECT_FALSE(std::filesystem::exists("Quad.log"));
  Win.Mark_LAry[0][1] = 90;
  Quad.Sig_All[0] = 0.0;
  EXPECT_EQ(QuadLineShapeFit(), 1);
  EXPECT_FALSE(std::filesystem::exists("Quad.log"));
  Quad.Sig_All[0] = 0.01;
  Win.Mark_LAry[0][1] = 500;
  EXPECT_EQ(QuadLineShapeFit(), 0);
  auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].text, L"MARK FIT INTERVAL FIRST\n\nABORTING");
  EXPECT_NE(b[1].text.find(L"MUST BE ABOVE ZERO"), std::wstring::npos);
  EXPECT_EQ(b[2].text, L"PREMATURE EOF IN [chan.bin]\n\nABORTING");
}

// Both widths 0: no step is taken and scale and offset are written back as
// they were.
TEST_F(QuadLsfitTest, NoWidthChangesNothing) {
  Synthesise(3000);
  Sim.LS_Lor_FWHM[0] = 0.0;
  Sim.Dsp_Scalar[0] = 1.5;
  Sim.Dsp_OffSet[0] = 0.25;
  Quad.Rc_2nd[0][3] = -3.0;
  Quad.LsfStat_2nd[0][3] = 1;
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = 3000;
  ASSERT_EQ(QuadLineShapeFit(), 1);
  EXPECT_EQ(Sim.Dsp_Scalar[0], 1.5);
  EXPECT_EQ(Sim.Dsp_OffSet[0], 0.25);
  EXPECT_EQ(Quad.Rc_2nd[0][3], -3.0);
}

}  // namespace
