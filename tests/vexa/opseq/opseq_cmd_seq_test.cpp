// Sequence, FFT and section commands of the operation sequence, against the
// engine calls made directly, and CUTSECT_FILE's numbered sections.
#include "opseq_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/replace_file.h"

namespace {

class CmdSeq : public OpseqScriptTest {
protected:
  // Calls OSIFile on set 1 with the names in 200-character buffers, as the script does, so each
  // direct call differs only in the settings it makes first.
  static BOOL Osi(WPARAM id, const wchar_t *in, const wchar_t *out, short cmd, BOOL prompt = FALSE) {
    return OSIFile(1, 0, id, Name(in), Name(out), cmd, prompt, FALSE);
  }
  // Sets only set 1's limit switch and marks; unlike the fixture's Limits, it takes no set.
  static void Limits(BOOL on, LONG lo = 0, LONG hi = 0) {
    Cnv.Limit_Stat[1] = on;
    Win.Mark_LAry[1][0] = lo;
    Win.Mark_LAry[1][1] = hi;
  }
};

TEST_F(CmdSeq, CommandsEqualTheEngineCalls) {
  std::vector<float> wave(256);
  // A sine plus a slow ramp, so that values differ from point to point and a section or window
  // taken at the wrong offset changes the output.
  for (int i = 0; i < 256; ++i) wave[(size_t)i] = (float)std::sin(0.3 * i) + 0.01f * (float)i;
  const std::map<std::string, std::string> fixtures = {{"in.bin", Floats(wave)}};
  struct Case {
    const char *what;
    std::string script;
    std::function<void()> direct;
    std::vector<int> answers;
  };
  const std::vector<Case> cases = {
      {"CHOPSEQ_FILE", "CHOPSEQ_FILE\n0 in.bin out.bin 32 2 5\n",
       [] { Cnv.Seq_Sz[1] = 32; Cnv.SeqBeg_LAry[1] = 2; Cnv.SeqEnd_LAry[1] = 5; Osi(OSI_CHOPSEQ, L"in.bin", L"out.bin", 1); }},
      {"FFTWINSEQ with a fraction of 0", "FFTWINSEQ\n0 in.bin out.bin 64 1 0 8 56\n",
       [] {
         // A fraction of 0 on the line must lead to a window parameter of 0.5, as set here.
         Cnv.Seq_Sz[1] = 64; Cnv.FFT_WinFunc_ID = 1; Cnv.FFT_WinFunc_Prm = 0.5; Cnv.Win_Lo[1] = 8; Cnv.Win_Hi[1] = 56;
         Osi(OSI_FFTWINSEQ, L"in.bin", L"out.bin", 0);
       }},
      {"FFTSEQ_ARY", "FFTSEQ_ARY\n0 in.bin out.bin 0 64 64 128 2.0 0\n",
       [] {
         // The FFT cases answer their one question No, both in the script run and in the direct
         // call.
         Cnv.Win_Lo[1] = 0; Cnv.Win_Hi[1] = 64; Cnv.Seq_Sz[1] = 64; Cnv.FFTInSz_LAry[1] = 128; Cnv.FFT_SmpRate_GHz = 2.0;
         Cnv.FFTOut_ID = 0; Osi(OSI_SEQFFT, L"in.bin", L"out.bin", 0);
       },
       {IDNO}},
      {"FFTSEQ_FILE with limits", "FFTSEQ_FILE\n0 in.bin out.bin 0 32 32 0 1.0 0 64 192\n",
       [] {
         Cnv.Win_Lo[1] = 0; Cnv.Win_Hi[1] = 32; Cnv.Seq_Sz[1] = 32; Cnv.FFTInSz_LAry[1] = 0; Cnv.FFT_SmpRate_GHz = 1.0;
         Cnv.FFTOut_ID = 0; Limits(TRUE, 64, 192); Osi(OSI_FFT, L"in.bin", L"out.bin", 0);
       },
       {IDNO}},
      {"ZEROSECT_FILE once", "ZEROSECT_FILE\n0 in.bin out.bin 10 20\n",
       [] { Cnv.Win_Lo[1] = 10; Cnv.Win_Hi[1] = 20; Cnv.Seq_Sz[1] = 1; Osi(OSI_ZEROSECT, L"in.bin", L"out.bin", 1, TRUE); }},
      {"ZEROSECT_FILE per sequence with limits", "ZEROSECT_FILE\n0 in.bin out.bin 2 5 16 32 200\n",
       [] {
         // The line's trailing numbers 16 32 200 become sequence size 16 and limits 32..200.
         Cnv.Win_Lo[1] = 2; Cnv.Win_Hi[1] = 5; Cnv.Seq_Sz[1] = 16; Limits(TRUE, 32, 200);
         Osi(OSI_ZEROSECT, L"in.bin", L"out.bin", 1, TRUE);
       }},
      {"ADDSECT_FILE", "ADDSECT_FILE\n0 in.bin out.bin 2 7\n",
       [] { Cnv.AvePts_LAry[1] = 7; Osi(OSI_ADDSECT, L"in.bin", L"out.bin", 2, TRUE); }},
      {"SHIFTSECT_FILE", "SHIFTSECT_FILE\n0 in.bin out.bin 3 0 256 None 0\n",
       [] {
         Cnv.ShiftPts_LAry[1] = 3; Cnv.Seq_Sz[1] = 256; wcscpy(Cnv.Shift_TFlnm, L"None");
         Osi(OSI_SHIFTSECT, L"in.bin", L"out.bin", 1, TRUE);
       }},
      {"REPSECT_FILE", "REPSECT_FILE\n0 in.bin out.bin 10 30\n",
       [] { CnvReplaceFile(1, 1, 0, Name(L"in.bin"), Name(L"out.bin"), 1, 0, 10, 30, FALSE); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The same answers go to both runs, so the script and the direct call see their boxes answered
    // alike before their files are compared.
    ExpectSameAsDirect(c.script, fixtures, c.direct, c.answers, c.answers);
  }
}

TEST_F(CmdSeq, CutSectInOneOrManyNumberedSections) {
  WriteFloats("in.bin", Ramp(3000));
  // With a last field of 1 the end point is excluded: points 10..19, ten values starting at 10.
  ASSERT_TRUE(Run("CUTSECT_FILE\n2 in.bin one.bin 10 20 1\n"));
  EXPECT_EQ(ReadFloats("one.bin"), Ramp(10, 10.0f));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[2]), L"one.bin");
  // With 0, both ends are kept and section 100..200 (101 points) is cut from each 1000-point step.
  // 3000 points give fix000 to fix002 only.
  ASSERT_TRUE(Run("CUTSECT_FILE\n2 in.bin fix 100 200 0 1000\n"));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadFloats("fix00" + std::to_string(k)), Ramp(101, 1000.0f * k + 100.0f)) << k;
  EXPECT_FALSE(std::filesystem::exists("fix003"));
  // The ? in the name on the line takes the substitution digit; cuts1.txt holds only the three
  // positions.
  std::ofstream("cuts?.txt") << "0\n500\n1200\nnot a number\n";
  std::ofstream("cuts1.txt") << "0\n500\n1200\n";
  ASSERT_TRUE(Run("CUTSECT_FILE\n2 in.bin pos 0 0 1 0 cuts?.txt\n"));
  // Positions 0, 500 and 1200 give two sections, 0..499 and 500..1199. The last position only
  // closes a section, so pos002 is never written.
  EXPECT_EQ(ReadFloats("pos000"), Ramp(500));
  EXPECT_EQ(ReadFloats("pos001"), Ramp(700, 500.0f));
  EXPECT_FALSE(std::filesystem::exists("pos002"));
  EXPECT_FALSE(Cnv.Limit_Stat[1]);
  EXPECT_TRUE(Warnings().empty());
  // A negative step is refused with one warning.
  ASSERT_TRUE(Run("CUTSECT_FILE\n2 in.bin neg 0 10 0 -5\n"));
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(CmdSeq, RefusedLines) {
  WriteFloats("in.bin", Ramp(64));
  struct Case {
    std::string script;
    std::wstring warning;
  };
  const std::vector<Case> cases = {
      {"SHIFTSECT_FILE\n0 in.bin out.bin 3 0 64 25 0\n", L"SHIFTSECT_FILE\n\n[SHIFTSECT_FILE] WRONG NUMBER [NEED 8+] OF PARAMETER ARGUMENTS | SHIFT FLNM INVALID"},
      {"ZEROSECT_FILE\n0 in.bin out.bin 1 2 3 4\n", L"ZEROSECT_FILE\n\n[ZEROSECT_FILE] WRONG NUMBER [NEED 5+]"},
      {"FFTSEQ_ARY\n0 in.bin out.bin 0 64 64 0 2 0 5\n", L"FFTSEQ_ARY\n\n[FFTSEQ_ARY] WRONG NUMBER [NEED 9+]"},
      {"CHOPSEQ_FILE\n0 in.bin out.bin 8 1\n", L"CHOPSEQ_FILE\n\n[CHOPSEQ_FILE] WRONG NUMBER [NEED 6]"},
      {"CUTSECT_FILE\n0 in.bin out.bin 1 2 0 0 f 1\n", L"CUTSECT_FILE\n\n[CUTSECT_FILE] WRONG NUMBER [NEED 6+]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    boxes_.clear();
    ASSERT_TRUE(Run(c.script));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_TRUE(Begins(Warnings()[0], c.warning)) << WideToUtf8(Warnings()[0].c_str());
  }
  // Only the input, the script and its log remain: no refused line wrote any output.
  EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat", "in.bin"}));
}

TEST_F(CmdSeq, ReversedSectionsAreRefusedWithAWarning) {
  WriteFloats("in.bin", Ramp(3000));
  std::ofstream("back.txt") << "0\n500\n400\n1200\n";
  struct Case {
    const char *what;
    std::string script;
    std::vector<std::string> files; // besides the script, its log and the input
    const wchar_t *warning;
  };
  const std::vector<Case> cases = {
      {"one section", "CUTSECT_FILE\n2 in.bin one.bin 20 10 0\n", {}, L"SECTION [20]-[10] TO CUT IS REVERSED"},
      {"one point less than one", "CUTSECT_FILE\n2 in.bin one.bin 10 10 1\n", {}, L"SECTION [10]-[9] TO CUT IS REVERSED"},
      {"sections of fixed length", "CUTSECT_FILE\n2 in.bin fix 200 100 0 1000\n", {},
       L"SECTION [200]-[100] OF EVERY SEQUENCE IS REVERSED"},
      {"a position that goes back", "CUTSECT_FILE\n2 in.bin pos 0 0 0 0 back.txt\n", {"pos000"},
       L"SECTION [500]-[400] OF THE POSITION FILE IS REVERSED"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    ASSERT_TRUE(Run(c.script));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(c.warning), std::wstring::npos) << WideToUtf8(Warnings()[0].c_str());
    std::vector<std::string> files = {"OpSeq.log", "Run1.dat", "back.txt", "in.bin"};
    files.insert(files.end(), c.files.begin(), c.files.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Files(), files);
    // Files a case did write are removed after its check, so the next case's expected list starts
    // from the same folder.
    for (auto &f : c.files) std::filesystem::remove(f);
  }
}

} // namespace
