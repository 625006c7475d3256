// The synthesis of a set against independent results: one line's template
// and normalised profiles against the profile formulas, whole sets against a
// direct sum written here (the profile formula at every grid point of every
// line's extent), the frequency window and its margin, the per-line factors
// and the treatments reached through link slots.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "tests/vexa/simulation/synth_fixture.h"
#include "vexa/simulation/cerf_reference.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;

double Step(short v) { return kPtsPxl[v] * kRawStep; }

LONG RoundAway(double x) { return (LONG)(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)); }

// Peak-normalised shapes (templates) and unit-area profiles.
double PeakShape(double d, double g, double l) {
  if (g != 0.0 && g / 1000.0 > l) return std::exp(-4.0 * kLn2 * d * d / (g * g));
  if (l != 0.0 && l / 1000.0 > g) return 1.0 / (1.0 + 4.0 * d * d / (l * l));
  if (g != 0.0 && l != 0.0) {
    double sg = g / (2.0 * std::sqrt(2.0 * kLn2));
    return voigt(d, sg, l / 2.0) / voigt(0.0, sg, l / 2.0);
  }
  return d == 0.0 ? 1.0 : 0.0;
}
double AreaShape(double d, double g, double l) {
  if (g != 0.0 && g / 1000.0 > l) return std::sqrt(4.0 * kLn2 / kPi) / g * std::exp(-4.0 * kLn2 * d * d / (g * g));
  if (l != 0.0 && l / 1000.0 > g) return (l / (2.0 * kPi)) / (d * d + l * l / 4.0);
  return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0);
}

struct DirectCase {
  const char *name;
  short view;
  LONG init, sz;
  BOOL nrm, idv;
  double gau, lor;                 // common widths
  std::vector<SynthLine> lines;
  std::vector<float> idv_gau, idv_lor;
  double scalar = 1.0, shift = 0.0, truncate = 0.0, frq_scalar = 1.0, offset = 0.0, slope = 0.0, itc = 0.0;
};

// The direct sum: every line at its grid point, its profile formula at every
// point of its extent inside the window, then offset and slope.
std::vector<double> DirectSum(const DirectCase &c) {
  const short v = c.view;
  const double stp = Step(v);
  std::vector<double> ref((size_t)c.sz, 0.0);
  for (size_t i = 0; i < c.lines.size(); i++) {
    const SynthLine &ln = c.lines[i];
    double f = ln.frq * c.frq_scalar + c.shift + c.truncate;
    LONG x = RoundAway((f - kInit) / stp - c.init / kPtsPxl[v]);
    double g = c.idv ? c.idv_gau[i] : c.gau, l = c.idv ? c.idv_lor[i] : c.lor;
    LONG n = (LONG)(1.0 / stp + 0.5);
    n = c.nrm ? std::max<LONG>(n, 100) : std::max<LONG>(n, 1);
    double h = ln.itn * c.scalar;
    double corr = f - (kInit + (c.init / kPtsPxl[v] + x) * stp);
    for (LONG k = -(n - 1); k <= n - 1; k++) {
      LONG at = x + k;
      if (at < 0 || at >= c.sz) continue;
      double d = std::fabs((double)k) * stp, p;
      if (!c.nrm)
        p = PeakShape(d, g, l);
      else if (!c.idv || g == 0.0 || l == 0.0 || g / 1000.0 > l || l / 1000.0 > g)
        p = AreaShape(d, g, l);
      else
        p = AreaShape(k <= 0 ? corr + d : d - corr, g, l);
      ref[(size_t)at] += h * p;
    }
  }
  for (LONG k = 0; k < c.sz; k++) ref[(size_t)k] += c.scalar * c.offset + c.slope * (PointFrq(v, c.init, k) - c.itc);
  return ref;
}

double Tallest(const DirectCase &c) {
  double top = 0.0;
  for (size_t i = 0; i < c.lines.size(); i++) {
    double g = c.idv ? c.idv_gau[i] : c.gau, l = c.idv ? c.idv_lor[i] : c.lor;
    double peak = c.nrm ? AreaShape(0.0, g, l) : 1.0;
    top = std::max(top, c.lines[i].itn * c.scalar * peak);
  }
  return top;
}

class Synthesis : public SynthFixture {};

TEST_F(Synthesis, GaussianTemplateHalfHeightAtHalfWidth) {
  const short s = 0;
  BuildSet(s, {{kInit + 300 * kRawStep, 2.5f, 'A'}});
  Sim.LS_Gau_FWHM[s] = 20 * kRawStep;  // G/2 = 10 whole steps
  Sim.LS_Lor_FWHM[s] = 0.0;
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 600, out));
  EXPECT_FLOAT_EQ(out[300], 2.5f);
  const float half = 2.5f * 16384.0f / 32767.0f;
  EXPECT_NEAR(out[290], half, 1e-6);
  EXPECT_NEAR(out[310], half, 1e-6);
  EXPECT_EQ(Sim.FI_Idx_Beg[s], 0);
  EXPECT_EQ(Sim.FI_Idx_End[s], 0);
  EXPECT_FALSE(Sim.Busy_Stat[s]);
}

// A normalised common profile sums (times the step) to the area of the
// profile inside its extent of n points: erf for a Gaussian, arctan for a
// Lorentzian (midpoint rule, extent (n - 1/2) steps).
TEST_F(Synthesis, NormalisedProfileAreaInsideExtent) {
  struct Case {
    const char *name;
    double g, l, area;
  };
  const double x_ext = (100 - 0.5) * kRawStep;  // 100 points: the minimum of a profile
  const Case cases[] = {
      {"Gaussian", 0.8, 0.0, std::erf(2.0 * std::sqrt(kLn2) * x_ext / 0.8)},
      {"Lorentzian", 0.0, 0.1, 2.0 / kPi * std::atan(2.0 * x_ext / 0.1)},
  };
  for (const Case &c : cases) {
    const short s = 1;
    BuildSet(s, {{kInit + 500 * kRawStep, 3.0f, 'B'}});
    Sim.LS_Nrm_Stat[s] = TRUE;
    Sim.LS_Gau_FWHM[s] = c.g;
    Sim.LS_Lor_FWHM[s] = c.l;
    std::vector<float> out;
    ASSERT_TRUE(Run(s, 3, 0, 1000, out)) << c.name;
    double sum = 0.0;
    for (float v : out) sum += v;
    EXPECT_NEAR(sum * kRawStep, 3.0 * c.area, 3.0 * c.area * 2e-5) << c.name;
  }
}

// FULL LOR and VVWEISS (individual widths, profiles per line) against their
// formulas at every point of the extent, at the grid points' own
// frequencies: the line lies between grid points and keeps its centre.
TEST_F(Synthesis, FullLorentzianAndVanVleckWeisskopf) {
  const double nu0 = kInit + 400.3 * kRawStep, lor = 0.25, h = 1.5;
  for (short kind : {1, 2}) {
    const short s = 2;
    BuildSet(s, {{nu0, (float)h, 'C'}});
    IndividualWidths(s, {0.0f}, {(float)lor});
    Sim.LS_Nrm_Stat[s] = TRUE;
    Sim.LS_Func_Sel[s] = kind;
    std::vector<float> out;
    ASSERT_TRUE(Run(s, 3, 0, 800, out)) << kind;
    const LONG x = 400;
    const double c = nu0 - (kInit + x * kRawStep), l2 = lor * lor / 4.0, amp = lor / (2.0 * kPi);
    for (LONG k = 0; k < 100; k++) {
      const double d = k * kRawStep;
      for (int side : {-1, 1}) {
        if (k == 0 && side == 1) continue;
        const double nu = nu0 - c + side * d, r = nu / nu0;
        const double want = (kind == 1 ? r : r * r) * amp *
                            (1.0 / ((nu - nu0) * (nu - nu0) + l2) + 1.0 / ((nu + nu0) * (nu + nu0) + l2));
        EXPECT_NEAR(out[(size_t)(x + side * k)], h * want, h * want * 1e-6 + 1e-9)
            << "kind " << kind << " k " << side * k;
      }
    }
  }
}

std::vector<SynthLine> Comb(double first, double spacing, int count) {
  std::vector<SynthLine> v;
  for (int i = 0; i < count; i++) v.push_back({first + spacing * i + 0.0037 * (i % 5), 1.0f + 0.75f * (i % 4), 'A'});
  return v;
}

std::vector<DirectCase> DirectCases() {
  std::vector<DirectCase> cases;
  cases.push_back({"GaussianTemplateRaw", 3, 0, 1200, FALSE, FALSE, 0.31, 0.0, Comb(1000.6, 0.53, 28)});
  cases.push_back({"LorentzianTemplateMed1", 1, 200, 900, FALSE, FALSE, 0.0, 0.9, Comb(1010.0, 2.9, 40)});
  cases.push_back({"VoigtTemplateMed2", 2, 4000, 700, FALSE, FALSE, 0.2, 0.12, Comb(1060.0, 0.71, 30)});
  cases.push_back({"VoigtNormalisedCommon", 3, 2000, 1500, TRUE, FALSE, 0.18, 0.09, Comb(1030.0, 0.61, 40)});
  {
    DirectCase c{"VoigtNormalisedIndividual", 3, 0, 1600, TRUE, TRUE, 0.0, 0.0, Comb(1001.0, 0.97, 26)};
    for (size_t i = 0; i < c.lines.size(); i++) {
      c.idv_gau.push_back(0.12f + 0.01f * (float)(i % 7));
      c.idv_lor.push_back(0.05f + 0.02f * (float)(i % 3));
    }
    cases.push_back(c);
  }
  {
    DirectCase c{"GaussianTemplatesIndividual", 3, 500, 1000, FALSE, TRUE, 0.0, 0.0, Comb(1007.0, 0.8, 20)};
    for (size_t i = 0; i < c.lines.size(); i++) {
      c.idv_gau.push_back(0.1f + 0.05f * (float)(i % 4));
      c.idv_lor.push_back(0.0f);
    }
    cases.push_back(c);
  }
  {
    DirectCase c{"ScaledShiftedWithBaselines", 3, 0, 1200, FALSE, FALSE, 0.25, 0.02, Comb(1000.0, 0.66, 24)};
    c.scalar = 3.0;
    c.frq_scalar = 1.004;
    c.shift = 0.37;
    c.truncate = -0.11;
    c.offset = 0.5;
    c.slope = -0.2;
    c.itc = 1008.0;
    cases.push_back(c);
  }
  return cases;
}

class DirectSumTest : public SynthFixture, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectSumTest, EqualsDirectSum) {
  const DirectCase &c = GetParam();
  const short s = 3;
  BuildSet(s, c.lines);
  Sim.LS_Nrm_Stat[s] = c.nrm;
  Sim.LS_Gau_FWHM[s] = c.gau;
  Sim.LS_Lor_FWHM[s] = c.lor;
  if (c.idv) IndividualWidths(s, c.idv_gau, c.idv_lor);
  Sim.Dsp_Scalar[s] = c.scalar;
  Sim.FI_Scalar[s] = c.frq_scalar;
  Sim.FI_Shift_New[s] = c.shift;
  Sim.FI_Truncate[s] = c.truncate;
  Sim.Dsp_OffSet[s] = c.offset;
  Sim.Dsp_Slope[s] = c.slope;
  Sim.Dsp_Intercept[s] = c.itc;
  std::vector<float> out;
  ASSERT_TRUE(Run(s, c.view, c.init, c.sz, out));
  std::vector<double> ref = DirectSum(c);
  const double tol = 2.0 / 32767.0 * Tallest(c) + 1e-5 * (1.0 + std::fabs(c.scalar * c.offset));
  double worst = 0.0;
  for (LONG k = 0; k < c.sz; k++) worst = std::max(worst, std::fabs(out[(size_t)k] - ref[(size_t)k]));
  EXPECT_LE(worst, tol) << c.name;
  double top = 0.0;
  for (double v : ref) top = std::max(top, std::fabs(v));
  EXPECT_GT(top, 0.5) << c.name << ": the window holds lines";
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectSumTest, ::testing::ValuesIn(DirectCases()),
                         [](const ::testing::TestParamInfo<DirectCase> &i) { return std::string(i.param.name); });

// The window [frq_beg, frq_end) is the view window widened by the search
// margin: a line at frq_beg counts, one at frq_end does not; a line in the
// margin adds only its wings inside the window.
TEST_F(Synthesis, FrequencyWindowEnds) {
  const short s = 4;
  Sim.LS_Gau_FWHM[s] = 0.3;
  // Margin 64 points (extent 1.0 on the raw step); window raw 1000 .. 1499.
  const double beg = kInit + (1000 - 64) * kRawStep, end = kInit + (1000 + 64 + 500) * kRawStep;
  BuildSet(s, {{beg - kRawStep, 1.0f, 'A'}, {beg, 1.0f, 'A'}, {kInit + 1010 * kRawStep, 1.0f, 'A'}, {end, 1.0f, 'A'}});
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 1000, 500, out));
  EXPECT_EQ(Sim.LS_SearchPts[s][3], 64);
  EXPECT_EQ(Sim.FI_Idx_Beg[s], 1);
  EXPECT_EQ(Sim.FI_Idx_End[s], 2);
  // The line at frq_beg (64 points before the window) reaches it with its last template point only.
  Sim.FI_Sim_Erg[s][2] = kInit + 3000 * kRawStep;  // moved away: only the margin line is left
  ASSERT_TRUE(Run(s, 3, 1000, 500, out));
  double edge = 32767.0 * std::exp(-4.0 * kLn2 * std::pow(63 * kRawStep, 2) / 0.09);
  EXPECT_NEAR(out[0], std::floor(edge + 0.5) / 32767.0, 1e-7);
  for (LONG k = 1; k < 500; k++) ASSERT_EQ(out[(size_t)k], 0.0f) << k;
}

// Single points: a template of one point, and normalised profiles of zero width.
TEST_F(Synthesis, SinglePoints) {
  const short s = 5;
  BuildSet(s, {{kInit + 10 * kPtsPxl[0] * kRawStep, 2.0f, 'A'}, {kInit + 20 * kPtsPxl[0] * kRawStep, 4.0f, 'B'}});
  Sim.LS_Gau_FWHM[s] = 0.3;  // extent 1.0 on view 0 (step 1.5625): one point
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 0, 0, 40, out));
  EXPECT_EQ(Sim.LS_SPts[s][0], 1);
  for (LONG k = 0; k < 40; k++) EXPECT_EQ(out[(size_t)k], k == 10 ? 2.0f : (k == 20 ? 4.0f : 0.0f)) << k;
  Sim.LS_Nrm_Stat[s] = TRUE;
  Sim.LS_Gau_FWHM[s] = 0.0;
  ASSERT_TRUE(Run(s, 0, 0, 40, out));
  for (LONG k = 0; k < 40; k++) EXPECT_EQ(out[(size_t)k], k == 10 ? 2.0f : (k == 20 ? 4.0f : 0.0f)) << k;
}

TEST_F(Synthesis, EmptySetIsBaselineOnly) {
  const short s = 6;
  BuildSet(s, {});
  Sim.Dsp_OffSet[s] = 2.0;
  Sim.Dsp_Scalar[s] = 3.0;
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 50, out));
  for (float v : out) EXPECT_EQ(v, 6.0f);
}

// With individual widths the margin is the extent in points, at least 100,
// and a changed margin is reported once.
TEST_F(Synthesis, IndividualWidthMargin) {
  const short s = 0;
  BuildSet(s, {{kInit + 200 * kRawStep, 1.0f, 'A'}});
  IndividualWidths(s, {0.1f}, {0.0f});
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 400, out));
  EXPECT_EQ(Sim.LS_SearchPts[s][3], 100);  // 64 points raised to 100
  ASSERT_TRUE(Run(s, 3, 0, 400, out));
  int reports = 0;
  for (const std::wstring &t : status) reports += t == L"0|[A] PLOT [3] SEARCH PTS=[100]";
  EXPECT_EQ(reports, 1);
}

TEST_F(Synthesis, PowerChannelMissingSwitchesNormalisationOff) {
  const short s = 1;
  BuildSet(s, {{kInit + 100 * kRawStep, 1.0f, 'A'}});
  Sim.PowNrm_Stat[s] = TRUE;
  wcscpy(Sim.PowNrm_TFlnm, L"Power.bin");
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  EXPECT_FALSE(Sim.PowNrm_Stat[s]);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"Warning|[1] NRM OF ITN OFF\n\nPOWER NRM FILE [Power.bin] NOT FOUND | ZERO LENGTH\n\nDEFINE AS AN "
                      L"EXPT CHN");
  EXPECT_FLOAT_EQ(out[100], 1.0f);
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  EXPECT_EQ(boxes.size(), 1u);
}

// The chirp decay exp(L + G) with L = -2 pi t Lor and G = -(pi t)^2 Gau^2 / ln2,
// t = (|intercept| - f) / rate + delay; an exponent beyond 20 leaves the line undamped.
TEST_F(Synthesis, ChirpDecay) {
  const short s = 2;
  const double f = kInit + 100 * kRawStep;
  BuildSet(s, {{f, 1.0f, 'A'}});
  Sim.LS_Gau_FWHM[s] = 0.05;
  Sim.LS_Lor_FWHM[s] = 0.02;
  Sim.Dsp_Intercept[s] = f + 2.0;
  Sim.Dsp_ChirpRate[s] = 4.0;
  Sim.Dsp_ChirpDelay[s] = 0.25;
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  double t = 2.0 / 4.0 + 0.25;
  double e = -2.0 * kPi * t * 0.02 - std::pow(kPi * t, 2) * 0.05 * 0.05 / kLn2;
  EXPECT_NEAR(out[100], std::exp(e), 1e-6);
  Sim.Dsp_ChirpRate[s] = -0.01;  // t = -199.75: L far above 20
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  EXPECT_FLOAT_EQ(out[100], 1.0f);
  EXPECT_TRUE(HasStatus(L"3|LOR EXPONENT ["));
}

// Quadrupole sets: the window widens by Quad.LW_Search widths on each side;
// components sit at their own frequencies plus shift and truncation (no
// scale factor), with the line's intensity times the component's.
TEST_F(Synthesis, QuadrupoleComponents) {
  const short s = 3;
  BuildSet(s, {{kInit + 2500 * kRawStep, 2.0f, 'A'}});  // far beyond a 200-point window ...
  Sim.Quad_Global_Stat[s] = 1;
  Sim.LS_Gau_FWHM[s] = 0.0;
  Sim.FI_Scalar[s] = 1.01;
  Sim.FI_Shift_New[s] = 0.25;
  Quad.LW_Search = 10.0;  // ... but inside the widened window
  static std::vector<double> frq;
  static std::vector<float> itn;
  frq = {kInit + 50 * kRawStep - 0.25, kInit + 60 * kRawStep - 0.25};
  itn = {0.5f, 0.25f};
  SimSynthLink.QuadCalc = [](short set, LONG, SIMDEF *, QUADDEF *q) -> BOOL {
    q->Sim_Frq_1st[set] = frq.data();
    q->Sim_Itn_1st[set] = itn.data();
    q->Lns_tot[set] = 2;
    return TRUE;
  };
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  Quad.Sim_Frq_1st[s] = nullptr;
  Quad.Sim_Itn_1st[s] = nullptr;
  EXPECT_FLOAT_EQ(out[50], 1.0f);
  EXPECT_FLOAT_EQ(out[60], 0.5f);
  EXPECT_EQ(Sim.FI_Idx_Beg[s], 0);
  // Without the quadrupole unit the set adds nothing.
  SimSynthLink.QuadCalc = nullptr;
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

// The hot-band pass covers every line between the first and the last that
// passed the filters, filtered lines included; the members carry the stored
// intensity times their relative intensity.
TEST_F(Synthesis, HotBandPass) {
  const short s = 4;
  BuildSet(s, {{kInit + 10 * kRawStep, 1.0f, 'A'}, {kInit + 20 * kRawStep, 2.0f, 'A'}, {kInit + 30 * kRawStep, 4.0f, 'A'}});
  Sim.Vib_Stat[s] = TRUE;
  Sim.FI_DJ_Match_Stat[s] = TRUE;  // J' - J" is 1, 0, 1: line 1 is filtered out
  Sim.FI_DJ_Match[s] = 1;
  static double we[3][1];
  static double vi[3][1];
  static double *we_rows[3], *vi_rows[3];
  static LONG seq[3];
  static LONG visited_beg, visited_end;
  SimSynthLink.VibAnharmCalc = [](short set) -> BOOL {
    visited_beg = Sim.FI_Idx_Beg[set];
    visited_end = Sim.FI_Idx_End[set];
    for (int i = 0; i < 3; i++) {
      we[i][0] = kInit + (100 + 10 * i) * kRawStep;
      vi[i][0] = 0.5;
      we_rows[i] = we[i];
      vi_rows[i] = vi[i];
      seq[i] = 1;
    }
    Vib.We[set] = we_rows;
    Vib.Itn[set] = vi_rows;
    Vib.Seq_Lns[set] = seq;
    return TRUE;
  };
  std::vector<float> out;
  ASSERT_TRUE(Run(s, 3, 0, 200, out));
  EXPECT_EQ(visited_beg, 0);
  EXPECT_EQ(visited_end, 2);
  EXPECT_FLOAT_EQ(out[100], 0.5f);
  EXPECT_FLOAT_EQ(out[110], 1.0f);
  EXPECT_FLOAT_EQ(out[120], 2.0f);
  EXPECT_EQ(out[10], 0.0f);  // the lines themselves are not drawn
  // A failing model: its box, the set's hot bands off, FALSE.
  SimSynthLink.VibAnharmCalc = [](short) -> BOOL { return FALSE; };
  EXPECT_FALSE(Run(s, 3, 0, 200, out));
  EXPECT_FALSE(Sim.Vib_Stat[s]);
  EXPECT_TRUE(HasBox(L"Warning|SimFIPlot()/VibAnharmCalc()\n\nROUTINE FAILED (PROGRAM BUG)"));
  Vib.We[s] = nullptr;
  Vib.Itn[s] = nullptr;
  Vib.Seq_Lns[s] = nullptr;
}

// A set that a load on another thread holds is skipped, not read.
TEST_F(Synthesis, SetBeingLoadedIsSkipped) {
  const short s = 5;
  BuildSet(s, {{kInit + 10 * kRawStep, 1.0f, 'A'}});
  std::atomic<bool> held{false}, release{false};
  std::thread loader([&] {
    EnterCriticalSection(&SimRead_lpCritSect);
    held = true;
    while (!release) std::this_thread::yield();
    LeaveCriticalSection(&SimRead_lpCritSect);
  });
  while (!held) std::this_thread::yield();
  std::vector<float> out;
  EXPECT_TRUE(Run(s, 3, 0, 100, out));
  release = true;
  loader.join();
  for (float v : out) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(HasStatus(L"3|[F] SIM [Synth] - BUSY"));
  ASSERT_TRUE(Run(s, 3, 0, 100, out));
  EXPECT_FLOAT_EQ(out[10], 1.0f);
}

// A failed line shape ends the synthesis with FALSE and zeroes the widths.
TEST_F(Synthesis, FailedLineShape) {
  const short s = 6;
  BuildSet(s, {{kInit + 10 * kRawStep, 1.0f, 'A'}});
  Sim.LS_Gau_FWHM[s] = 0.2;
  Dsp.Frq_Stp[1] = 0.0;
  std::vector<float> out;
  EXPECT_FALSE(Run(s, 3, 0, 100, out));
  EXPECT_EQ(Sim.LS_Gau_FWHM[s], 0.0);
  EXPECT_TRUE(HasBox(L"FRQ STEP SIZE IN VIEW [1] IS ZERO"));
  EXPECT_FALSE(Sim.Busy_Stat[s]);
}

}  // namespace
