// The two eleven-colour palettes (channels in Dsp, simulation sets in Sim),
// their solid pens and brushes, and the swap of black and white curves when
// the plot background changes.
#pragma once

#include "platform/types.h"

// Palette entries that double as backgrounds.
#define PALETTE_BLACK 0
#define PALETTE_WHITE 10

// Runs the requested steps in the fixed order default, delete, new,
// background, width:
//  default: the default palette into Dsp.RGB and Sim.RGB; pens and brushes of
//           entries 0 and 10;
//  delete:  pens and brushes of entries 1-9 of both palettes;
//  new:     pens and brushes of entries 1-9; with default also the default
//           colour numbers (channels black, set s entry s + 1);
//  background: border, background and curve colour numbers for
//           Dsp.White_Bkg_Stat, so no curve has the background's colour;
//  width:   every pen re-created with Dsp.Line_Width, brushes kept.
void WinPensBrushes(BOOL new_stat, BOOL delete_stat, BOOL bkgcolor_stat, BOOL width_stat, BOOL default_stat);

// The colour value of a palette entry.
COLORREF PaletteColor(const unsigned short rgb[3]);
