// Drift correction and co-adding of repeated scans: a drifting noisy line
// spectrum aligned and averaged (shifts, noise of the average, weights from
// a count file by segment), sub-point shifts through resampling, old shift
// files, the inversion test, the refusals and the end of a short series, the
// memory form against the file form, the clean-up, two processing sets at
// once and the worker pool of the operation sequence.
#include "opseq_script.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "vexa/opseq/cross_corr.h"

namespace {

class DriftFix : public OpseqScriptTest {
protected:
  void SetUp() override {
    OpseqScriptTest::SetUp();
    for (short s = 0; s < CNV_SETS; ++s) {
      Cnv.Seq_Sz[s] = 0;
      Cnv.Seg_Pts[s] = 0;
      Cnv.CCRad_LAry[s] = 20;
      Cnv.CCDamp_DAry[s] = 0.0;
      Cnv.CCNStps_LAry[s] = 0;
      Cnv.RSz_Stat[s] = FALSE;
      Cnv.RSzScale_Stat[s] = FALSE;
      Cnv.DelNumFile_Stat[s] = FALSE;
      Cnv.Limit_Stat[s] = FALSE;
    }
  }

  // Lines of width 3 at fixed places, seen `drift` points later.
  static std::vector<float> Spectrum(int n, double drift) {
    static const double centres[] = {150, 420, 433, 800, 1200, 1650, 1700, 2100, 2600, 2890, 3300, 3500, 3900};
    std::vector<float> v((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i) {
      double y = 0.0;
      int j = 0;
      for (double c : centres) {
        const double x = i - drift - c;
        y += (0.6 + 0.1 * (j++ % 5)) * std::exp(-x * x / 18.0);
      }
      v[(size_t)i] = (float)y;
    }
    return v;
  }

  static std::string Num(const std::string &stem, int n) {
    char t[16];
    std::snprintf(t, sizeof t, "%03d", n);
    return stem + t;
  }
  static void WriteLongs(const std::string &name, const std::vector<int32_t> &v) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(v.data()), (std::streamsize)(v.size() * 4));
  }
  static BOOL Fix(short set, const wchar_t *in, const wchar_t *out, const wchar_t *cci, const wchar_t *num, short pnum,
                  short bnum, short enm, short bave, short eave) {
    return CrossCorrSeqFileFix(set, FALSE, Name(in), Name(out), Name(cci), Name(num), pnum, bnum, enm, bave, eave);
  }
  // 16 scans "scan001".."scan016" with drifts (scan 1 undrifted) and noise of sigma.
  static std::vector<int> DriftingSeries(int first, double sigma, std::vector<float> *truth) {
    const std::vector<int> drifts = {0, 3, -5, 7, -12, 1, 0, -2, 11, 4, -8, 6, -1, 9, -10, 2};
    std::mt19937 gen(42);
    std::normal_distribution<double> noise(0.0, sigma);
    *truth = Spectrum(4096, 0.0);
    for (int k = 0; k < 16; ++k) {
      std::vector<float> v = Spectrum(4096, drifts[(size_t)k]);
      for (float &x : v) x += (float)noise(gen);
      WriteFloats(Num("scan", first + k), v);
    }
    return drifts;
  }
};

TEST_F(DriftFix, DriftingScansAlignedAndAveraged) {
  const double sigma = 0.05;
  std::vector<float> truth;
  const std::vector<int> d = DriftingSeries(0, sigma, &truth);
  Cnv.Win_Lo[1] = 100;
  Cnv.Win_Hi[1] = 3996;
  ASSERT_TRUE(Fix(1, L"scan", L"al", L"", L"", 0, 0, 15, 0, 15));
  const std::vector<float> cc = ReadFloats("scan_CCVals"), sr = ReadFloats("scan_SRVals");
  ASSERT_EQ(cc.size(), 16u);
  ASSERT_EQ(sr.size(), 16u);
  EXPECT_EQ(cc[0], 0.5f);
  EXPECT_EQ(sr[0], 0.0f);
  for (int k = 1; k < 16; ++k) {
    EXPECT_EQ((int)std::trunc(cc[(size_t)k]), -d[(size_t)k]) << k;
    // The score is the noise of the difference of two scans.
    EXPECT_NEAR(sr[(size_t)k], sigma * std::sqrt(2.0), 0.1 * sigma) << k;
  }
  // Sixteen independent noises average to sigma / 4 away from the edges.
  const std::vector<float> ave = ReadFloats("alAve");
  ASSERT_EQ(ave.size(), 4096u);
  double s = 0.0, s2 = 0.0;
  int n = 0;
  for (int i = 20; i < 4076; ++i, ++n) {
    const double e = (double)ave[(size_t)i] - truth[(size_t)i];
    s += e;
    s2 += e * e;
  }
  const double sd = std::sqrt((s2 - s * s / n) / (n - 1));
  EXPECT_NEAR(sd, sigma / 4.0, 0.05 * sigma / 4.0);
  // The user's scans are read only.
  EXPECT_EQ(ReadFloats("scan003").size(), 4096u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(DriftFix, CountFileWeighsEachSegmentFromItsFirstScan) {
  std::vector<float> truth;
  DriftingSeries(1, 0.02, &truth);
  // Two segments of the numbered scans 001-016: a block of 16 counts each.
  std::vector<int32_t> counts(32);
  for (int j = 0; j < 32; ++j) counts[(size_t)j] = j % 7 == 3 ? 0 : 1 + (j * 5) % 9;
  WriteLongs("navg", counts);
  Cnv.Seg_Pts[1] = 2048;
  Cnv.Win_Lo[1] = 100;
  Cnv.Win_Hi[1] = 3996;
  ASSERT_TRUE(Fix(1, L"scan", L"al", L"", L"navg", 1, 1, 16, 3, 10));
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    std::vector<double> sum(4096, 0.0);
    double total = 0.0;
    for (int n = 3; n <= 10; ++n) {
      const int32_t c = counts[(size_t)(g * 16 + n - 1)];
      const double w = c != 0 ? c : 1;
      const std::vector<float> v = ReadFloats(Num("al", n));
      for (size_t i = 0; i < v.size(); ++i) sum[i] += w * v[i];
      total += w;
    }
    const std::vector<float> ave = ReadFloats(Num("alAve", g));
    ASSERT_EQ(ave.size(), 4096u);
    for (size_t i = 0; i < ave.size(); ++i) ASSERT_FLOAT_EQ(ave[i], (float)(sum[i] / total)) << i;
  }
  std::vector<float> cat = ReadFloats("alAve000");
  const std::vector<float> second = ReadFloats("alAve001");
  cat.insert(cat.end(), second.begin(), second.end());
  EXPECT_EQ(ReadFloats("alAveCat"), cat);
  EXPECT_EQ(ReadFloats("scan_CCVals").size(), 32u);

  // The clean-up removes what the run made, never the user's scans.
  Cnv.DelNumFile_Stat[1] = TRUE;
  ASSERT_TRUE(Fix(1, L"scan", L"al", L"", L"navg", 1, 1, 16, 3, 10));
  for (int n = 1; n <= 16; ++n) {
    EXPECT_TRUE(std::filesystem::exists(Num("scan", n))) << n;
    EXPECT_FALSE(std::filesystem::exists(Num("al", n))) << n;
  }
  EXPECT_FALSE(std::filesystem::exists("alAve000"));
  EXPECT_EQ(ReadFloats("alAveCat"), cat);

  // A count file shorter than two blocks is refused.
  counts.resize(31);
  WriteLongs("navg", counts);
  EXPECT_FALSE(Fix(1, L"scan", L"al", L"", L"navg", 1, 1, 16, 3, 10));
  EXPECT_EQ(CountBoxes(L"Warning", L"ELEMENTS=[31] < NUMBER NEEDED=[32]\n\nMUST BE LONG VERSION (NAvesL)"), 1);
}

TEST_F(DriftFix, SubPointShiftThroughResampling) {
  // A Gaussian moved by 3.3 points, resampled ten times finer: 33 points.
  auto gauss = [](double at) {
    std::vector<float> v(200);
    for (int i = 0; i < 200; ++i) v[(size_t)i] = (float)std::exp(-0.5 * std::pow((i - at) / 5.0, 2));
    return v;
  };
  WriteFloats("g000", gauss(100.0));
  WriteFloats("g001", gauss(103.3));
  const std::vector<char> user = ReadBytes("g001");
  Cnv.RSz_Stat[2] = TRUE;
  Cnv.RSzScale_Stat[2] = TRUE;
  Cnv.RSzOut_ULAry[2] = 10;
  Cnv.CCRad_LAry[2] = 6;
  Cnv.Win_Lo[2] = 20;
  Cnv.Win_Hi[2] = 180;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(Fix(2, L"g", L"ga", L"", L"", 0, 0, 1, 0, 1));
    EXPECT_EQ(ReadFloats("g_CCVals"), (std::vector<float>{0.5f, -33.5f}));
    const std::vector<float> aligned = ReadFloats("ga001");
    ASSERT_EQ(aligned.size(), 2000u);
    EXPECT_EQ(std::max_element(aligned.begin(), aligned.end()) - aligned.begin(), 1000);
    // The run scaled its own copies: the set keeps the job's values.
    EXPECT_EQ(Cnv.Win_Lo[2], 20);
    EXPECT_EQ(Cnv.Win_Hi[2], 180);
    EXPECT_EQ(Cnv.CCRad_LAry[2], 6);
    EXPECT_EQ(Cnv.RSzOut_ULAry[2], 10u);
  }
  EXPECT_EQ(ReadBytes("g001"), user);
  // A resize below the scan size is refused.
  Cnv.RSzScale_Stat[2] = FALSE;
  Cnv.RSzOut_ULAry[2] = 150;
  EXPECT_FALSE(Fix(2, L"g", L"ga", L"", L"", 0, 0, 1, 0, 1));
  EXPECT_EQ(CountBoxes(L"Warning", L"RESIZE POSITIVE BUT LESS THAN INPUT SIZE - INCREASE"), 1);
}

TEST_F(DriftFix, OldShiftsMoveScansByTheirWholePart) {
  const std::vector<float> scan = {1, 2, 3, 4, 5, 6};
  for (int n = 0; n < 4; ++n) WriteFloats(Num("s", n), scan);
  // Parent 3 given negative: the shifts of an earlier run, in scan order.
  WriteFloats("old_CCVals", {3.7f, -2.2f, -0.2f, 0.5f});
  Cnv.Win_Lo[1] = 0;
  Cnv.Win_Hi[1] = 50; // beyond the parent: the whole parent
  ASSERT_TRUE(Fix(1, L"s", L"t", L"old_CCVals", L"", -3, 0, 3, 0, 3));
  EXPECT_EQ(ReadFloats("t000"), (std::vector<float>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(ReadFloats("t001"), (std::vector<float>{3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(ReadFloats("t002"), scan);
  EXPECT_EQ(ReadFloats("t003"), scan);
  EXPECT_EQ(ReadFloats("s_CCVals"), (std::vector<float>{3.5f, -2.5f, -0.5f, 0.5f}));
  EXPECT_EQ(ReadFloats("s_SRVals")[3], 0.0f);
  EXPECT_EQ(Cnv.Win_Hi[1], 50); // the reset window was the run's
  // One segment: the co-adding reports its count, nothing else is said.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"NUMBER OF FILES USED IN AVERAGE=[4]");

  // A parent outside the series is refused.
  EXPECT_FALSE(Fix(1, L"s", L"t", L"old_CCVals", L"", -4, 0, 3, 0, 3));
  EXPECT_EQ(CountBoxes(L"Warning", L"PARENT NUMBER=[004] NOT AMONG THE SCANS [000]-[003]"), 1);

  // The new values may not overwrite the old ones (names compared as the file
  // system does): refused before anything is made.
  WriteFloats("s_CCVals", {9, 9, 9, 9});
  std::filesystem::remove("s_SRVals");
  EXPECT_FALSE(Fix(1, L"s", L"t", L"S_CCVALS", L"", -3, 0, 3, 0, 3));
  EXPECT_EQ(ReadFloats("s_CCVals"), (std::vector<float>{9, 9, 9, 9}));
  EXPECT_FALSE(std::filesystem::exists("s_SRVals"));
  EXPECT_EQ(CountBoxes(L"Warning", L"OF OLD CC SHIFT VALUES & NEW CC SHIFT VALUES MUST BE DIFFERENT"), 1);

  // An old file of another length: asked; Yes runs until its values end.
  WriteFloats("old_CCVals", {3.7f, 0.5f});
  Answer({IDYES});
  EXPECT_FALSE(Fix(1, L"s", L"t", L"old_CCVals", L"", -1, 0, 3, 0, 3));
  EXPECT_EQ(CountBoxes(L"Question", L"SHIFT SIZE=[2] !=\nCC FILE TOTAL=[4]"), 1);
  EXPECT_EQ(CountBoxes(L"Warning", L"CC FLNM=[old_CCVals] HOLDS NO SHIFT VALUE FOR SCAN [002]"), 1);
}

std::vector<std::vector<float>> g_lists;
BOOL KeepList(BOOL, const TCHAR *, LONG, LONG, LONG n, const float *v, const double *, BOOL, double) {
  g_lists.emplace_back(v, v + n);
  return TRUE;
}

TEST_F(DriftFix, CopyModeNamesTheAlignedScansAndListsShiftsAndScores) {
  const std::vector<float> scan = {1, 2, 3, 4, 5, 6};
  for (int n = 0; n < 3; ++n) WriteFloats(Num("s", n), scan);
  WriteFloats("old_CCVals", {3.2f, -1.9f, 0.5f});
  OpsLinks.DspListPostKill = KeepList;
  g_lists.clear();
  Cnv.Win_Lo[1] = 0;
  Cnv.Win_Hi[1] = 9;
  ASSERT_TRUE(CrossCorrSeqFileFix(1, TRUE, Name(L"s"), Name(L"t"), Name(L"old_CCVals"), Name(L""), -2, 0, 2, 0, 2));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[0]), L"t000");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[2]), L"t002");
  ASSERT_EQ(g_lists.size(), 2u);
  EXPECT_EQ(g_lists[0], (std::vector<float>{3.5f, -1.5f, 0.5f}));
  EXPECT_EQ(g_lists[1], ReadFloats("s_SRVals"));
}

TEST_F(DriftFix, InvertedScanIsFlippedAboutItsWindowMaximum) {
  std::vector<float> p(64), q(64);
  for (int i = 0; i < 64; ++i) {
    p[(size_t)i] = (float)(2.0 + std::exp(-0.5 * std::pow((i - 30) / 3.0, 2)));
    q[(size_t)i] = -p[(size_t)i];
  }
  WriteFloats("v000", p);
  WriteFloats("v001", q);
  Cnv.CCRad_LAry[1] = -5; // zero or negative: test for an inverted scan
  Cnv.Win_Lo[1] = 5;
  Cnv.Win_Hi[1] = 60;
  ASSERT_TRUE(Fix(1, L"v", L"w", L"", L"", 0, 0, 1, 0, 1));
  float top = -1e20f;
  for (int i = 5; i < 60; ++i) top = std::max(top, q[(size_t)i]);
  std::vector<float> flipped(64);
  for (int i = 0; i < 64; ++i) flipped[(size_t)i] = top - q[(size_t)i];
  EXPECT_EQ(ReadFloats("w001"), flipped);
  EXPECT_EQ(ReadFloats("v001"), q); // the user's scan is not flipped
  EXPECT_EQ(ReadFloats("v_CCVals"), (std::vector<float>{0.5f, -0.5f}));

  // Cut from one long file, the scan is the run's own and keeps the flip.
  std::vector<float> both = p;
  both.insert(both.end(), q.begin(), q.end());
  WriteFloats("long", both);
  Cnv.Seq_Sz[1] = 64;
  ASSERT_TRUE(Fix(1, L"long", L"cut", L"", L"", 0, 0, 1, 0, 1));
  EXPECT_EQ(ReadFloats("long001"), flipped);
  EXPECT_EQ(ReadFloats("cut001"), flipped);
  EXPECT_EQ(ReadFloats("long"), both);
}

TEST_F(DriftFix, ShortSeriesEndEarlyAndSmallWindowsAreRefused) {
  for (int n = 0; n <= 5; ++n) WriteFloats(Num("s", n), Ramp(50, (float)n));
  Cnv.Win_Lo[1] = 0;
  Cnv.Win_Hi[1] = 40;
  ASSERT_TRUE(Fix(1, L"s", L"t", L"", L"", 0, 0, 9, 0, 5));
  EXPECT_EQ(CountBoxes(L"Warning", L"FILE [s006] TO CC DOES NOT EXIST\n\nEND NUM REDEFINED AS [005]\n\nCONTINUING"), 1);
  EXPECT_EQ(ReadFloats("s_CCVals").size(), 6u);
  EXPECT_FALSE(std::filesystem::exists("t006"));
  // Co-adding scans the series no longer holds is refused.
  EXPECT_FALSE(Fix(1, L"s", L"t", L"", L"", 0, 0, 9, 0, 7));
  EXPECT_EQ(CountBoxes(L"Warning", L"SCANS TO CO-ADD [000]-[007] NOT INSIDE THE SCANS [000]-[005]"), 1);

  // Cut mode: 350 points give three whole scans of 100.
  WriteFloats("long", Ramp(350));
  Cnv.Seq_Sz[1] = 100;
  ASSERT_TRUE(Fix(1, L"long", L"c", L"", L"", 0, 0, 3, 0, 2));
  EXPECT_EQ(CountBoxes(L"Warning", L"PREMATURE EOF IN INPUT FILE=[long]\n\nEND NUM REDEFINED AS [002]"), 1);
  EXPECT_EQ(ReadFloats("long002"), Ramp(100, 200.0f));
  EXPECT_FALSE(std::filesystem::exists("long003"));

  Cnv.Seq_Sz[1] = 0;
  Cnv.Win_Hi[1] = 4;
  EXPECT_FALSE(Fix(1, L"s", L"t", L"", L"", 0, 0, 5, 0, 5));
  EXPECT_EQ(CountBoxes(L"Warning", L"PARENT FLNM=[s000] SIZE=[50] TOO SMALL"), 1);
  EXPECT_FALSE(Fix(1, L"none", L"t", L"", L"", 0, 0, 5, 0, 5));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN INPUT FILE=[none000] FOR READING"), 1);
}

TEST_F(DriftFix, MemoryFormMatchesTheCutFileForm) {
  // Eight drifting scans of 512 points in one long file.
  std::mt19937 gen(3);
  std::normal_distribution<double> noise(0.0, 0.03);
  const int drifts[] = {0, 2, -3, 5, -1, 4, -4, 1};
  std::vector<float> all;
  for (int d : drifts) {
    std::vector<float> v = Spectrum(4096, d - 400.0);
    v.resize(512);
    for (float &x : v) x += (float)noise(gen);
    all.insert(all.end(), v.begin(), v.end());
  }
  WriteFloats("long", all);
  Cnv.Seq_Sz[1] = 512;
  Cnv.CCRad_LAry[1] = 8;
  Cnv.Win_Lo[1] = 20;
  Cnv.Win_Hi[1] = 490;
  ASSERT_TRUE(Fix(1, L"long", L"f", L"", L"", 2, 0, 7, 1, 6));
  const std::vector<char> file_cc = ReadBytes("long_CCVals"), file_sr = ReadBytes("long_SRVals");
  ASSERT_TRUE(CrossCorrSeqAryFix(1, 1, Name(L"long"), Name(L"m"), Name(L""), Name(L""), 2, 0, 7, 1, 6));
  EXPECT_EQ(ReadBytes("long_CCVals"), file_cc);
  EXPECT_EQ(ReadBytes("long_SRVals"), file_sr);
  const std::vector<float> a = ReadFloats("fAve"), b = ReadFloats("mAveCat");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
  const std::vector<float> cc = ReadFloats("long_CCVals");
  for (int k = 0; k < 8; ++k)
    if (k != 2) {
      EXPECT_EQ((int)std::trunc(cc[(size_t)k]), drifts[2] - drifts[k]) << k;
    }
  // The average file starts again at every run.
  ASSERT_TRUE(CrossCorrSeqAryFix(1, 1, Name(L"long"), Name(L"m"), Name(L""), Name(L""), 2, 0, 7, 1, 6));
  EXPECT_EQ(ReadFloats("mAveCat").size(), 512u);
}

TEST_F(DriftFix, MemoryFormOffsetsAndSegmentBounds) {
  // Scans equal up to a constant: with the minimum removed they all agree.
  std::vector<float> base = Spectrum(4096, -100.0);
  base.resize(100);
  std::vector<float> all;
  for (int n = 0; n < 5; ++n)
    for (float v : base) all.push_back(v + 10.0f * (float)n);
  WriteFloats("long", all);
  Cnv.Seq_Sz[1] = 100;
  Cnv.CCRad_LAry[1] = 3;
  Cnv.CCNStps_LAry[1] = -1;
  Cnv.Win_Lo[1] = 5;
  Cnv.Win_Hi[1] = 95;
  ASSERT_TRUE(CrossCorrSeqAryFix(1, 1, Name(L"long"), Name(L"m"), Name(L""), Name(L""), 0, 0, 4, 0, 4));
  const float mn = *std::min_element(base.begin(), base.end());
  const std::vector<float> ave = ReadFloats("mAveCat");
  ASSERT_EQ(ave.size(), 100u);
  for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(ave[i], base[i] - mn, 1e-5f) << i;

  // Segments of 250 points hold two whole scans: the series ends at scan 1.
  Cnv.Seg_Pts[1] = 250;
  ASSERT_TRUE(CrossCorrSeqAryFix(1, 1, Name(L"long"), Name(L"m"), Name(L""), Name(L""), 0, 0, 3, 0, 1));
  EXPECT_EQ(CountBoxes(L"Warning", L"CrossCorrSeqAryFix()\n\nPREMATURE EOF IN INPUT FILE=[long]\n\nEND NUM REDEFINED AS [001]"),
            1);
  EXPECT_EQ(ReadFloats("mAveCat").size(), 200u); // two segments, one average each

  // One-point scans (their set-up file the first numbered one) have no window.
  WriteFloats("long000", all);
  Cnv.Seq_Sz[1] = 1;
  Cnv.Seg_Pts[1] = 0;
  EXPECT_FALSE(CrossCorrSeqAryFix(1, 1, Name(L"long"), Name(L"m"), Name(L""), Name(L""), 0, 0, 4, 0, 4));
  EXPECT_EQ(CountBoxes(L"Warning", L"CrossCorrAryAryFix()\n\nPARENT FLNM=[long000] SZ=[1]: WINDOW TOO SMALL"), 1);
}

TEST_F(DriftFix, TwoSetsAtOnceGiveTheFilesOfOneAfterTheOther) {
  std::vector<float> truth;
  DriftingSeries(0, 0.05, &truth);
  // Set 2: numbered scans, offsets, inversion test and a resampling by 2;
  // set 3: the same scans cut from one long file, weighted by segment.
  std::vector<float> all;
  for (int n = 0; n < 8; ++n) {
    const std::vector<float> v = ReadFloats(Num("scan", n));
    all.insert(all.end(), v.begin(), v.end());
  }
  WriteFloats("long", all);
  std::vector<int32_t> counts(16);
  for (int j = 0; j < 16; ++j) counts[(size_t)j] = j % 4;
  WriteLongs("navg", counts);
  Cnv.CCNStps_LAry[2] = -2;
  Cnv.CCRad_LAry[2] = -15;
  Cnv.RSz_Stat[2] = TRUE;
  Cnv.RSzScale_Stat[2] = TRUE;
  Cnv.RSzOut_ULAry[2] = 2;
  Cnv.Win_Lo[2] = 100;
  Cnv.Win_Hi[2] = 1900;
  Cnv.Seq_Sz[3] = 4096;
  Cnv.Seg_Pts[3] = 4096 * 4;
  Cnv.Win_Lo[3] = 200;
  Cnv.Win_Hi[3] = 3800;
  const auto inputs = Snapshot();
  auto run2 = [] { EXPECT_TRUE(Fix(2, L"scan", L"A", L"", L"", 3, 0, 15, 0, 15)); };
  auto run3 = [] { EXPECT_TRUE(Fix(3, L"long", L"B", L"", L"navg", 1, 0, 3, 0, 3)); };
  run2();
  run3();
  const auto one_after_other = Snapshot();
  for (auto &f : one_after_other)
    if (!inputs.count(f.first)) std::filesystem::remove(f.first);
  std::thread t2(run2), t3(run3);
  t2.join();
  t3.join();
  const auto at_once = Snapshot();
  ASSERT_EQ(at_once.size(), one_after_other.size());
  for (auto &f : one_after_other) EXPECT_TRUE(at_once.at(f.first) == f.second) << f.first << " differs";
  EXPECT_GT(one_after_other.size(), inputs.size() + 20);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(DriftFix, PoolOfTwoGivesTheFilesOfTheInLineCalls) {
  OpsLinks.CrossCorrSeqFileFix = CrossCorrSeqFileFix;
  std::map<std::string, std::string> fixtures;
  for (int r = 0; r < 4; ++r) {
    std::vector<float> all;
    for (int n = 0; n < 6; ++n) {
      std::vector<float> v = Spectrum(4096, (r * 7 + n * 3) % 11 - 5 - 130.0);
      v.resize(64);
      all.insert(all.end(), v.begin(), v.end());
    }
    fixtures[Num("Rec", r)] = Floats(all);
  }
  ExpectSameAsDirect("SEQCCFILEFIX\n-2 Rec Out ccv num 64 0 8 0.0 0 8 56 0 0 0 5 0 5 0\n", fixtures, [] {
    for (short s = 1; s <= 2; ++s) {
      Cnv.Seq_Sz[s] = 64;
      Cnv.CCRad_LAry[s] = 8;
      Cnv.Win_Lo[s] = 8;
      Cnv.Win_Hi[s] = 56;
    }
    for (int r = 0; r < 4; ++r) {
      const std::wstring k = Utf8ToWide(Num("", r));
      EXPECT_TRUE(Fix((short)(r % 2 + 1), (L"Rec" + k).c_str(), (L"Out" + k).c_str(), (L"ccv" + k + L"_CCVals").c_str(),
                      (L"num" + k).c_str(), 0, 0, 5, 0, 5));
    }
  });
  EXPECT_TRUE(Warnings().empty());
}


// Every input of a run (the first scan, which also sizes the run, a later
// scan, the shift file of an earlier run, the count file) that holds no point,
// is no data file, or changes while it is read: the run fails, a warning names
// the input and the cause, and neither the shift list nor the list of
// averages of an earlier run is replaced.
TEST_F(DriftFix, InputsThatGiveNoResultReplaceNothing) {
  const std::vector<float> scan = {1, 2, 3, 4, 5, 6};
  Cnv.Win_Lo[1] = 0;
  Cnv.Win_Hi[1] = 50;
  Cnv.Seg_Pts[1] = 3; // two segments: the count file is read
  auto good = [&](const std::string &name) {
    if (name == "old_CCVals")
      WriteFloats(name, {3.7f, -2.2f, -0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    else if (name == "navg")
      WriteLongs(name, {1, 2, 3, 4, 1, 2, 3, 4});
    else
      WriteFloats(name, scan);
  };
  const std::vector<std::string> inputs = {"s000", "s002", "old_CCVals", "navg"};
  auto reset = [&] {
    for (const char *n : {"s000", "s001", "s002", "s003", "old_CCVals", "navg"}) {
      std::filesystem::remove_all(n);
      good(n);
    }
    WriteFloats("s_CCVals", {9});
    WriteFloats("tAveCat", {9});
  };
  reset();
  ASSERT_TRUE(Fix(1, L"s", L"t", L"old_CCVals", L"navg", -3, 0, 3, 0, 3)) << "the run with good inputs";
  for (const std::string &input : inputs) {
    for (const BadInput &k : BadInputs()) {
      SCOPED_TRACE(input + " " + k.what);
      reset();
      std::filesystem::remove_all(input);
      // As it changes: a whole scan, or the 8 values of the shift and count files.
      MakeBadInput(k, input, input == "s000" || input == "s002" ? scan : std::vector<float>(8, 0.5f));
      boxes_.clear();
      EXPECT_FALSE(Fix(1, L"s", L"t", L"old_CCVals", L"navg", -3, 0, 3, 0, 3));
      EXPECT_EQ(NamedBoxes(k, input), 1) << "no warning naming the input and the cause";
      EXPECT_EQ(ReadFloats("s_CCVals"), std::vector<float>{9});
      EXPECT_EQ(ReadFloats("tAveCat"), std::vector<float>{9});
      ChangeAtCheck("", Change::kNone);
    }
  }
}

} // namespace
