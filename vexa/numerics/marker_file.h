// Position files: text files whose lines each carry one 32-bit data-point
// position, kept in rising order of that position, one line per position (the
// marker position file "Mks", the cursor readout table "Freq.txt"). A line
// holds white-space separated fields; the position is field int_field, written
// without a decimal point, and the int_field - 1 fields before it are numbers
// written with one. Lines are toggled one at a time: adding a line whose
// position the file already holds removes that line instead.
#pragma once

#include <string>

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

// How a word of a position file reads as a position (a point index of a
// channel file, written as a whole number).
enum { MARKER_WORD_NONE, MARKER_WORD_POSITION, MARKER_WORD_BAD };
// MARKER_WORD_POSITION for a whole number from 0 to 2147483647 written
// without a decimal point or exponent (into *pos); MARKER_WORD_NONE for a
// word that does not begin with a number (readers pass such lines over);
// MARKER_WORD_BAD for a number that is no position: "100.7" is refused, not
// cut to 100, and so are "1e3", "12abc", "nan", "inf", a negative or a too
// large value.
int ManMarkerWordPosition(const std::wstring &word, LONG *pos);
// The same for field `field` (from 1) of a line whose fields before it are
// numbers; MARKER_WORD_NONE when the line has no such field.
int ManMarkerLinePosition(const TCHAR *line, LONG field, LONG *pos);
// Field `field` (from 1) of a line, as the messages quote it.
std::wstring ManMarkerFieldWord(const std::wstring &line, LONG field);
// The Warning for a MARKER_WORD_BAD word on line `line_no` (from 1) of flnm.
void ManMarkerBadWord(const TCHAR *flnm, unsigned long line_no, const std::wstring &word);
