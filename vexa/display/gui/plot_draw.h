// Drawing helpers shared by the main plot and the child plot windows: the
// rectangle of a paint with its horizontal mapping, pixel rows formed and
// range-checked in double before they become integers (a NaN or a huge value
// never reaches an integer conversion), the pens of channels, simulation sets
// and borders, traces as polylines, the background brush and an off-screen
// bitmap kept from one paint to the next.
#pragma once

#include "platform/types.h"

// The rectangle of one paint and its horizontal mapping: point i of a trace
// lies at column bx + mx i; ysz is the height used by the vertical mappings.
struct PlotFrame {
  LONG lt, rt, top, bot, ysz;
  double mx, bx;
};

// A move-to may lie outside the frame; it is only kept within what an
// integer holds (a line to a far point looks the same from the frame).
#define PLOT_FAR_ROW 1.0e6

// r held to [lo, hi] (NaN becomes hi), then truncated toward zero.
int PlotRowTrunc(double r, double lo, double hi);
// r truncated onto a row of the frame; a NaN row lands on the bottom edge.
int PlotClampedRow(const PlotFrame &f, double r);
// The column of trace point i.
int PlotColumn(const PlotFrame &f, LONG i);
// A double row as the float a row buffer holds: within +-PLOT_FAR_ROW, NaN kept.
float PlotRowValue(double r);

// Pen of channel c (Dsp.Color_No), of simulation set s (Sim.Color_No) and of
// borders and cursors (Win.BRDLinePen_Color_No); null for an index outside
// the palette.
HPEN PlotChannelPen(short c);
HPEN PlotSetPen(short s);
HPEN PlotBorderPen(void);

// Slope and intercept of channel c's mapping on frame f: a tenth of the
// height per unit (the whole height for a digital channel) times Dsp.Mult,
// the value 0 at the bottom row shifted by Dsp.OffSet.
void PlotChannelMapping(const PlotFrame &f, short c, double *my, double *by);

// Draws n pixel rows as one trace in the selected pen: a move-to at column 0
// (held to +-PLOT_FAR_ROW), then lines to the rows clamped to the frame, or
// point marks there when marks is set.
void PlotDrawRows(HDC dc, const PlotFrame &f, const float *rows, LONG n, BOOL marks);

// The two bars of a cursor cross at (x, y) in the border pen, which stays
// selected: horizontal from x - half_width to x + half_width, vertical from
// y - 10 to y + 10.
void PlotCursorBars(HDC dc, LONG x, LONG y, LONG half_width);

// Fills w x h pixels with the plot background (Win.BKGFillBrush_Color_No, or
// white or black by Dsp.White_Bkg_Stat while the brushes are not made).
void PlotFillBackground(HDC dc, int w, int h);

// An off-screen bitmap with its memory device context, made anew only when
// the size asked for changes, so a repaint touches no fresh memory.
struct PlotBitmap {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ original;
  int w, h;
};
// The memory device context of b sized w x h, compatible with window_dc.
HDC PlotBitmapFor(PlotBitmap *b, HDC window_dc, int w, int h);
