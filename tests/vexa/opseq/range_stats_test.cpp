// Range statistics of channel files and the average of the selected files.
#include "opseq_fixture.h"

#include <cmath>

#include "vexa/opseq/range_stats.h"

namespace {

class RangeStats : public OpseqTest {};

TEST_F(RangeStats, Table) {
  // Positions 0 to 4 hold 1 to 5, so each row's expected mean, deviation, min and max can be
  // checked by hand.
  WriteFloats("d.bin", {1, 2, 3, 4, 5});
  struct Case {
    const char *what;
    LONG lo, hi;
    BOOL sum;
    double ave, sd, min, max;
  };
  // Deviations divide by n - 1. Points 1 to 3 are 2, 3 and 4, with mean 3 and squares 1 + 0 + 1 =
  // 2, giving sqrt(2 / 2) = 1. The clipped row uses all five points: (4 + 1 + 0 + 1 + 4) / 4 =
  // 2.5. The sum row measures 2, 3 and 4 against 9: (49 + 36 + 25) / 2 = 55. A range past the end
  // leaves min at 1e20 and max at -1e20.
  const Case cases[] = {
      {"points 1 to 3", 1, 3, FALSE, 3.0, 1.0, 2, 4},
      {"limits reversed", 3, 1, FALSE, 3.0, 1.0, 2, 4},
      {"one point", 4, 4, FALSE, 5.0, 0.0, 5, 5},
      {"negative low end and high end beyond the file", -3, 99, FALSE, 3.0, std::sqrt(2.5), 1, 5},
      {"sum, deviation around the sum", 1, 3, TRUE, 9.0, std::sqrt(55.0), 2, 4},
      {"range beyond the end", 7, 9, FALSE, 0.0, 0.0, 1e20f, -1e20f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double ave = -1, sd = -1, mn = -1, mx = -1;
    ASSERT_TRUE(FileGetAveValueTS(Name(L"d.bin"), c.lo, c.hi, c.sum, &ave, &sd, &mn, &mx));
    EXPECT_DOUBLE_EQ(ave, c.ave);
    EXPECT_DOUBLE_EQ(sd, c.sd);
    EXPECT_EQ(mn, c.min);
    EXPECT_EQ(mx, c.max);
  }
  // A file that fails to open makes the call return FALSE without writing any output and without a
  // message box.
  double untouched = 7;
  EXPECT_FALSE(FileGetAveValueTS(Name(L"none.bin"), 0, 1, FALSE, &untouched, &untouched, &untouched, &untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RangeStats, CursorWindowResults) {
  WriteFloats("d.bin", {0, 0, 2, 4, 6, 8});
  Win.CW_Intg_Stat = FALSE;
  Win.CW_LoAve[3] = Win.CW_HiAve[3] = 0.0;
  // Points 0 and 1 are both 0, so the lower mean is 0. The next call, with a higher mean of 3,
  // still leaves the difference at 0.
  ASSERT_TRUE(FileGetAveValue(3, TRUE, Name(L"d.bin"), 0, 1));
  EXPECT_EQ(Win.CW_LoAve[3], 0.0);
  EXPECT_EQ(Win.CW_DiffAve[3], 0.0); // a window mean of exactly 0 gives no difference
  ASSERT_TRUE(FileGetAveValue(3, FALSE, Name(L"d.bin"), 2, 3));
  EXPECT_EQ(Win.CW_HiAve[3], 3.0);
  EXPECT_EQ(Win.CW_DiffAve[3], 0.0);
  // Points 4 and 5 give a lower mean of 7, so the difference is higher minus lower, 3 - 7 = -4.
  // Min and max come from this last window.
  ASSERT_TRUE(FileGetAveValue(3, TRUE, Name(L"d.bin"), 4, 5));
  EXPECT_EQ(Win.CW_LoAve[3], 7.0);
  EXPECT_EQ(Win.CW_DiffAve[3], -4.0);
  // Deviations sqrt(2) in both windows combine to sqrt((2 + 2) / 2).
  EXPECT_DOUBLE_EQ(Win.CW_DiffStdDev[3], std::sqrt(2.0));
  EXPECT_EQ(Win.CW_MaxVal[3], 8.0);
  EXPECT_EQ(Win.CW_MinVal[3], 6.0);

  EXPECT_FALSE(FileGetAveValue(10, TRUE, Name(L"d.bin"), 0, 1));
  EXPECT_EQ(CountBoxes(L"Error", L"FileGetAveValue()/INVALID CHN=[10]\n\nABORTING"), 1);
}

TEST_F(RangeStats, AverageOfSelectedFiles) {
  // Channel 1 holds 100000 values and channel 4 only 70000. Once the size question is answered
  // Yes, the output takes the shorter length.
  std::vector<float> a(100000, 1.0f), b(70000, 3.0f);
  a[5] = 0.0f;
  b[5] = 4.0f;
  WriteFloats("a.bin", a);
  WriteFloats("b.bin", b);
  std::wcscpy(Dsp.TFlnm[1], L"a.bin");
  std::wcscpy(Dsp.TFlnm[4], L"b.bin");
  Cnv.Cnv_Stat[1] = Cnv.Cnv_Stat[4] = TRUE;
  Answer({IDYES}); // the sizes differ: continue
  ASSERT_TRUE(AveDspFiles(1, 0));
  std::vector<float> out = ReadFloats("AveBinF");
  ASSERT_EQ(out.size(), 70000u);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[5], 2.0f);
  EXPECT_EQ(out[69999], 2.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[2]\n\nZERO VALUES EXCLUDED=[NO]"), 1);

  // First argument 0 asks the zero question before the size one. No excludes zeros, so position 5
  // averages only the 4 of channel 4.
  Answer({IDNO, IDYES}); // zeros are skipped; sizes: continue
  ASSERT_TRUE(AveDspFiles(0, 0));
  out = ReadFloats("AveBinF");
  EXPECT_EQ(out[5], 4.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"ZERO VALUES EXCLUDED=[YES]"), 1);
}

TEST_F(RangeStats, AverageRefusals) {
  WriteFloats("a.bin", {1, 2});
  // Channel 2 names the output file by another path, so the average is refused with a warning and
  // the old output keeps its single 9.
  WriteFloats("AveBinF", {9});
  std::wcscpy(Dsp.TFlnm[0], L"a.bin");
  std::wcscpy(Dsp.TFlnm[2], L"./AveBinF");
  Cnv.Cnv_Stat[0] = Cnv.Cnv_Stat[2] = TRUE;
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"I/O FILESNAMES [AveBinF] ARE IDENTICAL FOR [2]"), 1);
  EXPECT_EQ(ReadFloats("AveBinF"), std::vector<float>{9});

  std::wcscpy(Dsp.TFlnm[2], L"missing.bin");
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [missing.bin] IN CHN=[2] FOR READING"), 1);
  // A negative file set averages the files opened before the missing one.
  ASSERT_TRUE(AveDspFiles(1, -1));
  EXPECT_EQ(ReadFloats("AveBinF"), (std::vector<float>{1, 2}));

  Cnv.Cnv_Stat[0] = Cnv.Cnv_Stat[2] = FALSE;
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"NO FILES SELECTED (CNV STAT) TO AVERAGE"), 1);
}

} // namespace
