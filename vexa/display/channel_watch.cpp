// Channels taken off the display because their file could not be shown, and
// their return; and the notices that tell the user what changed in the plot.
//
// A channel whose file became unusable (a FIFO, a folder, gone, no whole
// point) leaves the display with its cause named. It is not forgotten: once
// a usable channel file stands under its name again (another file than the
// one it left for), it comes back and its views are built anew, which the
// status bar says too.
#include <mutex>
#include <string>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"

namespace {

// What stood under a channel's name when it was taken off: its kind, and for
// a file of a kind that can be shown, the file (device and inode), its size
// and its modification and change times (a file rewritten with its old
// modification time put back still has a new change time).
struct FileLook {
  int kind = PLATFORM_INPUT_MISSING;
  PLATFORMINPUT info;
  bool operator==(const FileLook &o) const { return PlatformInputSameState(&info, &o.info) == TRUE; }
};

struct Withdrawn {
  bool on = false;
  std::wstring path;  // the channel file's path when it was taken off
  FileLook look;
};

std::mutex WatchLock;
Withdrawn Away[9];

std::wstring WatchedPath(short chn) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  return path;
}

FileLook LookAt(const std::wstring &path) {
  PLATFORMINPUT info;
  PlatformInputProbe(path.c_str(), &info);
  FileLook look;
  look.kind = info.kind;
  look.info = info;
  return look;
}

}  // namespace

void DisplayNotice(const TCHAR *text) {
  ViewNoteNotice(text);
  ShellStatusNotice(text);
}

void ChannelWithdrawNote(short chn) {
  if (chn < 0 || chn > 8) return;
  const std::wstring path = WatchedPath(chn);
  const FileLook look = LookAt(path);
  std::lock_guard<std::mutex> hold(WatchLock);
  Away[chn].on = true;
  Away[chn].path = path;
  Away[chn].look = look;
}

void ChannelWithdraw(short chn, const std::wstring &fault) {
  if (chn < 0 || chn > 8) return;
  ChannelWithdrawNote(chn);
  FileLook look;
  {
    std::lock_guard<std::mutex> hold(WatchLock);
    look = Away[chn].look;
  }
  Dsp.Dsp_Stat[chn] = 0;
  // A failure of the run (a run without a display names it and ends with 1)
  // and a notice in the status bar.
  ViewNoteFailure(fault.c_str());
  ShellStatusNotice((fault + L": NOT SHOWN UNTIL IT IS A CHANNEL FILE AGAIN").c_str());
  // Something under the name that is no channel file gets a box too.
  if (look.kind != PLATFORM_INPUT_MISSING && look.kind != PLATFORM_INPUT_DANGLING)
    ShellNoticeBox((L"CHANNEL FILE NOT SHOWN\n\n" + fault).c_str());
}

BOOL ChannelWithdrawn(short chn) {
  if (chn < 0 || chn > 8) return FALSE;
  std::lock_guard<std::mutex> hold(WatchLock);
  return Away[chn].on ? TRUE : FALSE;
}

BOOL ChannelsReturn(void) {
  BOOL back = FALSE;
  for (short c = 0; c < 9; c++) {
    Withdrawn w;
    {
      std::lock_guard<std::mutex> hold(WatchLock);
      w = Away[c];
    }
    if (!w.on) continue;
    const std::wstring path = WatchedPath(c);
    // Shown again by the user, or another file named for the channel: the
    // channel is no longer the one taken off.
    if (Dsp.Dsp_Stat[c] == 1 || path != w.path) {
      std::lock_guard<std::mutex> hold(WatchLock);
      Away[c].on = false;
      continue;
    }
    const FileLook look = LookAt(path);
    if (look == w.look || look.kind != PLATFORM_INPUT_REGULAR || !ChannelFileFault(c, 0).empty()) continue;
    {
      std::lock_guard<std::mutex> hold(WatchLock);
      Away[c].on = false;
    }
    Dsp.Dsp_Stat[c] = 1;
    Dsp.VxiVxo_Upd_Stat[c] = 1;
    Dsp.Fl_Sz[3][c] = GetFileStat(-1, Dsp.TFlnm[c]);
    const std::wstring text = L"[" + std::to_wstring(c) + L"] [" + Dsp.TFlnm[c] +
                              L"] IS A CHANNEL FILE AGAIN: SHOWN, ITS VIEWS REBUILT";
    DisplayNotice(text.c_str());
    back = TRUE;
  }
  return back;
}

void ChannelsWithdrawnForget(void) {
  std::lock_guard<std::mutex> hold(WatchLock);
  for (Withdrawn &w : Away) w = Withdrawn{};
}
