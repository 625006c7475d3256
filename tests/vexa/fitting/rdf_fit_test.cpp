// The ringdown model and engine: the decay and build-up with their
// derivatives, single fits whose deviations match the scatter over many
// noise draws, sequence fits of many ringdowns with their series files, the
// skip of weak ringdowns, segments and the questions of the preparation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "fit_fixture.h"
#include "support/input_spoil.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/rdf_fit.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

double Model(short type, const double *a, double x, double *dyda) {
  Rdf.Func_Type = type;
  double y = -1.0;
  RdfNLLsfFunc(0, 0, 0, x, const_cast<double *>(a), &y, dyda, 5);
  return y;
}

TEST(RdfModel, DecayAndBuildUpWithTheirDerivatives) {
  const double a[6] = {0, 1.5, 2.0e6, 0.4, 5.0e5, 0.1};
  for (short type : {1, 2}) {
    double d[6] = {}, dp[6], dm[6];
    const double x = 3.0e-7;
    Model(type, a, x, d);
    for (int k = 1; k <= 5; k++) {
      double ap[6], am[6];
      std::copy(a, a + 6, ap);
      std::copy(a, a + 6, am);
      const double h = std::fabs(a[k]) * 1e-6 + 1e-9;
      ap[k] += h;
      am[k] -= h;
      const double num = (Model(type, ap, x, dp) - Model(type, am, x, dm)) / (2 * h);
      EXPECT_NEAR(d[k], num, 1e-6 * std::max(1.0, std::fabs(num))) << "type " << type << " parameter " << k;
    }
  }
  double d[6] = {};
  EXPECT_DOUBLE_EQ(Model(1, a, 0.0, d), 1.5 + 0.4 + 0.1);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_DOUBLE_EQ(Model(2, a, 0.0, d), 0.1);
  // Build-up at one time constant reaches 1 - 1/e.
  const double b[6] = {0, 1.0, 1.0e6, 0.0, 0.0, 0.0};
  double e[6] = {0, 0, 0, 7, 7, 0};
  EXPECT_NEAR(Model(2, b, 1.0e-6, e), 1.0 - std::exp(-1.0), 1e-15);
  EXPECT_NEAR(e[2], 1.0e-6 * std::exp(-1.0), 1e-20);
  // With the second amplitude zero its derivative slots are left alone.
  EXPECT_EQ(e[3], 7.0);
  EXPECT_EQ(e[4], 7.0);
  Rdf.Func_Type = 1;
}

constexpr double kStp = 1.0e-8;  // 10 ns per point
constexpr LONG kSz = 200;        // points per ringdown

class RdfFit : public FitTest {
 protected:
  // Ringdowns a1 e^(-a2 t) + a5 with noise, rate of ringdown i from rate(i).
  void Data(LONG count, double sigma, unsigned seed, std::function<double(LONG)> rate, double a1 = 1.0,
            double a5 = 0.05) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<float> y(count * kSz);
    for (LONG i = 0; i < count; i++)
      for (LONG k = 0; k < kSz; k++) y[i * kSz + k] = (float)(a1 * std::exp(-rate(i) * k * kStp) + a5 + noise(gen));
    FitWriteChannel(y, 0.0, kStp);
    Sim.Dsp_Assoc_Chn[kSet] = kChn;
    Lsf.Seq_Sz = kSz;
    Lsf.Sig_All[kSet] = sigma;
    Rdf.Fit_MinCut = 1e-6;
    Rdf.Prms[kSet][0] = 0.9;
    Rdf.Prms[kSet][1] = 4.5e6;
    Rdf.Prms[kSet][4] = 0.0;
    Lsf.Tot_Cycs = 15;
  }
  bool AnyBox(const std::wstring &part) {
    for (const RecordedBox &b : boxes_.Boxes())
      if (b.text.find(part) != std::wstring::npos) return true;
    return false;
  }
};

TEST_F(RdfFit, SingleFitFindsTheRateWithinItsDeviation) {
  Data(1, 0.01, 3, [](LONG) { return 5.0e6; });
  Win.Mark_LAry[0][0] = 2;
  Win.Mark_LAry[0][1] = 190;
  ASSERT_TRUE(FitRunRdf(kSet));
  const double sd = Rdf.Prms_SD[kSet][1];
  EXPECT_GT(sd, 0.0);
  EXPECT_LE(std::fabs(Rdf.Prms[kSet][1] - 5.0e6), 4.0 * sd);
  // The amplitude is that at the window's first point.
  EXPECT_LE(std::fabs(Rdf.Prms[kSet][0] - std::exp(-5.0e6 * 2 * kStp)), 4.0 * Rdf.Prms_SD[kSet][0]);
  EXPECT_EQ(Rdf.Prms_SD[kSet][2], 0.0);
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  // The log: one chi-square line per cycle and the covariance of the three.
  std::ifstream log("NLLsf.log");
  std::string line;
  int chi_lines = 0;
  bool covar = false;
  while (std::getline(log, line)) {
    chi_lines += line.rfind("  CHI_SQ=", 0) == 0;
    covar |= line == "COVARIANCE MATRIX";
  }
  EXPECT_EQ(chi_lines, 16);
  EXPECT_TRUE(covar);
}

TEST_F(RdfFit, DeviationOfTheRateMatchesTheScatterOverTwoHundredSeeds) {
  std::vector<double> rates;
  double sd = 0.0;
  for (int seed = 0; seed < 200; seed++) {
    FitResetRecords();
    Data(1, 0.02, 100 + seed, [](LONG) { return 5.0e6; });
    Win.Mark_LAry[0][0] = 2;
    Win.Mark_LAry[0][1] = 190;
    Lsf.Tot_Cycs = 10;
    ASSERT_TRUE(FitRunRdf(kSet));
    rates.push_back(Rdf.Prms[kSet][1]);
    sd += Rdf.Prms_SD[kSet][1] / 200.0;
  }
  double m = 0.0, q = 0.0;
  for (double r : rates) m += r / rates.size();
  for (double r : rates) q += (r - m) * (r - m);
  EXPECT_NEAR(std::sqrt(q / (rates.size() - 1)) / sd, 1.0, 0.15);
}

// A hundred ringdowns of known rates: "_RAT" holds each within the deviation
// a single fit of such a ringdown reports.
TEST_F(RdfFit, HundredRingdownsGiveTheirRates) {
  auto rate = [](LONG i) { return 3.0e6 + 2.0e4 * i; };
  // The deviation of the fastest decay, the largest of the series.
  Data(1, 0.005, 5, [&](LONG) { return rate(99); });
  Win.Mark_LAry[0][0] = 2;
  Win.Mark_LAry[0][1] = 190;
  ASSERT_TRUE(FitRunRdf(kSet));
  const double sd = Rdf.Prms_SD[kSet][1];
  ASSERT_GT(sd, 0.0);
  FitResetRecords();
  Data(100, 0.005, 6, rate);
  Lsf.RdfSeqFit_Stat = 1;
  Win.Mark_LAry[0][1] = 100 * kSz;
  Win.Child_Mark_LAry[kSet][0][0] = 2;
  Win.Child_Mark_LAry[kSet][0][1] = 190;
  ASSERT_TRUE(FitRunRdf(kSet));
  const std::vector<float> rat = FitReadFloats("Chan.dat_RAT"), amp = FitReadFloats("Chan.dat_AMP"),
                           ofs = FitReadFloats("Chan.dat_OFS"), csq = FitReadFloats("Chan.dat_CSQ");
  ASSERT_EQ(rat.size(), 100u);
  ASSERT_EQ(amp.size(), 100u);
  ASSERT_EQ(ofs.size(), 100u);
  ASSERT_EQ(csq.size(), 100u);
  for (LONG i = 0; i < 100; i++) {
    EXPECT_LE(std::fabs(rat[i] - rate(i)), 4.0 * sd) << i;
    EXPECT_NEAR(amp[i], std::exp(-rate(i) * 2 * kStp), 0.01) << i;
    EXPECT_GT(csq[i], 0.0f);
  }
  // The baseline holds each ringdown's offset; the function its fitted decay.
  const std::vector<float> bln = FitReadFloats("Chan.dat_BLN"), fun = FitReadFloats("Chan.dat_FUN");
  ASSERT_EQ(bln.size(), 100u * kSz);
  for (LONG i = 0; i < 100; i += 33)
    for (LONG k = 0; k < kSz; k += 50) EXPECT_EQ(bln[i * kSz + k], ofs[i]);
  ASSERT_EQ(fun.size(), 100u * kSz);
  EXPECT_NEAR(fun[7 * kSz + 10], amp[7] * std::exp(-rat[7] * 10 * kStp) + ofs[7], 1e-5);
}

// Two sequence runs in a row on a channel rewritten between them: the second
// reads the new ringdowns (no window of the first file), and its series and
// files hold its own ringdowns only, the function file begun anew.
TEST_F(RdfFit, ASecondRunReadsTheChannelAsItIsThen) {
  const struct {
    LONG count;
    double rate;
  } runs[] = {{6, 3.0e6}, {4, 6.0e6}};
  for (const auto &run : runs) {
    FitResetRecords();
    Data(run.count, 0.002, 11, [&](LONG) { return run.rate; });
    Lsf.RdfSeqFit_Stat = 1;
    Win.Mark_LAry[0][1] = run.count * kSz;
    Win.Child_Mark_LAry[kSet][0][0] = 2;
    Win.Child_Mark_LAry[kSet][0][1] = 190;
    ASSERT_TRUE(FitRunRdf(kSet));
    const std::vector<float> rat = FitReadFloats("Chan.dat_RAT");
    ASSERT_EQ(rat.size(), (size_t)run.count);
    for (LONG i = 0; i < run.count; i++) EXPECT_NEAR(rat[i], run.rate, 0.02 * run.rate) << i;
    EXPECT_EQ(FitReadFloats("Chan.dat_FUN").size(), (size_t)(run.count * kSz));
    EXPECT_EQ(FitReadFloats("Chan.dat_BLN").size(), (size_t)(run.count * kSz));
  }
}

// The channel a sequence fit reads window by window, cut, grown or rewritten
// while the run reads it: the run stops at the next window with a warning that
// names the channel, and the series of an earlier run stay as they were (no
// series mixes two versions of the channel).
class RdfChannelChanged : public RdfFit, public ::testing::WithParamInterface<SpoilKind> {};

TEST_P(RdfChannelChanged, StopsTheRunAndKeepsTheOlderSeries) {
  Data(6, 0.002, 11, [](LONG) { return 3.0e6; });
  Lsf.RdfSeqFit_Stat = 1;
  Win.Mark_LAry[0][1] = 6 * kSz;
  Win.Child_Mark_LAry[kSet][0][0] = 2;
  Win.Child_Mark_LAry[kSet][0][1] = 190;
  std::ofstream("Chan.dat_RAT", std::ios::binary) << "OLDER";
  SpoilInput("Chan.dat", GetParam().spoil);
  FitRunRdf(kSet);
  UnspoilInputs();
  EXPECT_TRUE(AnyBox(L"INPUT FILE [Chan.dat] CHANGED WHILE IT WAS READ"));
  EXPECT_EQ(FileBytes("Chan.dat_RAT"), "OLDER");
}

std::vector<SpoilKind> ChangeKinds() {
  std::vector<SpoilKind> kinds;
  for (const SpoilKind &k : Spoils())
    if (SpoilIsChange(k.spoil)) kinds.push_back(k);
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RdfChannelChanged, ::testing::ValuesIn(ChangeKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

// A first ringdown below the cut is skipped: zeros in its series entries, and
// the next ringdowns still fit from the start values and write "_FUN".
TEST_F(RdfFit, SkippedFirstRingdownLeavesTheStartValues) {
  Data(3, 0.005, 8, [](LONG) { return 5.0e6; });
  std::vector<float> y = FitReadFloats("Chan.dat");
  for (LONG k = 0; k < kSz; k++) y[k] = 0.001f;
  FitWriteChannel(y, 0.0, kStp);
  Rdf.Fit_MinCut = -0.005;
  Lsf.RdfSeqFit_Stat = 1;
  Win.Mark_LAry[0][1] = 3 * kSz;
  Win.Child_Mark_LAry[kSet][0][0] = 2;
  Win.Child_Mark_LAry[kSet][0][1] = 190;
  ASSERT_TRUE(FitRunRdf(kSet));
  const std::vector<float> rat = FitReadFloats("Chan.dat_RAT"), csq = FitReadFloats("Chan.dat_CSQ");
  ASSERT_EQ(rat.size(), 3u);
  EXPECT_EQ(rat[0], 0.0f);
  EXPECT_EQ(csq[0], 0.0f);
  EXPECT_NEAR(rat[1], 5.0e6, 1e5);
  EXPECT_NEAR(rat[2], 5.0e6, 1e5);
  EXPECT_EQ(FitReadFloats("Chan.dat_FUN").size(), 2u * kSz);
  EXPECT_EQ(Lsf.MrqMin_RejTot[0], 1);
}

TEST_F(RdfFit, DefaultSequenceQuestionCountsTheRingdowns) {
  FitWriteChannel(std::vector<float>(12300, 1.0f), 0.0, kStp);
  Sim.Dsp_Assoc_Chn[kSet] = kChn;
  Lsf.RdfSeqFit_Stat = 1;
  Rdf.Fit_MinCut = 1e-6;
  Win.Child_Mark_LAry[kSet][0][0] = 10;
  Win.Child_Mark_LAry[kSet][0][1] = 100;
  boxes_.Answer(IDNO);
  Lsf.Sim_Set = kSet;
  FitRunSetSeq(TRUE);
  FitRunSetStat(kSet, TRUE);
  EXPECT_FALSE(RdfNLLsfAlloc(4, 0, kSet));
  EXPECT_TRUE(AnyBox(L"SEQUENCES PER SEGMENT = [81300]\nSEGMENTS                = [1]\nTOTAL SEQUENCES        = [100]"));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
}

TEST_F(RdfFit, LongSpanIsWalkedInSegments) {
  FitWriteChannel(std::vector<float>(1000000, 1.0f), 0.0, kStp);
  Sim.Dsp_Assoc_Chn[kSet] = kChn;
  Lsf.RdfSeqFit_Stat = 1;
  Lsf.Seq_Sz = 1000;
  Lsf.Seg_Pts = 250000;
  Rdf.Fit_MinCut = 1e-6;
  Win.Mark_LAry[0][1] = 1000000;
  Win.Child_Mark_LAry[kSet][0][1] = 100;
  Lsf.Sim_Set = kSet;
  FitRunSetSeq(TRUE);
  FitRunSetStat(kSet, TRUE);
  ASSERT_TRUE(RdfNLLsfAlloc(4, 0, kSet));
  EXPECT_EQ(Lsf.Seg_Tot, 4);
  EXPECT_EQ(Lsf.Seq_No, 1000);
  EXPECT_EQ(Lsf.Mark_End[0], 250000);
  FitRunSetStat(kSet, FALSE);
}

struct RdfRefusal {
  const char *name;
  const wchar_t *text;
  std::function<void()> arrange;
};

class RdfRefusals : public RdfFit, public ::testing::WithParamInterface<RdfRefusal> {};

TEST_P(RdfRefusals, LeaveNothingRunning) {
  Data(2, 0.01, 1, [](LONG) { return 5.0e6; });
  Win.Mark_LAry[0][0] = 2;
  Win.Mark_LAry[0][1] = 190;
  GetParam().arrange();
  ASSERT_TRUE(FitRunRdf(kSet));
  EXPECT_TRUE(AnyBox(GetParam().text));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[0]);
  EXPECT_EQ(FitRunKind(), 0);
}

const RdfRefusal kRdfRefusals[] = {
    {"WindowBeyondTheFirstRingdown", L"EXCEEDS SEQ SZ", [] { Win.Mark_LAry[0][1] = 300; }},
    {"ReversedChildMarks", L"FIT INTERVAL NOT MARKED",
     [] {
       Lsf.RdfSeqFit_Stat = 1;
       Win.Child_Mark_LAry[kSet][0][0] = 150;
       Win.Child_Mark_LAry[kSet][0][1] = 20;
     }},
    {"UpdateIntervalZero", L"MUST BE ABOVE ZERO",
     [] {
       Lsf.RdfSeqFit_Stat = 1;
       Lsf.SeqCyc_Upd = 0;
     }},
    {"FewerPointsThanParameters", L"NOT ABOVE VARIED PRMS", [] { Win.Mark_LAry[0][1] = 5; }},
};
INSTANTIATE_TEST_SUITE_P(Cases, RdfRefusals, ::testing::ValuesIn(kRdfRefusals),
                         [](const ::testing::TestParamInfo<RdfRefusal> &i) { return std::string(i.param.name); });

TEST_F(RdfFit, ZeroStartValuesAreOfferedDefaults) {
  Data(1, 0.01, 3, [](LONG) { return 5.0e6; });
  Win.Mark_LAry[0][0] = 2;
  Win.Mark_LAry[0][1] = 190;
  Rdf.Prms[kSet][1] = 0.0;
  boxes_.Answer(IDNO);
  ASSERT_TRUE(FitRunRdf(kSet));
  EXPECT_TRUE(AnyBox(L"AMP | RATE ZERO"));
  EXPECT_EQ(Rdf.Prms[kSet][1], 0.0);
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
}

}  // namespace
