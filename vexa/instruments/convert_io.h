// What the FTMW and waveform conversions share: opening the input file,
// asking before an existing output is replaced, and the check that the input
// stood while it was read before the output is put in place.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/instruments/sensor_files.h"
#include "vexa/numerics/checked_input.h"

// Opens the input path as a checked input with a stream to read it by
// (in->Stream()); FALSE after the Warning "FAILED TO OPEN BINARY FILE
// [<path>] FOR READING" with the cause.
BOOL ConvertOpenInput(CheckedInput *in, const TCHAR *path);

// Opens the conversion's output Cnv.FTMW_BinOut_TFlnm: asks before an
// existing output (and, with ascii_too, an existing text table
// Cnv.FTMW_AsciiOut_TFlnm) is replaced and creates it through a temporary
// file. FALSE, with the input closed, after the Info box `aborted_text` when
// the user declines, or after the Warning when it cannot be created.
BOOL ConvertCreateOutput(SENSOROUT *out, CheckedInput *in, BOOL ascii_too, const TCHAR *aborted_text);

// TRUE while what was read of the input may stand in the output: it was not
// cut, grown or rewritten since its open and no read ended before its length.
// Else FALSE after the Warning that names the input and the cause and says
// that the output was not replaced.
BOOL ConvertInputStands(const CheckedInput &in);
