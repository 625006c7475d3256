// Which channel a channel's views were built from. A view file holds
// nothing but its floats, so beside the view files of each channel lies its
// view record (the view-file base name + ".VXR", a short text): the channel
// file as the build read it (its size, device and inode, its modification
// and change times and a sum of its bytes) and, for each view file written,
// its kind, points and the sum of its bytes. A view file is read for a
// channel only when the record names the channel as it now is and the view
// file as it now is; otherwise the views are built again and that is said.
//
// The channel is the one recorded when it is the same file with the same
// size and change time (a change time no program can set back: a copy that
// restores an old modification time still gets a new one), or else when its
// bytes have the recorded sum (a working folder copied elsewhere keeps its
// views).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"

namespace {

const char kRecordTitle[] = "VEXA VIEW RECORD 1";

inline unsigned long long Rotl(unsigned long long x, int r) { return (x << r) | (x >> (64 - r)); }

// The sum's steps: eight bytes at a time (little-endian), then the bytes
// left and the length, mixed at the end.
const unsigned long long kP1 = 0x9E3779B185EBCA87ULL, kP2 = 0xC2B2AE3D27D4EB4FULL, kP3 = 0x165667B19E3779F9ULL;

unsigned long long Mix(unsigned long long h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

bool SameTime(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::wstring FilePart(const TCHAR *path) {
  const TCHAR *last = path;
  for (const TCHAR *p = path; *p != 0; p++)
    if (*p == L'/' || *p == L'\\') last = p + 1;
  return last;
}

}  // namespace

void ViewSumStart(VIEWSUM *s) { *s = VIEWSUM{}; }

// One word of eight bytes, little-endian.
static void SumWord(VIEWSUM *s, const unsigned char *b) {
  unsigned long long w = 0;
  for (int k = 7; k >= 0; k--) w = (w << 8) | b[k];
  s->h = Rotl(s->h ^ (w * kP1), 31) * kP2;
}

void ViewSumAdd(VIEWSUM *s, const void *bytes, size_t n) {
  const unsigned char *p = (const unsigned char *)bytes;
  s->length += n;
  while (n > 0 && s->held > 0) {
    s->tail[s->held++] = *p++;
    n--;
    if (s->held == 8) {
      SumWord(s, s->tail);
      s->held = 0;
    }
  }
  for (; n >= 8; p += 8, n -= 8) SumWord(s, p);
  while (n > 0) {
    s->tail[s->held++] = *p++;
    n--;
  }
}

unsigned long long ViewSumEnd(const VIEWSUM *s) {
  unsigned long long h = s->h;
  for (size_t k = 0; k < s->held; k++) h = Rotl(h ^ ((unsigned long long)s->tail[k] * kP3), 11) * kP1;
  return Mix(h ^ (unsigned long long)s->length);
}

unsigned long long ViewSumOf(const void *bytes, size_t n) {
  VIEWSUM s;
  ViewSumStart(&s);
  ViewSumAdd(&s, bytes, n);
  return ViewSumEnd(&s);
}

BOOL ChannelIdentityTake(int fd, CHANNELIDENTITY *id, BOOL with_sum) {
  *id = CHANNELIDENTITY{};
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  id->known = TRUE;
  id->dev = (unsigned long long)st.st_dev;
  id->ino = (unsigned long long)st.st_ino;
  id->size = (long long)st.st_size;
  id->mtime = st.st_mtim;
  id->ctime = st.st_ctim;
  if (!with_sum) return TRUE;
  // The bytes as they are on the disk, read without moving the file's
  // position (a build may still read it).
  static const size_t kChunk = 1 << 20;
  std::string buf(kChunk, '\0');
  VIEWSUM s;
  ViewSumStart(&s);
  long long at = 0;
  while (at < id->size) {
    const ssize_t got = pread(fd, &buf[0], kChunk, (off_t)at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return TRUE;  // no sum: the file ended early or could not be read
    ViewSumAdd(&s, buf.data(), (size_t)got);
    at += got;
  }
  id->sum = ViewSumEnd(&s);
  id->sum_known = TRUE;
  return TRUE;
}

BOOL ChannelIdentitySame(const CHANNELIDENTITY *was, int fd, CHANNELIDENTITY *now) {
  CHANNELIDENTITY here;
  if (!ChannelIdentityTake(fd, &here, FALSE) || !was->known) {
    if (now != nullptr) *now = here;
    return FALSE;
  }
  BOOL same = FALSE;
  if (here.dev == was->dev && here.ino == was->ino && here.size == was->size && SameTime(here.ctime, was->ctime) &&
      SameTime(here.mtime, was->mtime)) {
    here.sum = was->sum;
    here.sum_known = was->sum_known;
    same = TRUE;
  } else if (here.size == was->size && was->sum_known) {
    CHANNELIDENTITY summed;
    ChannelIdentityTake(fd, &summed, TRUE);
    here = summed;
    same = here.sum_known && here.size == was->size && here.sum == was->sum ? TRUE : FALSE;
  }
  if (now != nullptr) *now = here;
  return same;
}

void ViewRecordName(short chn, TCHAR *name, size_t size) {
  TCHAR base[600];
  ViewFileBase(chn, base, 600);
  TStrPrintf(name, size, L"%ls.VXR", base);
}

BOOL ViewRecordWrite(short chn, const VIEWRECORD *r) {
  TCHAR name[620];
  ViewRecordName(chn, name, 620);
  PLATFORMREPLACE out;
  if (!r->channel.known || !r->channel.sum_known) return FALSE;
  // Something that is no regular file under the record's name is this
  // channel's own bad record: taken away so that the record can be written.
  ViewFileClearSpecial(name);
  if (!PlatformReplaceOpen(&out, name, L"__vxrec", L"wb")) return FALSE;
  const CHANNELIDENTITY &c = r->channel;
  fprintf(out.fp, "%s\n", kRecordTitle);
  fprintf(out.fp, "CHANNEL %lld %llu %llu %lld %ld %lld %ld %016llx\n", c.size, c.dev, c.ino, (long long)c.mtime.tv_sec,
          (long)c.mtime.tv_nsec, (long long)c.ctime.tv_sec, (long)c.ctime.tv_nsec, c.sum);
  for (short v = 0; v < 3; v++)
    if (r->has[v])
      fprintf(out.fp, "VIEW %d %c %lu %016llx\n", (int)v, r->kind[v] == L'm' ? 'm' : 'a', (unsigned long)r->pts[v],
              r->sum[v]);
  if (ferror(out.fp)) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  return PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
}

void ViewRecordRemove(short chn) {
  TCHAR name[620];
  ViewRecordName(chn, name, 620);
  ViewFileClearSpecial(name);
  if (PlatformFileExists(name)) _wunlink(name);
}

std::wstring ViewRecordRead(short chn, VIEWRECORD *r) {
  *r = VIEWRECORD{};
  TCHAR name[620];
  ViewRecordName(chn, name, 620);
  const std::wstring head = L"[" + std::to_wstring(chn) + L"] [" + Dsp.TFlnm[chn] + L"] ";
  PLATFORMINPUT info;
  FILE *fp = PlatformFOpenInput(name, &info);
  if (fp == nullptr) {
    if (info.kind == PLATFORM_INPUT_MISSING) return head + L"HAS NO RECORD OF THE CHANNEL FILE ITS VIEWS WERE BUILT FROM";
    return L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] " + InputFaultText(&info);
  }
  // Lines end in LF or CRLF; a record holds a few short lines.
  char line[256];
  bool title = false, channel = false, bad = false;
  while (fgets(line, sizeof line, fp) != nullptr) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n == 0) continue;
    if (!title) {
      title = strcmp(line, kRecordTitle) == 0;
      if (!title) bad = true;
      if (bad) break;
      continue;
    }
    CHANNELIDENTITY &c = r->channel;
    long long ms = 0, cs = 0;
    long mns = 0, cns = 0;
    int v = 0;
    char kind = 0;
    unsigned long pts = 0;
    unsigned long long sum = 0;
    char rest = 0;
    if (sscanf(line, "CHANNEL %lld %llu %llu %lld %ld %lld %ld %llx %c", &c.size, &c.dev, &c.ino, &ms, &mns, &cs, &cns,
               &c.sum, &rest) == 8) {
      c.mtime.tv_sec = (time_t)ms;
      c.mtime.tv_nsec = mns;
      c.ctime.tv_sec = (time_t)cs;
      c.ctime.tv_nsec = cns;
      c.known = c.sum_known = TRUE;
      channel = true;
    } else if (sscanf(line, "VIEW %d %c %lu %llx %c", &v, &kind, &pts, &sum, &rest) == 4 && v >= 0 && v < 3 &&
               (kind == 'a' || kind == 'm')) {
      r->has[v] = TRUE;
      r->kind[v] = kind == 'm' ? L'm' : L'a';
      r->pts[v] = (ULONG)pts;
      r->sum[v] = sum;
    } else {
      bad = true;
      break;
    }
  }
  fclose(fp);
  if (bad || !title || !channel)
    return L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] IS NO VIEW RECORD THIS PROGRAM WROTE";
  return L"";
}
