// Section shift and scroll: left and right shifts with and without limits,
// rotations of the file, the section and every sequence, and shift files.
#include "opseq_fixture.h"

#include "vexa/opseq/file_ops.h"

namespace {

// Shift tests use the shared fixture unchanged.
class ShiftOps : public OpseqTest {};

// Commands 1, 2 and 3 shift left, shift right and scroll; -1 shifts left by a count of free
// spectral ranges. A shifted section runs from the low mark to the high mark inclusive, and a
// scrolled section is [low, high).
TEST_F(ShiftOps, Table) {
  struct Case {
    const char *what;
    std::vector<float> in;
    short cmd;
    LONG shift;
    BOOL limits;
    LONG lo, hi, seq;
    std::vector<float> expect;
  };
  const std::vector<float> p10 = Ramp(10); // position p holds p
  // A positive scroll rotates left and a negative one rotates right; with sequences, the points
  // after the last whole sequence are dropped from the output.
  const std::vector<Case> cases = {
      {"left by 3", {1, 2, 3, 4, 5}, 1, 3, FALSE, 0, 0, 0, {4, 5, 0, 0, 0}},
      {"right by 2", {1, 2, 3, 4, 5}, 2, 2, FALSE, 0, 0, 0, {0, 0, 1, 2, 3}},
      {"left by 2 between 4 and 7", p10, 1, 2, TRUE, 4, 7, 0, {0, 1, 4, 5, 6, 7, 0, 0, 8, 9}},
      {"right by 2 between 2 and 4", p10, 2, 2, TRUE, 2, 4, 0, {0, 1, 0, 0, 2, 3, 4, 7, 8, 9}},
      // The section reaches the end of the file: the zeros are still written
      // and the file keeps its length.
      {"left by 2 with the section at the end", p10, 1, 2, TRUE, 4, 9, 0, {0, 1, 4, 5, 6, 7, 8, 9, 0, 0}},
      {"left by 3 with the high mark unset", p10, 1, 3, TRUE, 5, 0, 0, {0, 1, 5, 6, 7, 8, 9, 0, 0, 0}},
      {"scroll by 2", {1, 2, 3, 4, 5}, 3, 2, FALSE, 0, 0, 0, {3, 4, 5, 1, 2}},
      {"scroll by -2", {1, 2, 3, 4, 5}, 3, -2, FALSE, 0, 0, 0, {4, 5, 1, 2, 3}},
      {"scroll the section [2, 6) by 1", p10, 3, 1, TRUE, 2, 6, 0, {3, 4, 5, 2}},
      {"scroll sequences of 4 by 1", p10, 3, 1, FALSE, 0, 0, 4, {1, 2, 3, 0, 5, 6, 7, 4}},
      {"scroll sequences of 3 between 1 and 8", p10, 3, -1, TRUE, 1, 8, 3, {3, 1, 2, 6, 4, 5}},
      {"shift counted in free spectral ranges", {1, 2, 3, 4, 5, 6}, -1, 1, FALSE, 0, 0, 0, {3, 4, 5, 6, 0, 0}},
  };
  // Two points per free spectral range, so the last case's shift of 1 moves everything two places
  // left.
  Dsp.Pts_FSR = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", c.in);
    Cnv.ShiftPts_LAry[0] = c.shift;
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.lo;
    Win.Mark_LAry[0][1] = c.hi;
    Cnv.Seq_Sz[0] = c.seq;
    ASSERT_TRUE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"out.bin"), c.cmd, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
}

// Each case works in place and is refused, so the input must stay Ramp(10) and no other file may
// appear.
TEST_F(ShiftOps, Refusals) {
  struct Case {
    const char *what;
    short cmd;
    LONG shift;
    BOOL limits;
    LONG lo, hi, seq;
    const wchar_t *caption;
    const wchar_t *msg;
  };
  // Section 3..6 moved left by 5 would start at -2; moved right by 4 it would end at 10, which is
  // not below the file size of 10.
  const Case cases[] = {
      {"left beyond the start", 1, 5, TRUE, 3, 6, 0, L"Error",
       L"LEFT SHIFT FILE OPERATION\n\nSHIFTED SECTION BEYOND FILE LOWER LIMIT=[3]\n\nSHIFT=[-2] NOT >= 0"},
      {"right beyond the end", 2, 4, TRUE, 3, 6, 0, L"Warning",
       L"RIGHT SHIFT FILE OPERATION\n\nSHIFTED SECTION BEYOND FILE UPPER LIMIT=[6]\n\nSHIFT=[10] NOT < FLSZ=[10]"},
      {"scroll longer than the file", 3, 11, FALSE, 0, 0, 0, L"Warning",
       L"ONE SEQ & FILE LIMIT OFF\n\nSHIFT POINTS=[11] > SEGMENT SIZE=[10]"},
      {"scroll longer than the section", 3, -5, TRUE, 2, 6, 0, L"Warning",
       L"ONE SEQ & FILE LIMIT ON\n\nSHIFT POINTS=[-5] > SEGMENT SIZE=[4]"},
      {"scroll longer than a sequence", 3, 4, FALSE, 0, 0, 3, L"Warning",
       L"MULTIPLE SEQUENCES & FILE LIMIT OFF\n\nSHIFT POINTS=[4] > SEGMENT SIZE=[3]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", Ramp(10));
    Cnv.ShiftPts_LAry[0] = c.shift;
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.lo;
    Win.Mark_LAry[0][1] = c.hi;
    Cnv.Seq_Sz[0] = c.seq;
    boxes_.clear();
    EXPECT_FALSE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"in.bin"), c.cmd, FALSE, FALSE));
    EXPECT_EQ(CountBoxes(c.caption, c.msg), 1);
    EXPECT_EQ(ReadFloats("in.bin"), Ramp(10));
    EXPECT_EQ(Files(), std::vector<std::string>{"in.bin"});
  }
}

// 250 points in sequences of 100 make two whole sequences; the last 50 points are dropped and the
// sequence total is set to 2.
TEST_F(ShiftOps, ScrollOfSequencesDropsThePartialOneAndCountsThem) {
  WriteFloats("in.bin", Ramp(250));
  Cnv.Seq_Sz[0] = 100;
  Cnv.ShiftPts_LAry[0] = 10;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"out.bin"), 3, FALSE, FALSE));
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 200u);
  EXPECT_EQ(Cnv.Seq_Tot[0], 2);
  // A left rotation by 10: point 0 holds 10, point 89 holds 99, and point 90 holds the wrapped
  // value 0.
  EXPECT_EQ(got[0], 10.0f);
  EXPECT_EQ(got[89], 99.0f);
  EXPECT_EQ(got[90], 0.0f);
  EXPECT_EQ(got[100], 110.0f);
  EXPECT_EQ(got[199], 109.0f);
}

// Each sequence of 3 is rotated by its own value from the shift file.
TEST_F(ShiftOps, ShiftFileGivesOneShiftPerSequence) {
  WriteFloats("in.bin", Ramp(9));
  WriteFloats("shifts.bin", {1.9f, -1.2f, 0.0f});
  std::wcscpy(Cnv.Shift_TFlnm, L"shifts.bin");
  Cnv.Seq_Sz[0] = 3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"out.bin"), 3, FALSE, TRUE));
  // Shifts truncate toward zero: 1, -1, 0.
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1, 2, 0, 5, 3, 4, 6, 7, 8}));
  EXPECT_EQ(CountBoxes(L"Info", L"SHIFT VALUES WILL BE READ FROM BINARY FILE (FLOAT)=[shifts.bin]"), 1);

  // Too few values: the scroll stops with a warning and, in place, nothing is replaced.
  WriteFloats("shifts.bin", {1.0f});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"in.bin"), 3, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SEQUENCE NUMBER=[1]\n\nSHIFT POINT NOT READ FROM FILE=[shifts.bin]"), 1);
  EXPECT_EQ(ReadFloats("in.bin"), Ramp(9));
}

TEST_F(ShiftOps, DialogQuestionChoosesTheDirection) {
  struct Case {
    int answer;
    std::vector<float> expect;
  };
  // Yes shifts left, no shifts right, and cancel scrolls, each by the 2 points of one free
  // spectral range.
  const Case cases[] = {{IDYES, {2, 3, 4, 0, 0}}, {IDNO, {0, 0, 0, 1, 2}}, {IDCANCEL, {2, 3, 4, 0, 1}}};
  WriteFloats("in.bin", Ramp(5));
  Dsp.Pts_FSR = 2;
  Cnv.AvePts_LAry[0] = 0; // no count given: one free spectral range
  for (const Case &c : cases) {
    Answer({c.answer});
    ASSERT_TRUE(OSIFile(0, 0, OSI_SHIFTSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
  // The question is asked on each of the three runs.
  EXPECT_EQ(CountBoxes(L"Question", L"SHIFT FILE OPERATION\n\nSHIFT POINTS=[2]\n\nSHIFT FILE TO LEFT   [YES] |"), 3);
}

} // namespace
