// Sequence comparison (with alignment through the cross-correlation link),
// sequence ratio and block averaging.
#include "opseq_fixture.h"

#include <cmath>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"

namespace {

// Brute-force stand-in of the damped cross-correlation (damping 0): the
// position k = s + R of the shift s that best lays the sequence a onto the
// reference b, aligned[i] = a[i - s].
BOOL CorrelateStandIn(float *a, float *b, ULONG n, LONG rad, double, LONG *k, double *best_out) {
  // Every shift s in [-rad, rad] is tried; because the test below is a strict >, a tie keeps the
  // smallest shift.
  double best = -1e300;
  for (LONG s = -rad; s <= rad; ++s) {
    double sum = 0.0;
    for (LONG i = 0; i < (LONG)n; ++i) {
      const LONG j = i - s;
      // Points shifted past either end add nothing, as though the sequence were padded with zeros.
      if (j >= 0 && j < (LONG)n) sum += (double)a[j] * b[i];
    }
    if (sum > best) {
      best = sum;
      *k = s + rad;
    }
  }
  // The best sum is returned only if the caller asks for it; the damping argument is not used.
  if (best_out) *best_out = best;
  return TRUE;
}

class SeqCompare : public OpseqTest {
protected:
  // A Gaussian bump of unit width with its peak of 1 at index at.
  static std::vector<float> Bump(int n, int at) {
    std::vector<float> v((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i) v[(size_t)i] = (float)std::exp(-0.5 * (i - at) * (i - at));
    return v;
  }
};

TEST_F(SeqCompare, RmsDifferenceAndAlignment) {
  const int len = 20;
  const auto ref = Bump(len, 10);
  std::vector<float> in = ref;                          // sequence 0: the reference itself
  const auto late = Bump(len, 12);                      // sequence 1: the reference delayed by 2
  in.insert(in.end(), late.begin(), late.end());
  WriteFloats("ref.bin", ref);
  WriteFloats("in.bin", in);
  wcscpy(Cnv.Sub_TFlnm[0], L"ref.bin");
  // The sequence length is 20 points, and the correlation searches shifts up to 5 either way.
  Cnv.AvePts_LAry[0] = len;
  Cnv.CCRad_LAry[0] = 5;
  // Without the cross-correlation the alignment is not available.
  EXPECT_FALSE(OSIFile(0, 0, OSI_SEQCMP, Name(L"in.bin"), Name(L"rms.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"CROSS CORRELATION NOT AVAILABLE"), 1);
  OpsLinks.CrossCorrArys = CorrelateStandIn;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQCMP, Name(L"in.bin"), Name(L"rms.bin"), 0, FALSE, FALSE));
  std::vector<float> rms = ReadFloats("rms.bin");
  ASSERT_EQ(rms.size(), 2u);
  // The reference compared with itself has an RMS difference of exactly 0.
  EXPECT_EQ(rms[0], 0.0f);
  double s = 0.0;
  // The expected RMS is taken from the delayed sequence before it is aligned, point against point.
  for (int i = 0; i < len; ++i) s += (double)(late[(size_t)i] - ref[(size_t)i]) * (late[(size_t)i] - ref[(size_t)i]);
  EXPECT_FLOAT_EQ(rms[1], (float)std::sqrt(s / len));
  // The positions are s + 5: 5 for no shift, and 3 for sequence 1, because late[i] = ref[i - 2] is
  // laid onto ref by s = -2.
  EXPECT_EQ(ReadFloats("ref.bincc"), (std::vector<float>{5.0f, 3.0f}));
  // The aligned sequences are written next to the input, 2 * 20 points.
  std::vector<float> ccf = ReadFloats("in.binccf");
  ASSERT_EQ(ccf.size(), 40u);
  for (int i = 0; i < len; ++i) {
    EXPECT_EQ(ccf[(size_t)i], ref[(size_t)i]);
    // Moved two points towards the start, ending in two zeros.
    EXPECT_EQ(ccf[(size_t)(len + i)], i < len - 2 ? late[(size_t)(i + 2)] : 0.0f) << i;
  }
}

TEST_F(SeqCompare, RefusalsEndBeforeWriting) {
  WriteFloats("in.bin", Ramp(10));
  WriteFloats("empty.bin", {});
  // A radius of 0 keeps the correlation out of these refusals.
  Cnv.CCRad_LAry[0] = 0;
  struct Case {
    const char *what;
    WPARAM id;
    const wchar_t *ref;
    LONG len;
    const wchar_t *box;
  };
  const std::vector<Case> cases = {
      {"no reference", OSI_SEQCMP, L"missing.bin", 5, L"FAILED TO OPEN BINARY FILE [missing.bin]"},
      {"empty reference", OSI_SEQCMP, L"empty.bin", 5, L"INPUT FILE [empty.bin] HOLDS NO WHOLE POINT ([0] BYTES)"},
      {"length 0", OSI_SEQCMP, L"in.bin", 0, L"NOT > 0"},
      {"ratio without reference", OSI_SEQRATIO, L"missing.bin", 5, L"FAILED TO OPEN BINARY FILE [missing.bin]"},
      {"ratio of length 0", OSI_SEQRATIO, L"in.bin", 0, L"NOT > 0"},
      {"average of 0 points", OSI_AVERAGE, L"in.bin", 0, L"POINTS TO AVERAGE=[0] NOT > 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    wcscpy(Cnv.Sub_TFlnm[0], c.ref);
    Cnv.AvePts_LAry[0] = c.len;
    boxes_.clear();
    // Every case fails before writing, so out.bin must never appear.
    EXPECT_FALSE(OSIFile(0, 0, c.id, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    bool seen = false;
    // The text is matched as a substring, since each box holds more than the tested phrase.
    for (auto &b : boxes_) seen = seen || b.text.find(c.box) != std::wstring::npos;
    EXPECT_TRUE(seen);
  }
  // Only the files the test wrote itself remain.
  EXPECT_EQ(Files(), (std::vector<std::string>{"empty.bin", "in.bin"}));
}

TEST_F(SeqCompare, RatioByAReferenceSequence) {
  // The reference has a 0 in the middle; the expected output shows 0 wherever the reference is 0.
  WriteFloats("ref.bin", {2.0f, 0.0f, 4.0f});
  WriteFloats("in.bin", {2, 5, 8, 4, 6, 2, 1});
  wcscpy(Cnv.Sub_TFlnm[0], L"ref.bin");
  Cnv.AvePts_LAry[0] = 3;
  // Seven points: two sequences, then a short one ends the operation unfinished.
  EXPECT_FALSE(OSIFile(0, 0, OSI_SEQRATIO, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SEQUENCE RATIO FILE OPERATION\n\nPREMATURE EOF IN [in.bin]"), 1);
  // With marks 0..6 only the first six points are used, so both sequences are whole.
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = 6;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQRATIO, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // {2/2, 5/0 -> 0, 8/4} and {4/2, 6/0 -> 0, 2/4}.
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.5f}));
}

TEST_F(SeqCompare, AverageIsTheMeanOfEveryBlock) {
  // Ten points in blocks of 3: three full blocks and a last block of one point.
  const auto in = Ramp(10, 0.5f, 1.25f);
  WriteFloats("in.bin", in);
  Cnv.AvePts_LAry[0] = 3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_AVERAGE, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> expect;
  for (size_t b = 0; b < in.size(); b += 3) {
    double s = 0.0;
    size_t n = 0;
    // The last block is averaged over the points it has, here one, which is what the
    // uneven-interval warning reports.
    for (size_t k = b; k < b + 3 && k < in.size(); ++k, ++n) s += in[k];
    expect.push_back((float)(s / (double)n));
  }
  EXPECT_EQ(ReadFloats("out.bin"), expect);
  EXPECT_EQ(CountBoxes(L"Warning", L"UNEVEN INTERVAL IN AVERAGE\n\n[1] != [3]"), 1);
  // Only the marked range is averaged.
  Cnv.Limit_Stat[0] = TRUE;
  // Marks 2..8 select points 2..7, which are exactly two blocks of 3.
  Win.Mark_LAry[0][0] = 2;
  Win.Mark_LAry[0][1] = 8;
  ASSERT_TRUE(OSIFile(0, 0, OSI_AVERAGE, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{(float)(((double)in[2] + in[3] + in[4]) / 3),
                                                          (float)(((double)in[5] + in[6] + in[7]) / 3)}));
}

} // namespace
