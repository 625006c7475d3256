// Position files: text files whose lines each carry one 32-bit data-point
// position, kept in rising order of that position, one line per position (the
// marker position file "Mks", the cursor readout table "Freq.txt"). A line
// holds white-space separated fields; the position is field int_field, written
// without a decimal point, and the int_field - 1 fields before it are numbers
// written with one. Lines are toggled one at a time: adding a line whose
// position the file already holds removes that line instead.
#pragma once

#include "platform/types.h"

// Checks that the first line of flnm has its first field without a decimal
// point at field int_field, and sets Cnl.C_CStr to the scan format of the
// position ("%*lf" x (int_field - 1) + "%ld"). TRUE also when the file is
// absent or empty (status part 3 "NEW FILE [name]"); FALSE with a Warning when
// the first line has no integer field or has it elsewhere.
BOOL ManMarkerChkFormat(const TCHAR *flnm, LONG int_field);

// Toggles wrt_str (a whole line with its line end, its position in field
// int_field) in the position file flnm: a line of the same position is
// deleted, otherwise the new line is inserted where its position belongs
// (lines whose position cannot be read are dropped). The file is rewritten
// through a temporary file and replaced only when the whole new file is
// written, so a failed write leaves it as it was. Afterwards the first mark of
// the main plot, Win.Mark_LAry[0][0], is 1. FALSE after a format, allocation,
// read or write failure, each with its message.
BOOL ManMarkerAddDelete(const TCHAR *flnm, const TCHAR *wrt_str, LONG int_field);
