// Display start state: the list of displayed channels with the highest one
// active, and the cursor centring that happens once per program run.
#include <gtest/gtest.h>

#include <cwchar>

#include "support/temp_dir.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

TEST(DisplayInitializeTest, ChannelListAndFirstCallCentring) {
  TempDir dir;
  wcscpy(Dsp.Dir_Path, dir.Path().wstring().c_str());
  for (int c = 0; c < 10; c++) Dsp.Dsp_Stat[c] = 0;
  Dsp.Dsp_Stat[1] = Dsp.Dsp_Stat[4] = Dsp.Dsp_Stat[7] = 1;
  Win.X_Data_Sz = 3000;
  Win.Y_Data_Sz = 3000;
  Win.X_Data_Init = 777;
  Win.FFT_Stat = 1;
  EXPECT_TRUE(DisplayInitialize());
  EXPECT_EQ(Win.Act_NChns, 3);
  EXPECT_EQ(Win.Act_ChnList[0], 1);
  EXPECT_EQ(Win.Act_ChnList[1], 4);
  EXPECT_EQ(Win.Act_ChnList[2], 7);
  EXPECT_EQ(Win.Act_ChnNo, 7);
  EXPECT_EQ(Win.X_Cursor, 1500);
  EXPECT_EQ(Win.Y_Cursor, 1500);
  EXPECT_EQ(Win.X_Data_Init, 0);
  EXPECT_EQ(Win.FFT_Stat, 0);

  // A later call rebuilds the list but leaves the cursor and start alone;
  // without a displayed channel none is active and older entries stay.
  Win.X_Cursor = 20;
  Win.X_Data_Init = 55;
  Dsp.Dsp_Stat[1] = Dsp.Dsp_Stat[4] = Dsp.Dsp_Stat[7] = 0;
  EXPECT_TRUE(DisplayInitialize());
  EXPECT_EQ(Win.Act_NChns, 0);
  EXPECT_EQ(Win.Act_ChnNo, 9);
  EXPECT_EQ(Win.Act_ChnList[0], 1);
  EXPECT_EQ(Win.X_Cursor, 20);
  EXPECT_EQ(Win.X_Data_Init, 55);
}

}  // namespace
