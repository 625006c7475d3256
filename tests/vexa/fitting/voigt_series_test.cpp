// Sequence fits: a window moved through a file of repeated scans, its results
// as series files named after the data file, the fitted function and baseline
// files, groups, unity intensities, rejected sequences and an abort.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

// Runs the Voigt fit in sequence mode end to end. Each test writes a channel of repeated scans: a
// sloped baseline plus reference lines whose intensity grows 4% per sequence, with seeded noise.
// It sets up the fit set and marks, calls FitRunVoigt and then reads back the series files named
// "Chan.dat" plus a suffix. The main-plot marks span the whole file and the child-window marks
// pick points 5..95 inside every sequence. An optional arrange callback runs after this set-up and
// before the fit, so a test can change the channel or any record first.
constexpr LONG kSeqSz = 100;
constexpr double kStp = 0.05;
constexpr double kSlope = 0.02, kOffset = 0.05;

// Sequence i: the same scan, its line intensity 1 + 0.04 i (times scale).
double Scan(LONG i, LONG k, const std::vector<TestLine> &lines, double scale) {
  const double x = k * kStp;
  double v = kOffset + kSlope * x;
  for (const TestLine &l : lines) v += RefLine(x - l.frq, l.itn * scale * (1.0 + 0.04 * i), l.gau, l.lor);
  return v;
}

class VoigtSeries : public FitTest {
 protected:
  void Run(const std::vector<TestLine> &lines, LONG seqs, double sigma, double scale = 1.0,
           std::function<void()> arrange = [] {}) {
    // A fixed seed gives the same noise on every run, so the fitted values, and hence the
    // tolerances, are repeatable.
    std::mt19937 gen(17);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<float> y(seqs * kSeqSz);
    for (LONG i = 0; i < seqs; i++)
      for (LONG k = 0; k < kSeqSz; k++) y[i * kSeqSz + k] = (float)(Scan(i, k, lines, scale) + noise(gen));
    FitWriteChannel(y, 0.0, kStp);
    FitMakeSet(lines, TRUE);
    const short s = kSet;
    for (LONG l = 0; l < (LONG)lines.size(); l++)
      for (int k = 0; k < 4; k++) Sim.FI_LS_VarStat[s][5 * l + k] = 1;
    Lsf.Slp_Stat[s] = Lsf.Ofs_Stat[s] = 1;
    // The baseline starts at its true slope and offset. Both are still varied.
    Sim.Dsp_Slope[s] = kSlope;
    Sim.Dsp_OffSet[s] = kOffset;
    Sim.LS_NumLWs_Stat[s] = TRUE;
    Lsf.Sig_All[s] = sigma;
    Lsf.Seq_Sz = kSeqSz;
    Lsf.Tot_Cycs = 10;
    Lsf.VoigtSeqFit_Stat = 1;
    Win.Mark_LAry[0][0] = 0;
    Win.Mark_LAry[0][1] = seqs * kSeqSz;
    // The fit window inside each sequence: 90 points out of 100.
    Win.Child_Mark_LAry[kChn][1][0] = 5;
    Win.Child_Mark_LAry[kChn][1][1] = 95;
    arrange();
    // The result is only asserted. The tests inspect the series files that were written.
    ASSERT_TRUE(FitRunVoigt(kSet));
  }
  std::vector<float> Series(const std::string &suffix) { return FitReadFloats("Chan.dat" + suffix); }
};

TEST_F(VoigtSeries, TwentyFiveSequencesGiveTheirSeriesFunctionAndBaseline) {
  const std::vector<TestLine> lines = {{2.5, 1.0f, 0.6f, 0.4f}};
  Run(lines, 25, 0.002);
  const std::vector<float> itn = Series("_ITN0"), frq = Series("_FRQ0"), csq = Series("_CSQ");
  ASSERT_EQ(itn.size(), 25u);
  ASSERT_EQ(frq.size(), 25u);
  ASSERT_EQ(csq.size(), 25u);
  for (int i = 0; i < 25; i++) {
    // Each sequence recovers its own intensity. For example, sequence 24 gives 1 + 0.04 * 24 =
    // 1.96.
    EXPECT_NEAR(itn[i], 1.0 + 0.04 * i, 0.01) << i;
    EXPECT_NEAR(frq[i], 2.5, 0.005) << i;  // a varied centre is stored relative to the axis start
    EXPECT_GT(csq[i], 0.0f);
  }
  for (const char *suffix : {"_SCL", "_SLP", "_OFS", "_SAM", "_SPD", "_SPH", "_FRS", "_GAU0", "_LOR0", "_ARE0"})
    EXPECT_EQ(Series(suffix).size(), 25u) << suffix;
  const std::vector<float> fun = Series("_FUN"), bln = Series("_BLN");
  // Function and baseline files hold one value per channel point: 25 sequences of 100 points gives
  // 2500.
  ASSERT_EQ(fun.size(), 2500u);
  ASSERT_EQ(bln.size(), 2500u);
  for (LONG i = 0; i < 25; i++)
    for (LONG k = 5; k < 95; k += 10) {
      EXPECT_NEAR(fun[i * kSeqSz + k], Scan(i, k, lines, 1.0), 0.01) << i << " " << k;
      EXPECT_NEAR(bln[i * kSeqSz + k], kOffset + kSlope * k * kStp, 0.005) << i << " " << k;
    }
  EXPECT_EQ(Cnl.C_Child_Data_Type[kChn][1], 5);
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[kChn][1], 1);
  bool progress = false;
  // Looks for a status text for part 3 that starts with the progress of sequence 20 of 25.
  for (const std::wstring &t : FitStatusTexts()) progress |= t.rfind(L"3|I=[20] OF [25] F=[", 0) == 0;
  EXPECT_TRUE(progress);
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
}

TEST_F(VoigtSeries, ThreeLinesAndTwoGroupsWriteTwentySevenSeries) {
  static short groups[3] = {0, 1, 0};
  Run({{1.5, 1.0f, 0.5f, 0.3f}, {2.5, 0.8f, 0.5f, 0.3f}, {3.5, 0.6f, 0.5f, 0.3f}}, 2, 0.002, 1.0, [] {
    const short s = kSet;
    Lsf.UpdHT_GroupLbl_Tot[s] = 2;
    Lsf.UpdHT_Group_Stat[s] = 1;
    Lsf.UpdHT_GroupLbl_Set[s] = groups;
    FAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn[s], 2);
    FAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn_SD[s], 2);
    Lsf.UpdHT_GroupLbl_Itn[s][0] = Lsf.UpdHT_GroupLbl_Itn[s][1] = 1.0f;
    Lsf.UpdHT_GroupLbl_Stat[s][1] = 1;
    // Clearing slot 0 of each line stops the line's own intensity being varied, so only the group
    // intensities carry the change.
    for (LONG l = 0; l < 3; l++) Sim.FI_LS_VarStat[s][5 * l] = 0;
  });
  int count = 0;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    // Counts every series file and leaves out the function and baseline files.
    if (n.rfind("Chan.dat_", 0) == 0 && n != "Chan.dat_BLN" && n != "Chan.dat_FUN") count++;
  }
  EXPECT_EQ(count, 27);
  const std::vector<float> git1 = Series("_GIT1"), git1_sd = Series("_GIT1_SD"), git0_sd = Series("_GIT0_SD");
  ASSERT_EQ(git1.size(), 2u);
  EXPECT_NEAR(git1[0], 1.0, 0.03);
  // Group 1 scales the start intensities, so it follows the 4% growth: 1.0 in sequence 0 and 1.04
  // in sequence 1.
  EXPECT_NEAR(git1[1], 1.04, 0.03);
  EXPECT_GT(git1_sd[0], 0.0f);
  EXPECT_EQ(git0_sd[0], 0.0f);  // a fixed group has no deviation
}

TEST_F(VoigtSeries, RejectedSequenceStoresZeroIntensityAndChiSquare) {
  Run({{2.5, 1.0f, 0.6f, 0.4f}}, 4, 0.002, 1.0, [] {
    // Sequence 2 is zero throughout.
    std::vector<float> y = FitReadFloats("Chan.dat");
    for (LONG k = 0; k < kSeqSz; k++) y[2 * kSeqSz + k] = 0.0f;
    FitWriteChannel(y, 0.0, kStp);
  });
  const std::vector<float> itn = Series("_ITN0"), csq = Series("_CSQ"), gau = Series("_GAU0");
  ASSERT_EQ(itn.size(), 4u);
  EXPECT_EQ(itn[2], 0.0f);
  EXPECT_EQ(csq[2], 0.0f);
  // The sequence after the rejected one still fits normally: 1 + 0.04 * 3 = 1.12.
  EXPECT_NEAR(itn[3], 1.12, 0.01);
  // Its other entries repeat the values the previous sequence ended with.
  EXPECT_EQ(gau[2], gau[1]);
}

TEST_F(VoigtSeries, UnityIntensitiesAreStoredAsScalarsOfTheSavedOnes) {
  // Scale 2 doubles the line, so the data carries an intensity of 2.0.
  Run({{2.5, 1.0f, 0.6f, 0.4f}}, 1, 0.002, 2.0, [] {
    Lsf.ItnUnity_Stat[kSet] = 1;
    DAlloc1Dim(&Sim.FI_Sim_ItnSave[kSet], 1);
    Sim.FI_Sim_ItnSave_Sz[kSet] = 1;
    Sim.FI_Sim_ItnSave[kSet][0] = 4.0;
  });
  const std::vector<float> itn = Series("_ITN0");
  ASSERT_EQ(itn.size(), 1u);
  // With unity intensities the stored value is the fitted intensity over the saved one: 2.0 / 4.0
  // = 0.5.
  EXPECT_NEAR(itn[0], 0.5, 0.005);
}

TEST_F(VoigtSeries, FixedCentreIsStoredAbsolute) {
  Run({{2.5, 1.0f, 0.6f, 0.4f}}, 1, 0.002, 1.0, [] {
    // Clearing slot 1 fixes the centre, so the stored value is the absolute frequency from the
    // records. This contrasts with the relative 2.5 stored for a varied centre.
    Sim.FI_LS_VarStat[kSet][1] = 0;
    Dsp.Init_FrqAbs = 100.0;
    Sim.FI_Sim_Erg[kSet][0] = 102.5;
  });
  EXPECT_FLOAT_EQ(Series("_FRQ0")[0], 102.5f);
}

// An abort during the 20th sequence: the series written after the 10th stay,
// no later series, no final files and no baseline.
TEST_F(VoigtSeries, AbortKeepsTheSeriesWrittenSoFar) {
  Run({{2.5, 1.0f, 0.6f, 0.4f}}, 25, 0.002, 1.0, [] {
    // Series are written to file every 10 sequences. That is why only the first ten survive an
    // abort during sequence 20.
    Lsf.SeqCyc_Upd = 10;
    // Turns on status texts for the frequency child window, which the hook below watches.
    Win.Child_Stat[kChn][1] = 1;
    ShellGui.ChildStatusText = [](short, short, int part, const TCHAR *text) {
      if (part == 1 && std::wstring(text).rfind(L"I=[20]", 0) == 0) FitAbort(kSet);
    };
  });
  const std::vector<float> itn = Series("_ITN0");
  // The series file keeps its full length. Sequences that were never written read as zero.
  ASSERT_EQ(itn.size(), 25u);
  for (int i = 0; i < 10; i++) EXPECT_GT(itn[i], 0.9f) << i;
  for (int i = 10; i < 25; i++) EXPECT_EQ(itn[i], 0.0f) << i;
  EXPECT_TRUE(Series("_BLN").empty());
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_TRUE(FitAborted(kSet));
}

}  // namespace
