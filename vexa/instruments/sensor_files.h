// Sensor series and channel files of the instrument import: headerless
// little-endian arrays of 32-bit floats or 32-bit integer epoch seconds in
// the data folder (the current folder); sensor series are named in 8-bit text.
//
// A file created anew is written under a temporary name beside it and
// replaces the old file only when every write succeeded; an appended file
// that fails is cut back to its old length. So a failure never leaves a
// half-written series behind, and series that belong together (a lidar
// record's epoch seconds, signal and background) are kept or dropped
// together.
#pragma once

#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/types.h"
#include "vexa/numerics/checked_input.h"

struct SENSOROUT {
  PLATFORMREPLACE replace;  // a file created anew
  FILE *append_fp;          // an appended file
  long long append_len;     // its length before this run's writes
  BOOL ok;                  // every write so far succeeded
};

// Opens `name` (found without regard to case) for writing: created anew
// (append_stat FALSE), or for appending to the existing file (TRUE; a
// missing file is not created).
// FALSE when it cannot be opened; nothing is left behind then.
BOOL SensorOutOpen(SENSOROUT *out, const char *name, BOOL append_stat);
// Creates the file named exactly `target` anew (any folder), through a
// temporary file beside it.
BOOL SensorOutCreate(SENSOROUT *out, const TCHAR *target);
// Appends n values as little-endian int32 or float32; failures are kept in
// out->ok and make the close fail.
void SensorOutLongs(SENSOROUT *out, const LONG *v, size_t n);
void SensorOutFloats(SENSOROUT *out, const float *v, size_t n);
// Finishes the file: commits it when every write succeeded, else removes a
// new file or cuts an appended one back. TRUE when the file holds the writes.
BOOL SensorOutClose(SENSOROUT *out);

// Finishes outputs that form one series and must keep one length: first
// every write is checked and put on the disk; when any fails, none of the
// outputs keeps its writes (new files are removed, appended ones cut back).
// Then the new files take their names. TRUE when every output holds its
// writes; else *failed is the index of the output that failed.
BOOL SensorOutCloseAll(SENSOROUT *outs, int n, int *failed);

// Length of a file in bytes; FALSE when it does not exist.
BOOL SensorFileBytes(const char *name, unsigned long long *bytes);

// The name under which `name` exists in the current folder: itself when it
// exists, else the first entry of the folder that equals it without regard
// to the case of ASCII letters, else `name` unchanged. Series files are found
// as a file system that ignores case would find them.
std::string SensorFindNoCase(const char *name);

// Opens a sensor file for reading as a checked input, found without regard
// to case; FALSE when it is no regular file (in->OpenFault() says what).
BOOL SensorOpenRead(CheckedInput *in, const char *name);
