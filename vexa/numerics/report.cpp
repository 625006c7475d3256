// Reporting of the numerical library over the shell's message, status-bar and
// debug-log services.
#include "vexa/numerics/report.h"

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

// This is an exact match, so only the single area held in Debug.Local traces.
BOOL NumTraceOn(int area) { return Debug.Local == area; }

void NumTrace(const TCHAR *fmt, ...)
{
  TCHAR text[1024];
  va_list ap;
  va_start(ap, fmt);
  // The size is given in characters, not bytes.
  TStrVPrintf(text, sizeof(text) / sizeof(text[0]), fmt, ap);
  va_end(ap);
  DebugWrite(text);
}

NumFuncTrace::NumFuncTrace(short level, const TCHAR *name) : level_(level), name_(name)
{
  // Flag 0 marks entry and 1 marks exit. Func_Stat is read at each end, so switching it in between
  // leaves an unpaired line.
  if (Debug.Func_Stat == 1) DebugPrint(level_, name_, 0);
}

NumFuncTrace::~NumFuncTrace()
{
  if (Debug.Func_Stat == 1) DebugPrint(level_, name_, 1);
}
