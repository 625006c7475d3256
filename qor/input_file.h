// The rotor input file as qor reads and writes it: the shared reader and
// writer of the rotor programs in their console form.
#pragma once

#include <string>

#include "platform/types.h"

// Reads the file named by Qor.Input_TFlnm into Qor (console messages; a
// refused value is named by its line, its place in the row and the caption
// of its row).
BOOL QorReadRunInput(void);
// The next input file (current layout, version Qor.VersionOut_TStr, the
// constants as they stand now, base name Qor.Base_TFlnm).
std::string QorNextInputText(void);
// Writes the next input file to `path` (replaced only when whole).
BOOL QorWriteNextInput(const std::string &path);
