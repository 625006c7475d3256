// Wide text helpers shared by every unit: bounded copies into fixed-size text
// members, and the UTF-8 form of wide text for file names and log lines.
#pragma once

#include <cstdarg>

#include <cstdio>
#include <string>

#include "platform/types.h"

// Copies src into dst of dst_sz characters. When src does not fit, dst is left
// unchanged and FALSE is returned; a null src counts as "".
BOOL TStrCopy(TCHAR *dst, size_t dst_sz, const TCHAR *src);

// The same for a fixed-size member: TStrSet(Dsp.TFlnm[0], name).
template <size_t N>
inline BOOL TStrSet(TCHAR (&dst)[N], const TCHAR *src) {
  return TStrCopy(dst, N, src);
}

// Like TStrCopy, but a text that does not fit is refused with the Warning
// "<what>\n\nTEXT [<start of src>...] IS LONGER THAN [<n>] CHARACTERS\n\nNOT TAKEN"
// (owner the main window), for texts that come from files or the user.
BOOL TStrCopyMsg(TCHAR *dst, size_t dst_sz, const TCHAR *src, const TCHAR *what);

template <size_t N>
inline BOOL TStrSetMsg(TCHAR (&dst)[N], const TCHAR *src, const TCHAR *what) {
  return TStrCopyMsg(dst, N, src, what);
}

// Copies src into dst, cutting it to dst_sz - 1 characters when it is longer.
void TStrCopyCut(TCHAR *dst, size_t dst_sz, const TCHAR *src);

// Appends src to the text in dst when the whole of it fits; FALSE (dst
// unchanged) otherwise.
BOOL TStrAppend(TCHAR *dst, size_t dst_sz, const TCHAR *src);

// Formats into dst like swprintf; FALSE when the result did not fit (dst then
// holds the cut text, always ended).
BOOL TStrPrintf(TCHAR *dst, size_t dst_sz, const TCHAR *fmt, ...);
// The same over a va_list. Every wide text formatted into a buffer goes
// through these two: the C library's swprintf leaves a buffer that the text
// overflows unended (a number printed wider than the buffer, say a double of
// 1e300 with "%lf"), and the next reader of the buffer reads past its end.
BOOL TStrVPrintf(TCHAR *dst, size_t dst_sz, const TCHAR *fmt, va_list ap);

// UTF-8 form of wide text, and back (invalid sequences become U+FFFD).
std::string WideToUtf8(const TCHAR *src);
std::wstring Utf8ToWide(const std::string &src);

// Formats like fwprintf and writes the text to fp as UTF-8, two numbers kept
// apart as the line printer keeps them (line_print.h); FALSE when the format
// or the write failed.
BOOL TStrFilePrintf(FILE *fp, const TCHAR *fmt, ...);
