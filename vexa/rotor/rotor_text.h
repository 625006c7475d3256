// Text helpers of the rotor parameter files: one code path serves the wide
// texts of vexa's records and the 8-bit texts of the console programs'
// records. Files hold 8-bit text; wide texts go to disk as UTF-8 and come
// back from it (bytes that are not UTF-8 are taken as Latin-1). Numbers are
// parsed and printed in the "C" convention ('.' decimal point) whatever the
// process locale.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

// Wide text to UTF-8 and back.
std::string RotorUtf8(const wchar_t *text);
inline std::string RotorUtf8(const char *text) { return std::string(text ? text : ""); }
std::wstring RotorWide(const std::string &utf8);

// Copies `text` into a fixed member of N characters. FALSE (member unchanged)
// when the text does not fit with its terminating zero.
BOOL RotorSetText(wchar_t *dst, size_t n, const std::string &text);
BOOL RotorSetText(char *dst, size_t n, const std::string &text);
template <class C, size_t N>
BOOL RotorSetText(C (&dst)[N], const std::string &text) { return RotorSetText(dst, N, text); }

// Equality of a member text with an 8-bit literal.
inline bool RotorTextIs(const wchar_t *a, const char *b) { return RotorUtf8(a) == b; }
inline bool RotorTextIs(const char *a, const char *b) { return std::string(a) == b; }

// Puts the file at its start, past a UTF-8 byte-order mark that some editors
// write before the first line: the mark is no part of the file's text, for
// every program that reads the file.
inline void QorRewind(FILE *fp) {
  rewind(fp);
  unsigned char b[3];
  if (fread(b, 1, 3, fp) != 3 || b[0] != 0xEF || b[1] != 0xBB || b[2] != 0xBF) rewind(fp);
}

// Reads one line of at most `max` characters (the rest of a longer line is
// passed over; line end dropped, "\r\n" too). False at end of file before any
// character.
bool QorReadLine(FILE *fp, std::string &line, size_t max = 498);

// Splits a line into its white-space separated tokens.
std::vector<std::string> RotorTokens(const std::string &line);

// The one number reader of the parameter files and the console programs'
// inputs: a whole token is a number only when it is written in decimal, as
// the writers write it: an optional sign ("+" or "-", one of them), digits
// with an optional decimal point (a real), an optional exponent ("e" or "E",
// an optional sign, digits). Hexadecimal ("0x5", "0x1p12"), a second sign
// ("+-1"), a comma, a trailing letter and NaN or infinity are refused, never
// read as something else; so is a real that is not zero as written but
// would become 0 (below the smallest double, "1e-400") or one beyond the
// largest double. A whole number is read in base 10 (a leading zero is no
// octal mark) and must fit 64 bits; "1.0" and "1e3" are no whole numbers.
enum RotorNumberFault {
  ROTOR_NUMBER_OK = 0,
  ROTOR_NUMBER_NONE,       // no decimal number as a whole token
  ROTOR_NUMBER_NOT_FINITE, // NaN or infinity
  ROTOR_NUMBER_TOO_LARGE,  // beyond the largest double, or a whole number beyond 64 bits
  ROTOR_NUMBER_TOO_SMALL,  // not zero as written, but below the smallest double
  ROTOR_NUMBER_NOT_WHOLE,  // a real number where a whole number is due
};
RotorNumberFault RotorNumberReal(const std::string &tok, double *val);
RotorNumberFault RotorNumberWhole(const std::string &tok, long long *val);
// Why a token was refused, in the console programs' voice (upper case, to
// follow the token: "[1e-400] IS NOT 0 BUT BELOW THE SMALLEST DOUBLE ...").
const char *RotorNumberFaultText(RotorNumberFault fault);

// The same as TRUE (taken) or FALSE (refused, *val unchanged).
BOOL RotorParseDouble(const std::string &tok, double *val);
BOOL RotorParseLong(const std::string &tok, long long *val);

// printf into a std::string in the "C" numeric convention.
std::string RotorFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Shows a message with the given caption ("Warning", "Question", ...) through
// MessageBox, owned by the main window (Win.Parent_Hwnd); returns the answer.
int RotorMessage(const char *caption, const std::string &text_utf8);

// Asks a Yes/No/Cancel question (caption "Question"); returns the answer.
int RotorAsk3(const std::string &text_utf8);
