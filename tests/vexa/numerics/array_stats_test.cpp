// Allan variance, resampling, noise and array statistics against analytic values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "support/temp_dir.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/records/cnv.h"

namespace {

// Block means of a ramp differ by m, and the expected values are checked in both output places:
// the separate out array and, within float precision, framp itself. out holds n / 2 = 20 block
// sizes, m = 1 to 20.
TEST(AllanVariance, RampConstantAndBlocks)
{
  // A unit ramp: block means differ by m, so sigma^2(m) = m^2 / 2.
  const LONG n = 40;
  std::vector<double> ramp(n), out(n / 2);
  std::vector<float> framp(n);
  for (LONG i = 0; i < n; i++) framp[i] = (float)(ramp[i] = i);
  ASSERT_TRUE(AllanVarDev(framp.data(), nullptr, ramp.data(), out.data(), n, FALSE, FALSE));
  for (LONG m = 1; m <= n / 2; m++) {
    EXPECT_NEAR(out[m - 1], m * m / 2.0, 1e-9) << m;
    EXPECT_NEAR(framp[m - 1], m * m / 2.0, 1e-4) << m;  // written over the float input
  }
  StatusCapture status;
  std::vector<double> again(n);
  for (LONG i = 0; i < n; i++) again[i] = i;
  // With no output array and both flags TRUE, results replace the double input as deviations. For
  // m = 4 the variance 16 / 2 = 8 becomes sqrt(8) at index 3. A status line reports the count of
  // block sizes.
  ASSERT_TRUE(AllanVarDev(nullptr, nullptr, again.data(), nullptr, n, TRUE, TRUE));
  EXPECT_NEAR(again[3], std::sqrt(8.0), 1e-12);  // deviation, written over the input
  EXPECT_TRUE(status.Has(0, L"ALLAN [DEV]=[20] OF [20]"));
  std::vector<double> flat(11, 3.25), dev(5);
  // Eleven values give 11 / 2 = 5 block sizes, which is why dev holds 5. A constant input has
  // equal block means, so each result is exactly zero.
  ASSERT_TRUE(AllanVarDev(nullptr, nullptr, flat.data(), dev.data(), 11, TRUE, FALSE));
  for (double v : dev) EXPECT_EQ(v, 0.0);
  // Ten values, m = 4: blocks 0-3 and 4-7, values 8 and 9 unused.
  std::vector<double> x = {1, 1, 1, 1, 3, 3, 3, 3, 100, -100}, r(5);
  // At m = 4 the block means are 1 and 3, so the result is 2^2 / 2 = 2 at r[3]. If the two
  // trailing values were used, r[3] would be far larger.
  ASSERT_TRUE(AllanVarDev(nullptr, nullptr, x.data(), r.data(), 10, FALSE, FALSE));
  EXPECT_DOUBLE_EQ(r[3], 2.0);
}

// Outputs sit at evenly spaced positions from the first x to the last: 0, 4/3, 8/3 and 4. On y = x
// they equal those positions. In the falling case y = 2x, so positions 4, 8/3, 4/3 and 0 give 8,
// 16/3, 8/3 and 0.
TEST(Interpolate, StraightLineAndFallingPositions)
{
  std::vector<double> x = {0, 1, 3, 4}, y = {0, 1, 3, 4}, out(4);
  ASSERT_TRUE(InterpolateFileAry(FALSE, nullptr, nullptr, 4, nullptr, nullptr, nullptr, x.data(), y.data(), out.data(),
                                 FALSE));
  EXPECT_NEAR(out[0], 0.0, 1e-14);
  EXPECT_NEAR(out[1], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(out[2], 8.0 / 3.0, 1e-14);
  EXPECT_NEAR(out[3], 4.0, 1e-14);
  std::vector<double> xf = {4, 3, 1, 0}, yf = {8, 6, 2, 0};
  ASSERT_TRUE(InterpolateFileAry(FALSE, nullptr, nullptr, 4, nullptr, nullptr, nullptr, xf.data(), yf.data(),
                                 out.data(), FALSE));
  EXPECT_NEAR(out[0], 8.0, 1e-13);
  EXPECT_NEAR(out[1], 16.0 / 3.0, 1e-13);
  EXPECT_NEAR(out[2], 8.0 / 3.0, 1e-13);
  EXPECT_NEAR(out[3], 0.0, 1e-13);
  EXPECT_EQ(xf, (std::vector<double>{4, 3, 1, 0}));  // positions restored
}

TEST(Noise, ValuesComeFromTheEvenSet)
{
  NoiseRandomSeed(1234);
  struct Case {
    LONG prec;
    std::set<double> allowed;
  } cases[] = {{1, {0.0}}, {0, {0.0}}, {2, {-0.5, 0.5}}, {4, {-0.75, -0.25, 0.25, 0.75}}};
  for (auto &c : cases) {
    std::vector<double> d(400, 10.0);
    ASSERT_TRUE(NoiseRandomAddAry(nullptr, d.data(), 400, c.prec, FALSE));
    std::set<double> seen;
    for (double v : d) seen.insert(v - 10.0);
    for (double v : seen) EXPECT_TRUE(c.allowed.count(v)) << v;
    EXPECT_EQ(seen.size(), c.allowed.size());
  }
}

TEST(Noise, ConsecutiveCallsDiffer)
{
  // Calls within the same second add different noise; a fixed seed repeats it.
  std::vector<double> a(64, 0.0), b(64, 0.0), c(64, 0.0);
  // The second call continues the seeded sequence, so b differs from a. Reseeding with 99 replays
  // a exactly.
  NoiseRandomSeed(99);
  NoiseRandomAddAry(nullptr, a.data(), 64, 1000, FALSE);
  NoiseRandomAddAry(nullptr, b.data(), 64, 1000, FALSE);
  EXPECT_NE(a, b);
  NoiseRandomSeed(99);
  NoiseRandomAddAry(nullptr, c.data(), 64, 1000, FALSE);
  EXPECT_EQ(a, c);
}

TEST(Resize, SizeAndStepRules)
{
  // The first argument picks the slot of Cnv.RSzOut_ULAry and Cnv.RSFrqStpOut_DAry where the
  // output size and step are stored.
  BoxCapture boxes;
  std::vector<double> ramp(100);
  for (int i = 0; i < 100; i++) ramp[i] = 2.0 * i;
  float *out = nullptr;
  // A negative output size acts as a factor: -2 turns 100 points into 200 at step 1 / 2. Output j
  // therefore samples the ramp at 0.5 j, which gives 2 * 0.5 * j.
  ASSERT_TRUE(ResizeFileAry(3, FALSE, nullptr, nullptr, TRUE, 100, -2, 1.0, 0.0, nullptr, ramp.data(), &out, 1.0, FALSE));
  EXPECT_EQ(Cnv.RSzOut_ULAry[3], 200u);
  EXPECT_EQ(Cnv.RSFrqStpOut_DAry[3], 0.5);
  for (int j = 0; j < 200; j++) EXPECT_NEAR(out[j], 2.0 * 0.5 * j, 1e-4);  // beyond the end the last piece continues
  FFree1Dim(&out);

  // With sizing by step, an output step of 3 over 100 points gives 33 points. out[10] then lies at
  // position 30, where the ramp is 60.
  ASSERT_TRUE(ResizeFileAry(4, FALSE, nullptr, nullptr, FALSE, 100, 0, 1.0, 3.0, nullptr, ramp.data(), &out, 1.0, FALSE));
  EXPECT_EQ(Cnv.RSzOut_ULAry[4], 33u);
  EXPECT_NEAR(out[10], 60.0, 1e-4);
  FFree1Dim(&out);

  // Scaling and the clamp at 1e20.
  std::vector<float> big(10, 5.0f);
  // The scale of 1e20 times 5 would give 5e20, so the output is clamped to 1e20.
  ASSERT_TRUE(ResizeFileAry(0, FALSE, nullptr, nullptr, TRUE, 10, 10, 1.0, 0.0, big.data(), nullptr, &out, 1e20, FALSE));
  EXPECT_EQ(out[5], 1e20f);
  FFree1Dim(&out);

  EXPECT_FALSE(ResizeFileAry(0, FALSE, nullptr, nullptr, TRUE, 0, 10, 1.0, 0.0, big.data(), nullptr, &out, 1.0, FALSE));
  EXPECT_FALSE(ResizeFileAry(0, FALSE, nullptr, nullptr, FALSE, 10, 0, 1.0, 0.0, big.data(), nullptr, &out, 1.0, FALSE));
  EXPECT_TRUE(boxes.Saw(L"ResizeFileAry()\n\nRESIZE FILE|ARY OPERATION\n\nINPUT SZ | INPUT FRQ STP ZERO\n\nABORTING"));
  EXPECT_TRUE(boxes.Saw(L"ResizeFileAry()\n\nRESIZE FILE|ARY OPERATION\n\nOUTPUT FRQ STP IS ZERO\n\nABORTING"));
  // Neither refused call sets out.
  EXPECT_EQ(out, nullptr);
}

// Outputs of more points than a LONG counts (a factor of 1e9, a step ratio
// of 1e-9) are refused as the allocation they would need, without any
// arithmetic that overflows; nothing is made and no size is stored.
TEST(Resize, OutputsBeyondThePointLimitAreRefused)
{
  struct Case {
    const char *what;
    BOOL sz_stat;
    LONG o_sz;
    double o_stp;
    float *given;  // the caller's output array, or null
  };
  std::vector<float> in(100, 1.0f), mine(100, 0.0f);
  // 100 points times a factor of 1e9, or divided by a step ratio of 1e-9, would give 1e11 points.
  // That is far beyond the largest LONG, about 2.1e9.
  const Case cases[] = {
      {"factor 1e9", TRUE, -1000000000, 0.0, nullptr},
      {"factor 1e9 into the caller's array", TRUE, -1000000000, 0.0, mine.data()},
      {"the lowest factor", TRUE, INT32_MIN, 0.0, nullptr},
      {"step ratio 1e-9", FALSE, 0, 1e-9, nullptr},
      {"step ratio 1e-300", FALSE, 0, 1e-300, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BoxCapture boxes;
    // A known value in slot 5 shows that a refused call stores no size.
    Cnv.RSzOut_ULAry[5] = 7;
    float *out = c.given;
    EXPECT_FALSE(ResizeFileAry(5, FALSE, nullptr, nullptr, c.sz_stat, 100, c.o_sz, 1.0, c.o_stp, in.data(), nullptr,
                               &out, 1.0, FALSE));
    EXPECT_TRUE(boxes.Saw(L"ResizeFileAry()\n\nout_fpt\n\nCORE ALLOCATION ERROR"));
    // A caller's array stays in place, and a null pointer stays null.
    EXPECT_EQ(out, c.given);
    EXPECT_EQ(Cnv.RSzOut_ULAry[5], 7u);
  }
}

TEST(Resize, SineIsResampledAndFileModeWorks)
{
  ScratchDir dir;
  const int n = 200;
  std::vector<float> s(n);
  for (int i = 0; i < n; i++) s[i] = (float)std::sin(0.05 * i);
  {
    std::ofstream f(dir.Path() / "in", std::ios::binary);
    f.write((const char *)s.data(), sizeof(float) * n);
  }
  std::wstring in = dir.File("in"), out = dir.File("out");
  // The input is 200 raw floats with no header. Asking for 3n points at input step 1 samples
  // output j at input position j / 3.
  ASSERT_TRUE(ResizeFileAry(1, TRUE, in.data(), out.data(), TRUE, n, 3 * n, 1.0, 0.0, nullptr, nullptr, nullptr, 1.0,
                            FALSE));
  std::ifstream f(dir.Path() / "out", std::ios::binary);
  std::vector<float> r(3 * n);
  ASSERT_TRUE(f.read((char *)r.data(), sizeof(float) * r.size()));
  // Away from the last knots, where the natural end condition departs from sin.
  for (int j = 0; j < 3 * (n - 10); j++) EXPECT_NEAR(r[j], std::sin(0.05 * j / 3.0), 2e-5) << j;
}

// Each thread uses its own slot t + 1, its own size and its own bad[t] counter. Any cross-talk in
// the shared Cnv arrays would show as a wrong size or wrong values.
TEST(Resize, ConcurrentCallsOnSeparateSets)
{
  std::vector<int> bad(6, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 6; t++)
    pool.emplace_back([t, &bad] {
      ULONG n = 300 + 50 * t;
      std::vector<double> in(n);
      for (ULONG i = 0; i < n; i++) in[i] = t + 0.25 * i;
      for (int rep = 0; rep < 30; rep++) {
        float *out = nullptr;
        if (!ResizeFileAry((short)(t + 1), FALSE, nullptr, nullptr, TRUE, n, -2, 1.0, 0.0, nullptr, in.data(), &out,
                           1.0, FALSE))
          bad[t]++;
        // Doubling with step 1 / 2 puts output j at input position j / 2, so on the line t + 0.25
        // i it should read t + 0.125 j.
        for (ULONG j = 0; j < 2 * n; j++)
          if (std::fabs(out[j] - (t + 0.25 * 0.5 * j)) > 1e-3) bad[t]++;
        FFree1Dim(&out);
        if (Cnv.RSzOut_ULAry[t + 1] != 2 * n) bad[t]++;
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0);
}

// The rms field holds the spread with an n - 1 divisor. For the table below, the squared
// deviations from the mean 5 sum to 32, and 32 / 7 gives sqrt(32 / 7).
struct StatCase {
  std::vector<double> v;
  LONG mk1, mk2;
  double mn, mx, ave, rms;
};

TEST(Statistics, MinMaxMeanDeviationTable)
{
  // Reversed, negative or overrunning marks all fall back to the whole array. A single value gives
  // a spread of 0 rather than dividing by zero.
  std::vector<StatCase> cases = {
      {{2, 4, 4, 4, 5, 5, 7, 9}, 0, 0, 2, 9, 5, std::sqrt(32.0 / 7.0)},
      {{2, 4, 4, 4, 5, 5, 7, 9}, 5, 2, 2, 9, 5, std::sqrt(32.0 / 7.0)},   // reversed marks: whole array
      {{2, 4, 4, 4, 5, 5, 7, 9}, 1, 3, 4, 4, 4, 0},
      {{2, 4, 4, 4, 5, 5, 7, 9}, -1, 3, 2, 9, 5, std::sqrt(32.0 / 7.0)},
      {{2, 4, 4, 4, 5, 5, 7, 9}, 6, 8, 2, 9, 5, std::sqrt(32.0 / 7.0)},   // mk2 beyond the end
      {{-3.5}, 0, 0, -3.5, -3.5, -3.5, 0},
  };
  for (auto &c : cases) {
    LONG n = (LONG)c.v.size();
    std::vector<float> f(c.v.begin(), c.v.end());
    std::vector<LONG> l;
    for (double v : c.v) l.push_back((LONG)v);
    double mn, mx, ave, rms;
    ASSERT_TRUE(ManFindMinMaxAveRMS1DAry(nullptr, nullptr, c.v.data(), n, c.mk1, c.mk2, &mn, &mx, &ave, &rms));
    EXPECT_DOUBLE_EQ(mn, c.mn);
    EXPECT_DOUBLE_EQ(mx, c.mx);
    EXPECT_DOUBLE_EQ(ave, c.ave);
    EXPECT_NEAR(rms, c.rms, 1e-14);
    // Null mean and spread pointers are accepted when only the extremes are wanted.
    ASSERT_TRUE(ManFindMinMaxAveRMS1DAry(nullptr, f.data(), nullptr, n, c.mk1, c.mk2, &mn, &mx, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(mx, c.mx);
  }
  double mn = 7, mx = 7;
  // An empty array is refused, and the outputs keep their prior values.
  EXPECT_FALSE(ManFindMinMaxAveRMS1DAry(nullptr, nullptr, nullptr, 0, 0, 0, &mn, &mx, nullptr, nullptr));
  EXPECT_EQ(mn, 7);
}

TEST(Statistics, DifferenceOfTwoArrays)
{
  std::vector<double> a = {1, 2, 3, 4}, b = {1, 2, 3, 4}, c = {2, 4, 6, 8};
  double mn, mx, ave, rms;
  ASSERT_TRUE(ManFindMinMaxDiffAveRMS2DAry(nullptr, nullptr, nullptr, nullptr, a.data(), b.data(), 4, &mn, &mx, &ave, &rms));
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(ave, 0);
  EXPECT_EQ(rms, 0);
  LONG la[] = {1, 2, 3, 4}, lc[] = {2, 4, 6, 8};
  // The differences are the second array minus the first: 1, 2, 3 and 4. That gives a mean of 2.5,
  // and squared deviations of 2.25 + 0.25 + 0.25 + 2.25 = 5, so the spread is sqrt(5 / 3).
  ASSERT_TRUE(ManFindMinMaxDiffAveRMS2DAry(la, lc, nullptr, nullptr, nullptr, nullptr, 4, &mn, &mx, &ave, &rms));
  EXPECT_EQ(mn, 1);
  EXPECT_EQ(mx, 4);
  EXPECT_EQ(ave, 2.5);
  EXPECT_NEAR(rms, std::sqrt(5.0 / 3.0), 1e-15);
  EXPECT_FALSE(ManFindMinMaxDiffAveRMS2DAry(la, lc, nullptr, nullptr, nullptr, nullptr, 0, &mn, &mx, &ave, &rms));
  (void)c;
}

// The file mode names the system's reason when its output cannot be created:
// here the output's folder is a regular file, which refuses root as anyone.
TEST(ResizeFileAry, ACreateFailureNamesTheReason)
{
  ScratchDir dir("vexa_resize_");
  std::ofstream(dir.Path() / "plain") << "x";
  BoxCapture boxes;
  // in.bin is never written. Saw only asks that the create-failure box be among those shown, so it
  // does not depend on what else is reported.
  std::wstring in = dir.File("in.bin"), out = dir.File("plain") + L"/out.bin";
  EXPECT_FALSE(ResizeFileAry(5, TRUE, in.data(), out.data(), TRUE, 10, 20, 1.0, 0.0, nullptr, nullptr, nullptr, 1.0,
                             FALSE));
  EXPECT_TRUE(boxes.Saw(L"ResizeFileAry()\n\nRESIZE FILE|ARY OPERATION\n\nFAILED TO CREATE BINARY FILE [" + out +
                        L"] FOR WRITING\n\nNot a directory\n\nABORTING"));
}

}  // namespace
