// The damped cross-correlation of two arrays in both forms: the position of
// the best shift, its tie-break toward zero shift at the decimal resolution,
// damping, NaN values, an analytic Gaussian pair, the weight cache of a
// processing set and an allocation failure.
#include "opseq_fixture.h"

#include <cmath>
#include <limits>

#include "vexa/core/typed_arrays.h"
#include "vexa/opseq/cross_corr.h"

namespace {

class CrossCorrArysTest : public OpseqTest {
protected:
  // The chosen position and maximum of both forms (the processing-set form
  // summing over the whole array).
  struct Pick {
    LONG k = -1;
    double m = 0.0;
  };
  static Pick Plain(std::vector<float> a, std::vector<float> b, LONG rad, double d) {
    Pick p;
    EXPECT_TRUE(CrossCorrArys(a.data(), b.data(), (ULONG)a.size(), rad, d, &p.k, &p.m));
    return p;
  }
  static Pick Set(std::vector<float> a, std::vector<float> b, LONG rad, double d, short set = 3) {
    Pick p;
    EXPECT_TRUE(CrossCorrArysTS(set, a.data(), b.data(), (ULONG)a.size(), (LONG)a.size(), rad, d, &p.k, &p.m));
    return p;
  }
};

TEST_F(CrossCorrArysTest, ChoicesOfBothForms) {
  struct Case {
    const char *what;
    std::vector<float> a, b;
    LONG rad;
    double d;
    LONG plain, set; // chosen positions
    double max;
  };
  std::vector<float> equal_a(21, 0.0f), equal_b(21, 0.0f);
  equal_a[10] = 1.0f;
  equal_b[8] = equal_b[12] = 1.0f; // shifts -2 and +2 pair equally: 1 / 19 each
  // All ones but the first point of b a float step below 1: the zero shift and
  // the shift -1 come within 4e-9 of the exact maximum 1.0 at shift +1 and tie
  // with it at the resolution 1e-8.
  std::vector<float> near_a(20, 1.0f), near_b(20, 1.0f);
  near_b[0] = 1.0f - 0x1p-24f;
  const std::vector<Case> cases = {
      {"one point moved up by one", {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, 2, 0.0, 3, 3, 0.25},
      {"radius 0: the mean product of all pairs", {1, 2, 3}, {2, 2, 2}, 0, 0.0, 0, 0, 4.0},
      {"constant correlation: every position ties, zero shift", std::vector<float>(8, 1.0f),
       std::vector<float>(8, 1.0f), 3, 0.0, 3, 3, 1.0},
      {"two exact maxima at -2 and +2", equal_a, equal_b, 5, 0.0, 3, 7, 1.0 / 19.0},
      {"a value within the resolution nearer to zero shift", near_a, near_b, 1, 0.0, 1, 1, 1.0},
      {"all zero: zero shift", std::vector<float>(6, 0.0f), std::vector<float>(6, 0.0f), 2, 0.0, 2, 2, 0.0},
      {"shifts beyond the array have no pairs", {0, 1}, {1, 0}, 3, 0.0, 2, 2, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Pick p = Plain(c.a, c.b, c.rad, c.d), s = Set(c.a, c.b, c.rad, c.d);
    EXPECT_EQ(p.k, c.plain);
    EXPECT_EQ(s.k, c.set);
    EXPECT_NEAR(p.m, c.max, 1e-15);
    EXPECT_NEAR(s.m, c.max, 1e-15);
  }
  // Shifts of the array's length or more have no pairs: value 0.
  Set({0, 1}, {1, 0}, 3, 0.0);
  for (int k : {0, 1, 5, 6}) EXPECT_EQ(Cnv.Tmp_CCCtr_DPt[3][k], 0.0) << k;
}

TEST_F(CrossCorrArysTest, DampingTwoSilencesShiftsFromHalfTheRadius) {
  // A positive feature moved by 7: beyond R/2 the weight is 0, so the choice
  // stays inside |s| < 5 and the negative radius counts as 0.
  std::vector<float> a(60, 0.1f), b(60, 0.1f);
  a[30] = 5.0f;
  b[37] = 5.0f;
  const Pick damped = Plain(a, b, 10, 2.0), plain = Plain(a, b, 10, 0.0), neg = Plain(a, b, 10, -2.0);
  EXPECT_EQ(plain.k, 17);
  EXPECT_LT(std::labs(damped.k - 10), 5);
  EXPECT_EQ(neg.k, damped.k); // a negative damping is its magnitude
  EXPECT_EQ(Plain(a, b, -4, 0.0).k, 0);
}

TEST_F(CrossCorrArysTest, GaussianMovedByAFraction) {
  // exp(-(i-p)^2 / 2 sigma^2) at p in a and p + delta in b: the correlation of
  // two Gaussians peaks at delta, so the nearest whole shift is chosen, and the
  // correction R - k moves b's peak onto a's.
  const double sigma = 4.0, p = 100.0;
  const LONG rad = 10;
  for (double delta : {2.3, -4.7, 0.6}) {
    SCOPED_TRACE(delta);
    std::vector<float> a(200), b(200);
    for (int i = 0; i < 200; ++i) {
      a[(size_t)i] = (float)std::exp(-(i - p) * (i - p) / (2 * sigma * sigma));
      b[(size_t)i] = (float)std::exp(-(i - p - delta) * (i - p - delta) / (2 * sigma * sigma));
    }
    for (const Pick &k : {Plain(a, b, rad, 0.0), Set(a, b, rad, 0.0)}) {
      EXPECT_EQ(k.k, rad + (LONG)std::lround(delta));
      const LONG correction = rad - k.k;
      LONG peak = 0;
      for (int i = 1; i < 200; ++i)
        if (b[(size_t)i] > b[(size_t)peak]) peak = i;
      EXPECT_EQ(peak + correction, (LONG)p);
    }
  }
}

TEST_F(CrossCorrArysTest, NaNIsNeverChosen) {
  // A NaN in a reaches the shifts whose pairs include it; the others win.
  std::vector<float> a(10, 1.0f), b(10, 1.0f);
  a[0] = std::numeric_limits<float>::quiet_NaN(); // shifts 0 and +1
  EXPECT_EQ(Plain(a, b, 1, 0.0).k, 0);
  EXPECT_EQ(Set(a, b, 1, 0.0).k, 0);
  a[0] = 1.0f;
  a[9] = std::numeric_limits<float>::quiet_NaN(); // shifts -1 and 0: the first position is NaN
  EXPECT_EQ(Plain(a, b, 1, 0.0).k, 2);
  EXPECT_EQ(Set(a, b, 1, 0.0).k, 2);
  std::vector<float> all(4, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Plain(all, all, 1, 0.0).k, 1);
}

TEST_F(CrossCorrArysTest, FarNegativeValuesDoNotOverflowTheComparison) {
  // C = -1e38 at shift -1, 0 at zero shift, 1 at +1: only +1 ties with the maximum.
  EXPECT_EQ(Plain({1.0f, -1e19f}, {1e19f, 1.0f}, 1, 0.0).k, 2);
  EXPECT_EQ(Set({1.0f, -1e19f}, {1e19f, 1.0f}, 1, 0.0).k, 2);
}

TEST_F(CrossCorrArysTest, WindowOfTheProcessingSetForm) {
  // Only the first cc_sz positions are summed: a feature beyond them is not seen.
  std::vector<float> a(40, 0.0f), b(40, 0.0f);
  a[5] = b[8] = 1.0f;   // inside a window of 10: shift +3
  a[30] = b[27] = 4.0f; // outside it: shift -3 would win over the whole array
  LONG k = -1;
  ASSERT_TRUE(CrossCorrArysTS(2, a.data(), b.data(), 40, 10, 5, 0.0, &k, nullptr));
  EXPECT_EQ(k, 8);
  ASSERT_TRUE(CrossCorrArysTS(2, a.data(), b.data(), 40, 40, 5, 0.0, &k, nullptr));
  EXPECT_EQ(k, 2);
}

TEST_F(CrossCorrArysTest, WeightsOfASetAreKeptUntilRadiusOrDampingChange) {
  std::vector<float> a(30, 1.0f), b(30, 1.0f);
  const short set = 5;
  Set(a, b, 4, 1.0, set);
  const double *weights = Cnv.Tmp_CCWtCoeff_DPt[set];
  ASSERT_NE(weights, nullptr);
  EXPECT_DOUBLE_EQ(weights[0], 0.0);
  EXPECT_DOUBLE_EQ(weights[2], 0.5);
  // A weight changed by hand survives a call with the same radius and damping:
  // the table is not made again.
  Cnv.Tmp_CCWtCoeff_DPt[set][4] = 7.0;
  EXPECT_DOUBLE_EQ(Set(a, b, 4, 1.0, set).m, 7.0);
  // Another damping makes it again.
  Set(a, b, 4, 0.5, set);
  EXPECT_DOUBLE_EQ(Cnv.Tmp_CCWtCoeff_DPt[set][4], 1.0);
  EXPECT_DOUBLE_EQ(Cnv.Tmp_CCWtCoeff_DPt[set][0], 0.5);
  EXPECT_EQ(Cnv.Tmp_CCRad_1DSz_Old[set], 4);
}

TEST_F(CrossCorrArysTest, AllocationFailureStoresZeroShift) {
  std::vector<float> a(10, 1.0f), b(10, 1.0f);
  TypedArraySetFailLimit(8000);
  LONG k = -1, k2 = -1;
  const BOOL plain = CrossCorrArys(a.data(), b.data(), 10, 600, 0.0, &k, nullptr);
  const BOOL set = CrossCorrArysTS(7, a.data(), b.data(), 10, 10, 700, 0.0, &k2, nullptr);
  TypedArraySetFailLimit(0);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(set);
  EXPECT_EQ(k, 600);
  EXPECT_EQ(k2, 700);
  EXPECT_EQ(CountBoxes(L"Error", L"CrossCorrArys()/ctr_dary/wtcoeff_dary/equal_lary - CORE ALLOCATION ERROR"), 1);
  EXPECT_EQ(CountBoxes(L"Error", L"CrossCorrArysTS()/Cnv.Tmp_CCCtr_DPt"), 1);
  // The set is made again at its next call.
  ASSERT_TRUE(CrossCorrArysTS(7, a.data(), b.data(), 10, 10, 3, 0.0, &k2, nullptr));
  EXPECT_EQ(k2, 3);
}

} // namespace
