// File-operation commands of the operation sequence (split, comb, duplicate,
// compare, resize, LeCroy delete, conversions, delete, repack, scale-and-
// offset, mixing ratio), against the engine calls made directly.
#include "opseq_script.h"

#include <fstream>

#include "vexa/opseq/file_ops.h"

namespace {

class CmdOps : public OpseqScriptTest {
protected:
  // Passes a null output name when out is null, since the DELETE_FILE case has no output.
  static BOOL Osi(WPARAM id, const wchar_t *in, const wchar_t *out, short cmd, BOOL prompt = FALSE) {
    return OSIFile(1, 0, id, Name(in), out ? Name(out) : (TCHAR *)nullptr, cmd, prompt, FALSE);
  }
  static void Limits(BOOL on, LONG lo = 0, LONG hi = 0) {
    Cnv.Limit_Stat[1] = on;
    Win.Mark_LAry[1][0] = lo;
    Win.Mark_LAry[1][1] = hi;
  }
};

TEST_F(CmdOps, CommandsEqualTheEngineCalls) {
  // Includes both ends of the 16-bit range, and the doubles include 1e10, for the conversion
  // cases.
  std::vector<int16_t> shorts = {0, 1, -1, 1000, -32768, 32767};
  std::vector<double> doubles = {0.1, -2.5, 1e10};
  // The short and double files are raw bytes: two per short and eight per double.
  const std::map<std::string, std::string> fixtures = {
      {"in.bin", Floats(Ramp(400, 1.0f, 0.5f))},
      {"ref.bin", Floats(Ramp(40, 2.0f, 0.25f))},
      {"s.bin", std::string((const char *)shorts.data(), shorts.size() * 2)},
      {"d.bin", std::string((const char *)doubles.data(), doubles.size() * 8)},
      {"func.txt", "LINEAR\n2 -1\n"},
      {"mix.bin", Floats(Ramp(400, 0.5f, 0.001f))},
  };
  struct Case {
    const char *what;
    std::string script;
    std::function<void()> direct;
  };
  const std::vector<Case> cases = {
      {"BBMWSEQSPLIT", "BBMWSEQSPLIT\n0 in.bin bb 100 1.0 10 50 25 0\n",
       [] {
         // The script's fields after the names map onto these settings in order, and Seg_TFlnm is
         // emptied so that no step list is named.
         Cnv.Seq_Sz[1] = 100; Dsp.Frq_Stp[3] = 1.0; Cnv.BB_SegStp = 10; Cnv.BB_Ctr = 50; Cnv.BB_Width = 25; Cnv.BB_Gap = 0;
         Cnv.Seg_TFlnm[0] = 0; Osi(OSI_BBSPLIT, L"in.bin", L"bb", 0);
       }},
      {"COMBINTG with an x scale", "COMBINTG\n0 in.bin comb 20 2 10 90 201 0.5\n",
       [] {
         // The direct values are the script's values times the x scale 0.5: spacing 20 becomes 10,
         // limits 10 and 90 become 5 and 45, and size 201 becomes 100. The width of 2 is not
         // scaled.
         Cnv.CombSpacing_DAry[1] = 10; Cnv.CombWidth_LAry[1] = 2; Cnv.CombLimLo_DAry[1] = 5; Cnv.CombLimHi_DAry[1] = 45;
         Cnv.Seq_Sz[1] = 100; Osi(OSI_COMBINTG, L"in.bin", L"comb", 0);
       }},
      {"SEQDUP", "SEQDUP\n0 in.bin dup -2 100\n",
       [] { Cnv.AvePts_LAry[1] = -2; Cnv.Seq_Sz[1] = 100; Osi(OSI_SEQDUP, L"in.bin", L"dup", 1, TRUE); }},
      {"SEQCMP without alignment", "SEQCMP\n0 in.bin cmp ref.bin 40 0\n",
       [] { wcscpy(Cnv.Sub_TFlnm[1], L"ref.bin"); Cnv.AvePts_LAry[1] = 40; Cnv.CCRad_LAry[1] = 0; Osi(OSI_SEQCMP, L"in.bin", L"cmp", 0); }},
      {"RESIZE_FILE by a factor", "RESIZE_FILE\n0 in.bin rs -2 1.0 1.0\n",
       [] {
         // A size of -2 gives RSzScale_Stat TRUE with an output value of 2.
         Cnv.RSzScale_Stat[1] = TRUE; Cnv.RSzOut_ULAry[1] = 2; Cnv.RSz_Stat[1] = TRUE; Cnv.RSFrqStpIn_DAry[1] = 1.0;
         Cnv.RSFrqStpOut_DAry[1] = 1.0; Osi(OSI_RESIZE, L"in.bin", L"rs", 0);
       }},
      {"LECROYDELETE with limits", "LECROYDELETE\n0 in.bin lc 50 5 100 300\n",
       [] { Cnv.Seq_Sz[1] = 50; Cnv.AvePts_LAry[1] = 5; Limits(TRUE, 100, 300); Osi(OSI_LECROYDEL, L"in.bin", L"lc", 0); }},
      {"S2F_FILE to volts", "S2F_FILE\n0 s.bin s.flt 1 1 0\n",
       [] {
         // The fields 1 1 0 give ADC conversion on, bipolar on and 16-bit off.
         Cnv.ADCConv_Stat = TRUE; Cnv.Bipolar_Stat = TRUE; Cnv.Bit16_Stat = FALSE; Osi(OSI_SHORT2FLOAT, L"s.bin", L"s.flt", 1);
       }},
      {"L2F_FILE directly", "L2F_FILE\n0 s.bin l.flt 2 0\n",
       [] { Cnv.ADCConv_Stat = FALSE; Cnv.Bipolar_Stat = FALSE; Osi(OSI_LONG2FLOAT, L"s.bin", L"l.flt", 2); }},
      {"D2F_FILE", "D2F_FILE\n0 d.bin d.flt\n", [] { Osi(OSI_DOUBL2FLOAT, L"d.bin", L"d.flt", 0); }},
      {"DELETE_FILE", "DELETE_FILE\n3 mix.bin 0\n", [] { Osi(OSI_DELETE, L"mix.bin", nullptr, 1); }},
      {"REPACK_FILE", "REPACK_FILE\n0 in.bin rp 2 10 2 200\n",
       [] { Cnv.Seq_Tot[1] = 2; Cnv.Seq_Sz[1] = 10; Cnv.Seg_Num[1] = 2; Cnv.Seg_Pts[1] = 200; Osi(OSI_REPACK, L"in.bin", L"rp", 0); }},
      {"SCLOFS_FILE", "SCLOFS_FILE\n0 ref.bin so func.txt 3\n",
       [] { wcscpy(Cnv.SclOfs_TFlnm[1], L"func.txt"); Cnv.Seq_Sz[1] = 3; Osi(OSI_SCLOFS, L"ref.bin", L"so", 0); }},
      {"MIXINGRATIO_FILE", "MIXINGRATIO_FILE\n0 in.bin mr mix.bin 2.0\n",
       [] { wcscpy(Cnv.MixingRatio_TFlnm[1], L"mix.bin"); Cnv.MixingRatioScl_DAry[1] = 2.0; Osi(OSI_MIXINGRATIO, L"in.bin", L"mr", 0); }},
  };
  // Each case runs the script and the direct call on the same fixtures and compares what they
  // write.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAsDirect(c.script, fixtures, c.direct);
  }
}

TEST_F(CmdOps, SettingsLeftForLaterCommands) {
  WriteFloats("in.bin", Ramp(400));
  ASSERT_TRUE(Run("LECROYDELETE\n0 in.bin lc 50 5 100 300\n"));
  EXPECT_TRUE(Cnv.Limit_Stat[1]); // left on for the commands that follow
  ASSERT_TRUE(Run("SEQDUP\n0 in.bin dup -1 100\n"));
  EXPECT_FALSE(Cnv.Limit_Stat[1]);
  ASSERT_TRUE(Run("COMBINTG\n0 in.bin comb 10 2 5 45 100 0 0 0\n"));
  EXPECT_TRUE(Cnv.Limit_Stat[1] == FALSE); // reset after the operation even with eleven fields
  // With a step of 1.0 in and 2.0 out, 400 points become 200, and both resize switches are cleared
  // afterwards.
  ASSERT_TRUE(Run("RESIZE_FILE\n0 in.bin rs 1 1.0 2.0\n"));
  EXPECT_FALSE(Cnv.RSz_Stat[1]);
  EXPECT_FALSE(Cnv.RSzScale_Stat[1]);
  EXPECT_EQ(ReadFloats("rs").size(), 200u);
  // Turned on to show that a two-field DELETE_FILE uses this flag and then clears it.
  Cnv.DelNumFile_Stat[1] = TRUE;
  // Numbered files for the three-field DELETE_FILE further down; with its last field set to 1,
  // both are removed.
  WriteFloats("n000", {1});
  WriteFloats("n001", {1});
  ASSERT_TRUE(Run("DELETE_FILE\n3 in.bin\n")); // two fields: the flag as it stood, then cleared
  EXPECT_TRUE(std::filesystem::exists("in.bin"));
  EXPECT_FALSE(Cnv.DelNumFile_Stat[1]);
  WriteFloats("n", {1});
  ASSERT_TRUE(Run("DELETE_FILE\n3 n 1\n"));
  EXPECT_FALSE(std::filesystem::exists("n000"));
  EXPECT_FALSE(std::filesystem::exists("n001"));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(CmdOps, ConversionCodeZeroAsksAndStepListNoneMeansNone) {
  WriteFloats("in.bin", Ramp(300));
  WriteFloats("s.bin", Ramp(4));
  // The code 0 makes the command ask. After the IDNO answer the test expects ADC conversion on and
  // one question box.
  ASSERT_TRUE(Run("S2F_FILE\n0 s.bin s.flt 0 1 1\n", {IDNO}));
  EXPECT_TRUE(Cnv.ADCConv_Stat);
  EXPECT_EQ(CountBoxes(L"Question", L"SHORT TO FLT (4-BYTE) FILE OPERATION"), 1);
  // Seg_TFlnm holds a name before the run so that the test can see "None" clear it.
  wcscpy(Cnv.Seg_TFlnm, L"old.txt");
  ASSERT_TRUE(Run("BBMWSEQSPLIT\n0 in.bin bb 100 1.0 10 50 25 0 None\n"));
  EXPECT_EQ(Cnv.Seg_TFlnm[0], 0);
  // The split still writes its numbered outputs, bb002 among them.
  EXPECT_TRUE(std::filesystem::exists("bb002"));
  boxes_.clear();
  // The same split with one field more than it takes.
  ASSERT_TRUE(Run("BBMWSEQSPLIT\n0 in.bin bb 100 1.0 10 50 25 0 None 0\n"));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_TRUE(Begins(Warnings()[0], L"BBMWSEQSPLIT\n\n[BBMWSEQSPLIT] WRONG NUMBER")) << WideToUtf8(Warnings()[0].c_str());
}

TEST_F(CmdOps, DuplicatesBeyondTheLimitAreRefusedBeforeAnythingIsWritten) {
  WriteFloats("in.bin", Ramp(400));
  // 2000000000 duplicates of 400 points is 800000000000 points, past the limit in the message. The
  // last warning is SEQDUP's, not one from the CALIB after it.
  ASSERT_TRUE(Run("SEQDUP\n-1 in.bin dup -2000000000 4\nCALIB\n1 1 0 0\n"));
  EXPECT_EQ(CountBoxes(L"Error", L"OUTPUT OF [800000000000] POINTS ([2000000000] DUPLICATES OF [400] POINTS) EXCEEDS THE "
                                 L"LIMIT OF [268435456] POINTS"),
            1);
  EXPECT_EQ(Warnings().back(), L"SEQDUP\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
  // No dup output appears among the files, so the refusal came before any writing.
  EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat", "in.bin"}));
}

} // namespace
