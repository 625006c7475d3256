// The token reader of every parameter text file. A commented text file is
// read as a stream of white-space separated values: a token that begins with
// "#" drops itself and the rest of its line; the caller asks for the next n
// values and receives them joined by single blanks, then scans that line.
// Line breaks, indentation and comment lines carry no meaning. CRLF and LF
// line ends read alike.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

// Capacity of the line buffers of all callers, terminating zero included.
// A token holds at most INLINE_SIZE - 1 characters; the joined result too.
#define INLINE_SIZE 500

// Reads into `line` (8-bit, as on disk):
//   arg_no > 0   the next arg_no tokens that are not comments, joined by one blank;
//   arg_no == 0  the next token that is not a comment followed by the rest of its
//                line exactly as read, leading blanks and line end included
//                ("\r\n" becomes "\n");
//   arg_no < 0   first the rest of the current line is dropped, then as for -arg_no.
// At end of file it returns what it has (possibly nothing) and sets *eof_stat
// (when given) to TRUE. Text beyond the capacity is dropped, never written past
// the buffer: the over-long rest of a token or of a line is read and discarded,
// so the stream stays aligned on the next value.
void InLineUtf8(FILE *fp, std::string &line, short arg_no, BOOL *eof_stat);

// Wide form used by vexa: `line` holds INLINE_SIZE characters; returns `line`.
TCHAR *InLine(FILE *fp, TCHAR *line, short arg_no);

// 8-bit form for the console programs: `line` holds INLINE_SIZE characters;
// returns `line`; *eof_stat (when given) tells that the file ended early.
char *InLineA(FILE *fp, char *line, short arg_no, BOOL *eof_stat = nullptr);
