// Point-wise value operations on small files whose expected values are
// written out here.
#include "opseq_fixture.h"

#include <cmath>

#include "vexa/opseq/file_ops.h"

namespace {

class ValueOps : public OpseqTest {};

struct ValueCase {
  const char *what;
  WPARAM id;
  short cmd;
  std::vector<float> in;
  std::vector<float> expect;
  BOOL limits = FALSE;
  LONG m0 = 0, m1 = 0;
};

// Every row shares these four settings: scalar 2.5, offset -1, flip 4 and Io 100. Flip gives 4 -
// y, so {1, 4, -2} becomes {3, 0, 6}. Invert gives 1/y with zero kept at zero. SQR gives 2.5 *
// y^2, so 2 becomes 10 and -3 becomes 22.5.
TEST_F(ValueOps, Table) {
  Cnv.Scalar_FAry[0] = 2.5f;
  Cnv.OffSet_FAry[0] = -1.0f;
  Cnv.Flip_FAry[0] = 4.0f;
  Cnv.INot_FAry[0] = 100.0f;
  // In "scale between marks", marks 2 and 5 on 8 points drop points 0 and 1. Points 2..4 are
  // scaled to 5, 7.5 and 10, and points 5..7 are copied. In "log10 of Io over y", log10(100/1) = 2
  // and log10(100/10) = 1, while -1 and 0 give 0.
  const std::vector<ValueCase> cases = {
      {"scale", OSI_SCALE, 1, {1, -2, 0, 4}, {2.5f, -5, 0, 10}},
      // Limits with marks 2 and 5 on 8 points: 6 points out, the first 3 scaled.
      {"scale between marks", OSI_SCALE, 1, {0, 1, 2, 3, 4, 5, 6, 7}, {5, 7.5f, 10, 5, 6, 7}, TRUE, 2, 5},
      {"offset all values", OSI_OFFSET, 1, {0, 3, -0.5f}, {-1, 2, -1.5f}},
      {"offset keeps zeros", OSI_OFFSET, 2, {0, 3, 0, -0.5f}, {0, 2, 0, -1.5f}},
      {"offset of another variant copies", OSI_OFFSET, 5, {0, 3}, {0, 3}},
      {"flip", OSI_FLIP, 1, {1, 4, -2}, {3, 0, 6}},
      {"invert", OSI_INVERT, 1, {4, 0, -0.5f}, {0.25f, 0, -2}},
      {"square times scalar", OSI_SQR, 1, {2, -3}, {10, 22.5f}},
      {"log10 of Io over y", OSI_LOG10, 1, {1, 10, 100, -1, 0}, {2, 1, 0, 0, 0}},
      {"ln of Io over y", OSI_NATLOG, 1, {100, -2}, {0, 0}},
  };
  // The limit flag and marks live in the shared Cnv and Win state, so each row sets them again.
  // Otherwise an earlier row's limits would stick.
  for (const ValueCase &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", c.in);
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    // SQR with variant 1 asks about any scalar other than 1. Answering No keeps 2.5, which the
    // expected 10 and 22.5 depend on.
    if (c.id == OSI_SQR) Answer({IDNO}); // keep the scalar 2.5
    ASSERT_TRUE(OSIFile(0, 0, c.id, Name(L"in.bin"), Name(L"out.bin"), c.cmd, FALSE, FALSE));
    std::vector<float> got = ReadFloats("out.bin");
    // Checking the size first stops the loop below from reading past either vector.
    ASSERT_EQ(got.size(), c.expect.size());
    // Streaming k names the failing index. The tolerance absorbs float rounding in results such as
    // 0.25 and 22.5.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expect[k], 1e-6) << k;
  }
}

// Ramp(1000) holds values equal to their index. Marks 100 and 200 drop points 0..99, leaving 900.
// Point 100 scaled by 3 gives 300, and point 199 gives 597. Point 200 onward is copied unscaled,
// so got[100] is 200 and got[899] is 999.
TEST_F(ValueOps, ScaleBetweenMarksOfALongerFileDropsThePointsBeforeTheLowMark) {
  WriteFloats("in.bin", Ramp(1000));
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 100;
  Win.Mark_LAry[0][1] = 200;
  Cnv.Scalar_FAry[0] = 3.0f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 900u);
  EXPECT_EQ(got[0], 300.0f);
  EXPECT_EQ(got[99], 597.0f);
  EXPECT_EQ(got[100], 200.0f);
  EXPECT_EQ(got[899], 999.0f);
}

// With Io 1, -2 has no logarithm and becomes 0, counted once. Then 0.5 gives ln(1/0.5) = ln 2, and
// 1 gives 0.
TEST_F(ValueOps, LogarithmsCountInvalidPoints) {
  WriteFloats("in.bin", {-2, 0.5f, 1});
  Cnv.INot_FAry[0] = 1.0f;
  // The last argument TRUE turns on the report box that CountBoxes checks below.
  ASSERT_TRUE(OSIFile(0, 0, OSI_NATLOG, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, TRUE));
  std::vector<float> got = ReadFloats("out.bin");
  EXPECT_EQ(got[0], 0.0f);
  EXPECT_NEAR(got[1], std::log(2.0), 1e-6);
  EXPECT_EQ(CountBoxes(L"Info", L"LOG CONVERSION FILE OPERATION\n\nPOINTS WITH INVALID ARGUMENTS=[1]"), 1);

  // Io 0 selects -ln(y): 0.5 gives 0.693...
  Cnv.INot_FAry[0] = 0.0f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_NATLOG, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  got = ReadFloats("out.bin");
  EXPECT_EQ(got[0], 0.0f);
  EXPECT_NEAR(got[1], std::log(2.0), 1e-6);
  EXPECT_EQ(got[2], 0.0f);

  // -log10(y) for y > 0.
  ASSERT_TRUE(OSIFile(0, 0, OSI_LOG10, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  // Io is still 0 from above, so this is -log10(0.5) = log10(2).
  EXPECT_NEAR(ReadFloats("out.bin")[1], std::log10(2.0), 1e-6);
}

// With messages off, the two zero points are kept at zero silently. With messages on, the same
// count of 2 appears in a warning.
TEST_F(ValueOps, InvertReportsZerosOnlyWithMessages) {
  WriteFloats("in.bin", {0, 0, 2});
  ASSERT_TRUE(OSIFile(0, 0, OSI_INVERT, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  // boxes_ records every message box the fixture intercepted, so being empty proves no box was
  // shown.
  EXPECT_TRUE(boxes_.empty());
  ASSERT_TRUE(OSIFile(0, 0, OSI_INVERT, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Warning", L"INVERT FILE OPERATION\n\nINVALID VALUES KEPT AT ZERO [2]"), 1);
}

// Variant 0 makes OFFSET ask whether to skip zeros. Yes turns {0, 1} + 2 into {0, 3}, and No turns
// it into {2, 3}.
TEST_F(ValueOps, QuestionsOfOffsetAndSquare) {
  WriteFloats("in.bin", {0, 1});
  Cnv.OffSet_FAry[0] = 2.0f;
  Answer({IDYES}); // skip zeros
  ASSERT_TRUE(OSIFile(0, 0, OSI_OFFSET, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{0, 3}));
  EXPECT_EQ(CountBoxes(L"Question", L"OFFSET FILE OP\n\nSKIP REGIONS IN [in.bin] HAVING ZERO AMPLITUDE"), 1);
  Answer({IDNO}); // use all values
  ASSERT_TRUE(OSIFile(0, 0, OSI_OFFSET, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{2, 3}));

  // The interpreter's SQR (cmd_id 1) still asks about a scalar other than 1.
  WriteFloats("in.bin", {2, 3});
  Cnv.Scalar_FAry[0] = 3.0f;
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SQR, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{4, 9}));
  // Answering Yes to the scalar question resets the shared scalar to 1, so the results are plain
  // squares.
  EXPECT_EQ(Cnv.Scalar_FAry[0], 1.0f);
  EXPECT_EQ(CountBoxes(L"Question", L"SCALAR=[3.000000] USED IN SCALAR * Y^2"), 1);

  // A dialog's SQR asks for the variant first.
  Answer({IDYES});
  // The scalar is already 1 from the call above, so the output again holds plain squares.
  ASSERT_TRUE(OSIFile(0, 0, OSI_SQR, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{4, 9}));
}

// Variant 7 matches no SQR form. To a separate output it returns TRUE with an empty file, but in
// place it returns FALSE and the input keeps its two points.
TEST_F(ValueOps, SquareOfAnUnknownVariantNeverEmptiesTheInput) {
  WriteFloats("in.bin", {2, 3});
  EXPECT_TRUE(OSIFile(0, 0, OSI_SQR, Name(L"in.bin"), Name(L"out.bin"), 7, FALSE, FALSE));
  EXPECT_EQ(std::filesystem::file_size("out.bin"), 0u);
  EXPECT_FALSE(OSIFile(0, 0, OSI_SQR, Name(L"in.bin"), Name(L"in.bin"), 7, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("in.bin"), (std::vector<float>{2, 3}));
}

// The input holds two full sequences of 4 and one lone point. Index 1 becomes 1.5, index 2 stays 0
// under variant 2, indices 5 and 6 become 1.5, and index 8 is place 0, so it stays 1.
TEST_F(ValueOps, AveOffsetInsideASequenceWindow) {
  // Sequences of 4 points, window [1, 2]: only places 1 and 2 of each
  // sequence get the addend; with cmd_id 2 zeros stay.
  WriteFloats("in.bin", {1, 1, 0, 1, 1, 1, 1, 1, 1});
  Cnv.AveVal_DAry[0] = 0.5;
  Cnv.Seq_Sz[0] = 4;
  Cnv.Win_Lo[0] = 1;
  Cnv.Win_Hi[0] = 2;
  ASSERT_TRUE(OSIFile(0, 0, OSI_AVEOFFSET, Name(L"in.bin"), Name(L"out.bin"), 2, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1, 1.5f, 0, 1, 1, 1.5f, 1.5f, 1, 1}));
  // Sequence size 1: every value.
  Cnv.Seq_Sz[0] = 1;
  // With sequence size 1 and variant 1, every point gets the addend, including the zero at index
  // 2, which becomes 0.5.
  ASSERT_TRUE(OSIFile(0, 0, OSI_AVEOFFSET, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1.5f, 1.5f, 0.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}));
}

} // namespace

#include <fstream>

#include "vexa/opseq/osi_frame.h"

namespace {

// cal_ starts zeroed, and its position file name is set to "Mks", which each test writes as text
// lines of position and factor.
class ScaleToPositions : public OpseqTest {
protected:
  OSICALPRM cal_{};
  void SetUp() override {
    OpseqTest::SetUp();
    cal_.pos_flnm = L"Mks";
  }
  // Binary mode keeps "\r\n" line ends exactly as the rows give them.
  static void WriteText(const char *name, const char *text) { std::ofstream(name, std::ios::binary) << text; }
};

TEST_F(ScaleToPositions, Table) {
  struct Case {
    const char *what;
    const char *positions;
    LONG win_lo, win_hi, shift;
    BOOL limits;
    LONG m0, m1;
    std::vector<float> expect;
  };
  // 30 points whose values equal their index.
  std::vector<float> documented;
  // Line "10 2.0" doubles points 0..10. Line "20 3.0" triples 12..20, so 12 becomes 36 and 20
  // becomes 60.
  for (int i = 0; i <= 10; ++i) documented.push_back(2.0f * i);  // 0, 2, ..., 20
  documented.push_back(20.0f);                                  // 11 held at the first end's value
  for (int i = 12; i <= 20; ++i) documented.push_back(3.0f * i);  // 36, 39, ..., 60
  for (int i = 21; i < 30; ++i) documented.push_back(60.0f);      // held after the last end

  std::vector<float> windows = Ramp(12);
  // Ends 4 and 8 (lines "2 .." and "6 .." shifted by 2), factors 1 and 10,
  // one point held before and after each end: 3..6 at 3, 7..10 at 70.
  windows = {0, 1, 2, 3, 3, 3, 3, 70, 70, 70, 70, 70};

  // Unlike OSI_SCALE, marks 2 and 4 here drop nothing. Points 2 and 3 double to 4 and 6, and the
  // other 10 of the 12 points are copied.
  const std::vector<Case> cases = {
      {"documented example", "10 2.0\n20 3.0\n", 0, 0, 0, FALSE, 0, 0, documented},
      {"hold windows and a shift, CRLF lines", "2 1.0\r\n6 10.0\r\n", 1, 1, 2, FALSE, 0, 0, windows},
      {"outside the range values are copied", "10 2.0\n", 0, 0, 0, TRUE, 2, 4,
       {0, 1, 4, 6, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("Mks", c.positions);
    // Each row's input is a ramp as long as its expected output.
    WriteFloats("in.bin", Ramp((int)c.expect.size()));
    Cnv.S2M_WinLo = c.win_lo;
    Cnv.S2M_WinHi = c.win_hi;
    Cnv.S2M_Shift = c.shift;
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    ASSERT_TRUE(OsiFileWith(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE, &cal_));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
  // The last row's only factor, 2.0, is left in the shared scalar after the run.
  EXPECT_EQ(Cnv.Scalar_FAry[0], 2.0f); // the last factor read stays
}

TEST_F(ScaleToPositions, BadPositionFiles) {
  WriteFloats("in.bin", Ramp(5));
  // The output names the input, so a failure has to leave in.bin untouched. The test checks this
  // below.
  EXPECT_FALSE(OsiFileWith(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"in.bin"), 1, FALSE, FALSE, &cal_));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN ASCII FILE [Mks] FOR READING"), 1);
  WriteText("Mks", "2 1.5\nend\n");
  EXPECT_FALSE(OsiFileWith(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"in.bin"), 1, FALSE, FALSE, &cal_));
  EXPECT_EQ(CountBoxes(L"Warning", L"SCALE TO FILE VALUES\n\nINCORRECT FILE FORMAT=[Mks]"), 1);
  EXPECT_EQ(ReadFloats("in.bin"), Ramp(5));
  // Only the two files written by the test remain, so neither failure left a scratch file behind.
  EXPECT_EQ(Files(), (std::vector<std::string>{"Mks", "in.bin"}));
  // Without the calibration settings the operation is not offered.
  EXPECT_FALSE(OsiFileWith(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE, nullptr));
  EXPECT_EQ(CountBoxes(L"Warning", L"FILE OPERATION NOT AVAILABLE"), 1);
}

} // namespace
