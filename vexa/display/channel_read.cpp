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
  std::wstring path;  // the file's path at that time
  CHANNELIDENTITY id;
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

void ChannelNoteViewsBuilt(short chn, const CHANNELIDENTITY *id) {
  if (chn < 0 || chn > 8) return;
  const std::wstring path = ChannelPath(chn);
  std::lock_guard<std::mutex> hold(SeenLock);
  Seen[chn].path = path;
  Seen[chn].id = id != nullptr ? *id : CHANNELIDENTITY{};
}

void ChannelNoteViewsRead(short chn) {
  if (chn < 0 || chn > 8) return;
  CHANNELIDENTITY id;
  const int fd = PlatformOpenInput(ChannelPath(chn).c_str());
  if (fd >= 0) {
    ChannelIdentityTake(fd, &id, TRUE);
    close(fd);
  }
  ChannelNoteViewsBuilt(chn, &id);
}

BOOL ChannelValueInvalid(float v) { return std::fabs(v) <= 1e18f ? FALSE : TRUE; }

std::wstring ChannelChangedSinceViews(short chn, int fd) {
  if (chn < 0 || chn > 8 || fd < 0) return L"";
  ChannelSeen seen;
  {
    std::lock_guard<std::mutex> hold(SeenLock);
    seen = Seen[chn];
  }
  if (!seen.id.known || seen.path != ChannelPath(chn)) return L"";
  CHANNELIDENTITY now;
  if (ChannelIdentitySame(&seen.id, fd, &now)) {
    // The same bytes under a new time (touched, copied back): the next look
    // takes the quick way.
    std::lock_guard<std::mutex> hold(SeenLock);
    if (Seen[chn].path == seen.path) Seen[chn].id = now;
    return L"";
  }
  if (now.known && now.size != seen.id.size)
    return Head(chn) + L"HOLDS [" + std::to_wstring(now.size / 4) + L"] POINTS, ITS VIEWS WERE BUILT FROM [" +
           std::to_wstring(seen.id.size / 4) + L"]: THE FILE CHANGED SINCE";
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
    *fault = ChannelChangedSinceViews(chn, r->fd);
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
