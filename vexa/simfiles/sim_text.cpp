// Text helpers of the simulation files: UTF-8 conversion, wide file names,
// message boxes owned by the main window and status-bar texts.
#include "vexa/simfiles/sim_text.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/shell/gui_hooks.h"
#include "vexa/shell/records/sim.h"
#include "vexa/shell/records/win.h"

std::string SimWideToUtf8(const TCHAR *src, size_t max_chars) {
  std::string out;
  if (!src) return out;
  for (size_t i = 0; src[i] && i < max_chars; i++) {
    uint32_t c = (uint32_t)src[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = '?';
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

void SimUtf8ToWide(const char *src, TCHAR *dst, size_t dst_n) {
  if (!dst || dst_n == 0) return;
  size_t o = 0;
  const unsigned char *s = (const unsigned char *)(src ? src : "");
  while (*s && o + 1 < dst_n) {
    uint32_t c = *s++;
    int more = 0;
    if (c >= 0xF0 && c < 0xF8) { c &= 0x07; more = 3; }
    else if (c >= 0xE0) { c &= 0x0F; more = 2; }
    else if (c >= 0xC0) { c &= 0x1F; more = 1; }
    else if (c >= 0x80) { c = '?'; }
    for (; more > 0; more--) {
      if ((*s & 0xC0) != 0x80) { c = '?'; break; }
      c = (c << 6) | (*s++ & 0x3F);
    }
    dst[o++] = (TCHAR)c;
  }
  dst[o] = 0;
}

void SimCopyText(TCHAR *dst, size_t dst_n, const TCHAR *src) {
  if (!dst || dst_n == 0) return;
  size_t i = 0;
  for (; src && src[i] && i + 1 < dst_n; i++) dst[i] = src[i];
  dst[i] = 0;
}

void SimWideToField(const TCHAR *src, char *dst, size_t n) {
  std::string s = SimWideToUtf8(src, 499);
  size_t len = s.size() < n - 1 ? s.size() : n - 1;
  // Do not cut a multi-byte character in half.
  while (len > 0 && len < s.size() && ((unsigned char)s[len] & 0xC0) == 0x80) len--;
  for (size_t i = 0; i < n; i++) dst[i] = i < len ? s[i] : 0;
}

FILE *SimFileOpen(const TCHAR *name, const char *mode) {
  std::string n = SimWideToUtf8(name, 4096);
  return std::fopen(n.c_str(), mode);
}

BOOL SimFileExists(const TCHAR *name) {
  struct stat st;
  std::string n = SimWideToUtf8(name, 4096);
  return stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

BOOL SimBareName(const TCHAR *name) {
  if (!name || !name[0]) return FALSE;
  BOOL only_dots = TRUE;
  for (size_t i = 0; name[i]; i++) {
    if (name[i] == L'/' || name[i] == L'\\' || name[i] == L':') return FALSE;
    if (name[i] != L'.') only_dots = FALSE;
  }
  return !only_dots;
}

int SimMessage(const TCHAR *caption, const TCHAR *fmt, ...) {
  TCHAR text[4096];
  va_list ap;
  va_start(ap, fmt);
  if (vswprintf(text, sizeof text / sizeof text[0], fmt, ap) < 0) text[sizeof text / sizeof text[0] - 1] = 0;
  va_end(ap);
  UINT type = MessageBoxTypeForCaption(caption) | MB_SYSTEMMODAL;
  return MessageBox(Win.Parent_Hwnd, text, caption, type);
}

void SimStatus(short part, const TCHAR *fmt, ...) {
  TCHAR text[1024];
  va_list ap;
  va_start(ap, fmt);
  if (vswprintf(text, sizeof text / sizeof text[0], fmt, ap) < 0) text[sizeof text / sizeof text[0] - 1] = 0;
  va_end(ap);
  ShellStatusText(part, text);
}

const TCHAR *SimLbl(short sim_set) { return Sim.Chn_Lbl_TList[sim_set]; }
const TCHAR *SimName(short sim_set) { return Sim.Dsp_TFlnm[sim_set]; }
