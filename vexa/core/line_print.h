// The line printer of every text file the programs write: printf, except
// that two numbers never touch (FileColumnsPrintf, for the fixed columns of
// files written for another program, is printf exactly).
//
// A column keeps the printf form its writer gives it ("%15.6lf", "%12.6e");
// a value wider than the form's width is written whole, as printf writes it.
// Where the output of a conversion would directly follow the output of
// another one (nothing of the format's own text between them) and the
// earlier ends in a digit or '.' while the new one starts with a digit, a
// sign or '.', one blank goes between: "%15.3f%15.3f" of 1e12 and 2 gives
// "1000000000000.000          2.000", not "...000.000" run into the next.
// The format's own text never makes a blank ("%d.%02d" stays "3.07"), nor
// does the output of one conversion that starts with a blank or follows a
// letter.
//
// At the start of a call the earlier output is what the stream (or the
// line) already holds: a matrix row written a number per call ("%6.2lf" in a
// loop) and a line that starts with a text read from another file
// ("%s%17.4f") come out separated the same way. A fresh stream holds
// nothing. The stream's last byte is read from its buffer while the buffer
// holds it; after a flush, from a per-thread record of the last call that
// wrote to the stream.
//
// Cost: less than printf's. Each format is taken apart once per thread (the
// last 16 formats are kept, found by address and checked against their
// text). Integers (%d %i %u of every length), finite doubles (%f %F %e %E
// %g %G) with the flags '-' '+' ' ' '0', widths and precisions (also from
// '*'), and in narrow formats %c and %s, are formatted here with
// std::to_chars, whose text for a precision is printf's in the C locale,
// into a buffer of the call, which goes to the stream with one fwrite. No
// number is read back. The C library writes the rest a conversion at a
// time: the '#' and grouping flags, long double, %a %o %x %p, values that
// are not finite, numbers while the locale's decimal point is not '.', %lc
// and %ls, and the characters and texts of wide formats (not hot: the wide
// writers write short texts). A positional format ("%1$d") goes whole to
// vfprintf. qor's line table of 330,322 lines: vfprintf 3,709 million
// instructions, this printer 1,768 million (16 December 2026).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// fprintf into fp, numbers kept apart; the count written or a negative
// value on a fault, as fprintf.
int FilePrintf(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int VFilePrintf(FILE *fp, const char *fmt, va_list ap);

// printf's text exactly, numbers that touch included, for the lines of a file
// written for another program that reads fixed columns: Pickett's line files,
// whose quantum numbers are 3-character fields side by side ("  0177" holds 0
// and 177), where a blank between two fields would move every later one. The
// check of the formats (scripts/check-formats.sh) lets only the writers it
// lists as such call it.
int FileColumnsPrintf(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The same appended to a line built in pieces: the line's last character is
// the earlier output of the first conversion. FALSE on a fault of the
// format (the line then unchanged).
bool LinePrintf(std::string *line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
bool VLinePrintf(std::string *line, const char *fmt, va_list ap);

// The wide forms (the format and its "%ls" as fwprintf takes them), for the
// writers of wide texts: the text goes to the stream as UTF-8
// (TStrFilePrintf in text.h writes through VFileWPrintf).
int VFileWPrintf(FILE *fp, const wchar_t *fmt, va_list ap);
bool LineWPrintf(std::wstring *line, const wchar_t *fmt, ...);
bool VLineWPrintf(std::wstring *line, const wchar_t *fmt, va_list ap);
