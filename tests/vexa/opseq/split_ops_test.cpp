// Broadband sequence split: bands of every sequence spread over numbered
// files at their place on a common axis, blank steps from a step list.
#include "opseq_fixture.h"

#include <fstream>

#include "vexa/opseq/file_ops.h"

namespace {

class Split : public OpseqTest {
protected:
  // Sequences of 1000 points; sequence s holds 1000 s + p at point p.
  static std::vector<float> Sequences(int n) { return Ramp(n * 1000); }
  // The band of sequence s: points 375 .. 624 (reversed on request), with
  // the gap's points zeroed.
  static std::vector<float> Band(int s, bool reversed = false, int g = 0) {
    std::vector<float> b;
    for (int p = 375; p < 625; ++p) b.push_back(std::abs(p - 500) < g ? 0.0f : (float)(1000 * s + p));
    if (reversed) std::reverse(b.begin(), b.end());
    return b;
  }
  static std::vector<float> Zeros(int n) { return std::vector<float>((size_t)n, 0.0f); }
  static std::vector<float> Join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> v;
    for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
};

TEST_F(Split, ThreeSequencesIntoThreeFilesOfEqualLength) {
  WriteFloats("in.bin", Sequences(3));
  SplitSettings(250.0);
  ASSERT_TRUE(OSIFile(0, 0, OSI_BBSPLIT, Name(L"in.bin"), Name(L"bb"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("bb000"), Join({Zeros(375), Band(0), Zeros(575)}));
  EXPECT_EQ(ReadFloats("bb001"), Join({Zeros(475), Band(1), Zeros(475)}));
  EXPECT_EQ(ReadFloats("bb002"), Join({Zeros(575), Band(2), Zeros(375)}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"bb000", "bb001", "bb002", "in.bin"})); // no plain output
  EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[0][2]), L"bb002");
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Cnv.Cnv_Stat[c], c < 3) << c;
  EXPECT_EQ(CountBoxes(L"Info", L"SEQUENCE FILES CREATED=[3] WITH BASE NAME=[bb]"), 1);
}

TEST_F(Split, AFourthSequenceStartsANewRoundAndBandsCanBeReversed) {
  WriteFloats("in.bin", Sequences(4));
  SplitSettings(-250.0, 4.0);
  ASSERT_TRUE(OSIFile(0, 0, OSI_BBSPLIT, Name(L"in.bin"), Name(L"bb"), 0, FALSE, FALSE));
  EXPECT_EQ(Cnv.BB_Width, 250.0);
  // The gap of 4 steps zeroes points 499, 500 and 501 (G = 2).
  EXPECT_EQ(ReadFloats("bb000"), Join({Zeros(375), Band(0, true, 2), Zeros(50), Band(3, true, 2), Zeros(375)}));
  // The closing pad ends every file at the same length.
  EXPECT_EQ(ReadFloats("bb001").size(), ReadFloats("bb000").size());
  EXPECT_EQ(ReadFloats("bb002").size(), ReadFloats("bb000").size());
}

TEST_F(Split, StepListInsertsBlankSequences) {
  WriteFloats("in.bin", Sequences(2));
  std::ofstream("steps.txt") << "1 1 0\n2 2 1\n";
  SplitSettings(250.0);
  wcscpy(Cnv.Seg_TFlnm, L"steps.txt");
  ASSERT_TRUE(OSIFile(0, 0, OSI_BBSPLIT, Name(L"in.bin"), Name(L"bb"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Info", L"BLK STPS REMAINING=[1]"), 1);
  // Step 0 is sequence 0, one blank step, then sequence 1 in file 2.
  EXPECT_EQ(ReadFloats("bb000"), Join({Zeros(375), Band(0), Zeros(575)}));
  EXPECT_EQ(ReadFloats("bb001"), Join({Zeros(475), Zeros(250), Zeros(475)}));
  EXPECT_EQ(ReadFloats("bb002"), Join({Zeros(575), Band(1), Zeros(375)}));
}

TEST_F(Split, Refusals) {
  WriteFloats("in.bin", Sequences(2));
  struct Case {
    const char *what;
    double width, ctr;
    LONG seq;
    const char *list;
    const wchar_t *box;
  };
  const std::vector<Case> cases = {
      {"band outside the sequence", 250.0, 900.0, 1000, "", L"MUST BE WITHIN RANGE OF SEQUENCE"},
      {"step list with an empty last line", 250.0, 500.0, 1000, "1 1 0\n\n", L"THIRD COLUMN MISSING IN LINE=\n\n"},
      {"sequence size 0", 250.0, 500.0, 0, "", L"MUST NOT BE 0"},
      {"band width 0", 0.0, 500.0, 1000, "", L"MUST BE > 0"},
      {"a range that is not whole sequences", 250.0, 500.0, 700, "", L"PREMATURE EOF IN [in.bin]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SplitSettings(c.width);
    Cnv.BB_Ctr = c.ctr;
    Cnv.Seq_Sz[0] = c.seq;
    if (*c.list) {
      std::ofstream("steps.txt", std::ios::trunc) << c.list;
      wcscpy(Cnv.Seg_TFlnm, L"steps.txt");
    }
    boxes_.clear();
    EXPECT_FALSE(OSIFile(0, 0, OSI_BBSPLIT, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
    bool seen = false;
    for (auto &b : boxes_) seen = seen || b.text.find(c.box) != std::wstring::npos;
    EXPECT_TRUE(seen);
    EXPECT_EQ(ReadFloats("in.bin"), Sequences(2)); // the input stays whatever happened
  }
}

} // namespace
