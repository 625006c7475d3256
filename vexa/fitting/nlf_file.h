// The fit parameter file ".NLF" (default "NLLsf.NLF"): the Voigt fit state of
// one simulation set as text, its lines with their five fit parameters, flags
// and deviations, the fit interval and sequence size, and the global
// parameters.
#pragma once

#include "platform/types.h"

// io_str "OUTPUT" writes the file log_flnm (in the current folder) for set
// sim_set; "INPUT" reads it, after asking whether to take the header and
// global parameters only or also to rebuild the set's lines from the file. The
// file is read whole and checked before anything of the set changes: a file
// that is short or malformed changes nothing. Any other io_str does nothing.
// FALSE after a refusal or failure (with its message), TRUE otherwise, also
// when the user declines to overwrite the set's lines.
BOOL VoigtIOLogFile(TCHAR *io_str, TCHAR *log_flnm, short sim_set);
