// Drawn line intensities on a small hand-made set: transition-moment weights
// by band type and by amplitudes, one- and two-temperature Boltzmann factors,
// single-state absorption, negative energies and bad level indices.
#include "vexa/simulation/line_intensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "vexa/core/gui_hooks.h"
#include "vexa/records/sim.h"

namespace {

std::vector<std::wstring> status_texts;
void CaptureStatus(int part, const TCHAR *text) {
  status_texts.push_back(std::to_wstring(part) + L":" + text);
}

// Set 2 ("C"): four lines of band types A, B, C and R, stored intensities
// 2, 4, 1, 3, and level energies that are whole multiples of kT at 10 K.
class LineIntensity : public ::testing::Test {
 protected:
  static constexpr short S = 2;
  const double kT = 10.0 * 20836.7381265;
  std::vector<float> itn{2.0f, 4.0f, 1.0f, 3.0f};
  std::vector<char> bt{'A', 'B', 'C', 'R'};
  std::vector<float> re_amp{3, 7, 7, 1, 1, 5, 0.5f, -2, 1, 0, 0, 0};
  std::vector<float> im_amp{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<double> erg_lo, erg_up{100.0, 200.0, -5.0, 300.0};
  std::vector<LONG> idx_lo{0, 1, 2, 3}, idx_up{0, 1, 2, 3};
  std::vector<double> frq{1000.0, 2000.0, 3000.0, 4000.0};

  void SetUp() override {
    erg_lo = {0.0, kT, 2.0 * kT, 0.5 * kT};
    Sim.FI_Lines[S] = 4;
    Sim.FI_Sim_Itn[S] = itn.data();
    Sim.FI_BT_Lbl[S] = bt.data();
    Sim.FI_ABC_RealAmp[S] = re_amp.data();
    Sim.FI_ABC_ImagAmp[S] = im_amp.data();
    Sim.FI_HamErg_Vector[S][0] = erg_lo.data();
    Sim.FI_HamErg_Vector[S][1] = erg_up.data();
    Sim.FI_Erg_Idx[S][0] = idx_lo.data();
    Sim.FI_Erg_Idx[S][1] = idx_up.data();
    Sim.FI_Erg_Sz[S] = 4;
    Sim.FI_Sim_Erg[S] = frq.data();
    Sim.FI_T2Erg_Factor[S] = 20836.7381265;
    Sim.TDM_Global_Stat[S] = FALSE;
    Sim.FI_Amp_Stat[S] = FALSE;
    Sim.FI_Imag_Stat[S] = FALSE;
    Sim.RTemp_Global_Stat[S] = FALSE;
    Sim.OneState_Stat[S] = FALSE;
    for (int k = 0; k < 3; k++) Sim.FI_TDM_Pc[S][k] = 100.0;
    for (int k = 0; k < 4; k++) Sim.FI_RTemp[S][k] = 0.0;
    ShellGui.StatusText = CaptureStatus;
    status_texts.clear();
  }
  void TearDown() override {
    Sim.FI_Lines[S] = 0;
    Sim.FI_Sim_Itn[S] = nullptr;
    Sim.FI_BT_Lbl[S] = nullptr;
    Sim.FI_ABC_RealAmp[S] = Sim.FI_ABC_ImagAmp[S] = nullptr;
    Sim.FI_HamErg_Vector[S][0] = Sim.FI_HamErg_Vector[S][1] = nullptr;
    Sim.FI_Erg_Idx[S][0] = Sim.FI_Erg_Idx[S][1] = nullptr;
    Sim.FI_Erg_Sz[S] = 0;
    Sim.FI_Sim_Erg[S] = nullptr;
    Sim.TDM_Global_Stat[S] = Sim.FI_Amp_Stat[S] = Sim.FI_Imag_Stat[S] = FALSE;
    Sim.RTemp_Global_Stat[S] = Sim.OneState_Stat[S] = FALSE;
    ShellGui.StatusText = nullptr;
  }
  // Intensities of all four lines in order, as one synthesis pass asks them.
  std::vector<double> Pass() {
    std::vector<double> out;
    for (LONG i = 0; i < 4; i++) out.push_back(SimFIItnCalc(S, i));
    return out;
  }
};

TEST_F(LineIntensity, TransitionMomentWeights) {
  struct Case {
    const char *what;
    BOOL tdm, amp, imag;
    double pa, pb, pc;
    std::vector<double> want;
  } cases[] = {
      {"weights off", FALSE, TRUE, TRUE, 10, 20, 30, {2, 4, 1, 3}},
      {"band types 100/50/0", TRUE, FALSE, FALSE, 100, 50, 0, {2, 2, 0, 3}},
      // a = 1: the a amplitude squared.
      {"amplitudes 100/0/0", TRUE, TRUE, FALSE, 100, 0, 0, {9, 1, 0.25, 0}},
      {"amplitudes -100/0/0", TRUE, TRUE, FALSE, -100, 0, 0, {9, 1, 0.25, 0}},
      // a = b = sqrt(1/2): (3 + 7)^2/2 = 50, (1 + 1)^2/2 = 2, (0.5 - 2)^2/2 = 1.125.
      {"amplitudes 50/50/0", TRUE, TRUE, FALSE, 50, 50, 0, {50, 2, 1.125, 0}},
      // c = -1: (-7)^2, (-5)^2, (-1)^2.
      {"amplitudes 0/0/-100", TRUE, TRUE, FALSE, 0, 0, -100, {49, 25, 1, 0}},
      // Imaginary amplitudes (0, 2, 0) of line 0 add (sqrt(1/2) * 2)^2 = 2.
      {"imaginary 50/50/0", TRUE, TRUE, TRUE, 50, 50, 0, {52, 2, 1.125, 0}},
  };
  for (const Case &c : cases) {
    Sim.TDM_Global_Stat[S] = c.tdm;
    Sim.FI_Amp_Stat[S] = c.amp;
    Sim.FI_Imag_Stat[S] = c.imag;
    Sim.FI_TDM_Pc[S][0] = c.pa;
    Sim.FI_TDM_Pc[S][1] = c.pb;
    Sim.FI_TDM_Pc[S][2] = c.pc;
    std::vector<double> got = Pass();
    for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.what << ", line " << i;
  }
}

TEST_F(LineIntensity, BoltzmannFactors) {
  Sim.RTemp_Global_Stat[S] = TRUE;
  const double e1 = std::exp(-1.0), e2 = std::exp(-2.0), eh = std::exp(-0.5);
  struct Case {
    const char *what;
    double t1, t2, w;
    std::vector<double> want;
  } cases[] = {
      {"T1 = 10 K", 10, 0, 0, {2, 4 * e1, 1 * e2, 3 * eh}},
      {"weight 0", 10, 20, 0, {2, 4 * e1, 1 * e2, 3 * eh}},
      {"T2 = 0", 10, 0, 0.7, {2, 4 * e1, 1 * e2, 3 * eh}},
      // exp(-E/kT1) + 0.5 exp(-E/kT2) with kT2 = 2 kT1.
      {"two temperatures", 10, 20, 0.5, {2 * 1.5, 4 * (e1 + 0.5 * eh), 1 * (e2 + 0.5 * e1), 3 * (eh + 0.5 * std::exp(-0.25))}},
      {"T1 = 0 disables", 0, 20, 0.5, {2, 4, 1, 3}},
      {"T1 < 0 disables", -5, 0, 0, {2, 4, 1, 3}},
  };
  for (const Case &c : cases) {
    Sim.FI_RTemp[S][0] = c.t1;
    Sim.FI_RTemp[S][1] = c.t2;
    Sim.FI_RTemp[S][2] = c.w;
    std::vector<double> got = Pass();
    for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], c.want[i], 1e-12 * c.want[i]) << c.what << ", line " << i;
  }
}

TEST_F(LineIntensity, NegativeEnergiesAreZeroAndCounted) {
  Sim.RTemp_Global_Stat[S] = TRUE;
  Sim.FI_RTemp[S][0] = 10.0;
  erg_lo[1] = -1.0;
  erg_lo[3] = -2.0;
  std::vector<double> got = Pass();
  EXPECT_EQ(got[1], 0.0);
  EXPECT_EQ(got[3], 0.0);
  ASSERT_EQ(status_texts.size(), 1u);
  EXPECT_EQ(status_texts[0], L"3:[C] SIM [NoName] - NEGATIVE ERGS=[2]");

  // A new pass starts the count again; a positive last line reports nothing.
  erg_lo[3] = 0.0;
  status_texts.clear();
  Pass();
  EXPECT_TRUE(status_texts.empty());
  // With the temperature off the negative energy is not looked at.
  Sim.FI_RTemp[S][0] = 0.0;
  erg_lo[3] = -2.0;
  got = Pass();
  EXPECT_EQ(got[3], 3.0);
  EXPECT_TRUE(status_texts.empty());
}

TEST_F(LineIntensity, NegativeEnergyCountIsKeptPerThread) {
  Sim.RTemp_Global_Stat[S] = TRUE;
  Sim.FI_RTemp[S][0] = 10.0;
  erg_lo[1] = -1.0;
  erg_lo[3] = -2.0;
  // This thread is half-way through a pass (one negative line so far) when
  // another thread runs a whole pass of its own.
  for (LONG i = 0; i < 3; i++) SimFIItnCalc(S, i);
  std::thread other([this] { Pass(); });
  other.join();
  ASSERT_EQ(status_texts.size(), 1u);
  EXPECT_EQ(status_texts[0], L"3:[C] SIM [NoName] - NEGATIVE ERGS=[2]");
  SimFIItnCalc(S, 3);
  ASSERT_EQ(status_texts.size(), 2u);
  EXPECT_EQ(status_texts[1], L"3:[C] SIM [NoName] - NEGATIVE ERGS=[2]");
}

TEST_F(LineIntensity, SingleStateAbsorption) {
  Sim.RTemp_Global_Stat[S] = TRUE;
  Sim.OneState_Stat[S] = TRUE;
  Sim.FI_RTemp[S][0] = 10.0;
  // Line 0: E = 0 and nu = kT ln 2, so 1 - exp(-nu/kT) = 1/2.
  frq[0] = kT * std::log(2.0);
  // Line 1: E = kT, nu = kT ln 4: exp(-1) (1 - 1/4).
  frq[1] = kT * std::log(4.0);
  std::vector<double> got = Pass();
  EXPECT_NEAR(got[0], 2.0 * 0.5 * frq[0] * 1e-4, 1e-9);
  EXPECT_NEAR(got[1], 4.0 * std::exp(-1.0) * 0.75 * frq[1] * 1e-4, 1e-9);
  // Line 2 has a negative upper level: 0, and not counted as a negative energy.
  EXPECT_EQ(got[2], 0.0);
  EXPECT_TRUE(status_texts.empty());

  // Two temperatures: kT2 = 2 kT for line 0: 1/2 + w (exp(0) (1 - 2^-1/2)).
  Sim.FI_RTemp[S][1] = 20.0;
  Sim.FI_RTemp[S][2] = 0.5;
  got = Pass();
  EXPECT_NEAR(got[0], 2.0 * (0.5 + 0.5 * (1.0 - std::sqrt(0.5))) * frq[0] * 1e-4, 1e-9);
}

TEST_F(LineIntensity, LevelIndexOutsideEnergiesGivesZero) {
  Sim.RTemp_Global_Stat[S] = TRUE;
  Sim.FI_RTemp[S][0] = 10.0;
  idx_lo[1] = 4;   // one past the end
  idx_lo[2] = -1;
  std::vector<double> got = Pass();
  EXPECT_EQ(got[0], 2.0);
  EXPECT_EQ(got[1], 0.0);
  EXPECT_EQ(got[2], 0.0);
  EXPECT_NEAR(got[3], 3.0 * std::exp(-0.5), 1e-12);
  ASSERT_EQ(status_texts.size(), 1u);
  EXPECT_EQ(status_texts[0], L"3:[C] SIM [NoName] - LEVEL INDEX OF LINE [1] OUT OF RANGE");

  // The upper index of a single-state set is checked as well.
  idx_lo = {0, 1, 2, 3};
  idx_up[0] = 99;
  Sim.OneState_Stat[S] = TRUE;
  EXPECT_EQ(SimFIItnCalc(S, 0), 0.0);
  // Without temperature weighting the level arrays are not needed.
  Sim.RTemp_Global_Stat[S] = FALSE;
  EXPECT_EQ(SimFIItnCalc(S, 0), 2.0);
}

}  // namespace
