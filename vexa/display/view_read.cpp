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

static BOOL ReadReduced(short chn, short view, LONG *x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  EnterCriticalSection(DisplayViewLock());
  const float *ary = Dsp.Fl_Pt[view][chn];
  if (ary == nullptr) {
    LeaveCriticalSection(DisplayViewLock());
    return FALSE;
  }
  if (*x_data_init < 0) *x_data_init = 0;
  double ppx = Dsp.Pts_Pxl[view] != 0.0 ? Dsp.Pts_Pxl[view] : 1.0;
  long long b = (long long)(*x_data_init / ppx + 0.5);
  DebugArea(150, L"   BEG - CHN=%hd VIEW=%hd X_BEG=%ld X_DATA_INIT=%ld\n", chn, view, (long)b, (long)*x_data_init);
  long long half = x_data_sz / 2, S = DisplayViewPoints[view][chn];
  if (b + half > S) {
    if (b < half)
      b = 0;
    else
      b = S - half > 0 ? S - half : 0;
  }
  LONG n = 0;
  for (long long i = b; n < x_data_sz && i < S; i++) x_ary[n++] = ary[i];
  LeaveCriticalSection(DisplayViewLock());
  *x_totpts = n;
  *x_data_init = (LONG)(b * ppx + 0.5);
  DebugArea(150, L"   END - CHN=%hd VIEW=%hd X_DATA_INIT=%ld X_TOTPTS=%ld\n", chn, view, (long)*x_data_init, (long)n);
  return TRUE;
}

static BOOL ReadRaw(short chn, LONG *x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  // Opened without waiting: a FIFO or device put in the channel file's place
  // would hold the painting thread.
  PLATFORMINPUT info;
  FILE *fp = PlatformFOpenInput(path, &info);
  if (fp == nullptr) {
    Dsp.Dsp_Stat[chn] = 0;
    TCHAR text[500];
    TStrPrintf(text, 500, L"CHN=[%d] FAILED TO READ FILE=[%ls]: %ls", (int)chn, Dsp.TFlnm[chn],
               InputFaultText(&info).c_str());
    ShellStatusText(1, text);
    return FALSE;
  }
  // A file written since its views were built is not drawn against their
  // axis: it is named and its views are rebuilt.
  const std::wstring changed = ChannelChangedSinceViews(chn, &info);
  if (!changed.empty()) {
    fclose(fp);
    ShellStatusText(1, (changed + L": VIEWS REBUILT").c_str());
    ChannelViewsRebuildAsk(chn);
    return FALSE;
  }
  long long L = info.size / 4;
  if (L > (long long)CHANNEL_PTS_MAX) L = (long long)CHANNEL_PTS_MAX;
  long long tot = L < x_data_sz ? L : x_data_sz;
  if (tot > RAW_MAX_PTS) tot = RAW_MAX_PTS;
  if (tot <= 0) {
    fclose(fp);
    return FALSE;
  }
  *x_totpts = (LONG)tot;
  if (*x_data_init < 0) *x_data_init = 0;
  if (*x_data_init + tot > L) *x_data_init = (LONG)(L - tot);
  DebugArea(150, L"   BEG - CHN=%hd VIEW=%hd X_BEG=%ld X_DATA_INIT=%ld\n", chn, (short)3, 0L, (long)*x_data_init);
  fseeko(fp, (off_t)4 * (off_t)*x_data_init, SEEK_SET);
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
  DebugArea(150, L"   END - CHN=%hd VIEW=%hd X_DATA_INIT=%ld X_TOTPTS=%ld\n", chn, (short)3, (long)*x_data_init,
            (long)*x_totpts);
  return TRUE;
}

BOOL DisplayVxiVxoRead(short chn, short view_ct, LONG *x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts) {
  if (DisplayRestoreDirHook != nullptr) DisplayRestoreDirHook();
  if (chn < 0 || chn > 8 || view_ct < 0 || view_ct > 3 || x_ary == nullptr) return FALSE;
  if (view_ct != 3) return ReadReduced(chn, view_ct, x_data_init, x_data_sz, x_ary, x_totpts);
  return ReadRaw(chn, x_data_init, x_data_sz, x_ary, x_totpts);
}
