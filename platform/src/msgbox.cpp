// Message boxes through an installable handler; the default prints to the console.
#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int ConsoleMessageBox(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
  std::fwprintf(stderr, L"%ls: %ls\n", caption ? caption : L"", text ? text : L"");
  std::fflush(stderr);
  switch (type & MB_BUTTONMASK) {
  case MB_YESNO: return IDNO;
  case MB_YESNOCANCEL: return IDCANCEL;
  case MB_OKCANCEL: return IDCANCEL;
  default: return IDOK;
  }
}

std::atomic<MessageBoxHandler> g_handler{ConsoleMessageBox};

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.exchange(handler ? handler : ConsoleMessageBox);
}

int MessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  return g_handler.load()(owner, text, caption, type);
}

UINT MessageBoxTypeForCaption(const TCHAR *caption) {
  const std::wstring c = caption ? caption : L"";
  if (c == L"Warning" || c == L"Corrupted Line") return MB_OK | MB_ICONWARNING;
  if (c == L"Error") return MB_OK | MB_ICONERROR;
  if (c == L"Question") return MB_YESNO | MB_ICONQUESTION;
  return MB_OK | MB_ICONINFORMATION;
}
