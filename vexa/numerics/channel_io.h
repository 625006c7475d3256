// Descriptors of headerless float channel files: opening, size in points,
// seeking to a point, and whole reads and writes that go on after an
// interrupted system call. The file operations, the range statistics and the
// automatic scaling stream channel files through them in blocks.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Points per work block: files are streamed in blocks of this many values.
#define OSI_BLK_PTS 65536

// Opens a regular file for reading, without waiting (PlatformOpenInput: a
// FIFO, device or folder is refused); the descriptor, or -1.
int OsiOpenRead(const TCHAR *flnm);
// Creates (or empties) for writing; the descriptor, or -1.
int OsiCreateWrite(const TCHAR *flnm);
// Opens an existing file for appending; the descriptor, or -1.
int OsiOpenAppend(const TCHAR *flnm);
// TRUE when both names lead to the same existing file, however they are written.
BOOL OsiSameFile(const TCHAR *a, const TCHAR *b);
// Points (4-byte values) in the open file.
LONG OsiFdPts(int fd);
BOOL OsiSeekPts(int fd, int64_t pt);
// Reads up to n floats; returns the number of whole floats read (0 at the end or on a failure).
LONG OsiReadPts(int fd, float *buf, LONG n);
// Reads up to n bytes; returns the count read.
int64_t OsiReadBytes(int fd, void *buf, int64_t n);
// Writes n floats to the descriptor; FALSE on a failed or short write.
BOOL OsiWriteFd(int fd, const float *buf, LONG n);
