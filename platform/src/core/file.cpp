// Wide file calls over UTF-8 names, the CRLF/LF line reader, temporary names
// and the atomic rename-over.
#include "platform/file.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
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

BOOL PlatformRenameOver(const TCHAR *from, const TCHAR *to) {
  return rename(PlatformNativePath(from).c_str(), PlatformNativePath(to).c_str()) == 0 ? TRUE : FALSE;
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

BOOL PlatformReplaceOpen(PLATFORMREPLACE *r, const TCHAR *target, const TCHAR *prefix, const TCHAR *mode) {
  if (r == nullptr) return FALSE;
  r->fp = nullptr;
  r->tmp.clear();
  r->target = target ? target : L"";
  if (r->target.empty()) return FALSE;
  std::wstring folder;
  size_t cut = r->target.find_last_of(L"\\/");
  if (cut != std::wstring::npos) folder = r->target.substr(0, cut == 0 ? 1 : cut);
  std::vector<TCHAR> name(folder.size() + wcslen(prefix ? prefix : L"") + 64);
  if (!PlatformTempFileName(folder.c_str(), prefix, name.data(), name.size())) return FALSE;
  r->tmp = name.data();
  r->fp = _wfopen(r->tmp.c_str(), mode ? mode : L"wb");
  if (r->fp == nullptr) {
    _wunlink(r->tmp.c_str());
    r->tmp.clear();
    return FALSE;
  }
  return TRUE;
}

BOOL PlatformReplaceCommit(PLATFORMREPLACE *r, int new_bits) {
  if (r == nullptr || r->fp == nullptr) return FALSE;
  BOOL ok = TRUE;
  if (fflush(r->fp) != 0 || ferror(r->fp)) ok = FALSE;
  if (ok) {
    struct stat st;
    mode_t bits;
    if (stat(PlatformNativePath(r->target.c_str()).c_str(), &st) == 0)
      bits = st.st_mode & 07777;
    else if (new_bits < 0)
      bits = 0666 & ~CurrentUmask();
    else
      bits = (mode_t)new_bits & 07777;
    // Best effort, as before: some file systems keep no permission bits.
    (void)fchmod(fileno(r->fp), bits);
  }
  if (fclose(r->fp) != 0) ok = FALSE;
  r->fp = nullptr;
  if (ok) ok = PlatformRenameOver(r->tmp.c_str(), r->target.c_str());
  if (!ok) _wunlink(r->tmp.c_str());
  r->tmp.clear();
  return ok;
}

void PlatformReplaceAbandon(PLATFORMREPLACE *r) {
  if (r == nullptr) return;
  if (r->fp != nullptr) fclose(r->fp);
  r->fp = nullptr;
  if (!r->tmp.empty()) _wunlink(r->tmp.c_str());
  r->tmp.clear();
}

BOOL PlatformFileExists(const TCHAR *name) {
  struct stat st;
  return name && stat(PlatformNativePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? TRUE : FALSE;
}

BOOL PlatformFolderExists(const TCHAR *name) {
  struct stat st;
  return name && stat(PlatformNativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}
