// Start state of the display for freshly loaded channels, and the active
// channel (Win.Act_ChnNo), the one the read-out, the cursor tools and the
// simulations' residuals work on. The view pass may have to put another
// displayed channel in its place while the chosen one is off the display for
// its file; it remembers the channel it stood in for and, once that one is
// shown again, makes it active again, unless somebody chose another active
// channel meanwhile.
#include <mutex>

#include "vexa/core/debug_log.h"
#include "vexa/display/views.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

BOOL DisplayInitialize(void) {
  static BOOL first_done = FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"DisplayInitialize()", 0);
  if (!first_done) {
    first_done = TRUE;
    Win.X_Cursor = Win.X_Data_Sz / 2;
    Win.Y_Cursor = Win.Y_Data_Sz / 2;
    Win.FFT_Stat = 0;
    Win.X_Data_Init = 0;
  }
  GetFileStat(0, nullptr);
  Win.Act_NChns = 0;
  short active = 9;
  for (short c = 0; c < 9; c++) {
    if (Dsp.Dsp_Stat[c] != 1) continue;
    Win.Act_ChnList[Win.Act_NChns++] = c;
    active = c;
  }
  DisplayActiveChannelSet(active);
  if (Debug.Func_Stat == 1) DebugPrint(1, L"DisplayInitialize()", 1);
  return TRUE;
}

namespace {

// The channel a stand-in replaced (9: none) and the stand-in (9 when no
// channel could stand in).
std::mutex ActiveStandInLock;
short ActiveAway = 9, ActiveStandIn = 9;

// The count of choices (WinActiveChannelChoices) right after the stand-in
// was made active: a choice since, by anybody, forgets the channel away.
unsigned long ActiveStandInChoice = 0;

}  // namespace

void DisplayActiveChannelSet(short c) {
  std::lock_guard<std::mutex> hold(ActiveStandInLock);
  ActiveAway = ActiveStandIn = 9;
  WinActiveChannelMake(c);
}

void DisplayActiveChannelStandIn(short away, short c) {
  if (c < 0 || c > 9) c = 9;
  std::lock_guard<std::mutex> hold(ActiveStandInLock);
  // A stand-in that leaves too hands the first channel on (unless a channel
  // was chosen meanwhile); with no channel to stand in, the next pass
  // chooses anew.
  if (ActiveAway == 9 || WinActiveChannelChoices() != ActiveStandInChoice) ActiveAway = away >= 0 && away <= 8 ? away : 9;
  if (c == 9) ActiveAway = 9;
  ActiveStandIn = ActiveAway != 9 ? c : 9;
  WinActiveChannelMake(c);
  ActiveStandInChoice = WinActiveChannelChoices();
}

short DisplayActiveChannelBack(void) {
  std::lock_guard<std::mutex> hold(ActiveStandInLock);
  if (ActiveAway == 9) return Win.Act_ChnNo;
  // Another channel chosen meanwhile (by the user, a working file, a new
  // channel file, whoever made it): the one away is not taken back.
  if (WinActiveChannelChoices() != ActiveStandInChoice || Win.Act_ChnNo != ActiveStandIn) {
    ActiveAway = ActiveStandIn = 9;
    return Win.Act_ChnNo;
  }
  if (Dsp.Dsp_Stat[ActiveAway] != 1 || Dsp.Fl_Sz[3][ActiveAway] == 0) return Win.Act_ChnNo;
  const short away = ActiveAway;
  ActiveAway = ActiveStandIn = 9;
  WinActiveChannelMake(away);
  return away;
}
