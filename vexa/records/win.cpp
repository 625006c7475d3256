// Default values of the window record.
#include "vexa/records/win.h"

#include <atomic>

#include "vexa/records/dsp.h"
#include "vexa/records/text_init.h"

// The defaults, computed at compile time; the locks stay zero until start-up
// initialises them.
static constexpr WINDEF WinDefaults() {
  // Value-initialising with w{} leaves every member not set below at zero or null: handles,
  // pointers, cursor state and the active channel's own default of 9. This is also what lets the
  // function run at compile time.
  WINDEF w{};
  w.Vexa_Version_No = 2;
  RecTextInit(w.Vexa_Version_TStr[0], L"v1.0");
  RecTextInit(w.Vexa_Version_TStr[1], L"v1.04.0");
  RecTextInit(w.Vexa_Version_TStr[2], L"v6.02.00");
  RecTextInit(w.Exec_Path, L"Vexa.exe");
  // Every one of the 10 window sets gets the same geometry and data size for all three kinds
  // (TIME, FREQ, DATA).
  for (int s = 0; s < 10; s++) {
    for (int k = 0; k < 3; k++) {
      w.Child_YPos[s][k] = 450;
      w.Child_Width[s][k] = 1000;
      w.Child_Height[s][k] = 300;
      w.Child_X_Data_Ave[s][k] = 1;
      w.Child_X_Data_Sz[s][k] = 500;
      w.Child_Y_Data_Sz[s][k] = 500;
    }
  }
  w.X_Data_Sz = 3000;
  w.Y_Data_Sz = 3000;
  w.Page_Pixels = 3000;
  w.X_Pages[0] = 1.0;
  w.X_Pages[1] = 2.0;
  w.X_Pages[2] = 2.0;
  w.X_Pages[3] = 100.0;
  // The numbers index View_Type_TList (0 MAX, 1 AVE, 2 NONE). Channels 0-8 take MAX in view 0 and
  // AVE in views 1-3, and the channel-9 column takes NONE in every view.
  for (int c = 0; c < 9; c++) {
    w.View_Type[0][c] = 0;
    for (int v = 1; v < 4; v++) w.View_Type[v][c] = 1;
  }
  for (int v = 0; v < 4; v++) w.View_Type[v][9] = 2;
  const TCHAR *types[4] = {L"MAX", L"AVE", L"NONE", L"EOL"};
  for (int i = 0; i < 4; i++) RecTextInit(w.View_Type_TList[i], types[i]);
  for (int c = 0; c < 10; c++) {
    RecTextInit(w.View_Type_TStr[0][c], L"MAX");
    RecTextInit(w.View_Type_TStr[1][c], c < 9 ? L"AVE" : L"MAX");
    RecTextInit(w.View_Type_TStr[2][c], L"NONE");
    RecTextInit(w.View_Type_TStr[3][c], L"NONE");
  }
  w.View_TypeAll_Stat = 1;
  w.CW_X_Width = 10;
  w.CW_XFrq_Ctr_Stat = 1;
  w.FFT_WinSz = 1.0f;
  w.Dsp_Shift = 100.0;
  // Labels 0-8 name the channels, N stands for channel 9 (none), and EOL ends the list at row 10.
  const TCHAR *labels[11] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"N", L"EOL"};
  for (int i = 0; i < 11; i++) RecTextInit(w.Chn_Lbl_TList[i], labels[i]);
  RecTextInit(w.Chn_Lbl_TStr, L"0");
  return w;
}

// Because of constinit the record is built at compile time, so it holds its defaults before any
// code or other static initialiser runs.
constinit WINDEF Win = WinDefaults();

namespace {
// The counter is atomic so that a view pass on another thread can read it without taking a lock.
std::atomic<unsigned long> ActiveChoices{0};
}

void WinActiveChannelMake(short c) {
  // Any value outside 0-9 means none; for example -1 or 12 both become 9.
  if (c < 0 || c > 9) c = 9;
  // Counting happens before the early return, so choosing the channel that is already active still
  // counts.
  ++ActiveChoices;
  // Only a real change clears the two init flags, which makes the cursor information and
  // scalar/offset tools set themselves up again at their next refresh.
  if (Win.Act_ChnNo.no_ == c) return;
  Win.Act_ChnNo.no_ = c;
  Win.CursorInfo_Init_Stat = 0;
  Dsp.SO_Init_Stat = 0;
}

unsigned long WinActiveChannelChoices(void) { return ActiveChoices.load(); }
