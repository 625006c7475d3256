// Phase helpers and complex file arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/phase.h"
#include "vexa/records/cnv.h"

namespace {

// Phases are atan2(im, re) in degrees: (0,1) gives 90, (-1,0) 180, (0,-1) -90, and (1,1) 45. For
// float input, (0,0) gives 0 and is counted on status part 2 rather than refused.
TEST(PhaseCalc, QuadrantsZerosAndRefusal)
{
  StatusCapture status;
  float re[] = {0, -1, 0, 0, 1}, im[] = {1, 0, -1, 0, 1}, ph[5];
  ASSERT_TRUE(FFTwPhaseCalcAry(re, im, nullptr, nullptr, nullptr, 5, ph));
  EXPECT_FLOAT_EQ(ph[0], 90.0f);
  EXPECT_FLOAT_EQ(ph[1], 180.0f);
  EXPECT_FLOAT_EQ(ph[2], -90.0f);
  EXPECT_FLOAT_EQ(ph[3], 0.0f);
  EXPECT_FLOAT_EQ(ph[4], 45.0f);
  EXPECT_TRUE(status.Has(2, L"ATAN2 ERRORS=[1] - BOTH FLOAT ARGS ZERO"));

  // On the double-array path, the same (0,0) pair aborts with a box instead, and the output keeps
  // its earlier value 7.
  BoxCapture boxes;
  double dre[] = {0, 1}, dim[] = {0, 1};
  float out[2] = {7, 7};
  EXPECT_FALSE(FFTwPhaseCalcAry(nullptr, nullptr, dre, dim, nullptr, 2, out));
  EXPECT_EQ(out[0], 7);
  EXPECT_TRUE(boxes.Saw(L"FFTwPhaseCalcAry()\n\nINVALID ARG TO ATAN2\n\nABORTING"));
}

struct WrapCase {
  BOOL unwrap;
  double scale;
  std::vector<double> in, out;
};

// Unwrapping adds multiples of 360 until each step from the previous raw value lies within ±180:
// 170 then -170 is a step of -340, which becomes +20, giving 190. A step of exactly 180 is kept.
// Wrapping maps into ±180 (190 to -170), but 5e8 comes back as it is. Scale 0.5 halves the period:
// 100 becomes -80.
TEST(PhaseWrap, UnwrapAndWrapTable)
{
  std::vector<WrapCase> cases = {
      {TRUE, 1.0, {170, -170}, {170, 190}},
      {TRUE, 1.0, {0, 180, 0}, {0, 180, 0}},
      {TRUE, 1.0, {10, 350, 20, -300}, {10, -10, 20, 60}},
      {FALSE, 1.0, {190}, {-170}},
      {FALSE, 1.0, {-200}, {160}},
      {FALSE, 1.0, {100}, {100}},
      {FALSE, 1.0, {5e8}, {5e8}},
      {FALSE, 0.5, {100, 200, -95}, {-80, 20, 85}},
  };
  for (auto &c : cases) {
    std::vector<double> d = c.in;
    // The float copy is checked with a tolerance that grows with the value, since float cannot
    // hold 5e8 or the unwrapped sums to 1e-9.
    std::vector<float> f(c.in.begin(), c.in.end());
    ASSERT_TRUE(FFTwPhaseWrapUnwrap(c.unwrap, (LONG)d.size(), f.data(), d.data(), c.scale));
    for (size_t i = 0; i < d.size(); i++) {
      EXPECT_NEAR(d[i], c.out[i], 1e-9) << "case " << c.in[0] << " element " << i;
      EXPECT_NEAR(f[i], c.out[i], 1e-3 * (1 + std::fabs(c.out[i])));
    }
  }
}

TEST(PhaseWrap, UnwrappedRampRecoversLinearPhase)
{
  // The wrapped phase of a steep linear ramp unwraps to the ramp itself.
  std::vector<double> ph(200);
  // std::remainder puts 37i into [-180, 180]. Each true step of 37 is under 180, so unwrapping,
  // here with no float array, restores 37i, up to 7363 at i = 199.
  for (int i = 0; i < 200; i++) ph[i] = std::remainder(37.0 * i, 360.0);
  ASSERT_TRUE(FFTwPhaseWrapUnwrap(TRUE, 200, nullptr, ph.data(), 1.0));
  for (int i = 0; i < 200; i++) EXPECT_NEAR(ph[i], 37.0 * i, 1e-9);
}

TEST(PhaseShift, QuarterTurn)
{
  float re[] = {1, 0}, im[] = {0, 2};
  // A 90-degree shift multiplies each value by i: (1,0) becomes (0,1) and (0,2) becomes (-2,0).
  ASSERT_TRUE(FFTwPhaseShiftAry(90.0, 2, re, im));
  EXPECT_NEAR(re[0], 0, 1e-7);
  EXPECT_NEAR(im[0], 1, 1e-7);
  EXPECT_NEAR(re[1], -2, 1e-7);
  EXPECT_NEAR(im[1], 0, 1e-7);
}

// Each complex file is a pair named with "Re" and "Im" appended. Mode 0 multiplies, (1+2i)(3+4i) =
// -5+10i; mode 1 divides that by b back to 1+2i; mode 2 writes |3+4i| = 5 to "Ma"; mode 3 rotates
// a by Cnv.FFT_PhasePrm degrees, (1+2i)·i = -2+i. Indices 12345 and n-1 check values beyond the
// first block.
TEST(ComplexFiles, MultiplyDivideMagnitudeRotate)
{
  ScratchDir dir;
  // 70,000 values: two blocks; every value the same pair so the results are known.
  const size_t n = 70000;
  ScratchDir::WriteFloats(dir.Path() / "aRe", std::vector<float>(n, 1.0f));
  ScratchDir::WriteFloats(dir.Path() / "aIm", std::vector<float>(n, 2.0f));
  ScratchDir::WriteFloats(dir.Path() / "bRe", std::vector<float>(n, 3.0f));
  ScratchDir::WriteFloats(dir.Path() / "bIm", std::vector<float>(n, 4.0f));
  std::wstring a = dir.File("a"), b = dir.File("b"), p = dir.File("p"), q = dir.File("q"), m = dir.File("m"),
               r = dir.File("r");
  ASSERT_TRUE(FFTwMultDivFile(a.data(), b.data(), p.data(), 0));
  auto pre = ScratchDir::ReadFloats(dir.Path() / "pRe"), pim = ScratchDir::ReadFloats(dir.Path() / "pIm");
  ASSERT_EQ(pre.size(), n);
  EXPECT_EQ(pre[0], -5.0f);
  EXPECT_EQ(pim[n - 1], 10.0f);
  ASSERT_TRUE(FFTwMultDivFile(p.data(), b.data(), q.data(), 1));
  auto qre = ScratchDir::ReadFloats(dir.Path() / "qRe"), qim = ScratchDir::ReadFloats(dir.Path() / "qIm");
  EXPECT_FLOAT_EQ(qre[n - 1], 1.0f);
  EXPECT_FLOAT_EQ(qim[0], 2.0f);
  ASSERT_TRUE(FFTwMultDivFile(b.data(), nullptr, m.data(), 2));
  auto mag = ScratchDir::ReadFloats(dir.Path() / "mMa");
  ASSERT_EQ(mag.size(), n);
  EXPECT_FLOAT_EQ(mag[12345], 5.0f);
  Cnv.FFT_PhasePrm = 90.0;
  ASSERT_TRUE(FFTwMultDivFile(a.data(), nullptr, r.data(), 3));
  auto rre = ScratchDir::ReadFloats(dir.Path() / "rRe"), rim = ScratchDir::ReadFloats(dir.Path() / "rIm");
  EXPECT_NEAR(rre[0], -2.0f, 1e-6);
  EXPECT_NEAR(rim[0], 1.0f, 1e-6);
}

TEST(ComplexFiles, LengthMismatchAndPrematureEnd)
{
  ScratchDir dir;
  BoxCapture boxes;
  ScratchDir::WriteFloats(dir.Path() / "aRe", std::vector<float>(10, 1.0f));
  ScratchDir::WriteFloats(dir.Path() / "aIm", std::vector<float>(10, 1.0f));
  ScratchDir::WriteFloats(dir.Path() / "bRe", std::vector<float>(12, 1.0f));
  ScratchDir::WriteFloats(dir.Path() / "bIm", std::vector<float>(12, 1.0f));
  std::wstring a = dir.File("a"), b = dir.File("b"), o = dir.File("o"), c = dir.File("c");
  // Lengths 10 and 12 differ, so the call refuses before creating any output file.
  EXPECT_FALSE(FFTwMultDivFile(a.data(), b.data(), o.data(), 0));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "oRe"));
  EXPECT_EQ(boxes.Count(L"Warning"), 1u);

  // An imaginary file shorter than its real file: caught as a length mismatch
  // before anything is written.
  ScratchDir::WriteFloats(dir.Path() / "cRe", std::vector<float>(10, 1.0f));
  ScratchDir::WriteFloats(dir.Path() / "cIm", std::vector<float>(6, 1.0f));
  EXPECT_FALSE(FFTwMultDivFile(c.data(), nullptr, o.data(), 2));
  EXPECT_EQ(boxes.Count(L"Warning"), 2u);

  // Missing inputs.
  std::wstring none = dir.File("none");
  EXPECT_FALSE(FFTwMultDivFile(none.data(), nullptr, o.data(), 2));
  // The missing file is reported with the "Re" suffix, so the real part is the file the call opens
  // first.
  EXPECT_TRUE(boxes.Saw(L"FAILED TO OPEN BINARY INPUT FILE [" + none + L"Re] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING"));
}

}  // namespace
