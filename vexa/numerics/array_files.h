// Headerless array files: a bare run of little-endian numbers, element i at
// byte i x size. Element types: 0 32-bit signed integer, 1 32-bit float (every
// channel file), 2 64-bit float. The element count is the file length divided
// by the element size; trailing bytes that make no whole element are ignored.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "vexa/core/typed_arrays.h"

#define ARRAY_FILE_LONG 0
#define ARRAY_FILE_FLOAT 1
#define ARRAY_FILE_DOUBLE 2

// Reads elements [lolim_lval, hilim_lval) of file flnm, holding elements of type
// cnv_cmd, into every output array whose pointer-to-pointer is non-null,
// converting on the way. hilim_lval 0 means up to the end of the file; a range
// end beyond the file is reset to it with a warning. Each given array is
// resized to exactly the number of values read, which goes to *sz_ulpt (on
// entry the count the caller expects: a larger one is reported). msg_stat 0
// suppresses only the message for a file that cannot be opened. FALSE when the
// file cannot be opened, is empty, the range starts beyond its end, the read
// ends before the range found at the open (a file cut while it was read: a
// warning names it and how far the read came; no zeros stand in for the
// missing values) or an array cannot be made (the caller's arrays are then as
// they were).
BOOL ManBinFileRead(const TCHAR *flnm, LONG **io_lptpt, float **io_fptpt, double **io_dptpt, short cnv_cmd,
                    ULONG lolim_lval, ULONG hilim_lval, ULONG *sz_ulpt, BOOL msg_stat);

// ManBinFileRead of a float file (ARRAY_FILE_FLOAT) into the kept array buf of
// the caller's workspace instead of a fresh one: the same range rules, the
// same messages and the same values, *data pointing at them (buf's block).
// A repeated read of files no longer than before touches no fresh memory.
// FALSE in the same cases (*data then not set; buf's contents undefined).
BOOL ManBinFileReadKept(const TCHAR *flnm, WorkArray<float> *buf, float **data, ULONG lolim_lval, ULONG hilim_lval,
                        ULONG *sz_ulpt, BOOL msg_stat);

// For tests: when set, called with the name once the range of a read is
// settled and before its values are read, so that a test can cut the file
// between the two.
extern void (*ManBinFileReadHook)(const TCHAR *flnm);

// Writes elements [lo, hi) of the first non-null array (io_lpt, io_fpt, io_dpt)
// as elements of type cnv_cmd, replacing the file (append_stat 0) or appending
// to it (1; a missing file is created). msg_stat 1 asks before an existing file
// is changed; NO returns TRUE and leaves it alone. Everything is checked and
// converted before the file is touched, and a replaced file is written under a
// temporary name in the same folder and renamed over the old one, so a failing
// write leaves the old file as it was. FALSE on refusal or failure.
BOOL ManBinFileWrite(const TCHAR *flnm, const LONG *io_lpt, const float *io_fpt, const double *io_dpt,
                     short cnv_cmd, LONG lo, LONG hi, BOOL append_stat, BOOL msg_stat);

// ManBinFileWrite with its conversion buffer in the caller's kept block
// instead of a fresh one; the same file, questions and messages.
BOOL ManBinFileWriteWith(const TCHAR *flnm, const LONG *io_lpt, const float *io_fpt, const double *io_dpt,
                         short cnv_cmd, LONG lo, LONG hi, BOOL append_stat, BOOL msg_stat, WorkBlock *work);

// Reverses the byte order of the size bytes at object, in place.
void SwapBytes(void *object, size_t size);
