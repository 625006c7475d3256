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
// views). A build takes the channel's sum from its own reads of the channel
// (ChannelSumRead), not from a read of its own.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/core/line_print.h"

namespace {

const char kRecordTitle[] = "VEXA VIEW RECORD 2";
// The title of the records of the version before, whose sums were taken
// another way: their views are built again.
const char kEarlierTitle[] = "VEXA VIEW RECORD 1";

inline unsigned long long Rotl(unsigned long long x, int r) { return (x << r) | (x >> (64 - r)); }

const unsigned long long kP1 = 0x9E3779B185EBCA87ULL, kP2 = 0xC2B2AE3D27D4EB4FULL, kP3 = 0x165667B19E3779F9ULL;
// The keys of the eight lanes, and the factor that stirs them after every
// eight stripes.
const unsigned long long kKey[8] = {0x1CAD21F72C81017CULL, 0xDB979083E96DD4DEULL, 0x1F67B3B7A4A44072ULL,
                                    0x78E5C0CC4EE679CBULL, 0xC5E3D3B1A9F5CB2BULL, 0x3F8E1B3C5D7A9E21ULL,
                                    0x8B7A6C5D4E3F2A19ULL, 0x2D4C6B8A9E1F3C57ULL};
const unsigned long long kStir = 0x9E3779B1ULL;
const unsigned kStripe = 64, kStripesPerStir = 8;

unsigned long long Mix(unsigned long long h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

unsigned long long Word(const unsigned char *b) {
  unsigned long long w = 0;
  for (int k = 7; k >= 0; k--) w = (w << 8) | b[k];
  return w;
}

void Stir(unsigned long long *acc) {
  for (int i = 0; i < 8; i++) {
    acc[i] ^= acc[i] >> 47;
    acc[i] ^= kKey[i];
    acc[i] *= kStir;
  }
}

// `n` whole stripes at p: each word i is keyed, its two halves multiplied
// into lane i, and the word itself added to its neighbour lane i ^ 1; the
// lanes are stirred after every eight stripes.
void StripesPlain(VIEWSUM *s, const unsigned char *p, size_t n) {
  for (; n > 0; n--, p += kStripe) {
    for (int i = 0; i < 8; i++) {
      const unsigned long long w = Word(p + 8 * i), x = w ^ kKey[i];
      s->acc[i] += (x & 0xFFFFFFFFULL) * (x >> 32);
      s->acc[i ^ 1] += w;
    }
    if (++s->stripes == kStripesPerStir) {
      Stir(s->acc);
      s->stripes = 0;
    }
  }
}

bool SumHasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Stirs the four lanes of v with their keys k (lane times the stir factor,
// 64 bits by 32, as two products of 32 by 32).
__attribute__((target("avx2"))) inline __m256i StirLanes(__m256i v, __m256i k, __m256i stir) {
  v = _mm256_xor_si256(v, _mm256_srli_epi64(v, 47));
  v = _mm256_xor_si256(v, k);
  const __m256i lo = _mm256_mul_epu32(v, stir), hi = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), stir);
  return _mm256_add_epi64(lo, _mm256_slli_epi64(hi, 32));
}

// The same with AVX2: four lanes a register, the neighbour's word by a swap
// of the 64-bit halves of each 128-bit part (lanes 0-1, 2-3 and so on).
__attribute__((target("avx2"))) void StripesAvx2(VIEWSUM *s, const unsigned char *p, size_t n) {
  __m256i a0 = _mm256_loadu_si256((const __m256i *)s->acc), a1 = _mm256_loadu_si256((const __m256i *)(s->acc + 4));
  const __m256i k0 = _mm256_loadu_si256((const __m256i *)kKey), k1 = _mm256_loadu_si256((const __m256i *)(kKey + 4));
  const __m256i stir = _mm256_set1_epi64x((long long)kStir);
  unsigned stripes = s->stripes;
  for (; n > 0; n--, p += kStripe) {
    const __m256i d0 = _mm256_loadu_si256((const __m256i *)p), d1 = _mm256_loadu_si256((const __m256i *)(p + 32));
    const __m256i x0 = _mm256_xor_si256(d0, k0), x1 = _mm256_xor_si256(d1, k1);
    a0 = _mm256_add_epi64(a0, _mm256_mul_epu32(x0, _mm256_srli_epi64(x0, 32)));
    a1 = _mm256_add_epi64(a1, _mm256_mul_epu32(x1, _mm256_srli_epi64(x1, 32)));
    a0 = _mm256_add_epi64(a0, _mm256_shuffle_epi32(d0, _MM_SHUFFLE(1, 0, 3, 2)));
    a1 = _mm256_add_epi64(a1, _mm256_shuffle_epi32(d1, _MM_SHUFFLE(1, 0, 3, 2)));
    if (++stripes == kStripesPerStir) {
      a0 = StirLanes(a0, k0, stir);
      a1 = StirLanes(a1, k1, stir);
      stripes = 0;
    }
  }
  s->stripes = stripes;
  _mm256_storeu_si256((__m256i *)s->acc, a0);
  _mm256_storeu_si256((__m256i *)(s->acc + 4), a1);
}

}  // namespace

BOOL ViewSumPlainOnly = FALSE;

namespace {

void Stripes(VIEWSUM *s, const unsigned char *p, size_t n) {
  if (n == 0) return;
  if (!ViewSumPlainOnly && SumHasAvx2())
    StripesAvx2(s, p, n);
  else
    StripesPlain(s, p, n);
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

void ViewSumStart(VIEWSUM *s) {
  *s = VIEWSUM{};
  for (int i = 0; i < 8; i++) s->acc[i] = (unsigned long long)(i + 1) * kP1;
}

void ViewSumAdd(VIEWSUM *s, const void *bytes, size_t n) {
  if (n == 0) return;  // (an empty piece may have no address)
  const unsigned char *p = (const unsigned char *)bytes;
  s->length += n;
  if (s->held > 0) {
    const size_t take = n < kStripe - s->held ? n : kStripe - s->held;
    std::memcpy(s->tail + s->held, p, take);
    s->held += take;
    p += take;
    n -= take;
    if (s->held < kStripe) return;
    Stripes(s, s->tail, 1);
    s->held = 0;
  }
  Stripes(s, p, n / kStripe);
  p += n / kStripe * kStripe;
  n %= kStripe;
  if (n > 0) std::memcpy(s->tail, p, n);
  s->held = n;
}

unsigned long long ViewSumEnd(const VIEWSUM *s) {
  unsigned long long h = s->length * kP1;
  for (int i = 0; i < 8; i++) h = Rotl(h ^ Mix(s->acc[i]), 27) * kP2;
  for (size_t k = 0; k < s->held; k++) h = Rotl(h ^ ((unsigned long long)s->tail[k] * kP3), 11) * kP1;
  return Mix(h ^ s->length);
}

unsigned long long ViewSumOf(const void *bytes, size_t n) {
  VIEWSUM s;
  ViewSumStart(&s);
  ViewSumAdd(&s, bytes, n);
  return ViewSumEnd(&s);
}

// Adds the bytes of fd from s->summed up to `to`, read with pread (the
// file's position stays).
static void SumStretch(CHANNELSUMREAD *s, int fd, long long to) {
  static const size_t kChunk = 1 << 20;
  std::string buf;
  while (!s->failed && s->summed < to) {
    if (buf.empty()) buf.resize(kChunk);
    const size_t want = to - s->summed < (long long)kChunk ? (size_t)(to - s->summed) : kChunk;
    const ssize_t got = pread(fd, &buf[0], want, (off_t)s->summed);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      s->failed = TRUE;
      break;
    }
    ViewSumAdd(&s->sum, buf.data(), (size_t)got);
    s->summed += got;
  }
}

void ChannelSumStart(CHANNELSUMREAD *s) {
  *s = CHANNELSUMREAD{};
  ViewSumStart(&s->sum);
}

void ChannelSumRead(CHANNELSUMREAD *s, int fd, long long offset, const void *bytes, size_t n) {
  if (s->failed || n == 0) return;
  if (offset > s->summed) SumStretch(s, fd, offset);
  const long long end = offset + (long long)n;
  if (s->failed || end <= s->summed) return;
  const size_t skip = (size_t)(s->summed - offset);
  ViewSumAdd(&s->sum, (const unsigned char *)bytes + skip, n - skip);
  s->summed = end;
}

BOOL ChannelSumFinish(CHANNELSUMREAD *s, int fd, long long size, unsigned long long *sum) {
  SumStretch(s, fd, size);
  if (s->failed || s->summed != size) return FALSE;
  *sum = ViewSumEnd(&s->sum);
  return TRUE;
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
  // position (a build may still read it); no sum when the file ended early
  // or could not be read.
  CHANNELSUMREAD s;
  ChannelSumStart(&s);
  id->sum_known = ChannelSumFinish(&s, fd, id->size, &id->sum);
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
  FilePrintf(out.fp, "%s\n", kRecordTitle);
  FilePrintf(out.fp, "CHANNEL %lld %llu %llu %lld %ld %lld %ld %016llx\n", c.size, c.dev, c.ino, (long long)c.mtime.tv_sec,
          (long)c.mtime.tv_nsec, (long long)c.ctime.tv_sec, (long)c.ctime.tv_nsec, c.sum);
  for (short v = 0; v < 3; v++)
    if (r->has[v])
      FilePrintf(out.fp, "VIEW %d %c %lu %016llx\n", (int)v, r->kind[v] == L'm' ? 'm' : 'a', (unsigned long)r->pts[v],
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
  bool title = false, channel = false, bad = false, earlier = false;
  while (fgets(line, sizeof line, fp) != nullptr) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n == 0) continue;
    if (!title) {
      title = strcmp(line, kRecordTitle) == 0;
      earlier = strcmp(line, kEarlierTitle) == 0;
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
  if (earlier)
    return L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] IS A VIEW RECORD OF AN EARLIER VERSION";
  if (bad || !title || !channel)
    return L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] IS NO VIEW RECORD THIS PROGRAM WROTE";
  return L"";
}
