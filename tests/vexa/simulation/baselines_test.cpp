// The baselines of a synthesis against their formulas: offset times scalar
// (none for a summed set), the slope about the intercept, the beat, damped
// and two-sine forms, the chirp by its zero crossings, and the ringdown decay
// only between the marks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/vexa/simulation/synth_fixture.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

class Baselines : public SynthFixture {
 protected:
  static constexpr short S = 7;
  void SetUp() override {
    SynthFixture::SetUp();
    BuildSet(S, {});
    Dsp.Init_FrqAbs = 0.0;  // a relative axis: x = f - intercept from 0 on
  }
  std::vector<float> Out(LONG sz = 2000, BOOL sine_stat = TRUE) {
    std::vector<float> out;
    EXPECT_TRUE(Run(S, 3, 0, sz, out, 0, nullptr, sine_stat));
    return out;
  }
  static double F(LONG k) { return k * kRawStep; }
};

TEST_F(Baselines, OffsetTimesScalarUnlessSummed) {
  Sim.Dsp_OffSet[S] = 2.0;
  Sim.Dsp_Scalar[S] = 3.0;
  for (float v : Out(50)) ASSERT_EQ(v, 6.0f);
  Sim.Sum_Stat[S] = TRUE;
  for (float v : Out(50)) ASSERT_EQ(v, 0.0f);
}

TEST_F(Baselines, SlopeIsZeroAtTheIntercept) {
  Sim.Dsp_Slope[S] = 0.8;
  Sim.Dsp_Intercept[S] = F(600);
  std::vector<float> out = Out(1200);
  EXPECT_EQ(out[600], 0.0f);
  EXPECT_LT(out[599], 0.0f);
  EXPECT_GT(out[601], 0.0f);
  EXPECT_NEAR(out[1100], 0.8 * (F(1100) - F(600)), 1e-5);
}

struct SineCase {
  const char *name;
  double a0, p0, ph0, a1, p1, ph1, e, d;
  BOOL ofs, rel;
  double (*want)(const SineCase &, double x);
};

std::vector<SineCase> SineCases() {
  return {
      {"Beat", 0.4, 3.0, 0.1, 0.0, 0.0, 0.0, 0.5, 0.0, FALSE, FALSE,
       [](const SineCase &c, double x) { return c.a0 * std::sin(kTwoPi * (x * c.p0 / 2 + c.ph0)) * std::cos(kTwoPi * x * c.e / 2); }},
      {"Damped", 0.7, 2.0, 0.25, 0.0, 0.0, 0.0, 0.0, 0.3, FALSE, FALSE,
       [](const SineCase &c, double x) { return c.a0 * std::exp(-std::fabs(x * c.d)) * std::sin(kTwoPi * (x * c.p0 + c.ph0)); }},
      {"TwoSinesRelativePhaseLifted", 0.5, 1.5, 0.2, 0.3, 4.0, 0.05, 0.0, 0.0, TRUE, TRUE,
       [](const SineCase &c, double x) {
         return c.a0 * (std::sin(kTwoPi * (x * c.p0 + c.ph0)) + 1.0) + c.a1 * std::sin(kTwoPi * (x * c.p1 + c.ph1 + c.ph0));
       }},
      {"SecondSineOffWithoutPeriod", 0.5, 1.5, 0.0, 0.3, 0.0, 0.05, 0.0, 0.0, FALSE, FALSE,
       [](const SineCase &c, double x) { return c.a0 * std::sin(kTwoPi * x * c.p0); }},
  };
}

class SineForms : public Baselines, public ::testing::WithParamInterface<SineCase> {};

TEST_P(SineForms, MatchFormula) {
  const SineCase &c = GetParam();
  Sim.Sine_TrackBar_Stat[S] = TRUE;
  Sim.Dsp_SineAmp[S][0] = c.a0;
  Sim.Dsp_SineAmp[S][1] = c.a1;
  Sim.Dsp_SinePeriod_Beg[S][0] = c.p0;
  Sim.Dsp_SinePeriod_Beg[S][1] = c.p1;
  Sim.Dsp_SinePhase[S][0] = c.ph0;
  Sim.Dsp_SinePhase[S][1] = c.ph1;
  Sim.Dsp_SinePeriod_End[S] = c.e;
  Sim.Dsp_SineDamp[S] = c.d;
  Sim.Dsp_SineOfs_Stat[S] = c.ofs;
  Sim.Sine_PhaseRel_Stat[S] = c.rel;
  Sim.Dsp_Intercept[S] = F(300);
  std::vector<float> out = Out();
  for (LONG k = 0; k < 2000; k += 7) ASSERT_NEAR(out[(size_t)k], c.want(c, F(k) - F(300)), 1e-5) << c.name << " k " << k;
  // Not drawn without the dialog's flag or the caller's permission.
  for (float v : Out(2000, FALSE)) ASSERT_EQ(v, 0.0f);
  Sim.Sine_TrackBar_Stat[S] = FALSE;
  for (float v : Out()) ASSERT_EQ(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Forms, SineForms, ::testing::ValuesIn(SineCases()),
                         [](const ::testing::TestParamInfo<SineCase> &i) { return std::string(i.param.name); });

TEST_F(Baselines, FirstAmplitudeOrPeriodZeroDisablesTheFamily) {
  Sim.Sine_TrackBar_Stat[S] = TRUE;
  Sim.Dsp_SineAmp[S][1] = 0.5;
  Sim.Dsp_SinePeriod_Beg[S][1] = 2.0;
  Sim.Dsp_SineChirp_Time[S] = 5.0;
  Sim.Dsp_SineAmp[S][0] = 0.0;
  Sim.Dsp_SinePeriod_Beg[S][0] = 1.0;
  for (float v : Out()) ASSERT_EQ(v, 0.0f);
  Sim.Dsp_SineAmp[S][0] = 1.0;
  Sim.Dsp_SinePeriod_Beg[S][0] = 0.0;
  for (float v : Out()) ASSERT_EQ(v, 0.0f);
}

// A chirp from P0 to E over (0, T] passes T (P0 + E) phase half-cycles: that
// many zero crossings, give or take one; nothing outside (0, T].
TEST_F(Baselines, ChirpZeroCrossings) {
  const double p0 = 2.0, e = 6.0, t = 10.0;  // 40 crossings
  Sim.Sine_TrackBar_Stat[S] = TRUE;
  Sim.Dsp_SineAmp[S][0] = 1.0;
  Sim.Dsp_SinePeriod_Beg[S][0] = p0;
  Sim.Dsp_SinePeriod_End[S] = e;
  Sim.Dsp_SineChirp_Time[S] = t;
  Sim.Dsp_SinePhase[S][0] = 0.01;
  Sim.Dsp_Intercept[S] = F(100);
  std::vector<float> out = Out(1000);
  int crossings = 0;
  for (LONG k = 101; k < 1000; k++) {
    double x = F(k) - F(100);
    if (x > t) {
      ASSERT_EQ(out[(size_t)k], 0.0f) << k;
      continue;
    }
    if (k > 101 && (out[(size_t)k] > 0.0f) != (out[(size_t)k - 1] > 0.0f)) crossings++;
  }
  for (LONG k = 0; k <= 100; k++) ASSERT_EQ(out[(size_t)k], 0.0f) << k;
  EXPECT_NEAR(crossings, t * (p0 + e), 1.0);
}

// On an absolute axis a chirp needs an intercept: without one the plain form
// is drawn and the status bar says so.
TEST_F(Baselines, ChirpWithoutInterceptOnAbsoluteAxis) {
  Dsp.Init_FrqAbs = 1000.0;
  Sim.Sine_TrackBar_Stat[S] = TRUE;
  Sim.Dsp_SineAmp[S][0] = 1.0;
  Sim.Dsp_SinePeriod_Beg[S][0] = 0.5;
  Sim.Dsp_SineChirp_Time[S] = 3.0;
  std::vector<float> out = Out(100);
  for (LONG k = 0; k < 100; k += 9)
    ASSERT_NEAR(out[(size_t)k], std::sin(kTwoPi * (1000.0 + F(k)) * 0.5), 1e-4) << k;
  EXPECT_TRUE(HasStatus(L"3|[H] SIM [Synth] - DEF INTERCEPT FOR VALID X-AXIS RANGE"));
}

// The fitted decay, only between the two marks (both included), counted from
// the first mark.
TEST_F(Baselines, RingdownBetweenTheMarks) {
  Lsf.RdfDialog_Stat[S] = TRUE;
  Rdf.Dsp_Stat[S] = TRUE;
  Rdf.Prms[S][0] = 2.0;
  Rdf.Prms[S][1] = 0.5;
  Rdf.Prms[S][4] = 0.25;
  Win.Mark_LAry[0][0] = 200;
  Win.Mark_LAry[0][1] = 700;
  std::vector<float> out = Out(1000);
  for (LONG k = 0; k < 1000; k++) {
    double want = k >= 200 && k <= 700 ? 2.0 * std::exp(-0.5 * (F(k) - F(200))) + 0.25 : 0.0;
    ASSERT_NEAR(out[(size_t)k], want, 1e-6) << k;
  }
  // In a sequence fit the child window's marks of the set count.
  Lsf.RdfSeqFit_Stat = TRUE;
  Win.Child_Mark_LAry[S][0][0] = 10;
  Win.Child_Mark_LAry[S][0][1] = 20;
  out = Out(1000);
  EXPECT_EQ(out[9], 0.0f);
  EXPECT_NEAR(out[10], 2.25, 1e-6);
  EXPECT_EQ(out[200], 0.0f);
}

}  // namespace
