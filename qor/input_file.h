// The rotor input file as qor reads and writes it: the shared reader and
// writer of the rotor programs in their console form.
#pragma once

#include <string>

#include "platform/types.h"

// Checks the rotor input file `flnm` before it is read: a file that exists
// must be a regular file (never a FIFO or a device, which would block or
// never end). FALSE after a console message naming the file; a missing file
// is left to the reader's message. (A UTF-8 byte-order mark at its start is
// passed over by the reader.)
BOOL QorCheckInputFile(const char *flnm);
// Reads the file named by Qor.Input_TFlnm into Qor (console messages; a
// value that is no number of its type or lies outside the range qor
// computes with is named by its line, its place in the row and the caption
// of its row).
BOOL QorReadRunInput(void);
// The next input file (current layout, version Qor.VersionOut_TStr, the
// constants as they stand now, base name Qor.Base_TFlnm).
std::string QorNextInputText(void);
// Writes the next input file to `path` (replaced only when whole).
BOOL QorWriteNextInput(const std::string &path);
