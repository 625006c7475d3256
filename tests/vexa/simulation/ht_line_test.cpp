// HITRAN line physics against the textbook line-strength formula and physical
// constants, the partition-sum ratio per isotopologue, fitted lines taken
// from other sets, and lines averaged over pressure and temperature steps,
// whose profiles are checked against libcerf's Voigt profile.
#include "vexa/simulation/ht_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "support/msgbox_recorder.h"
#include "support/record_keeper.h"
#include "support/sim_arrays.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "tests/vexa/simulation/ht_set_builder.h"
#include "vexa/simulation/cerf_reference.h"
#include "vexa/simulation/line_shape.h"
#include "vexa/simulation/tips.h"
#include "vexa/simulation/voigt_func.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr short H = 1;  // the HITRAN set
constexpr short F = 5;  // the fitted set

double RefVoigt(double d, double g, double l) { return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0); }

std::vector<std::wstring> status_texts;
void RecordStatus(int part, const TCHAR *text) {
  status_texts.push_back(std::to_wstring(part) + L"|" + text);
}

// The HITRAN set H holds lines; named "NoName" as a set without a file.
void Lines(short s, const std::vector<HtLine> &lines) { BuildHitranSet(s, lines, L"NoName"); }

class HtLineCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    status_texts.clear();
    ShellGui.StatusText = RecordStatus;
    Lines(H, {kWater});
    Sim.HT_OD_Stat[H] = 0;
    Sim.HT_Trans_Stat[H] = 0;
    Sim.HT_Doppler_Stat[H] = 1;
    Sim.HT_Tip_Stat[H] = 1;
    Sim.HT_PPM_Stat[H] = 0;
    Sim.Dsp_Scalar[H] = 1.0;
    Sim.HT_SelfScalar[H] = 1e10;
    Sim.HT_MolMass[H] = 5.0;
  }
  void TearDown() override {
    TestSimFreeSet(H);
    TestSimFreeSet(F);
    SimHTLineCalcHook = nullptr;
    HTTipFuncSet(H, 1, 296.0, 1, &Sim.HT_Tip_QT[H]);  // clears the set's range-warning memory
  }
  // The records and hooks the tests change, put back after each test.
  RecordKeeper<SIMDEF> sim_{Sim};
  RecordKeeper<LSFDEF> lsf_{Lsf};
  RecordKeeper<DSPDEF> dsp_{Dsp};
  RecordKeeper<SHELLGUIHOOKS> gui_{ShellGui};
  // Mode A at the case's conditions.
  HT2SIMDEF Calc(double temp, double air = 1.0, double self = 0.01, double path = 0.1) {
    BOOL ok = FALSE;
    const HT2SIMDEF r = HtLineAt(H, 0, temp, air, self, path, &ok);
    EXPECT_TRUE(ok);
    return r;
  }
};

// S(T) by the textbook formula with c2 = hc/k, the partition sums given.
double LineStrength(double s296, double nu, double erg, double t, double q296, double qt) {
  const double c2 = 1.0 / 0.695038770005;
  return s296 * q296 / qt * std::exp(-c2 * erg / t) / std::exp(-c2 * erg / 296.0) *
         (1.0 - std::exp(-c2 * nu / t)) / (1.0 - std::exp(-c2 * nu / 296.0));
}

// Q of water's first isotopologue from the tables (174.638 at 296 K to the
// printed digits, 165.03 at the grid temperature 285 K).
double WaterQ(double t) {
  double q = 0.0;
  HTTipFunc(1, t, 1, &q);
  return q;
}

TEST_F(HtLineCalc, WaterLineAt285KelvinAgainstTheLineStrengthFormula) {
  const HT2SIMDEF r = Calc(285.0);
  EXPECT_NEAR(r.SimFrq_DVal, 1499.995, 1e-9);
  EXPECT_NEAR(r.GauWid_DVal, 4.27370e-3, 5e-9);
  EXPECT_NEAR(r.LorWid_DVal, 0.170870, 5e-7);
  EXPECT_NEAR(r.LorWid_DVal, (0.8 * 0.01 + 0.16 * 0.99) * std::pow(296.0 / 285.0, 0.7), 1e-7);
  EXPECT_NEAR(Sim.HT_NoDensity[H], 2.57505e19, 5e13);
  EXPECT_NEAR(WaterQ(296.0), 174.638, 5e-4);
  EXPECT_EQ(WaterQ(285.0), 165.03);
  EXPECT_NEAR(LineStrength(1e-20, 1499.995, 200.0, 285.0, 174.638, 165.03), 1.019420e-20, 5e-27);
  const double st = LineStrength(1e-20, 1499.995, 200.0, 285.0, WaterQ(296.0), 165.03);
  // Integrated absorbance: S(T) times the column N P_self L (cm); the line
  // strength is kept in single precision.
  const double column = 7.3388931384e21 / 285.0 * 0.01 * 10.0;
  EXPECT_NEAR(r.SimItn_DVal, st * column * (double)(float)1e-20 / 1e-20, 1e-12 * r.SimItn_DVal);
  EXPECT_NEAR(r.SimItn_DVal, 0.0262506, 5e-8);
  // Results stay in the line arrays too.
  EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[H][0], (float)r.LorWid_DVal);
  EXPECT_EQ(Sim.FI_Sim_HTFrq[H][0], r.SimFrq_DVal);
  EXPECT_EQ(Sim.LS_Gau_FWHM[H], r.GauWid_DVal);
  EXPECT_DOUBLE_EQ(Sim.HT_MolMass[H], 18.010565);
  // The peak of the unit-area Voigt profile on its centre.
  EXPECT_NEAR(r.SimItn_DVal * RefVoigt(0.0, r.GauWid_DVal, r.LorWid_DVal), 0.0977591, 5e-7);
}

TEST_F(HtLineCalc, TheSameLineInMegahertz) {
  const double u = 29979.2458;
  HtLine d = kWater;
  d.nu *= u;
  d.erg *= u;
  d.air *= (float)u;
  d.self *= (float)u;
  d.delta *= (float)u;
  Lines(H, {d});
  Sim.HT_MHz_Stat[H] = 1;
  const HT2SIMDEF r = Calc(285.0);
  EXPECT_NEAR(r.SimFrq_DVal / u, 1499.995, 1e-9);
  EXPECT_NEAR(r.LorWid_DVal / u, 0.170870, 5e-7);
  EXPECT_NEAR(r.GauWid_DVal / u, 4.27370e-3, 5e-9);
  // 786.973 with the printed Q(296 K) 174.638; the table's value is 1.2e-6 above.
  EXPECT_NEAR(r.SimItn_DVal, 786.973 * WaterQ(296.0) / 174.638, 5e-4);
  const double a = r.SimItn_DVal;
  // Optical density and the display scalar scale the absorbance, not a transmission.
  Sim.HT_OD_Stat[H] = 1;
  Sim.Dsp_Scalar[H] = 2.0;
  EXPECT_NEAR(Calc(285.0).SimItn_DVal, a * 2.0 * 0.434294481903, 1e-12);
  Sim.HT_Trans_Stat[H] = 1;
  EXPECT_NEAR(Calc(285.0).SimItn_DVal, a, 1e-12);
}

// A line from the ground level still follows T through stimulated emission
// and the partition sum; only a negative (unknown) energy keeps its strength.
TEST_F(HtLineCalc, TemperatureFactorForGroundLevelAndUnknownEnergies) {
  const double s = (double)(float)1e-20, column = 7.3388931384e21 / 285.0 * 0.01 * 10.0;
  Sim.FI_HamErg_Vector[H][0][0] = 0.0;
  const double factor = Calc(285.0).SimItn_DVal / (s * column);
  EXPECT_NEAR(factor, LineStrength(1.0, 1499.995, 0.0, 285.0, WaterQ(296.0), 165.03), 1e-12);
  EXPECT_NEAR(factor * 174.638 / WaterQ(296.0), 1.058397, 5e-7);
  Sim.FI_HamErg_Vector[H][0][0] = -1.0;
  EXPECT_NEAR(Calc(285.0).SimItn_DVal, s * column, 1e-15);
  // At 296 K (and at 0, taken as 296) the factor is exactly 1 and no sum is looked up.
  Sim.FI_HamErg_Vector[H][0][0] = 200.0;
  Sim.HT_Tip_QT[H] = -5.0;
  const double n296 = 7.3388931384e21 / 296.0;
  EXPECT_DOUBLE_EQ(Calc(296.0).SimItn_DVal, s * n296 * 0.01 * 0.1 * 100.0);
  EXPECT_DOUBLE_EQ(Calc(0.0).SimItn_DVal, s * n296 * 0.01 * 0.1 * 100.0);
  EXPECT_EQ(Sim.HT_Tip_QT[H], -5.0);
}

TEST_F(HtLineCalc, OutsideTheTipsRangeTheRatioIsOneButBoltzmannStays) {
  MsgBoxRecorder boxes;
  const double st = LineStrength(1e-20, 1499.995, 200.0, 3500.0, 1.0, 1.0);
  EXPECT_NEAR(Calc(3500.0).SimItn_DVal, st * (7.3388931384e21 / 3500.0) * 0.1, 1e-6 * st * 2.1e18);
  Calc(3500.0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // once for the set and temperature
  EXPECT_EQ(boxes.Boxes()[0].text.substr(0, 18), L"HITRAN [H2O] TIPS\n");
  EXPECT_TRUE(Sim.HT_Tip_Stat[H]);
}

// Doppler FWHM nu sqrt(8 k T ln2 / (m c^2)). The program's coefficient
// 7.16234729e-07 is that of the 1986 constants (k 1.380658e-23 J/K, atomic
// mass unit 1.6605402e-27 kg); today's values give 2.9e-6 less.
TEST_F(HtLineCalc, DopplerWidthOfCarbonMonoxide) {
  const double k = 1.380658e-23, amu = 1.6605402e-27, c = 299792458.0;
  Lines(H, {{2143.2712, 1e-20f, 0.1f, 0.1f, 0.7f, 0.0f, 0.0, 51}});
  const HT2SIMDEF r = Calc(296.0, 0.0, 0.01);
  const double ref = 2143.2712 * std::sqrt(8.0 * k * 296.0 * kLn2 / (27.994915 * amu * c * c));
  EXPECT_NEAR(ref, 4.99159e-3, 5e-9);
  EXPECT_NEAR(r.GauWid_DVal, ref, 1e-10);  // a coefficient of eight digits
  const double si = 2143.2712 * std::sqrt(8.0 * 1.380649e-23 * 296.0 * kLn2 / (27.994915 * 1.66053906660e-27 * c * c));
  EXPECT_NEAR(r.GauWid_DVal / si, 1.0, 3e-6);
  // With the partition sums off the set's own mass gives the width.
  Sim.HT_Tip_Stat[H] = 0;
  Sim.HT_MolMass[H] = 27.994915 / 4.0;
  EXPECT_NEAR(Calc(296.0, 0.0, 0.01).GauWid_DVal, 2.0 * ref, 2e-10);
  Sim.HT_Doppler_Stat[H] = 0;
  EXPECT_EQ(Calc(296.0, 0.0, 0.01).GauWid_DVal, 0.0);
}

TEST_F(HtLineCalc, IsotopologueCodesAndMissingSums) {
  Sim.HT_Mol_Lbl[H][0] = 16;
  Calc(285.0);
  EXPECT_DOUBLE_EQ(Sim.HT_MolMass[H], Sim.HT_Tip_IsoMass[0][5]);
  Sim.HT_Mol_Lbl[H][0] = 17;  // water has six isotopologues
  const HT2SIMDEF r = Calc(285.0);
  EXPECT_EQ(r.GauWid_DVal, 0.0);
  ASSERT_FALSE(status_texts.empty());
  EXPECT_EQ(status_texts.back(),
            L"3|[B] SIM [NoName] - INVALID ISOTOPE: LN=[0] MOL NUM=[1] ISO=[7] - DOPPLER WIDTH ZERO");
  // Nitric acid: the tables hold isotopologue 1 only. Its second
  // isotopologue's lines get no ratio, the set keeps its sums, and the
  // missing sum is reported once until the next drawing pass.
  Lines(H, {{1700.0, 1e-20f, 0.1f, 0.2f, 0.7f, 0.0f, 300.0, 121}, {1700.0, 1e-20f, 0.1f, 0.2f, 0.7f, 0.0f, 300.0, 122}});
  EXPECT_EQ(Sim.HT_Tip_QTRef[H][1], 0.0);
  status_texts.clear();
  HT2SIMDEF a{}, b{};
  for (HT2SIMDEF *p : {&a, &b}) {
    p->HT_Set = H;
    p->HT_Ln = p == &a ? 0 : 1;
    p->AirPres_DVal = 1.0;
    p->SelfPres_DVal = 0.01;
    p->AirTemp_DVal = 250.0;
    p->PathLength = 0.1;
  }
  ASSERT_TRUE(SimHTLineCalc(TRUE, &b));
  ASSERT_TRUE(SimHTLineCalc(TRUE, &a));
  ASSERT_TRUE(SimHTLineCalc(TRUE, &b));
  EXPECT_TRUE(Sim.HT_Tip_Stat[H]);
  double q296 = 0, q250 = 0;
  HTTipFunc(12, 296.0, 1, &q296);
  HTTipFunc(12, 250.0, 1, &q250);
  EXPECT_NEAR(a.SimItn_DVal / b.SimItn_DVal, q296 / q250, 1e-12);
  ASSERT_EQ(status_texts.size(), 1u);
  EXPECT_EQ(status_texts[0],
            L"3|[B] SIM [NoName] - TIP FUNCTION INVALID | NOT FOUND: LN=[1] MOL NUM=[12] ISO=[2] - NO QT RATIO");
  HTPASSDEF pass;
  HTPassInit(H, 1.0, 0.01, 250.0, 0.1, TRUE, &pass);
  HTLINEDEF ln;
  HTLinePhysics(&pass, 1, 1700.0, &ln);
  EXPECT_EQ(status_texts.size(), 2u);
}

TEST_F(HtLineCalc, PureAbsorberAndMissingSelfWidths) {
  // Self pressure at or above the air pressure: self broadening only; the
  // shift still takes the entered air pressure.
  HT2SIMDEF r = Calc(285.0, 0.01, 0.02);
  EXPECT_NEAR(r.LorWid_DVal, 0.8 * std::pow(296.0 / 285.0, 0.7) * 0.02, 1e-7);
  EXPECT_NEAR(r.SimFrq_DVal, 1500.0 - 0.005 * 0.01, 1e-9);
  // A zero self coefficient: SELFx times the air one, at 296 K without air.
  Sim.HT_Self_Gamma[H][0] = 0.0f;
  Sim.HT_SelfScalar[H] = 3.0;
  r = Calc(285.0, 0.0, 0.02);
  EXPECT_NEAR(r.LorWid_DVal, 3.0 * 0.16 * 0.02, 1e-7);
  r = Calc(285.0, 1.0, 0.02);
  const double ga = 0.16 * std::pow(296.0 / 285.0, 0.7);
  EXPECT_NEAR(r.LorWid_DVal, 3.0 * ga * 0.02 + ga * 0.98, 1e-7);
}

// The fitted set F: line 0 from HITRAN line 0 of H, line 1 a sideband of
// line 0, line 2 added by hand (no source).
class HtFitted : public HtLineCalc {
 protected:
  void SetUp() override {
    HtLineCalc::SetUp();
    Lines(F, {{1000.0, 0.5f, 0, 0, 0, 0, 0.0, 0}, {1001.0, 0.5f, 0, 0, 0, 0, 0.0, 0}, {1002.0, 0.5f, 0, 0, 0, 0, 0.0, 0}});
    Sim.HT_Global_Stat[F] = FALSE;
    Sim.HT_Air_Pres[H] = 1.0;
    Sim.HT_Self_Pres[H] = 0.01;
    Sim.HT_Air_Temp[H] = 285.0;
    Sim.HT_PathLength[H] = 0.1;
    Lsf.UpdHT_EOM_CtrFrq[F] = 1400.0;
    Lsf.UpdHT_EOM_ItnScl[F] = 0.25f;
    Dsp.Frq_Stp[3] = 0.002;
    Sim.LS_NumLWs_Stat[F] = 0;
    Sim.LS_FrqLWs[F] = 1.0f;
  }
  HT2SIMDEF Rec(LONG k, short src, LONG src_ln) {
    HT2SIMDEF r{};
    r.Sim_Set = F;
    r.Sim_Ln = k;
    r.HT_Set = src;
    r.HT_Ln = src_ln;
    r.Win_View = 3;
    return r;
  }
};

TEST_F(HtFitted, LinesFromTheirSourcesAndSidebands) {
  HT2SIMDEF r = Rec(0, H, 0);
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  EXPECT_NEAR(Sim.FI_Sim_Erg[F][0], 1499.995, 1e-9);
  EXPECT_NEAR(Sim.FI_Sim_Itn[F][0], 0.0262506, 5e-8);
  EXPECT_NEAR(Sim.FI_Lor_FWHM[F][0], 0.170870, 5e-7);
  EXPECT_EQ(Sim.FI_Gau_FWHM[F][0], Sim.FI_Gau_FWHM[H][0]);
  // The mixing ratio of a ppm set.
  Sim.HT_PPM_Stat[H] = 1;
  Sim.HT_Pres_PPM[H] = 20000.0;
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  EXPECT_NEAR(Sim.FI_Sim_Itn[F][0], 2.0 * 0.0262506, 1e-7);
  Sim.HT_PPM_Stat[H] = 0;
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  // A sideband of line 0: half its widths, mirrored about the carrier.
  r = Rec(1, F, 0);
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  EXPECT_NEAR(Sim.FI_Sim_Erg[F][1], 1400.0 + (1400.0 - 1499.995) / 2.0, 1e-9);
  EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[F][1], Sim.FI_Lor_FWHM[F][0] / 2.0f);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[F][1], Sim.FI_Sim_Itn[F][0] * 0.25f);
  // A line without source keeps its values.
  r = Rec(2, F, -1);
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  EXPECT_EQ(Sim.FI_Sim_Erg[F][2], 1002.0);
  // A source line that is not there.
  MsgBoxRecorder boxes;
  r = Rec(0, H, 4);
  EXPECT_FALSE(SimHTLineCalc(FALSE, &r));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"SimHTLineCalc()\n\n[B] SIM [NoName] - LINE [4] NOT FOUND\n\nABORTING");
}

// One averaging step without offsets is mode A at the source's conditions,
// and the halves hold its unit-area Voigt profile.
TEST_F(HtFitted, OneZeroStepEqualsTheSingleLine) {
  Sim.FI_LS_MtnAve_Stat[F] = 1;
  Sim.FI_LS_MtnAve_Tot[F] = 1;
  Sim.FI_LS_MtnAve_AirPresStp[F][0] = 0.0;
  Sim.FI_LS_MtnAve_AirTempStp[F][0] = 0.0;
  HT2SIMDEF r = Rec(0, H, 0);
  r.LnShp_Stat = TRUE;
  r.FrqCorr_DVal = 0.0007;
  LINESHAPEBUF buf{};
  ASSERT_TRUE(SimHTLineCalcBuf(FALSE, &r, &buf));
  EXPECT_NEAR(r.SimFrq_DVal, 1499.995, 1e-9);
  EXPECT_NEAR(r.SimItn_DVal, 0.0262506, 5e-8);
  EXPECT_NEAR(r.LorWid_DVal, 0.170870, 5e-7);
  EXPECT_NEAR(r.GauWid_DVal, 4.27370e-3, 5e-9);
  ASSERT_EQ(buf.FPts, 500);  // 1.0 / 0.002
  const double g = r.GauWid_DVal, l = r.LorWid_DVal;
  for (LONG q : {0L, 1L, 37L, 499L}) {
    EXPECT_NEAR(buf.Lo[q], RefVoigt(0.0007 + q * 0.002, g, l), 1e-9) << q;
    if (q > 0) {
      EXPECT_NEAR(buf.Hi[q], RefVoigt(q * 0.002 - 0.0007, g, l), 1e-9) << q;
    }
  }
  EXPECT_EQ(r.Peak_DVal, buf.Lo[0]);
  EXPECT_EQ(Sim.LS_Lor_FWHM[F], (double)Sim.FI_Lor_FWHM[F][0]);
  // The one value at an offset.
  r = Rec(0, H, 0);
  r.SFrq_Stat = TRUE;
  r.SFrq_DVal = 0.05;
  ASSERT_TRUE(SimHTLineCalcBuf(FALSE, &r, &buf));
  EXPECT_NEAR(buf.Hi[0], RefVoigt(0.05, g, l), 1e-9);
  DFree1Dim(&buf.Lo);
  DFree1Dim(&buf.Hi);
}

// Two steps average two lines: widths and centres as means, the path split
// between them, the profile the mean of the two profiles.
TEST_F(HtFitted, TwoStepsAverageTheirLines) {
  Sim.FI_LS_MtnAve_Stat[F] = 1;
  Sim.FI_LS_MtnAve_Tot[F] = 2;
  Sim.FI_LS_MtnAve_AirPresStp[F][0] = -76.0;
  Sim.FI_LS_MtnAve_AirPresStp[F][1] = 76.0;
  Sim.FI_LS_MtnAve_AirTempStp[F][0] = -10.0;
  Sim.FI_LS_MtnAve_AirTempStp[F][1] = 10.0;
  HT2SIMDEF single[2];
  for (int j = 0; j < 2; j++) {
    single[j] = Calc(285.0 + (j ? 10.0 : -10.0), 1.0 + (j ? 0.1 : -0.1), 0.01 * (1.0 + (j ? 0.1 : -0.1)), 0.05);
  }
  HT2SIMDEF r = Rec(0, H, 0);
  r.LnShp_Stat = TRUE;
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  EXPECT_NEAR(r.SimItn_DVal, single[0].SimItn_DVal + single[1].SimItn_DVal, 1e-12);
  EXPECT_NEAR(r.LorWid_DVal, (single[0].LorWid_DVal + single[1].LorWid_DVal) / 2.0, 1e-12);
  EXPECT_NEAR(r.SimFrq_DVal, (single[0].SimFrq_DVal + single[1].SimFrq_DVal) / 2.0, 1e-12);
  for (LONG q : {0L, 20L, 300L}) {
    const double d = q * 0.002;
    const double mean = (RefVoigt(d, single[0].GauWid_DVal, single[0].LorWid_DVal) +
                         RefVoigt(d, single[1].GauWid_DVal, single[1].LorWid_DVal)) / 2.0;
    EXPECT_NEAR(Sim.LS_Lo_DAry[F][3][q], mean, 1e-9) << q;
  }
  EXPECT_EQ(Sim.LS_FPts[F][3], 500);
}

// A width of zero is the Gaussian or Lorentzian limit, not a division by it.
TEST_F(HtFitted, ZeroWidthsGiveTheLimitsOfTheProfile) {
  Sim.FI_LS_MtnAve_Stat[F] = 1;
  Sim.FI_LS_MtnAve_Tot[F] = 1;
  Sim.HT_Doppler_Stat[H] = 0;  // G = 0: a Lorentzian
  HT2SIMDEF r = Rec(0, H, 0);
  r.LnShp_Stat = TRUE;
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  const double l = r.LorWid_DVal;
  EXPECT_NEAR(Sim.LS_Lo_DAry[F][3][10], (l / (2.0 * M_PI)) / (0.02 * 0.02 + l * l / 4.0), 1e-9);
  // A line without source and without Lorentzian width: a Gaussian.
  Sim.FI_Gau_FWHM[F][2] = 0.01f;
  Sim.FI_Lor_FWHM[F][2] = 0.0f;
  r = Rec(2, F, -1);
  r.LnShp_Stat = TRUE;
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));
  const double g = 0.01f;
  EXPECT_NEAR(Sim.LS_Lo_DAry[F][3][3], std::sqrt(4.0 * kLn2 / M_PI) / g * std::exp(-4.0 * kLn2 * 36e-6 / (g * g)),
              1e-9);
  EXPECT_TRUE(std::isfinite(r.Area_DVal));
  EXPECT_NEAR(r.Area_DVal, 1.0, 1e-3);
}

TEST_F(HtFitted, RefusalsOfTheAveragedLine) {
  MsgBoxRecorder boxes;
  Sim.FI_LS_MtnAve_Stat[F] = 1;
  Sim.FI_LS_MtnAve_Tot[F] = 1;
  // A constant mixing ratio needs the source's air pressure.
  Sim.HT_Air_Pres[H] = 0.0;
  HT2SIMDEF r = Rec(0, H, 0);
  r.LnShp_Stat = TRUE;
  EXPECT_FALSE(SimHTLineCalc(FALSE, &r));
  r.LnShp_Stat = FALSE;
  r.SFrq_Stat = TRUE;
  EXPECT_FALSE(SimHTLineCalc(FALSE, &r));  // the single-value form says nothing
  Sim.HT_PPM_Stat[H] = 1;
  EXPECT_TRUE(SimHTLineCalc(FALSE, &r));
  Sim.HT_PPM_Stat[H] = 0;
  Sim.HT_Air_Pres[H] = 1.0;
  // A view without step.
  Dsp.Frq_Stp[3] = 0.0;
  r = Rec(0, H, 0);
  r.LnShp_Stat = TRUE;
  EXPECT_FALSE(SimHTLineCalc(FALSE, &r));
  Dsp.Frq_Stp[3] = 0.002;
  Sim.FI_LS_MtnAve_Tot[F] = 0;
  EXPECT_FALSE(SimHTLineCalc(FALSE, &r));
  const auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].text,
            L"[B] SIM [NoName]\n\nAIR PRESSURE ZERO: NO MIXING RATIO FOR THE AVERAGING STEPS\n\nSET AIR PRESSURE OR "
            L"PPM\n\nABORTING");
  EXPECT_EQ(b[1].text, L"SimHTLineCalc()\n\nFRQ STEP SIZE IN VIEW [3] IS ZERO\n\nABORTING");
  EXPECT_EQ(b[2].text, L"[F] SIM [NoName]\n\nAVERAGING STEPS OUTSIDE [1] TO [10]\n\nABORTING");
}

}  // namespace

namespace {

// The Voigt fit's line function on an averaged set of one zero step: the
// line of its HITRAN source at the source's conditions, point by point
// (moving centre) and as precomputed rows (fixed centres).
TEST_F(HtFitted, FitModelOfAnAveragedLineIsTheSourceLine) {
  SimHTLineCalcHook = SimHTLineCalcBuf;
  Sim.FI_LS_MtnAve_Stat[F] = 1;
  Sim.FI_LS_MtnAve_Tot[F] = 1;
  Sim.FI_LS_MtnAve_AirPresStp[F][0] = Sim.FI_LS_MtnAve_AirTempStp[F][0] = 0.0;
  short src_set[3] = {H, F, F};
  LONG src_ln[3] = {0, 0, -1};
  Lsf.UpdHT_Sim_Idx[F] = src_set;
  Lsf.UpdHT_Lin_Idx[F] = src_ln;
  const HT2SIMDEF a = Calc(285.0);
  HT2SIMDEF r = Rec(0, H, 0);
  ASSERT_TRUE(SimHTLineCalc(FALSE, &r));  // the fitted line now sits at the source's centre
  Sim.LS_Gau_FWHM[F] = a.GauWid_DVal;
  Sim.LS_Lor_FWHM[F] = a.LorWid_DVal;
  Lsf.Nrm_Stat[F] = 1;
  Lsf.CtrFrq_Stat[F] = 1;
  double prm[5] = {2.0, 1499.99, 0.0, 0.0, 0.0};
  for (double v : {1499.99, 1499.95, 1500.2})
    EXPECT_NEAR(VoigtFuncCalc(F, 0, 0, nullptr, prm, v), 2.0 * RefVoigt(v - 1499.99, a.GauWid_DVal, a.LorWid_DVal),
                1e-9);
  // Fixed centres: rows of the unit-area profile on the raw points.
  Lsf.CtrFrq_Stat[F] = 0;
  Lsf.CtrFrq_Shift[F] = 0.0f;
  Dsp.Init_FrqAbs = 1499.8;
  Dsp.Pts_Pxl[3] = 1.0;
  Lsf.Idx_Beg[F] = Lsf.Idx_End[F] = 0;
  Lsf.Fit_Beg[0] = 10;
  Lsf.Fit_USz = 150;
  std::vector<double> row(152, 0.0);
  double *rows[1] = {row.data()};
  ASSERT_TRUE(VoigtFuncInit(F, rows, prm));
  for (LONG k : {0L, 40L, 97L, 98L, 149L}) {
    const double x = 1499.8 + (10 + k) * 0.002;
    EXPECT_NEAR(row[k], RefVoigt(x - a.SimFrq_DVal, a.GauWid_DVal, a.LorWid_DVal), 1e-8) << k;
  }
}

}  // namespace
