// Section operations: cut out, delete, zero, add zeros, remove from the end,
// and the blank-space file of a new frequency grid.
#include "opseq_fixture.h"

#include "vexa/opseq/file_ops.h"

namespace {

class SectionOps : public OpseqTest {};

TEST_F(SectionOps, Table) {
  struct Case {
    const char *what;
    WPARAM id;
    short cmd;
    BOOL limits;
    // The lower and upper marks, used when limits is TRUE, and by the add-at-mark form even when
    // it is FALSE.
    LONG m0, m1;
    // The sequence size and the window inside each sequence, and the count of zeros added or of
    // points removed from the end.
    LONG seq, wlo, whi, ave;
    std::vector<float> expect;
  };
  // The input is 1, 2, ..., 12 (position p holds p + 1).
  const std::vector<Case> cases = {
      {"cut without limits copies", OSI_CUTSECT, 1, FALSE, 3, 6, 0, 0, 0, 1, Ramp(12, 1)},
      {"cut keeps both marks", OSI_CUTSECT, 1, TRUE, 3, 6, 0, 0, 0, 1, {4, 5, 6, 7}},
      {"delete drops both marks", OSI_DELSECT, 1, TRUE, 3, 6, 0, 0, 0, 1, {1, 2, 3, 8, 9, 10, 11, 12}},
      {"delete without limits empties", OSI_DELSECT, 1, FALSE, 3, 6, 0, 0, 0, 1, {}},
      {"zero the range once, upper end excluded", OSI_ZEROSECT, 0, TRUE, 3, 6, 0, 0, 0, 1,
       {1, 2, 3, 0, 0, 0, 7, 8, 9, 10, 11, 12}},
      {"zero once without limits zeroes all", OSI_ZEROSECT, 0, FALSE, 3, 6, 0, 0, 0, 1, std::vector<float>(12, 0.0f)},
      {"zero a window in every sequence", OSI_ZEROSECT, 1, FALSE, 0, 0, 4, 1, 3, 1, {1, 0, 0, 4, 5, 0, 0, 8, 9, 0, 0, 12}},
      {"zero in sequences only inside the limits", OSI_ZEROSECT, 1, TRUE, 4, 10, 4, 1, 3, 1,
       {1, 2, 3, 4, 5, 0, 0, 8, 9, 0, 11, 12}},
      {"add at the beginning", OSI_ADDSECT, 1, FALSE, 0, 0, 0, 0, 0, 2, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"add at the end", OSI_ADDSECT, 2, TRUE, 5, 7, 0, 0, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0}},
      {"add at the lower mark", OSI_ADDSECT, 3, FALSE, 5, 7, 0, 0, 0, 2, {1, 2, 3, 4, 5, 0, 0, 6, 7, 8, 9, 10, 11, 12}},
      {"add at a mark beyond the end adds nothing", OSI_ADDSECT, 3, FALSE, 12, 0, 0, 0, 0, 2, Ramp(12, 1)},
      {"remove nothing from the end", OSI_REMOVE_END, 1, FALSE, 0, 0, 0, 0, 0, 0, Ramp(12, 1)},
      {"remove 5 from the end", OSI_REMOVE_END, 1, FALSE, 0, 0, 0, 0, 0, 5, {1, 2, 3, 4, 5, 6, 7}},
      {"remove all", OSI_REMOVE_END, 1, FALSE, 0, 0, 0, 0, 0, 12, {}},
  };
  // Cut keeps and delete drops positions m0 to m1 inclusive, while zeroing stops before the upper
  // end of both the marks and the sequence window. With marks 4 and 10 and sequences of 4, window
  // 1..3 zeroes positions 5, 6 and 9 only.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", Ramp(12, 1));
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    Cnv.Seq_Sz[0] = c.seq;
    Cnv.Win_Lo[0] = c.wlo;
    Cnv.Win_Hi[0] = c.whi;
    Cnv.AvePts_LAry[0] = c.ave;
    ASSERT_TRUE(OSIFile(0, 0, c.id, Name(L"in.bin"), Name(L"out.bin"), c.cmd, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
}

// With the last argument TRUE the cut asks about the upper mark: Yes leaves point 20 out and gives
// 10..19, No keeps it and gives 10..20.
TEST_F(SectionOps, CutAsksAboutTheUpperEndPoint) {
  WriteFloats("in.bin", Ramp(30));
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 10;
  Win.Mark_LAry[0][1] = 20;
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_CUTSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(ReadFloats("out.bin"), Ramp(10, 10));
  Answer({IDNO});
  ASSERT_TRUE(OSIFile(0, 0, OSI_CUTSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(ReadFloats("out.bin"), Ramp(11, 10));
}

// Zeroing once on channel 2 stores the marks as a window of sequence size 1, from 10 to 20, and
// zeroes points 10 to 19.
TEST_F(SectionOps, ZeroOnceStoresTheWindow) {
  WriteFloats("in.bin", Ramp(30));
  Limits(2, 10, 20);
  ASSERT_TRUE(OSIFile(2, 0, OSI_ZEROSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(Cnv.Seq_Sz[2], 1);
  EXPECT_EQ(Cnv.Win_Lo[2], 10);
  EXPECT_EQ(Cnv.Win_Hi[2], 20);
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 30u);
  for (int p = 0; p < 30; ++p) EXPECT_EQ(got[p], (p >= 10 && p < 20) ? 0.0f : (float)p) << p;
}

// Every 100-point sequence loses positions 5, 6 and 7; position 8, the upper window end, stays.
TEST_F(SectionOps, ZeroInSequencesOfTheDocumentedExample) {
  WriteFloats("in.bin", Ramp(300, 1));
  Cnv.Seq_Sz[0] = 100;
  Cnv.Win_Lo[0] = 5;
  Cnv.Win_Hi[0] = 8;
  ASSERT_TRUE(OSIFile(0, 0, OSI_ZEROSECT, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 300u);
  for (int p = 0; p < 300; ++p) {
    bool zero = (p % 100) >= 5 && (p % 100) < 8;
    EXPECT_EQ(got[p], zero ? 0.0f : (float)(p + 1)) << p;
  }
}

// Sizes 0 and -4 are both refused without touching the file edited in place; only the warning for
// 0 matches the text counted below.
TEST_F(SectionOps, ZeroInSequencesOfNoLengthIsRefused) {
  WriteFloats("in.bin", {1, 2, 3});
  for (LONG seq : {0, -4}) {
    Cnv.Seq_Sz[0] = seq;
    EXPECT_FALSE(OSIFile(0, 0, OSI_ZEROSECT, Name(L"in.bin"), Name(L"in.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("in.bin"), (std::vector<float>{1, 2, 3}));
  }
  EXPECT_EQ(CountBoxes(L"Warning", L"ZERO SECTION FILE OPERATION\n\nSEQUENCE SIZE=[0] NOT > 0"), 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"in.bin"});
}

// Inserting 3 zeros at 70000 keeps the points below the mark and puts zeros at 70000..70002. The
// rest shift by 3, so the last value, 99999, lands at 100002.
TEST_F(SectionOps, AddAtTheLowerMarkInTheSecondBlock) {
  WriteFloats("in.bin", Ramp(100000));
  Win.Mark_LAry[0][0] = 70000;
  Cnv.AvePts_LAry[0] = 3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_ADDSECT, Name(L"in.bin"), Name(L"out.bin"), 3, FALSE, FALSE));
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 100003u);
  EXPECT_EQ(got[69999], 69999.0f);
  EXPECT_EQ(got[70000], 0.0f);
  EXPECT_EQ(got[70002], 0.0f);
  EXPECT_EQ(got[70003], 70000.0f);
  EXPECT_EQ(got[100002], 99999.0f);
}

// The third question offers the lower mark, and No to it aborts the whole operation.
TEST_F(SectionOps, AddQuestions) {
  WriteFloats("in.bin", {1, 2});
  Cnv.AvePts_LAry[0] = 1;
  // Yes to the first question: at the beginning, nothing more asked.
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_ADDSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{0, 1, 2}));
  // Three No answers abort: in place the input stays.
  Answer({IDNO, IDNO, IDNO});
  EXPECT_FALSE(OSIFile(0, 0, OSI_ADDSECT, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("in.bin"), (std::vector<float>{1, 2}));
  EXPECT_EQ(CountBoxes(L"Question", L"ADD SECTION STARTING AT LOWER MARKED POSITION [YES] | ABORT [NO]?"), 1);
}

// The grid from 100 to 200 in steps of 0.5 has (200 - 100) / 0.5 + 1 = 201 points. Fsr 5 over 10
// points per FSR is also a 0.5 step.
TEST_F(SectionOps, BlankSpace) {
  Cnv.A2B_OutFrq_L = 100.0;
  Cnv.A2B_OutFrq_H = 200.0;
  Cnv.A2B_OutDig_Res = 0.5;
  Dsp.Pts_FSR = 10;
  Dsp.Fsr = 5.0; // the same step: no question
  ASSERT_TRUE(OSIFile(0, 2, OSI_BLANK_SPACE, nullptr, Name(L"Output2.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("Output2.bin"), std::vector<float>(201, 0.0f));
  // Fsr stays 5, and channel 2 becomes the active, displayed channel with the new file, its step
  // and its starting frequency.
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 5.0);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 0.5);
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 100.0);
  EXPECT_EQ(Win.Act_ChnNo, 2);
  EXPECT_STREQ(Dsp.TFlnm[2], L"Output2.bin");
  EXPECT_TRUE(Dsp.Dsp_Stat[2]);

  // A different step asks; No writes nothing and leaves no output file.
  Dsp.Fsr = 1.0;
  Answer({IDNO});
  EXPECT_FALSE(OSIFile(0, 3, OSI_BLANK_SPACE, nullptr, Name(L"Output3.bin"), 1, FALSE, FALSE));
  EXPECT_FALSE(std::filesystem::exists("Output3.bin"));
  EXPECT_EQ(CountBoxes(L"Question", L"NEW FRQ STP=[5.0000000000e-01]\nCURRENT FRQ STP=[1.0000000000e-01]"), 1);
}

TEST_F(SectionOps, BlankSpaceRefusals) {
  struct Case {
    double lo, hi, res;
    const wchar_t *msg;
  };
  // Zero range, zero resolution and a range giving a single point each fail with their own
  // warning.
  const Case cases[] = {
      {5, 5, 1, L"OUTPUT FRQ RANGE ZERO"},
      {0, 10, 0, L"OUTPUT FRQ RESOLUTION ZERO"},
      // A range shorter than half a step leaves one point and no spacing.
      {0, 0.2, 1, L"GIVES [1] POINTS"},
  };
  for (const Case &c : cases) {
    Cnv.A2B_OutFrq_L = c.lo;
    Cnv.A2B_OutFrq_H = c.hi;
    Cnv.A2B_OutDig_Res = c.res;
    EXPECT_FALSE(OSIFile(0, 1, OSI_BLANK_SPACE, nullptr, Name(L"o.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(CountBoxes(L"Warning", c.msg), 1);
  }
  // With channel -1 the last one-point settings still return TRUE and leave o.bin with no bytes.
  EXPECT_TRUE(OSIFile(0, -1, OSI_BLANK_SPACE, nullptr, Name(L"o.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(std::filesystem::file_size("o.bin"), 0u);
}

} // namespace
