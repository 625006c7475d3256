// A HITRAN set drawn by the synthesis: absorbance against the line-strength
// formula and libcerf's Voigt profile, optical density and transmission, the
// high-frequency cut, the absorption probe of the pressure scan, invalid
// isotopologues and missing partition sums, hot-band sequences drawn
// through the vibrational model, and a high-temperature list imported from
// its records, saved and loaded, drawn against the sum over its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/vexa/simulation/ht_fixture.h"
#include "tests/vexa/simulation/ht_reference.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/cerf_reference.h"
#include "vexa/simulation/vib_bands.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr short S = 2;

double RefVoigt(double d, double g, double l) { return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0); }

class HtSynthesis : public HtFixture {
 protected:
  void SetUp() override {
    HtFixture::SetUp();
    Dsp.Init_FrqAbs = 1499.995 - 400 * kRawStep;  // the water line's shifted centre on raw point 400
  }
  static void BuildHitran(const std::vector<HtLine> &lines) { HtFixture::BuildHitran(S, lines); }
  // The absorbance of the water line by the formula, with its widths.
  double WaterArea() const {
    const double c2 = 1.0 / 0.695038770005, nu = 1499.995, t = 285.0;
    double q296 = 0.0;
    HTTipFunc(1, 296.0, 1, &q296);
    const double st = (double)kWater.s * q296 / 165.03 * std::exp(-c2 * 200.0 / t) / std::exp(-c2 * 200.0 / 296.0) *
                      (1.0 - std::exp(-c2 * nu / t)) / (1.0 - std::exp(-c2 * nu / 296.0));
    return st * 7.3388931384e21 / t * 0.01 * 10.0;
  }
};

TEST_F(HtSynthesis, WaterLineAbsorbanceOnItsGridPoint) {
  BuildHitran({kWater});
  std::vector<float> out;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  const double g = 4.27370e-3, l = 0.170870;
  EXPECT_NEAR(out[400], 0.0977591, 1e-6);
  EXPECT_NEAR(out[400], WaterArea() * RefVoigt(0.0, Sim.FI_Gau_FWHM[S][0], Sim.FI_Lor_FWHM[S][0]), 2e-7);
  for (LONG k : {1L, 10L, 60L, 99L}) {
    EXPECT_NEAR(out[400 + k], WaterArea() * RefVoigt(k * kRawStep, g, l), 2e-7) << k;
    EXPECT_NEAR(out[400 - k], out[400 + k], 1e-6) << k;
  }
  EXPECT_EQ(out[400 + 100], 0.0f);  // beyond the 100 points of the profile
  EXPECT_NEAR(Sim.FI_Sim_HTFrq[S][0], 1499.995, 1e-9);
  EXPECT_NEAR(Sim.FI_Sim_HTItn[S][0], 0.0262506, 5e-8);
  EXPECT_NEAR(Sim.FI_Lor_FWHM[S][0], l, 5e-7);
  EXPECT_NEAR(Sim.FI_Gau_FWHM[S][0], g, 5e-9);
  EXPECT_NEAR(Sim.HT_NoDensity[S], 2.57505e19, 5e13);
}

TEST_F(HtSynthesis, OpticalDensityAndTransmission) {
  BuildHitran({kWater});
  std::vector<float> a, od, tr;
  ASSERT_TRUE(Run(S, 3, 0, 800, a));
  Sim.HT_OD_Stat[S] = TRUE;
  Sim.Dsp_Scalar[S] = 3.0;
  ASSERT_TRUE(Run(S, 3, 0, 800, od));
  EXPECT_NEAR(od[400], a[400] * 3.0 * 0.434294481903, 1e-6);
  // Transmission: the natural absorbance, without the scalar, exponentiated.
  Sim.HT_Trans_Stat[S] = TRUE;
  Sim.Dsp_Scalar[S] = -1.0;
  ASSERT_TRUE(Run(S, 3, 0, 800, tr));
  EXPECT_NEAR(tr[400], -std::exp(-(double)a[400]), 1e-6);
  EXPECT_NEAR(tr[0], -1.0, 1e-6);
  // With the set's HITRAN dialog closed the buffer keeps the absorbance.
  Sim.HT_TrackBar_Stat[S] = FALSE;
  ASSERT_TRUE(Run(S, 3, 0, 800, tr));
  EXPECT_NEAR(tr[400], a[400], 1e-7);
}

TEST_F(HtSynthesis, HighFrequencyCutKeepsALineAtTheCut) {
  HtLine other = kWater;
  other.nu = 1500.5 + 0.005;
  BuildHitran({kWater, other});
  Sim.HT_HiFrqCut_Stat[S] = TRUE;
  Sim.HT_HiFrqCut[S] = 1500.0;  // the cut compares the unshifted frequency
  std::vector<float> out;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  EXPECT_NEAR(out[400], 0.0977591, 1e-6);
  EXPECT_EQ(out[400 + 32], out[400 - 32]);  // the second line, 32 points up, is not drawn
}

// The scan's probe: the value at the main cursor without the set's scalar,
// only while the cursor lies in the window.
TEST_F(HtSynthesis, AbsorptionProbeAtTheCursor) {
  BuildHitran({kWater});
  Sim.Dsp_Scalar[S] = 2.0;
  HTAbsCoeffScan_Stat[S] = TRUE;
  Win.X_Cursor = 400;
  HTCoeffScan_DVal = -1.0;
  std::vector<float> out;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  EXPECT_NEAR(HTCoeffScan_DVal, out[400] / 2.0, 1e-9);
  EXPECT_NEAR(HTCoeffScan_DVal, 0.0977591, 1e-6);
  HTCoeffScan_DVal = -1.0;
  Win.X_Cursor = 800;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  EXPECT_EQ(HTCoeffScan_DVal, -1.0);
  HTAbsCoeffScan_Stat[S] = FALSE;
  Win.X_Cursor = 400;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  EXPECT_EQ(HTCoeffScan_DVal, -1.0);
}

TEST_F(HtSynthesis, InvalidIsotopologuesAndMissingSums) {
  HtLine bad = kWater, bad2 = kWater;
  bad.lbl = bad2.lbl = 20;  // isotopologue 0
  bad2.nu += 0.5;
  BuildHitran({bad, bad2});
  std::vector<float> out;
  for (int run = 0; run < 2; run++) ASSERT_TRUE(Run(S, 3, 0, 800, out));
  int invalid = 0;
  for (const std::wstring &t : status)
    if (t == L"3|[C] SIM [Synth] - INVALID ISOTOPE: LN=[0] MOL NUM=[2] ISO=[0] - DOPPLER WIDTH ZERO") invalid++;
  EXPECT_EQ(invalid, 2);  // once per drawing
  EXPECT_EQ(Sim.FI_Gau_FWHM[S][0], 0.0f);
  EXPECT_EQ(Sim.FI_Gau_FWHM[S][1], 0.0f);
  // Nitric acid 156 has no partition sums: its lines get no ratio, once
  // reported per synthesis, and the set keeps TIPS on.
  HtLine a = kWater, b = kWater;
  a.lbl = 122;
  b.lbl = 122;
  b.nu += 0.25;
  BuildHitran({a, b});
  ASSERT_EQ(Sim.HT_Tip_QTRef[S][1], 0.0);
  status.clear();
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  int reported = 0;
  for (const std::wstring &t : status)
    if (t.find(L"TIP FUNCTION INVALID | NOT FOUND: LN=[0] MOL NUM=[12] ISO=[2]") != std::wstring::npos) reported++;
  EXPECT_EQ(reported, 2);
  EXPECT_TRUE(Sim.HT_Tip_Stat[S]);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HtSynthesis, ATemperatureOfZeroIsTakenAs296) {
  BuildHitran({kWater});
  Sim.HT_Air_Temp[S] = 0.0;
  std::vector<float> out;
  ASSERT_TRUE(Run(S, 3, 0, 800, out));
  EXPECT_EQ(Sim.HT_Air_Temp[S], 296.0);
  EXPECT_NEAR(Sim.FI_Sim_HTItn[S][0], (double)kWater.s * 7.3388931384e21 / 296.0 * 0.1, 1e-9);
}

// Each HITRAN line is drawn over 100 points to either side of its centre (99
// each way and the centre): the wings beyond are dropped. The drawn area of
// the water line at 1/64 cm-1 spacing, 1 atm of air, against its integrated
// intensity: what is kept is the sum of libcerf's profile over the same
// points, and the part dropped (about 2 L / (2 pi 99.5 step) for a pressure
// width L) is 3.4 % at 296 K and 1.45 % at 1000 K, where the narrower
// pressure width leaves less in the wings.
TEST_F(HtSynthesis, TheHundredPointExtentDropsTheLineWings) {
  struct Case {
    double temp;
    double dropped;  // the share of the line's area beyond the extent
  };
  const Case cases[] = {{296.0, 0.0340}, {1000.0, 0.0145}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.temp);
    BuildHitran({kWater});
    Sim.HT_Air_Temp[S] = c.temp;
    std::vector<float> out;
    ASSERT_TRUE(Run(S, 3, 0, 800, out));
    double drawn = 0.0;
    for (float v : out) drawn += v;
    drawn *= kRawStep;
    const double g = Sim.FI_Gau_FWHM[S][0], l = Sim.FI_Lor_FWHM[S][0];
    double kept = 0.0;
    for (int k = -99; k <= 99; k++) kept += RefVoigt(k * kRawStep, g, l) * kRawStep;
    EXPECT_NEAR(drawn / Sim.FI_Sim_HTItn[S][0], kept, 2e-5);
    EXPECT_NEAR(1.0 - kept, c.dropped, 5e-4) << "L = " << l << ", G = " << g;
  }
}

// A set switched to hot bands draws each line's members at their wavenumbers
// with their shares of the line's intensity.
TEST_F(HtSynthesis, HotBandSequencesAreDrawnThroughTheModel) {
  SimSynthLink.VibAnharmCalc = VibAnharmCalc;
  Dsp.Init_FrqAbs = kInit;
  const double w = kInit + 300 * kRawStep;
  BuildSet(0, {{w, 4.0f, 'A', 0.25 / (2.0 * w)}});  // member v -> v+1 at w - 0.25 (v + 1)
  Sim.Vib_Stat[0] = TRUE;
  Vib.Temp[0] = 298.0;
  ASSERT_TRUE(VibAllocFree(0, TRUE, 1));
  std::vector<float> out;
  ASSERT_TRUE(Run(0, 3, 0, 600, out));
  ASSERT_EQ(Vib.Seq_Lns[0][0], 2);
  EXPECT_NEAR(out[300 - 16], 4.0 * Vib.Itn[0][0][0], 1e-5);
  EXPECT_NEAR(out[300 - 32], 4.0 * Vib.Itn[0][0][1], 1e-6);
  EXPECT_NEAR(out[300 - 16] + out[300 - 32], 4.0, 1e-5);
  EXPECT_EQ(out[300], 0.0f);
  VibAllocFree(0, FALSE, 1);
  DFree1Dim(&Vib.PopRef[0]);
}

// The high-temperature carbon monoxide list imported from its HITRAN records
// and drawn by the synthesis, as the main plot and the binary spectrum draw
// it: 3000 K, 1 atm of carbon monoxide alone, a path of 0.1 m, natural
// absorbance on a raw axis of 1/1024 cm-1 from 2142 cm-1 (the hot-band lines,
// 0.004 cm-1 apart, are resolved). Each line is drawn over its extent of
// 1 cm-1 to either side, beyond which its wing is below 3e-4 of the peak.
class HotCarbonMonoxide : public HtFixture {
 protected:
  static constexpr short kSet = 4;
  static constexpr double kStep = 1.0 / 1024.0, kFirst = 2142.0;
  static constexpr LONG kPts = 6 * 1024;  // 2142 to 2148 cm-1
  static constexpr double kTemp = 3000.0, kSelf = 1.0, kPath = 0.1;

  void SetUp() override {
    HtFixture::SetUp();
    hooks_ = SimHooks;
    SimHooks.HTTipFunc = HTTipFunc;
    Dsp.Init_FrqAbs = kFirst;
    Dsp.Pts_FSR = 1024;
    for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = kPtsPxl[v] * kStep;
  }
  void TearDown() override {
    HtFixture::TearDown();
    SimHooks = hooks_;
  }

  // The list imported into kSet, every isotopologue taken, and saved and
  // loaded as the program does after an import.
  void Import(const std::vector<ht_ref::HotCoLine> &lines) {
    WriteText(dir.Work() / "co_hot.par", ht_ref::HotCoList(lines));
    box_answer = IDNO;
    ASSERT_TRUE(SimFIAscii2Binary(kSet, L"co_hot.par", L"HITRAN"));
    SaveAndReload(kSet, L"CoHot");
    ASSERT_EQ(Sim.FI_Lines[kSet], (LONG)lines.size());
  }
  // The conditions of the drawing, which the set's file does not hold.
  static void Conditions() {
    ASSERT_FALSE(Sim.HT_MHz_Stat[kSet]);
    Sim.HT_Air_Temp[kSet] = kTemp;
    Sim.HT_Self_Pres[kSet] = kSelf;
    Sim.HT_Air_Pres[kSet] = 0.0;
    Sim.HT_PathLength[kSet] = kPath;
    Sim.HT_Doppler_Stat[kSet] = TRUE;
  }
  // The set drawn over the window into out, against the sum over the lines
  // of `ref` at every point: the largest difference, as a share of the
  // window's peak, and that peak.
  static void Draw(const std::vector<ht_ref::RefLine> &ref, std::vector<float> &out, double *worst, double *peak) {
    Conditions();
    ASSERT_TRUE(Run(kSet, 3, 0, kPts, out));
    *worst = *peak = 0.0;
    for (LONG k = 0; k < kPts; k++) {
      const double want = ht_ref::Absorbance(ref, kFirst + k * kStep);
      *peak = std::max(*peak, want);
      *worst = std::max(*worst, std::fabs(out[(size_t)k] - want));
    }
    *worst /= *peak;
  }

  TempWorkDir dir;

 private:
  SIMHOOKS hooks_{};
};

// Drawn at 3000 K, the list agrees with the sum over all its lines to 1e-3
// of the peak, while its lines below the float's range at 296 K alone add
// more than 1 % of the peak somewhere in the window. Saved and loaded once
// more, the set keeps their strengths whole and draws the same.
TEST_F(HotCarbonMonoxide, DrawnAbsorbanceIsTheSumOverEveryLine) {
  const std::vector<ht_ref::HotCoLine> lines = ht_ref::HotCoLines();
  const std::vector<ht_ref::RefLine> ref = ht_ref::HotCoReference(lines, kTemp, kSelf, kPath);
  Import(lines);
  std::vector<float> imported, loaded;  // drawn after the import, and after one more save and load
  double worst = 0.0, peak = 0.0;
  Draw(ref, imported, &worst, &peak);
  EXPECT_LT(worst, 1e-3);
  double weak = 0.0;
  for (LONG k = 0; k < kPts; k++) weak = std::max(weak, ht_ref::Absorbance(ref, kFirst + k * kStep, true));
  EXPECT_GT(weak, 1e-2 * peak);

  SaveAndReload(kSet, L"CoHotAgain");
  ASSERT_EQ(Sim.FI_Lines[kSet], (LONG)lines.size());
  Draw(ref, loaded, &worst, &peak);
  EXPECT_LT(worst, 1e-3);
  for (LONG k = 0; k < kPts; k++) ASSERT_NEAR(loaded[(size_t)k], imported[(size_t)k], 1e-6 * peak) << k;
}

// The same set in a file of the earlier layout (the current file with its
// layout mark cleared and the block of exact strengths cut off) loads with
// the float strengths that layout holds and is drawn with them: subnormal
// floats for most hot-band lines, 0 for the weakest (a drawing 0.9 % of the
// peak away from that of the exact strengths).
TEST_F(HotCarbonMonoxide, EarlierLayoutDrawsItsFloatStrengths) {
  const std::vector<ht_ref::HotCoLine> lines = ht_ref::HotCoLines();
  Import(lines);
  SimFIFreeVXS(kSet, &Sim, FALSE);
  std::vector<unsigned char> f = ReadAll(dir.Work() / "CoHot.VXS");
  ASSERT_EQ(f[5808], VXS_LAYOUT_CURRENT);
  PutLE<int32_t>(f, 5808, VXS_LAYOUT_OLD);
  f.resize(f.size() - 8 * lines.size());
  WriteAll(dir.Work() / "CoHot.VXS", f);
  wcscpy(Sim.Dsp_TFlnm[kSet], L"CoHot");
  ASSERT_TRUE(SimFIReadVXS(kSet, &Sim, 0, 0));
  ASSERT_EQ(Sim.FI_Lines[kSet], (LONG)lines.size());

  std::vector<ht_ref::HotCoLine> floats = lines;
  for (ht_ref::HotCoLine &l : floats) l.s296 = (double)(float)l.s296;
  std::vector<float> out;
  double worst = 0.0, peak = 0.0;
  Draw(ht_ref::HotCoReference(floats, kTemp, kSelf, kPath), out, &worst, &peak);
  EXPECT_LT(worst, 1e-3);
}

}  // namespace
