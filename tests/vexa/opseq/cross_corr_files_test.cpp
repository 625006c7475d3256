// The two-file cross-correlation tools: the correlation function of two files
// against a direct sum (damped, normalised, windowed, unequal lengths), the
// half-length output, the baseline treatments with their grid and the
// conversion dialog's use; the alignment of a series by whole free spectral
// ranges; the per-sequence shift file.
#include "opseq_fixture.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

#include "vexa/core/gui_hooks.h"
#include "vexa/opseq/cross_corr.h"

namespace {

std::vector<std::wstring> g_status;
void RecordStatus(int part, const TCHAR *text) {
  if (part == 3) g_status.push_back(text);
}

std::vector<float> g_listed;
std::wstring g_list_header;
BOOL ListStandIn(BOOL, const TCHAR *header, LONG, LONG, LONG n, const float *v, const double *, BOOL, double) {
  g_list_header = header;
  g_listed.assign(v, v + n);
  return TRUE;
}

class CrossCorrFilesTest : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    g_status.clear();
    g_listed.clear();
    ShellGui.StatusText = RecordStatus;
    OpsLinks.DspListPostKill = ListStandIn;
  }
  void TearDown() override {
    ShellGui.StatusText = nullptr;
    OpseqTest::TearDown();
  }

  // The correlation function written in the test: for s = k - N the sum of the
  // non-zero products of the pairs present in both files, times the weight,
  // divided by their number or (d <= 0) by the root of the two energies.
  static std::vector<double> Direct(const std::vector<float> &a, const std::vector<float> &b, double d, long code,
                                    std::vector<long> *pairs) {
    const long n = (long)a.size(), m = (long)b.size();
    std::vector<double> out((size_t)(2 * n + 1), 0.0);
    pairs->assign(out.size(), 0);
    double e0 = 0.0, e1 = 0.0;
    for (float v : a) e0 += (double)v * v;
    for (float v : b) e1 += (double)v * v;
    const bool window = code <= -5 && code >= -7;
    for (long k = 0; k <= 2 * n; ++k) {
      const long s = k - n;
      const double v = 1.0 - std::fabs((double)s / (double)n) * d;
      const double w = window ? (v > 0.0 ? 1.0 : 0.0) : (v > 0.0 ? (double)(float)v : 0.0);
      double sum = 0.0;
      long cnt = 0;
      for (long i = 0; i < n; ++i) {
        if (i + s < 0 || i + s >= m) continue;
        const double p = (double)a[(size_t)i] * (double)b[(size_t)(i + s)];
        if (p != 0.0) {
          sum += p;
          ++cnt;
        }
      }
      (*pairs)[(size_t)k] = cnt;
      if (w == 0.0 || cnt == 0) continue;
      out[(size_t)k] = d <= 0.0 ? sum * w / std::sqrt(e0 * e1) : sum * w / (double)cnt;
    }
    return out;
  }

  static size_t FirstMax(const std::vector<float> &v) {
    size_t at = 0;
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i] > v[at]) at = i;
    return at;
  }
};

TEST_F(CrossCorrFilesTest, FunctionEqualsTheDirectSum) {
  std::mt19937 gen(11);
  // Whole numbers with many zeros and repeated values, so that pairs vanish and products tie.
  std::uniform_int_distribution<int> pick(-3, 4);
  auto make = [&](int n) {
    std::vector<float> v((size_t)n);
    for (float &x : v) {
      const int r = pick(gen);
      x = r > 2 ? 0.0f : (float)r * 0.75f;
    }
    return v;
  };
  struct Case {
    const char *what;
    int n, m;
    double d;
    long code;
  };
  const std::vector<Case> cases = {{"equal lengths, damped", 50, 50, 0.3, 0},
                                   {"longer second file, continued", 40, 57, 0.8, 0},
                                   {"shorter second file, continued", 64, 30, 0.5, 0},
                                   {"normalised", 45, 45, 0.0, 0},
                                   {"window weights", 33, 33, 1.5, -5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> a = make(c.n), b = make(c.m);
    WriteFloats("a.bin", a);
    WriteFloats("b.bin", b);
    if (c.n != c.m) Answer({IDNO});
    ASSERT_TRUE(CrossCorrFiles(2, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), c.d, c.code, TRUE, FALSE));
    std::vector<long> pairs;
    const std::vector<double> want = Direct(a, b, c.d, c.code, &pairs);
    const std::vector<float> got = ReadFloats("cc.bin");
    ASSERT_EQ(got.size(), want.size());
    double top = 0.0;
    for (double v : want) top = std::max(top, std::fabs(v));
    std::vector<float> want_f(want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      want_f[k] = (float)want[k];
      if (pairs[k] == 0) {
        EXPECT_EQ(got[k], 0.0f) << k; // exact zero where no pair exists
      }
      EXPECT_NEAR(got[k], want[k], 1e-6 * top) << k;
    }
    EXPECT_EQ(FirstMax(got), FirstMax(want_f));
    // The half length: N means of neighbouring values.
    if (c.n != c.m) Answer({IDNO});
    ASSERT_TRUE(CrossCorrFiles(2, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"half.bin"), c.d, c.code, FALSE, FALSE));
    const std::vector<float> half = ReadFloats("half.bin");
    ASSERT_EQ(half.size(), (size_t)c.n);
    for (int j = 0; j < c.n; ++j)
      EXPECT_FLOAT_EQ(half[(size_t)j], (float)(((double)got[(size_t)(2 * j)] + got[(size_t)(2 * j + 1)]) / 2.0));
  }
  if (HasFailure()) return;
  EXPECT_EQ(CountBoxes(L"Question", L"ADJUST [YES] | CONTINUE [NO]?"), 4);
}

TEST_F(CrossCorrFilesTest, KeptMemoryOfASetGivesTheBytesOfAFreshSet) {
  // Set 5 correlates a long pair first, so that its kept memory holds values
  // of that pair beyond the short one; every variant of the short pair must
  // then write the bytes that set 6, fresh, writes for it.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  auto make = [&](int n) {
    std::vector<float> v((size_t)n);
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 6 == 0 ? 0.0f : u(gen) + 0.2f;
    return v;
  };
  WriteFloats("la.bin", make(700));
  WriteFloats("lb.bin", make(700));
  WriteFloats("a.bin", make(90));
  WriteFloats("b.bin", make(90));
  ASSERT_TRUE(CrossCorrFiles(5, 1, Name(L"la.bin"), Name(L"lb.bin"), Name(L"long.bin"), 0.5, 3, FALSE, FALSE));
  struct Case {
    short cmd;
    double d;
    long code;
    BOOL full;
  } cases[] = {{0, 0.5, 0, TRUE}, {0, 0.0, 0, FALSE}, {1, 0.7, 2, TRUE}, {1, 2.0, -6, FALSE}, {2, 0.3, 0, TRUE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "cmd " << c.cmd << " code " << c.code);
    ASSERT_TRUE(CrossCorrFiles(6, c.cmd, Name(L"a.bin"), Name(L"b.bin"), Name(L"fresh.bin"), c.d, c.code, c.full, FALSE));
    const std::vector<float> fresh = ReadFloats("fresh.bin");
    ASSERT_TRUE(CrossCorrFiles(5, c.cmd, Name(L"a.bin"), Name(L"b.bin"), Name(L"kept.bin"), c.d, c.code, c.full, FALSE));
    const std::vector<float> kept = ReadFloats("kept.bin");
    ASSERT_EQ(kept.size(), fresh.size());
    EXPECT_EQ(std::memcmp(kept.data(), fresh.data(), kept.size() * sizeof(float)), 0);
  }
}

TEST_F(CrossCorrFilesTest, SinglePointFilesPeakAtZeroShift) {
  std::vector<float> v(25, 0.0f);
  v[9] = 3.0f;
  WriteFloats("a.bin", v);
  WriteFloats("b.bin", v);
  ASSERT_TRUE(CrossCorrFiles(0, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), 1.0, 0, TRUE, TRUE));
  const std::vector<float> cc = ReadFloats("cc.bin");
  ASSERT_EQ(cc.size(), 51u);
  for (size_t k = 0; k < cc.size(); ++k) EXPECT_EQ(cc[k], k == 25 ? 9.0f : 0.0f) << k;
  ASSERT_EQ(g_status.size(), 1u);
  EXPECT_EQ(g_status[0], L"CC MAX=[0.000000] OF [a.bin]&[b.bin] (ORIGINAL)");
}

TEST_F(CrossCorrFilesTest, ZeroEnergyDisablesTheNormalisation) {
  WriteFloats("a.bin", {1, 2, 3, 4});
  WriteFloats("z.bin", {0, 0, 0, 0});
  ASSERT_TRUE(CrossCorrFiles(0, 0, Name(L"a.bin"), Name(L"z.bin"), Name(L"cc.bin"), 0.0, 0, TRUE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"CROSS CORRELATION\n\nNORMALIZATION ZERO & DISABLED"), 1);
  EXPECT_EQ(ReadFloats("cc.bin"), std::vector<float>(9, 0.0f));
}

TEST_F(CrossCorrFilesTest, WindowCodeSilencesHalfTheShifts) {
  // Code -6 (middle baselines, window weights), d = 2: |s| >= N/2 gives 0.
  std::vector<float> a(20), b(20);
  for (int i = 0; i < 20; ++i) {
    a[(size_t)i] = 1.0f + (float)(i % 3);
    b[(size_t)i] = 2.0f - (float)(i % 4);
  }
  WriteFloats("a.bin", a);
  WriteFloats("b.bin", b);
  ASSERT_TRUE(CrossCorrFiles(0, 1, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), 2.0, -6, TRUE, TRUE));
  const std::vector<float> cc = ReadFloats("cc.bin");
  ASSERT_EQ(cc.size(), 41u);
  for (int k = 0; k <= 40; ++k)
    if (std::abs(k - 20) >= 10) {
      EXPECT_EQ(cc[(size_t)k], 0.0f) << k;
    }
  EXPECT_EQ(CountBoxes(L"Info", L"BASELINE OFFSETS DEFINED AT MID OF [a.bin] & [b.bin]"), 1);
  // The middle levels were subtracted from the non-zero points: the result is
  // the single correlation of those copies.
  const float mid_a = (1.0f + 3.0f) / 2.0f, mid_b = (2.0f + -1.0f) / 2.0f;
  std::vector<float> ao = a, bo = b;
  for (float &x : ao) x += -mid_a;
  for (float &x : bo)
    if (x != 0.0f) x += -mid_b;
  WriteFloats("ao.bin", ao);
  WriteFloats("bo.bin", bo);
  ASSERT_TRUE(CrossCorrFiles(0, 0, Name(L"ao.bin"), Name(L"bo.bin"), Name(L"direct.bin"), 2.0, -6, TRUE, FALSE));
  EXPECT_EQ(ReadFloats("direct.bin"), cc);
}

TEST_F(CrossCorrFilesTest, BaselineGridFromTheDialog) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(0.5f, 4.0f);
  std::vector<float> a(16), b(16);
  for (float &x : a) x = u(gen);
  for (float &x : b) x = u(gen);
  WriteFloats("chan1", a);
  WriteFloats("chan2", b);
  WriteFloats("chan3", b);
  wcscpy(Dsp.TFlnm[1], L"chan1");
  wcscpy(Dsp.TFlnm[4], L"chan2");
  wcscpy(Dsp.TFlnm[6], L"chan3");
  wcscpy(Cnv.AveOut_TFlnm, L"ccout");
  for (BOOL &on : Cnv.Cnv_Stat) on = FALSE;
  Cnv.Cnv_Stat[1] = TRUE;
  EXPECT_FALSE(CrossCorrFiles(0, 1, nullptr, nullptr, nullptr, 0.5, 3, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"CROSS CORRELATION\n\nMUST SELECT AT LEAST TWO FILES\n\nABORTING"), 1);

  Cnv.Cnv_Stat[4] = Cnv.Cnv_Stat[6] = TRUE;
  Answer({IDNO, IDYES}); // full length, continue
  ASSERT_TRUE(CrossCorrFiles(0, 1, nullptr, nullptr, nullptr, 0.5, 3, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Info", L"ONLY TWO FILES REQUIRED FOR CROSS CORRELATION\n\n[chan3] NOT USED"), 1);
  EXPECT_EQ(CountBoxes(L"Question", L"SHIFT BASELINE STEPS=[9]\nDAMPING=[0.500000]"), 1);
  EXPECT_EQ(CountBoxes(L"Info", L"BASELINE OFFSETS=[9] SCANNED BETWEEN MAX & MIN OF [chan1] & [chan2]"), 1);
  // Nine grid files, ten shifts listed (the final one first).
  float best = -1e30f;
  int best_q = 0;
  for (int q = 1; q <= 9; ++q) {
    const std::vector<float> f = ReadFloats("ccout" + std::to_string(q));
    ASSERT_EQ(f.size(), 33u) << q;
    for (float v : f)
      if (v != 0.0f && v > best) {
        best = v;
        best_q = q;
      }
  }
  EXPECT_FALSE(std::filesystem::exists("ccout10"));
  ASSERT_EQ(g_listed.size(), 10u);
  EXPECT_EQ(g_list_header, L"CC FILE SHIFT - SHIFTS\n");
  // The final correlation uses the levels of the grid point with the largest value overall.
  const float mn_a = *std::min_element(a.begin(), a.end()), mx_a = *std::max_element(a.begin(), a.end());
  const float mn_b = *std::min_element(b.begin(), b.end()), mx_b = *std::max_element(b.begin(), b.end());
  const int s0 = (best_q - 1) / 3, s1 = (best_q - 1) % 3;
  const double t0 = ((double)mx_a - mn_a) / 3.0, t1 = ((double)mx_b - mn_b) / 3.0;
  const double o0 = mn_a + s0 * t0, o1 = mn_b + s1 * t1;
  std::vector<float> ao = a, bo = b;
  for (float &x : ao) x += (float)-o0;
  for (float &x : bo) x += (float)-o1;
  WriteFloats("ao", ao);
  WriteFloats("bo", bo);
  ASSERT_TRUE(CrossCorrFiles(0, 0, Name(L"ao"), Name(L"bo"), Name(L"direct"), 0.5, 3, TRUE, FALSE));
  EXPECT_EQ(ReadFloats("ccout"), ReadFloats("direct"));
  EXPECT_EQ(ReadFloats("ccout" + std::to_string(best_q)), ReadFloats("direct"));
  EXPECT_EQ(g_listed[0], g_listed[(size_t)best_q]);

  // A grid of 10 x 10 has room for its hundred maxima.
  Answer({IDYES, IDYES});
  ASSERT_TRUE(CrossCorrFiles(0, 1, nullptr, nullptr, nullptr, 0.5, 10, FALSE, TRUE));
  EXPECT_EQ(g_listed.size(), 101u);
  EXPECT_EQ(ReadFloats("ccout100").size(), 16u);
}

TEST_F(CrossCorrFilesTest, UnequalLengthsPaddedAtWholeRanges) {
  WriteFloats("a.bin", Ramp(20, 1.0f));
  WriteFloats("b.bin", Ramp(31, 1.0f));
  Dsp.Pts_FSR = 0;
  Answer({IDYES});
  EXPECT_FALSE(CrossCorrFiles(0, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), 1.0, 0, TRUE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"POINTS PER FSR=[0] < 1"), 1);
  Dsp.Pts_FSR = 4;
  Answer({IDYES, IDYES}); // adjust; replace a.binm by its padded end
  ASSERT_TRUE(CrossCorrFiles(0, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), 1.0, 0, TRUE, FALSE));
  // 11 points: 4 (one whole range) before, 7 after.
  std::vector<float> want(4, 0.0f);
  for (float v : Ramp(20, 1.0f)) want.push_back(v);
  want.resize(31, 0.0f);
  EXPECT_EQ(ReadFloats("a.binm"), want);
  EXPECT_EQ(ReadFloats("a.bin"), Ramp(20, 1.0f)); // the user's file stays
  EXPECT_EQ(ReadFloats("cc.bin").size(), 63u); // the padded file is the first of the pair
}

TEST_F(CrossCorrFilesTest, SeriesAlignedByWholeRanges) {
  // Spikes 1,300 and 1,750 points right of the reference's: with 1,000 points
  // per range the first moves left by 1,000 and leaves a residual of 299, which
  // brings the second to -1.451 ranges, so it also moves by 1,000.
  const int n = 4000;
  auto spike = [&](int at) {
    std::vector<float> v((size_t)n, 0.0f);
    v[(size_t)at] = 1.0f;
    return v;
  };
  WriteFloats("ref0", spike(1000));
  WriteFloats("scan1", spike(2300));
  WriteFloats("scan2", spike(2750));
  Dsp.Pts_FSR = 1000;
  Cnv.CCDamp_DAry[2] = 0.1;
  Cnv.CCNStps_LAry[2] = 0;
  ASSERT_TRUE(CrossCorrFileFix(2, Name(L"ref?"), Name(L"scan?"), Name(L"al?"), 0, 1, 2));
  EXPECT_EQ(ReadFloats("al1"), spike(1300));
  EXPECT_EQ(ReadFloats("al2"), spike(1750));
  EXPECT_FALSE(std::filesystem::exists("CC_0-2_CC")); // removed without a debug area
  Dsp.Pts_FSR = 0;
  EXPECT_FALSE(CrossCorrFileFix(2, Name(L"ref?"), Name(L"scan?"), Name(L"al?"), 0, 1, 2));
}

TEST_F(CrossCorrFilesTest, ShiftsPerSequence) {
  // Three sequences of 1,000 points; the second file's feature sits 3 points
  // later, 2 earlier and in place: corrections -3, 2 and 0.
  const int seq = 1000;
  std::vector<float> a, b;
  for (int delta : {3, -2, 0})
    for (int i = 0; i < seq; ++i) {
      a.push_back((float)std::exp(-0.5 * std::pow((i - 500) / 6.0, 2)));
      b.push_back((float)std::exp(-0.5 * std::pow((i - 500 - delta) / 6.0, 2)));
    }
  WriteFloats("a.bin", a);
  WriteFloats("b.bin", b);
  Cnv.Seq_Sz[1] = seq;
  Cnv.CCRad_LAry[1] = 10;
  Cnv.CCDamp_DAry[1] = 0.0;
  Cnv.Win_Lo[1] = 100;
  Cnv.Win_Hi[1] = 900;
  Cnv.Limit_Stat[1] = FALSE;
  ASSERT_TRUE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE));
  EXPECT_EQ(ReadFloats("shift.bin"), (std::vector<float>{-3, 2, 0}));
  EXPECT_EQ(Win.Mark_LAry[1][1], 3000);

  // A preliminary offset scrolls the first file first and is added back.
  Cnv.CCOfs_LAry[1] = 5;
  wcscpy(Cnv.Shift_TFlnm, L"kept.bin");
  ASSERT_TRUE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift2.bin"), FALSE));
  EXPECT_EQ(ReadFloats("shift2.bin"), (std::vector<float>{-3, 2, 0}));
  EXPECT_EQ(std::wstring(Cnv.Shift_TFlnm), L"kept.bin");
  EXPECT_EQ(ReadFloats("a.bin")[495], a[500]);
  Cnv.CCOfs_LAry[1] = 0;

  // A second file shorter than the range.
  b.resize(2500);
  WriteFloats("b.bin", b);
  EXPECT_FALSE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"PREMATURE EOF IN FILE=[a.bin] & [b.bin]"), 1);

  // Refusals: no sequence length, a window beyond a sequence.
  Cnv.Seq_Sz[1] = 0;
  EXPECT_FALSE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE));
  Cnv.Seq_Sz[1] = seq;
  Cnv.Win_Hi[1] = 1100;
  EXPECT_FALSE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SEQUENCE SIZE=[0] < 1"), 1);
  EXPECT_EQ(CountBoxes(L"Warning", L"CC WINDOW=[100] TO [1100] NOT INSIDE A SEQUENCE OF [1000] POINTS"), 1);
}

// Either file missing or no regular file (a FIFO must not hold the call):
// a warning names it and the cause, and the shift file of an earlier run
// stays, where an empty one used to replace it.
TEST_F(CrossCorrFilesTest, AFileThatIsNoDataFileReplacesNoShifts) {
  Cnv.Seq_Sz[1] = 4;
  Cnv.CCRad_LAry[1] = 1;
  Cnv.Win_Lo[1] = 0;
  Cnv.Win_Hi[1] = 4;
  Cnv.Limit_Stat[1] = FALSE;
  for (const char *input : {"a.bin", "b.bin"})
    for (const SpecialCase &k : NoRegularFiles()) {
      SCOPED_TRACE(std::string(input) + " " + k.what);
      for (const char *n : {"a.bin", "b.bin"}) {
        std::filesystem::remove_all(n);
        if (std::string(n) != input) WriteFloats(n, Ramp(8));
      }
      MakeSpecialFile(k.kind, input);
      WriteFloats("shift.bin", {9});
      boxes_.clear();
      EXPECT_FALSE(CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE));
      const std::wstring name(input, input + std::strlen(input));
      EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY FILE [" + name + L"] FOR READING\n\nTHE FILE " + k.fault +
                                           L"\n\nFILE [shift.bin] NOT REPLACED"),
                1);
      EXPECT_EQ(ReadFloats("shift.bin"), std::vector<float>{9});
    }
}

} // namespace
