// The further inputs of the file operations, opened and checked as the first.
#include "vexa/opseq/osi_input.h"

#include <cwchar>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "vexa/core/input_files.h"
#include "vexa/numerics/channel_io.h"

// Called first by Fault() with the input about to be checked; stays null unless set elsewhere.
void (*OsiInputCheckHook)(const OsiInput &in) = nullptr;

// The moved-from input is left with descriptor -1, so only one object ever closes the file.
OsiInput::OsiInput(OsiInput &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), info_(other.info_),
      ended_at_(other.ended_at_) {}

OsiInput &OsiInput::operator=(OsiInput &&other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    info_ = other.info_;
    ended_at_ = other.ended_at_;
  }
  return *this;
}

// Resets the name, size, time and early-end record before opening; a null name becomes empty. TRUE
// only when PlatformOpenInput gives a descriptor.
BOOL OsiInput::Open(const TCHAR *name) {
  Close();
  name_ = name ? name : L"";
  info_ = PLATFORMINPUT{};
  ended_at_ = -1;
  fd_ = PlatformOpenInput(name_.c_str(), &info_);
  return fd_ >= 0 ? TRUE : FALSE;
}

void OsiInput::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::wstring OsiInput::OpenFault() const { return InputFaultText(&info_); }

LONG OsiInput::Pts() const {
  // Points are 4-byte floats, so a 10-byte file holds 2; counts above INT32_MAX are clamped.
  const long long pts = info_.size / 4;
  return pts > INT32_MAX ? INT32_MAX : (LONG)pts;
}

BOOL OsiInput::Seek(int64_t pt) { return OsiSeekPts(fd_, pt); }

LONG OsiInput::Read(float *buf, LONG n) {
  const LONG got = OsiReadPts(fd_, buf, n);
  if (got < n && ended_at_ < 0) {
    // Fewer points than asked: the end of the file, or a file that ended
    // before the length it had at the open (cut, or a failed read).
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // Records the position only when a whole point still lay before the size at the open. With
    // size 12, stopping at 8 records 8 (the file was cut); stopping at 12 is the plain end.
    if (at >= 0 && (long long)at + 4 <= info_.size) ended_at_ = (long long)at;
  }
  return got;
}

void OsiInput::Grew(long long bytes) {
  struct stat st;
  // Only an exact growth of `bytes` is taken on, with the new time, so Fault() does not call it a
  // change.
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && (long long)st.st_size == info_.size + bytes) {
    info_.size = (long long)st.st_size;
    info_.mtime = st.st_mtim;
  }
}

BOOL OsiFdSameFile(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return FALSE;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? TRUE : FALSE;
}

std::wstring OsiInput::NoPoint() const {
  if (info_.size >= 4) return L"";
  TCHAR text[80];
  std::swprintf(text, 80, L"HOLDS NO WHOLE POINT ([%lld] BYTES)", info_.size);
  return text;
}

std::wstring OsiInput::Fault() const {
  if (OsiInputCheckHook) OsiInputCheckHook(*this);
  TCHAR text[160];
  // A changed file is reported ahead of an early end.
  if (fd_ >= 0 && !PlatformInputUnchanged(fd_, &info_)) return L"CHANGED WHILE IT WAS READ";
  if (ended_at_ >= 0) {
    std::swprintf(text, 160, L"ENDED AFTER [%lld] OF ITS [%lld] BYTES", ended_at_, info_.size);
    return text;
  }
  return L"";
}
