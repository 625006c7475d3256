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

// Opens a file named by a wide or 8-bit text (UTF-8 on disk).
FILE *RotorFOpen(const wchar_t *name, const char *mode);
FILE *RotorFOpen(const char *name, const char *mode);

// Reads one line of at most `max` characters (the rest of a longer line is
// passed over; line end dropped, "\r\n" too). False at end of file before any
// character.
bool QorReadLine(FILE *fp, std::string &line, size_t max = 498);

// Splits a line into its white-space separated tokens.
std::vector<std::string> RotorTokens(const std::string &line);

// Whole-token number conversion in the "C" convention. FALSE when the token is
// not entirely a number of that kind, when an integer does not fit its type,
// or when a real is NaN, infinite or too large for a double.
BOOL RotorParseDouble(const std::string &tok, double *val);
BOOL RotorParseLong(const std::string &tok, long long *val);

// printf into a std::string in the "C" numeric convention.
std::string RotorFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Shows a message with the given caption ("Warning", "Question", ...) through
// MessageBox, owned by the main window (Win.Parent_Hwnd); returns the answer.
int RotorMessage(const char *caption, const std::string &text_utf8);

// Asks a Yes/No/Cancel question (caption "Question"); returns the answer.
int RotorAsk3(const std::string &text_utf8);
