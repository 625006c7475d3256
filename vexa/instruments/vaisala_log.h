// Weather-station log extract: a text log of the Vaisala station turned into
// the plain table "_Vaisala.txt" of time, message code, temperature, relative
// humidity and pressure in hPa and Torr. Nothing in the program calls it yet.
#pragma once

#include "platform/types.h"

// Reads the log ascii_flnm (lines of at most 499 characters) and writes one
// table line per "0R2" message, unless a file named as the log with "Gage"
// appended exists. TRUE when it ran to its end (also with no line written),
// FALSE when a file could not be opened or the tables could not be made.
BOOL SimVaisalaExtract(TCHAR *ascii_flnm);
