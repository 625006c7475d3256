// Writing and reading the little-endian sensor series files.
#include "platform/file.h"
#include "vexa/instruments/sensor_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <vector>

#include "vexa/core/text.h"
#include "vexa/instruments/le_fields.h"

namespace {

// Values are encoded in blocks so that a long series costs few writes.
constexpr size_t kBlock = 16384;

template <typename T>
void WriteValues(SENSOROUT *out, const T *v, size_t n) {
  FILE *fp = out->append_fp ? out->append_fp : out->replace.fp;
  if (!out->ok || fp == nullptr) {
    out->ok = FALSE;
    return;
  }
  if constexpr (std::endian::native == std::endian::little) {
    // The values in memory are their little-endian fields already.
    if (n > 0 && std::fwrite(v, 4, n, fp) != n) out->ok = FALSE;
    return;
  }
  unsigned char buf[kBlock * 4];
  while (n > 0) {
    size_t k = n < kBlock ? n : kBlock;
    for (size_t i = 0; i < k; i++) {
      uint32_t u;
      std::memcpy(&u, &v[i], 4);
      LePutUInt32(buf + 4 * i, u);
    }
    if (std::fwrite(buf, 4, k, fp) != k) {
      out->ok = FALSE;
      return;
    }
    v += k;
    n -= k;
  }
}

}  // namespace

BOOL SensorOutCreate(SENSOROUT *out, const TCHAR *target) {
  out->replace = PLATFORMREPLACE{};
  out->append_fp = nullptr;
  out->append_len = 0;
  out->ok = TRUE;
  return PlatformReplaceOpen(&out->replace, target, L"__vx", L"wb");
}

BOOL SensorOutOpen(SENSOROUT *out, const char *name, BOOL append_stat) {
  out->replace = PLATFORMREPLACE{};
  out->append_fp = nullptr;
  out->append_len = 0;
  out->ok = TRUE;
  const std::string actual = SensorFindNoCase(name);
  if (append_stat) {
    struct stat st;
    if (stat(actual.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    out->append_fp = std::fopen(actual.c_str(), "ab");
    if (out->append_fp == nullptr) return FALSE;
    out->append_len = (long long)st.st_size;
    return TRUE;
  }
  return SensorOutCreate(out, Utf8ToWide(actual.c_str()).c_str());
}

void SensorOutLongs(SENSOROUT *out, const LONG *v, size_t n) { WriteValues(out, v, n); }

void SensorOutFloats(SENSOROUT *out, const float *v, size_t n) { WriteValues(out, v, n); }

BOOL SensorOutClose(SENSOROUT *out) {
  if (out->append_fp != nullptr) {
    FILE *fp = out->append_fp;
    out->append_fp = nullptr;
    // The series grows in place: what was appended is on the disk before
    // the close reports success.
    BOOL ok = out->ok && std::fflush(fp) == 0 && PlatformSyncWritten(fileno(fp));
    if (ok) return std::fclose(fp) == 0;
    // The series keeps what it held before this run: cut back after the
    // stream is closed, since closing writes out what it still buffers.
    const int fd = dup(fileno(fp));
    std::fclose(fp);
    if (fd >= 0) {
      (void)!ftruncate(fd, (off_t)out->append_len);
      close(fd);
    }
    return FALSE;
  }
  if (out->replace.fp == nullptr) return FALSE;
  if (!out->ok) {
    PlatformReplaceAbandon(&out->replace);
    return FALSE;
  }
  return PlatformReplaceCommit(&out->replace, PLATFORM_NEW_FILE_BITS);
}

BOOL SensorOutCloseAll(SENSOROUT *outs, int n, int *failed) {
  *failed = -1;
  for (int k = 0; k < n && *failed < 0; k++) {
    FILE *fp = outs[k].append_fp ? outs[k].append_fp : outs[k].replace.fp;
    const int fd = outs[k].append_fp ? fileno(fp) : outs[k].replace.fd;
    if (!outs[k].ok || fp == nullptr || std::fflush(fp) != 0 || std::ferror(fp) || !PlatformSyncWritten(fd))
      *failed = k;
  }
  if (*failed >= 0) {
    for (int k = 0; k < n; k++) {
      outs[k].ok = FALSE;
      SensorOutClose(&outs[k]);
    }
    return FALSE;
  }
  // Everything is on the disk: what remains are the closes and renames.
  BOOL all = TRUE;
  for (int k = 0; k < n; k++) {
    if (!SensorOutClose(&outs[k]) && all) {
      *failed = k;
      all = FALSE;
    }
  }
  return all;
}

BOOL SensorFileBytes(const char *name, unsigned long long *bytes) {
  struct stat st;
  if (stat(SensorFindNoCase(name).c_str(), &st) != 0) return FALSE;
  *bytes = (unsigned long long)st.st_size;
  return TRUE;
}

std::string SensorFindNoCase(const char *name) {
  struct stat st;
  if (stat(name, &st) == 0 || std::strchr(name, '/') != nullptr) return name;
  DIR *d = opendir(".");
  if (d == nullptr) return name;
  std::string found = name;
  while (struct dirent *e = readdir(d)) {
    if (strcasecmp(e->d_name, name) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

BOOL SensorOpenRead(CheckedInput *in, const char *name) {
  return in->Open(PlatformFromUtf8(SensorFindNoCase(name)).c_str());
}
