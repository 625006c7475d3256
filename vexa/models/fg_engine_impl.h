// Internal to the exciton engine: what differs between vexa's record (wide
// text, message boxes, debug log) and nembo's (8-bit text, console, listing).
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/models/fg_engine.h"
#include "vexa/records/debug.h"

template <class R>
constexpr bool FgConsole() {
  return std::is_same_v<R, FGCDEF>;
}

inline std::string FgNarrow(const TCHAR *text) { return WideToUtf8(text); }
inline std::string FgNarrow(const char *text) { return text; }

// The file a name stands for (see FgConsolePath).
inline std::string FgPath(const std::string &name) { return FgConsolePath ? FgConsolePath(name) : name; }
inline FILE *FgOpen(const std::string &name, const char *mode) {
  return _wfopen(Utf8ToWide(FgPath(name)).c_str(), Utf8ToWide(mode).c_str());
}
inline void FgRemove(const std::string &name) {
  std::string path = FgPath(name);
  if (path == name) {
    _wremove(Utf8ToWide(name).c_str());
  } else if (FILE *fp = _wfopen(Utf8ToWide(path).c_str(), L"w")) {
    fclose(fp);
  }
}
// Closes a console output stream; a write that failed goes into
// FgConsoleWriteFailure (the first one). FALSE when one did. A file of the
// menu, which grows in place under its own name as keys print to it, is on
// the disk with its name once closed; a temporary of the batch run's set is
// synced by the set's commit.
inline BOOL FgCloseOutput(FILE *fp, const std::string &name) {
  // The error of the write that failed, when nothing has overwritten it.
  const int earlier = errno;
  int err = fflush(fp) != 0 ? errno : 0;
  bool bad = ferror(fp) != 0;
  const bool in_place = FgPath(name) == name;
  if (!bad && err == 0 && in_place && !PlatformSyncWritten(fileno(fp))) err = errno, bad = true;
  if (fclose(fp) != 0 && err == 0) err = errno, bad = true;
  if (!bad && err == 0 && in_place && !PlatformSyncFolderOf(Utf8ToWide(name).c_str())) err = errno, bad = true;
  if (!bad && err == 0) return TRUE;
  if (err == 0) err = earlier;
  if (FgConsoleWriteFailure.empty())
    FgConsoleWriteFailure = "FAILED TO WRITE FILE [" + name + "]: " + strerror(err ? err : EIO);
  return FALSE;
}
inline BOOL FgExists(const std::string &name) { return PlatformFileExists(Utf8ToWide(FgPath(name)).c_str()); }

// The listing's name: base name + ".out".
template <class R>
std::string FgListingName(const R *fg) {
  return FgNarrow(fg->Base_TFlnm) + ".out";
}

// "ENTER name()" / "EXIT name()": vexa's go into the debug log while the area
// is 136; nembo's into the open listing while the listing switch is on.
template <class R>
void FgTrace(const R *fg, const char *name, BOOL exit) {
  if constexpr (FgConsole<R>()) {
    if (fg->Err_Stat[0] && fg->O_Fp) fprintf(fg->O_Fp, "%s %s()\n", exit ? "EXIT" : "ENTER", name);
  } else {
    (void)fg;
    if (Debug.Local == DEBUG_AREA_FG)
      DebugWrite(Utf8ToWide(std::string(exit ? "EXIT " : "ENTER ") + name + "()\n").c_str());
  }
}

// Detail lines (switch Err_Stat[1]) into the open listing.
template <class R>
void FgDetail(const R *fg, const char *fmt, ...) {
  if (!fg->Err_Stat[1] || fg->O_Fp == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  VFilePrintf(fg->O_Fp, fmt, ap);
  va_end(ap);
}

// printf into a string, two numbers kept apart as in the listing.
inline std::string FgFmt(const char *fmt, ...) {
  std::string out;
  va_list ap;
  va_start(ap, fmt);
  VLinePrintf(&out, fmt, ap);
  va_end(ap);
  return out;
}

// A failure: vexa shows vexa_text in a "Warning" box, nembo prints
// console_text.
template <class R>
void FgFail(const std::string &vexa_text, const std::string &console_text) {
  if constexpr (FgConsole<R>()) {
    fputs(console_text.c_str(), stdout);
    fflush(stdout);
  } else {
    ShellMessage(L"Warning", L"%ls", Utf8ToWide(vexa_text).c_str());
  }
}
