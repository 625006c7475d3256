// The main spectrum plot: painting of the channels from their reduced views,
// the simulations over them with sums and residual traces, the residual
// moments and file, marker lines, interval marks, the cursor cross with its
// readout, and the refresh of the modeless dialogs after every screen paint.
#pragma once

#include <string>

#include "platform/types.h"

// paint 2 paints the client area of the main window hwnd (toolbar_hwnd its
// toolbar) through an off-screen bitmap; the first screen paint runs the
// start-up of the program (ShellLink.VexaInitialize). paint 3 paints a
// printer page on paper_hDc, spreading the screen's last width over the
// printable width. FALSE when start-up failed on this paint; TRUE otherwise.
BOOL PaintParentWindowPaper(short paint, HWND hwnd, HWND toolbar_hwnd, HDC paper_hDc);

// The cursor cross at plot pixel (xl_pos, yl_pos) with the status-bar readout
// (part 1), the unit note (part 2), the cursor-window frequencies and the
// shift of simulation sets that follow the cursor. chn is not consulted: the
// active channel Win.Act_ChnNo is.
void CursorCrossPos(short chn, LONG xl_pos, LONG yl_pos);
// The cross alone, into the memory bitmap of a screen paint under way
// (Win.ParentMem_hDc); nothing outside a paint.
void CursorCross(LONG xl_pos, LONG yl_pos);
// The mark of one data point: two crossing strokes in the border pen, which
// stays selected. Nothing when hDc is null.
void DrawPoint(HDC hDc, LONG xl_pos, LONG yl_pos);

// The residual pass of a screen paint: moments of simulation - data over the
// marked interval or the whole channel for every set whose residual dialog
// asks for them, and the residual file on request. hDc is the paint's DC.
// The channel is read through the checked read of its views (ChannelReadOpen):
// a channel file that changed since its views were built gives no moments
// and no residual file; the cause stands in status part 3 and, with
// `rebuild_changed`, the views of that channel are rebuilt (the repaint that
// ends the build runs the pass again).
void ResidualMomentsPass(HDC hDc, BOOL rebuild_changed = TRUE);
// The moments of a set that has none (its channel changed or is not shown:
// NaN in the records) read "NOT COMPUTED" in its open RESIDUALS dialog.
// Every screen paint ends with it, after the dialogs are refreshed.
void ResidualMarkUnknownMoments(void);
// What the last residual pass did for set s.
struct RESIDUALOUTCOME {
  BOOL ran = FALSE;          // the pass ran for the set
  std::wstring withheld;     // why no moments were computed ("" when they were)
  long long compared = 0;    // points compared (data not 0)
  long long invalid = 0;     // data values that were no finite numbers or beyond 1e18 (taken as 0)
  long long nan = 0;         // of them NaN
};
const RESIDUALOUTCOME &ResidualOutcome(short s);

// Pixel row of value v of channel c in a plot whose bottom row is y_scr_bot
// and height y_data_sz: the double form of the mapping, before truncation.
double ChannelRow(short c, double v, LONG y_scr_bot, LONG y_data_sz);
