// The HITRAN treatment of the synthesis: a HITRAN set drawn as the absorbance
// (natural or decadic) or the transmission of its gas at the set's pressures,
// temperature and path, each line with its pressure shift, Doppler and
// pressure widths and temperature-scaled intensity (ht_line.h), and the
// absorption at the cursor captured for the pressure scan. Installed into
// SimSynthLink by the program.
#pragma once

#include "platform/types.h"
#include "vexa/simulation/synthesis.h"

// Per set: the pressure scan runs, so the next synthesis of the set captures
// the absorption coefficient at the main cursor into HTCoeffScan_DVal (while
// the set's HITRAN dialog is shown).
extern BOOL HTAbsCoeffScan_Stat[9];
extern double HTCoeffScan_DVal;

// Per-call constants of the set (a temperature of 0 is stored as 296).
void SimHTSynthSetUp(SIMSYNTHCTX *ctx);
// Line `line` at frequency frq (after the window test): skipped above the
// high-frequency cut, else shifted, shaped and added. FALSE when its profile
// could not be built (the synthesis then ends with FALSE).
BOOL SimHTSynthLine(SIMSYNTHCTX *ctx, LONG line, double frq);
// After the line pass: the transmission, and the absorption probe at the
// cursor (only when the cursor lies in the window).
void SimHTSynthFinish(SIMSYNTHCTX *ctx);
