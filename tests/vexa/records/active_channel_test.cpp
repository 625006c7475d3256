// The active channel changes through one function only: an assignment
// elsewhere does not compile, and every change has the cursor tools take the
// new channel.
#include <gtest/gtest.h>

#include <type_traits>

#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// What the compiler refuses: writing the field by value, building one from a
// number, taking a writable pointer to the short inside.
static_assert(!std::is_assignable_v<decltype((Win.Act_ChnNo)), short>);
static_assert(!std::is_assignable_v<decltype((Win.Act_ChnNo)), int>);
static_assert(!std::is_constructible_v<ActiveChannelNo, short>);
static_assert(!std::is_convertible_v<ActiveChannelNo *, short *>);
static_assert(sizeof(ActiveChannelNo) == sizeof(short), "the record keeps its layout");

TEST(ActiveChannel, ChangesThroughItsMakerWhichTheCursorToolsFollow) {
  struct Case {
    short asked, active;
  };
  const Case cases[] = {{0, 0}, {8, 8}, {9, 9}, {-1, 9}, {10, 9}, {4, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    WinActiveChannelMake(c.asked == 5 ? 6 : 5);  // another channel first
    Win.CursorInfo_Init_Stat = 1;
    Dsp.SO_Init_Stat = 1;
    const unsigned long before = WinActiveChannelChoices();
    WinActiveChannelMake(c.asked);
    EXPECT_EQ(Win.Act_ChnNo, c.active);
    EXPECT_EQ(Win.CursorInfo_Init_Stat, 0) << "the cursor information must take the new channel";
    EXPECT_EQ(Dsp.SO_Init_Stat, 0) << "the scalar/offset dialog must take the new channel";
    EXPECT_EQ(WinActiveChannelChoices(), before + 1);
  }
  // The same channel again is a choice, but nothing for the tools to take.
  WinActiveChannelMake(3);
  Win.CursorInfo_Init_Stat = 1;
  Dsp.SO_Init_Stat = 1;
  const unsigned long before = WinActiveChannelChoices();
  WinActiveChannelMake(3);
  EXPECT_EQ(WinActiveChannelChoices(), before + 1);
  EXPECT_EQ(Win.CursorInfo_Init_Stat, 1);
  EXPECT_EQ(Dsp.SO_Init_Stat, 1);
  WinActiveChannelMake(9);
}

}  // namespace
