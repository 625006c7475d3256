// Sequence FFTs and the spectral-leakage window.
#include "opseq_fixture.h"

#include <algorithm>
#include <cmath>

#include "vexa/opseq/file_ops.h"

namespace {

// Fixture for the FFT tests, with cosines that fall exactly on one frequency bin each and a peak
// finder.
class SeqFFT : public OpseqTest {
protected:
  // Sequences of n samples of cos(2 pi k i / n), one bin per sequence.
  static std::vector<float> Cosines(int n, std::vector<int> bins) {
    std::vector<float> v;
    for (int k : bins)
      for (int i = 0; i < n; ++i) v.push_back((float)std::cos(2.0 * M_PI * k * i / n));
    return v;
  }
  // Returns the offset, measured from from, of the largest value in [from, from + n); a tie goes
  // to the first such value.
  static size_t PeakAt(const std::vector<float> &v, size_t from, size_t n) {
    return (size_t)(std::max_element(v.begin() + (long)from, v.begin() + (long)(from + n)) - v.begin()) - from;
  }
};

// Two sequences of 1024 points; a requested FFT size of 0 is replaced by the sequence size.
TEST_F(SeqFFT, CosinePeaksAtItsBinAndTheAxisFollowsTheRate) {
  WriteFloats("in.bin", Cosines(1024, {37, 200}));
  Cnv.Seq_Sz[0] = 1024;
  Cnv.Win_Lo[0] = 0;
  Cnv.Win_Hi[0] = 1024;
  Cnv.FFTInSz_LAry[0] = 0;
  Cnv.FFT_SmpRate_GHz = 2.0;
  Cnv.FFTOut_ID = 0;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(Cnv.FFTInSz_LAry[0], 1024);
  std::vector<float> out = ReadFloats("out.bin");
  // Each sequence gives 512 magnitudes, n / 2, so the two sequences write 1024 values.
  ASSERT_EQ(out.size(), 1024u);
  EXPECT_EQ(PeakAt(out, 0, 512), 37u);
  EXPECT_EQ(PeakAt(out, 512, 512), 200u);
  EXPECT_NEAR(out[37], 512.0, 1e-2); // |X[k]| of a unit cosine is n / 2
  // From the dialog (messages on) the axis is set without a question: D = rate / (2 M).
  EXPECT_EQ(Dsp.Pts_FSR, 1);
  // 2 GHz / (2 * 512) = 1953125 Hz, stored in MHz as 1.953125.
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 2.0e9 / (2.0 * 512) / 1e6);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 1.953125);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 1.953125);
}

TEST_F(SeqFFT, FromAScriptTheAxisIsAskedForAndAShortSequenceOnlyEndsTheStream) {
  auto in = Cosines(64, {5, 9});
  // The two cosines fill 128 points, and the resize appends 32 zeros as a half sequence.
  in.resize(64 * 2 + 32); // two and a half sequences
  WriteFloats("in.bin", in);
  Cnv.Seq_Sz[0] = 64;
  Cnv.Win_Lo[0] = 0;
  Cnv.Win_Hi[0] = 64;
  Cnv.FFTInSz_LAry[0] = 64;
  Cnv.FFT_SmpRate_GHz = 1.0;
  Dsp.Fsr = 7.0;
  Answer({IDNO});
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // Only the two whole sequences are transformed, 32 values each; the short third one only ends
  // the stream with a warning.
  EXPECT_EQ(ReadFloats("out.bin").size(), 64u);
  EXPECT_EQ(CountBoxes(L"Warning", L"PREMATURE EOF IN [in.bin]\n\nEXPECTED=[64] != READ=[32]"), 1);
  EXPECT_EQ(CountBoxes(L"Question", L"FFT OUTPUT SZ (-1)=[32] SEQ TOTAL=[2]"), 1);
  // Answering no to the axis question leaves the earlier axis value in place.
  EXPECT_EQ(Dsp.Fsr, 7.0);
}

TEST_F(SeqFFT, ZeroPaddedWindowAndTheFourFiles) {
  // A window of 1000 points padded to 4096 gives 2048 values per sequence.
  WriteFloats("in.bin", Cosines(1200, {10}));
  Cnv.Seq_Sz[0] = 1200;
  Cnv.Win_Lo[0] = 100;
  Cnv.Win_Hi[0] = 1100;
  Cnv.FFTInSz_LAry[0] = 4096;
  Cnv.FFTOut_ID = 0;
  // 4096 / 2 = 2048 values per sequence, whatever the window length.
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQFFT, Name(L"in.bin"), Name(L"seq.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(ReadFloats("seq.bin").size(), 2048u);
  // This output setting also writes the Re, Im and Ph files beside the magnitude file.
  Cnv.FFTOut_ID = 5;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFT, Name(L"in.bin"), Name(L"f.bin"), 0, FALSE, TRUE));
  const auto ma = ReadFloats("f.bin"), re = ReadFloats("f.binRe"), im = ReadFloats("f.binIm"), ph = ReadFloats("f.binPh");
  ASSERT_EQ(re.size(), 2048u);
  ASSERT_EQ(im.size(), 2048u);
  ASSERT_EQ(ph.size(), 2048u);
  // Every 97th bin is checked to see that the magnitude equals hypot(Re, Im), with a tolerance
  // that grows with the value.
  for (size_t k = 0; k < 2048; k += 97) EXPECT_NEAR(std::hypot(re[k], im[k]), ma[k], 1e-3 * (1.0 + ma[k])) << k;
}

TEST_F(SeqFFT, WindowsOutsideTheSequenceAreRefused) {
  WriteFloats("in.bin", Ramp(100));
  struct Case {
    const char *what;
    WPARAM id;
    LONG seq, lo, hi;
  };
  const std::vector<Case> cases = {
      {"sequence of 1", OSI_FFT, 1, 0, 1},
      {"window longer than the sequence", OSI_FFT, 10, 0, 20},
      {"negative start", OSI_SEQFFT, 10, -2, 5},
      {"empty window", OSI_SEQFFT, 10, 5, 5},
      {"window past the end", OSI_SEQFFT, 10, 6, 12},
      {"window of one point", OSI_SEQFFT, 10, 3, 4},
      {"leakage window of a sequence of 0", OSI_FFTWINSEQ, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Cnv.Seq_Sz[0] = c.seq;
    Cnv.Win_Lo[0] = c.lo;
    Cnv.Win_Hi[0] = c.hi;
    Cnv.FFTInSz_LAry[0] = 0;
    // Each window or size here is refused before anything is written.
    EXPECT_FALSE(OSIFile(0, 0, c.id, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
}

TEST_F(SeqFFT, LeakageWindowTapersEverySequenceAndResetsAnOversizedWindow) {
  // Two sequences of 4000 ones, so the output is the window function itself, repeated.
  WriteFloats("in.bin", std::vector<float>(8000, 1.0f));
  Cnv.Seq_Sz[0] = 4000;
  Cnv.Win_Lo[0] = 0;
  Cnv.Win_Hi[0] = 5000;
  Cnv.FFT_WinFunc_ID = 1;
  Cnv.FFT_WinFunc_Prm = 0.5;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFTWINSEQ, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // The window of 0..5000 is wider than the sequence, so it is reset to 0..4000 and a warning is
  // shown.
  EXPECT_EQ(CountBoxes(L"Warning", L"WINDOW SIZE=[5000] LARGER THAN SEQ SIZE=[4000]"), 1);
  EXPECT_EQ(Cnv.Win_Lo[0], 0);
  EXPECT_EQ(Cnv.Win_Hi[0], 4000);
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 8000u);
  // Tapered ends, untouched middle, and both sequences alike.
  EXPECT_LT(out[0], 0.01f);
  EXPECT_EQ(out[2000], 1.0f);
  EXPECT_LT(out[3999], 0.01f);
  // Both sequences get the same taper, point for point.
  for (size_t k = 0; k < 4000; k += 250) EXPECT_EQ(out[k], out[k + 4000]);
}

} // namespace
