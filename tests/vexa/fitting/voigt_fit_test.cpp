// Voigt fits run end to end on a worker against spectra made from libcerf's
// Voigt profile, a linear baseline and seeded noise: recovered parameters and
// their standard deviations (also over many noise draws), a falling frequency
// axis, the fit log, rejected intervals, refusals that leave the set ready for
// the next run, and the one-run-at-a-time rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

// The recipe for one synthetic spectrum: its lines, a baseline offset + slope * x, the Gaussian
// noise sigma, and an axis of `points` points at x0 + k * stp, where a negative stp makes the axis
// fall.
struct Spectrum {
  std::vector<TestLine> lines;
  double slope = 0.02, offset = 0.05, sigma = 0.01;
  double x0 = 0.0, stp = 0.025;
  LONG points = 400;
};

// The data: peak-normalised Voigt lines, offset inside the scalar 1, slope.
std::vector<float> Synthesize(const Spectrum &sp, unsigned seed) {
  // The generator is seeded, so one seed always gives the same data; the zero-interval test relies
  // on this to regenerate the exact data Prepare wrote.
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, sp.sigma);
  std::vector<float> y(sp.points);
  for (LONG k = 0; k < sp.points; k++) {
    // On a falling axis with x0 = 10 and stp = -0.025, point 280 lies at 3.0.
    const double x = sp.x0 + k * sp.stp;
    double v = sp.offset + sp.slope * x;
    // Each line is placed at its own frequency by passing the distance x - frq, along with its
    // intensity and two widths.
    for (const TestLine &l : sp.lines) v += RefLine(x - l.frq, l.itn, l.gau, l.lor);
    // The sum is built in double and narrowed to float only once, because the channel is written
    // as floats.
    y[k] = (float)(v + noise(gen));
  }
  return y;
}

class VoigtFit : public FitTest {
 protected:
  // Writes the data, builds the set from start values off by `off` (relative)
  // and flags the line parameters and the baseline as varied.
  void Prepare(const Spectrum &sp, unsigned seed, double off, BOOL idv = TRUE) {
    // The channel is written with the spectrum's x0 and step, so the file's axis matches the one
    // Synthesize used.
    FitWriteChannel(Synthesize(sp, seed), sp.x0, sp.stp);
    std::vector<TestLine> start = sp.lines;
    // Frequency, intensity and Gaussian width are scaled up by off while the Lorentzian width is
    // scaled down. With off = 0.1, a line at 3.0 with a Lorentzian width of 0.5 starts at 3.3 with
    // 0.45.
    for (TestLine &l : start) {
      l.frq *= 1.0 + off;
      l.itn *= (float)(1.0 + off);
      l.gau *= (float)(1.0 + off);
      l.lor *= (float)(1.0 - off);
    }
    FitMakeSet(start, idv);
    const short s = kSet;
    for (LONG l = 0; l < (LONG)start.size(); l++)
      for (int k = 0; k < 4; k++) Sim.FI_LS_VarStat[s][5 * l + k] = 1;
    // Without individual widths, the common Gaussian and Lorentzian widths (slots 2 and 3) are
    // varied instead.
    if (!idv) Sim.LS_VarStat[s][2] = Sim.LS_VarStat[s][3] = 1;
    // Slope and offset are varied too, and they start off by the same relative amount as the
    // lines.
    Lsf.Slp_Stat[s] = Lsf.Ofs_Stat[s] = 1;
    Sim.Dsp_Slope[s] = sp.slope * (1.0 + off);
    Sim.Dsp_OffSet[s] = sp.offset * (1.0 + off);
    Sim.LS_NumLWs_Stat[s] = TRUE;
    Lsf.Sig_All[s] = sp.sigma;
    // A sequence size far above the point count keeps the "EXCEEDS SEQ SZ" refusal out of ordinary
    // runs; one refusal case lowers it to 50 to trigger that refusal.
    Lsf.Seq_Sz = 100000;
    // The single fit checks afterwards that this cycle count is unchanged.
    Lsf.Tot_Cycs = 25;
  }
  double Sd(LONG line, int slot) { return Sim.FI_LS_StdDev[kSet][5 * line + slot]; }
  std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> t;
    // The caption and text are joined with a bar, so a searched part can match either one.
    for (const RecordedBox &b : boxes_.Boxes()) t.push_back(b.caption + L"|" + b.text);
    return t;
  }
  bool AnyBox(const std::wstring &part) {
    for (const std::wstring &t : BoxTexts())
      if (t.find(part) != std::wstring::npos) return true;
    return false;
  }
};

void ExpectWithin(double fit, double truth, double sd, double k, const char *what) {
  // A zero deviation fails this check first, so a fit that reports no deviation cannot pass only
  // because its value matches.
  EXPECT_GT(sd, 0.0) << what;
  EXPECT_LE(std::fabs(fit - truth), k * sd) << what << " fit " << fit << " truth " << truth << " sd " << sd;
}

TEST_F(VoigtFit, SingleFitRecoversLinesAndBaselineWithinFourDeviations) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}, {5.5, 0.6f, 1.0f, 0.3f}};
  Prepare(sp, 1, 0.1);
  ASSERT_TRUE(FitRunVoigt(kSet));
  const short s = kSet;
  for (LONG l = 0; l < 2; l++) {
    ExpectWithin(Sim.FI_Sim_Itn[s][l], sp.lines[l].itn, Sd(l, 0), 4.0, "intensity");
    ExpectWithin(Sim.FI_Sim_Erg[s][l], sp.lines[l].frq, Sd(l, 1), 4.0, "centre");
    ExpectWithin(Sim.FI_Gau_FWHM[s][l], sp.lines[l].gau, Sd(l, 2), 4.0, "gaussian");
    ExpectWithin(Sim.FI_Lor_FWHM[s][l], sp.lines[l].lor, Sd(l, 3), 4.0, "lorentzian");
  }
  ExpectWithin(Sim.Dsp_Slope[s], sp.slope, Lsf.Slp_SD[s], 4.0, "slope");
  ExpectWithin(Sim.Dsp_OffSet[s], sp.offset, Lsf.Ofs_SD[s], 4.0, "offset");
  // Reduced chi-square near 1 with the true sigma.
  const double dof = sp.points - 10;
  EXPECT_NEAR(Lsf.Chi_Sq[s][0] / dof, 1.0, 0.2);
  EXPECT_FALSE(Lsf.Run_Stat[s]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[0]);
  EXPECT_EQ(Lsf.Tot_Cycs, 25);
}

TEST_F(VoigtFit, CommonWidthsOfGaussianAndLorentzianSets) {
  // The first pass is a purely Gaussian set (Gaussian width 0.7, Lorentzian 0); the second is
  // purely Lorentzian (0.6 and 0).
  for (float lor : {0.0f, 0.6f}) {
    FitResetRecords();
    Spectrum sp;
    const float gau = lor == 0.0f ? 0.7f : 0.0f;
    sp.lines = {{3.0, 1.0f, gau, lor}, {4.5, 0.5f, gau, lor}};
    Prepare(sp, 7, 0.1, FALSE);
    // Prepare varies both common widths, so the width that is zero in the data is fixed again and
    // only the other is fitted.
    if (lor == 0.0f) Sim.LS_VarStat[kSet][3] = 0;
    if (gau == 0.0f) Sim.LS_VarStat[kSet][2] = 0;
    ASSERT_TRUE(FitRunVoigt(kSet));
    const short s = kSet;
    if (lor == 0.0f)
      ExpectWithin(Sim.LS_Gau_FWHM[s], 0.7, Sim.LS_StdDev[s][2], 4.0, "common gaussian");
    else
      ExpectWithin(Sim.LS_Lor_FWHM[s], 0.6, Sim.LS_StdDev[s][3], 4.0, "common lorentzian");
    ExpectWithin(Sim.FI_Sim_Erg[s][1], 4.5, Sd(1, 1), 4.0, "centre");
  }
}

// Data read from a file whose frequency falls with the point number: point k
// lies at x0 - k |step|, and the fit must find the line where it is.
TEST_F(VoigtFit, FallingAxisPutsTheLineWhereTheDataHaveIt) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}};
  // On this axis the line at 3.0 falls at point 280 of 400.
  sp.x0 = 10.0;
  sp.stp = -0.025;
  Prepare(sp, 3, 0.05);
  ASSERT_TRUE(FitRunVoigt(kSet));
  ExpectWithin(Sim.FI_Sim_Erg[kSet][0], 3.0, Sd(0, 1), 4.0, "centre on a falling axis");
  ExpectWithin(Sim.FI_Gau_FWHM[kSet][0], 0.8, Sd(0, 2), 4.0, "gaussian on a falling axis");
}

// Over many noise draws the scatter of the fitted centre and widths matches
// the standard deviations the fit reports (fits started from the truth).
TEST_F(VoigtFit, ReportedDeviationsMatchTheScatterOverTwoHundredSeeds) {
  Spectrum sp;
  sp.lines = {{5.0, 1.0f, 0.8f, 0.4f}};
  // 200 points at a step of 0.05 span 0 to 9.95, with the line at the middle.
  sp.points = 200;
  sp.stp = 0.05;
  sp.sigma = 0.02;
  const int seeds = 200;
  std::vector<double> ctr, gau, lor;
  double sd_ctr = 0.0, sd_gau = 0.0, sd_lor = 0.0;
  for (int seed = 0; seed < seeds; seed++) {
    FitResetRecords();
    // With off = 0 each fit starts at the truth, and seeds 1000 to 1199 give independent noise.
    Prepare(sp, 1000 + seed, 0.0);
    Lsf.Tot_Cycs = 8;
    ASSERT_TRUE(FitRunVoigt(kSet));
    ctr.push_back(Sim.FI_Sim_Erg[kSet][0]);
    gau.push_back(Sim.FI_Gau_FWHM[kSet][0]);
    lor.push_back(Sim.FI_Lor_FWHM[kSet][0]);
    // The reported deviations are averaged over the seeds and compared with the observed scatter.
    sd_ctr += Sd(0, 1) / seeds;
    sd_gau += Sd(0, 2) / seeds;
    sd_lor += Sd(0, 3) / seeds;
  }
  auto scatter = [](const std::vector<double> &v) {
    double m = 0.0, q = 0.0;
    for (double x : v) m += x / v.size();
    for (double x : v) q += (x - m) * (x - m);
    // The scatter is the sample standard deviation, dividing by n - 1.
    return std::sqrt(q / (v.size() - 1));
  };
  // For 200 normal draws the sample deviation is uncertain by about 1 / sqrt(398), roughly 5
  // percent, so a 0.15 tolerance allows about three of those.
  EXPECT_NEAR(scatter(ctr) / sd_ctr, 1.0, 0.15);
  EXPECT_NEAR(scatter(gau) / sd_gau, 1.0, 0.15);
  EXPECT_NEAR(scatter(lor) / sd_lor, 1.0, 0.15);
}

TEST_F(VoigtFit, LogHoldsOneBlockPerCycleAndLeavesTheLinearFitStreamAlone) {
  Spectrum sp;
  sp.lines = {{5.0, 1.0f, 0.8f, 0.4f}};
  Prepare(sp, 5, 0.05);
  Lsf.Tot_Cycs = 6;
  // A separate caller stream sits in Log_Fp. The run must write NLLsf.log and leave this pointer
  // in place and still writable.
  FILE *other = fopen("other.log", "w");
  Lsf.Log_Fp = other;
  ASSERT_TRUE(FitRunVoigt(kSet));
  EXPECT_EQ(Lsf.Log_Fp, other);
  EXPECT_GT(fputs("still open\n", other), 0);
  fclose(other);
  // The pointer is cleared after fclose so no closed stream stays in the shared record.
  Lsf.Log_Fp = nullptr;
  std::ifstream log("NLLsf.log");
  std::stringstream text;
  text << log.rdbuf();
  const std::string t = text.str();
  size_t cycles = 0;
  for (size_t at = t.find("CYCLE = "); at != std::string::npos; at = t.find("CYCLE = ", at + 1)) cycles++;
  // Six cycles are expected to give seven "CYCLE = " blocks.
  EXPECT_EQ(cycles, 7u);
  EXPECT_NE(t.find("INIT PRMS"), std::string::npos);
  EXPECT_NE(t.find("COVARIANCE MATRIX"), std::string::npos);
  // Six fit parameters: the line's four plus slope and offset.
  EXPECT_NE(t.find("FIT PRMS=[6] ACT=[6]"), std::string::npos);
}

TEST_F(VoigtFit, IntervalWithNinetyPercentZeroPointsIsRejected) {
  // The two counts sit on either side of the boundary: 90 zeros out of 100 points is rejected, 89
  // is fitted.
  for (int zeros : {90, 89}) {
    FitResetRecords();
    Spectrum sp;
    sp.lines = {{0.3, 1.0f, 0.8f, 0.4f}};
    sp.points = 100;
    sp.stp = 0.05;
    Prepare(sp, 9, 0.05);
    // Seed 9 matches the one Prepare used, so only the zeroed tail differs from the data already
    // written.
    std::vector<float> y = Synthesize(sp, 9);
    // For 90 zeros, points 10 to 99 are set to 0.
    for (int k = 100 - zeros; k < 100; k++) y[k] = 0.0f;
    FitWriteChannel(y, sp.x0, sp.stp);
    ASSERT_TRUE(FitRunVoigt(kSet));
    bool rejected = false;
    for (const std::wstring &t : FitStatusTexts()) rejected |= t == L"0|[0] REJECTED FIT";
    EXPECT_EQ(rejected, zeros == 90);
    // Only the 89-zero fit is expected to end with MrqMin_Stat[0] equal to 1.
    EXPECT_EQ(Lsf.MrqMin_Stat[0] == 1, zeros == 89);
  }
}

TEST_F(VoigtFit, NonFiniteChiSquareStopsWithoutWritingBack) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}, {6.0, 1.0f, 0.8f, 0.5f}};
  Prepare(sp, 11, 0.05);
  Sim.FI_Sim_Itn[kSet][1] = NAN;
  const double ctr = Sim.FI_Sim_Erg[kSet][0];
  ASSERT_TRUE(FitRunVoigt(kSet));
  EXPECT_TRUE(AnyBox(L"CHI^2 IS NOT A FINITE NUMBER"));
  EXPECT_EQ(Sim.FI_Sim_Erg[kSet][0], ctr);
  EXPECT_EQ(Sd(0, 1), 0.0);
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
}

// Every refusal shows its message and leaves the set ready for the next run.
struct RefusalCase {
  const char *name;
  const wchar_t *text;
  // The recorder is passed in so a case can queue an answer to a question box.
  std::function<void(MsgBoxRecorder &)> arrange;
};

class VoigtRefusal : public VoigtFit, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(VoigtRefusal, ShowsItsMessageAndClearsTheRunFlags) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}};
  Prepare(sp, 2, 0.05);
  // Arrange runs after Prepare, so each case overrides one prepared value.
  GetParam().arrange(boxes_);
  ASSERT_TRUE(FitRunVoigt(kSet));
  EXPECT_TRUE(AnyBox(GetParam().text));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[0]);
  EXPECT_EQ(FitRunKind(), 0);
  // The next run is not refused as running.
  boxes_.Clear();
  EXPECT_TRUE(FitRunClaim(FIT_KIND_VOIGT, kSet));
  FitRunRelease();
}

const RefusalCase kRefusals[] = {
    {"BothCommonWidthsZero", L"LORENTZIAN & GAUSSIAN LINEWIDTHS ZERO",
     [](MsgBoxRecorder &) { Sim.LS_Gau_FWHM[kSet] = Sim.LS_Lor_FWHM[kSet] = 0.0; }},
    {"SequenceSizeZero", L"MUST BE ABOVE ZERO", [](MsgBoxRecorder &) { Lsf.Seq_Sz = 0; }},
    {"MarksBeyondSequence", L"EXCEEDS SEQ SZ", [](MsgBoxRecorder &) { Lsf.Seq_Sz = 50; }},
    {"FewerPointsThanParameters", L"NOT ABOVE VARIED PRMS",
     [](MsgBoxRecorder &) {
       // A window of 125 to 129 holds five points, which is not above the six varied parameters.
       Win.Mark_LAry[0][0] = 125;
       Win.Mark_LAry[0][1] = 129;
     }},
    {"SineWithoutAmplitude", L"SINE WAVE STATUS ACTIVE BUT AMP IS ZERO",
     [](MsgBoxRecorder &) {
       Lsf.Sine_Active_Stat[kSet] = 1;
       Sim.Dsp_SineAmp[kSet][0] = 0.0;
     }},
    {"SequenceWithoutHitranLines", L"ALL INCLUDED HITRAN SIMS HAVE ZERO LINES",
     [](MsgBoxRecorder &) {
       Lsf.VoigtSeqFit_Stat = 1;
       Lsf.UpdHT_EOM_Stat[kSet] = 1;
     }},
    {"ReversedSequenceWindow", L"FIT INTERVAL NOT MARKED",
     [](MsgBoxRecorder &) {
       Lsf.VoigtSeqFit_Stat = 1;
       // Child marks are indexed by channel, and this start of 80 lies past its end of 20.
       Win.Child_Mark_LAry[kChn][1][0] = 80;
       Win.Child_Mark_LAry[kChn][1][1] = 20;
     }},
    {"HotBandsWithoutTheirModel", L"HOT-BAND MODEL NOT AVAILABLE", [](MsgBoxRecorder &) { Sim.Vib_Stat[kSet] = 1; }},
    {"SequenceQuestionAnsweredNo", L"TOTAL SEQUENCES",
     [](MsgBoxRecorder &b) {
       // Answering no to the sequence-count question refuses a sequence of window 5 to 95 with
       // sequences of 100 points.
       b.Answer(IDNO);
       Lsf.VoigtSeqFit_Stat = 1;
       Win.Child_Mark_LAry[kChn][1][0] = 5;
       Win.Child_Mark_LAry[kChn][1][1] = 95;
       Lsf.Seq_Sz = 100;
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, VoigtRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

TEST_F(VoigtFit, ThreadThatCannotStartLeavesNothingRunning) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}};
  Prepare(sp, 2, 0.05);
  // The thread creator is replaced by one that always returns nullptr, so the worker never starts.
  FitThreadSetCreator([](LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD *) -> HANDLE {
    return nullptr;
  });
  ASSERT_TRUE(FitRunVoigt(kSet));
  EXPECT_TRUE(AnyBox(L"NLLSF THREAD [0] NOT CREATED"));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[0]);
  EXPECT_EQ(FitRunKind(), 0);
}

TEST_F(VoigtFit, SecondRunWaitsForTheFirst) {
  Spectrum sp;
  sp.lines = {{3.0, 1.0f, 0.8f, 0.5f}};
  Prepare(sp, 2, 0.05);
  // An RDF claim held first makes the Voigt fork refuse; the claim is released at the end.
  ASSERT_TRUE(FitRunClaim(FIT_KIND_RDF, 0));
  Lsf.Sim_Set = kSet;
  Lsf.ManOp_Stat = 1;
  EXPECT_FALSE(VoigtNLLsfThreadFork(nullptr));
  EXPECT_TRUE(AnyBox(L"NLLSF CALC RUNNING FOR SIM [A]"));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  FitRunRelease();
}

}  // namespace
