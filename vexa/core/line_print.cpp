// The line printer (line_print.h).
#include "vexa/core/line_print.h"

#include <langinfo.h>
#include <sys/types.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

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
  bool minus = false, plus = false, space = false, zero = false;
  bool other = false;  // '#', '\'' or 'I': left to the C library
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
  for (;; ++p) {
    switch (*p) {
      case '-': s->minus = true; break;
      case '+': s->plus = true; break;
      case ' ': s->space = true; break;
      case '0': s->zero = true; break;
      case '#':
      case '\'':
      case 'I': s->other = true; break;
      default: goto flags_done;
    }
    if (s->nflags < 7) s->flags[s->nflags++] = (char)*p;
  }
flags_done:
  if (*p == '*') {
    s->width_star = true;
    ++p;
    if (*p >= '0' && *p <= '9') return nullptr;
  } else if (*p >= '0' && *p <= '9') {
    s->width = 0;
    while (*p >= '0' && *p <= '9') {
      if (s->width > 100000000) return nullptr;
      s->width = s->width * 10 + (int)(*p++ - '0');
    }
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
      while (*p >= '0' && *p <= '9') {
        if (s->prec > 100000000) return nullptr;
        s->prec = s->prec * 10 + (int)(*p++ - '0');
      }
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

// The text of one conversion for the C library, its '*' resolved (a
// negative precision is none) and its length as given.
template <typename Ch>
std::basic_string<Ch> SpecText(const Spec &s, int width, int prec, LenCode len) {
  std::string t = "%";
  t.append(s.flags, (size_t)s.nflags);
  if (width >= 0 || s.width_star) t += std::to_string(width);  // a negative '*' width reads as '-'
  if (s.has_prec && prec >= 0) t += "." + std::to_string(prec);
  switch (len) {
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

// The text of one call, built in place: a buffer on the stack that moves
// to the heap for a long text.
template <typename Ch>
class Writer {
 public:
  Writer() = default;
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;
  const Ch *data() const { return data_; }
  size_t size() const { return size_; }
  int Last() const { return size_ == 0 ? -1 : (int)(std::make_unsigned_t<Ch>)data_[size_ - 1]; }
  // Room for n more characters at the end; Advance(n) then keeps them.
  Ch *Room(size_t n) {
    if (cap_ - size_ < n) Grow(n);
    return data_ + size_;
  }
  void Advance(size_t n) { size_ += n; }
  void Append(const Ch *p, size_t n) {
    std::copy(p, p + n, Room(n));
    size_ += n;
  }
  void Fill(Ch c, size_t n) {
    std::fill_n(Room(n), n, c);
    size_ += n;
  }
  void Push(Ch c) { *Room(1) = c, ++size_; }
  // One blank before the character at `at`.
  void InsertBlank(size_t at) {
    Room(1);
    std::copy_backward(data_ + at, data_ + size_, data_ + size_ + 1);
    data_[at] = (Ch)' ';
    ++size_;
  }
  void Truncate(size_t n) { size_ = n < size_ ? n : size_; }

 private:
  void Grow(size_t n) {
    size_t cap = cap_ * 2;
    while (cap - size_ < n) cap *= 2;
    std::unique_ptr<Ch[]> bigger(new Ch[cap]);
    std::copy(data_, data_ + size_, bigger.get());
    heap_ = std::move(bigger);
    data_ = heap_.get();
    cap_ = cap;
  }
  Ch local_[512];
  std::unique_ptr<Ch[]> heap_;
  Ch *data_ = local_;
  size_t size_ = 0, cap_ = sizeof local_ / sizeof local_[0];
};

// Appends what the C library writes for one conversion of one argument.
template <typename... A>
bool Put(Writer<char> *out, const std::string &spec, A... a) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, spec.c_str(), a...);
  if (n < 0) return false;
  if ((size_t)n < sizeof buf) {
    out->Append(buf, (size_t)n);
    return true;
  }
  std::snprintf(out->Room((size_t)n + 1), (size_t)n + 1, spec.c_str(), a...);
  out->Advance((size_t)n);
  return true;
}

template <typename... A>
bool Put(Writer<wchar_t> *out, const std::wstring &spec, A... a) {
  // swprintf tells only that a text did not fit: the buffer grows until it
  // does (a text of a megabyte is a fault of the caller).
  wchar_t buf[256];
  int n = std::swprintf(buf, sizeof buf / sizeof buf[0], spec.c_str(), a...);
  if (n >= 0) {
    out->Append(buf, (size_t)n);
    return true;
  }
  for (size_t cap = 1024; cap <= ((size_t)1 << 20); cap *= 4) {
    n = std::swprintf(out->Room(cap), cap, spec.c_str(), a...);
    if (n >= 0) {
      out->Advance((size_t)n);
      return true;
    }
  }
  return false;
}

// ---- the conversions formatted here ----
//
// Integers (d, i, u) and finite doubles (f, F, e, E, g, G) with the flags
// '-', '+', ' ', '0', a width and a precision, and in narrow formats %c and
// %s, are formatted with std::to_chars, whose text for a given precision is
// printf's in the C locale (a correctly rounded decimal, ties to even).
// The rest goes to the C library a conversion at a time.

// A field: the body after its sign and leading zeros, blanks to the width
// before it (or after it, left-aligned).
template <typename Ch>
void PutField(Writer<Ch> *out, int width, bool left, char sign, size_t zeros, const char *body, size_t n) {
  const size_t len = (sign != 0 ? 1 : 0) + zeros + n;
  const size_t pad = width > 0 && (size_t)width > len ? (size_t)width - len : 0;
  Ch *w = out->Room(len + pad);
  if (!left) w = std::fill_n(w, pad, (Ch)' ');
  if (sign != 0) *w++ = (Ch)sign;
  w = std::fill_n(w, zeros, (Ch)'0');
  if constexpr (sizeof(Ch) == 1) {
    std::memcpy(w, body, n);
    w += n;
  } else {
    for (size_t i = 0; i < n; ++i) *w++ = (Ch)(unsigned char)body[i];
  }
  if (left) std::fill_n(w, pad, (Ch)' ');
  out->Advance(len + pad);
}

// prec: the minimum count of digits, or -1 for none given.
template <typename Ch>
void PutInteger(Writer<Ch> *out, const Spec &s, int width, bool left, int prec, bool negative,
                unsigned long long magnitude, bool is_signed) {
  char b[24];
  size_t n = (size_t)(std::to_chars(b, b + sizeof b, magnitude).ptr - b);
  if (prec == 0 && magnitude == 0) n = 0;  // "%.0d" of 0 writes no digit
  const char sign = negative ? '-' : !is_signed ? 0 : s.plus ? '+' : s.space ? ' ' : 0;
  size_t zeros = prec > 0 && (size_t)prec > n ? (size_t)prec - n : 0;
  if (s.zero && !left && prec < 0) {
    const size_t len = (sign != 0 ? 1 : 0) + n;
    if (width > 0 && (size_t)width > len) zeros = (size_t)width - len;
  }
  PutField(out, width, left, sign, zeros, b, n);
}

// Whether the decimal point of the numeric locale in force is '.', as
// to_chars writes it; known once per call (-1: not asked yet).
bool PointIsDot(int *known) {
  if (*known < 0) {
    const char *r = nl_langinfo(RADIXCHAR);
    *known = r != nullptr && r[0] == '.' && r[1] == 0 ? 1 : 0;
  }
  return *known == 1;
}

// FALSE where the C library writes the conversion instead: a value that is
// not finite (its spelling and padding are the C library's), a decimal
// point of another locale, a text longer than the buffer.
template <typename Ch>
bool PutFloating(Writer<Ch> *out, const Spec &s, int width, bool left, int prec, double v,
                 int *dot) {
  if (!std::isfinite(v) || !PointIsDot(dot)) return false;
  const std::chars_format form = s.conv == 'f' || s.conv == 'F'   ? std::chars_format::fixed
                                 : s.conv == 'e' || s.conv == 'E' ? std::chars_format::scientific
                                                                  : std::chars_format::general;
  char b[512];
  const std::to_chars_result r = std::to_chars(b, b + sizeof b, std::fabs(v), form, prec < 0 ? 6 : prec);
  if (r.ec != std::errc()) return false;
  const size_t n = (size_t)(r.ptr - b);
  if (s.conv == 'E' || s.conv == 'G')
    for (size_t i = 0; i < n; ++i)
      if (b[i] == 'e') b[i] = 'E';
  const char sign = std::signbit(v) ? '-' : s.plus ? '+' : s.space ? ' ' : 0;
  size_t zeros = 0;
  if (s.zero && !left) {
    const size_t len = (sign != 0 ? 1 : 0) + n;
    if (width > 0 && (size_t)width > len) zeros = (size_t)width - len;
  }
  PutField(out, width, left, sign, zeros, b, n);
  return true;
}

// Appends one conversion, its arguments taken from ap. written: what the
// call has written so far, for "%n"; dot: PointIsDot's record.
template <typename Ch>
bool PutOne(Writer<Ch> *out, const Spec &s, va_list *ap, size_t written, int *dot) {
  const int width = s.width_star ? va_arg(*ap, int) : s.width;  // -1: none given
  const int prec_given = s.prec_star ? va_arg(*ap, int) : s.prec;
  const int prec = s.has_prec && prec_given >= 0 ? prec_given : -1;
  // A negative '*' width is the '-' flag. Formatted here: no flag of the C
  // library's own, a width that has a magnitude.
  const bool negative_star = s.width_star && width < 0;
  const bool here = !s.other && width != INT_MIN;
  const bool left = s.minus || negative_star;
  const int field = negative_star && here ? -width : width;
  auto c_library = [&](LenCode len, auto... a) { return Put(out, SpecText<Ch>(s, width, prec, len), a...); };
  switch (s.conv) {
    case 'd':
    case 'i': {
      long long v;
      switch (s.len) {
        case kLenHH: v = (signed char)va_arg(*ap, int); break;
        case kLenH: v = (short)va_arg(*ap, int); break;
        case kLenL: v = va_arg(*ap, long); break;
        case kLenLL:
        case kLenBigL: v = va_arg(*ap, long long); break;
        case kLenJ: v = va_arg(*ap, intmax_t); break;
        case kLenZ: v = va_arg(*ap, ssize_t); break;
        case kLenT: v = va_arg(*ap, ptrdiff_t); break;
        default: v = va_arg(*ap, int); break;
      }
      if (!here) return c_library(kLenLL, v);
      const unsigned long long m = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
      PutInteger(out, s, field, left, prec, v < 0, m, true);
      return true;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      unsigned long long v;
      switch (s.len) {
        case kLenHH: v = (unsigned char)va_arg(*ap, unsigned); break;
        case kLenH: v = (unsigned short)va_arg(*ap, unsigned); break;
        case kLenL: v = va_arg(*ap, unsigned long); break;
        case kLenLL:
        case kLenBigL: v = va_arg(*ap, unsigned long long); break;
        case kLenJ: v = va_arg(*ap, uintmax_t); break;
        case kLenZ: v = va_arg(*ap, size_t); break;
        case kLenT: v = (size_t)va_arg(*ap, ptrdiff_t); break;
        default: v = va_arg(*ap, unsigned); break;
      }
      if (!here || s.conv != 'u') return c_library(kLenLL, v);
      PutInteger(out, s, field, left, prec, false, v, false);
      return true;
    }
    case 'c': {
      if (s.len == kLenL) return c_library(s.len, va_arg(*ap, wint_t));
      const int c = va_arg(*ap, int);
      if constexpr (sizeof(Ch) == 1) {
        if (here && !s.zero) {
          const char ch = (char)(unsigned char)c;
          PutField(out, field, left, 0, 0, &ch, 1);
          return true;
        }
      }
      return c_library(s.len, c);
    }
    case 'C': return c_library(s.len, va_arg(*ap, wint_t));
    case 's': {
      if (s.len == kLenL) return c_library(s.len, va_arg(*ap, const wchar_t *));
      const char *t = va_arg(*ap, const char *);
      if constexpr (sizeof(Ch) == 1) {
        if (here && !s.zero && t != nullptr) {
          PutField(out, field, left, 0, 0, t, prec >= 0 ? strnlen(t, (size_t)prec) : std::strlen(t));
          return true;
        }
      }
      return c_library(s.len, t);
    }
    case 'S': return c_library(s.len, va_arg(*ap, const wchar_t *));
    case 'p': return c_library(s.len, va_arg(*ap, void *));
    case 'm': return c_library(s.len);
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
    default: {  // the floating conversions
      if (s.len == kLenBigL) return c_library(s.len, va_arg(*ap, long double));
      const double v = va_arg(*ap, double);
      if (here && s.conv != 'a' && s.conv != 'A' && PutFloating(out, s, field, left, prec, v, dot)) return true;
      return c_library(s.len, v);
    }
  }
}

// What Compose made of a format.
enum class Composed {
  kDone,
  kWhole,  // a format this printer leaves whole to the C library
  kFault,  // the C library refused a conversion
};

// A format taken apart: the format's own texts ("%%" as '%') and its
// conversions, in order. whole: a format left whole to the C library.
template <typename Ch>
struct Parsed {
  struct Piece {
    std::basic_string<Ch> text;  // the format's own text, or empty before a conversion
    Spec spec;                   // spec.conv 0: text only
  };
  std::basic_string<Ch> format;  // the format as it was taken apart
  std::vector<Piece> pieces;
  bool whole = false;
};

template <typename Ch>
void Parse(const Ch *fmt, Parsed<Ch> *f) {
  f->format = fmt;
  f->pieces.clear();
  f->whole = false;
  typename Parsed<Ch>::Piece piece;
  for (const Ch *p = fmt; *p;) {
    if (*p != '%' || p[1] == '%') {
      const Ch *q = p;
      while (*q != 0 && *q != '%') ++q;
      piece.text.append(p, (size_t)(q - p));
      if (*q == '%' && q[1] == '%') {
        piece.text.push_back((Ch)'%');
        q += 2;
      }
      p = q;
      continue;
    }
    if (!piece.text.empty()) f->pieces.push_back(piece);
    piece = typename Parsed<Ch>::Piece();
    p = ParseSpec(p, &piece.spec);
    if (p == nullptr) {
      f->whole = true;
      f->pieces.clear();
      return;
    }
    f->pieces.push_back(piece);
    piece = typename Parsed<Ch>::Piece();
  }
  if (!piece.text.empty()) f->pieces.push_back(piece);
}

bool SameText(const char *a, const char *b) { return std::strcmp(a, b) == 0; }
bool SameText(const wchar_t *a, const wchar_t *b) { return std::wcscmp(a, b) == 0; }

// The formats a thread has taken apart, found by address and checked
// against their text (a format built in a buffer changes).
template <typename Ch>
struct Kept {
  static constexpr int kCount = 16;
  Parsed<Ch> formats[kCount];
  const Ch *where[kCount] = {};
  int next = 0;
};

// The thread's record, made at its first call and freed when the thread
// ends; none after that (a call from a destructor that runs later at exit).
template <typename Ch>
Kept<Ch> *KeptOfThread() {
  thread_local Kept<Ch> *kept = nullptr;  // no destructor of its own: valid to the thread's very end
  thread_local bool ended = false;
  struct Owner {
    ~Owner() {
      delete kept;
      kept = nullptr;
      ended = true;
    }
  };
  thread_local Owner owner;
  (void)owner;
  if (kept == nullptr && !ended) kept = new Kept<Ch>();
  return kept;
}

// The format taken apart: a writer's few formats once per thread (into
// spare when the thread's record has ended).
template <typename Ch>
const Parsed<Ch> &ParsedOf(const Ch *fmt, std::optional<Parsed<Ch>> *spare) {
  Kept<Ch> *k = KeptOfThread<Ch>();
  if (k == nullptr) {
    Parse(fmt, &spare->emplace());
    return **spare;
  }
  for (int i = 0; i < Kept<Ch>::kCount; ++i)
    if (k->where[i] == fmt) {
      if (!SameText(k->formats[i].format.c_str(), fmt)) Parse(fmt, &k->formats[i]);
      return k->formats[i];
    }
  const int i = k->next;
  k->next = (k->next + 1) % Kept<Ch>::kCount;
  k->where[i] = fmt;
  Parse(fmt, &k->formats[i]);
  return k->formats[i];
}

// Appends the formatted text to out, a blank between two conversions whose
// outputs would touch. earlier: the character before the first output (the
// stream's or the line's last), or -1. apart false: printf's text exactly,
// for fixed columns. Out is as it was unless kDone.
template <typename Ch>
Composed Compose(Writer<Ch> *out, const Ch *fmt, va_list ap_in, int earlier, bool apart = true) {
  std::optional<Parsed<Ch>> spare;
  const Parsed<Ch> &f = ParsedOf(fmt, &spare);
  if (f.whole) return Composed::kWhole;
  va_list ap;
  va_copy(ap, ap_in);
  const size_t base = out->size();
  int prev = earlier, dot = -1;
  Composed done = Composed::kDone;
  for (const typename Parsed<Ch>::Piece &piece : f.pieces) {
    if (piece.spec.conv == 0) {
      out->Append(piece.text.data(), piece.text.size());
      prev = -1;
      continue;
    }
    const size_t at = out->size();
    if (!PutOne(out, piece.spec, &ap, at - base, &dot)) {
      done = Composed::kFault;
      break;
    }
    if (out->size() > at) {
      if (apart && prev >= 0 && EndsNumber(prev) && StartsNumber((int)out->data()[at])) out->InsertBlank(at);
      prev = out->Last();
    }
  }
  va_end(ap);
  if (done != Composed::kDone) out->Truncate(base);
  return done;
}

// The last byte of a stream: from its buffer while the buffer holds it,
// else from the per-thread record of the last call that wrote to it. A
// stream without a buffer yet is fresh (whatever a closed stream at the
// same address wrote). Every call but one the C library writes whole notes
// its last byte there.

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

int WriteOut(FILE *fp, const char *text, size_t size) {
  if (size == 0) return 0;
#if defined(__GLIBC__)
  const size_t n = fwrite_unlocked(text, 1, size, fp);  // the caller holds the lock
#else
  const size_t n = std::fwrite(text, 1, size, fp);
#endif
  return n == size ? (int)size : -1;
}

// Writes the text of fmt to fp; apart: numbers kept from touching.
int PrintToFile(FILE *fp, const char *fmt, va_list ap, bool apart) {
  flockfile(fp);
  const int earlier = LastByte(fp);
  Writer<char> text;
  int n;
  switch (Compose(&text, fmt, ap, earlier, apart)) {
    case Composed::kDone:
      n = WriteOut(fp, text.data(), text.size());
      Remember(fp, text.size() == 0 ? earlier : text.Last());
      break;
    case Composed::kWhole:
      n = std::vfprintf(fp, fmt, ap);
      RememberBuffer(fp);
      break;
    default: n = -1; break;
  }
  funlockfile(fp);
  return n;
}

}  // namespace

int VFilePrintf(FILE *fp, const char *fmt, va_list ap) { return PrintToFile(fp, fmt, ap, true); }

int FilePrintf(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = VFilePrintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

int FileColumnsPrintf(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = PrintToFile(fp, fmt, ap, false);
  va_end(ap);
  return n;
}

int VFileWPrintf(FILE *fp, const wchar_t *fmt, va_list ap) {
  flockfile(fp);
  Writer<wchar_t> text;
  if (Compose(&text, fmt, ap, LastByte(fp)) != Composed::kDone) {
    funlockfile(fp);
    return -1;
  }
  const std::string u = WideToUtf8(std::wstring(text.data(), text.size()).c_str());
  const int n = WriteOut(fp, u.data(), u.size());
  RememberBuffer(fp);
  funlockfile(fp);
  return n;
}

namespace {

// Appends the text of fmt to a line built in pieces; the line's last
// character is the earlier output of the first conversion.
template <typename Ch>
bool AppendToLine(std::basic_string<Ch> *line, const Ch *fmt, va_list ap) {
  Writer<Ch> text;
  const int last = line->empty() ? -1 : (int)(std::make_unsigned_t<Ch>)line->back();
  if (Compose(&text, fmt, ap, last) != Composed::kDone) return false;
  line->append(text.data(), text.size());
  return true;
}

}  // namespace

bool VLinePrintf(std::string *line, const char *fmt, va_list ap) { return AppendToLine(line, fmt, ap); }

bool LinePrintf(std::string *line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = VLinePrintf(line, fmt, ap);
  va_end(ap);
  return ok;
}

bool VLineWPrintf(std::wstring *line, const wchar_t *fmt, va_list ap) { return AppendToLine(line, fmt, ap); }

bool LineWPrintf(std::wstring *line, const wchar_t *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const bool ok = VLineWPrintf(line, fmt, ap);
  va_end(ap);
  return ok;
}
