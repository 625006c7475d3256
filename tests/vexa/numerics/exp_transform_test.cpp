// Transform of an experiment channel and its phase correction, against
// analytic spectra: a tone on a bin, a damped cosine whose absorption phase
// is known, and hand-made real and imaginary parts rotated by known angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "num_test_util.h"
#include "support/record_arrays.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/numerics/exp_transform.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

std::vector<std::pair<std::wstring, std::wstring>> child_texts;
void RecordChildText(short w, short t, int part, const TCHAR *text) {
  child_texts.push_back({std::to_wstring(w) + L"/" + std::to_wstring(t) + L"/" + std::to_wstring(part), text});
}

class ExpTransformTest : public ::testing::Test {
protected:
  ExpTransformTest() { OwnArrays(exp_); }
  void SetUp() override {
    child_texts.clear();
    saved_hook_ = ShellGui.ChildStatusText;
    ShellGui.ChildStatusText = RecordChildText;
  }
  void TearDown() override { ShellGui.ChildStatusText = saved_hook_; }

  // Writes the floats as a file of the scratch folder; returns its full name.
  std::wstring Write(const std::string &name, const std::vector<float> &v) {
    std::ofstream(dir_.Path() / name, std::ios::binary).write((const char *)v.data(), (std::streamsize)(v.size() * 4));
    return dir_.File(name);
  }
  std::vector<float> Read(const std::string &name) {
    std::ifstream in(dir_.Path() / name, std::ios::binary);
    std::vector<float> v;
    float f;
    while (in.read((char *)&f, 4)) v.push_back(f);
    return v;
  }
  // Channel w's time record: n samples of f(i) at interval dt, marks equal.
  template <typename F>
  void TimeRecord(short w, LONG n, double dt, F f) {
    std::vector<float> v((size_t)n);
    for (LONG i = 0; i < n; i++) v[(size_t)i] = (float)f(i);
    std::wstring name = Write("T" + std::to_string(w), v);
    wcsncpy(Exp.Trans_Time_TFlnm[w], name.c_str(), 199);
    Exp.Trans_Time_USz[w] = (ULONG)n;
    Cnl.C_Tot_UPts[w][0] = (ULONG)n;
    Cnl.C_Dsp_Horz_Intv[w][0] = dt;
    Win.Child_FFTMark_LAry[w][0] = Win.Child_FFTMark_LAry[w][1] = 0;
    Exp.Trans_FFTFilter_Stat[w] = 0;
  }
  // Channel w with hand-made uncorrected parts and no transform behind them.
  void Parts(short w, const std::vector<float> &re, const std::vector<float> &im) {
    std::wstring base = dir_.File("P" + std::to_string(w));
    wcsncpy(Exp.Trans_Time_TFlnm[w], base.c_str(), 199);
    Write("P" + std::to_string(w) + "Re", re);
    Write("P" + std::to_string(w) + "Im", im);
    Exp.Trans_Freq_USz[w] = (ULONG)re.size();
    Exp.Trans_Time_USz[w] = (ULONG)(2 * re.size());
    Cnl.C_Dsp_Horz_Intv[w][0] = 1e-9;
    Exp.Trans_FFTMChn_Stat[w] = 1;
  }
  static double Wrap(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r > 180.0) r -= 360.0;
    if (r < -180.0) r += 360.0;
    return r;
  }

  TempDir dir_;
  RecordKeeper<EXPDEF> exp_{Exp};
  RecordKeeper<CNLDEF> cnl_{Cnl};
  RecordKeeper<WINDEF> win_{Win};
  RecordKeeper<SIMDEF> sim_{Sim};
  RecordKeeper<DSPDEF> dsp_{Dsp};
  void (*saved_hook_)(short, short, int, const TCHAR *) = nullptr;
};

// A tone cos(2 pi f t + phi) whose frequency lies on bin k peaks at k with
// phase phi; the bin width is 1 / (dt 1e6 N) MHz, N the padded length.
TEST_F(ExpTransformTest, ToneOnABinPeaksThereWithItsPhase) {
  struct Case {
    double pad;
    double phi;
  };
  const LONG n = 1000;
  const double dt = 2e-9;
  const int k = 37;
  for (Case c : {Case{1.0, 30.0}, Case{2.0, -100.0}}) {
    SCOPED_TRACE(c.pad);
    const short w = 2;
    const double f = k / (dt * n);
    // A small offset keeps bin 0 off (0, 0), where no phase is defined.
    TimeRecord(w, n, dt, [&](LONG i) { return 0.01 + std::cos(2 * M_PI * f * i * dt + c.phi * M_PI / 180.0); });
    Exp.Trans_FFTZPad_Scalar[w] = c.pad;
    Exp.Trans_FFTMChn_Stat[w] = 1;
    Exp.Trans_Phase_DAry[w] = nullptr;
    BoxCapture boxes;
    ASSERT_TRUE(FFTwUpdate(w, 0));
    EXPECT_TRUE(boxes.boxes.empty());
    const LONG total = (LONG)std::lround(c.pad * n);
    ASSERT_EQ(Exp.Trans_Freq_USz[w], (ULONG)(total / 2));
    EXPECT_EQ(Exp.Trans_FFTZPad_USz[w], (ULONG)(total / 2));
    EXPECT_EQ(Cnl.C_Tot_UPts[w][1], (ULONG)(total / 2));
    EXPECT_DOUBLE_EQ(Cnl.C_Dsp_Horz_Intv[w][1], 1.0 / (dt * 1e6 * total));
    const float *mag = Exp.Trans_Freq_FAry[0][w];
    LONG peak = 0;
    for (LONG i = 1; i < total / 2; i++)
      if (mag[i] > mag[peak]) peak = i;
    const LONG bin = (LONG)std::lround(f * dt * total);
    EXPECT_EQ(peak, bin);
    EXPECT_NEAR(mag[peak], n / 2.0, 1e-2 * n);
    EXPECT_NEAR(Exp.Trans_Freq_FAry[3][w][peak], c.phi, 0.01);
    EXPECT_NEAR(Exp.Trans_Freq_FAry[1][w][peak], n / 2.0 * std::cos(c.phi * M_PI / 180.0), 0.5);
    // The frequency window's status names the magnitude file and the parts.
    ASSERT_FALSE(child_texts.empty());
    EXPECT_EQ(child_texts.back().first, L"2/1/3");
    EXPECT_NE(child_texts.back().second.find(L"Ma]+[Re+Im+Ph] READ"), std::wstring::npos);
  }
}

TEST_F(ExpTransformTest, BadIntervalOrEmptyRecordIsRefused) {
  const short w = 4;
  TimeRecord(w, 64, 1e-9, [](LONG i) { return (double)i; });
  Exp.Trans_FFTMChn_Stat[w] = 1;
  Win.Child_FFTMark_LAry[w][0] = 40;
  Win.Child_FFTMark_LAry[w][1] = 10;
  {
    BoxCapture boxes;
    EXPECT_FALSE(FFTwUpdate(w, 0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              L"EXP CHN=[4]\n\nVALID FFT INTERVAL MUST BE DEFINED USING MARKS\n\nCURRENT FFT INTV=[40] [10]\n\nABORTING");
    EXPECT_EQ(Exp.Trans_FFTMChn_Stat[w], 0);
  }
  Win.Child_FFTMark_LAry[w][0] = Win.Child_FFTMark_LAry[w][1] = 5;
  Exp.Trans_Time_USz[w] = 0;
  Exp.Trans_FFTMChn_Stat[w] = 1;
  BoxCapture boxes;
  EXPECT_FALSE(FFTwUpdate(w, 0));
  // Equal marks became the whole record before the size was checked.
  EXPECT_EQ(Win.Child_FFTMark_LAry[w][0], 0);
  EXPECT_EQ(Win.Child_FFTMark_LAry[w][1], 64);
  EXPECT_TRUE(boxes.Saw(L"EXP CHN=[4]\n\nTIME DOMAIN FILE SIZE ZERO | HORZ INTERVAL ZERO\n\nABORTING"));
  EXPECT_EQ(Exp.Trans_FFTMChn_Stat[w], 0);
}

// The rotation by a constant phase: 0 swaps the parts, 90 degrees turns
// (1, 0) into real 1, imaginary 0 and (0, 1) into real 0, imaginary -1.
TEST_F(ExpTransformTest, ConstantPhaseRotatesThePairs) {
  const short w = 5;
  Parts(w, {1, 0, 2, -3}, {0, 1, 5, 4});
  Exp.Trans_Phase_Prm[w][0] = 0.0;
  ASSERT_TRUE(FFTwPhaseShift(w, 0, 4));
  std::vector<float> re(Exp.Trans_Freq_FAry[1][w], Exp.Trans_Freq_FAry[1][w] + 4);
  std::vector<float> im(Exp.Trans_Freq_FAry[2][w], Exp.Trans_Freq_FAry[2][w] + 4);
  EXPECT_EQ(re, (std::vector<float>{0, 1, 5, 4}));
  EXPECT_EQ(im, (std::vector<float>{1, 0, 2, -3}));
  Exp.Trans_Phase_Prm[w][0] = 90.0;
  ASSERT_TRUE(FFTwPhaseShift(w, 0, 4));
  EXPECT_NEAR(Exp.Trans_Freq_FAry[1][w][0], 1.0f, 1e-6);
  EXPECT_NEAR(Exp.Trans_Freq_FAry[2][w][0], 0.0f, 1e-6);
  EXPECT_NEAR(Exp.Trans_Freq_FAry[1][w][1], 0.0f, 1e-6);
  EXPECT_NEAR(Exp.Trans_Freq_FAry[2][w][1], -1.0f, 1e-6);
  // Back to 0: the result is that of 0 alone, since the held parts are used.
  Exp.Trans_Phase_Prm[w][0] = 0.0;
  ASSERT_TRUE(FFTwPhaseShift(w, 0, 4));
  EXPECT_EQ(Exp.Trans_Freq_FAry[1][w][2], 5.0f);
  EXPECT_EQ(Exp.Trans_Freq_FAry[2][w][3], -3.0f);
  EXPECT_EQ(child_texts.back(), std::make_pair(std::wstring(L"5/2/0"), std::wstring(L"PHASE UPD")));
}

// The correction of each bin is the polynomial in the bin frequency x (Hz):
// P0 + P1 x delay + P2 x^2 / (2 rate) + P3 x^3 1e-14, folded into +-180.
TEST_F(ExpTransformTest, ChirpPolynomialAndAssociatedPhase) {
  const short w = 6, a = 7;
  const int n = 50;
  std::vector<float> one(n, 1.0f), zero(n, 0.0f);
  Parts(w, one, zero);
  Cnl.C_Dsp_Horz_Intv[w][0] = 2e-9;
  Exp.Trans_Time_USz[w] = 2 * n;
  Exp.Trans_FFTZPad_Scalar[w] = 1.5;
  Exp.Trans_Chirp_Rate[w] = 3e15;
  Exp.Trans_Chirp_Delay[w] = 2e-9;
  double p[4] = {10.0, 7.0, 100.0, 2e-12};
  std::memcpy(Exp.Trans_Phase_Prm[w], p, sizeof p);
  ASSERT_TRUE(FFTwPhaseShift(w, 0, n));
  auto expected = [&](int i) {
    double x = i / (2e-9 * 2 * n * 1.5);
    return p[0] + p[1] * x * 2e-9 + p[2] * x * x / (2 * 3e15) + p[3] * x * x * x * 1e-14;
  };
  for (int i = 0; i < n; i++) {
    EXPECT_NEAR(Exp.Trans_Phase_DAry[w][i], Wrap(expected(i)), 1e-9) << i;
    // (1, 0) rotated by theta: imaginary cos theta, real sin theta.
    EXPECT_NEAR(Exp.Trans_Freq_FAry[2][w][i], std::cos(expected(i) * M_PI / 180), 1e-6) << i;
    EXPECT_NEAR(Exp.Trans_Freq_FAry[1][w][i], std::sin(expected(i) * M_PI / 180), 1e-6) << i;
  }
  // An associated channel with a correction of its own: its measured phase
  // is taken off; a phase shorter than the range is refused.
  std::vector<float> ph(n);
  for (int i = 0; i < n; i++) ph[(size_t)i] = (float)(3.0 * i);
  Parts(a, one, zero);
  ASSERT_TRUE(FFTwPhaseShift(a, 0, n));
  Exp.Trans_Freq_FAry[3][a] = ph.data();
  Exp.Trans_Assoc_Set[w] = a;
  {
    BoxCapture boxes;
    EXPECT_FALSE(FFTwPhaseShift(w, 0, n));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(L"ASSOC CHN=[7] PHASE SZ=[0] SHORTER THAN RANGE"), std::wstring::npos);
  }
  // The measured phase of the associated channel comes with its transform.
  Exp.Trans_Freq_FAry[3][a] = nullptr;
  std::vector<float> t((size_t)(2 * n));
  for (int i = 0; i < 2 * n; i++) t[(size_t)i] = (float)(0.01 + std::cos(2 * M_PI * 5 * i / (2.0 * n) + 0.3));
  std::wstring tname = Write("A7", t);
  wcsncpy(Exp.Trans_Time_TFlnm[a], tname.c_str(), 199);
  Cnl.C_Tot_UPts[a][0] = 2 * n;
  Win.Child_FFTMark_LAry[a][0] = Win.Child_FFTMark_LAry[a][1] = 0;
  ASSERT_TRUE(FFTwUpdate(a, 0));
  ASSERT_EQ(Exp.Trans_Freq_USz[a], (ULONG)n);
  ASSERT_TRUE(FFTwPhaseShift(w, 0, n));
  for (int i = 0; i < n; i++)
    EXPECT_NEAR(Exp.Trans_Phase_DAry[w][i], Wrap(expected(i) - Exp.Trans_Freq_FAry[3][a][i]), 1e-4) << i;
}

TEST_F(ExpTransformTest, ZeroChirpRateLeavesThePartsAndSaysSo) {
  const short w = 3;
  Parts(w, {1, 2}, {3, 4});
  ASSERT_TRUE(FFTwPhaseShift(w, 0, 2));
  Exp.Trans_Chirp_Rate[w] = 0.0;
  Exp.Trans_Phase_Prm[w][0] = 45.0;
  EXPECT_FALSE(FFTwPhaseShift(w, 0, 2));
  EXPECT_EQ(Exp.Trans_Freq_FAry[1][w][0], 3.0f);
  EXPECT_EQ(Exp.Trans_Freq_FAry[2][w][1], 2.0f);
  EXPECT_EQ(child_texts.back().first, L"3/2/0");
  EXPECT_EQ(child_texts.back().second, L"FFTwUpdate()\n\nCHIRP RATE ZERO\n\nABORTING");
  // Without the parts loaded nothing is done and nothing said.
  Exp.Trans_FFTMChn_Stat[w] = 0;
  BoxCapture boxes;
  EXPECT_FALSE(FFTwPhaseShift(w, 0, 2));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExpTransformTest, MissingPartsAllocateNoCorrection) {
  const short w = 8;
  Parts(w, {1, 2}, {3, 4});
  std::filesystem::remove(dir_.Path() / "P8Im");
  BoxCapture boxes;
  EXPECT_FALSE(FFTwPhaseShift(w, 0, 2));
  EXPECT_EQ(Exp.Trans_Phase_DAry[w], nullptr);
  EXPECT_EQ(boxes.Count(L"Warning"), 1u);
}

// A damped cosine of phase phi0 on bin k0 under a simulated line at its
// frequency: the phase zeroing finds (-phi0) mod 360, after which the
// imaginary part is the symmetric absorption line and the real part the
// antisymmetric dispersion, and both are saved.
TEST_F(ExpTransformTest, PhaseZeroTurnsADampedCosineIntoAbsorption) {
  const short w = 1;
  const LONG n = 8192;
  const double dt = 1e-9, gamma = 0.005, phi0 = 50.0;
  const LONG k0 = 2048;
  TimeRecord(w, n, dt, [&](LONG i) {
    return std::exp(-gamma * i) * std::cos(2 * M_PI * k0 * i / (double)n + phi0 * M_PI / 180);
  });
  Exp.Trans_FFTZPad_Scalar[w] = 1.0;
  Exp.Trans_FFTMChn_Stat[w] = 1;
  Exp.Trans_Phase_DAry[w] = nullptr;
  std::memset(Exp.Trans_Phase_Prm[w], 0, sizeof Exp.Trans_Phase_Prm[w]);
  ASSERT_TRUE(FFTwUpdate(w, 0));
  const ULONG bins = Exp.Trans_Freq_USz[w];
  ASSERT_EQ(bins, (ULONG)(n / 2));
  const double bw = Cnl.C_Dsp_Horz_Intv[w][1];
  // The main plot's axis is that of the spectrum, one point per bin.
  Dsp.Init_FrqAbs = 0.0;
  Dsp.Pts_FSR = 1;
  Dsp.Fsr = bw;
  Dsp.Frq_Stp[3] = bw;
  Dsp.Fl_Sz[3][w] = bins;
  std::vector<double> lines = {k0 * bw, 20 * bw};
  for (short s = 0; s < 9; s++) Sim.Dsp_Stat[s] = FALSE;
  Sim.Dsp_Stat[2] = TRUE;
  Sim.Dsp_Assoc_Chn[2] = w;
  Sim.FI_Lines[2] = 2;
  Sim.FI_Sim_Erg[2] = lines.data();
  Exp.Trans_SimPhase_ULines[w] = 0;
  Win.Child_Stat[w][1] = FALSE;
  const LONG hw = 50;
  {
    // No: nothing changes.
    BoxCapture boxes(IDNO);
    EXPECT_FALSE(FFTwPhaseZero(TRUE, w, 0, (LONG)bins, hw));
    EXPECT_EQ(Exp.Trans_SimPhase_ULines[w], 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "T1RePS"));
  }
  BoxCapture boxes(IDYES);
  ASSERT_TRUE(FFTwPhaseZero(TRUE, w, 0, (LONG)bins, hw));
  ASSERT_EQ(Exp.Trans_SimPhase_ULines[w], 2u);
  const double best = Exp.Trans_SimPhaseBest_DAry[w][0];
  EXPECT_NEAR(best, std::fmod(360.0 - phi0, 360.0), 1.0);
  EXPECT_EQ(Exp.Trans_SimPhasePos_LAry[w][0], k0);
  EXPECT_EQ(Exp.Trans_SimPhaseWidth_LAry[w][0], hw);
  // The line near the record's start has no whole window and is skipped.
  EXPECT_EQ(Exp.Trans_SimPhasePos_LAry[w][1], -1);
  EXPECT_EQ(Win.Child_Mark_LAry[w][1][0], k0 - hw);
  EXPECT_EQ(Win.Child_Mark_LAry[w][1][1], k0 + hw);
  EXPECT_EQ(Exp.Trans_Freq_FAry[4][w][k0], (float)best);
  EXPECT_EQ(Exp.Trans_Freq_FAry[4][w][k0 + hw], 0.0f);
  const float *re = Exp.Trans_Freq_FAry[1][w], *im = Exp.Trans_Freq_FAry[2][w];
  const float peak = im[k0];
  EXPECT_GT(peak, 0.0f);
  for (LONG d = 1; d < hw; d++) {
    EXPECT_NEAR(im[k0 + d], im[k0 - d], 0.03 * peak) << d;
    EXPECT_NEAR(re[k0 + d], -re[k0 - d], 0.03 * peak) << d;
  }
  EXPECT_LT(std::fabs(re[k0]), 0.03 * peak);
  // The corrected parts are saved; the report counts the one line handled.
  std::vector<float> re_ps = Read("T1RePS"), im_ps = Read("T1ImPS");
  ASSERT_EQ(re_ps.size(), bins);
  EXPECT_EQ(re_ps[k0 + 3], re[k0 + 3]);
  EXPECT_EQ(im_ps[k0 - 7], im[k0 - 7]);
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.back().caption, L"Info");
  EXPECT_NE(boxes.boxes.back().text.find(L"PHASES=[1] CORRECTED IN"), std::wstring::npos);
  Sim.FI_Sim_Erg[2] = nullptr;
}

TEST_F(ExpTransformTest, PhaseZeroRefusals) {
  const short w = 0;
  Parts(w, {1, 2, 3}, {0, 0, 0});
  for (short s = 0; s < 9; s++) Sim.Dsp_Stat[s] = FALSE;
  BoxCapture boxes(IDYES);
  EXPECT_FALSE(FFTwPhaseZero(TRUE, w, 0, 0, 5));
  EXPECT_TRUE(boxes.Saw(L"MARK FIT REGION IN MAIN WINDOW\n\nABORTING"));
  EXPECT_FALSE(FFTwPhaseZero(TRUE, w, 0, 3, 0));
  EXPECT_TRUE(boxes.Saw(L"MARK WIDTH OF FIT REGION IN FREQUENCY DOMAIN WINDOW=[0]\n\nABORTING"));
  EXPECT_FALSE(FFTwPhaseZero(TRUE, w, 0, 3, 1));
  EXPECT_TRUE(boxes.Saw(L"DSP SIM & ASSOC SIM WITH EXPT CHN=[0]\n\nABORTING"));
  Sim.Dsp_Stat[4] = TRUE;
  Sim.Dsp_Assoc_Chn[4] = w;
  Sim.FI_Lines[4] = 0;
  EXPECT_FALSE(FFTwPhaseZero(TRUE, w, 0, 3, 1));
  EXPECT_TRUE(boxes.Saw(L"SIM [4] HAS NO LINES TO FIT\n\nABORTING"));
  EXPECT_EQ(Exp.Trans_SimPhase_ULines[w], 0u);
}

}  // namespace
