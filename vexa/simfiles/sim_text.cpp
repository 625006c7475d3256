// Text helpers of the simulation files: UTF-8 conversion, wide file names,
// message boxes owned by the main window and status-bar texts.
#include "vexa/simfiles/sim_text.h"
#include "platform/file.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cwchar>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

// A null source gives an empty string. wcsnlen stops at max_chars, so a source with no NUL inside
// that span is read only that far.
std::string SimWideToUtf8(const TCHAR *src, size_t max_chars) {
  if (!src) return std::string();
  return PlatformToUtf8(std::wstring(src, wcsnlen(src, max_chars)));
}

// A null source converts as empty. The result is cut to dst_n - 1 characters, e.g. 250 characters
// into a 200-wide dst keep 199.
void SimUtf8ToWide(const char *src, TCHAR *dst, size_t dst_n) {
  if (!dst || dst_n == 0) return;
  std::wstring w = PlatformFromUtf8(src ? src : "");
  size_t n = w.size() < dst_n - 1 ? w.size() : dst_n - 1;
  wmemcpy(dst, w.data(), n);
  dst[n] = 0;
}

// Copying stops at the source's NUL or after dst_n - 1 characters; a null source leaves dst empty.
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
  // Example: n = 200 and 210 UTF-8 bytes whose byte 199 continues a character: len steps back to
  // that character's first byte, and every byte after it is zero.
  for (size_t i = 0; i < n; i++) dst[i] = i < len ? s[i] : 0;
}

// Only a regular file gives TRUE; a folder or a name stat cannot resolve gives FALSE.
BOOL SimFileExists(const TCHAR *name) {
  struct stat st;
  std::string n = SimWideToUtf8(name, 4096);
  return stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Any separator rejects the name. "." and ".." fail through only_dots, while "a.b" passes.
BOOL SimBareName(const TCHAR *name) {
  if (!name || !name[0]) return FALSE;
  BOOL only_dots = TRUE;
  for (size_t i = 0; name[i]; i++) {
    if (name[i] == L'/' || name[i] == L'\\' || name[i] == L':') return FALSE;
    if (name[i] != L'.') only_dots = FALSE;
  }
  return !only_dots;
}

const TCHAR *SimLbl(short sim_set) { return Sim.Chn_Lbl_TList[sim_set]; }
const TCHAR *SimName(short sim_set) { return Sim.Dsp_TFlnm[sim_set]; }

int SimAskYesNoCancel(const TCHAR *fmt, ...) {
  TCHAR text[2048];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, sizeof text / sizeof text[0], fmt, ap);
  va_end(ap);
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}
