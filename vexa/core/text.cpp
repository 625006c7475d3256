// Wide text helpers: bounded copies and UTF-8 conversion.
#include "vexa/core/text.h"

#include "platform/file.h"

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/core/line_print.h"
#include "vexa/records/win.h"

// Copies the whole text or nothing: a null src copies an empty text, and a text of dst_sz
// characters or more leaves dst unchanged and returns FALSE. wmemmove lets src overlap dst.
BOOL TStrCopy(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  if (src == nullptr) src = L"";
  size_t n = wcslen(src);
  if (n >= dst_sz) return FALSE;
  wmemmove(dst, src, n + 1);
  return TRUE;
}

// On refusal, dst is unchanged and a warning names what, the first 40 characters of src and the
// limit dst_sz - 1 (an 80-character buffer shows 79).
BOOL TStrCopyMsg(TCHAR *dst, size_t dst_sz, const TCHAR *src, const TCHAR *what) {
  if (TStrCopy(dst, dst_sz, src)) return TRUE;
  TCHAR start[41];
  TStrCopyCut(start, 41, src);
  TCHAR text[400];
  TStrPrintf(text, 400, L"%ls\n\nTEXT [%ls...] IS LONGER THAN [%d] CHARACTERS\n\nNOT TAKEN", what ? what : L"",
             start, (int)(dst_sz > 0 ? dst_sz - 1 : 0));
  MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  return FALSE;
}

// Keeps at most dst_sz - 1 characters and always ends dst; dst_sz 41 keeps 40.
void TStrCopyCut(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return;
  if (src == nullptr) src = L"";
  size_t n = wcslen(src);
  if (n >= dst_sz) n = dst_sz - 1;
  wmemmove(dst, src, n);
  dst[n] = 0;
}

BOOL TStrAppend(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  if (src == nullptr) return TRUE;
  // wcsnlen bounds the scan, so a dst with no end within dst_sz is refused rather than read past.
  size_t have = wcsnlen(dst, dst_sz);
  if (have >= dst_sz) return FALSE;
  size_t n = wcslen(src);
  // The append is whole or not at all; on FALSE, dst keeps its earlier text.
  if (have + n >= dst_sz) return FALSE;
  wmemcpy(dst + have, src, n + 1);
  return TRUE;
}

BOOL TStrVPrintf(TCHAR *dst, size_t dst_sz, const TCHAR *fmt, va_list ap) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  int r = vswprintf(dst, dst_sz, fmt, ap);
  if (r < 0) {
    // vswprintf reports a cut text as an error and may leave the buffer
    // unended; keep what fits, ended.
    dst[dst_sz - 1] = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL TStrPrintf(TCHAR *dst, size_t dst_sz, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const BOOL ok = TStrVPrintf(dst, dst_sz, fmt, ap);
  va_end(ap);
  return ok;
}

std::string WideToUtf8(const TCHAR *src) {
  return src ? PlatformToUtf8(src) : std::string();
}

std::wstring Utf8ToWide(const std::string &src) {
  return PlatformFromUtf8(src);
}

// TRUE unless VFileWPrintf reports a fault.
BOOL TStrFilePrintf(FILE *fp, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = VFileWPrintf(fp, fmt, ap);
  va_end(ap);
  return n >= 0;
}
