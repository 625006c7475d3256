// Range statistics of channel files: means, sums, deviations and extremes of a
// point range, and the cursor-window results of a channel.
#include "vexa/numerics/range_stats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "channel_files_fixture.h"
#include "support/input_change.h"

namespace {

class RangeStats : public ChannelFilesTest {};

TEST_F(RangeStats, Table) {
  WriteFloats("d.bin", {1, 2, 3, 4, 5});
  struct Case {
    const char *what;
    LONG lo, hi;
    BOOL sum;
    double ave, sd, min, max;
  };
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
    ASSERT_TRUE(FileGetAveValueTS(Name(L"d.bin").buf, c.lo, c.hi, c.sum, &ave, &sd, &mn, &mx));
    EXPECT_DOUBLE_EQ(ave, c.ave);
    EXPECT_DOUBLE_EQ(sd, c.sd);
    EXPECT_EQ(mn, c.min);
    EXPECT_EQ(mx, c.max);
  }
  double untouched = 7;
  EXPECT_FALSE(FileGetAveValueTS(Name(L"none.bin").buf, 0, 1, FALSE, &untouched, &untouched, &untouched, &untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(RangeStats, CursorWindowResults) {
  WriteFloats("d.bin", {0, 0, 2, 4, 6, 8});
  Win.CW_Intg_Stat = FALSE;
  Win.CW_LoAve[3] = Win.CW_HiAve[3] = 0.0;
  ASSERT_TRUE(FileGetAveValue(3, TRUE, Name(L"d.bin").buf, 0, 1));
  EXPECT_EQ(Win.CW_LoAve[3], 0.0);
  EXPECT_EQ(Win.CW_DiffAve[3], 0.0); // a window mean of exactly 0 gives no difference
  ASSERT_TRUE(FileGetAveValue(3, FALSE, Name(L"d.bin").buf, 2, 3));
  EXPECT_EQ(Win.CW_HiAve[3], 3.0);
  EXPECT_EQ(Win.CW_DiffAve[3], 0.0);
  ASSERT_TRUE(FileGetAveValue(3, TRUE, Name(L"d.bin").buf, 4, 5));
  EXPECT_EQ(Win.CW_LoAve[3], 7.0);
  EXPECT_EQ(Win.CW_DiffAve[3], -4.0);
  // Deviations sqrt(2) in both windows combine to sqrt((2 + 2) / 2).
  EXPECT_DOUBLE_EQ(Win.CW_DiffStdDev[3], std::sqrt(2.0));
  EXPECT_EQ(Win.CW_MaxVal[3], 8.0);
  EXPECT_EQ(Win.CW_MinVal[3], 6.0);

  EXPECT_FALSE(FileGetAveValue(10, TRUE, Name(L"d.bin").buf, 0, 1));
  EXPECT_EQ(CountBoxes(L"Error", L"FileGetAveValue()/INVALID CHN=[10]\n\nABORTING"), 1);
}

// A channel cut, grown or rewritten while its range is read (also with its
// modification time put back) gives no statistics: both calls return FALSE,
// a Warning names the file and the cause, and no result is stored or
// returned; the failure says it was reported, so that no caller adds a
// second message or takes an earlier value.
TEST_F(RangeStats, AChannelChangedWhileItIsReadGivesNoStatistics) {
  const InputChange changes[] = {InputChange::kCut, InputChange::kGrown, InputChange::kRewritten,
                                 InputChange::kRewrittenTimeKept};
  for (InputChange how : changes) {
    for (bool shared : {true, false}) {
      SCOPED_TRACE(std::to_string((int)how) + (shared ? " FileGetAveValue" : " FileGetAveValueTS"));
      WriteFloats("d.bin", std::vector<float>(1000, 1.0f));
      std::filesystem::last_write_time("d.bin", std::filesystem::last_write_time("d.bin") - std::chrono::hours(24));
      boxes_.Clear();
      Win.CW_Intg_Stat = FALSE;
      Win.CW_LoAve[2] = 42.0;
      Win.CW_LoStdDev[2] = 43.0;
      Win.CW_MaxVal[2] = 44.0;
      double ave = 7, sd = 7, mn = 7, mx = 7;
      ChangeInputAtCheck(PlatformNativePath(Name(L"d.bin").buf), how);
      const BOOL ok = shared ? FileGetAveValue(2, TRUE, Name(L"d.bin").buf, 0, 999)
                             : FileGetAveValueTS(Name(L"d.bin").buf, 0, 999, FALSE, &ave, &sd, &mn, &mx);
      ChangeInputAtCheck("", InputChange::kNone);
      EXPECT_FALSE(ok);
      EXPECT_EQ(CountBoxes(L"Warning", L"[" + std::wstring(Name(L"d.bin").buf) + L"] CHANGED WHILE IT WAS READ"), 1);
      EXPECT_TRUE(FileGetAveValueFailure().reported);
      EXPECT_EQ(Win.CW_LoAve[2], 42.0);
      EXPECT_EQ(Win.CW_LoStdDev[2], 43.0);
      EXPECT_EQ(Win.CW_MaxVal[2], 44.0);
      EXPECT_EQ(ave + sd + mn + mx, 28.0);
    }
  }
  // The same channel read as it stands gives its mean again.
  WriteFloats("d.bin", std::vector<float>(1000, 1.0f));
  ASSERT_TRUE(FileGetAveValue(2, TRUE, Name(L"d.bin").buf, 0, 999));
  EXPECT_EQ(Win.CW_LoAve[2], 1.0);
}

} // namespace
