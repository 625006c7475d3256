// The main spectrum plot: painting of the channels from their reduced views,
// the simulations over them with sums and residual traces, the residual
// moments and file, marker lines, interval marks, the cursor cross with its
// readout, and the refresh of the modeless dialogs after every screen paint.
#pragma once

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
void ResidualMomentsPass(HDC hDc);

// Pixel row of value v of channel c in a plot whose bottom row is y_scr_bot
// and height y_data_sz: the double form of the mapping, before truncation.
double ChannelRow(short c, double v, LONG y_scr_bot, LONG y_data_sz);
