// Publication table of a set's assignments: fixed-column text with band type,
// quantum numbers (with F/M labels where the set has them), observed frequency
// and observed minus calculated, or every line with intensity and calculated
// frequency.
#pragma once

#include "platform/types.h"

// Writes the table of set `set` to out_flnm after asking for the assigned-only
// or full form. TRUE when a table was written; FALSE when the file cannot be
// created or the table holds no assigned row (the file is then removed and a
// Warning says why).
BOOL QorPubFormattedAsn(short set, TCHAR *out_flnm);
