// What the FTMW and waveform conversions share: opening the input file and
// asking before an existing output is replaced.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/instruments/sensor_files.h"

// Opens the input path for binary reading; FALSE (null) after the Warning
// "FAILED TO OPEN BINARY FILE [<path>] FOR READING".
FILE *ConvertOpenInput(const TCHAR *path);
// Length of an open file in bytes.
unsigned long long ConvertFileBytes(FILE *fp);

// Opens the conversion's output Cnv.FTMW_BinOut_TFlnm: asks before an
// existing output (and, with ascii_too, an existing text table
// Cnv.FTMW_AsciiOut_TFlnm) is replaced and creates it through a temporary
// file. FALSE, with the input closed, after the Info box `aborted_text` when
// the user declines, or after the Warning when it cannot be created.
BOOL ConvertCreateOutput(SENSOROUT *out, FILE *in, BOOL ascii_too, const TCHAR *aborted_text);
