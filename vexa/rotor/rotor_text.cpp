// Text helpers of the rotor parameter files: UTF-8 conversion, bounded copies
// into fixed members, tokens and locale-independent numbers.
#include "vexa/rotor/rotor_text.h"
#include "platform/file.h"

#include <cmath>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <locale.h>

#include "platform/msgbox.h"
#include "vexa/records/win.h"

std::string RotorUtf8(const wchar_t *text) {
  return text ? PlatformToUtf8(text) : std::string();
}

std::wstring RotorWide(const std::string &s) {
  return PlatformFromUtf8(s);
}

BOOL RotorSetText(wchar_t *dst, size_t n, const std::string &text) {
  std::wstring w = RotorWide(text);
  if (w.size() + 1 > n) return FALSE;
  wmemcpy(dst, w.c_str(), w.size() + 1);
  return TRUE;
}

BOOL RotorSetText(char *dst, size_t n, const std::string &text) {
  if (text.size() + 1 > n) return FALSE;
  memcpy(dst, text.c_str(), text.size() + 1);
  return TRUE;
}

FILE *RotorFOpen(const wchar_t *name, const char *mode) {
  return fopen(RotorUtf8(name).c_str(), mode);
}

FILE *RotorFOpen(const char *name, const char *mode) { return fopen(name, mode); }

bool QorReadLine(FILE *fp, std::string &line, size_t max) {
  line.clear();
  int c;
  bool any = false;
  while ((c = fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < max) line += (char)c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

std::vector<std::string> RotorTokens(const std::string &line) {
  std::vector<std::string> out;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r' ||
                     line[i] == '\v' || line[i] == '\f'))
      ++i;
    size_t b = i;
    while (i < n && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r' ||
                      line[i] == '\v' || line[i] == '\f'))
      ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

BOOL RotorParseDouble(const std::string &tok, double *val) {
  const char *b = tok.c_str(), *e = b + tok.size();
  if (b < e && *b == '+') ++b;
  if (b == e) return FALSE;
  double v = 0.0;
  auto res = std::from_chars(b, e, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Denormal or huge values: take what strtod of the C locale gives.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    if (c == (locale_t)0) return FALSE;
    v = strtod_l(b, nullptr, c);
    freelocale(c);
  } else if (res.ec != std::errc() || res.ptr != e) {
    return FALSE;
  }
  // NaN, infinity and values too large for a double are refused.
  if (!std::isfinite(v)) return FALSE;
  *val = v;
  return TRUE;
}

BOOL RotorParseLong(const std::string &tok, long long *val) {
  const char *b = tok.c_str(), *e = b + tok.size();
  if (b < e && *b == '+') ++b;
  if (b == e) return FALSE;
  long long v = 0;
  auto res = std::from_chars(b, e, v);
  if (res.ec != std::errc() || res.ptr != e) return FALSE;
  *val = v;
  return TRUE;
}

std::string RotorFormat(const char *fmt, ...) {
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
  locale_t old = uselocale(c);
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize((size_t)n + 1);
    vsnprintf(&out[0], (size_t)n + 1, fmt, ap2);
    out.resize((size_t)n);
  }
  va_end(ap2);
  uselocale(old);
  freelocale(c);
  return out;
}

int RotorMessage(const char *caption, const std::string &text_utf8) {
  std::wstring cap = RotorWide(caption);
  std::wstring txt = RotorWide(text_utf8);
  return MessageBox(Win.Parent_Hwnd, txt.c_str(), cap.c_str(), MessageBoxTypeForCaption(cap.c_str()) | MB_SYSTEMMODAL);
}

int RotorAsk3(const std::string &text_utf8) {
  std::wstring txt = RotorWide(text_utf8);
  return MessageBox(Win.Parent_Hwnd, txt.c_str(), L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}
