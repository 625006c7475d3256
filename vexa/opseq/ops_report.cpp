// Message boxes, status texts, message-window lines and repaints of the file
// operations, routed to the receivers the program installs.
#include "vexa/opseq/ops_report.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/threads.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

std::atomic<OpsRepaintHandler> g_repaint{nullptr};

// Texts of the file operations are at most a few names long.
constexpr size_t kTextLen = 4096;

void Format(TCHAR *buf, const TCHAR *fmt, va_list ap) {
  TStrVPrintf(buf, kTextLen, fmt, ap);
}

} // namespace

OpsRepaintHandler OpsSetRepaintHandler(OpsRepaintHandler handler) { return g_repaint.exchange(handler); }

int OpsAskYesNoCancel(const TCHAR *fmt, ...) {
  TCHAR text[kTextLen];
  va_list ap;
  va_start(ap, fmt);
  Format(text, fmt, ap);
  va_end(ap);
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION);
}

void OpsMsgWindow(const TCHAR *fmt, ...) {
  // Pool workers report too: the line goes through the message window's lock.
  TCHAR line[sizeof Dsp.MsgPostKill_DspStr / sizeof(TCHAR)];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(line, sizeof line / sizeof(TCHAR), fmt, ap);
  va_end(ap);
  DspMsgPostLine(line);
}

void OpsRepaint(const TCHAR *caller) {
  OpsRepaintHandler handler = g_repaint.load();
  if (handler) handler(caller);
}
