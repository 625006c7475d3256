// FFT smoothing in overlapping blocks and the removal of single-point glitches.
#include "opseq_fixture.h"

#include <cmath>

#include "vexa/opseq/file_ops.h"

namespace {

// Smoothing tests use the shared fixture unchanged.
class SmoothOps : public OpseqTest {};

// A straight line with a component at the highest frequency: the low-pass
// removes the alternating part and keeps the line.
std::vector<float> LinePlusNyquist(int n) {
  std::vector<float> v((size_t)n);
  // The alternating part starts at -1 for i = 0.
  for (int i = 0; i < n; ++i) v[(size_t)i] = 0.01f * (float)i + ((i & 1) ? 1.0f : -1.0f);
  return v;
}

TEST_F(SmoothOps, SmoothingKeepsTheLengthAndOnlyTheRangeChanges) {
  const int n = 200000;
  std::vector<float> in = LinePlusNyquist(n);
  WriteFloats("in.bin", in);
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 1000;
  Win.Mark_LAry[0][1] = 2000;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), (size_t)n);
  for (int i = 0; i < n; ++i) {
    // Inside [1000, 2000) the result must lie within 0.05 of the line; outside it, every point
    // must be copied unchanged.
    if (i >= 1000 && i < 2000) {
      ASSERT_NEAR(out[i], 0.01f * (float)i, 0.05f) << i;
    } else {
      ASSERT_EQ(out[i], in[i]) << i;
    }
  }
}

TEST_F(SmoothOps, SmoothingAcrossBlockBoundaries) {
  // Three blocks and a part: every written point away from the file's ends
  // lost the alternating part, also next to the block boundaries.
  const int n = 3 * OSI_BLK_PTS + 1234;
  WriteFloats("in.bin", LinePlusNyquist(n));
  for (float w : {4.0f, 1.0f}) {
    SCOPED_TRACE(w);
    Cnv.FFT_Win = w;
    ASSERT_TRUE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    std::vector<float> out = ReadFloats("out.bin");
    ASSERT_EQ(out.size(), (size_t)n);
    // Only the window of 4 is checked point by point; the window of 1 is checked only for keeping
    // the length.
    if (w == 4.0f) {
      // The first and last 8 points are left out of the check.
      for (int i = 8; i < n - 8; ++i) ASSERT_NEAR(out[i], 0.01f * (float)i, 0.05f) << i;
    }
  }
}

TEST_F(SmoothOps, ShortFilesAreSmoothedWhole) {
  // Three points are fewer than one window of 8, and they are smoothed as a single piece.
  WriteFloats("in.bin", {1, 2, 3});
  Cnv.FFT_Win = 8.0f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 3u);
  // A straight line is its own smoothing.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], 1.0f + i, 1e-4) << i;
}

TEST_F(SmoothOps, DeglitchReplacesTheGlitchByItsNeighbours) {
  std::vector<float> in = Ramp(2000, 5.0f, 0.5f);
  // A single spike of +100 on an otherwise straight ramp.
  in[500] += 100.0f;
  WriteFloats("in.bin", in);
  ASSERT_TRUE(OSIFile(0, 0, OSI_DEGLITCH, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (i == 500)
      EXPECT_FLOAT_EQ(out[i], (in[499] + in[501]) / 2.0f);
    else
      ASSERT_EQ(out[i], in[i]) << i;
  }
  // A clean replacement shows no message box and leaves no temporary file.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
}

TEST_F(SmoothOps, TwoGlitchesThreeApartGiveOneReplacement) {
  std::vector<float> in = Ramp(2000, 5.0f, 0.5f);
  // Two spikes three points apart, the second twice as large.
  in[700] += 60.0f;
  in[703] += 120.0f;
  WriteFloats("in.bin", in);
  ASSERT_TRUE(OSIFile(0, 0, OSI_DEGLITCH, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  int changed = 0;
  for (size_t i = 0; i < in.size(); ++i) changed += out[i] != in[i];
  // Only the larger spike, at 703, is replaced; the one at 700 stays.
  EXPECT_EQ(changed, 1);
  EXPECT_NE(out[703], in[703]);
  EXPECT_EQ(out[700], in[700]);
}

TEST_F(SmoothOps, CleanFileIsCopiedWithANote) {
  std::vector<float> in = Ramp(3000, 1.0f, 0.001f);
  WriteFloats("in.bin", in);
  Cnv.FFT_Win = 6.0f;
  // The question offers a window of 4; answering no keeps 6 in the setting.
  Answer({IDNO}); // keep the window of 6
  ASSERT_TRUE(OSIFile(0, 0, OSI_DEGLITCH, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
  // Nothing is found, so the file written in place is identical to the input.
  EXPECT_EQ(ReadFloats("in.bin"), in);
  EXPECT_EQ(Cnv.FFT_Win, 6.0f);
  EXPECT_EQ(CountBoxes(L"Question", L"WORKS BEST WITH FFT WINDOW OF 4.0!\n\nUSE [4.0] [YES] | CURRENT [6.00] [NO]?"), 1);
  EXPECT_EQ(CountBoxes(L"Info", L"GLITCHES NOT DETECTED IN [in.bin]\n\nTRY DECREASING DEGLITCH WINDOW FROM [10.000000]"), 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"in.bin"});
}

} // namespace
