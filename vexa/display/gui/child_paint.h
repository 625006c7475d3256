// The parts of a child window's paint shared by its data displays
// (child_paint.cpp) and its special displays (child_special.cpp).
#pragma once

#include "platform/types.h"
#include "vexa/display/gui/plot_draw.h"

// Pens of the marks (and level and zero lines) and of the transform interval.
#define CHILD_PEN_MARKER 9
#define CHILD_PEN_INTERVAL 3

// One paint of child window [w][t]: its memory device context, the frame of
// the drawing area (f.ysz the data height, one column per point), the full
// width W' and the middle row.
struct ChildPaint {
  short w, t;
  HDC dc;
  PlotFrame f;
  LONG full_width;
  LONG middle_row;
};

// How a display leaves the paint: on to the marks and cursor, ended without
// them (nothing copied), or ended with the window closed after it.
enum ChildPaintEnd { CHILD_PAINT_ON, CHILD_PAINT_END, CHILD_PAINT_CLOSE };

// Slope of a display whose values span [vmin, vmax] with the scalar mult:
// the range fills the data height; -4 for an empty range.
double ChildRangeSlope(const ChildPaint &p, double vmin, double vmax, double mult);
// Draws n values as one trace at rows my v + by on frame f, in pen (the
// selected pen when null).
void ChildDrawTrace(const ChildPaint &p, const PlotFrame &f, const float *v, LONG n, double my, double by, HPEN pen);
// A horizontal line at a row (range-checked) from column x0 to x1 in the
// selected pen.
void ChildHorizontalLine(const ChildPaint &p, double row, LONG x0, LONG x1);

// The special displays.
void ChildTransformDisplay(const ChildPaint &p);
void ChildCavityDisplay(const ChildPaint &p);
ChildPaintEnd ChildGaPopulationDisplay(const ChildPaint &p);
ChildPaintEnd ChildGaScoreDisplay(const ChildPaint &p);
void ChildSineDisplay(const ChildPaint &p);
