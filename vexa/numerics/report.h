// Reporting of the numerical library: message boxes, status-bar texts and trace
// lines, all through the shell's Qt-free services. Boxes go through MessageBox,
// owned by the main window when there is one (Win.Parent_Hwnd): vexa shows them,
// the console programs print them, tests answer them. Status texts go to the main
// status bar when a GUI installed its hook; trace lines go to the debug log while
// it is open and the routine's area is selected.
#pragma once

#include "platform/types.h"
#include "vexa/core/report.h"

// TRUE while the debug area `area` is selected (Debug.Local).
BOOL NumTraceOn(int area);
// Writes a formatted text to the debug log as it stands.
void NumTrace(const TCHAR *fmt, ...);

// Traces entry (on construction) and exit (on destruction) of a routine in the
// debug log while function tracing is on (Debug.Func_Stat).
class NumFuncTrace {
 public:
  NumFuncTrace(short level, const TCHAR *name);
  ~NumFuncTrace();

 private:
  short level_;
  const TCHAR *name_;
};
