// Output of a qor run: the phase III lineset block of the log, the simulation
// file <base>.VXS (packed "VXS v1.6" header, then the line arrays in ascending
// calculated frequency) and the transition table <base>.asc. Both files are
// written into the run's output set (QorOutputOpen); the run renames the set
// over the old files when it has succeeded.
#pragma once

#include "platform/types.h"

BOOL TrsConvert(const TCHAR *base);
// Writes the table from the sorted line arrays; observed[i] is the observed
// frequency of sorted line i (0 when unassigned).
BOOL PrntTrsVXS(const TCHAR *base, const double *observed);
// The phase III block (console line and log block).
void QorPrntLineset(void);
