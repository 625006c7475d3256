// The synthesis of a set for a device context: the shared buffer
// Win.PM_DrawAry receives the spectrum, and the set's labels, sticks and
// selection marks are drawn with the set's pen and colour (the marks of the
// selected line in the border colour).
#include "platform/gdi.h"
#include "vexa/core/report.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/synthesis.h"

namespace {

// This pairs the device context with the set being drawn and is passed as the opaque dc pointer to
// each painter callback.
struct GDIDC {
  HDC dc;
  short s;
};

// SIM_PEN_SET picks the set's own colour number; any other pen picks the border-line colour.
short PenIndex(const GDIDC *g, int pen) { return pen == SIM_PEN_SET ? Sim.Color_No[g->s] : Win.BRDLinePen_Color_No; }

// Colour numbers outside 0..10 make Pen and TextColor leave the context unchanged.
bool InPalette(short c) { return c >= 0 && c <= 10; }

void Pen(void *dc, int pen) {
  const GDIDC *g = static_cast<GDIDC *>(dc);
  short c = PenIndex(g, pen);
  if (InPalette(c) && Sim.Pen_Colors[c] != nullptr) SelectObject(g->dc, Sim.Pen_Colors[c]);
}

void TextColor(void *dc, int pen) {
  const GDIDC *g = static_cast<GDIDC *>(dc);
  short c = PenIndex(g, pen);
  if (!InPalette(c)) return;
  // The set's pen reads Sim.RGB and the border pen reads Dsp.RGB. Only the low byte of each
  // component is used.
  const unsigned short *rgb = pen == SIM_PEN_SET ? Sim.RGB[c] : Dsp.RGB[c];
  SetTextColor(g->dc, RGB(rgb[0] & 0xff, rgb[1] & 0xff, rgb[2] & 0xff));
}

void Line(void *dc, LONG x1, LONG y1, LONG x2, LONG y2) {
  HDC d = static_cast<GDIDC *>(dc)->dc;
  MoveToEx(d, x1, y1, nullptr);
  LineTo(d, x2, y2);
}

void Letter(void *dc, LONG x, LONG y, TCHAR letter) { TextOut(static_cast<GDIDC *>(dc)->dc, x, y, &letter, 1); }

}  // namespace

BOOL SimFIPlot(HDC hDc, short paint_id, short sim_set, short win_view, LONG init_xdsp, LONG x_data_sz,
               BOOL sine_stat, short win_set, short win_type) {
  // The size is checked before any work, and a valid set's Busy flag is cleared so the set is not
  // left marked busy.
  if (x_data_sz > SIM_DRAW_PTS || Win.PM_DrawAry == nullptr) {
    ShellStatus(3, L"SimFIPlot() - WINDOW OF [%ld] POINTS EXCEEDS THE DRAWING BUFFER OF [%d] POINTS",
                (long)x_data_sz, SIM_DRAW_PTS);
    if (sim_set >= 0 && sim_set < SIM_SETS) Sim.Busy_Stat[sim_set] = FALSE;
    return FALSE;
  }
  SIMSYNTHCALL call{};
  call.paint_id = paint_id;
  call.sim_set = sim_set;
  call.win_view = win_view;
  call.init_xdsp = init_xdsp;
  call.x_data_sz = x_data_sz;
  call.sine_stat = sine_stat;
  call.win_set = win_set;
  call.win_type = win_type;
  // paint_id 3 prints; a null context or the parent's memory context draws the main plot; any
  // other context draws a child plot.
  call.target = paint_id == 3 ? SIM_TARGET_PRINT
                : hDc == nullptr || hDc == Win.ParentMem_hDc ? SIM_TARGET_MAIN
                                                             : SIM_TARGET_CHILD;
  call.buf = Win.PM_DrawAry;
  GDIDC g{hDc, sim_set};
  SIMPAINTER painter{&g, 0, 0, Pen, TextColor, Line, Letter};
  // Decorations are attached only for paint_id above 1 with a context. Their letter size comes
  // from the font's average width and height, and a transparent background keeps text from erasing
  // the plot.
  if (paint_id > 1 && hDc != nullptr) {
    TEXTMETRIC tm{};
    GetTextMetrics(hDc, &tm);
    painter.char_w = tm.tmAveCharWidth;
    painter.char_h = tm.tmHeight;
    SetBkMode(hDc, TRANSPARENT);
    call.painter = &painter;
  }
  return SimFISynthesize(&call);
}
