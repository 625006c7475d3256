// Import, averaging and replacement commands: ASCII2BIN through the import
// link, AVEDSPFILES, AVEVALUE into its statistics slot, and SEQREP.
#include "opseq_script.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include "support/input_change.h"
#include "vexa/opseq/replace_file.h"
#include "vexa/records/win.h"

namespace {

// Each import call appends its pre, open and dialog values with the ASCII path and output name as
// read from Cnv at call time.
std::vector<std::string> g_imports;
BOOL ImportStandIn(short pre, BOOL open, BOOL dialog) {
  g_imports.push_back(std::to_string(pre) + " " + std::to_string(open) + " " + std::to_string(dialog) + " " +
                      WideToUtf8(Cnv.A2B_Ascii_Path) + " " + WideToUtf8(Cnv.A2B_Bin_TFlnm[1]));
  return TRUE;
}

class CmdImport : public OpseqScriptTest {};

TEST_F(CmdImport, Ascii2BinFillsTheImportSettings) {
  // The import link is installed only for this test; it is set to nullptr further down so that the
  // link is missing.
  OpsLinks.CnvA2BFile = ImportStandIn;
  g_imports.clear();
  // Both append switches start TRUE so the test can see the command clear the first and keep the
  // second.
  Cnv.A2B_FlAppend_Stat[1] = TRUE;
  Cnv.A2B_FlAppend_Stat[2] = TRUE;
  // The call gets 2, 0 and 0 with both names numbered 1. The column fields fill A2B_Cnv_Chn and
  // the header and tailer counts, and display channel 5 shows the output.
  ASSERT_TRUE(Run("ASCII2BIN\n5 spec?.txt spec?.bin 1 3 2 90 0.001 0.5 0.01\n"));
  EXPECT_EQ(g_imports, (std::vector<std::string>{"2 0 0 spec1.txt spec1.bin"}));
  EXPECT_EQ(Cnv.A2B_Cnv_Chn[0], 1);
  EXPECT_EQ(Cnv.A2B_Cnv_Chn[1], 3);
  EXPECT_EQ(Cnv.A2B_Cnv_Chn[2], 0);
  EXPECT_FALSE(Cnv.A2B_FlAppend_Stat[1]);
  EXPECT_TRUE(Cnv.A2B_FlAppend_Stat[2]);
  EXPECT_EQ(Cnv.A2B_Header_Lns, 2);
  EXPECT_EQ(Cnv.A2B_Tailer_Lns, 90);
  EXPECT_EQ(Cnv.A2B_OutFrq_H, 90.0);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[5]), L"spec1.bin");
  EXPECT_EQ(CountBoxes(L"Info", L"ASCII2BIN PRMS\n\nX COL=[1] Y COL=[3]\n\nLIM_HI=[2] LIM_LO=[90]\n\nOUT RES=[0.010000]"), 1);
  // With no import link the command fails, and the run ends with the general failure text.
  OpsLinks.CnvA2BFile = nullptr;
  ASSERT_TRUE(Run("ASCII2BIN\n5 a b 1 3 2 90 0.001 0.5 0.01\n"));
  EXPECT_EQ(Warnings().back(), L"ASCII2BIN\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
}

TEST_F(CmdImport, AveDspFilesTakesTheFlaggedChannels) {
  // Empties all nine display names so that only channels 1 and 2 hold files.
  for (int k = 0; k < 9; ++k) Dsp.TFlnm[k][0] = 0;
  WriteFloats("a.bin", {1, 2, 3});
  WriteFloats("b.bin", {3, 4, 5});
  wcscpy(Dsp.TFlnm[1], L"a.bin");
  wcscpy(Dsp.TFlnm[2], L"b.bin");
  // The last nine values line up with channels 0 to 8 and flag 1 and 2. Averaging {1,2,3} and
  // {3,4,5} point by point gives {2,3,4}.
  ASSERT_TRUE(Run("AVEDSPFILES\n7 avg?.bin 1 0 0 1 1 0 0 0 0 0 0\n"));
  EXPECT_EQ(ReadFloats("avg1.bin"), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[7]), L"avg1.bin");
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Cnv.Cnv_Stat[k], k == 1 || k == 2) << k;
  // File-set code 1: the dialog's output names become the channels' files first.
  wcscpy(Cnv.Out_TFlnm[0][1], L"b.bin");
  // Only channel 1 is flagged, and it now shows b.bin taken from Out_TFlnm[0][1], so the average
  // is b.bin itself.
  ASSERT_TRUE(Run("AVEDSPFILES\n-1 avg2 1 1 0 1 0 0 0 0 0 0 0\n"));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"b.bin");
  EXPECT_EQ(ReadFloats("avg2"), (std::vector<float>{3, 4, 5}));
}

TEST_F(CmdImport, AveValueFillsItsSlotAndTheValueLaterCommandsTake) {
  WriteFloats("v.bin", {1, 2, 3, 4, 5, 6, 7, 8});
  for (int k = 0; k < 9; ++k) Dsp.TFlnm[k][0] = 0;
  wcscpy(Dsp.TFlnm[4], L"v.bin");
  struct Case {
    int mode;
    double ave;
    float vp, vs;
  };
  Cnl.N_Vp_Ofs = 0.2f;
  Cnl.N_Vs_Ofs = 0.4f;
  // Points 2 to 5 of v.bin are 3, 4, 5 and 6. Their mean, 4.5, goes to slot 1 and to channel 4's
  // low average.
  ASSERT_TRUE(Run("AVEVALUE\n-1 v.bin 2 5 0\n"));
  EXPECT_DOUBLE_EQ(Win.CW_LoAve[4], 4.5); // the channel that shows the file
  EXPECT_DOUBLE_EQ(Cnv.AveVal_DAry[1], 4.5);
  ASSERT_TRUE(Run("AVEVALUE\n-1 v.bin 0 7 -3\n"));
  EXPECT_DOUBLE_EQ(Cnv.AveVal_DAry[1], 8.0);
  EXPECT_DOUBLE_EQ(Win.CW_HiAve[4], 8.0);
  // Points 0 and 1 are 1 and 2, so N_Vp_Ofs becomes their mean, 1.5, and channel 2 is set to show
  // v.bin.
  ASSERT_TRUE(Run("AVEVALUE\n2 v.bin 0 1 1\n"));
  EXPECT_FLOAT_EQ(Cnl.N_Vp_Ofs, 1.5f);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[2]), L"v.bin");
  // Both offsets here take the mean of the current Vp 1.5 and Vs 0.4, which is 0.95, and no
  // warning appears.
  ASSERT_TRUE(Run("AVEVALUE\n-1 other.bin 0 1 3\n"));
  EXPECT_FLOAT_EQ(Cnl.N_Vp_Ofs, (1.5f + 0.4f) / 2.0f);
  EXPECT_FLOAT_EQ(Cnl.N_Vs_Ofs, (1.5f + 0.4f) / 2.0f);
  EXPECT_TRUE(Warnings().empty());
  // A missing file now fails the command instead of passing old values on.
  ASSERT_TRUE(Run("AVEVALUE\n-1 missing.bin 0 1 0\nOFFSET\n0 v.bin o.bin AV 1\n"));
  EXPECT_TRUE(Begins(Warnings().back(), L"AVEVALUE\n\nINVALID FLNM=[missing.bin]")) << WideToUtf8(Warnings().back().c_str());
  EXPECT_FALSE(std::filesystem::exists("o.bin"));
}

// A file changed while AVEVALUE measures it (cut to a part, or rewritten
// with its modification time put back) fails the command with the file and
// the cause named, and no value is stored for later offsets.
TEST_F(CmdImport, AveValueOfAFileChangedWhileItIsReadStoresNothing) {
  for (InputChange how : {InputChange::kCut, InputChange::kRewrittenTimeKept}) {
    SCOPED_TRACE((int)how);
    WriteFloats("v.bin", std::vector<float>(100, 1.0f));
    std::filesystem::last_write_time("v.bin", std::filesystem::last_write_time("v.bin") - std::chrono::hours(24));
    // Values from before the run, which the failed measurement must leave as they are.
    Cnv.AveVal_DAry[1] = 9.0;
    Cnl.N_Vp_Ofs = 0.25f;
    ChangeInputAtCheck("v.bin", how);
    // Counts only the warnings that this pass adds.
    const size_t before = Warnings().size();
    ASSERT_TRUE(Run("AVEVALUE\n-1 v.bin 0 99 0\nAVEVALUE\n-1 v.bin 0 99 1\n"));
    // Turns the change off so that later passes and tests see v.bin as written.
    ChangeInputAtCheck("", InputChange::kNone);
    EXPECT_EQ(Cnv.AveVal_DAry[1], 9.0);
    EXPECT_EQ(Cnl.N_Vp_Ofs, 0.25f) << "the command after the failed one ran";
    int named = 0;
    for (size_t k = before; k < Warnings().size(); k++)
      named += Warnings()[k].find(L"[v.bin] CHANGED WHILE IT WAS READ") != std::wstring::npos;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(Warnings().back(), L"AVEVALUE\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
  }
}

TEST_F(CmdImport, SeqRepZeroesOrBridgesEveryWindow) {
  std::vector<float> in(300);
  // i % 11 plus half of i gives values that vary along the file, so a zeroed or bridged window
  // differs from the input.
  for (int i = 0; i < 300; ++i) in[(size_t)i] = (float)(i % 11) + 0.5f * (float)i;
  WriteFloats("in.bin", in);
  ASSERT_TRUE(Run("SEQREP\n1 in.bin out.bin 3 100 10 20 5\n"));
  const std::vector<float> got = ReadFloats("out.bin");
  // Mode 5 is taken as 1: lines between the end values of each window.
  WriteFloats("in2.bin", in);
  ASSERT_TRUE(CnvReplaceFile(1, 1, 0, Name(L"in2.bin"), Name(L"ref.bin"), 3, 100, 10, 20, FALSE));
  EXPECT_EQ(got, ReadFloats("ref.bin"));
  EXPECT_NE(got, in);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"out.bin");
  ASSERT_TRUE(Run("SEQREP\n1 in.bin z.bin -1 100 10 20 0\n"));
  const std::vector<float> z = ReadFloats("z.bin");
  // Indices 10 to 20 of every block of 100 become 0. For example, i = 115 is zeroed and i = 125
  // keeps its input value.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(z[(size_t)i], (i % 100 >= 10 && i % 100 <= 20) ? 0.0f : in[(size_t)i]) << i;
}

} // namespace
