// The Voigt fit model at single points: line kinds and their areas, the window
// of a line, weights, baseline and sine terms, and every derivative against a
// central difference of the model itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_fixture.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"

namespace {

// Checks the Voigt fit model, evaluated through VoigtNLLsfFunc at single points, against closed
// forms, reference profiles from the fixture and central differences of the model itself. The
// VoigtModel fixture builds a set whose lines are all flagged as fitted and fills a 1-based
// parameter vector a_ with start values. Eval then returns the model value and writes the analytic
// derivatives to dyda_. The lines' parameters come first, five per line; the scale, baseline,
// sine, temperature, group and shift terms follow from index G() on, at the VG_* offsets. A test
// changes a_ or the records only after Build, because Build overwrites both.
constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

class VoigtModel : public FitTest {
 protected:
  // Builds the set and the vector of its lines (all of them fitted) with the
  // line flags of every slot set.
  void Build(const std::vector<TestLine> &lines, BOOL idv, double stp = 0.01, LONG search_pts = 2000) {
    // Pts_Pxl of 1 makes the line window search_pts * stp wide on each side of a line, as the
    // window test shows (100 * 0.01 = 1.0).
    Dsp.Frq_Stp[3] = stp;
    Dsp.Pts_Pxl[3] = 1.0;
    FitMakeSet(lines, idv);
    const short s = kSet;
    Lsf.Fit_Lines[s] = (LONG)lines.size();
    Lsf.Idx_Beg[s] = 0;
    Lsf.Idx_End[s] = (LONG)lines.size() - 1;
    Sim.LS_SearchPts[s][3] = search_pts;
    // Five flag slots per line are all set, so every line parameter is varied. The common width
    // flags are varied only when widths are shared.
    for (LONG k = 0; k < 5 * (LONG)lines.size(); k++) Sim.FI_LS_VarStat[s][k] = 1;
    Sim.LS_VarStat[s][2] = Sim.LS_VarStat[s][3] = !idv;
    tot_ = VoigtPrmTotal(s);
    // The vector is 1-based to match VoigtNLLsfFunc, so slot 0 is never used and the vector needs
    // tot_ + 1 entries.
    a_.assign(tot_ + 1, 0.0);
    for (LONG n = 1; n <= tot_; n++) a_[n] = VoigtPrmStart(s, n);
    dyda_.assign(tot_ + 1, 0.0);
  }
  // The index where the terms after the line block start: five slots per fitted line, so it is 10
  // for two lines.
  double G() const { return 5.0 * Lsf.Fit_Lines[kSet]; }
  // Model value at x (point 0 starts a pass) with the derivatives in dyda_.
  double Eval(double x, LONG point = 0) {
    double y = 0.0;
    VoigtNLLsfFunc(0, kSet, point, x, a_.data(), &y, dyda_.data(), tot_);
    return y;
  }
  // Central difference of the model by parameter n.
  double Numeric(double x, LONG n, double h) {
    // The vector is restored after each call because the model can write into it (it flips
    // negative widths). Without the restore, the minus step would start from a changed value.
    std::vector<double> keep = a_, d(tot_ + 1);
    double yp, ym;
    a_[n] = keep[n] + h;
    VoigtNLLsfFunc(0, kSet, 0, x, a_.data(), &yp, d.data(), tot_);
    a_ = keep;
    a_[n] = keep[n] - h;
    VoigtNLLsfFunc(0, kSet, 0, x, a_.data(), &ym, d.data(), tot_);
    a_ = keep;
    return (yp - ym) / (2.0 * h);
  }
  // Rectangle rule: the sum of the model values at lo, lo + step, ... up to hi, times step.
  // Floating accumulation decides whether hi itself is included.
  double Integral(double lo, double hi, double step) {
    double sum = 0.0;
    for (double x = lo; x <= hi; x += step) sum += Eval(x);
    return sum * step;
  }
  LONG tot_ = 0;
  std::vector<double> a_, dyda_;
};

TEST_F(VoigtModel, GaussianLineAtItsCentreWithAllOptionsOff) {
  Build({{5.0, 2.0f, 1.0f, 0.0f}}, FALSE);
  const LONG g = (LONG)G();
  // Expected value at the centre: scale * (intensity + offset) + slope * (x - intercept), that is
  // 1.5 * 2.25 + 0.1 u = 3.375 + 0.1 u. Each derivative is read straight from this form.
  a_[g + VG_SCL] = 1.5;
  a_[g + VG_OFS] = 0.25;
  a_[g + VG_SLP] = 0.1;
  const double u = 5.0 - Sim.Dsp_Intercept[kSet];
  EXPECT_NEAR(Eval(5.0), 1.5 * (2.0 + 0.25) + 0.1 * u, 1e-12);
  EXPECT_NEAR(dyda_[1], 1.5, 1e-12);
  EXPECT_NEAR(dyda_[g + VG_SCL], 2.25, 1e-12);
  EXPECT_NEAR(dyda_[g + VG_OFS], 1.5, 1e-12);
  EXPECT_NEAR(dyda_[g + VG_SLP], u, 1e-12);
}

TEST_F(VoigtModel, LorentzianHalfWidthFromCentreIsHalfTheIntensity) {
  Build({{5.0, 3.0f, 0.0f, 0.8f}}, FALSE);
  // A Lorentzian with FWHM 0.8 drops to half its peak 0.4 from the centre: 3.0 / 2 = 1.5.
  EXPECT_NEAR(Eval(5.4), 1.5, 1e-6);
}

// Areas of the peak-normalised kinds, integrated over the model.
TEST_F(VoigtModel, AreasOfGaussianAndLorentzianLines) {
  // 100000 points at step 0.001 make the window 100 wide on each side, so it covers the whole
  // range being integrated.
  Build({{50.0, 2.0f, 0.7f, 0.0f}}, FALSE, 0.001, 100000);
  // A peak-normalised Gaussian has area I * FWHM * sqrt(pi / (4 ln 2)), about 2 * 0.7 * 1.0645 =
  // 1.490. The range 45..55 is more than seven FWHM on each side, so the rest of the area is
  // negligible.
  EXPECT_NEAR(Integral(45.0, 55.0, 0.001), 2.0 * 0.7 * std::sqrt(kPi / (4.0 * kLn2)), 1e-6);
  // Clears the records so the second line is built on a fresh set.
  FitResetRecords();
  Build({{50.0, 2.0f, 0.0f, 0.02f}}, FALSE, 0.001, 100000);
  // Tails beyond +-50 (2500 widths) hold 2 w / (pi 100) of the area.
  const double full = 2.0 * kPi * 0.02 / 2.0;
  EXPECT_NEAR(Integral(0.0, 100.0, 0.001), full * (1.0 - 2.0 * 0.02 / (kPi * 100.0)), 2e-6);
}

TEST_F(VoigtModel, PeakNormalisedVoigtLineIsItsIntensityAtTheCentre) {
  Build({{5.0, 2.5f, 0.6f, 0.4f}}, TRUE);
  // The wider tolerance at the centre allows for the error of the Voigt approximation against the
  // exact peak value.
  EXPECT_NEAR(Eval(5.0), 2.5, 2.5e-6);
  EXPECT_NEAR(Eval(5.3), RefLine(0.3, 2.5, 0.6, 0.4), 1e-6);
  // Area normalisation: the same line integrates to its intensity.
  Sim.LS_Nrm_Stat[kSet] = 1;
  EXPECT_NEAR(Eval(5.3), 2.5 * RefVoigt(0.3, 0.6, 0.4), 1e-6);
}

TEST_F(VoigtModel, LineWindowIncludesItsEdgeAndNothingBeyond) {
  Build({{5.0, 1.0f, 0.0f, 0.5f}}, FALSE, 0.01, 100);
  // With 100 search points at step 0.01, the window reaches 1.0 on each side. At that edge a
  // Lorentzian with FWHM 0.5 is 1 / (1 + (2 * 1 / 0.5)^2) = 1/17.
  const double r = 100 * 0.01;
  EXPECT_NEAR(Eval(5.0 + r), 1.0 / (1.0 + 16.0), 1e-12);
  // Just past the edge, the value and the derivatives of the line are exactly zero, not just
  // small.
  EXPECT_EQ(Eval(5.0 + r + 1e-9), 0.0);
  EXPECT_EQ(dyda_[1], 0.0);
  EXPECT_EQ(dyda_[2], 0.0);
}

TEST_F(VoigtModel, NegativeIndividualWidthsBecomePositiveInTheVector) {
  Build({{5.0, 1.0f, 0.6f, 0.4f}}, TRUE);
  // Slots 3 and 4 of the first line hold its Gaussian and Lorentzian widths.
  a_[3] = -0.6;
  a_[4] = -0.4;
  Eval(5.0);
  EXPECT_EQ(a_[3], 0.6);
  EXPECT_EQ(a_[4], 0.4);
}

TEST_F(VoigtModel, BandTypeLineWeightedByItsFraction) {
  Build({{5.0, 2.0f, 1.0f, 0.0f}}, FALSE);
  Sim.FI_BT_Lbl[kSet][0] = 'B';
  Lsf.TDM_Active_Stat[kSet] = 1;
  TDM_Fit2Nrm = FALSE;
  const LONG g = (LONG)G();
  a_[g + VG_TDM] = 0.5;
  a_[g + VG_TDM + 1] = -0.3;
  a_[g + VG_TDM + 2] = 0.2;
  // At the centre the Gaussian gives its intensity 2.0, so the expected 0.6 is that intensity
  // times the weight 0.3 that these terms give.
  EXPECT_NEAR(Eval(5.0), 2.0 * 0.3, 1e-12);
}

TEST_F(VoigtModel, SecondSineWithoutAmplitudeOrPeriodAddsNothing) {
  Build({{5.0, 1.0f, 1.0f, 0.0f}}, FALSE);
  Lsf.Sine_Active_Stat[kSet] = 1;
  const LONG g = (LONG)G();
  a_[g + VG_SAMP] = 0.2;
  a_[g + VG_SPER] = 0.5;
  a_[g + VG_SPHA] = 0.1;
  // The first sine uses the parameter vector. The second sine uses only the Dsp_Sine* records,
  // slot 1.
  const double with_first = Eval(5.3);
  Sim.Dsp_SineAmp[kSet][1] = 0.0;
  Sim.Dsp_SinePeriod_Beg[kSet][1] = 3.0;
  EXPECT_EQ(Eval(5.3), with_first);
  Sim.Dsp_SineAmp[kSet][1] = 0.4;
  Sim.Dsp_SinePeriod_Beg[kSet][1] = 0.0;
  // The second sine adds something only when both its amplitude and its period are nonzero.
  // Zeroing either one leaves the value bit-identical.
  EXPECT_EQ(Eval(5.3), with_first);
  Sim.Dsp_SinePeriod_Beg[kSet][1] = 3.0;
  EXPECT_NE(Eval(5.3), with_first);
}

// Every derivative the model forms against a central difference of its value.
struct DerivCase {
  // Used as the suffix of the instantiated test name.
  const char *name;
  // TRUE fits individual widths for each line, FALSE fits one common pair of widths.
  BOOL idv;
  // Widths of the first line. The second line uses 1.2 times the Gaussian width and 0.8 times the
  // Lorentzian width, so a zero width stays zero for both.
  float gau, lor;
  // Each flag switches on one family of extra terms: temperatures, sine, intensity groups and a
  // centre shift.
  bool temps, sine, group, shift;
};

class VoigtModelDerivatives : public VoigtModel, public ::testing::WithParamInterface<DerivCase> {};

TEST_P(VoigtModelDerivatives, MatchCentralDifferences) {
  const DerivCase &c = GetParam();
  // The two lines sit 0.9 apart, inside each other's window, so their derivatives overlap at the
  // sampled points.
  Build({{5.0, 1.3f, c.gau, c.lor}, {5.9, 0.7f, c.gau * 1.2f, c.lor * 0.8f}}, c.idv);
  const short s = kSet;
  const LONG g = (LONG)G();
  Lsf.Slp_Stat[s] = Lsf.Ofs_Stat[s] = Lsf.Scl_Stat[s] = 1;
  a_[g + VG_SCL] = 1.2;
  a_[g + VG_OFS] = 0.1;
  a_[g + VG_SLP] = 0.03;
  // Static because the records keep pointers to these arrays, so the arrays must outlive this
  // function.
  static double energies[2] = {10.0, 35.0};
  static LONG idx[2] = {0, 1};
  if (c.temps) {
    Lsf.RTemp_Active_Stat[s] = 1;
    Lsf.RTemp_Stat[s][0] = Lsf.RTemp_Stat[s][3] = Lsf.RTemp_Stat[s][2] = 1;
    Sim.FI_HamErg_Vector[s][0] = energies;
    Sim.FI_Erg_Idx[s][0] = idx;
    Sim.FI_Erg_Sz[s] = 2;
    Sim.FI_T2Erg_Factor[s] = 1.0;
    Sim.FI_RTemp[s][3] = 2.0;
    Sim.FI_RTemp[s][2] = 0.5;
    a_[g + VG_T1] = 20.0;
    a_[g + VG_TS] = 2.0;
    a_[g + VG_WT] = 0.5;
  }
  if (c.sine) {
    Lsf.Sine_Active_Stat[s] = Lsf.SineAmp_Stat[s] = Lsf.SinePer_Stat[s] = Lsf.SinePha_Stat[s] = 1;
    Sim.Sine_PhaseRel_Stat[s] = 1;
    Sim.Dsp_SineAmp[s][1] = 0.05;
    Sim.Dsp_SinePeriod_Beg[s][1] = 0.7;
    a_[g + VG_SAMP] = 0.1;
    a_[g + VG_SPER] = 0.4;
    a_[g + VG_SPHA] = 0.2;
  }
  static short group_of[2] = {1, 0};
  static float group_itn[2] = {0.9f, 1.1f};
  if (c.group) {
    Lsf.UpdHT_GroupLbl_Tot[s] = 2;
    Lsf.UpdHT_GroupLbl_Set[s] = group_of;
    Lsf.UpdHT_GroupLbl_Itn[s] = group_itn;
    Lsf.UpdHT_GroupLbl_Stat[s][0] = Lsf.UpdHT_GroupLbl_Stat[s][1] = 1;
    // Group intensities add parameters, so the total is computed again. The vector and the
    // derivatives are resized before the group values are written; resizing keeps the values
    // already set.
    tot_ = VoigtPrmTotal(s);
    a_.resize(tot_ + 1);
    dyda_.resize(tot_ + 1);
    a_[g + VG_GROUP] = 0.9;
    a_[g + VG_GROUP + 1] = 1.1;
  }
  if (c.shift) {
    Lsf.CtrFrq_Stat[s] = 1;
    a_[g + VG_SHIFT] = 0.02;
  }
  // The sample points lie outside the lines on the left, just off the first centre, between the
  // two lines, and beyond the second line.
  for (double x : {4.7, 5.05, 5.5, 6.3}) {
    Eval(x);
    const std::vector<double> analytic = dyda_;
    for (LONG n = 1; n <= tot_; n++) {
      // Fixed parameters are skipped. The scale is still checked even when it is reported as not
      // varied.
      if (!VoigtPrmVaried(s, n) && n != g + VG_SCL) continue;
      // The step is relative with a floor, for example 0.002 for a temperature of 20 and 1e-4 for
      // a slope of 0.03. The tolerance is relative once |num| exceeds 1.
      const double h = std::max(1e-4, std::fabs(a_[n]) * 1e-4);
      const double num = Numeric(x, n, h);
      EXPECT_NEAR(analytic[n], num, 2e-3 * std::max(1.0, std::fabs(num))) << "parameter " << n << " at x=" << x;
    }
  }
}

// Each row lists the name, the width mode, the widths, and then the temps, sine, group and shift
// flags in that order.
const DerivCase kDerivCases[] = {
    {"VoigtIndividual", TRUE, 0.5f, 0.3f, false, false, false, false},
    {"VoigtCommon", FALSE, 0.5f, 0.3f, false, false, false, false},
    {"GaussIndividual", TRUE, 0.5f, 0.0f, false, false, false, false},
    {"LorentzCommon", FALSE, 0.0f, 0.4f, false, false, false, false},
    {"VoigtTemperatures", TRUE, 0.5f, 0.3f, true, false, false, false},
    {"GaussTemperaturesSine", TRUE, 0.5f, 0.0f, true, true, false, false},
    {"VoigtGroupsShift", TRUE, 0.5f, 0.3f, false, false, true, true},
    {"GaussShift", TRUE, 0.5f, 0.0f, false, false, false, true},
    {"LorentzShift", FALSE, 0.0f, 0.4f, false, false, false, true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, VoigtModelDerivatives, ::testing::ValuesIn(kDerivCases),
                         [](const ::testing::TestParamInfo<DerivCase> &i) { return std::string(i.param.name); });

}  // namespace
