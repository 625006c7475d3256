// Sequence co-adding (all of the range, groups of a count, groups of a
// segment table) and sequence duplication.
#include "opseq_fixture.h"

#include <fstream>

#include "vexa/opseq/file_ops.h"

namespace {

// Fixture for the co-add tests: it builds four-point sequences with known values and computes the
// averages the operation is expected to write.
class SeqCoadd : public OpseqTest {
protected:
  // Sequences of 4 points; sequence s holds s + 1 + the point's place / 10,
  // except those listed as zero.
  static std::vector<float> Sequences(int count, std::vector<int> zero = {}) {
    // Example: Sequences(3, {1}) gives {1.0, 1.1, 1.2, 1.3, 0, 0, 0, 0, 3.0, 3.1, 3.2, 3.3}, so
    // every nonzero sequence differs from every other one at every point.
    std::vector<float> v;
    for (int s = 0; s < count; ++s)
      for (int p = 0; p < 4; ++p)
        v.push_back(std::find(zero.begin(), zero.end(), s) != zero.end() ? 0.0f : (float)(s + 1) + p / 10.0f);
    return v;
  }
  // Averages the listed sequences point by point; every call here passes at least one sequence
  // index.
  static std::vector<float> Mean(const std::vector<float> &all, std::vector<int> seqs) {
    std::vector<float> m(4, 0.0f);
    for (int p = 0; p < 4; ++p) {
      double s = 0.0;
      // Sequence q starts at q * 4 because every sequence has exactly 4 points.
      for (int q : seqs) s += all[(size_t)(q * 4 + p)];
      // The sum is kept in double and cast once, and the results are compared with exact float
      // equality, so this rounding has to match the written output bit for bit.
      m[(size_t)p] = (float)(s / (double)seqs.size());
    }
    return m;
  }
  // Appends b to a; used to chain the means of successive groups into one expected file.
  static void Cat(std::vector<float> &a, const std::vector<float> &b) { a.insert(a.end(), b.begin(), b.end()); }
};

// A total of 0 makes the whole file one group; the zero sequence 1 is left out, so the single
// average is (1.0 + 3.0) / 2 = 2.0 at point 0, and so on up to 2.3.
TEST_F(SeqCoadd, OneGroupSkipsZeroSequences) {
  const auto in = Sequences(3, {1});
  WriteFloats("in.bin", in);
  Cnv.Seq_Sz[0] = 4;
  Cnv.Seq_Tot[0] = 0; // stored as 1
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(Cnv.Seq_Tot[0], 1);
  EXPECT_EQ(ReadFloats("out.bin"), Mean(in, {0, 2}));
  // The summary counts the two sequences that were averaged, the one zero sequence that was
  // skipped and the single average that was written.
  EXPECT_EQ(CountBoxes(L"Warning", L"SEQUENCES PROCESSED=[2]\n\nZERO SEQS SKIPPED=[1]\n\nSEQ AVERAGES WRITTEN=[1]"), 1);
}

// Each case sets the group size and the point window, and lists the sequences whose mean is
// expected for each group, in output order.
TEST_F(SeqCoadd, GroupsOfACountWithAWindow) {
  struct Case {
    const char *what;
    int seqs, tot;
    LONG wlo, whi;
    std::vector<std::vector<int>> groups;
  };
  // With 7 sequences in groups of 3 the last group holds only sequence 6, and its mean is still
  // written; a window of 0..0 keeps only the first sequence of each pair.
  const std::vector<Case> cases = {
      {"only the first of each pair", 6, 2, 0, 0, {{0}, {2}, {4}}},
      {"groups of 3, 3 and 1", 7, 3, 0, 12, {{0, 1, 2}, {3, 4, 5}, {6}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto in = Sequences(c.seqs);
    WriteFloats("in.bin", in);
    Cnv.Seq_Sz[0] = 4;
    Cnv.Seq_Tot[0] = c.tot;
    Cnv.Win_Lo[0] = c.wlo;
    Cnv.Win_Hi[0] = c.whi;
    ASSERT_TRUE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    std::vector<float> expect;
    // The expected file is the means of the groups laid end to end, four points per group.
    for (auto &g : c.groups) Cat(expect, Mean(in, g));
    EXPECT_EQ(ReadFloats("out.bin"), expect);
  }
}

TEST_F(SeqCoadd, AllZeroGroupIsWrittenAsZerosAndAsked) {
  // Sequences 2 and 3 are zero, so with groups of 2 the whole second group is zero; a window high
  // of 8 covers two sequences of 4 points.
  WriteFloats("in.bin", Sequences(4, {2, 3}));
  Cnv.Seq_Sz[0] = 4;
  Cnv.Seq_Tot[0] = 2;
  Cnv.Win_Hi[0] = 8;
  Answer({IDYES}); // FINISH [YES] | [NO]?
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // The all-zero group still takes its four places in the output, as zeros.
  std::vector<float> got = ReadFloats("out.bin");
  ASSERT_EQ(got.size(), 8u);
  for (int p = 4; p < 8; ++p) EXPECT_EQ(got[(size_t)p], 0.0f);
}

// Each table line gives a group size in its second column: 2 and then 3, which add up to the 5
// sequences in the file.
TEST_F(SeqCoadd, SegmentTable) {
  const auto in = Sequences(5);
  WriteFloats("in.bin", in);
  // The temporary stream is flushed and closed at the end of this statement, so the table is
  // complete before the operation reads it; the mix of CRLF and LF endings is accepted.
  std::ofstream("segs.txt") << "5 2\r\n7 3\n";
  Cnv.Seq_Sz[0] = 4;
  Cnv.Seq_Tot[0] = 2;
  wcscpy(Cnv.Seg_TFlnm, L"segs.txt");
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> expect = Mean(in, {0, 1});
  Cat(expect, Mean(in, {2, 3, 4}));
  EXPECT_EQ(ReadFloats("out.bin"), expect);
  // The sum reported is that of the second column, 2 + 3 = 5, and it equals the number of
  // sequences read.
  EXPECT_EQ(CountBoxes(L"Info", L"CURRENT SEQUENCE SUM=[5]\nSEQUENCES PROCESSED=[5]"), 1);
}

// Every case writes onto its own input; the test checks that a refused table leaves the input
// exactly as it was and leaves no extra files behind.
TEST_F(SeqCoadd, SegmentTableFailures) {
  struct Case {
    const char *what, *table;
    int seqs;
    const wchar_t *box;
  };
  const std::vector<Case> cases = {
      {"malformed line", "2 2\nabc\n", 4, L"SCAN ERROR IN [segs.txt]"},
      {"sum larger than the data", "2 2\n2 4\n", 4, L"TXT FILE SEQUENCE SUM > BIN FILE READ SZ"},
      {"data left over", "2 2\n", 4, L"TXT FILE SEQUENCE SUM < BIN FILE READ SZ"},
      {"a further line", "2 2\n1 2\n\n", 4, L"ADDITIONAL LINE=[] IN TXT FILE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", Sequences(c.seqs));
    // The table is rewritten for each case, so no line from an earlier case remains.
    std::ofstream("segs.txt", std::ios::trunc) << c.table;
    Cnv.Seq_Sz[0] = 4;
    Cnv.Seq_Tot[0] = 2;
    wcscpy(Cnv.Seg_TFlnm, L"segs.txt");
    // Boxes are cleared so that each case counts only its own warning.
    boxes_.clear();
    // With 2 + 4 = 6 sequences asked for but only 4 present, the second group is incomplete; its
    // question is answered yes so that the run goes on to the size check.
    if (std::string(c.what) == "sum larger than the data") Answer({IDYES}); // the incomplete group's question
    EXPECT_FALSE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
    EXPECT_EQ(CountBoxes(L"Warning", c.box), 1);
    EXPECT_EQ(ReadFloats("in.bin"), Sequences(c.seqs)); // the input stays
  }
  // No temporary or output file survives any of the failures.
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "segs.txt"}));
}

// A size of 0 or less could never move the read position forward, so both co-add and duplication
// refuse it before any file is created.
TEST_F(SeqCoadd, RefusesSizesThatCannotAdvance) {
  WriteFloats("in.bin", Ramp(8));
  for (LONG sz : {0, -4}) {
    Cnv.Seq_Sz[0] = sz;
    EXPECT_FALSE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
    EXPECT_FALSE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  }
  Cnv.Seq_Sz[0] = 4;
  // A negative group total is refused as well, even with a valid sequence size.
  Cnv.Seq_Tot[0] = -1;
  EXPECT_FALSE(OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
}

TEST_F(SeqCoadd, DuplicationFromTheDialogAndFromScripts) {
  // Ramp(300) holds its position at each point, so every copied value shows where it came from.
  WriteFloats("in.bin", Ramp(300));
  // From the dialog with marks 100-200: the marked 100 points three times.
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 100;
  Win.Mark_LAry[0][1] = 200;
  // A negative count is a number of copies, here 3; the marked range 100..199 is the sequence
  // being copied.
  Cnv.AvePts_LAry[0] = -3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> expect;
  for (int k = 0; k < 3; ++k) {
    auto part = Ramp(100, 100.0f);
    expect.insert(expect.end(), part.begin(), part.end());
  }
  EXPECT_EQ(ReadFloats("out.bin"), expect);
  // After the run the count is stored as the positive number of copies.
  EXPECT_EQ(Cnv.AvePts_LAry[0], 3);
  // An output size of 250 for sequences of 100: warned, 2 copies.
  Cnv.Limit_Stat[0] = FALSE;
  Cnv.Seq_Sz[0] = 100;
  // A positive value is an output size; 250 / 100 rounds down to 2 copies, and an error box
  // reports that it is not a multiple.
  Cnv.AvePts_LAry[0] = 250;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(Cnv.AvePts_LAry[0], 2);
  EXPECT_EQ(CountBoxes(L"Error", L"OUTPUT SIZE=[250] NOT MULTIPLE OF INPUT SIZE TO DUPLICATE=[100]"), 1);
  // 300 points make 3 sequences of 100, and each is written twice: 3 * 2 * 100 = 600.
  EXPECT_EQ(ReadFloats("out.bin").size(), 600u);
  // Output point 100 starts the second copy of sequence 0, whose first value is 0.
  EXPECT_EQ(ReadFloats("out.bin")[100], 0.0f);
  // Zero copies, and a file that ends inside a sequence.
  Cnv.AvePts_LAry[0] = 0;
  EXPECT_FALSE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  Cnv.AvePts_LAry[0] = -2;
  Cnv.Seq_Sz[0] = 70;
  // 300 = 4 * 70 + 20, so the last read returns only 20 points and the run ends unfinished.
  EXPECT_FALSE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"SIZE READ [20] != SEQUENCE SIZE [70]"), 1);
}


// The limit in these boxes is 268435456 = 2^28 points; each case would pass it or would need a
// sequence longer than the 8-point file.
TEST_F(SeqCoadd, DuplicationRefusesOutputsBeyondTheLimitAndSequencesBeyondTheInput) {
  WriteFloats("in.bin", Ramp(8));
  struct Case {
    const char *what;
    LONG copies, seq;
    const wchar_t *box;
  };
  const Case cases[] = {
      {"two billion copies", -2000000000, 4, L"EXCEEDS THE LIMIT OF [268435456] POINTS"},
      {"the most negative count", INT32_MIN, 4, L"EXCEEDS THE LIMIT OF [268435456] POINTS"},
      {"an output size per sequence", 2000000000, 4, L"EXCEEDS THE LIMIT OF [268435456] POINTS"},
      {"a sequence longer than the file", -2, 2000000000, L"SEQUENCE SIZE=[2000000000] EXCEEDS THE [8] POINTS"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    Cnv.Limit_Stat[0] = FALSE;
    Cnv.AvePts_LAry[0] = c.copies;
    Cnv.Seq_Sz[0] = c.seq;
    EXPECT_FALSE(OSIFile(0, 0, OSI_SEQDUP, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(CountBoxes(L"Error", c.box), 1);
    // A refused duplication creates no output file.
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
  }
}

} // namespace
