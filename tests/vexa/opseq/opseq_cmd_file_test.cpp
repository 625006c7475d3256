// Channel and single-file commands of the operation sequence: each script
// gives the same files, byte for byte, as the engine calls made directly.
#include "opseq_script.h"

#include <cmath>
#include <fstream>

#include "vexa/core/text.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/phase.h"
#include "vexa/opseq/file_ops.h"

namespace {

class CmdFile : public OpseqScriptTest {
protected:
  // Builds three 40-float inputs: a ramp; a position file whose values run from 0.5 to 8.5 and so
  // stay above zero for LOG10 and NATLOG; and a subtraction file of whole numbers from -2 to 2.
  static std::map<std::string, std::string> Fixtures() {
    std::vector<float> pos(40), sub(40);
    for (int i = 0; i < 40; ++i) {
      pos[(size_t)i] = 0.5f + (float)(i % 9);
      // (i * 7) % 5 runs through 0 to 4, so after the -2 each value lies in -2..2. For example, i
      // = 3 gives 21 % 5 = 1 and so -1, which the next line replaces with 0.
      sub[(size_t)i] = (float)((i * 7) % 5) - 2.0f;
    }
    sub[3] = 0.0f;
    return {{"in.bin", Floats(Ramp(40, -3.0f, 0.75f))}, {"pos.bin", Floats(pos)}, {"sub.bin", Floats(sub)}};
  }
  // Calls OSIFile as for set 1, with both names passed through Name and the last flag FALSE. chn
  // defaults to 0; only the APPEND_FILE case passes another channel.
  static BOOL Osi(WPARAM id, const wchar_t *in, const wchar_t *out, short cmd, BOOL prompt = FALSE, short chn = 0) {
    return OSIFile(1, chn, id, Name(in), Name(out), cmd, prompt, FALSE);
  }
  // Turns the set-1 limit switch on or off and sets the two marks it uses; calling it with one
  // argument zeroes both marks.
  static void Limits(BOOL on, LONG lo = 0, LONG hi = 0) {
    Cnv.Limit_Stat[1] = on;
    Win.Mark_LAry[1][0] = lo;
    Win.Mark_LAry[1][1] = hi;
  }
};

TEST_F(CmdFile, LikeCommandsEqualTheEngineCalls) {
  struct Case {
    const char *what;
    std::string script;
    std::function<void()> direct;
  };
  // Each case pairs a script with the settings and engine call it should amount to. For example,
  // SCALE with a high limit of 0 must act as SCALE with the limits off.
  const std::vector<Case> cases = {
      {"SCALE", "SCALE\n0 in.bin out.bin 2.5\n", [] { Cnv.Scalar_FAry[1] = 2.5f; Limits(FALSE); Osi(OSI_SCALE, L"in.bin", L"out.bin", 0); }},
      {"SCALE with limits", "SCALE\n0 in.bin out.bin -2 5 20\n",
       [] { Cnv.Scalar_FAry[1] = -2.0f; Limits(TRUE, 5, 20); Osi(OSI_SCALE, L"in.bin", L"out.bin", 0); }},
      {"SCALE with a high limit of 0", "SCALE\n0 in.bin out.bin 3 5 0\n",
       [] { Cnv.Scalar_FAry[1] = 3.0f; Limits(FALSE); Osi(OSI_SCALE, L"in.bin", L"out.bin", 0); }},
      {"OFFSET of non-zero values", "OFFSET\n0 in.bin out.bin -1.5 2\n",
       [] { Cnv.OffSet_FAry[1] = -1.5f; Limits(TRUE); Osi(OSI_OFFSET, L"in.bin", L"out.bin", 2); }},
      {"OFFSET by the negated average", "OFFSET\n0 in.bin out.bin AV 1\n",
       [] { Cnv.OffSet_FAry[1] = (float)-Cnv.AveVal_DAry[1]; Limits(TRUE); Osi(OSI_OFFSET, L"in.bin", L"out.bin", 1); }},
      {"SQR", "SQR\n0 in.bin out.bin\n", [] { Cnv.Scalar_FAry[1] = 1.0f; Osi(OSI_SQR, L"in.bin", L"out.bin", 1); }},
      {"LOG10", "LOG10\n0 pos.bin out.bin 10\n", [] { Cnv.INot_FAry[1] = 10.0f; Osi(OSI_LOG10, L"pos.bin", L"out.bin", 0); }},
      {"NATLOG", "NATLOG\n0 pos.bin out.bin 0\n", [] { Cnv.INot_FAry[1] = 0.0f; Osi(OSI_NATLOG, L"pos.bin", L"out.bin", 0); }},
      {"SMOOTH", "SMOOTH\n0 in.bin out.bin 8\n", [] { Cnv.FFT_Win = 8.0f; Osi(OSI_FFTSMOOTH, L"in.bin", L"out.bin", 0); }},
      {"AVERAGE", "AVERAGE\n0 in.bin out.bin 3\n", [] { Cnv.AvePts_LAry[1] = 3; Osi(OSI_AVERAGE, L"in.bin", L"out.bin", 0); }},
      {"DEGLITCH", "DEGLITCH\n0 in.bin out.bin 0.5\n",
       [] { Cnv.Degl_Win = 0.5f; Cnv.FFT_Win = 4.0f; Osi(OSI_DEGLITCH, L"in.bin", L"out.bin", 0); }},
      {"SUBTRACT", "SUBTRACT\n0 in.bin out.bin sub.bin 1\n",
       [] { wcscpy(Cnv.Sub_TFlnm[1], L"sub.bin"); Osi(OSI_SUBTRACT, L"in.bin", L"out.bin", 1); }},
      {"REVERSE_FILE", "REVERSE_FILE\n0 in.bin out.bin\n", [] { Osi(OSI_REVERSE, L"in.bin", L"out.bin", 0); }},
      {"APPEND_FILE", "APPEND_FILE\n2 in.bin sub.bin out.bin\n",
       [] { wcscpy(Cnv.Sub_TFlnm[1], L"sub.bin"); Osi(OSI_APPEND, L"in.bin", L"out.bin", 0, TRUE, 2); }},
      {"SORT_FILE of a text table", "SORT_FILE\n0 tab.txt sorted.txt 5 0\n",
       [] { std::ofstream("tab.txt") << "3 30\n1 10\n2 20\n"; ManAsciiFileSort(L"tab.txt", L"sorted.txt", 1, 2); }},
      {"MULTDIV_FILE", "MULTDIV_FILE\n0 in sub out 0\n", [] { FFTwMultDivFile(Name(L"in"), Name(L"sub"), Name(L"out"), 0); }},
  };
  // The "AV" OFFSET case takes this average, and its direct side negates it to -0.625.
  Cnv.AveVal_DAry[1] = 0.625;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto fixtures = Fixtures();
    // The direct side of this case writes tab.txt itself, so the script side needs the same table
    // among its files.
    if (std::string(c.what) == "SORT_FILE of a text table") fixtures["tab.txt"] = "3 30\n1 10\n2 20\n";
    // MULTDIV_FILE names its files in, sub and out, and only the Re and Im halves of in and sub
    // are given as files.
    if (std::string(c.what) == "MULTDIV_FILE")
      fixtures = {{"inRe", Floats(Ramp(8, 1))}, {"inIm", Floats(Ramp(8, -2))}, {"subRe", Floats(Ramp(8, 3, 0.5f))},
                  {"subIm", Floats(Ramp(8, 0.5f))}};
    ExpectSameAsDirect(c.script, fixtures, c.direct);
  }
}

TEST_F(CmdFile, ChannelsShowTheOutputAndTheLimitsAreCleanedUp) {
  // Writes the fixtures in binary mode so the float bytes reach the disk unchanged.
  for (auto &f : Fixtures()) std::ofstream(f.first, std::ios::binary) << f.second;
  // OFFSET without its zero switch lets the engine ask.
  ASSERT_TRUE(Run("SCALE\n4 in.bin s.bin 2 5 20\nOFFSET\n5 in.bin o.bin 1\nAPPEND_FILE\n2 in.bin sub.bin a.bin\n", {IDNO}));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[4]), L"s.bin");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[5]), L"o.bin");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[2]), L"sub.bin"); // APPEND_FILE shows the second file
  EXPECT_FALSE(Cnv.Limit_Stat[1]);                    // left off by APPEND_FILE
  EXPECT_TRUE(Warnings().empty());
  ASSERT_TRUE(Run("OFFSET\n9 in.bin o.bin 1\n", {IDYES}));
  EXPECT_TRUE(Cnv.Limit_Stat[1]); // OFFSET leaves the limits on, marks 0
  EXPECT_EQ(Win.Mark_LAry[1][1], 0);
}

TEST_F(CmdFile, AskedValuesAndNumberedNames) {
  WriteFloats("raw1", Ramp(6));
  // The queued input answers the "?" value of the SCALE line, whose prompt text the next check
  // names.
  inputs_ = {L"2.5"};
  ASSERT_TRUE(Run("SCALE\n0 raw? scaled? ?\n"));
  EXPECT_EQ(prompts_, (std::vector<std::wstring>{L"SCALE: ENTER SCALAR?"}));
  // Ramp(6, 0.0f, 2.5f) stands for the input ramp multiplied by the answered 2.5 and written to
  // scaled1.
  EXPECT_EQ(ReadFloats("scaled1"), Ramp(6, 0.0f, 2.5f));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[0]), L"scaled1");
  // A "??" name asks with the command's prompt.
  inputs_ = {L"X"};
  ASSERT_TRUE(Run("REVERSE_FILE\n1 raw? rev??\n"));
  EXPECT_EQ(prompts_.back(), L"REVERSE_FILE: ENTER FILENAME SUB STRING?");
  EXPECT_EQ(ReadFloats("revX").front(), 5.0f);
}

TEST_F(CmdFile, ChnSubSetsTheChannelTableAndThePositionFiles) {
  // Channels -1 and -2 name the marker-position and repeat-position files, not a display channel.
  // The line for channel 6, with five more fields, also sets scale, offset, display switch, colour
  // and digital switch.
  ASSERT_TRUE(Run("CHNSUB\n3 Data?.bin\nCHNSUB\n6 Six.bin 2.5 -1 1 4 1\nCHNSUB\n-1 Mks?\nCHNSUB\n-2 Rep?\nCHNSUB\n9 Nine\n"));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[3]), L"Data1.bin");
  EXPECT_EQ(Dsp.Mult[6], 2.5);
  EXPECT_EQ(Dsp.OffSet[6], -1.0);
  EXPECT_TRUE(Dsp.Dsp_Stat[6]);
  EXPECT_EQ(Dsp.Color_No[6], 4);
  EXPECT_TRUE(Dsp.Dig_Stat[6]);
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"Mks1");
  EXPECT_EQ(std::wstring(Aom.RepeatPos_TFlnm), L"Rep1");
  EXPECT_EQ(Win.Mark_LAry[1][0], 1);
  EXPECT_EQ(Win.Mark_LAry[1][1], 1);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(CmdFile, FieldCountsAndFailures) {
  WriteFloats("in.bin", Ramp(4));
  struct Case {
    std::string script;
    std::wstring warning;
  };
  const std::vector<Case> cases = {
      {"SCALE\n0 in.bin out.bin 2 5\n", L"SCALE\n[SCALE] WRONG NUMBER [NEED 4+] OF PARAMETER ARGUMENTS [Run1.dat] IN:\n0 in.bin out.bin 2 5"},
      {"SCALE2MKS\n0 in.bin out.bin Mks 1 2\n", L"SCALE2MKS\n\n[SCALE2MKS] WRONG NUMBER [NEED 7]"},
      {"CHNSUB\n3\n", L"CHN2SUB\n\n[CHNSUB] WRONG NUMBER [NEED 2-7]"},
      {"APPEND_FILE\n0 in.bin sub.bin\n", L"APPEND_FILE\n\n[APPEND_FILE] WRONG NUMBER [NEED 4]"},
      {"SORT_FILE\n0 in.bin out\n", L"SORT_FILE\n\n[SORT_FILE] WRONG NUMBER [NEED 5+]"},
      {"MULTDIV_FILE\n0 a b c\n", L"MULTDIV_FILE\n\n[MULTDIV_FILE] WRONG NUMBER [NEED 5+]"},
      {"SUBTRACT\n0 in.bin out.bin missing.bin 1\n", L"SUBTRACT\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    // Clears the boxes recorded by the previous case before this case runs.
    boxes_.clear();
    ASSERT_TRUE(Run(c.script));
    ASSERT_FALSE(Warnings().empty());
    EXPECT_TRUE(Begins(Warnings().back(), c.warning)) << WideToUtf8(Warnings().back().c_str());
    // Every error is logged as shown.
    const std::vector<char> bytes = ReadBytes("OpSeq.log");
    const std::string log(bytes.begin(), bytes.end());
    const std::string shown = WideToUtf8(Warnings().back().c_str()) + "\n";
    EXPECT_EQ(log.substr(log.size() - shown.size()), shown);
  }
  // After all cases only the log, the script and the input remain, so no refused or failed command
  // left an output file.
  EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat", "in.bin"}));
}

} // namespace
