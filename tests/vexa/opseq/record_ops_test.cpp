// Sequence record operations: chop, LeCroy delete, repack, scale-and-offset
// expansion and the 1:2 sort with its out-of-sync interval.
#include "opseq_fixture.h"

#include <cmath>
#include <deque>
#include <fstream>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"

namespace {

// Queued answers for the input dialog, taken front first; an empty queue makes the dialog report a
// cancel.
std::deque<std::wstring> g_inputs; // answers of the input dialog; empty: cancel
// Copies the next answer into the dialog's input string and returns TRUE, or returns FALSE when
// nothing is queued.
BOOL InputStandIn() {
  if (g_inputs.empty()) return FALSE;
  wcscpy(Dsp.EditPostKill_InputStr, g_inputs.front().c_str());
  g_inputs.pop_front();
  return TRUE;
}

class RecordOps : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    // Routes the input dialog through OpsLinks to the queue, so the sort reads its interval from
    // g_inputs.
    OpsLinks.DspEditPostKillDialog = InputStandIn;
  }
  void TearDown() override {
    // Answers left over by a test are dropped so they cannot reach the next one.
    g_inputs.clear();
    OpseqTest::TearDown();
  }
};

// With sequences of 10 points, sequences 2 up to but not including 4 are kept, which is points 20
// to 39.
TEST_F(RecordOps, ChopKeepsARangeOfSequences) {
  WriteFloats("in.bin", Ramp(50));
  Cnv.Seq_Sz[0] = 10;
  Cnv.SeqBeg_LAry[0] = 2;
  Cnv.SeqEnd_LAry[0] = 4;
  ASSERT_TRUE(OSIFile(0, 0, OSI_CHOPSEQ, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), Ramp(20, 20.0f));
}

// Each 100-point sequence loses its last 2 points, giving 10 × 98 = 980 values. The 1050-point
// file also drops its 50-point partial sequence and warns; the 1000-point file gives no warning.
TEST_F(RecordOps, LeCroyDeleteDropsTheEndOfEverySequence) {
  for (int n : {1000, 1050}) {
    SCOPED_TRACE(n);
    WriteFloats("in.bin", Ramp(n));
    Cnv.Seq_Sz[0] = 100;
    Cnv.AvePts_LAry[0] = 2;
    boxes_.clear();
    ASSERT_TRUE(OSIFile(0, 0, OSI_LECROYDEL, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    std::vector<float> out = ReadFloats("out.bin");
    ASSERT_EQ(out.size(), 980u);
    EXPECT_EQ(out[98], 100.0f);
    EXPECT_EQ(CountBoxes(L"Warning", L"SEQUENCES=[10]\nPOINTS READ IN LAST SEQUENCE OF SIZE [100] = [50]"),
              n == 1050 ? 1 : 0);
  }
}

// A step is Seq_Sz × Seq_Tot = 20 points. For each of 4 steps the output takes that step from each
// of the 3 segments of 100 points, so it runs 0..19, 100..119, 200..219, 20..39 and so on, 240
// values in all.
TEST_F(RecordOps, RepackTakesTheStepsThatEndBeforeTheSegmentEnd) {
  WriteFloats("in.bin", Ramp(300));
  Cnv.Seq_Sz[0] = 10;
  Cnv.Seq_Tot[0] = 2;
  Cnv.Seg_Pts[0] = 100;
  Cnv.Seg_Num[0] = 3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_REPACK, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> expect;
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 3; ++m) {
      auto chunk = Ramp(20, (float)(20 * k + 100 * m));
      expect.insert(expect.end(), chunk.begin(), chunk.end());
    }
  EXPECT_EQ(ReadFloats("out.bin"), expect);
  Cnv.Seg_Num[0] = 0;
  EXPECT_FALSE(OSIFile(0, 0, OSI_REPACK, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
}

// Blank lines before the function name are skipped. LINEAR 2 1 maps each value v to 2v + 1
// repeated Seq_Sz times, so 0 and 1 become three 1s and three 3s.
TEST_F(RecordOps, ScaleAndOffsetExpansionFromTheFunctionFile) {
  WriteFloats("in.bin", {0.0f, 1.0f});
  Cnv.Seq_Sz[0] = 3;
  std::ofstream("lin.txt") << "\n  \nLINEAR\n\n2 1\n";
  wcscpy(Cnv.SclOfs_TFlnm[0], L"lin.txt");
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCLOFS, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1, 1, 1, 3, 3, 3}));
  // CRLF lines are read too. EXPONENTIAL 2 0.5 -1 gives 2 e^(0.5 v) - 1, which is 1 for v = 0.
  std::ofstream("exp.txt") << "EXPONENTIAL\r\n2 0.5 -1\r\n";
  wcscpy(Cnv.SclOfs_TFlnm[0], L"exp.txt");
  Cnv.Seq_Sz[0] = 1;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCLOFS, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{1.0f, (float)(2.0 * std::exp(0.5) - 1.0)}));
  EXPECT_EQ(std::wstring(Cnv.SclOfsFunc_TStr[0]), L"EXPONENTIAL");
  struct Case {
    const char *what, *text;
    const wchar_t *box;
  };
  for (const Case &c : std::vector<Case>{{"unknown function", "QUADRATIC\n1 2\n", L"INCORRECT FUNCTION IN"},
                                         {"one parameter", "LINEAR\n2\n", L"SCAN CT=[1]"},
                                         {"no parameter line", "EXPONENTIAL\n", L"SCAN CT=[0]"}}) {
    SCOPED_TRACE(c.what);
    std::ofstream("bad.txt", std::ios::trunc) << c.text;
    wcscpy(Cnv.SclOfs_TFlnm[0], L"bad.txt");
    boxes_.clear();
    EXPECT_FALSE(OSIFile(0, 0, OSI_SCLOFS, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    EXPECT_EQ(CountBoxes(L"Warning", c.box), 1);
    // After a failed read the first parameter is 0, not the 2 left by the previous run.
    EXPECT_EQ(Cnv.SclOfsPrm1_DAry[0], 0.0);
  }
}

// Interval 0 alternates the points into _001 and _002. Interval 2 instead splits six points as 1,
// 4, 6 and 2, 3, 5.
TEST_F(RecordOps, SortOneToTwoWithAnOutOfSyncInterval) {
  WriteFloats("in.bin", {1, 2, 3, 4, 5});
  g_inputs = {L"0"};
  ASSERT_TRUE(OSIFile(0, 0, OSI_SORT12, Name(L"in.bin"), Name(L"in.bin"), 0, TRUE, FALSE));
  EXPECT_EQ(std::wstring(Dsp.EditPostKill_DspStr), L"ADD OUT-OF-SYNC: INTERVAL?");
  EXPECT_EQ(ReadFloats("in.bin_001"), (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(ReadFloats("in.bin_002"), (std::vector<float>{2, 4}));
  WriteFloats("in.bin", {1, 2, 3, 4, 5, 6});
  g_inputs = {L"2"};
  ASSERT_TRUE(OSIFile(0, 0, OSI_SORT12, Name(L"in.bin"), Name(L"s"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("s_001"), (std::vector<float>{1, 4, 6}));
  EXPECT_EQ(ReadFloats("s_002"), (std::vector<float>{2, 3, 5}));
  // Cancel writes nothing and is no failure.
  ASSERT_TRUE(OSIFile(0, 0, OSI_SORT12, Name(L"in.bin"), Name(L"t"), 0, FALSE, FALSE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "in.bin_001", "in.bin_002", "s_001", "s_002"}));
}

// Every listed operation refuses a sequence size of 0, and LeCroy delete refuses dropping 6 points
// from 5-point sequences; no output file is left.
TEST_F(RecordOps, SizesBelowOneAreRefused) {
  WriteFloats("in.bin", Ramp(10));
  for (WPARAM id : {OSI_CHOPSEQ, OSI_LECROYDEL, OSI_REPACK, OSI_SCLOFS}) {
    Cnv.Seq_Sz[0] = 0;
    EXPECT_FALSE(OSIFile(0, 0, id, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE)) << id;
  }
  Cnv.Seq_Sz[0] = 5;
  Cnv.AvePts_LAry[0] = 6;
  EXPECT_FALSE(OSIFile(0, 0, OSI_LECROYDEL, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
}

} // namespace
