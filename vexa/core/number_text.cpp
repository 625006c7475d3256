// The column formatter of the files the programs read back (number_text.h).
#include "vexa/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The longest shortest exponent text of a double ("-2.2250738585072014e-308").
constexpr size_t kNumLongestExponent = 24;

// One floating conversion of printf.
struct NumForm {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  int prec = 6;
  char conv = 'e';
  bool ok = false;
};

NumForm NumParseForm(const char *form) {
  NumForm f;
  const char *p = form ? form : "";
  if (*p != '%') return f;
  for (++p;; ++p) {
    if (*p == '-') f.left = true;
    else if (*p == '+') f.plus = true;
    else if (*p == ' ') f.space = true;
    else if (*p == '0') f.zero = true;
    else if (*p != '#') break;
  }
  f.width = 0;
  while (*p >= '0' && *p <= '9' && f.width < 1000) f.width = f.width * 10 + (*p++ - '0');
  if (*p == '.') {
    f.prec = 0;
    for (++p; *p >= '0' && *p <= '9' && f.prec < 1000; ++p) f.prec = f.prec * 10 + (*p - '0');
  }
  while (*p == 'l' || *p == 'L') ++p;
  if (*p == 0 || std::strchr("fFeEgG", *p) == nullptr || p[1] != 0) return f;
  f.conv = *p;
  f.ok = f.prec <= 400;
  return f;
}

bool NumUpper(const NumForm &f) { return f.conv == 'F' || f.conv == 'E' || f.conv == 'G'; }

void NumToUpper(std::string *s) {
  for (char &c : *s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
}

// The sign printf puts before a number that has none of its own.
std::string NumSigned(std::string s, const NumForm &f) {
  if (!s.empty() && s[0] != '-') {
    if (f.plus) s.insert(s.begin(), '+');
    else if (f.space) s.insert(s.begin(), ' ');
  }
  return s;
}

// What printf writes for v with the form, width aside.
std::string NumPrintfText(double v, const NumForm &f) {
  if (!std::isfinite(v)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%f", v);
    std::string s = buf;
    if (NumUpper(f)) NumToUpper(&s);
    return NumSigned(s, f);
  }
  const std::chars_format cf = (f.conv == 'f' || f.conv == 'F')   ? std::chars_format::fixed
                               : (f.conv == 'e' || f.conv == 'E') ? std::chars_format::scientific
                                                                  : std::chars_format::general;
  char buf[1200];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, cf, f.prec);
  if (r.ec != std::errc()) return std::string();
  std::string s(buf, r.ptr);
  if (NumUpper(f)) NumToUpper(&s);
  return NumSigned(s, f);
}

// The shortest exponent text of v that reads back as v in its own type.
template <typename T>
std::string NumShortest(T v) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  if (NumTextReadsBack(s, v)) return s;
  // A float whose shortest text would round to a neighbour through a double
  // (a text close to the middle between two floats): the double's own.
  const std::to_chars_result d = std::to_chars(buf, buf + sizeof buf, (double)v, std::chars_format::scientific);
  return std::string(buf, d.ptr);
}

// The text padded to the width of the form (zeros only for a fixed text of a
// form that asks for them). A text that fills or passes the width gets one
// blank on the side the form pads when `apart` asks for it.
std::string NumPadded(std::string s, const NumForm &f, bool exponent, bool apart) {
  const size_t w = (size_t)f.width;
  if (s.size() < w) {
    const size_t n = w - s.size();
    if (f.left) {
      s.append(n, ' ');
    } else if (f.zero && !exponent) {
      const size_t at = (!s.empty() && (s[0] == '-' || s[0] == '+' || s[0] == ' ')) ? 1 : 0;
      s.insert(at, n, '0');
    } else {
      s.insert(0, n, ' ');
    }
  } else if (apart && w > 0) {
    if (f.left) s.push_back(' ');
    else s.insert(s.begin(), ' ');
  }
  return s;
}

// abut: the column is followed (or, right-aligned, preceded) by another
// without a blank between.
template <typename T>
std::string NumFormat(const char *form, T v, bool abut) {
  const NumForm f = NumParseForm(form);
  if (!f.ok) return NumShortest(v);
  const std::string text = NumPrintfText((double)v, f);
  if (!std::isfinite(v)) return NumPadded(text, f, false, abut);
  if (!text.empty() && text.size() <= std::max((size_t)f.width, kNumLongestExponent) && NumTextReadsBack(text, v))
    return NumPadded(text, f, false, abut);
  std::string e = NumShortest(v);
  if (NumUpper(f)) NumToUpper(&e);
  return NumPadded(NumSigned(e, f), f, true, true);
}

std::wstring NumWide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

// The number of a text: leading blanks and one "+" passed over; false when
// anything but the number follows.
bool NumParse(const std::string &text, double *d) {
  const char *b = text.c_str(), *e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  if (b < e && *b == '+') ++b;
  const std::from_chars_result r = std::from_chars(b, e, *d);
  return r.ec == std::errc() && r.ptr == e;
}
bool NumParse(const std::string &text, float *f) {
  const char *b = text.c_str(), *e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  if (b < e && *b == '+') ++b;
  const std::from_chars_result r = std::from_chars(b, e, *f);
  return r.ec == std::errc() && r.ptr == e;
}

}  // namespace

bool NumTextReadsBack(const std::string &text, double v) {
  double d = 0.0;
  return NumParse(text, &d) && d == v;
}

bool NumTextReadsBack(const std::string &text, float v) {
  double d = 0.0;
  float f = 0.0f;
  return NumParse(text, &d) && (float)d == v && NumParse(text, &f) && f == v;
}

std::string NumText(const char *form, double v) { return NumFormat(form, v, false); }
std::string NumText(const char *form, float v) { return NumFormat(form, v, false); }
std::wstring NumTextW(const char *form, double v) { return NumWide(NumFormat(form, v, false)); }
std::wstring NumTextW(const char *form, float v) { return NumWide(NumFormat(form, v, false)); }
std::string NumTextAbut(const char *form, double v) { return NumFormat(form, v, true); }
std::string NumTextAbut(const char *form, float v) { return NumFormat(form, v, true); }
std::wstring NumTextAbutW(const char *form, double v) { return NumWide(NumFormat(form, v, true)); }
std::wstring NumTextAbutW(const char *form, float v) { return NumWide(NumFormat(form, v, true)); }
