// Drawing helpers shared by the main plot and the child plot windows.
#include "vexa/display/gui/plot_draw.h"

#include <cmath>
#include <vector>

#include "platform/gdi.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

int PlotRowTrunc(double r, double lo, double hi) {
  if (std::isnan(r)) r = hi;
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return (int)r;
}

int PlotClampedRow(const PlotFrame &f, double r) {
  // Every comparison with NaN is false: a NaN row lands on the bottom edge.
  if (r < f.top) return (int)f.top;
  // This test also fails for NaN, which lands it on f.bot; with f.bot 400, a row of 400.9
  // truncates to 400 and a row of 401 returns 400.
  if (!(r < f.bot + 1.0)) return (int)f.bot;
  int t = (int)r;  // in range now: truncation toward zero
  return t < f.top ? (int)f.top : (t >= f.bot ? (int)f.bot : t);
}

int PlotColumn(const PlotFrame &f, LONG i) {
  // With bx 50 and mx 0.5, point 7 lies at 53.5 and is drawn in column 53.
  double x = f.bx + f.mx * i;
  return PlotRowTrunc(x, -PLOT_FAR_ROW, PLOT_FAR_ROW);
}

float PlotRowValue(double r) {
  if (r > PLOT_FAR_ROW) return (float)PLOT_FAR_ROW;
  if (r < -PLOT_FAR_ROW) return (float)-PLOT_FAR_ROW;
  // NaN passes both tests and stays NaN, so the row helpers decide where it is drawn.
  return (float)r;
}

HPEN PlotChannelPen(short c) {
  // Both the channel index (0 to 9) and its palette entry (0 to 10) are checked, so a bad setting
  // gives a null pen instead of an out-of-range read.
  if (c < 0 || c > 9) return nullptr;
  short k = Dsp.Color_No[c];
  return k >= 0 && k < 11 ? Dsp.Pen_Colors[k] : nullptr;
}

HPEN PlotSetPen(short s) {
  if (s < 0 || s > 8) return nullptr;
  short k = Sim.Color_No[s];
  return k >= 0 && k < 11 ? Sim.Pen_Colors[k] : nullptr;
}

HPEN PlotBorderPen(void) {
  short k = Win.BRDLinePen_Color_No;
  return k >= 0 && k < 11 ? Dsp.Pen_Colors[k] : nullptr;
}

void PlotChannelMapping(const PlotFrame &f, short c, double *my, double *by) {
  *my = -(double)f.ysz * Dsp.Mult[c];
  // The slope is negative because rows grow downward; with ysz 400 and Mult 1 on an analog
  // channel, one unit spans 40 rows.
  if (!Dsp.Dig_Stat[c]) *my /= 10.0;
  *by = *my * Dsp.OffSet[c] + f.bot;
}

void PlotDrawRows(HDC dc, const PlotFrame &f, const float *rows, LONG n, BOOL marks) {
  if (n < 1) return;
  if (marks) {
    MoveToEx(dc, PlotColumn(f, 0), PlotRowTrunc(rows[0], -PLOT_FAR_ROW, PLOT_FAR_ROW), nullptr);
    for (LONG i = 1; i < n; i++) DrawPoint(dc, PlotColumn(f, i), PlotClampedRow(f, rows[i]));
    return;
  }
  // The vector is kept between calls, so a repaint reuses its grown storage.
  static std::vector<POINT> pts;
  pts.resize((size_t)n);
  pts[0] = POINT{PlotColumn(f, 0), PlotRowTrunc(rows[0], -PLOT_FAR_ROW, PLOT_FAR_ROW)};
  for (LONG i = 1; i < n; i++) pts[(size_t)i] = POINT{PlotColumn(f, i), PlotClampedRow(f, rows[i])};
  // A single point draws nothing, since a polyline needs at least two.
  if (n > 1) Polyline(dc, pts.data(), (int)n);
}

void PlotCursorBars(HDC dc, LONG x, LONG y, LONG half_width) {
  SelectObject(dc, PlotBorderPen());
  MoveToEx(dc, (int)(x - half_width), (int)y, nullptr);
  LineTo(dc, (int)(x + half_width), (int)y);
  MoveToEx(dc, (int)x, (int)(y - 10), nullptr);
  LineTo(dc, (int)x, (int)(y + 10));
}

void PlotFillBackground(HDC dc, int w, int h) {
  RECT r = {0, 0, w, h};
  short k = Win.BKGFillBrush_Color_No;
  HBRUSH brush = k >= 0 && k < 11 ? Dsp.Brush_Colors[k] : nullptr;
  if (brush == nullptr) brush = (HBRUSH)GetStockObject(Dsp.White_Bkg_Stat ? WHITE_BRUSH : BLACK_BRUSH);
  FillRect(dc, &r, brush);
}

HDC PlotBitmapFor(PlotBitmap *b, HDC window_dc, int w, int h) {
  if (b->dc != nullptr && b->w == w && b->h == h) return b->dc;
  if (b->dc != nullptr) {
    // The first bitmap is put back before the old one is deleted, because a bitmap still selected
    // into a DC must not be deleted.
    SelectObject(b->dc, b->original);
    DeleteObject(b->bitmap);
    DeleteDC(b->dc);
  }
  // The first call relies on b->dc being null.
  b->dc = CreateCompatibleDC(window_dc);
  b->bitmap = CreateCompatibleBitmap(window_dc, w, h);
  b->original = SelectObject(b->dc, b->bitmap);
  b->w = w;
  b->h = h;
  return b->dc;
}
