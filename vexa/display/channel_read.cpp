// The checked read of a channel file for the passes that follow its view
// build (the residual, the raw windows): the file is opened without waiting
// and only as a regular file, and it must still be the file the views were
// built from (the same points, and the same size and modification time as at
// that build or read). A file cut, regrown or rewritten since then is named,
// never read as data; values that are no finite numbers are counted.
#include <cerrno>
#include <cmath>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"

namespace {

// What the last build or read of a channel's views found of its file.
struct ChannelSeen {
  bool known = false;
  std::wstring path;  // the file's path at that time
  long long size = 0;
  struct timespec mtime = {};
};
std::mutex SeenLock;
ChannelSeen Seen[9];

std::wstring Head(short chn) { return L"[" + std::to_wstring(chn) + L"] [" + Dsp.TFlnm[chn] + L"] "; }

}  // namespace

static std::wstring ChannelPath(short chn) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  return path;
}

void ChannelNoteViewsBuilt(short chn, const PLATFORMINPUT *info) {
  if (chn < 0 || chn > 8) return;
  const std::wstring path = ChannelPath(chn);
  std::lock_guard<std::mutex> hold(SeenLock);
  ChannelSeen &s = Seen[chn];
  s.known = info != nullptr && info->kind == PLATFORM_INPUT_REGULAR;
  s.path = path;
  s.size = s.known ? info->size : 0;
  s.mtime = s.known ? info->mtime : timespec{};
}

void ChannelNoteViewsRead(short chn) {
  if (chn < 0 || chn > 8) return;
  PLATFORMINPUT info;
  PlatformInputProbe(ChannelPath(chn).c_str(), &info);
  ChannelNoteViewsBuilt(chn, &info);
}

BOOL ChannelValueInvalid(float v) { return std::fabs(v) <= 1e18f ? FALSE : TRUE; }

std::wstring ChannelChangedSinceViews(short chn, const PLATFORMINPUT *now) {
  if (chn < 0 || chn > 8 || now == nullptr) return L"";
  ChannelSeen seen;
  {
    std::lock_guard<std::mutex> hold(SeenLock);
    seen = Seen[chn];
  }
  if (!seen.known || seen.path != ChannelPath(chn)) return L"";
  if (seen.size == now->size && seen.mtime.tv_sec == now->mtime.tv_sec && seen.mtime.tv_nsec == now->mtime.tv_nsec)
    return L"";
  return Head(chn) + L"WAS WRITTEN AFTER ITS VIEWS WERE BUILT: THE FILE CHANGED SINCE";
}

void ChannelViewsRebuildAsk(short chn) {
  if (chn < 0 || chn > 8 || Dsp.Dsp_Stat[chn] != 1) return;
  Dsp.VxiVxo_Upd_Stat[chn] = 1;
  DisplayViewBuildStart(FALSE, TRUE);
}

BOOL ChannelReadOpen(short chn, CHANNELREAD *r, std::wstring *fault) {
  *r = CHANNELREAD{};
  fault->clear();
  if (chn < 0 || chn > 8) {
    *fault = L"[" + std::to_wstring(chn) + L"] IS NO CHANNEL";
    return FALSE;
  }
  r->fd = PlatformOpenInput(ChannelPath(chn).c_str(), &r->info);
  if (r->fd < 0) {
    *fault = Head(chn) + InputFaultText(&r->info);
    return FALSE;
  }
  const long long pts = r->info.size / 4;
  const ULONG shown = Dsp.Fl_Sz[3][chn];
  if (pts != (long long)shown)
    *fault = Head(chn) + L"HOLDS [" + std::to_wstring(pts) + L"] POINTS, ITS VIEWS WERE BUILT FROM [" +
             std::to_wstring(shown) + L"]: THE FILE CHANGED SINCE";
  else
    *fault = ChannelChangedSinceViews(chn, &r->info);
  if (!fault->empty()) {
    close(r->fd);
    r->fd = -1;
    return FALSE;
  }
  r->chn = chn;
  r->pts = shown;
  return TRUE;
}

BOOL ChannelReadBlock(CHANNELREAD *r, ULONG first, float *buf, LONG count) {
  if (r->fd < 0 || count < 0 || (unsigned long long)first + (unsigned long long)count > r->pts) return FALSE;
  char *at = (char *)buf;
  size_t want = (size_t)count * sizeof(float);
  off_t pos = (off_t)first * 4;
  while (want > 0) {
    const ssize_t got = pread(r->fd, at, want, pos);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return FALSE;
    at += got;
    pos += got;
    want -= (size_t)got;
  }
  for (LONG i = 0; i < count; i++) {
    if (!ChannelValueInvalid(buf[i])) continue;
    if (std::isnan(buf[i])) r->nan++;
    r->invalid++;
    buf[i] = 0.0f;
  }
  return TRUE;
}

BOOL ChannelReadClose(CHANNELREAD *r, std::wstring *fault) {
  if (r->fd < 0) return FALSE;
  const BOOL same = PlatformInputUnchanged(r->fd, &r->info);
  close(r->fd);
  r->fd = -1;
  if (!same) *fault = Head(r->chn) + L"CHANGED WHILE IT WAS READ";
  return same;
}

std::wstring ChannelInvalidText(short chn, long long invalid, long long nan) {
  if (invalid <= 0) return L"";
  return Head(chn) + L"HOLDS [" + std::to_wstring(invalid) + L"] VALUES THAT ARE NO FINITE NUMBERS, OF THEM [" +
         std::to_wstring(nan) + L"] NaN AND [" + std::to_wstring(invalid - nan) +
         L"] INFINITE OR BEYOND 1e18: TAKEN AS 0";
}
