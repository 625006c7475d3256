// ASCII column files: text tables whose data lines begin with a number; any other
// line (title, comment, empty) is passed over. Fields are separated by white
// space; lines end in LF or CRLF; a line longer than 498 characters is read in
// pieces, each piece counting as a line. Numbers are read with "." as decimal point.
#pragma once

#include "platform/types.h"

// Reads column col (from 1) of every data line into each array whose address is
// non-null (32-bit integers, floats, doubles), resized here (typed allocators) to
// the number of data lines plus one spare; the caller frees them. *sz_ulpt receives
// the number of values read. msg_stat 0 silences all but the allocation messages.
// FALSE when the file is no regular file or cannot be opened, an array cannot be
// made, or the file was written to or cut while it was read (a warning names it).
BOOL ManAsciiFileRead(const TCHAR *flnm, short col, LONG **io_lptpt, float **io_fptpt, double **io_dptpt,
                      ULONG *sz_ulpt, BOOL msg_stat);

// Writes the pairs (column x_col, column y_col) of in_flnm, sorted by the first, to
// out_flnm ("%-22.8f %.8f\n" per pair, a value those decimals do not hold in
// the exponent form that reads back the same), replacing it. Both columns come from one
// pass over the file: a data line lacking either value gives no pair. FALSE after a
// message when a read, an allocation or the output file fails; the output is then
// left as it was.
BOOL ManAsciiFileSort(const TCHAR *in_flnm, const TCHAR *out_flnm, short x_col, short y_col);

// For tests: when set, called with the name once the data lines of a table are
// counted and before their values are read, so that a test can change the file
// between the two.
extern void (*ManAsciiFileReadHook)(const TCHAR *flnm);
