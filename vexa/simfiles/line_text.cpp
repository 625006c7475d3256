// Text line lists: the piece reader, column form and number conversions.
#include "vexa/simfiles/line_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/file.h"

namespace {

const size_t kBufSize = 1 << 16;
// Bytes a line can take in the buffer: 498 characters of up to four bytes,
// and CR LF.
const size_t kMaxPieceBytes = SIM_LINE_CHARS * 4 + 2;

} // namespace

SimLineReader::SimLineReader(FILE *fp) : fp_(fp), buf_(kBufSize) {
  long long off = ftello(fp);
  base_ = off < 0 ? 0 : off;
}

SimLineReader::SimLineReader(FILE *fp, long long begin, long long end)
    : fp_(fp), buf_(kBufSize), base_(begin), part_(true), begin_(begin), limit_(end) {}

// Reads up to `size` bytes at file offset `at` of the file behind fp; 0 at
// the end or on an error.
static size_t ReadAt(FILE *fp, char *to, size_t size, long long at) {
  for (;;) {
    ssize_t r = pread(fileno(fp), to, size, (off_t)at);
    if (r >= 0) return (size_t)r;
    if (errno != EINTR) return 0;
  }
}

bool SimLineReader::Fill() {
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += (long long)pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  while (!eof_ && end_ < buf_.size()) {
    size_t r;
    if (part_) {
      long long at = base_ + (long long)end_, left = limit_ - at;
      size_t want = buf_.size() - end_;
      if (left < (long long)want) want = left > 0 ? (size_t)left : 0;
      r = want ? ReadAt(fp_, buf_.data() + end_, want, at) : 0;
    } else {
      r = std::fread(buf_.data() + end_, 1, buf_.size() - end_, fp_);
    }
    end_ += r;
    if (r == 0) eof_ = true;
  }
  return end_ > 0;
}

long long SimLineStartFrom(FILE *fp, long long offset, long long size) {
  if (offset <= 0) return 0;
  char buf[4096];
  for (long long at = offset - 1; at < size;) {
    size_t r = ReadAt(fp, buf, sizeof buf, at);
    if (r == 0) break;
    const char *nl = (const char *)std::memchr(buf, '\n', r);
    if (nl) return at + (nl - buf) + 1;
    at += (long long)r;
  }
  return size;
}

bool SimLineReader::Next(SimTextLine *line) {
  if (end_ - pos_ < kMaxPieceBytes && !eof_) Fill();
  if (pos_ >= end_) return false;
  const char *p = buf_.data() + pos_;
  const size_t avail = end_ - pos_;
  // Most lines: a line end within reach and at most 497 bytes before it, so
  // at most 497 characters and the line end fit the buffer.
  const char *nl = (const char *)std::memchr(p, '\n', avail < SIM_LINE_CHARS + 1 ? avail : SIM_LINE_CHARS + 1);
  if (nl) {
    size_t len = (size_t)(nl - p);
    size_t content = len > 0 && p[len - 1] == '\r' ? len - 1 : len;
    if (content < SIM_LINE_CHARS) {
      *line = SimTextLine{std::string_view(p, content), true, false};
      pos_ += len + 1;
      return true;
    }
  }
  // A long line: count characters (a lead byte and its continuation bytes).
  size_t i = 0, chars = 0;
  for (;;) {
    if (i >= avail) {
      // The file ends within the line's first SIM_LINE_CHARS characters.
      *line = SimTextLine{std::string_view(p, i), false, false};
      pos_ += i;
      return true;
    }
    if (chars == SIM_LINE_CHARS) {
      // More follows (if only the line end) than the buffer holds: the line
      // is kept as its start and the rest is passed over, however long.
      long_.assign(p, i);
      pos_ += i;
      const bool ended = SkipRestOfLine();
      *line = SimTextLine{long_, ended, true};
      return true;
    }
    if (p[i] == '\n' || (p[i] == '\r' && i + 1 < avail && p[i + 1] == '\n')) {
      *line = SimTextLine{std::string_view(p, i), true, false};
      pos_ += i + (p[i] == '\r' ? 2 : 1);
      return true;
    }
    i++;
    while (i < avail && ((unsigned char)p[i] & 0xC0) == 0x80) i++;
    chars++;
  }
}

// Moves behind the next line end; FALSE when the file ends first.
bool SimLineReader::SkipRestOfLine() {
  for (;;) {
    const char *p = buf_.data() + pos_;
    const char *nl = (const char *)std::memchr(p, '\n', end_ - pos_);
    if (nl) {
      pos_ += (size_t)(nl - p) + 1;
      return true;
    }
    pos_ = end_;
    if (eof_ || !Fill()) return false;
  }
}

bool SimLineReader::Rewind() {
  if (!part_) {
    std::clearerr(fp_);
    if (fseeko(fp_, 0, SEEK_SET) != 0) return false;
  }
  base_ = part_ ? begin_ : 0;
  pos_ = end_ = 0;
  eof_ = false;
  return true;
}

void SimLineReader::Sync() {
  if (part_) return;
  std::clearerr(fp_);
  fseeko(fp_, base_ + (long long)pos_, SEEK_SET);
}

std::string_view SimColumns(std::string_view text, std::string *store) {
  // Plain ASCII has no byte with its high bit set; test eight at a time.
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    high |= w;
  }
  for (; i < text.size(); i++) high |= (unsigned char)text[i];
  if (!(high & 0x8080808080808080ull)) return text;
  std::wstring w = PlatformFromUtf8(std::string(text));
  store->assign(w.size(), '?');
  for (size_t i = 0; i < w.size(); i++)
    if (w[i] < 0x80) (*store)[i] = (char)w[i];
  return *store;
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
