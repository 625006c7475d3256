// The readout of a position on the main plot, as the status bar shows it for
// the mouse pointer (part 0) and for the cursor cross (part 1).
#pragma once

#include <cstddef>

#include "platform/types.h"

// "[chn] X(unit) frequency", then the value of the active channel at plot row
// y when its scale is not 0 (" Y " with value_fixed, or "%-10.4lg" below 1 or
// above 1,000,000 in magnitude), " Pt position" relative to the anchor and
// "(REL)" while relative frequencies are on. The active channel must be 0-8.
void DisplayReadoutText(TCHAR *text, size_t size, LONG x, LONG y, const TCHAR *value_fixed);
