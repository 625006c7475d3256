// Editing the lines of a set by hand: a new line takes the labels of a listed
// line at the same frequency, and a set gains F/M labels.
#pragma once

#include "platform/types.h"

// The first line among entries 0 .. last of the set's candidate list, other
// than line skip, whose calculated frequency agrees with frq to a thousandth
// (both times 1000, truncated toward zero, equal); -1 when none.
LONG SimQNListMatch(short sim_set, double frq, LONG last, LONG skip);

// Gives line to the labels and values of line from: band type (and HITRAN
// label), the six quantum numbers, the F/M labels, the observed frequency,
// its uncertainty and the stored intensity, and with individual widths or
// per-line fit values of the set those too.
void SimFICopyLine(short sim_set, LONG from, LONG to);

// Gives the set F/M labels: two floats per line, the upper one the line's
// upper J, the lower one its lower J; FI_FM_Stat 1. FALSE, with FI_FM_Stat 0
// and the Error "JkkQNDialogProc()/FI_FM_Lbl\n\nCORE ALLOCATION ERROR", when
// the array cannot be made.
BOOL SimFMLabelsAdd(short sim_set);
