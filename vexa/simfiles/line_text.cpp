// Text line lists: the piece reader, column form and number conversions.
#include "vexa/simfiles/line_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/file.h"

namespace {

const size_t kBufSize = 1 << 16;
// Bytes a piece can take: 498 characters of up to four bytes, and CR LF.
const size_t kMaxPieceBytes = SIM_LINE_CHARS * 4 + 2;

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal number without exponent and with at most 15 digits is the
// quotient of two exactly representable doubles, which IEEE division rounds
// correctly; everything else goes to the library conversion.
bool ParseDecimal(const char *b, const char *e, double *v) {
  const char *p = b;
  bool neg = false;
  if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
  uint64_t mant = 0;
  int digits = 0, frac = 0;
  bool dot = false, any = false;
  for (; p < e; p++) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      mant = mant * 10 + (uint64_t)(c - '0');
      if (mant != 0) digits++;
      if (dot) frac++;
      any = true;
      if (digits > 15 || frac > 22) break;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (p == e && any) {
    double d = (double)mant / kPow10[frac];
    *v = neg ? -d : d;
    return true;
  }
  // Exponent, long mantissa or something else: the library decides. It takes
  // no leading '+'.
  const char *q = b;
  if (q < e && *q == '+') q++;
  if (q < e && (*q == '+' || *q == '-') && q != b) return false;
  double d = 0.0;
  std::from_chars_result r = std::from_chars(q, e, d);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

} // namespace

SimLineReader::SimLineReader(FILE *fp) : fp_(fp), buf_(kBufSize) {
  long long off = ftello(fp);
  base_ = off < 0 ? 0 : off;
}

bool SimLineReader::Fill() {
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += (long long)pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  while (!eof_ && end_ < buf_.size()) {
    size_t r = std::fread(buf_.data() + end_, 1, buf_.size() - end_, fp_);
    end_ += r;
    if (r == 0) eof_ = true;
  }
  return end_ > 0;
}

bool SimLineReader::Next(SimTextLine *line) {
  if (end_ - pos_ < kMaxPieceBytes && !eof_) Fill();
  if (pos_ >= end_) return false;
  const char *p = buf_.data() + pos_;
  const size_t avail = end_ - pos_;
  // Most lines: a line end within reach and at most 497 bytes before it, so
  // at most 497 characters and the line end fit one piece.
  const char *nl = (const char *)std::memchr(p, '\n', avail < SIM_LINE_CHARS + 1 ? avail : SIM_LINE_CHARS + 1);
  if (nl) {
    size_t len = (size_t)(nl - p);
    size_t content = len > 0 && p[len - 1] == '\r' ? len - 1 : len;
    if (content < SIM_LINE_CHARS) {
      line->text = std::string_view(p, content);
      line->ended = true;
      pos_ += len + 1;
      return true;
    }
  }
  // A long line: count characters (a lead byte and its continuation bytes).
  size_t i = 0, chars = 0;
  for (;;) {
    if (i >= avail || chars == SIM_LINE_CHARS) {
      line->text = std::string_view(p, i);
      line->ended = false;
      pos_ += i;
      return true;
    }
    if (p[i] == '\n' || (p[i] == '\r' && i + 1 < avail && p[i + 1] == '\n')) {
      line->text = std::string_view(p, i);
      line->ended = true;
      pos_ += i + (p[i] == '\r' ? 2 : 1);
      return true;
    }
    i++;
    while (i < avail && ((unsigned char)p[i] & 0xC0) == 0x80) i++;
    chars++;
  }
}

bool SimLineReader::Rewind() {
  std::clearerr(fp_);
  if (fseeko(fp_, 0, SEEK_SET) != 0) return false;
  base_ = 0;
  pos_ = end_ = 0;
  eof_ = false;
  return true;
}

void SimLineReader::Sync() {
  std::clearerr(fp_);
  fseeko(fp_, base_ + (long long)pos_, SEEK_SET);
}

std::string_view SimColumns(std::string_view text, std::string *store) {
  unsigned char high = 0;
  for (char c : text) high |= (unsigned char)c;
  if (!(high & 0x80)) return text;
  std::wstring w = PlatformFromUtf8(std::string(text));
  store->assign(w.size(), '?');
  for (size_t i = 0; i < w.size(); i++)
    if (w[i] < 0x80) (*store)[i] = (char)w[i];
  return *store;
}

std::string_view SimField(std::string_view cols, size_t first, size_t width) {
  if (first == 0 || first - 1 >= cols.size()) return std::string_view();
  return cols.substr(first - 1, width);
}

std::string_view SimTrim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && SimIsBlank(s[b])) b++;
  while (e > b && SimIsBlank(s[e - 1])) e--;
  return s.substr(b, e - b);
}

bool SimBlank(std::string_view s) { return SimTrim(s).empty(); }

std::string_view SimNextWord(std::string_view *rest) {
  size_t b = 0, n = rest->size();
  while (b < n && SimIsBlank((*rest)[b])) b++;
  size_t e = b;
  while (e < n && !SimIsBlank((*rest)[e])) e++;
  std::string_view w = rest->substr(b, e - b);
  rest->remove_prefix(e);
  return w;
}

bool SimParseLong(std::string_view s, long long *v) {
  s = SimTrim(s);
  if (s.empty()) return false;
  const char *b = s.data(), *e = b + s.size();
  if (*b == '+') b++;
  long long x = 0;
  std::from_chars_result r = std::from_chars(b, e, x);
  if (r.ec != std::errc() || r.ptr != e) return false;
  *v = x;
  return true;
}

bool SimParseShort(std::string_view s, short *v) {
  long long x = 0;
  if (!SimParseLong(s, &x) || x < -32768 || x > 32767) return false;
  *v = (short)x;
  return true;
}

bool SimParseReal(std::string_view s, double *v) {
  s = SimTrim(s);
  return !s.empty() && ParseDecimal(s.data(), s.data() + s.size(), v);
}

bool SimParseFloat(std::string_view s, float *v) {
  double d = 0.0;
  if (!SimParseReal(s, &d) || std::fabs(d) > 3.4028234663852886e38) return false;
  *v = (float)d;
  return true;
}

// Converts the next word with conv; *rest moves past it only on success.
template <typename T, typename Conv>
static bool NextWordAs(std::string_view *rest, T *v, Conv conv) {
  std::string_view r = *rest;
  std::string_view w = SimNextWord(&r);
  if (w.empty() || !conv(w, v)) return false;
  *rest = r;
  return true;
}

bool SimWordLong(std::string_view *rest, long long *v) { return NextWordAs(rest, v, SimParseLong); }
bool SimWordShort(std::string_view *rest, short *v) { return NextWordAs(rest, v, SimParseShort); }
bool SimWordReal(std::string_view *rest, double *v) { return NextWordAs(rest, v, SimParseReal); }
bool SimWordFloat(std::string_view *rest, float *v) { return NextWordAs(rest, v, SimParseFloat); }

bool SimWordLetter(std::string_view *rest, char *letter) {
  return NextWordAs(rest, letter, [](std::string_view w, char *c) {
    // One character: a lead byte followed only by continuation bytes.
    for (size_t i = 1; i < w.size(); i++)
      if (((unsigned char)w[i] & 0xC0) != 0x80) return false;
    *c = w[0];
    return true;
  });
}
