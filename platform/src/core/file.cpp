// Wide file calls over UTF-8 names, the CRLF/LF line reader, temporary names,
// the atomic rename-over and the durable writes (early write-back, syncs).
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cwchar>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

void AppendUtf8(std::string &out, uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xF0 | (c >> 18));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

// Decodes one character at s[i]; an invalid sequence gives its first byte as Latin-1.
uint32_t DecodeOne(const unsigned char *s, size_t n, size_t &i) {
  unsigned char b = s[i];
  int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  if (extra > 0) {
    uint32_t c = b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (ok) {
      i += extra + 1;
      return c;
    }
  }
  ++i;
  return b;
}

std::string ModeOf(const wchar_t *mode) {
  std::string m;
  for (const wchar_t *p = mode; p && *p && *p != L','; ++p)
    if (*p != L't') m += (char)*p;
  return m;
}

} // namespace

void PlatformInitLocale(void) {
  if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "C.utf8");
  setlocale(LC_NUMERIC, "C");
}

std::string PlatformToUtf8(const std::wstring &text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, (uint32_t)c);
  return out;
}

std::wstring PlatformFromUtf8(const std::string &bytes) {
  std::wstring out;
  const unsigned char *s = (const unsigned char *)bytes.data();
  size_t i = 0, n = bytes.size();
  while (i < n) out += (wchar_t)DecodeOne(s, n, i);
  return out;
}

std::string PlatformNativePath(const TCHAR *path) {
  std::wstring w = path ? path : L"";
  for (wchar_t &c : w)
    if (c == L'\\') c = L'/';
  return PlatformToUtf8(w);
}

std::wstring PlatformProgramPath(const std::string &native_path) { return PlatformFromUtf8(native_path); }

BOOL PlatformPathJoin(TCHAR *out, size_t size, const TCHAR *folder, const TCHAR *name) {
  if (out == nullptr || size == 0) return FALSE;
  std::wstring path = folder ? folder : L"";
  if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += PLATFORM_PATH_SEP;
  path += name ? name : L"";
  size_t n = path.size() < size ? path.size() : size - 1;
  wmemcpy(out, path.c_str(), n);
  out[n] = 0;
  return n == path.size() ? TRUE : FALSE;
}

FILE *_wfopen(const wchar_t *name, const wchar_t *mode) {
  if (!name || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  return fopen(PlatformNativePath(name).c_str(), ModeOf(mode).c_str());
}

FILE *_wfreopen(const wchar_t *name, const wchar_t *mode, FILE *stream) {
  return freopen(name ? PlatformNativePath(name).c_str() : nullptr, ModeOf(mode).c_str(), stream);
}

int _wrename(const wchar_t *from, const wchar_t *to) {
  std::string a = PlatformNativePath(from), b = PlatformNativePath(to);
  // The target must not exist: renameat2 with RENAME_NOREPLACE checks and
  // renames in one step.
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;
  if (lstat(b.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(a.c_str(), b.c_str());
}

int _wremove(const wchar_t *name) { return remove(PlatformNativePath(name).c_str()); }
int _wunlink(const wchar_t *name) { return unlink(PlatformNativePath(name).c_str()); }
int _wmkdir(const wchar_t *name) { return mkdir(PlatformNativePath(name).c_str(), 0777); }
int _wrmdir(const wchar_t *name) { return rmdir(PlatformNativePath(name).c_str()); }
int _wchdir(const wchar_t *name) { return chdir(PlatformNativePath(name).c_str()); }

wchar_t *_wgetcwd(wchar_t *buffer, int size) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return nullptr;
  std::wstring w = PlatformFromUtf8(buf);
  if (!buffer || size <= 0 || (int)w.size() + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  wmemcpy(buffer, w.c_str(), w.size() + 1);
  return buffer;
}

int _waccess(const wchar_t *name, int mode) {
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return access(PlatformNativePath(name).c_str(), m);
}

int _wstat(const wchar_t *name, struct stat *info) { return stat(PlatformNativePath(name).c_str(), info); }
int _wstat64(const wchar_t *name, struct stat *info) { return _wstat(name, info); }

int _wopen(const wchar_t *name, int flags, int permissions) {
  return open(PlatformNativePath(name).c_str(), flags, permissions);
}
int _wsopen(const wchar_t *name, int flags, int, int permissions) { return _wopen(name, flags, permissions); }

int PlatformReadLine(FILE *stream, wchar_t *line, int size) {
  if (!stream || !line || size <= 0) return -1;
  std::string bytes;
  int c;
  bool any = false;
  while ((c = getc(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      int d = getc(stream);
      if (d != '\n' && d != EOF) ungetc(d, stream);
      break;
    }
    bytes += (char)c;
  }
  if (!any) {
    line[0] = 0;
    return -1;
  }
  std::wstring w = PlatformFromUtf8(bytes);
  size_t k = std::min<size_t>(w.size(), (size_t)size - 1);
  wmemcpy(line, w.c_str(), k);
  line[k] = 0;
  return (int)k;
}

wchar_t *PlatformFGetWs(wchar_t *line, int size, FILE *stream) {
  if (!stream || !line || size <= 1) return nullptr;
  // Reads whole UTF-8 characters until a line end or size-1 characters.
  std::string bytes;
  std::wstring w;
  int c;
  bool any = false;
  while ((int)w.size() < size - 1 && (c = getc(stream)) != EOF) {
    any = true;
    if (c == '\r') {
      int d = getc(stream);
      if (d == '\n') {
        w += L'\n';
        break;
      }
      if (d != EOF) ungetc(d, stream);
      w += L'\r';
      continue;
    }
    if (c == '\n') {
      w += L'\n';
      break;
    }
    unsigned char b = (unsigned char)c;
    if (b < 0x80) {
      w += (wchar_t)b;
      continue;
    }
    // Gather the continuation bytes of a multi-byte character.
    bytes.assign(1, (char)b);
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
    for (int k = 0; k < extra; ++k) {
      int d = getc(stream);
      if (d == EOF) break;
      if ((d & 0xC0) != 0x80) {
        ungetc(d, stream);
        break;
      }
      bytes += (char)d;
    }
    w += PlatformFromUtf8(bytes);
  }
  if (!any) return nullptr;
  size_t k = std::min<size_t>(w.size(), (size_t)size - 1);
  wmemcpy(line, w.c_str(), k);
  line[k] = 0;
  return line;
}

BOOL PlatformTempFileName(const TCHAR *folder, const TCHAR *prefix, TCHAR *path, size_t size) {
  std::string dir = folder && *folder ? PlatformNativePath(folder) : std::string(".");
  std::string pattern = dir + "/" + PlatformToUtf8(prefix ? prefix : L"") + "XXXXXX.tmp";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = mkstemps(buf.data(), 4);
  if (fd < 0) return FALSE;
  close(fd);
  std::wstring w = PlatformFromUtf8(buf.data());
  if (!path || w.size() + 1 > size) {
    unlink(buf.data());
    return FALSE;
  }
  wmemcpy(path, w.c_str(), w.size() + 1);
  return TRUE;
}

static bool SyncFolder(const std::string &folder);
static std::string FolderOf(const std::string &path);

void PlatformWriteBack(int fd, PLATFORMWRITEBACK *wb, long long bytes) {
  if (fd < 0 || wb == nullptr || bytes <= 0) return;
  wb->unsent += bytes;
  if (wb->unsent < PLATFORM_WRITEBACK_STRETCH) return;
  wb->unsent = 0;
  const off64_t at = lseek64(fd, 0, SEEK_CUR);
  const off64_t from = at > wb->started ? (off64_t)wb->started : 0;
  if (at <= from) return;  // a length of 0 would mean: to the end of the file
  // Starts the write of the pages of the range that are dirty and not yet
  // under write-back, and returns; errors show at the sync at the end.
  (void)sync_file_range(fd, from, at - from, SYNC_FILE_RANGE_WRITE);
  wb->started = at;
}

BOOL PlatformSyncWritten(int fd) { return fsync(fd) == 0 || errno == EINVAL ? TRUE : FALSE; }

BOOL PlatformCloseSynced(FILE *fp, const TCHAR *name) {
  if (fp == nullptr) return FALSE;
  bool ok = fflush(fp) == 0 && !ferror(fp) && PlatformSyncWritten(fileno(fp));
  if (fclose(fp) != 0) ok = false;
  if (ok && name != nullptr) ok = SyncFolder(FolderOf(PlatformNativePath(name)));
  return ok ? TRUE : FALSE;
}

BOOL PlatformSyncFile(const TCHAR *name) {
  if (name == nullptr) return FALSE;
  const std::string path = PlatformNativePath(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  bool ok = PlatformSyncWritten(fd);
  close(fd);
  return ok && SyncFolder(FolderOf(path)) ? TRUE : FALSE;
}

BOOL PlatformSyncFolderOf(const TCHAR *path) { return SyncFolder(FolderOf(PlatformNativePath(path))) ? TRUE : FALSE; }

BOOL PlatformRenameOver(const TCHAR *from, const TCHAR *to) {
  const std::string target = PlatformNativePath(to);
  if (rename(PlatformNativePath(from).c_str(), target.c_str()) != 0) return FALSE;
  return SyncFolder(FolderOf(target)) ? TRUE : FALSE;
}

// The umask, read without changing it (umask() itself would set it, which
// races with other threads creating files).
static mode_t CurrentUmask(void) {
  mode_t mask = 022;
  FILE *fp = fopen("/proc/self/status", "r");
  if (fp == nullptr) return mask;
  char line[256];
  while (fgets(line, sizeof line, fp) != nullptr) {
    unsigned value;
    if (sscanf(line, "Umask: %o", &value) == 1) {
      mask = (mode_t)(value & 0777);
      break;
    }
  }
  fclose(fp);
  return mask;
}

// Follows the symbolic links of `path` to the name they finally lead to (a
// link that leads nowhere gives the missing name it names, so the file is
// created there). FALSE after 40 links (a loop) or an unreadable link.
static bool FollowLinks(std::string path, std::string *out) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = path;
      return true;
    }
    std::vector<char> buf((size_t)(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || (size_t)n >= buf.size()) {
      if (n > 0) errno = ENAMETOOLONG;
      return false;
    }
    std::string link(buf.data(), (size_t)n);
    size_t cut = path.rfind('/');
    if (link[0] != '/' && cut != std::string::npos) link = path.substr(0, cut + 1) + link;
    path = link;
  }
  errno = ELOOP;
  return false;
}

static std::string FolderOf(const std::string &path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// Makes the folder entry of a rename durable.
static bool SyncFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
  close(fd);
  return ok;
}

// Copies what is left of `from` (from its current offset) to `to` (at its
// current offset). FALSE on a read or write error, a short write included.
static bool CopyRest(int from, int to) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Makes `fd` hold exactly the contents of `source` from its start.
static bool Overwrite(int fd, int source) {
  struct stat st;
  return fstat(source, &st) == 0 && lseek(source, 0, SEEK_SET) == 0 && lseek(fd, 0, SEEK_SET) == 0 &&
         CopyRest(source, fd) && ftruncate(fd, st.st_size) == 0 && PlatformSyncWritten(fd);
}

// Copies the finished temporary file into the target in place (the target's
// inode, and so its other hard links, owner and mode, stay) and syncs it.
// Such a write is not atomic, so the promise that a failure leaves the target
// as it was is kept by hand: the room for the new contents is reserved first
// where the file system can, the old contents are copied aside into a second
// temporary file beside the target, and a write that fails all the same (a
// full disk) puts them back. When the room cannot be had or the old contents
// cannot be copied aside, the target is not touched.
static bool CopyInPlace(const std::string &source, const std::string &target) {
  int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  int to = open(target.c_str(), O_RDWR | O_CLOEXEC);
  struct stat st;
  if (to < 0 || fstat(from, &st) != 0) {
    if (to >= 0) close(to);
    close(from);
    return false;
  }
  // The blocks the new contents need, without changing the size yet.
  if (st.st_size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    close(to);
    close(from);
    return false;
  }
  std::wstring folder = PlatformFromUtf8(FolderOf(target));
  std::vector<TCHAR> name(folder.size() + 64);
  int kept = -1;
  std::string kept_name;
  if (PlatformTempFileName(folder.c_str(), L"__vxkeep", name.data(), name.size())) {
    kept_name = PlatformNativePath(name.data());
    kept = open(kept_name.c_str(), O_RDWR | O_CLOEXEC);
    if (kept < 0) unlink(kept_name.c_str());
  }
  bool ok = false;
  if (kept >= 0 && Overwrite(kept, to)) {
    ok = Overwrite(to, from);
    // The old contents back in place; they need no more room than they had.
    if (!ok) (void)Overwrite(to, kept);
  }
  if (kept >= 0) {
    close(kept);
    unlink(kept_name.c_str());
  }
  if (close(to) != 0) ok = false;
  close(from);
  return ok;
}

namespace {

// The byte stream of a binary replace: writes go straight to the descriptor
// in pieces of at most one stretch, each followed by PlatformWriteBack.
struct ByteStream {
  int fd;
  PLATFORMWRITEBACK wb;
};

ssize_t ByteStreamRead(void *cookie, char *buf, size_t size) {
  for (;;) {
    ssize_t n = read(((ByteStream *)cookie)->fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Returns the bytes written; fewer than asked (errno set) marks the stream
// as failed, which the commit reports.
ssize_t ByteStreamWrite(void *cookie, const char *buf, size_t size) {
  ByteStream *s = (ByteStream *)cookie;
  size_t done = 0;
  while (done < size) {
    size_t part = std::min<size_t>(size - done, (size_t)PLATFORM_WRITEBACK_STRETCH);
    ssize_t w = write(s->fd, buf + done, part);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return (ssize_t)done;
    }
    done += (size_t)w;
    PlatformWriteBack(s->fd, &s->wb, w);
  }
  return (ssize_t)size;
}

int ByteStreamSeek(void *cookie, off64_t *pos, int whence) {
  off64_t at = lseek64(((ByteStream *)cookie)->fd, *pos, whence);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

int ByteStreamClose(void *cookie) {
  ByteStream *s = (ByteStream *)cookie;
  int r = close(s->fd);
  delete s;
  return r;
}

// A byte stream over the descriptor `d` (closed with it); on failure the
// descriptor is closed and nullptr returned.
FILE *ByteStreamOn(int d, const char *mode) {
  ByteStream *s = new ByteStream{d, {}};
  cookie_io_functions_t io = {ByteStreamRead, ByteStreamWrite, ByteStreamSeek, ByteStreamClose};
  FILE *fp = fopencookie(s, mode, io);
  if (fp == nullptr) {
    close(d);
    delete s;
  }
  return fp;
}

// Opens the new temporary `path` as a stream of `mode`: a byte stream with
// early write-back for a binary mode, a plain stream otherwise. Its
// descriptor goes to *fd.
FILE *OpenTemporary(const std::string &path, const std::string &mode, int *fd) {
  *fd = -1;
  if (mode.find('b') == std::string::npos) {
    FILE *fp = fopen(path.c_str(), mode.c_str());
    if (fp != nullptr) *fd = fileno(fp);
    return fp;
  }
  const bool both = mode.find('+') != std::string::npos;
  int d = open(path.c_str(), (both ? O_RDWR : O_WRONLY) | O_TRUNC | O_CLOEXEC);
  if (d < 0) return nullptr;
  FILE *fp = ByteStreamOn(d, both ? "w+b" : "wb");
  if (fp != nullptr) *fd = d;
  return fp;
}

} // namespace

BOOL PlatformReplaceOpen(PLATFORMREPLACE *r, const TCHAR *target, const TCHAR *prefix, const TCHAR *mode) {
  if (r == nullptr) return FALSE;
  r->fp = nullptr;
  r->fd = -1;
  r->tmp.clear();
  r->target.clear();
  std::string given = target ? PlatformNativePath(target) : std::string();
  std::string real;
  if (given.empty() || !FollowLinks(given, &real)) return FALSE;
  // Only a regular file is replaced: a folder, device, FIFO or socket is
  // refused before anything is written.
  struct stat st;
  if (stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return FALSE;
  }
  std::wstring folder = PlatformFromUtf8(FolderOf(real));
  std::vector<TCHAR> name(folder.size() + wcslen(prefix ? prefix : L"") + 64);
  if (!PlatformTempFileName(folder.c_str(), prefix, name.data(), name.size())) return FALSE;
  r->tmp = name.data();
  r->target = PlatformFromUtf8(real);
  r->fp = OpenTemporary(PlatformNativePath(r->tmp.c_str()), ModeOf(mode ? mode : L"wb"), &r->fd);
  if (r->fp == nullptr) {
    _wunlink(r->tmp.c_str());
    r->tmp.clear();
    return FALSE;
  }
  return TRUE;
}

BOOL PlatformReplaceCommit(PLATFORMREPLACE *r, int new_bits) {
  if (r == nullptr || r->fp == nullptr) return FALSE;
  std::string target = PlatformNativePath(r->target.c_str()), tmp = PlatformNativePath(r->tmp.c_str());
  int fd = r->fd;
  bool ok = fflush(r->fp) == 0 && !ferror(r->fp);
  struct stat st;
  bool exists = ok && stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) ok = false; // became something else while writing
  bool in_place = ok && exists && st.st_nlink > 1;
  if (ok && !in_place) {
    // The new file takes the place of the old one as a plain overwrite would
    // leave it: its permission bits (set-id bits dropped, as a write drops
    // them), owner and group where the process may set them. A new file gets
    // the bits asked for, less the umask.
    mode_t bits;
    if (exists) {
      bits = st.st_mode & 0777;
      if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, (uid_t)-1, st.st_gid);
    } else {
      bits = (new_bits < 0 ? 0666 : (mode_t)new_bits & 0777) & ~CurrentUmask();
    }
    // Best effort, as before: some file systems keep no permission bits.
    (void)fchmod(fd, bits);
  }
  if (ok && !PlatformSyncWritten(fd)) ok = false;
  // A file with other hard links is written in place so that every name sees
  // the new contents; the complete temporary file is its source.
  if (fclose(r->fp) != 0) ok = false;
  r->fp = nullptr;
  r->fd = -1;
  if (ok && in_place) ok = CopyInPlace(tmp, target);
  bool renamed = ok && !in_place && rename(tmp.c_str(), target.c_str()) == 0;
  if (!renamed) unlink(tmp.c_str());
  r->tmp.clear();
  if (renamed) return SyncFolder(FolderOf(target)) ? TRUE : FALSE;
  return ok && in_place ? TRUE : FALSE;
}

BOOL PlatformReplacePause(PLATFORMREPLACE *r) {
  if (r == nullptr || r->fp == nullptr) return FALSE;
  bool ok = fflush(r->fp) == 0 && !ferror(r->fp);
  if (fclose(r->fp) != 0) ok = false;
  r->fp = nullptr;
  r->fd = -1;
  return ok ? TRUE : FALSE;
}

BOOL PlatformReplaceResume(PLATFORMREPLACE *r) {
  if (r == nullptr || r->fp != nullptr || r->tmp.empty()) return FALSE;
  const int d = open(PlatformNativePath(r->tmp.c_str()).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (d < 0) return FALSE;
  r->fp = ByteStreamOn(d, "ab");
  if (r->fp == nullptr) return FALSE;
  r->fd = d;
  return TRUE;
}

void PlatformReplaceAbandon(PLATFORMREPLACE *r) {
  if (r == nullptr) return;
  if (r->fp != nullptr) fclose(r->fp);
  r->fp = nullptr;
  r->fd = -1;
  if (!r->tmp.empty()) _wunlink(r->tmp.c_str());
  r->tmp.clear();
}

namespace {

int InputKindOf(mode_t mode) {
  if (S_ISREG(mode)) return PLATFORM_INPUT_REGULAR;
  if (S_ISDIR(mode)) return PLATFORM_INPUT_FOLDER;
  if (S_ISFIFO(mode)) return PLATFORM_INPUT_FIFO;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return PLATFORM_INPUT_DEVICE;
  if (S_ISSOCK(mode)) return PLATFORM_INPUT_SOCKET;
  return PLATFORM_INPUT_UNREADABLE;
}

} // namespace

void PlatformInputRecord(const struct stat *st, PLATFORMINPUT *info) {
  info->kind = InputKindOf(st->st_mode);
  info->error = 0;
  info->size = info->kind == PLATFORM_INPUT_REGULAR ? (long long)st->st_size : 0;
  info->mtime = st->st_mtim;
  info->ctime = st->st_ctim;
  info->dev = (unsigned long long)st->st_dev;
  info->ino = (unsigned long long)st->st_ino;
}

namespace {

// Fills `info` from the status of what was found.
void InputTake(const struct stat &st, PLATFORMINPUT *info) { PlatformInputRecord(&st, info); }

} // namespace

void PlatformInputProbe(const TCHAR *name, PLATFORMINPUT *info) {
  PlatformInputProbeNative(PlatformNativePath(name ? name : L""), info);
}

void PlatformInputProbeNative(const std::string &path, PLATFORMINPUT *info) {
  *info = PLATFORMINPUT();
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    InputTake(st, info);
    return;
  }
  const int err = errno;
  struct stat ls;
  if (err == ENOENT && lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
    info->kind = PLATFORM_INPUT_DANGLING;
  } else if (err == ENOENT || err == ENOTDIR) {
    info->kind = PLATFORM_INPUT_MISSING;
  } else {
    info->kind = PLATFORM_INPUT_UNREADABLE;
    info->error = err;
  }
}

// errno for an input that is no regular file.
static int InputErrno(const PLATFORMINPUT &info) {
  switch (info.kind) {
    case PLATFORM_INPUT_MISSING:
    case PLATFORM_INPUT_DANGLING:
      return ENOENT;
    case PLATFORM_INPUT_FOLDER:
      return EISDIR;
    case PLATFORM_INPUT_UNREADABLE:
      return info.error != 0 ? info.error : EIO;
    default:
      return ENODEV;
  }
}

int PlatformOpenInput(const TCHAR *name, PLATFORMINPUT *info_out) {
  return PlatformOpenInputNative(PlatformNativePath(name ? name : L""), info_out);
}

int PlatformOpenInputNative(const std::string &path, PLATFORMINPUT *info_out) {
  PLATFORMINPUT own;
  PLATFORMINPUT *info = info_out != nullptr ? info_out : &own;
  PlatformInputProbeNative(path, info);
  if (info->kind != PLATFORM_INPUT_REGULAR) {
    errno = InputErrno(*info);
    return -1;
  }
  // Not blocking: the name may have been replaced by a FIFO since the look.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    info->error = errno;
    info->kind = info->error == ENOENT ? PLATFORM_INPUT_MISSING : PLATFORM_INPUT_UNREADABLE;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    info->error = errno;
    info->kind = PLATFORM_INPUT_UNREADABLE;
    close(fd);
    return -1;
  }
  InputTake(st, info);
  const int flags = fcntl(fd, F_GETFL);
  if (info->kind != PLATFORM_INPUT_REGULAR || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    if (info->kind == PLATFORM_INPUT_REGULAR) {
      info->kind = PLATFORM_INPUT_UNREADABLE;
      info->error = errno;
    }
    close(fd);
    errno = InputErrno(*info);
    return -1;
  }
  return fd;
}

FILE *PlatformFOpenInput(const TCHAR *name, PLATFORMINPUT *info_out) {
  PLATFORMINPUT own;
  PLATFORMINPUT *info = info_out != nullptr ? info_out : &own;
  const int fd = PlatformOpenInput(name, info);
  if (fd < 0) return nullptr;
  FILE *fp = fdopen(fd, "rb");
  if (fp == nullptr) {
    info->error = errno;
    info->kind = PLATFORM_INPUT_UNREADABLE;
    close(fd);
    errno = info->error;
  }
  return fp;
}

static bool SameTime(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

BOOL PlatformInputSameState(const PLATFORMINPUT *a, const PLATFORMINPUT *b) {
  if (a == nullptr || b == nullptr || a->kind != b->kind) return FALSE;
  if (a->kind != PLATFORM_INPUT_REGULAR) return TRUE;
  return a->dev == b->dev && a->ino == b->ino && a->size == b->size && SameTime(a->mtime, b->mtime) &&
                 SameTime(a->ctime, b->ctime)
             ? TRUE
             : FALSE;
}

BOOL PlatformInputUnchanged(int fd, const PLATFORMINPUT *info) {
  struct stat st;
  if (fd < 0 || info == nullptr || fstat(fd, &st) != 0) return FALSE;
  PLATFORMINPUT now;
  PlatformInputRecord(&st, &now);
  return PlatformInputSameState(&now, info);
}
BOOL PlatformFollowLinks(const std::string &path, std::string *real) { return FollowLinks(path, real) ? TRUE : FALSE; }

BOOL PlatformFileExists(const TCHAR *name) {
  struct stat st;
  return name && stat(PlatformNativePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? TRUE : FALSE;
}

BOOL PlatformFolderExists(const TCHAR *name) {
  struct stat st;
  return name && stat(PlatformNativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}
