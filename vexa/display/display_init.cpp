// Start state of the display for freshly loaded channels.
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
  Win.Act_ChnNo = 9;
  for (short c = 0; c < 9; c++) {
    if (Dsp.Dsp_Stat[c] != 1) continue;
    Win.Act_ChnList[Win.Act_NChns++] = c;
    Win.Act_ChnNo = c;
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"DisplayInitialize()", 1);
  return TRUE;
}
