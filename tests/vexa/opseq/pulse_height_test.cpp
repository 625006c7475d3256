// Pulse-height discriminator analysis through the engine (PMT DISC): the
// levels, the intervals and their heights, pulses of known heights against a
// direct count, the signal-to-noise file and its questions, and the refusals.
#include "opseq_script.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/pulse_height.h"

namespace {

class PulseHeight : public OpseqScriptTest {
protected:
  void SetUp() override {
    OpseqScriptTest::SetUp();
    OpsLinks.PMTDiscLvl = PMTDiscLvl;
    Cnv.PMTDisc_SkipTot = 20;
    Cnv.PMTDisc_LvlTot = 500;
    Cnv.PMTDisc_LvlLo = -0.02;
    Cnv.PMTDisc_LvlHi = -0.62;
  }
  static BOOL Analyse() { return OSIFile(0, -1, OSI_PMTDISC, Name(L"trace"), Name(L"pha"), 0, FALSE, FALSE); }
};

TEST_F(PulseHeight, DefaultLevelsAndOneNegativePulse) {
  // Negative pulses of 3 samples: 0 and the last 0 lie on the baseline side of
  // level 0 (-0.02); -0.1, -0.5, -0.05 make one interval of height -0.5.
  WriteFloats("trace", {0.0f, -0.1f, -0.5f, -0.05f, 0.0f});
  Cnv.PMTDisc_SkipTot = 3;
  Answer({IDYES, IDNO}); // negative going; no signal-to-noise file
  ASSERT_TRUE(Analyse());
  const auto rows = ReadPairs("pha.txt");
  ASSERT_EQ(rows.size(), 500u);
  for (size_t k = 0; k < rows.size(); ++k) {
    const float level = (float)(-0.02 + (double)k * (-0.62 - -0.02) / 499.0);
    EXPECT_NEAR(rows[k].first, level, 1e-8) << k;
    EXPECT_EQ(rows[k].second, level >= -0.5f ? 1.0 : 0.0) << k;
  }
  EXPECT_NEAR(rows.back().first, -0.62, 1e-7);
  EXPECT_EQ(CountBoxes(L"Question", L"PULSE HEIGHT ANALYSIS\n\nIN FLNM=[trace] SIZE=[5]\n\nDATA MIN=[-0.500000] & "
                                    L"MAX=[0.000000]"),
            1);
  EXPECT_EQ(CountBoxes(L"Info", L"PULSE HEIGHT ASCII FLNM=[pha.txt] SIZE=[500]\n\nTOTAL PTS=[5] BASELINE PTS "
                                L"SKIPPED=[2] INTVS=[1]"),
            1);
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"pha.txt");
  EXPECT_FALSE(std::filesystem::exists("pha")); // the engine writes no plain output for it
}

TEST_F(PulseHeight, PulsesOfKnownHeightsCountAtEveryLevel) {
  // Positive pulses of four samples on a zero baseline; an interval cut short
  // by the end of the file is not counted.
  std::mt19937 gen(23);
  std::uniform_real_distribution<double> u(0.05, 1.1);
  std::uniform_int_distribution<int> gap(0, 6);
  std::vector<float> trace;
  std::vector<float> heights;
  for (int j = 0; j < 300; ++j) {
    trace.insert(trace.end(), (size_t)gap(gen), 0.0f);
    const float h = (float)u(gen);
    heights.push_back(h);
    for (double f : {0.5, 1.0, 0.7, 0.3}) trace.push_back((float)(h * f));
  }
  trace.push_back(0.9f); // a last, unfinished interval
  WriteFloats("trace", trace);
  Cnv.PMTDisc_SkipTot = 4;
  Cnv.PMTDisc_LvlTot = 51;
  Cnv.PMTDisc_LvlLo = 0.02;
  Cnv.PMTDisc_LvlHi = 1.02;
  Answer({IDNO, IDNO}); // positive going; no signal-to-noise file
  ASSERT_TRUE(Analyse());
  const auto rows = ReadPairs("pha.txt");
  ASSERT_EQ(rows.size(), 51u);
  for (size_t k = 0; k < rows.size(); ++k) {
    const float level = (float)(0.02 + (double)k * (1.02 - 0.02) / 50.0);
    long reach = 0;
    for (float h : heights)
      if (h >= level) ++reach;
    EXPECT_EQ(rows[k].second, (double)reach) << k;
  }
  EXPECT_EQ(CountBoxes(L"Info", L"INTVS=[300]"), 1);
}

TEST_F(PulseHeight, SignalToNoisePerLevel) {
  WriteFloats("trace", {0.0f, -0.1f, -0.5f, -0.05f, 0.0f, -0.3f, -0.2f, -0.1f});
  Cnv.PMTDisc_SkipTot = 3;
  Cnv.PMTDisc_LvlTot = 4;
  Cnv.PMTDisc_LvlLo = -0.1;
  Cnv.PMTDisc_LvlHi = -0.4;
  // Two intervals of heights -0.5 and -0.3: signal counts 2, 2, 2, 1.
  std::ofstream("noise.txt") << "-0.10000000 2\n-0.20000000 0\n-0.30000000 1\n-0.40000000 0\n";
  inputs_ = {L"noise.txt"};
  Answer({IDYES, IDYES});
  ASSERT_TRUE(Analyse());
  const auto sn = ReadPairs("pha_SN.txt");
  ASSERT_EQ(sn.size(), 4u);
  EXPECT_EQ(sn[0].second, 0.0);                         // (2 - 2) / 2
  EXPECT_NEAR(sn[1].second, 2.0 / std::sqrt(2.0), 0.05); // (2 - 0) / sqrt 2, one decimal
  EXPECT_NEAR(sn[2].second, 1.0 / std::sqrt(3.0), 0.05);
  EXPECT_EQ(sn[3].second, 1.0);
  EXPECT_EQ(prompts_.back(), L"PULSE HEIGHT ANALYSIS: ENTER NOISE FILENAME?");
  EXPECT_EQ(CountBoxes(L"Info", L"PULSE HEIGHT ASCII FLNM=[pha.txt] &\nS/N FLNM=[pha_SN.txt] SIZE=[4]"), 1);

  // Levels of both zero counts give -1; a differing noise level is asked about.
  std::ofstream("noise.txt") << "-0.10000000 2\n-0.20000000 0\n-0.30000000 1\n-0.45000000 9\n";
  WriteFloats("trace", {0.0f, 0.0f});
  inputs_ = {L"noise.txt"};
  Answer({IDYES, IDYES, IDYES});
  ASSERT_TRUE(Analyse());
  EXPECT_EQ(ReadPairs("pha_SN.txt")[1].second, -1.0);
  EXPECT_EQ(CountBoxes(L"Question", L"SIGNAL DISC THRESHOLD[3]=[-0.40000001] NOT THE SAME AS\nNOISE DISC "
                                    L"THRESHOLD=[-0.45000000]"),
            1);
  inputs_ = {L"noise.txt"};
  Answer({IDYES, IDYES, IDNO});
  EXPECT_FALSE(Analyse());
  // A noise file of another length, and a cancelled name.
  std::ofstream("noise.txt") << "-0.1 2\n";
  inputs_ = {L"noise.txt"};
  Answer({IDYES, IDYES});
  EXPECT_FALSE(Analyse());
  EXPECT_EQ(CountBoxes(L"Warning", L"PMTDiscLvl()\n\nFAILED TO OPEN ASCII FILE=[noise.txt] FOR READING"), 1);
  inputs_.clear();
  Answer({IDYES, IDYES});
  boxes_.clear();
  EXPECT_TRUE(Analyse());
  EXPECT_EQ(CountBoxes(L"Info", L"PULSE HEIGHT"), 0); // ended at once, no summary
}

TEST_F(PulseHeight, Refusals) {
  WriteFloats("trace", {0.0f, -0.3f, 0.0f});
  Cnv.PMTDisc_LvlTot = 1;
  EXPECT_FALSE(Analyse());
  Cnv.PMTDisc_LvlTot = 10;
  Cnv.PMTDisc_SkipTot = 0;
  EXPECT_FALSE(Analyse());
  EXPECT_EQ(CountBoxes(L"Warning", L"DISC LEVELS=[1] < 2"), 1);
  EXPECT_EQ(CountBoxes(L"Warning", L"SAMPLES PER INTERVAL=[0] < 1"), 1);
  Cnv.PMTDisc_SkipTot = 1;
  Answer({IDCANCEL});
  EXPECT_FALSE(Analyse());
  EXPECT_FALSE(std::filesystem::exists("pha.txt"));
  // Positive pulses with falling levels: asked, No leaves the file empty.
  Answer({IDNO, IDNO});
  EXPECT_FALSE(Analyse());
  EXPECT_EQ(CountBoxes(L"Question", L"POSITIVE GOING SIGNAL\n\nDISC LEVEL MAX=[-0.620000] < MIN=[-0.020000]"), 1);
  EXPECT_TRUE(ReadBytes("pha.txt").empty());
  // A trace that stays on the baseline side counts nothing.
  WriteFloats("trace", {0.0f, 0.01f, 0.0f});
  Answer({IDYES, IDNO});
  ASSERT_TRUE(Analyse());
  for (auto &r : ReadPairs("pha.txt")) EXPECT_EQ(r.second, 0.0);
  EXPECT_EQ(CountBoxes(L"Info", L"BASELINE PTS SKIPPED=[3] INTVS=[0]"), 1);
}

} // namespace
