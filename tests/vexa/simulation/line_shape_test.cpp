// Line-shape templates and normalised profiles on the view grids: the width
// rules, extents, the skip of unchanged builds, failures and what the next
// call does after them, the profile kinds with their normalisation, and the
// sum of a profile into an array near its ends.
#include "vexa/simulation/line_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/cerf_reference.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;

std::vector<std::wstring> boxes;
int CaptureBox(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  boxes.push_back(std::wstring(caption) + L"|" + text);
  return IDOK;
}

// Unit-area Voigt profile from libcerf, for FWHMs g and l.
double RefVoigt(double d, double g, double l) {
  return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0);
}

short Round16(double x) { return (short)(long)(x + 0.5); }

class LineShape : public ::testing::Test {
 protected:
  static constexpr short S = 1;
  double steps[4] = {4.0, 1.0, 0.5, 0.25};

  void SetUp() override {
    for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = steps[v];
    Sim.LS_NumLWs_Stat[S] = TRUE;
    Sim.LS_NumLWs[S] = 20;
    Sim.LS_FrqLWs[S] = 1.0f;
    Sim.LS_Func_Sel[S] = 0;
    Sim.FI_LS_MtnAve_Stat[S] = FALSE;
    boxes.clear();
    SetMessageBoxHandler(CaptureBox);
  }
  void TearDown() override {
    for (int v = 0; v < 4; v++) {
      SFree1Dim(&Sim.LS_SAry[S][v]);
      DFree1Dim(&Sim.LS_Lo_DAry[S][v]);
      DFree1Dim(&Sim.LS_Hi_DAry[S][v]);
      Sim.LS_SAry_1DSz_Old[S][v] = Sim.LS_LoHi_DAry_1DSz_Old[S][v] = 0;
      Sim.LS_SPts[S][v] = Sim.LS_FPts[S][v] = 0;
      Sim.LS_SearchPts[S][v] = Sim.LS_SearchPts_Old[S][v] = 0;
      Sim.LS_Frq_Stp[S][v] = 0.0;
      Dsp.Frq_Stp[v] = 0.0;
    }
    SimHTLineCalcHook = nullptr;
    TypedArraySetFailLimit(0);
    SetMessageBoxHandler(nullptr);
  }
  HT2SIMDEF Record(short view, double gau, double lor, double ctr, double corr) {
    HT2SIMDEF r{};
    r.Sim_Set = S;
    r.Win_View = view;
    r.GauWid_DVal = gau;
    r.LorWid_DVal = lor;
    r.FrqCtr_DVal = ctr;
    r.FrqCorr_DVal = corr;
    r.LnShp_Stat = TRUE;
    return r;
  }
  BOOL DNrm(HT2SIMDEF *r) {
    return SimLineShapeDNrm(r, &Sim.LS_Lo_DAry[S][r->Win_View], &Sim.LS_Hi_DAry[S][r->Win_View]);
  }
};

TEST_F(LineShape, TemplateWidthRules) {
  struct Case {
    const char *what;
    double g, l;
  } cases[] = {
      {"pure Gaussian, G/1000 > L", 1.0, 0.0005},
      {"Voigt, G/1000 < L", 1.0, 0.002},
      {"Voigt, equal widths", 0.6, 0.6},
      {"pure Lorentzian, L/1000 > G", 0.0005, 1.0},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(SimLineShapeTemplate(S, c.g, c.l, TRUE)) << c.what;
    const double w = c.l > c.g ? c.l : c.g;
    for (int v = 0; v < 4; v++) {
      LONG n = (LONG)(w * 20 / steps[v] + 0.5);
      ASSERT_EQ(Sim.LS_SPts[S][v], n) << c.what << " view " << v;
      EXPECT_GE(Sim.LS_SearchPts[S][v], n);
      for (LONG k = 0; k < n; k++) {
        double d = k * steps[v], want;
        if (c.g / 1000.0 > c.l)
          want = 32767.0 * std::exp(-4.0 * kLn2 * d * d / (c.g * c.g));
        else if (c.l / 1000.0 > c.g)
          want = 32767.0 / (1.0 + 4.0 * d * d / (c.l * c.l));
        else
          want = 32767.0 * RefVoigt(d, c.g, c.l) / RefVoigt(0.0, c.g, c.l);
        EXPECT_NEAR(Sim.LS_SAry[S][v][k], want, 1.0) << c.what << " view " << v << " k " << k;
      }
    }
    EXPECT_EQ(Sim.LS_SAry[S][3][0], 32767);
    EXPECT_EQ(Sim.LS_AreaPeak_FVal[S][1], 1.0f);
  }
  // The Gaussian template's area: G sqrt(pi / (4 ln 2)) for a peak of 1.
  ASSERT_TRUE(SimLineShapeTemplate(S, 1.0, 0.0, TRUE));
  EXPECT_NEAR(Sim.LS_AreaPeak_FVal[S][0], std::sqrt(kPi / (4.0 * kLn2)), 1e-4);
  // The Gaussian rule decides exactly: a Voigt with L = G/1000 is no Gaussian.
  ASSERT_TRUE(SimLineShapeTemplate(S, 1.0, 0.001, TRUE));
  double v1 = RefVoigt(1.0, 1.0, 0.001) / RefVoigt(0.0, 1.0, 0.001);
  EXPECT_EQ(Sim.LS_SAry[S][3][4], Round16(32767.0 * v1));
}

TEST_F(LineShape, SpikeReplacesWideWings) {
  Sim.LS_NumLWs_Stat[S] = FALSE;  // extent 1.0: 4 points at step 0.25
  ASSERT_TRUE(SimLineShapeTemplate(S, 1.0, 1.0, FALSE));
  EXPECT_GT(Sim.LS_SAry[S][3][3], 0);
  ASSERT_TRUE(SimLineShapeTemplate(S, 0.0, 0.0, FALSE));
  ASSERT_EQ(Sim.LS_SPts[S][3], 4);
  EXPECT_EQ(Sim.LS_SAry[S][3][0], 32767);
  for (int k = 1; k < 4; k++) EXPECT_EQ(Sim.LS_SAry[S][3][k], 0) << k;
  EXPECT_FLOAT_EQ(Sim.LS_AreaPeak_FVal[S][0], 0.25f);
}

TEST_F(LineShape, ExtentAsFrequency) {
  Sim.LS_NumLWs_Stat[S] = FALSE;
  Sim.LS_FrqLWs[S] = 1.0f;
  ASSERT_TRUE(SimLineShapeTemplate(S, 0.1, 0.0, TRUE));
  EXPECT_EQ(Sim.LS_SPts[S][3], 4);  // trunc(1.0 / 0.25 + 0.5)
  EXPECT_EQ(Sim.LS_SPts[S][0], 1);  // trunc(0.25 + 0.5), at least 1
  HT2SIMDEF r = Record(3, 0.1, 0.0, 0.0, 0.0);
  ASSERT_TRUE(DNrm(&r));
  EXPECT_EQ(Sim.LS_FPts[S][3], 100);  // a normalised profile takes at least 100
  EXPECT_EQ(Sim.LS_SearchPts[S][3], 100);
}

TEST_F(LineShape, UnchangedBuildIsSkipped) {
  ASSERT_TRUE(SimLineShapeTemplate(S, 1.0, 0.5, FALSE));
  const short built = Sim.LS_SAry[S][3][2];
  Sim.LS_SAry[S][3][2] = -7;  // marks the template: a skipped build leaves it
  EXPECT_TRUE(SimLineShapeTemplate(S, 1.0, 0.5, FALSE));
  EXPECT_EQ(Sim.LS_SAry[S][3][2], -7);
  EXPECT_TRUE(SimLineShapeTemplate(S, 1.0, 0.5, TRUE));  // forced
  EXPECT_EQ(Sim.LS_SAry[S][3][2], built);

  struct Change {
    const char *what;
    void (*apply)();
  } changes[] = {
      {"number of line widths", [] { Sim.LS_NumLWs[S] = 21; }},
      {"view step", [] { Dsp.Frq_Stp[1] = 1.5; }},
      // The extent frequency is unchanged (1.0): only the mode decides.
      {"extent mode", [] { Sim.LS_NumLWs_Stat[S] = FALSE; }},
      {"extent frequency", [] { Sim.LS_FrqLWs[S] = 2.0f; }},
  };
  for (const Change &c : changes) {
    c.apply();
    Sim.LS_SAry[S][3][2] = -7;
    EXPECT_TRUE(SimLineShapeTemplate(S, 1.0, 0.5, FALSE));
    EXPECT_EQ(Sim.LS_SAry[S][3][2], built) << c.what;
  }
}

TEST_F(LineShape, ZeroStepFailsAndNextCallRebuilds) {
  ASSERT_TRUE(SimLineShapeTemplate(S, 1.0, 0.0, FALSE));
  Dsp.Frq_Stp[2] = 0.0;
  EXPECT_FALSE(SimLineShapeTemplate(S, 2.0, 0.0, FALSE));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"Warning|SimLineShapeTemplate()\n\nFRQ STEP SIZE IN VIEW [2] IS ZERO\n\nABORTING");
  EXPECT_EQ(Sim.LS_SPts[S][0], 10);  // views 0 and 1 are already rebuilt for G = 2
  EXPECT_EQ(Sim.LS_SPts[S][1], 40);
  EXPECT_EQ(Sim.LS_SPts[S][3], 80);  // view 3 still holds the G = 1 template

  // The same widths again, with the step back: the failed build must be redone.
  Dsp.Frq_Stp[2] = 0.5;
  EXPECT_TRUE(SimLineShapeTemplate(S, 2.0, 0.0, FALSE));
  EXPECT_EQ(Sim.LS_SPts[S][2], 80);
  EXPECT_EQ(Sim.LS_SPts[S][3], 160);
  EXPECT_EQ(Sim.LS_SAry[S][3][8], Round16(32767.0 * std::exp(-4.0 * kLn2 * 4.0 / 4.0)));
}

TEST_F(LineShape, AllocationFailureIsReportedAndRetried) {
  ASSERT_TRUE(SimLineShapeTemplate(S, 0.1, 0.0, FALSE));
  TypedArraySetFailLimit(1000);  // 500 shorts and more fail
  EXPECT_FALSE(SimLineShapeTemplate(S, 10.0, 0.0, FALSE));  // view 2 wants 400, view 3 800
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"Error|SimLineShapeTemplate()/Sim.LS_SAry\n\nCORE ALLOCATION ERROR");
  EXPECT_EQ(Sim.LS_Frq_Stp[S][3], 0.0);
  TypedArraySetFailLimit(0);
  EXPECT_TRUE(SimLineShapeTemplate(S, 10.0, 0.0, FALSE));
  EXPECT_EQ(Sim.LS_SPts[S][3], 800);

  HT2SIMDEF r = Record(3, 100.0, 0.0, 0.0, 0.0);  // 8000 doubles
  TypedArraySetFailLimit(1000);
  boxes.clear();
  EXPECT_FALSE(DNrm(&r));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"Error|SimLineShapeDNrm()/Sim.LS_Lo_FAry/Sim.LS_Hi_FAry\n\nCORE ALLOCATION ERROR");
}

TEST_F(LineShape, NormalisedVoigtHonoursCorrection) {
  const double g = 1.0, l = 0.5, c = 0.1, st = 0.25;
  HT2SIMDEF r = Record(3, g, l, 1234.5, c);
  ASSERT_TRUE(DNrm(&r));
  const double *lo = Sim.LS_Lo_DAry[S][3], *hi = Sim.LS_Hi_DAry[S][3];
  ASSERT_EQ(Sim.LS_FPts[S][3], 100);  // 20 widths are 80 points, at least 100
  for (int k : {0, 1, 2, 5, 40, 99}) {
    EXPECT_NEAR(lo[k], RefVoigt(c + k * st, g, l), 1e-12) << k;
    if (k > 0) {
      EXPECT_NEAR(hi[k], RefVoigt(k * st - c, g, l), 1e-12) << k;
    }
  }
  EXPECT_EQ(r.Peak_DVal, lo[0]);
  // The area of the sampled extent (+-99.5 steps): the Lorentzian tails beyond
  // it carry (2/pi)(L/2)/X of the unit area.
  EXPECT_NEAR(r.Area_DVal, 1.0 - (2.0 / kPi) * (l / 2.0) / 24.875, 1e-4);
}

TEST_F(LineShape, NormalisedSimpleProfilesHaveUnitArea) {
  struct Case {
    const char *what;
    double g, l, area, tol, peak;
  } cases[] = {
      {"Gaussian", 1.0, 0.0, 1.0, 1e-9, 2.0 * std::sqrt(kLn2 / kPi)},
      // 100 points: the sum covers +-99.5 steps, with the Lorentzian area
      // 2/pi atan(2 X / L) inside.
      {"Lorentzian", 0.0, 1.0, (2.0 / kPi) * std::atan(2.0 * 24.875), 1e-4, 2.0 / kPi},
      {"both zero: spike", 0.0, 0.0, 1.0, 1e-15, 4.0},
  };
  for (const Case &c : cases) {
    if (Sim.LS_Lo_DAry[S][3] != nullptr)  // what an earlier line left behind
      for (int k = 0; k < 100; k++) Sim.LS_Lo_DAry[S][3][k] = Sim.LS_Hi_DAry[S][3][k] = 7.0;
    HT2SIMDEF r = Record(3, c.g, c.l, 0.0, 0.0);
    ASSERT_TRUE(DNrm(&r)) << c.what;
    EXPECT_NEAR(r.Area_DVal, c.area, c.tol) << c.what;
    EXPECT_NEAR(r.Peak_DVal, c.peak, 1e-12) << c.what;
    EXPECT_EQ(Sim.LS_Lo_DAry[S][3][1], Sim.LS_Hi_DAry[S][3][1]) << c.what;  // a line on its column: symmetric
  }
}

TEST_F(LineShape, FullLorentzianAndVanVleckWeisskopf) {
  const double l = 1.0, nu0 = 10.0, c = 0.1, st = 0.25, l2 = 0.25, amp = 1.0 / (2.0 * kPi);
  // Hand-evaluated at k = 4: the columns 1 below and above the line's own
  // column, at 8.9 and 10.9 (the line lies 0.1 above its column).
  Sim.LS_Func_Sel[S] = 1;
  HT2SIMDEF r = Record(3, 0.0, l, nu0, c);
  ASSERT_TRUE(DNrm(&r));
  EXPECT_NEAR(Sim.LS_Lo_DAry[S][3][4], 0.89 * amp * (1.0 / (1.21 + l2) + 1.0 / (18.9 * 18.9 + l2)), 1e-15);
  EXPECT_NEAR(Sim.LS_Hi_DAry[S][3][4], 1.09 * amp * (1.0 / (0.81 + l2) + 1.0 / (20.9 * 20.9 + l2)), 1e-15);

  Sim.LS_Func_Sel[S] = 2;
  r = Record(3, 0.0, l, nu0, c);
  ASSERT_TRUE(DNrm(&r));
  double nl = nu0 - c - 4 * st, nh = nu0 - c + 4 * st;
  EXPECT_NEAR(Sim.LS_Lo_DAry[S][3][4],
              (nl / nu0) * (nl / nu0) * amp * (1.0 / ((nl - nu0) * (nl - nu0) + l2) + 1.0 / ((nl + nu0) * (nl + nu0) + l2)),
              1e-15);
  EXPECT_NEAR(Sim.LS_Hi_DAry[S][3][4],
              (nh / nu0) * (nh / nu0) * amp * (1.0 / ((nh - nu0) * (nh - nu0) + l2) + 1.0 / ((nh + nu0) * (nh + nu0) + l2)),
              1e-15);

  // A zero centre (the common profile of a set) or a zero width still builds a
  // profile, so no area is summed from what an earlier line left behind.
  for (short kind : {1, 2}) {
    Sim.LS_Func_Sel[S] = kind;
    for (int k = 0; k < 100; k++) Sim.LS_Lo_DAry[S][3][k] = Sim.LS_Hi_DAry[S][3][k] = 7.0;
    r = Record(3, 0.0, l, 0.0, 0.0);
    ASSERT_TRUE(DNrm(&r));
    EXPECT_NEAR(r.Peak_DVal, 2.0 / (kPi * l), 1e-15) << kind;
    EXPECT_NEAR(r.Area_DVal, (2.0 / kPi) * std::atan(2.0 * 24.875), 1e-4) << kind;
    for (int k = 0; k < 100; k++) Sim.LS_Lo_DAry[S][3][k] = Sim.LS_Hi_DAry[S][3][k] = 7.0;
    r = Record(3, 0.0, 0.0, nu0, 0.0);
    ASSERT_TRUE(DNrm(&r));
    EXPECT_NEAR(r.Area_DVal, 1.0, 1e-15) << kind;
    EXPECT_EQ(Sim.LS_Hi_DAry[S][3][1], 0.0) << kind;
  }
}

// A line between two grid columns keeps its centre in every kind and width
// rule: each point holds the profile at that column's own distance from the
// line, against the formulas (libcerf for the Voigt). Among them a line
// that fell between columns, CO's pure rotation line R(1) at 1 atm on a grid of 1/64 cm-1: its
// Lorentzian width is 7,800 times its Doppler width, and its centre 7.68961
// lies 0.00211 above the column at 7.6875.
TEST_F(LineShape, EveryBranchKeepsALineBetweenColumns) {
  auto gauss = [](double d, double g) { return 2.0 * std::sqrt(kLn2 / kPi) / g * std::exp(-4.0 * kLn2 * d * d / (g * g)); };
  auto lorentz = [](double d, double l) { return (l / (2.0 * kPi)) / (d * d + l * l / 4.0); };
  // FULL LOR (power 1) and VVWEISS (power 2) of the line at nu0, at nu.
  auto full = [](int power, double nu, double nu0, double l) {
    const double l2 = l * l / 4.0, r = nu / nu0;
    return (power == 1 ? r : r * r) * (l / (2.0 * kPi)) *
           (1.0 / ((nu - nu0) * (nu - nu0) + l2) + 1.0 / ((nu + nu0) * (nu + nu0) + l2));
  };
  struct Case {
    const char *what;
    short kind;
    double g, l, nu0, corr, step;
    int profile;  // 0 Gaussian, 1 Lorentzian, 2 Voigt, 3 FULL LOR, 4 VVWEISS
  } cases[] = {
      {"Gaussian, G/1000 > L", 0, 1.0, 0.0005, 1234.5, 0.1, 0.25, 0},
      {"Gaussian, no Lorentzian width", 0, 1.0, 0.0, 1234.5, -0.07, 0.25, 0},
      {"Lorentzian, L/1000 > G", 0, 0.0005, 1.0, 1234.5, 0.1, 0.25, 1},
      {"Lorentzian, no Gaussian width, falling grid", 0, 0.0, 1.0, 1234.5, -0.1, -0.25, 1},
      {"CO R(1) at 1 atm", 0, 1.79e-5, 0.14, 7.68961, 7.68961 - 7.6875, 1.0 / 64.0, 1},
      {"Voigt", 0, 1.0, 0.5, 1234.5, 0.1, 0.25, 2},
      {"FULL LOR", 1, 0.0, 1.0, 10.0, 0.1, 0.25, 3},
      {"FULL LOR, falling grid", 1, 0.0, 1.0, 10.0, -0.1, -0.25, 3},
      {"VVWEISS", 2, 0.0, 1.0, 10.0, 0.1, 0.25, 4},
      {"FULL LOR without a centre: the Lorentzian", 1, 0.0, 1.0, 0.0, 0.1, 0.25, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sim.LS_Func_Sel[S] = c.kind;
    Dsp.Frq_Stp[3] = c.step;
    HT2SIMDEF r = Record(3, c.g, c.l, c.nu0, c.corr);
    ASSERT_TRUE(DNrm(&r));
    const double *lo = Sim.LS_Lo_DAry[S][3], *hi = Sim.LS_Hi_DAry[S][3];
    const double column = c.nu0 - c.corr;  // the column of lo[0]
    for (LONG k = 0; k < Sim.LS_FPts[S][3]; k++) {
      for (int side : {-1, 1}) {
        if (k == 0 && side == 1) continue;
        const double nu = column + side * k * c.step, d = nu - c.nu0;
        double want = 0.0;
        switch (c.profile) {
          case 0: want = gauss(d, c.g); break;
          case 1: want = lorentz(d, c.l); break;
          case 2: want = RefVoigt(d, c.g, c.l); break;
          default: want = full(c.profile - 2, nu, c.nu0, c.l); break;
        }
        const double got = side < 0 ? lo[k] : hi[k];
        ASSERT_NEAR(got, want, 1e-12 * std::fabs(want) + 1e-15) << "column " << side * k;
      }
    }
  }
  Sim.LS_Func_Sel[S] = 0;
}

TEST_F(LineShape, NormalisedFailures) {
  Dsp.Frq_Stp[3] = 0.0;
  HT2SIMDEF r = Record(3, 1.0, 1.0, 0.0, 0.0);
  EXPECT_FALSE(DNrm(&r));
  Dsp.Frq_Stp[3] = 0.25;
  // A mountain-averaged Voigt line needs the HITRAN line calculation.
  Sim.FI_LS_MtnAve_Stat[S] = TRUE;
  EXPECT_FALSE(DNrm(&r));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], L"Warning|SimLineShapeDNrm()\n\nFRQ STEP SIZE IN VIEW [3] IS ZERO\n\nABORTING");
  EXPECT_EQ(boxes[1], L"Warning|SimLineShapeDNrm()\n\nMOUNTAIN-AVERAGED LINE SHAPE NOT AVAILABLE\n\nABORTING");
  Sim.FI_LS_MtnAve_Stat[S] = FALSE;
}

TEST_F(LineShape, MountainAveragedLineComesFromHitranCalculation) {
  Sim.FI_LS_MtnAve_Stat[S] = TRUE;
  SimHTLineCalcHook = [](BOOL ht_calc, HT2SIMDEF *r, LINESHAPEBUF *buf) -> BOOL {
    if (ht_calc || buf == nullptr) return FALSE;
    for (int k = 0; k < 100; k++) buf->Lo[k] = buf->Hi[k] = 1.0 + k;
    buf->FPts = 100;
    r->Area_DVal = 42.0;
    r->Peak_DVal = 1.0;
    return TRUE;
  };
  HT2SIMDEF r = Record(3, 1.0, 1.0, 5.0, 0.0);
  ASSERT_TRUE(DNrm(&r));
  EXPECT_EQ(r.Area_DVal, 42.0);
  EXPECT_EQ(Sim.LS_Lo_DAry[S][3][10], 11.0);
  // A caller's own halves are the ones the calculation fills; the set's stay.
  for (int k = 0; k < 100; k++) Sim.LS_Lo_DAry[S][3][k] = 0.0;
  LINESHAPEBUF buf{};
  r = Record(3, 1.0, 1.0, 5.0, 0.0);
  ASSERT_TRUE(SimLineShapeDNrmBuf(&r, &buf));
  EXPECT_EQ(buf.FPts, 100);
  EXPECT_EQ(buf.Lo[10], 11.0);
  EXPECT_EQ(Sim.LS_Lo_DAry[S][3][10], 0.0);
  DFree1Dim(&buf.Lo);
  DFree1Dim(&buf.Hi);
  // Under the Gaussian rule the simple profile is built and measured here.
  r = Record(3, 1.0, 0.0, 5.0, 0.0);
  ASSERT_TRUE(DNrm(&r));
  EXPECT_NEAR(r.Area_DVal, 1.0, 1e-9);
  Sim.FI_LS_MtnAve_Stat[S] = FALSE;
}

TEST_F(LineShape, CallerOwnedHalvesLeaveTheSetAlone) {
  HT2SIMDEF r = Record(3, 1.0, 0.0, 0.0, 0.0);
  ASSERT_TRUE(DNrm(&r));
  const double set_peak = Sim.LS_Lo_DAry[S][3][0];
  LINESHAPEBUF buf{};
  HT2SIMDEF q = Record(3, 0.5, 0.5, 100.0, 0.05);
  ASSERT_TRUE(SimLineShapeDNrmBuf(&q, &buf));
  EXPECT_EQ(Sim.LS_Lo_DAry[S][3][0], set_peak);
  EXPECT_EQ(Sim.LS_FPts[S][3], 100);
  EXPECT_NEAR(buf.Lo[0], RefVoigt(0.05, 0.5, 0.5), 1e-12);
  EXPECT_EQ(buf.Sz_Old, 100);
  DFree1Dim(&buf.Lo);
  DFree1Dim(&buf.Hi);
}

TEST_F(LineShape, SumNearTheArrayEnds) {
  HT2SIMDEF r = Record(3, 1.0, 0.5, 0.0, 0.1);  // asymmetric halves
  ASSERT_TRUE(DNrm(&r));
  const double *lo = Sim.LS_Lo_DAry[S][3], *hi = Sim.LS_Hi_DAry[S][3];
  const LONG sz = 50, pts = 20;
  for (LONG ctr : {-25L, -3L, 0L, 7L, 25L, 49L, 55L, 75L}) {
    std::vector<double> got(sz, 1.0), want(sz, 1.0);
    for (LONG x = 0; x < sz; x++) {
      LONG k = x - ctr;
      if (k == 0) want[x] += 2.0 * lo[0];
      else if (k < 0 && -k < pts) want[x] += 2.0 * lo[-k];
      else if (k > 0 && k < pts) want[x] += 2.0 * hi[k];
    }
    EXPECT_TRUE(SimLineShapeSum(S, 3, ctr, pts, sz, 2.0, got.data()));
    for (LONG x = 0; x < sz; x++) EXPECT_DOUBLE_EQ(got[x], want[x]) << "centre " << ctr << " x " << x;
  }
}

}  // namespace
