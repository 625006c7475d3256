// What the FTMW and waveform conversions share: opening the input file and
// asking before an existing output is replaced.
#pragma once

#include <cstdio>

#include "platform/types.h"

// Opens the input path for binary reading; FALSE (null) after the Warning
// "FAILED TO OPEN BINARY FILE [<path>] FOR READING".
FILE *ConvertOpenInput(const TCHAR *path);
// Length of an open file in bytes.
unsigned long long ConvertFileBytes(FILE *fp);
// TRUE when `name` does not exist or the user agrees to replace it
// ("OVERWRITE EXISTING FILE [<name>]?").
BOOL ConvertMayReplace(const TCHAR *name);
