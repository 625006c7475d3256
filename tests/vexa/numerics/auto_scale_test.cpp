// Automatic display scale and offset from the extremes of channel files.
#include "vexa/numerics/auto_scale.h"

#include <gtest/gtest.h>

#include "channel_files_fixture.h"

namespace {

class AutoScale : public ChannelFilesTest {
protected:
  void SetUp() override {
    ChannelFilesTest::SetUp();
    // All ten channels start hidden and analog with 7.0 in both fields, so any channel the call
    // leaves alone shows 7.0 afterwards.
    for (int c = 0; c < 10; ++c) {
      Dsp.Dsp_Stat[c] = FALSE;
      Dsp.Dig_Stat[c] = FALSE;
      Dsp.Mult[c] = 7.0;
      Dsp.OffSet[c] = 7.0;
    }
    Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
  }
};

TEST_F(AutoScale, Table) {
  struct Case {
    const char *what;
    std::vector<float> data;
    BOOL digital;
    LONG m0, m1;
    double mult, offset;
  };
  std::vector<float> marked(300, 0.0f);
  marked[50] = -100.0f;  // outside the marks: ignored
  marked[100] = -2.0f;
  marked[200] = 3.0f;
  // Values -2 to 3 span 5: Mult = 9.8 / 5 = 1.96 and offset = 2 + 0.01 × 5 = 2.05; a digital
  // channel gets a tenth of the Mult.
  const Case cases[] = {
      {"values from -2 to 3", {0, -2, 1, 3, 2}, FALSE, 0, 0, 1.96, 2.05},
      {"digital channel", {0, -2, 1, 3, 2}, TRUE, 0, 0, 0.196, 2.05},
      {"only points 100 to 200 decide", marked, FALSE, 100, 200, 1.96, 2.05},
      {"flat line", {4, 4, 4}, FALSE, 0, 0, 1.0, 5.0},
      {"empty file is flat", {}, FALSE, 0, 0, 1.0, 5.0},
      {"flat digital", {}, TRUE, 0, 0, 1.0, 0.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("c5.bin", c.data);
    std::wcscpy(Dsp.TFlnm[5], L"c5.bin");
    Dsp.Dsp_Stat[5] = TRUE;
    Dsp.Dig_Stat[5] = c.digital;
    // Marks 0 and 0 let the whole file decide; 100 and 200 restrict it so the -100 at point 50 is
    // not counted.
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    ASSERT_TRUE(CnvAutoScalarOffSetChn(5));
    EXPECT_NEAR(Dsp.Mult[5], c.mult, 1e-12);
    EXPECT_NEAR(Dsp.OffSet[5], c.offset, 1e-12);
  }
}

TEST_F(AutoScale, AllDisplayedChannels) {
  WriteFloats("a.bin", {0, 9.8f});
  WriteFloats("b.bin", {1, 1});
  std::wcscpy(Dsp.TFlnm[0], L"a.bin");
  std::wcscpy(Dsp.TFlnm[2], L"b.bin");
  std::wcscpy(Dsp.TFlnm[3], L"a.bin");
  Dsp.Dsp_Stat[0] = Dsp.Dsp_Stat[2] = TRUE; // channel 3 is not displayed
  Win.Act_NChns = 2;
  WinActiveChannelMake(2);

  boxes_.Queue(IDCANCEL);
  // -1 first asks; Cancel returns FALSE and leaves every channel as it was.
  EXPECT_FALSE(CnvAutoScalarOffSetChn(-1));
  EXPECT_EQ(Dsp.Mult[0], 7.0);

  boxes_.Queue(IDYES);
  // Yes scales each displayed channel: a.bin spans 9.8 so Mult 1 and offset 0.098, flat b.bin gets
  // 1 and 5, and hidden channel 3 stays at 7.
  ASSERT_TRUE(CnvAutoScalarOffSetChn(-1));
  EXPECT_NEAR(Dsp.Mult[0], 1.0, 1e-6);
  EXPECT_NEAR(Dsp.OffSet[0], 0.098, 1e-6);
  EXPECT_EQ(Dsp.Mult[2], 1.0);
  EXPECT_EQ(Dsp.OffSet[2], 5.0);
  EXPECT_EQ(Dsp.Mult[3], 7.0);
  EXPECT_EQ(Dsp.OffSet[3], 7.0);

  // NO treats the active channel alone.
  Dsp.Mult[0] = Dsp.Mult[2] = 7.0;
  boxes_.Queue(IDNO);
  // No treats only the active channel made in the test, channel 2, so channel 0 keeps 7.
  ASSERT_TRUE(CnvAutoScalarOffSetChn(-1));
  EXPECT_EQ(Dsp.Mult[0], 7.0);
  EXPECT_EQ(Dsp.Mult[2], 1.0);

  Win.Act_NChns = 0;
  // With no active channels the call does nothing and returns FALSE.
  EXPECT_FALSE(CnvAutoScalarOffSetChn(-1));
}

TEST_F(AutoScale, MissingFileStopsWithAWarning) {
  std::wcscpy(Dsp.TFlnm[1], L"gone.bin");
  Dsp.Dsp_Stat[1] = TRUE;
  EXPECT_FALSE(CnvAutoScalarOffSetChn(1));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY FILE [gone.bin] FOR READING\n\nABORTING"), 1);
  // The failed open leaves the channel's Mult at the 7.0 of SetUp.
  EXPECT_EQ(Dsp.Mult[1], 7.0);
}

} // namespace
