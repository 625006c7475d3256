// Formatted message boxes and status texts for every unit.
#include "vexa/core/report.h"

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

const size_t kTextLen = 4096;

// A text cut by the buffer is shown cut rather than not at all.
void Format(TCHAR *buf, size_t n, const TCHAR *fmt, va_list ap) {
  TStrVPrintf(buf, n, fmt, ap);
}

int Show(const TCHAR *caption, UINT modality, const TCHAR *fmt, va_list ap) {
  TCHAR text[kTextLen];
  Format(text, kTextLen, fmt, ap);
  return MessageBox(Win.Parent_Hwnd, text, caption, MessageBoxTypeForCaption(caption) | modality);
}

} // namespace

int ShellMessage(const TCHAR *caption, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int answer = Show(caption, MB_SYSTEMMODAL, fmt, ap);
  va_end(ap);
  return answer;
}

int ShellMessageAppl(const TCHAR *caption, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int answer = Show(caption, MB_APPLMODAL, fmt, ap);
  va_end(ap);
  return answer;
}

void ShellStatus(short part, const TCHAR *fmt, ...) {
  TCHAR text[1024];
  va_list ap;
  va_start(ap, fmt);
  Format(text, sizeof text / sizeof text[0], fmt, ap);
  va_end(ap);
  ShellStatusText(part, text);
}
