// The values of one channel that the plot window shows: from the in-memory
// reduced view, or in the raw view from the channel file (optionally smoothed;
// a file written since its views were built is named, not drawn).
#include <cmath>
#include <cstdio>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Most values the painter's buffers take in the raw view.
#define RAW_MAX_PTS 20000

BOOL (*DisplayRestoreDirHook)(void) = nullptr;

// Raw points per view point of the shared axis in a reduced view.
static double AxisStep(short view) { return Dsp.Pts_Pxl[view] != 0.0 ? Dsp.Pts_Pxl[view] : 1.0; }

// The view start b of the window at raw point x (the nearest view point of
// the shared axis).
static long long AxisStart(short view, LONG x) { return (long long)((x < 0 ? 0 : x) / AxisStep(view) + 0.5); }

static void ReducedStart(short chn, short view, LONG *x_data_init, LONG x_data_sz) {
  EnterCriticalSection(DisplayViewLock());
  const long long S = Dsp.Fl_Pt[view][chn] != nullptr ? (long long)DisplayViewPoints[view][chn] : 0;
  LeaveCriticalSection(DisplayViewLock());
  if (S == 0) return;
  if (*x_data_init < 0) *x_data_init = 0;
  const double ppx = AxisStep(view);
  long long b = AxisStart(view, *x_data_init);
  DebugArea(150, L"   BEG - CHN=%hd VIEW=%hd X_BEG=%ld X_DATA_INIT=%ld\n", chn, view, (long)b, (long)*x_data_init);
  const long long half = x_data_sz / 2;
  if (b + half > S) {
    if (b < half)
      b = 0;
    else
      b = S - half > 0 ? S - half : 0;
  }
  *x_data_init = (LONG)(b * ppx + 0.5);
}

// Column i of the window shows view point b + i of the shared axis, at raw
// position (b + i) x the axis step. A view that spans its channel at that
// step is copied point for point; one at another step (its channel holds
// another number of points than the one the axis was set from) gives each
// column its view points under the column's raw span, reduced as the view
// is (maximum or average), so the channel lies at its own positions.
static BOOL ReadReducedAt(short chn, short view, LONG x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  EnterCriticalSection(DisplayViewLock());
  const float *ary = Dsp.Fl_Pt[view][chn];
  const long long S = DisplayViewPoints[view][chn];
  if (ary == nullptr || S == 0) {
    LeaveCriticalSection(DisplayViewLock());
    return FALSE;
  }
  const double P = AxisStep(view);
  const ULONG raw = DisplayViewRawPoints[view][chn];
  const double own = raw != 0 ? (double)raw / (double)S : P;
  const long long b = AxisStart(view, x_data_init);
  LONG n = 0;
  if (std::fabs(own - P) <= 1e-9 * P) {
    for (long long i = b; n < x_data_sz && i < S; i++) x_ary[n++] = ary[i];
  } else {
    const bool is_max = Win.View_Type[view][chn] == 0;
    for (; n < x_data_sz; n++) {
      const double p = (double)(b + n) * P;
      long long lo = (long long)std::floor((p - P / 2.0) / own + 0.5);
      long long hi = (long long)std::floor((p + P / 2.0) / own + 0.5) - 1;
      if (hi < lo) lo = hi = (long long)std::floor(p / own + 0.5);
      if (lo < 0) lo = 0;
      if (lo >= S) break;
      if (hi >= S) hi = S - 1;
      double acc = ary[lo];
      for (long long j = lo + 1; j <= hi; j++) acc = is_max ? (ary[j] > acc ? ary[j] : acc) : acc + ary[j];
      x_ary[n] = (float)(is_max ? acc : acc / (double)(hi - lo + 1));
    }
  }
  LeaveCriticalSection(DisplayViewLock());
  *x_totpts = n;
  DebugArea(150, L"   END - CHN=%hd VIEW=%hd X_DATA_INIT=%ld X_TOTPTS=%ld\n", chn, view, (long)x_data_init, (long)n);
  return n > 0 ? TRUE : FALSE;
}

static void RawStart(short chn, LONG *x_data_init, LONG x_data_sz) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  PLATFORMINPUT info;
  PlatformInputProbe(path, &info);
  if (info.kind != PLATFORM_INPUT_REGULAR) return;
  long long L = info.size / 4;
  if (L > (long long)CHANNEL_PTS_MAX) L = (long long)CHANNEL_PTS_MAX;
  long long tot = L < x_data_sz ? L : x_data_sz;
  if (tot > RAW_MAX_PTS) tot = RAW_MAX_PTS;
  if (tot <= 0) return;
  if (*x_data_init < 0) *x_data_init = 0;
  if (*x_data_init + tot > L) *x_data_init = (LONG)(L - tot);
}

// Raw point i of every channel lies at the same frequency: the window is the
// raw points from x_data_init on, as many as the channel holds there.
static BOOL ReadRawAt(short chn, LONG x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  // Opened without waiting: a FIFO or device put in the channel file's place
  // would hold the painting thread.
  PLATFORMINPUT info;
  FILE *fp = PlatformFOpenInput(path, &info);
  if (fp == nullptr) {
    // Taken off the display as a pass takes it off: named, with a box when
    // something that is no channel file stands there; it comes back once
    // the file is a channel file again.
    TCHAR text[500];
    TStrPrintf(text, 500, L"CHN=[%d] FAILED TO READ FILE=[%ls]: %ls", (int)chn, Dsp.TFlnm[chn],
               InputFaultText(&info).c_str());
    ShellStatusText(1, text);
    ChannelWithdraw(chn, L"[" + std::to_wstring(chn) + L"] [" + Dsp.TFlnm[chn] + L"] " + InputFaultText(&info));
    return FALSE;
  }
  // A file written since its views were built is not drawn against their
  // axis: it is named and its views are rebuilt.
  const std::wstring changed = ChannelChangedSinceViews(chn, fileno(fp));
  if (!changed.empty()) {
    fclose(fp);
    DisplayNotice((changed + L": VIEWS REBUILT").c_str());
    ChannelViewsRebuildAsk(chn);
    return FALSE;
  }
  long long L = info.size / 4;
  if (L > (long long)CHANNEL_PTS_MAX) L = (long long)CHANNEL_PTS_MAX;
  const LONG x = x_data_init < 0 ? 0 : x_data_init;
  long long tot = L - x < x_data_sz ? L - x : x_data_sz;
  if (tot > RAW_MAX_PTS) tot = RAW_MAX_PTS;
  if (tot <= 0) {
    fclose(fp);
    return FALSE;
  }
  *x_totpts = (LONG)tot;
  DebugArea(150, L"   BEG - CHN=%hd VIEW=%hd X_BEG=%ld X_DATA_INIT=%ld\n", chn, (short)3, 0L, (long)x);
  fseeko(fp, (off_t)4 * (off_t)x, SEEK_SET);
  if ((long long)fread(x_ary, sizeof(float), (size_t)tot, fp) != tot) {
    fclose(fp);
    return FALSE;
  }
  long count = 0;
  for (long long i = 0; i < tot; i++)
    if (ChannelValueInvalid(x_ary[i])) {
      x_ary[i] = 0.0f;
      count++;
    }
  if (count > 0) {
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%d] CHN [%ls] MAX FLOAT NUMBER=[%ld]", (int)chn, Dsp.TFlnm[chn], count);
    ShellStatusText(3, text);
  }
  if (Win.FFT_Stat == 1 && !FSmooth(x_ary, Cnv.FFT_Win, *x_totpts)) {
    fclose(fp);
    return FALSE;
  }
  fclose(fp);
  DebugArea(150, L"   END - CHN=%hd VIEW=%hd X_DATA_INIT=%ld X_TOTPTS=%ld\n", chn, (short)3, (long)x,
            (long)*x_totpts);
  return TRUE;
}

void DisplayWindowStart(short chn, short view_ct, LONG *x_data_init, LONG x_data_sz) {
  if (chn < 0 || chn > 8 || view_ct < 0 || view_ct > 3) return;
  if (view_ct != 3)
    ReducedStart(chn, view_ct, x_data_init, x_data_sz);
  else
    RawStart(chn, x_data_init, x_data_sz);
}

BOOL DisplayVxiVxoReadAt(short chn, short view_ct, LONG x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  if (DisplayRestoreDirHook != nullptr) DisplayRestoreDirHook();
  if (chn < 0 || chn > 8 || view_ct < 0 || view_ct > 3 || x_ary == nullptr) return FALSE;
  if (view_ct != 3) return ReadReducedAt(chn, view_ct, x_data_init, x_data_sz, x_ary, x_totpts);
  return ReadRawAt(chn, x_data_init, x_data_sz, x_ary, x_totpts);
}

BOOL DisplayVxiVxoRead(short chn, short view_ct, LONG *x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  if (DisplayRestoreDirHook != nullptr) DisplayRestoreDirHook();
  if (chn < 0 || chn > 8 || view_ct < 0 || view_ct > 3 || x_ary == nullptr) return FALSE;
  DisplayWindowStart(chn, view_ct, x_data_init, x_data_sz);
  return DisplayVxiVxoReadAt(chn, view_ct, *x_data_init, x_data_sz, x_ary, x_totpts);
}
