// Number conversions of the text line lists: one number that fills a field
// or a word apart from blanks around it. Reals take Fortran's forms too
// (".0693", "-.002700", "1.234E-20"). Every conversion is rounded once from
// the decimal text, as the C library's would be. The common short forms are
// converted here, inline, because a large list has millions of fields; the
// rest goes to the library (line_numbers.cpp).
#pragma once

#include <cstdint>
#include <string_view>

// TRUE when c is a blank (space, tab, line end, vertical tab, form feed).
inline bool SimIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

namespace simnum {

extern const double kPow10[23];
extern const float kPow10f[11];
// Mantissas that a double (a float) holds exactly.
const uint64_t kExactDouble = 1ull << 53, kExactFloat = 1ull << 24;

// A number as sign, decimal mantissa and power of ten.
struct Decimal {
  bool neg;
  uint64_t mant;
  int pow10;
};

// Reads [p, e) as blanks, sign, digits with at most one dot, an optional
// exponent, blanks. FALSE when it is not such a number or has more than 19
// digits.
inline bool Scan(const char *p, const char *e, Decimal *d) {
  while (p < e && SimIsBlank(*p)) p++;
  d->neg = false;
  if (p < e && (*p == '+' || *p == '-')) d->neg = *p++ == '-';
  uint64_t mant = 0;
  int ndig = 0, frac = 0;
  for (; p < e && (unsigned)(unsigned char)*p - '0' < 10; p++, ndig++) mant = mant * 10 + (unsigned)(*p - '0');
  if (p < e && *p == '.') {
    const char *first = ++p;
    for (; p < e && (unsigned)(unsigned char)*p - '0' < 10; p++) mant = mant * 10 + (unsigned)(*p - '0');
    frac = (int)(p - first);
    ndig += frac;
  }
  if (ndig == 0 || ndig > 19) return false;
  int exp = 0;
  if (p < e && (*p == 'E' || *p == 'e')) {
    p++;
    bool eneg = false;
    if (p < e && (*p == '+' || *p == '-')) eneg = *p++ == '-';
    const char *first = p;
    for (; p < e && *p >= '0' && *p <= '9'; p++)
      if ((exp = exp * 10 + (*p - '0')) > 9999) return false;
    if (p == first) return false;
    if (eneg) exp = -exp;
  }
  while (p < e && SimIsBlank(*p)) p++;
  d->mant = mant;
  d->pow10 = exp - frac;
  return p == e;
}

// The library conversions, for what the inline paths do not take.
bool ToDoubleLibrary(std::string_view s, double *v);
bool ToFloatLibrary(std::string_view s, const Decimal *scanned, float *v);

} // namespace simnum

// An integer of optional sign and at most 18 digits.
inline bool SimParseLong(std::string_view s, long long *v) {
  const char *p = s.data(), *e = p + s.size();
  while (p < e && SimIsBlank(*p)) p++;
  while (e > p && SimIsBlank(e[-1])) e--;
  bool neg = false;
  if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
  if (p == e || e - p > 18) return false;
  long long x = 0;
  for (; p < e; p++) {
    const unsigned c = (unsigned)(unsigned char)*p - '0';
    if (c >= 10) return false;
    x = x * 10 + c;
  }
  *v = neg ? -x : x;
  return true;
}

inline bool SimParseShort(std::string_view s, short *v) {
  long long x = 0;
  if (!SimParseLong(s, &x) || x < -32768 || x > 32767) return false;
  *v = (short)x;
  return true;
}

// A double: mantissas up to 2^53 and powers of ten up to 22 are the quotient or
// product of two exactly representable numbers, which IEEE arithmetic rounds
// correctly; the rest goes to the library. Not finite: FALSE.
inline bool SimParseReal(std::string_view s, double *v) {
  simnum::Decimal d;
  if (simnum::Scan(s.data(), s.data() + s.size(), &d) && d.mant <= simnum::kExactDouble && d.pow10 >= -22 && d.pow10 <= 22) {
    double x = d.pow10 < 0 ? (double)d.mant / simnum::kPow10[-d.pow10] : (double)d.mant * simnum::kPow10[d.pow10];
    *v = d.neg ? -x : x;
    return true;
  }
  return simnum::ToDoubleLibrary(s, v);
}

// A float: mantissas up to 2^24 and powers of ten up to 10 exactly as above;
// values below the float range become 0 or subnormal, values above it do
// not read.
inline bool SimParseFloat(std::string_view s, float *v) {
  simnum::Decimal d;
  const bool scanned = simnum::Scan(s.data(), s.data() + s.size(), &d);
  if (scanned && d.mant <= simnum::kExactFloat && d.pow10 >= -10 && d.pow10 <= 10) {
    float x = d.pow10 < 0 ? (float)d.mant / simnum::kPow10f[-d.pow10] : (float)d.mant * simnum::kPow10f[d.pow10];
    *v = d.neg ? -x : x;
    return true;
  }
  return simnum::ToFloatLibrary(s, scanned ? &d : nullptr, v);
}
