// The line printer (line_print.h).
#include "vexa/core/line_print.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <sys/types.h>

#include "vexa/core/text.h"

namespace {

bool EndsNumber(int c) { return (c >= '0' && c <= '9') || c == '.'; }
bool StartsNumber(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

// One conversion of a format: its flags, width and precision as written
// ('*' taken from the arguments), its length and its letter.
enum LenCode { kLenNone, kLenHH, kLenH, kLenL, kLenLL, kLenJ, kLenZ, kLenT, kLenBigL };

struct Spec {
  char flags[8] = {0};
  int nflags = 0;
  bool width_star = false, prec_star = false, has_prec = false;
  int width = -1, prec = -1;
  LenCode len = kLenNone;
  char conv = 0;
};

// Parses the conversion whose '%' is at p; the character past it, or null
// when the format is one this printer leaves whole to the C library (a
// positional argument "%1$d", a conversion cut off by the end).
template <typename Ch>
const Ch *ParseSpec(const Ch *p, Spec *s) {
  ++p;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'' || *p == 'I') {
    if (s->nflags < 7) s->flags[s->nflags++] = (char)*p;
    ++p;
  }
  if (*p == '*') {
    s->width_star = true;
    ++p;
    if (*p >= '0' && *p <= '9') return nullptr;
  } else if (*p >= '0' && *p <= '9') {
    s->width = 0;
    while (*p >= '0' && *p <= '9') s->width = s->width * 10 + (int)(*p++ - '0');
    if (*p == '$') return nullptr;
  }
  if (*p == '.') {
    s->has_prec = true;
    s->prec = 0;
    ++p;
    if (*p == '*') {
      s->prec_star = true;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') s->prec = s->prec * 10 + (int)(*p++ - '0');
    }
  }
  switch (*p) {
    case 'h':
      if (p[1] == 'h') s->len = kLenHH, p += 2;
      else s->len = kLenH, ++p;
      break;
    case 'l':
      if (p[1] == 'l') s->len = kLenLL, p += 2;
      else s->len = kLenL, ++p;
      break;
    case 'q': s->len = kLenLL, ++p; break;
    case 'j': s->len = kLenJ, ++p; break;
    case 'z':
    case 'Z': s->len = kLenZ, ++p; break;
    case 't': s->len = kLenT, ++p; break;
    case 'L': s->len = kLenBigL, ++p; break;
    default: break;
  }
  if (*p == 0) return nullptr;
  const Ch c = *p;
  if (!(c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c' || c == 's' ||
        c == 'p' || c == 'n' || c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' ||
        c == 'a' || c == 'A' || c == 'C' || c == 'S' || c == 'm'))
    return nullptr;
  s->conv = (char)c;
  return p + 1;
}

// What the format asks of the printer: whether two conversions meet, and
// whether it starts with one.
struct Shape {
  bool whole = false;     // left to the C library as it stands
  bool adjacent = false;  // a conversion directly follows another
  bool leading = false;   // the first output is a conversion's
};

template <typename Ch>
Shape ShapeOf(const Ch *fmt) {
  Shape sh;
  bool prev_conv = false, first = true;
  for (const Ch *p = fmt; *p;) {
    if (*p != '%') {
      prev_conv = false;
      first = false;
      ++p;
      continue;
    }
    if (p[1] == '%') {
      prev_conv = false;
      first = false;
      p += 2;
      continue;
    }
    Spec s;
    const Ch *e = ParseSpec(p, &s);
    if (e == nullptr) {
      sh.whole = true;
      return sh;
    }
    p = e;
    if (s.conv == 'n') continue;  // writes nothing
    if (first) sh.leading = true;
    if (prev_conv) sh.adjacent = true;
    prev_conv = true;
    first = false;
  }
  return sh;
}

// The text of one conversion, its '*' resolved.
template <typename Ch>
std::basic_string<Ch> SpecText(const Spec &s, int width, int prec) {
  std::string t = "%";
  t.append(s.flags, (size_t)s.nflags);
  if (width >= 0) t += std::to_string(width);
  if (s.has_prec) t += "." + std::to_string(prec < 0 ? 0 : prec);
  switch (s.len) {
    case kLenHH: t += "hh"; break;
    case kLenH: t += "h"; break;
    case kLenL: t += "l"; break;
    case kLenLL: t += "ll"; break;
    case kLenJ: t += "j"; break;
    case kLenZ: t += "z"; break;
    case kLenT: t += "t"; break;
    case kLenBigL: t += "L"; break;
    default: break;
  }
  t += s.conv;
  return std::basic_string<Ch>(t.begin(), t.end());
}

// Appends what the C library writes for one conversion of one argument.
template <typename... A>
bool Put(std::string *out, const std::string &spec, A... a) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, spec.c_str(), a...);
  if (n < 0) return false;
  if ((size_t)n < sizeof buf) {
    out->append(buf, (size_t)n);
    return true;
  }
  const size_t at = out->size();
  out->resize(at + (size_t)n + 1);
  std::snprintf(&(*out)[at], (size_t)n + 1, spec.c_str(), a...);
  out->resize(at + (size_t)n);
  return true;
}

template <typename... A>
bool Put(std::wstring *out, const std::wstring &spec, A... a) {
  // swprintf tells only that a text did not fit: the buffer grows until it
  // does (a text of a megabyte is a fault of the caller).
  wchar_t buf[256];
  int n = std::swprintf(buf, sizeof buf / sizeof buf[0], spec.c_str(), a...);
  if (n >= 0) {
    out->append(buf, (size_t)n);
    return true;
  }
  for (size_t cap = 1024; cap <= ((size_t)1 << 20); cap *= 4) {
    std::wstring big(cap, L'\0');
    n = std::swprintf(&big[0], cap, spec.c_str(), a...);
    if (n >= 0) {
      out->append(big.data(), (size_t)n);
      return true;
    }
  }
  return false;
}

// Appends one conversion, its arguments taken from ap. written: what the
// call has written so far, for "%n".
template <typename Ch>
bool PutOne(std::basic_string<Ch> *out, const Spec &s, va_list *ap, size_t written) {
  const int width = s.width_star ? va_arg(*ap, int) : s.width;
  const int prec = s.prec_star ? va_arg(*ap, int) : s.prec;
  const std::basic_string<Ch> spec = SpecText<Ch>(s, width, prec);
  switch (s.conv) {
    case 'd':
    case 'i':
      switch (s.len) {
        case kLenL: return Put(out, spec, va_arg(*ap, long));
        case kLenLL: return Put(out, spec, va_arg(*ap, long long));
        case kLenJ: return Put(out, spec, va_arg(*ap, intmax_t));
        case kLenZ: return Put(out, spec, va_arg(*ap, ssize_t));
        case kLenT: return Put(out, spec, va_arg(*ap, ptrdiff_t));
        default: return Put(out, spec, va_arg(*ap, int));
      }
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      switch (s.len) {
        case kLenL: return Put(out, spec, va_arg(*ap, unsigned long));
        case kLenLL: return Put(out, spec, va_arg(*ap, unsigned long long));
        case kLenJ: return Put(out, spec, va_arg(*ap, uintmax_t));
        case kLenZ: return Put(out, spec, va_arg(*ap, size_t));
        case kLenT: return Put(out, spec, va_arg(*ap, ptrdiff_t));
        default: return Put(out, spec, va_arg(*ap, unsigned));
      }
    case 'c':
      if (s.len == kLenL) return Put(out, spec, va_arg(*ap, wint_t));
      return Put(out, spec, va_arg(*ap, int));
    case 'C': return Put(out, spec, va_arg(*ap, wint_t));
    case 's':
      if (s.len == kLenL) return Put(out, spec, va_arg(*ap, const wchar_t *));
      return Put(out, spec, va_arg(*ap, const char *));
    case 'S': return Put(out, spec, va_arg(*ap, const wchar_t *));
    case 'p': return Put(out, spec, va_arg(*ap, void *));
    case 'm': return Put(out, spec);
    case 'n':
      switch (s.len) {
        case kLenHH: *va_arg(*ap, signed char *) = (signed char)written; break;
        case kLenH: *va_arg(*ap, short *) = (short)written; break;
        case kLenL: *va_arg(*ap, long *) = (long)written; break;
        case kLenLL: *va_arg(*ap, long long *) = (long long)written; break;
        case kLenJ: *va_arg(*ap, intmax_t *) = (intmax_t)written; break;
        case kLenZ: *va_arg(*ap, ssize_t *) = (ssize_t)written; break;
        case kLenT: *va_arg(*ap, ptrdiff_t *) = (ptrdiff_t)written; break;
        default: *va_arg(*ap, int *) = (int)written; break;
      }
      return true;
    default:  // the floating conversions
      if (s.len == kLenBigL) return Put(out, spec, va_arg(*ap, long double));
      return Put(out, spec, va_arg(*ap, double));
  }
}

// Appends the formatted text to out, a blank between two conversions whose
// outputs would touch. earlier: the character before the first output (the
// stream's or the line's last), or -1.
template <typename Ch>
bool Compose(std::basic_string<Ch> *out, const Ch *fmt, va_list ap_in, int earlier) {
  va_list ap;
  va_copy(ap, ap_in);
  const size_t base = out->size();
  int prev = earlier;
  bool ok = true;
  for (const Ch *p = fmt; *p && ok;) {
    if (*p != '%' || p[1] == '%') {
      const Ch *q = p;
      while (*q && !(*q == '%' && q[1] != '%')) {
        if (*q == '%') {
          out->push_back('%');
          q += 2;
        } else {
          out->push_back(*q++);
        }
      }
      prev = -1;
      p = q;
      continue;
    }
    Spec s;
    const Ch *e = ParseSpec(p, &s);
    if (e == nullptr) {
      ok = false;
      break;
    }
    const size_t at = out->size();
    ok = PutOne(out, s, &ap, at - base);
    if (ok && out->size() > at) {
      if (prev >= 0 && EndsNumber(prev) && StartsNumber((int)(*out)[at])) out->insert(out->begin() + (ptrdiff_t)at, (Ch)' ');
      prev = (int)out->back();
    }
    p = e;
  }
  va_end(ap);
  if (!ok) out->resize(base);
  return ok;
}

// The last byte of a stream: from its buffer while the buffer holds it,
// else from the per-thread record of the last call that wrote to it. A
// stream without a buffer yet is fresh (whatever a closed stream at the
// same address wrote).
// Where the C library's stream buffer is not seen, every call is formatted
// here, so that the record always holds the last byte.
#if defined(__GLIBC__)
constexpr bool kBufferSeen = true;
#else
constexpr bool kBufferSeen = false;
#endif

struct LastWrite {
  FILE *fp = nullptr;
  const void *buffer = nullptr;
  int byte = -1;
};
constexpr int kRecords = 8;
thread_local LastWrite tRecords[kRecords];
thread_local int tNext = 0;

const void *BufferOf(FILE *fp) {
#if defined(__GLIBC__)
  return fp->_IO_buf_base;
#else
  (void)fp;
  return nullptr;
#endif
}

int LastByte(FILE *fp) {
#if defined(__GLIBC__)
  if (fp->_IO_write_ptr > fp->_IO_write_base) return (unsigned char)fp->_IO_write_ptr[-1];
  if (fp->_IO_buf_base == nullptr) return -1;
#endif
  for (const LastWrite &r : tRecords)
    if (r.fp == fp && r.buffer == BufferOf(fp)) return r.byte;
  return -1;
}

// Notes the last byte written by a call (-1: not known).
void Remember(FILE *fp, int byte) {
  for (LastWrite &r : tRecords)
    if (r.fp == fp) {
      r.buffer = BufferOf(fp);
      r.byte = byte;
      return;
    }
  LastWrite &r = tRecords[tNext];
  tNext = (tNext + 1) % kRecords;
  r.fp = fp;
  r.buffer = BufferOf(fp);
  r.byte = byte;
}

// After a write of the C library's own: the stream's last byte, where its
// buffer shows it.
void RememberBuffer(FILE *fp) {
#if defined(__GLIBC__)
  if (fp->_IO_write_ptr > fp->_IO_write_base) {
    // Known from the buffer while it holds it; the record serves after a flush.
    Remember(fp, (unsigned char)fp->_IO_write_ptr[-1]);
    return;
  }
#endif
  Remember(fp, -1);
}

template <typename Ch>
int WriteOut(FILE *fp, const std::basic_string<Ch> &text);

template <>
int WriteOut(FILE *fp, const std::string &text) {
  if (text.empty()) return 0;
  return std::fwrite(text.data(), 1, text.size(), fp) == text.size() ? (int)text.size() : -1;
}

template <>
int WriteOut(FILE *fp, const std::wstring &text) {
  const std::string u = WideToUtf8(text.c_str());
  if (u.empty()) return 0;
  return std::fwrite(u.data(), 1, u.size(), fp) == u.size() ? (int)u.size() : -1;
}

}  // namespace

int VFilePrintf(FILE *fp, const char *fmt, va_list ap) {
  const Shape sh = ShapeOf(fmt);
  if (sh.whole) return std::vfprintf(fp, fmt, ap);
  flockfile(fp);
  const int earlier = sh.leading ? LastByte(fp) : -1;
  int n;
  if (kBufferSeen && !sh.adjacent && !(earlier >= 0 && EndsNumber(earlier))) {
    n = std::vfprintf(fp, fmt, ap);
    RememberBuffer(fp);
  } else {
    std::string text;
    if (!Compose(&text, fmt, ap, earlier)) {
      funlockfile(fp);
      return -1;
    }
    n = WriteOut(fp, text);
    Remember(fp, text.empty() ? earlier : (unsigned char)text.back());
  }
  funlockfile(fp);
  return n;
}

int FilePrintf(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = VFilePrintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

int VFileWPrintf(FILE *fp, const wchar_t *fmt, va_list ap) {
  flockfile(fp);
  std::wstring text;
  if (!Compose(&text, fmt, ap, LastByte(fp))) {
    funlockfile(fp);
    return -1;
  }
  const int n = WriteOut(fp, text);
  RememberBuffer(fp);
  funlockfile(fp);
  return n;
}

bool VLinePrintf(std::string *line, const char *fmt, va_list ap) {
  return Compose(line, fmt, ap, line->empty() ? -1 : (unsigned char)line->back());
}

bool LinePrintf(std::string *line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = VLinePrintf(line, fmt, ap);
  va_end(ap);
  return ok;
}

bool VLineWPrintf(std::wstring *line, const wchar_t *fmt, va_list ap) {
  return Compose(line, fmt, ap, line->empty() ? -1 : (int)line->back());
}

bool LineWPrintf(std::wstring *line, const wchar_t *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = VLineWPrintf(line, fmt, ap);
  va_end(ap);
  return ok;
}
