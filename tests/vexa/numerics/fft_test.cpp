// FFTW transforms and the Tukey window: constant and cosine inputs, Parseval,
// padding, the file mode, the plan cache across threads, window shapes, and the
// linear cross-correlation against a direct sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/fft_transforms.h"

namespace {

TEST(FftConvert, ConstantInputHasOnlyTheZeroBin)
{
  const LONG n = 64;
  // A real transform of n points has n/2 + 1 bins, 33 for 64; the -1 fill would show any entry
  // left unwritten.
  std::vector<float> in(n, 2.5f), mag(n / 2 + 1, -1), re(n / 2 + 1, -1), im(n / 2 + 1, -1), ph(n / 2 + 1, -1);
  ASSERT_TRUE(FFTwConvertAry(0, n, n, in.data(), mag.data(), re.data(), im.data(), ph.data(), 5, FALSE, 0, FALSE,
                             nullptr, FALSE));
  // The zero bin of a constant is n times the value: 64 * 2.5 = 160.
  EXPECT_FLOAT_EQ(re[0], n * 2.5f);
  EXPECT_FLOAT_EQ(mag[0], n * 2.5f);
  for (LONG k = 1; k <= n / 2; k++) {
    EXPECT_NEAR(mag[k], 0.0f, 1e-4);
    EXPECT_NEAR(re[k], 0.0f, 1e-4);
  }
}

TEST(FftConvert, CosineGivesTwoLinesAndParsevalHolds)
{
  // x[n] = cos(2 pi 5 n / N) + 0.5 sin(2 pi 9 n / N): bin 5 has real N/2, bin 9
  // imaginary -N/4 (forward sign convention exp(-i...)).
  const LONG n = 128;
  std::vector<float> in(n);
  double energy = 0;
  for (LONG i = 0; i < n; i++) {
    in[i] = (float)(std::cos(2 * M_PI * 5 * i / n) + 0.5 * std::sin(2 * M_PI * 9 * i / n));
    energy += (double)in[i] * in[i];
  }
  // Each id fills the single output array: the real part for 1, the imaginary part for 2, the
  // magnitude for 0.
  for (short out_id : {1, 2, 0}) {
    std::vector<float> out(n / 2 + 1);
    ASSERT_TRUE(FFTwConvertAry(0, n, n, in.data(), out.data(), nullptr, nullptr, nullptr, out_id, FALSE, 0, FALSE,
                               nullptr, FALSE));
    if (out_id == 1) {
      // A unit cosine puts n/2 = 64 into the real part of its bin.
      EXPECT_NEAR(out[5], n / 2.0, 1e-3);
    }
    if (out_id == 2) {
      // A sine of amplitude 0.5 gives -0.5 * n/2 = -32 = -n/4 in the imaginary part.
      EXPECT_NEAR(out[9], -n / 4.0, 1e-3);
    }
    if (out_id == 0) {
      // Parseval for a real signal: sum x^2 = (|X0|^2 + 2 sum_{1..N/2-1} |Xk|^2 + |X_{N/2}|^2) / N.
      double s = out[0] * (double)out[0] + out[n / 2] * (double)out[n / 2];
      for (LONG k = 1; k < n / 2; k++) s += 2.0 * out[k] * (double)out[k];
      EXPECT_NEAR(s / n, energy, 1e-4 * energy);
    }
  }
}

TEST(FftConvert, PaddingLimitsAndUpdateFlag)
{
  BoxCapture boxes;
  // Nine entries are the 16/2 + 1 bins of the padded length.
  std::vector<float> in(10, 1.0f), out(9, -1.0f);
  // Ten ones padded to 16: bin 0 is 10, bin 8 (Nyquist) is sum (-1)^n over 10 = 0.
  ASSERT_TRUE(FFTwConvertAry(0, 10, 16, in.data(), out.data(), nullptr, nullptr, nullptr, 1, FALSE, 0, FALSE, nullptr,
                             FALSE));
  EXPECT_FLOAT_EQ(out[0], 10.0f);
  EXPECT_NEAR(out[8], 0.0f, 1e-5);
  // tot_pts below the stretch: no padding (6 bins for 10 points).
  std::vector<float> small(6, -1.0f);
  // A total of 4 below the stretch of 10 is ignored, and the ten points are transformed unpadded.
  ASSERT_TRUE(FFTwConvertAry(0, 10, 4, in.data(), small.data(), nullptr, nullptr, nullptr, 1, FALSE, 0, FALSE, nullptr,
                             FALSE));
  EXPECT_FLOAT_EQ(small[0], 10.0f);
  // An id without output writes nothing; an update flag at 1 skips the work.
  std::vector<float> untouched(9, -1.0f);
  EXPECT_TRUE(FFTwConvertAry(0, 10, 16, in.data(), untouched.data(), nullptr, nullptr, nullptr, 4, FALSE, 0, FALSE,
                             nullptr, FALSE));
  // With the flag already 1 the call returns TRUE and leaves the output as it was.
  BOOL done = 1;
  EXPECT_TRUE(FFTwConvertAry(0, 10, 16, in.data(), untouched.data(), nullptr, nullptr, nullptr, 1, FALSE, 0, FALSE,
                             &done, FALSE));
  EXPECT_EQ(untouched[0], -1.0f);
  done = 0;
  // File mode with no name works on the array passed in, and sets the flag to 1 once the transform
  // is done.
  EXPECT_TRUE(FFTwConvertFileAry(FALSE, nullptr, -1, -1, 0, 10, 16, in.data(), untouched.data(), nullptr, nullptr,
                                 nullptr, 1, FALSE, 0, FALSE, &done, FALSE));
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(untouched[0], 10.0f);
  // Equal limits are refused.
  EXPECT_FALSE(FFTwConvertAry(5, 5, 16, in.data(), out.data(), nullptr, nullptr, nullptr, 1, FALSE, 0, FALSE, nullptr,
                              FALSE));
  // The message reports both limits.
  EXPECT_TRUE(boxes.Saw(L"FFTwConvertAry()\n\nARY LIMITS ERROR\n\nLO=[5] HI=[5]\n\nABORTING"));
}

TEST(FftConvert, FileModeWritesFourFiles)
{
  ScratchDir dir;
  const LONG total = 40, lo = 8, hi = 40;  // 32 samples from element 8
  std::vector<float> samples(total);
  // The first 8 samples, 100 each, lie before the stretch, so bin 0 = 32 * 3 = 96 shows they were
  // left out; four cycles of a unit cosine over 32 points put 32/2 = 16 in bin 4.
  for (LONG i = 0; i < total; i++) samples[i] = (float)(i < lo ? 100.0 : 3.0 + std::cos(2 * M_PI * 4 * (i - lo) / 32.0));
  std::wstring name = dir.File("sig");
  {
    std::ofstream out(dir.Path() / "sig", std::ios::binary);
    out.write((const char *)samples.data(), sizeof(float) * total);
  }
  ASSERT_TRUE(FFTwConvertFileAry(TRUE, name.data(), -1, -1, lo, hi, 32, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 FALSE, 0, FALSE, nullptr, FALSE));
  // Each output file takes the input name with Ma, Re, Im or Ph appended.
  auto ma = ScratchDir::ReadFloats(dir.Path() / "sigMa"), re = ScratchDir::ReadFloats(dir.Path() / "sigRe"),
       im = ScratchDir::ReadFloats(dir.Path() / "sigIm"), ph = ScratchDir::ReadFloats(dir.Path() / "sigPh");
  // Each file holds 16 values, half the stretch of 32.
  ASSERT_EQ(ma.size(), 16u);
  ASSERT_EQ(re.size(), 16u);
  ASSERT_EQ(im.size(), 16u);
  ASSERT_EQ(ph.size(), 16u);
  EXPECT_NEAR(re[0], 96.0, 1e-4);
  EXPECT_NEAR(re[4], 16.0, 1e-4);
  EXPECT_NEAR(ma[4], 16.0, 1e-4);
  EXPECT_NEAR(ph[0], 0.0, 1e-4);

  // A file shorter than the stretch: the read error and FALSE.
  BoxCapture boxes;
  // The stretch runs to 100 but the file holds 40 floats, so the read fails with one Warning box.
  EXPECT_FALSE(FFTwConvertFileAry(TRUE, name.data(), -1, -1, 0, 100, 100, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  0, FALSE, 0, FALSE, nullptr, FALSE));
  EXPECT_EQ(boxes.Count(L"Warning"), 1u);
}

TEST(FftConvert, PlanCachePerThread)
{
  std::vector<int> bad(6, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 6; t++)
    pool.emplace_back([t, &bad] {
      for (int rep = 0; rep < 50; rep++) {
        // Each thread starts at a different point in the cycle of 32, 48 and 64 points, so the
        // threads work at different lengths at the same time.
        LONG n = 32 + 16 * ((t + rep) % 3);  // lengths change, forcing rebuilds
        std::vector<float> in(n), re(n / 2 + 1);
        // A distinct bin per thread means a plan or buffer shared across threads would put the
        // peak in the wrong place.
        LONG bin = 1 + t;
        for (LONG i = 0; i < n; i++) in[i] = (float)std::cos(2 * M_PI * bin * i / n);
        if (!FFTwConvertAry(0, n, n, in.data(), re.data(), nullptr, nullptr, nullptr, 1, FALSE, 0, FALSE, nullptr,
                            FALSE))
          bad[t]++;
        if (std::fabs(re[bin] - n / 2.0) > 1e-3) bad[t]++;
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(bad[t], 0);
}

TEST(TukeyWindow, AlphaOneIsHann)
{
  const LONG m = 20;
  std::vector<double> d(m, 1.0);
  std::vector<float> f(m, 1.0f);
  // Both arrays start at 1 and are multiplied in place, so afterwards they hold the window itself.
  ASSERT_TRUE(FFTwFilterAry(0, 1, 1.0, 1.0, 0, m, m, f.data(), d.data()));
  for (LONG k = 0; k < m; k++) {
    // Hann: 0.5(1 - cos(2 pi k / m)), 0 at k = 0 and 1 at k = m/2.
    double hann = 0.5 * (1.0 - std::cos(2 * M_PI * k / m));
    EXPECT_NEAR(d[k], hann, 1e-12) << k;
    EXPECT_NEAR(f[k], hann, 1e-6) << k;
  }
  EXPECT_NEAR(d[0], 0.0, 1e-15);
  EXPECT_NEAR(d[m / 2], 1.0, 1e-15);
}

TEST(TukeyWindow, TaperDepthInverseAndBadArguments)
{
  const LONG m = 40;
  std::vector<double> d(m, 1.0);
  // alpha 0.5: tapers over the first and last 10 elements, middle untouched.
  ASSERT_TRUE(FFTwFilterAry(0, 1, 0.5, 1.0, 0, m, m, nullptr, d.data()));
  EXPECT_NEAR(d[0], 0.0, 1e-15);
  EXPECT_NEAR(d[5], 0.5, 1e-12);
  for (LONG k = 10; k <= 30; k++) EXPECT_EQ(d[k], 1.0);
  // Half depth: the ends become 0.5 instead of 0; inverse halves the middle.
  std::vector<double> h(m, 1.0), inv(m, 1.0);
  // At depth 0.5 the window falls only to 1 - 0.5 = 0.5 at its ends.
  ASSERT_TRUE(FFTwFilterAry(0, 1, 0.5, 0.5, 0, m, m, nullptr, h.data()));
  EXPECT_NEAR(h[0], 0.5, 1e-15);
  // Direction -1 inverts the shape: with depth 0.5 the ends stay 1 and the middle drops to 0.5.
  ASSERT_TRUE(FFTwFilterAry(0, -1, 0.5, 0.5, 0, m, m, nullptr, inv.data()));
  EXPECT_NEAR(inv[0], 1.0, 1e-15);
  EXPECT_NEAR(inv[20], 0.5, 1e-15);
  // A window inside a larger array leaves the rest alone.
  std::vector<double> part(30, 1.0);
  // The window spans elements 10 to 19 of a 30-element array; element 10 is its zero start, and
  // elements 9 and 20 lie outside it.
  ASSERT_TRUE(FFTwFilterAry(0, 1, 1.0, 1.0, 10, 20, 30, nullptr, part.data()));
  EXPECT_EQ(part[9], 1.0);
  EXPECT_NEAR(part[10], 0.0, 1e-15);
  EXPECT_EQ(part[20], 1.0);

  BoxCapture boxes;
  std::vector<double> keep(10, 1.0);
  // hi = 11 runs past the 10 elements of the array.
  EXPECT_FALSE(FFTwFilterAry(0, 1, 1.0, 1.0, 0, 11, 10, nullptr, keep.data()));
  EXPECT_TRUE(boxes.Saw(L"FFTwFilterAry()\n\nINVALID WINDOW SIZE\n\nABORTING"));
  // An alpha of 0 is refused too, raising the second Warning, and neither refused call changes
  // keep.
  EXPECT_FALSE(FFTwFilterAry(0, 1, 0.0, 1.0, 0, 10, 10, nullptr, keep.data()));
  EXPECT_EQ(boxes.Count(L"Warning"), 2u);
  for (double v : keep) EXPECT_EQ(v, 1.0);
}

}  // namespace

#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

TEST(FftConvert, FileModeQuestionsPadAndSetTheAxis)
{
  ScratchDir dir;
  std::vector<float> s(20, 1.0f);
  {
    std::ofstream out(dir.Path() / "q", std::ios::binary);
    out.write((const char *)s.data(), sizeof(float) * s.size());
  }
  std::wstring name = dir.File("q");
  Cnv.FFT_SmpRate_GHz = 2.0;
  // Dsp.Pts_FSR starts at 7 so that the reset to 1 is visible.
  Dsp.Pts_FSR = 7;
  BoxCapture yes(IDYES);
  // The final TRUE turns on the questions, and IDYES answers all of them, including the one asking
  // to pad to 32.
  ASSERT_TRUE(FFTwConvertFileAry(TRUE, name.data(), -1, -1, 0, 20, 32, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 FALSE, 0, FALSE, nullptr, TRUE));
  ASSERT_EQ(yes.Count(L"Question"), 4u);
  EXPECT_EQ(yes.boxes[0].text, L"FFT OF [20] PTS FROM [0] TO [20]\n\nZERO PAD FILE OUT TO [32] POINTS [YES] | [NO]?");
  // Padded to 32: 16 values per file, and the axis step is 2 GS/s / 32 = 62.5 MHz.
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "qMa"), 16u * sizeof(float));
  // The main axis becomes one point per step of 2e9 / 32 Hz, kept in MHz.
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 62.5);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 62.5);
}

TEST(FftCorrelate, FastLengthsHaveOnlySmallFactors)
{
  // The result is the smallest length at or above n built from small factors; 14 and 98 show that
  // 7 counts as small, while 12 and 14 show that 11 and 13 do not.
  EXPECT_EQ(FFTwFastLength(1), 1);
  EXPECT_EQ(FFTwFastLength(11), 12);
  EXPECT_EQ(FFTwFastLength(13), 14);
  EXPECT_EQ(FFTwFastLength(97), 98);
  EXPECT_EQ(FFTwFastLength(1 << 21), 1 << 21);
  EXPECT_EQ(FFTwFastLength((1 << 21) - 1), 1 << 21);
}

TEST(FftCorrelate, EqualsTheDirectSumForEveryShift)
{
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (auto sizes : {std::pair<LONG, LONG>{1, 1}, {5, 9}, {37, 12}, {200, 199}}) {
    const LONG na = sizes.first, nb = sizes.second;
    // A full linear correlation has na + nb - 1 values; the value for shift s goes to index s + na
    // - 1, so for 5 x 9 shift -4 lands at index 0 and shift 8 at index 12.
    std::vector<double> a((size_t)na), b((size_t)nb), out((size_t)(na + nb - 1));
    for (double &v : a) v = u(gen);
    for (double &v : b) v = u(gen);
    ASSERT_TRUE(FFTwCorrelateAry(a.data(), na, b.data(), nb, out.data()));
    for (LONG s = -(na - 1); s < nb; ++s) {
      double direct = 0.0;
      for (LONG i = 0; i < na; ++i)
        if (i + s >= 0 && i + s < nb) direct += a[(size_t)i] * b[(size_t)(i + s)];
      EXPECT_NEAR(out[(size_t)(s + na - 1)], direct, 1e-12) << na << "x" << nb << " s=" << s;
    }
  }
  double one = 1.0;
  // A zero length is refused.
  EXPECT_FALSE(FFTwCorrelateAry(&one, 0, &one, 1, &one));
}

TEST(FftCorrelate, KeptPlansGiveTheValuesOfFreshOnes)
{
  // One work object through lengths that grow, shrink and repeat: every
  // correlation equals, bit for bit, the one made with buffers and plans of its own.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // One work object is reused for every size, so its buffers and plans must follow each change in
  // length.
  FFTCORRWORK work;
  for (auto sizes : {std::pair<LONG, LONG>{300, 200}, {300, 200}, {7, 7}, {1000, 999}, {1, 3}, {1000, 999}}) {
    const LONG na = sizes.first, nb = sizes.second;
    // kept is filled with 9.0 so that any value left unwritten fails the byte comparison.
    std::vector<double> a((size_t)na), b((size_t)nb), fresh((size_t)(na + nb - 1)), kept(fresh.size(), 9.0);
    for (double &v : a) v = u(gen);
    for (double &v : b) v = u(gen);
    ASSERT_TRUE(FFTwCorrelateAry(a.data(), na, b.data(), nb, fresh.data()));
    ASSERT_TRUE(FFTwCorrelateAryWith(a.data(), na, b.data(), nb, kept.data(), &work));
    // The work length is the fast length of the full correlation, na + nb - 1.
    EXPECT_EQ(work.n, FFTwFastLength(na + nb - 1));
    // memcmp requires the bits to match exactly, not merely to lie within a tolerance.
    EXPECT_EQ(std::memcmp(fresh.data(), kept.data(), fresh.size() * sizeof(double)), 0) << na << "x" << nb;
  }
  double one = 1.0;
  // A zero second length is refused even with the work object supplied.
  EXPECT_FALSE(FFTwCorrelateAryWith(&one, 1, &one, 0, &one, &work));
}

}  // namespace
