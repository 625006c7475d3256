// Descriptors of headerless float channel files: opening, size in points,
// seeking to a point, and whole reads and writes that go on after an
// interrupted system call. The file operations, the range statistics and the
// automatic scaling stream channel files through them in blocks.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Points per work block: files are streamed in blocks of this many values.
#define OSI_BLK_PTS 65536

// Opens for reading; the descriptor, or -1.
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
// Frees the cached pages of the existing file flnm that a result is about to
// replace, so that the system gives those pages, already in use, to the result
// being written instead of fresh ones (which on a virtual machine may cost a
// fault to the host each). Only a file whose pages are all written back is
// released: the system would first write a dirty file out (the output of the
// step before, say) and keep its pages under writeback, which costs far more
// than fresh pages, while the rename of the result over it drops them
// unwritten. Nothing happens where the system cannot tell (no cachestat call),
// when the file cannot be opened or is not a regular file. The file itself is
// untouched.
void OsiReleaseCache(const TCHAR *flnm);
