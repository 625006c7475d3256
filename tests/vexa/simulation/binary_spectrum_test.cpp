// The binary simulation spectrum: its size and contents against one
// synthesis of the whole grid, independence of the chunk size, the choice of
// the grid channel, the grid made from the lines when there are no data, the
// sum of sets, failures that leave an old file untouched, and the two forms of
// the file: kept (synced with its folder before it replaces the old one) and
// scratch (written plainly).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "support/file_size_limit.h"
#include "support/sync_recorder.h"
#include "support/temp_dir.h"
#include "tests/vexa/simulation/synth_fixture.h"
#include "vexa/records/mti.h"
#include "vexa/simulation/binary_spectrum.h"

namespace {

std::vector<float> Floats(const std::filesystem::path &p) {
  std::vector<unsigned char> b = TempDir::ReadBytes(p);
  std::vector<float> v(b.size() / 4);
  for (size_t i = 0; i < v.size(); i++) {
    uint32_t u = (uint32_t)b[4 * i] | (uint32_t)b[4 * i + 1] << 8 | (uint32_t)b[4 * i + 2] << 16 |
                 (uint32_t)b[4 * i + 3] << 24;
    std::memcpy(&v[i], &u, 4);
  }
  return v;
}

class BinarySpectrum : public SynthFixture {
 protected:
  static constexpr short S = 0;
  TempDir dir;
  void SetUp() override {
    SynthFixture::SetUp();
    std::vector<SynthLine> lines;
    for (int i = 0; i < 60; i++) lines.push_back({kInit + (40 + 83 * i + (i % 7) * 0.37) * kRawStep, 1.0f + (i % 5), 'A'});
    BuildSet(S, lines);
    Sim.LS_Gau_FWHM[S] = 0.4;
    Sim.LS_Lor_FWHM[S] = 0.1;
    Sim.Dsp_OffSet[S] = 0.5;
    Sim.Sine_TrackBar_Stat[S] = TRUE;
    Sim.Dsp_SinePeriod_Beg[S][0] = 0.3;
    Sim.Dsp_Assoc_Chn[S] = 2;
    Dsp.Fl_Sz[3][2] = 5000;
    Win.X_Data_Sz = 1000;
    Mti.FuncThread_Stat[0] = TRUE;  // no view thread in these tests
  }
  void TearDown() override {
    Mti.FuncThread_Stat[0] = FALSE;
    SynthFixture::TearDown();
  }
  static BOOL Write(const wchar_t *name, short s = S, BOOL sine = TRUE) {
    std::wstring n = name;
    return SimFIWriteBin(n.data(), s, sine);
  }
};

TEST_F(BinarySpectrum, WholeGridInChunksEqualsOneSynthesis) {
  ASSERT_TRUE(Write(L"Sim.bin"));
  EXPECT_EQ(std::filesystem::file_size("Sim.bin"), 4u * 5000u);
  std::vector<float> whole;
  ASSERT_TRUE(Run(S, 3, 0, 5000, whole));
  EXPECT_EQ(Floats("Sim.bin"), whole);
  EXPECT_TRUE(HasStatus(L"3|BINARY FORM OF SIM WRITTEN"));
  EXPECT_TRUE(HasStatus(L"3|[A] SIM [Synth] - LENGTH/SCALAR/OFFSET SET TO EXPT CHN=[2]"));
  // Chunks of 20000 and 777 points (no line lies exactly half-way between
  // two points, where rounding half away from zero depends on the chunk) (a short last chunk) give the same file.
  Win.X_Data_Sz = 20000;
  ASSERT_TRUE(Write(L"Big.bin"));
  Win.X_Data_Sz = 777;
  ASSERT_TRUE(Write(L"Small.bin"));
  EXPECT_EQ(TempDir::ReadBytes("Big.bin"), TempDir::ReadBytes("Sim.bin"));
  EXPECT_EQ(TempDir::ReadBytes("Small.bin"), TempDir::ReadBytes("Sim.bin"));
  // Without the sine permission the sine baseline is left out.
  ASSERT_TRUE(Write(L"NoSine.bin", S, FALSE));
  EXPECT_NE(TempDir::ReadBytes("NoSine.bin"), TempDir::ReadBytes("Sim.bin"));
}

TEST_F(BinarySpectrum, KeptFileIsDurableScratchFileIsPlain) {
  TempDir::WriteBytes("Sim.bin", {1, 2, 3, 4});
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(Write(L"Sim.bin"));
  EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "Sim.bin"), "durable");
  TempDir::WriteBytes("Sim__Tmp.bin", {1, 2, 3, 4});
  SyncRecorder::Get().Clear();
  std::wstring scratch = L"Sim__Tmp.bin";
  ASSERT_TRUE(SimFIWriteBinScratch(scratch.data(), S, TRUE));
  EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "Sim__Tmp.bin"), "plain");
  EXPECT_TRUE(SyncRecorder::Get().Events().empty());
  EXPECT_EQ(TempDir::ReadBytes("Sim__Tmp.bin"), TempDir::ReadBytes("Sim.bin"));
}

TEST_F(BinarySpectrum, ActiveChannelWhenNoAssociatedData) {
  Sim.Dsp_Assoc_Chn[S] = 9;
  WinActiveChannelMake(4);
  Dsp.Fl_Sz[3][4] = 1234;
  ASSERT_TRUE(Write(L"Act.bin"));
  EXPECT_EQ(std::filesystem::file_size("Act.bin"), 4u * 1234u);
  EXPECT_TRUE(HasStatus(L"3|[A] SIM [Synth] - LENGTH/SCALAR/OFFSET SET TO ACTIVE EXPT CHN=[4]"));
  // An associated channel without data gives way to the active channel.
  Sim.Dsp_Assoc_Chn[S] = 3;
  ASSERT_TRUE(Write(L"Act3.bin"));
  EXPECT_EQ(std::filesystem::file_size("Act3.bin"), 4u * 1234u);
}

// Without channel data: two lines are refused, three are asked about; NO
// writes nothing, YES makes channel 0 the grid from the first to the last
// line, the last line on the last point.
TEST_F(BinarySpectrum, GridFromTheLines) {
  Sim.Dsp_Assoc_Chn[S] = 9;
  WinActiveChannelMake(9);
  BuildSet(S, {{2000.0, 1.0f, 'A'}, {2010.0, 1.0f, 'A'}});
  EXPECT_FALSE(Write(L"New.bin"));
  EXPECT_TRUE(HasBox(L"Warning|SIM BIN WRITE\n\n[A] SIM [Synth]\n\nACTIVE & ASSOCIATED CHNS HAVE ZERO LENGTHS | NUMBER "
                     L"OF SIM LINES < 3 \n\nABORTING"));
  BuildSet(S, {{2000.0, 1.0f, 'A'}, {2005.0, 1.0f, 'A'}, {2010.0, 1.0f, 'A'}});
  box_answer = IDNO;
  EXPECT_FALSE(Write(L"New.bin"));
  EXPECT_TRUE(HasBox(L"Question|SIM BIN WRITE\n\nEXP DATA DOES NOT EXIST\n\nCREATE SIM FILE [YES] | ABORT [NO]?"));
  EXPECT_FALSE(std::filesystem::exists("New.bin"));
  EXPECT_EQ(Win.Act_ChnNo, 9);
  box_answer = IDYES;
  ASSERT_TRUE(Write(L"New.bin"));
  EXPECT_EQ(std::filesystem::file_size("New.bin"), 4u * 100000u);
  EXPECT_EQ(Dsp.Init_FrqAbs, 2000.0);
  EXPECT_NEAR(FilePos2AbsFrq(3, 99999), 2010.0, 1e-9);
  EXPECT_EQ(Win.Act_ChnNo, 0);
  EXPECT_TRUE(Dsp.Dsp_Stat[0]);
  EXPECT_STREQ(Dsp.TFlnm[0], L"New.bin");
  EXPECT_EQ(Sim.Dsp_Assoc_Chn[S], 9);
  EXPECT_TRUE(Dsp.VxiVxo_Upd_Stat[0]);
  std::vector<float> v = Floats("New.bin");
  Sim.Dsp_OffSet[S] = 0.0;
  Sim.Sine_TrackBar_Stat[S] = FALSE;
  ASSERT_TRUE(Write(L"New.bin"));  // the grid exists now: no question
  v = Floats("New.bin");
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[99999], 1.0f);
  EXPECT_FLOAT_EQ(v[50000], 1.0f);
}

// A set in the sum writes every summed set with the caller's offset only.
TEST_F(BinarySpectrum, SumOfSets) {
  const short b = 1;
  BuildSet(b, {{kInit + 700 * kRawStep, 3.0f, 'B'}, {kInit + 2100 * kRawStep, 2.0f, 'B'}});
  Sim.LS_Gau_FWHM[b] = 0.2;
  Sim.Dsp_OffSet[b] = 7.0;
  Sim.Dsp_Slope[b] = 0.01;
  Sim.Dsp_Intercept[b] = kInit;
  Sim.Dsp_OffSet[S] = 1.0;
  Sim.Dsp_Scalar[S] = 2.0;
  Sim.Sum_Stat[S] = Sim.Sum_Stat[b] = TRUE;
  const short empty = 5;
  BuildSet(empty, {});
  Sim.Sum_Stat[empty] = TRUE;
  ASSERT_TRUE(Write(L"Sum.bin"));
  EXPECT_FALSE(Sim.Sum_Stat[empty]);  // a set without lines leaves the sum
  std::vector<float> a, bb;
  ASSERT_TRUE(Run(S, 3, 0, 5000, a));
  ASSERT_TRUE(Run(b, 3, 0, 5000, bb));
  std::vector<float> got = Floats("Sum.bin");
  ASSERT_EQ(got.size(), 5000u);
  for (size_t k = 0; k < got.size(); k++) ASSERT_NEAR(got[k], 2.0f + a[k] + bb[k], 1e-5) << k;
  EXPECT_TRUE(HasStatus(L"0|SIM [Synth] OFFSET USED FOR ALL"));
  EXPECT_TRUE(HasStatus(L"3|BINARY FORM OF SUM OF SIMS WRITTEN"));
}

TEST_F(BinarySpectrum, SetWithoutLinesWritesItsBaselines) {
  BuildSet(S, {});
  Sim.Sine_TrackBar_Stat[S] = FALSE;
  ASSERT_TRUE(Write(L"Flat.bin"));
  for (float v : Floats("Flat.bin")) ASSERT_EQ(v, 0.5f);
  EXPECT_TRUE(HasBox(L"Info|[A] SIM [Synth]\n\nSIM HAS ZERO LINES\n\nCONTINUUING"));
}

// A write that fails midway (file-size limit), a failed synthesis and a
// folder that cannot be written all return FALSE and leave the old file.
TEST_F(BinarySpectrum, FailuresKeepTheOldFile) {
  const std::vector<unsigned char> old = {1, 2, 3, 4};
  TempDir::WriteBytes("Keep.bin", old);
  BOOL ok;
  {
    FileSizeLimit limit(4096);
    ok = Write(L"Keep.bin");
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(TempDir::ReadBytes("Keep.bin"), old);
  EXPECT_TRUE(HasBox(L"Warning|[A] SIM [Synth]\n\nFAILED TO WRITE BINARY FILE [Keep.bin]\n\nABORTING"));
  // A synthesis that fails (zero step in view 1): nothing replaces the file.
  Dsp.Frq_Stp[1] = 0.0;
  EXPECT_FALSE(Write(L"Keep.bin"));
  EXPECT_EQ(TempDir::ReadBytes("Keep.bin"), old);
  Dsp.Frq_Stp[1] = kPtsPxl[1] * kRawStep;
  // No folder of that name: the file cannot be created.
  EXPECT_FALSE(Write(L"missing/Keep.bin"));
  EXPECT_TRUE(HasBox(L"Warning|[A] SIM [Synth]\n\nFAILED TO CREATE BINARY FILE [missing/Keep.bin] FOR WRITING\n\nABORTING"));
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

}  // namespace
