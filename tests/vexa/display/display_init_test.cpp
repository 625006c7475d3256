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

// The view pass puts a stand-in in place of the active channel that left the
// display and takes that one back once it is shown again, unless somebody
// chose an active channel meanwhile, wherever the choice came from (the
// display's own Set, or any other caller of WinActiveChannelMake such as an
// ASCII import), the stand-in itself chosen again included.
TEST(DisplayActiveChannel, TheChannelAwayComesBackUnlessAChannelWasChosenMeanwhile) {
  struct Case {
    const char *what;
    int chooser;  // 0 none, 1 DisplayActiveChannelSet, 2 WinActiveChannelMake
    short chosen;
    short after;
  };
  const Case cases[] = {
      {"nobody chose", 0, 0, 2},
      {"the display chose another", 1, 5, 5},
      {"another maker chose another", 2, 5, 5},
      {"another maker chose the stand-in itself", 2, 1, 1},
      {"the display chose the stand-in itself", 1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < 10; k++) Dsp.Dsp_Stat[k] = 0;
    Dsp.Dsp_Stat[1] = Dsp.Dsp_Stat[2] = Dsp.Dsp_Stat[5] = 1;
    Dsp.Fl_Sz[3][1] = Dsp.Fl_Sz[3][2] = Dsp.Fl_Sz[3][5] = 1000;
    DisplayActiveChannelSet(2);
    // Channel 2 leaves the display (its file became a FIFO): 1 stands in.
    Dsp.Dsp_Stat[2] = 0;
    DisplayActiveChannelStandIn(2, 1);
    EXPECT_EQ(Win.Act_ChnNo, 1);
    if (c.chooser == 1) DisplayActiveChannelSet(c.chosen);
    if (c.chooser == 2) WinActiveChannelMake(c.chosen);
    // Its file is back: the next pass starts.
    Dsp.Dsp_Stat[2] = 1;
    EXPECT_EQ(DisplayActiveChannelBack(), c.after);
    EXPECT_EQ(Win.Act_ChnNo, c.after);
  }
  DisplayActiveChannelSet(9);
}

}  // namespace
