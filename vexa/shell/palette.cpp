// Channel and simulation palettes with their pens and brushes.
#include "vexa/shell/palette.h"

#include "platform/gdi.h"
#include "vexa/core/debug_log.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

#define DEBUG_AREA_PALETTE 116

static const unsigned short default_palette[11][3] = {
    {0, 0, 0},     {0, 0, 255},   {255, 0, 0},   {0, 170, 0},     {255, 0, 255},   {255, 144, 0},
    {0, 255, 0},   {0, 255, 255}, {255, 255, 0}, {160, 160, 160}, {255, 255, 255},
};

COLORREF PaletteColor(const unsigned short rgb[3]) { return RGB(rgb[0], rgb[1], rgb[2]); }

// One palette: the members of the same names in Dsp and in Sim.
struct PALETTE {
  unsigned short (*rgb)[3];
  HPEN *pens;
  HBRUSH *brushes;
};

// k 0 gives Dsp's members and any other k gives Sim's. The struct holds pointers, so writing
// through it changes the records themselves.
static PALETTE Palettes(int k) {
  if (k == 0) return {Dsp.RGB, Dsp.Pen_Colors, Dsp.Brush_Colors};
  return {Sim.RGB, Sim.Pen_Colors, Sim.Brush_Colors};
}

// The old pen is deleted before its slot is overwritten, so rebuilding an entry does not leave the
// previous handle behind. Both palettes take their width from Dsp.Line_Width.
static void MakePen(PALETTE p, int e) {
  if (p.pens[e] != nullptr) DeleteObject(p.pens[e]);
  p.pens[e] = CreatePen(PS_SOLID, Dsp.Line_Width, PaletteColor(p.rgb[e]));
}

static void MakeEntry(PALETTE p, int e) {
  MakePen(p, e);
  if (p.brushes[e] != nullptr) DeleteObject(p.brushes[e]);
  p.brushes[e] = CreateSolidBrush(PaletteColor(p.rgb[e]));
}

// A colour number outside 0-10 is traced with entry 0's colour, so the lookup never reads beyond
// the 11 rows. The raw number is still printed.
static void SimColorTrace(const TCHAR *word) {
  for (short s = 0; s < 9; s++) {
    short c = Sim.Color_No[s];
    if (c < 0 || c > 10) c = 0;
    DebugArea(DEBUG_AREA_PALETTE, L"%ls SET=%hd SIM.COLOR_NO=%hd SIM.RGB[][0,1,2]=%hd %hd %hd\n", word, s,
              Sim.Color_No[s], (short)Sim.RGB[c][0], (short)Sim.RGB[c][1], (short)Sim.RGB[c][2]);
  }
}

void WinPensBrushes(BOOL new_stat, BOOL delete_stat, BOOL bkgcolor_stat, BOOL width_stat, BOOL default_stat) {
  if (default_stat) {
    for (int k = 0; k < 2; k++) {
      PALETTE p = Palettes(k);
      for (int e = 0; e < 11; e++)
        for (int i = 0; i < 3; i++) p.rgb[e][i] = default_palette[e][i];
      MakeEntry(p, PALETTE_BLACK);
      MakeEntry(p, PALETTE_WHITE);
    }
  }
  if (delete_stat) {
    for (int k = 0; k < 2; k++) {
      PALETTE p = Palettes(k);
      // Only entries 1-9 are freed and set to null. Entries 0 and 10 keep their pens and brushes.
      for (int e = 1; e <= 9; e++) {
        if (p.pens[e] != nullptr) DeleteObject(p.pens[e]);
        if (p.brushes[e] != nullptr) DeleteObject(p.brushes[e]);
        p.pens[e] = nullptr;
        p.brushes[e] = nullptr;
      }
    }
  }
  if (new_stat) {
    for (int k = 0; k < 2; k++)
      for (int e = 1; e <= 9; e++) MakeEntry(Palettes(k), e);
    if (default_stat) {
      for (int c = 0; c < 9; c++) Dsp.Color_No[c] = PALETTE_BLACK;
      // Set s gets entry s + 1, so sets 0-8 use entries 1-9.
      for (short s = 0; s < 9; s++) Sim.Color_No[s] = (short)(s + 1);
      SimColorTrace(L"CREATE");
    }
  }
  if (bkgcolor_stat) {
    // With a white background, from is 10 and to is 0. The border pen uses entry 0, the fill brush
    // uses entry 10, and any curve on entry 10 moves to entry 0.
    short from = Dsp.White_Bkg_Stat ? PALETTE_WHITE : PALETTE_BLACK;
    short to = Dsp.White_Bkg_Stat ? PALETTE_BLACK : PALETTE_WHITE;
    Win.BRDLinePen_Color_No = to;
    Win.BKGFillBrush_Color_No = from;
    for (int c = 0; c < 9; c++)
      if (Dsp.Color_No[c] == from) Dsp.Color_No[c] = to;
    for (int s = 0; s < 9; s++)
      if (Sim.Color_No[s] == from) Sim.Color_No[s] = to;
    SimColorTrace(L"BKG");
  }
  if (width_stat) {
    for (int k = 0; k < 2; k++)
      for (int e = 0; e < 11; e++) MakePen(Palettes(k), e);
  }
}
