// Descriptors of headerless float channel files.
#include "vexa/numerics/channel_io.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

int OsiOpenRead(const TCHAR *flnm) { return PlatformOpenInput(flnm); }

int OsiCreateWrite(const TCHAR *flnm) {
  // An existing file is truncated to zero length.
  return _wopen(flnm, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | O_CLOEXEC, 0666);
}

// Without _O_CREAT, this opens only a file that already exists.
int OsiOpenAppend(const TCHAR *flnm) { return _wopen(flnm, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC); }

// Two names that reach the same device and inode, for example through a link, count as one file.
// If either stat fails, the names are reported as different.
BOOL OsiSameFile(const TCHAR *a, const TCHAR *b) {
  struct stat sa, sb;
  if (_wstat(a, &sa) != 0 || _wstat(b, &sb) != 0) return FALSE;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Any trailing bytes short of a whole float are not counted: a 10-byte file has 2 points. A bad
// descriptor or a failed fstat gives 0.
LONG OsiFdPts(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return 0;
  int64_t pts = (int64_t)st.st_size / 4;
  return pts > INT32_MAX ? INT32_MAX : (LONG)pts;
}

BOOL OsiSeekPts(int fd, int64_t pt) { return ::lseek(fd, (off_t)(pt * 4), SEEK_SET) >= 0; }

// Short reads are repeated and EINTR is retried. An error and the end of the file both stop the
// loop with the byte count so far.
int64_t OsiReadBytes(int fd, void *buf, int64_t n) {
  char *p = (char *)buf;
  int64_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, (size_t)(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  return got;
}

LONG OsiReadPts(int fd, float *buf, LONG n) {
  int64_t bytes = OsiReadBytes(fd, buf, (int64_t)n * 4);
  // A partial float is handed back: after reading 10 bytes the function returns 2 points and seeks
  // back 2 bytes, so the next read starts on a point boundary.
  if (bytes % 4 != 0) ::lseek(fd, -(off_t)(bytes % 4), SEEK_CUR);
  return (LONG)(bytes / 4);
}

BOOL OsiWriteFd(int fd, const float *buf, LONG n) {
  const char *p = (const char *)buf;
  int64_t left = (int64_t)n * 4;
  while (left > 0) {
    ssize_t w = ::write(fd, p, (size_t)left);
    if (w < 0 && errno == EINTR) continue;
    // On an error or a zero-length write, the bytes already written stay in the file.
    if (w <= 0) return FALSE;
    p += w;
    left -= w;
  }
  return TRUE;
}
