// Wide text helpers: bounded copies and UTF-8 conversion.
#include "vexa/shell/text.h"

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/shell/records/win.h"

// Copies all of src with its end or nothing. FALSE leaves dst as it was when dst is null, dst_sz
// is 0 or src needs dst_sz or more characters; a null src copies the empty text. wmemmove lets src
// and dst overlap.
BOOL TStrCopy(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  if (src == nullptr) src = L"";
  size_t n = wcslen(src);
  if (n >= dst_sz) return FALSE;
  wmemmove(dst, src, n + 1);
  return TRUE;
}

// On a refused copy, warns with `what`, the first 40 characters of src and the limit dst_sz - 1
// (for example 199 for 200), and dst keeps what it held.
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

// Keeps the first dst_sz - 1 characters and always ends dst: "ABCDEF" into 4 gives "ABC".
void TStrCopyCut(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return;
  if (src == nullptr) src = L"";
  size_t n = wcslen(src);
  if (n >= dst_sz) n = dst_sz - 1;
  wmemmove(dst, src, n);
  dst[n] = 0;
}

// Appends src whole or not at all. It is FALSE when dst has no end within dst_sz or the joined
// text would not fit; a null src is TRUE and changes nothing.
BOOL TStrAppend(TCHAR *dst, size_t dst_sz, const TCHAR *src) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  if (src == nullptr) return TRUE;
  size_t have = wcsnlen(dst, dst_sz);
  if (have >= dst_sz) return FALSE;
  size_t n = wcslen(src);
  if (have + n >= dst_sz) return FALSE;
  wmemcpy(dst + have, src, n + 1);
  return TRUE;
}

BOOL TStrPrintf(TCHAR *dst, size_t dst_sz, const TCHAR *fmt, ...) {
  if (dst == nullptr || dst_sz == 0) return FALSE;
  va_list ap;
  va_start(ap, fmt);
  int r = vswprintf(dst, dst_sz, fmt, ap);
  va_end(ap);
  if (r < 0) {
    // vswprintf reports a cut text as an error; keep what fits, ended.
    dst[dst_sz - 1] = 0;
    return FALSE;
  }
  return TRUE;
}

// Encodes each wchar_t on its own; surrogate values and values above 0x10FFFF become U+FFFD. For
// example, 0xE9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
std::string WideToUtf8(const TCHAR *src) {
  std::string out;
  if (src == nullptr) return out;
  for (; *src; src++) {
    uint32_t c = (uint32_t)*src;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3F));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring Utf8ToWide(const std::string &src) {
  std::wstring out;
  size_t i = 0, n = src.size();
  while (i < n) {
    unsigned char b = (unsigned char)src[i];
    uint32_t c;
    int more;
    if (b < 0x80) {
      c = b;
      more = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      more = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      more = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      more = 3;
    } else {
      out += (wchar_t)0xFFFD;
      i++;
      continue;
    }
    // A bad lead byte, or a sequence cut by a wrong byte or the end of src, gives one U+FFFD and
    // skips only its first byte, so the bytes after it are read again as leads.
    bool ok = true;
    for (int k = 1; k <= more; k++) {
      if (i + k >= n || ((unsigned char)src[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | ((unsigned char)src[i + k] & 0x3F);
    }
    if (!ok) {
      out += (wchar_t)0xFFFD;
      i++;
      continue;
    }
    out += (wchar_t)c;
    i += more + 1;
  }
  return out;
}
