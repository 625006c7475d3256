// The rotor input file as qor reads and writes it: the shared reader and
// writer of the rotor programs in their console form.
#pragma once

#include <string>

#include "platform/types.h"

// Reads the file named by Qor.Input_TFlnm into Qor (console messages).
BOOL QorReadRunInput(void);
// Writes the next input file (current layout, version Qor.VersionOut_TStr, the
// constants as they stand now, base name Qor.Base_TFlnm) to `path`.
BOOL QorWriteNextInput(const std::string &path);
