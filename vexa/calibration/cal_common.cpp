// Shared helpers of the calibration units.
#include "vexa/calibration/cal_common.h"

#include <cstdarg>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/display/views.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"

namespace {

constexpr size_t kLineLen = 500;
constexpr size_t kTextLen = 4096;

// Passes the formatted text through TStrVPrintf and ignores its result, so each caller's buffer
// length (500 for CalMsg, 4096 for the others) is the only limit on the text.
void Format(TCHAR *buf, size_t n, const TCHAR *fmt, va_list ap) {
  TStrVPrintf(buf, n, fmt, ap);
}

} // namespace

void CalMsg(const TCHAR *fmt, ...) {
  TCHAR line[kLineLen];
  va_list ap;
  va_start(ap, fmt);
  Format(line, kLineLen, fmt, ap);
  va_end(ap);
  DspMsgPostLine(line);
}

int CalAskYesNoCancel(const TCHAR *fmt, ...) {
  TCHAR text[kTextLen];
  va_list ap;
  va_start(ap, fmt);
  Format(text, kTextLen, fmt, ap);
  va_end(ap);
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}

// A stat failure gives 0 points. A trailing partial float is dropped, so a 10-byte file counts 2
// points. A count above 0xFFFFFFFF is held at 0xFFFFFFFF.
ULONG CalFilePoints(const TCHAR *flnm) {
  ULONGLONG bytes = 0;
  if (!StatFile9564(flnm, &bytes)) return 0;
  return bytes / 4 > 0xFFFFFFFFULL ? 0xFFFFFFFFUL : (ULONG)(bytes / 4);
}

BOOL CalNameJoin(TCHAR *dst, const TCHAR *base, const TCHAR *suffix, const TCHAR *what) {
  TCHAR joined[CAL_FLNM];
  // Formatting goes into a local buffer first, so dst may be base itself and stays unchanged when
  // the name does not fit.
  if (!TStrPrintf(joined, CAL_FLNM, L"%ls%ls", base, suffix)) {
    ShellMessage(L"Warning", L"%ls\n\nFILE NAME [%ls%ls] LONGER THAN [%d] CHARACTERS\n\nABORTING", what, base, suffix,
                 CAL_FLNM - 1);
    return FALSE;
  }
  TStrCopy(dst, CAL_FLNM, joined);
  return TRUE;
}

void CalTrace(short area, const TCHAR *fmt, ...) {
  // Unlike CalTraceCmd, this also needs an open debug log.
  if (Debug.Local != area || Debug.fp == nullptr) return;
  TCHAR line[kTextLen];
  va_list ap;
  va_start(ap, fmt);
  Format(line, kTextLen, fmt, ap);
  va_end(ap);
  DebugWrite(line);
}

void CalTraceCmd(short area, const TCHAR *cmd, const TCHAR *fmt, ...) {
  if (Debug.Local != area) return;
  TCHAR line[kTextLen];
  va_list ap;
  va_start(ap, fmt);
  Format(line, kTextLen, fmt, ap);
  va_end(ap);
  DebugMsgBox(cmd, 0, line);
}

BOOL CalSeekPoint(int fd, long long point) {
  // Points are 4-byte floats, so point 1000 is byte 4000. A negative point is refused, and the
  // seek counts only when it lands exactly on that offset.
  if (point < 0) return FALSE;
  return _lseeki64(fd, point * 4, SEEK_SET) == point * 4;
}

size_t CalReadFloats(CheckedInput *in, float *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    // Asks for at most 2^28 floats at a time so the count fits a LONG. A short or failed read ends
    // the loop, and a negative result adds nothing.
    const LONG ask = n - got > (1u << 28) ? (LONG)(1u << 28) : (LONG)(n - got);
    const LONG r = in->Read(buf + got, ask);
    if (r > 0) got += (size_t)r;
    if (r < ask) break;
  }
  return got;
}

BOOL CalText::Open(const TCHAR *name) {
  absent_ = false;
  if (in_.Open(name)) return TRUE;
  PLATFORMINPUT info;
  PlatformInputProbe(name, &info);
  // Only a missing file or a dangling link counts as absent.
  absent_ = info.kind == PLATFORM_INPUT_MISSING || info.kind == PLATFORM_INPUT_DANGLING;
  return FALSE;
}

int CalText::ReadLine(TCHAR *line, int size) {
  if (size <= 0 || !in_.ReadLine(&line_)) return -1;
  // Copies at most size-1 characters and terminates them. With a 4096 buffer, a longer line keeps
  // its first 4095 characters and the rest of that line is lost.
  const size_t n = line_.size() < (size_t)size - 1 ? line_.size() : (size_t)size - 1;
  wmemcpy(line, line_.data(), n);
  line[n] = 0;
  return (int)n;
}
