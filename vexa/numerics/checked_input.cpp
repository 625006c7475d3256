// The further inputs of the file operations, opened and checked as the first.
#include "vexa/numerics/checked_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cwchar>
#include <exception>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "vexa/core/input_files.h"
#include "vexa/core/report.h"
#include "vexa/numerics/channel_io.h"
#include "vexa/core/text.h"

// Null unless a test sets it; Fault calls it only when it is set.
void (*CheckedInputHook)(const CheckedInput &in) = nullptr;

// Delegates to the move assignment. The new object's fields start at their defaults, so the Close
// that assignment runs first has nothing to close.
CheckedInput::CheckedInput(CheckedInput &&other) noexcept { *this = std::move(other); }

// The other input is left with descriptor -1, no stream and an empty line reader, so its
// destructor closes nothing this one now owns. Self-assignment is passed over because Close would
// drop the very descriptor being moved.
CheckedInput &CheckedInput::operator=(CheckedInput &&other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    stream_ = std::exchange(other.stream_, nullptr);
    name_ = std::move(other.name_);
    info_ = other.info_;
    ended_at_ = other.ended_at_;
    lines_ = std::move(other.lines_);
    lines_at_ = std::exchange(other.lines_at_, 0);
    lines_held_ = std::exchange(other.lines_held_, 0);
    lines_next_ = std::exchange(other.lines_next_, 0);
    lines_cr_ = std::exchange(other.lines_cr_, false);
  }
  return *this;
}

// The record and the early-end offset are cleared before the open. A failed open then leaves
// OpenFault describing this name, and Fault carries no cause over from an earlier file. A null
// name is kept as an empty one.
BOOL CheckedInput::Open(const TCHAR *name) {
  Close();
  name_ = name ? name : L"";
  info_ = PLATFORMINPUT{};
  ended_at_ = -1;
  fd_ = PlatformOpenInput(name_.c_str(), &info_);
  return fd_ >= 0 ? TRUE : FALSE;
}

// The path is opened byte for byte; its decoded form is kept only as the name the messages print.
BOOL CheckedInput::OpenNative(const std::string &path) {
  Close();
  name_ = PlatformFromUtf8(path);
  info_ = PLATFORMINPUT{};
  ended_at_ = -1;
  fd_ = PlatformOpenInputNative(path, &info_);
  return fd_ >= 0 ? TRUE : FALSE;
}

// The stream sits on a duplicate descriptor, so both are closed. The line reader is reset to the
// start of the file, so a reopened input reads its lines from the beginning.
void CheckedInput::Close() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  lines_.reset();
  lines_at_ = lines_held_ = 0;
  lines_next_ = 0;
  lines_cr_ = false;
}

std::wstring CheckedInput::OpenFault() const { return InputFaultText(&info_); }

// Counts whole 4-byte points of the size recorded at the open, capped at INT32_MAX. For example,
// 10 bytes give 2 points and the last 2 bytes are left out.
LONG CheckedInput::Pts() const {
  const long long pts = info_.size / 4;
  return pts > INT32_MAX ? INT32_MAX : (LONG)pts;
}

BOOL CheckedInput::Seek(int64_t pt) { return OsiSeekPts(fd_, pt); }

// Only the first early end is kept. A short read counts only when at least one whole point of the
// recorded length still lay past the position. With 400 bytes recorded, reading from 392 and
// getting 2 points leaves at = 400, and 404 > 400 gives no fault. If the file was cut to 200
// bytes, at = 200 is recorded.
LONG CheckedInput::Read(float *buf, LONG n) {
  const LONG got = OsiReadPts(fd_, buf, n);
  if (got < n && ended_at_ < 0) {
    // Fewer points than asked: the end of the file, or a file that ended
    // before the length it had at the open (cut, or a failed read).
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0 && (long long)at + 4 <= info_.size) ended_at_ = (long long)at;
  }
  return got;
}

// The position is taken before reading so that an early end can be given as a file offset. EINTR
// is retried, and the loop runs until n bytes arrive, the file ends or a read fails.
size_t CheckedInput::ReadBytes(void *buf, size_t n) {
  if (fd_ < 0 || n == 0) return 0;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd_, (char *)buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += (size_t)r;
  }
  // Fewer bytes than the recorded length still held from where the read
  // began: the file was cut, or a read failed.
  if (got < n && ended_at_ < 0 && at >= 0 && (long long)at + (long long)got < info_.size)
    ended_at_ = (long long)at + (long long)got;
  return got;
}

// Rewinds first. When the input is not open or cannot be rewound, it returns TRUE with no bytes
// but sets the early end to 0, so Fault reports "ENDED AFTER [0]". The buffer is sized from the
// recorded length, so bytes added after the open are not read. It is then trimmed to what arrived.
BOOL CheckedInput::ReadAll(std::string *bytes) {
  bytes->clear();
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    ended_at_ = 0;
    return TRUE;
  }
  try {
    bytes->resize((size_t)info_.size);
  } catch (const std::exception &) {
    return FALSE;
  }
  bytes->resize(ReadBytes(bytes->data(), bytes->size()));
  return TRUE;
}

// Refills the buffer from lines_next_ with pread, which leaves the descriptor's own position
// alone. It reads at most LINE_BUFFER bytes and never past the recorded length. With 70000 bytes
// recorded, the first fill takes 65536 bytes, the second 4464, and the third returns false. The
// buffer is allocated on the first fill only.
bool CheckedInput::FillLines() {
  if (fd_ < 0) return false;
  if (!lines_) {
    lines_.reset(new (std::nothrow) char[LINE_BUFFER]);
    if (!lines_) return false;
  }
  lines_at_ = lines_held_ = 0;
  const long long left = info_.size - lines_next_;
  if (left <= 0) return false;
  const size_t want = left < (long long)LINE_BUFFER ? (size_t)left : LINE_BUFFER;
  while (lines_held_ < want) {
    const ssize_t r = ::pread(fd_, lines_.get() + lines_held_, want - lines_held_, (off_t)(lines_next_ + (long long)lines_held_));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    lines_held_ += (size_t)r;
  }
  // Fewer bytes than the recorded length still held: cut, or a failed read.
  if (lines_held_ < want && ended_at_ < 0) ended_at_ = lines_next_ + (long long)lines_held_;
  lines_next_ += (long long)lines_held_;
  return lines_held_ > 0;
}

BOOL CheckedInput::ReadLine(std::string *line) {
  line->clear();
  bool any = false;
  for (;;) {
    // Once the buffer is used up, the reader stops if an early end is already noted; otherwise it
    // refills. It returns FALSE only when nothing of this line was gathered, so a last line with
    // no line end still gives TRUE.
    if (lines_at_ >= lines_held_ && (ended_at_ >= 0 || !FillLines())) return any ? TRUE : FALSE;
    const char *buf = lines_.get();
    // A CR ended the previous line at the very end of the last buffer. An LF at the start of this
    // buffer belongs to that CRLF and is skipped.
    if (lines_cr_) {
      lines_cr_ = false;
      if (buf[lines_at_] == '\n') {
        lines_at_++;
        continue;
      }
    }
    const char *from = buf + lines_at_, *to = buf + lines_held_;
    const char *lf = (const char *)std::memchr(from, '\n', (size_t)(to - from));
    const char *end = lf != nullptr ? lf : to;
    // The CR search stops at the LF, so whichever comes first ends the line. For example, "a\rb\n"
    // gives "a" and then "b".
    const char *cr = (const char *)std::memchr(from, '\r', (size_t)(end - from));
    if (cr != nullptr) end = cr;
    line->append(from, (size_t)(end - from));
    any = true;
    if (end == to) {  // the line goes on in the next buffer
      lines_at_ = lines_held_;
      continue;
    }
    // Steps past the end byte. A CR directly followed by an LF in the same buffer skips both. A CR
    // that is the buffer's last byte defers the LF check to the next fill through lines_cr_.
    lines_at_ = (size_t)(end - buf) + 1;
    if (*end == '\r') {
      if (lines_at_ < lines_held_) {
        if (buf[lines_at_] == '\n') lines_at_++;
      } else {
        lines_cr_ = true;
      }
    }
    return TRUE;
  }
}

// The raw line goes into the member line_bytes_, whose capacity is reused from line to line, and
// is then decoded.
BOOL CheckedInput::ReadLine(std::wstring *line) {
  if (!ReadLine(&line_bytes_)) {
    line->clear();
    return FALSE;
  }
  *line = PlatformFromUtf8(line_bytes_);
  return TRUE;
}

// The stream is made once and returned again on later calls. The duplicate descriptor shares the
// file offset with fd_, so fclose closes only the duplicate. A duplicate whose fdopen fails is
// closed here.
FILE *CheckedInput::Stream() {
  if (stream_ != nullptr || fd_ < 0) return stream_;
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  stream_ = ::fdopen(fd, "rb");
  if (stream_ == nullptr) ::close(fd);
  return stream_;
}

// held is the number of whole items between the start position and the recorded length. A fault is
// noted only when fewer items came back than both n and held. With 100 bytes recorded, a start at
// 90 and 8-byte items, held is 1: getting 1 item is no fault, and getting 0 records 90.
size_t CheckedInput::StreamRead(void *buf, size_t size, size_t n) {
  FILE *fp = Stream();
  if (fp == nullptr || size == 0) return 0;
  const long long at = (long long)::ftello(fp);
  const size_t got = n > 0 ? std::fread(buf, size, n, fp) : 0;
  // The items the recorded length holds from where the read began.
  const long long held = at < 0 || at >= info_.size ? 0 : (info_.size - at) / (long long)size;
  if ((long long)got < std::min((long long)n, held) && ended_at_ < 0) ended_at_ = at + (long long)(got * size);
  return got;
}

// Returns an empty string on success, so callers test empty().
std::wstring CheckedOpenText(CheckedInput *in, const TCHAR *name) {
  if (in->Open(name)) return L"";
  return std::wstring(L"FAILED TO OPEN ASCII FILE [") + in->Name() + L"] FOR READING\n\nTHE FILE " + in->OpenFault();
}

// Prefixes the name only when Fault gives a cause; the empty string stands for no fault.
std::wstring CheckedTextFault(const CheckedInput &in) {
  const std::wstring cause = in.Fault();
  return cause.empty() ? cause : std::wstring(L"ASCII FILE [") + in.Name() + L"] " + cause;
}

// The record is renewed only when the size is exactly the old size plus the caller's bytes. A file
// that others also wrote to, or that was cut, keeps the old record, so Fault still reports the
// change.
void CheckedInput::Grew(long long bytes) {
  struct stat st;
  // Its size, times (the append set both), device and inode as they are now.
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && (long long)st.st_size == info_.size + bytes) PlatformInputRecord(&st, &info_);
}

// Compares device and inode. It is also FALSE when either descriptor is not open or either fstat
// fails.
BOOL SameOpenFile(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return FALSE;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? TRUE : FALSE;
}

// Any size below 4 bytes, including 0, gives the message with its byte count.
std::wstring CheckedInput::NoPoint() const {
  if (info_.size >= 4) return L"";
  TCHAR text[80];
  TStrPrintf(text, 80, L"HOLDS NO WHOLE POINT ([%lld] BYTES)", info_.size);
  return text;
}

// The hook runs first. A changed file takes precedence over an early end. A stream error with no
// early end noted counts as an end at the stream descriptor's position, or at 0 when that position
// lies outside the recorded length.
std::wstring CheckedInput::Fault() const {
  if (CheckedInputHook) CheckedInputHook(*this);
  TCHAR text[160];
  if (fd_ >= 0 && !PlatformInputUnchanged(fd_, &info_)) return L"CHANGED WHILE IT WAS READ";
  long long ended = ended_at_;
  if (ended < 0 && stream_ != nullptr && std::ferror(stream_)) {
    const off_t at = ::lseek(::fileno(stream_), 0, SEEK_CUR);
    ended = at >= 0 && (long long)at < info_.size ? (long long)at : 0;
  }
  if (ended >= 0) {
    TStrPrintf(text, 160, L"ENDED AFTER [%lld] OF ITS [%lld] BYTES", ended, info_.size);
    return text;
  }
  return L"";
}

// The path is usable only while the descriptor stays open; it is empty when the input is closed.
std::string CheckedInput::FdPath() const { return fd_ >= 0 ? "/proc/self/fd/" + std::to_string(fd_) : std::string(); }

// Stops at the first input that has a cause and warns once about it. Null and closed entries are
// skipped, so a list with none open gives TRUE.
BOOL CheckedInputsStand(const TCHAR *what, std::initializer_list<const CheckedInput *> inputs, const TCHAR *target) {
  for (const CheckedInput *in : inputs) {
    if (in == nullptr || !in->IsOpen()) continue;
    const std::wstring cause = in->Fault();
    if (cause.empty()) continue;
    const std::wstring head = what != nullptr && *what != 0 ? std::wstring(what) + L"\n\n" : std::wstring();
    ShellMessage(L"Warning", L"%lsINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", head.c_str(), in->Name(),
                 cause.c_str(), target ? target : L"");
    return FALSE;
  }
  return TRUE;
}
