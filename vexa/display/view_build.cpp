// Building or reading the reduced views of one channel. A rebuild streams the
// raw file in blocks of BLOCK_PTS points, lays a natural cubic spline through
// each block and samples it at a whole number of interpolation points per
// view point; each view point keeps the maximum or the average of its points.
// Memory stays bounded by the block whatever the file size. The finished
// views are written to their files under a temporary name and renamed, so a
// failure never leaves a half-written view file.
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <thread>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/display/views.h"
#include "vexa/numerics/splines.h"
#include "vexa/shell/debug_log.h"
#include "vexa/shell/gui_hooks.h"
#include "vexa/shell/records/debug.h"
#include "vexa/shell/records/dsp.h"
#include "vexa/shell/records/mti.h"
#include "vexa/shell/records/win.h"
#include "vexa/shell/text.h"
#include "vexa/shell/typed_arrays.h"

#define BLOCK_PTS 1048576L
#define INVALID_VALUE 1e18
#define SEEK_LIMIT 2147483647.0
#define SIXTH (1.0 / 6.0)

static const TCHAR *const ViewName[3] = {L"OMNI", L"ITM1", L"ITM2"};

static void PrepStatus(int part, const TCHAR *fmt, short chn, const TCHAR *flnm) {
  TCHAR text[500];
  TStrPrintf(text, 500, fmt, (int)chn, flnm);
  ShellStatusText(part, text);
}

static void PrepBox(const TCHAR *text, const TCHAR *caption) {
  MessageBox(Win.Parent_Hwnd, text, caption,
             (wcscmp(caption, L"Error") == 0 ? MB_ICONERROR : MB_ICONWARNING) | MB_OK | MB_SYSTEMMODAL);
}

// Replaces the published view v of chn by ary (size sz) under the view lock;
// the old array is freed.
static void PublishView(short chn, short v, float **ary, ULONG sz) {
  EnterCriticalSection(DisplayViewLock());
  float *old = Dsp.Fl_Pt[v][chn];
  Dsp.Fl_Pt[v][chn] = *ary;
  Dsp.Fl_Sz[v][chn] = sz;
  DisplayViewPoints[v][chn] = *ary != nullptr ? sz : 0;
  LeaveCriticalSection(DisplayViewLock());
  *ary = nullptr;
  FFree1Dim(&old);
}

static void FreeViews(short chn) {
  for (short v = 0; v < 3; v++) {
    float *none = nullptr;
    PublishView(chn, v, &none, Dsp.Fl_Sz[v][chn]);
  }
}

// The abort request of slot 0, polled without waiting. Without an event
// (a build run outside the thread layer) there is nothing to poll.
static BOOL AbortRequested(void) {
  if (Mti.FuncAlive_EHwnd[0] == nullptr) return FALSE;
  return WaitForSingleObject(Mti.FuncAlive_EHwnd[0], 0) != WAIT_TIMEOUT;
}

// Writes count floats to path through a temporary file in the same folder.
static BOOL WriteViewFile(const TCHAR *path, const float *values, ULONG count) {
  TCHAR folder[600], tmp[700];
  TStrCopyCut(folder, 600, path);
  TCHAR *cut = wcsrchr(folder, L'\\');
  if (cut != nullptr)
    *cut = 0;
  else
    folder[0] = 0;
  if (!PlatformTempFileName(folder, L"__vxview", tmp, 700)) return FALSE;
  FILE *fp = _wfopen(tmp, L"wb");
  BOOL ok = fp != nullptr;
  if (ok && count > 0) ok = fwrite(values, sizeof(float), count, fp) == count;
  if (fp != nullptr && fclose(fp) != 0) ok = FALSE;
  if (ok) chmod(PlatformNativePath(tmp).c_str(), 0666);
  if (ok) ok = PlatformRenameOver(tmp, path);
  if (!ok) _wunlink(tmp);
  return ok;
}

static BOOL ReadPath(short chn) {
  PrepStatus(0, L"[%d] [%ls] READING VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  TCHAR name[620];
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] == 2) continue;
    ULONG sz = Dsp.Fl_Sz[v][chn];
    float *ary = nullptr;
    if (FAlloc1Dim(&ary, (LONG)sz) != 1) {
      PrepBox(L"DisplayVxiVxoPrep()/Dsp.Fl_Pt - CORE ALLOCATION ERROR", L"Error");
      Dsp.Dsp_Stat[chn] = 0;
      return FALSE;
    }
    ViewFileName(chn, v, Win.View_Type[v][chn] == 1 ? L'a' : L'm', name, 620);
    FILE *fp = _wfopen(name, L"rb");
    if (fp == nullptr) {
      FFree1Dim(&ary);
      PublishView(chn, v, &ary, sz);
      const TCHAR *last = wcsrchr(name, L'\\');
      TCHAR text[800];
      TStrPrintf(text, 800, L"CHN=[%d] FAILED TO READ FILE=[%ls]", (int)chn, last ? last + 1 : name);
      PrepBox(text, L"Warning");
      Dsp.Dsp_Stat[chn] = 0;
      return FALSE;
    }
    if (sz > 0) (void)fread(ary, sizeof(float), sz, fp);  // a short file leaves zeros
    fclose(fp);
    PublishView(chn, v, &ary, sz);
  }
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep(2)");
  return TRUE;
}

struct ViewState {
  BOOL on;
  float *ary;
  ULONG sz;
  double fs_out, fs_in, h;
  LONG d;
  unsigned long long k, j;
  double max, sum;
  double n;
};

// Samples the block's spline for one view from its next interpolation point
// up to the block end F_end, completing view points as it goes. Views only
// read the block, so the three views of a block run side by side.
static void EvalView(ViewState *w, bool is_max, const double *xa, const double *ya, const double *y2a, LONG m,
                     double F_end) {
  const double fs_in = w->fs_in, fs_out = w->fs_out, h = w->h;
  float *const ary = w->ary;
  const unsigned long long sz = w->sz;
  unsigned long long k = w->k, j = w->j;
  double vmax = w->max, sum = w->sum, n = w->n;
  double next_end = fs_out * ((double)j + 0.499999);
  LONG klo = 1;
  double xv = (double)k * fs_in;
  while (xv < F_end) {
    double yv;
    // Knot interval [klo, klo + 1] holding xv; the end pieces continue beyond the knots.
    while (klo < m - 1 && xa[klo + 1] <= xv) klo++;
    if (m == 1) {
      yv = ya[1];
    } else {
      const LONG khi = klo + 1;
      const double hh = xa[khi] - xa[klo], inv = 1.0 / hh;
      const double a = (xa[khi] - xv) * inv, b = (xv - xa[klo]) * inv;
      yv = a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (hh * hh) * SIXTH;
    }
    if (is_max) {
      if (yv > vmax) vmax = yv;
    } else {
      sum += yv;
    }
    if (xv + h >= next_end) {
      if (j < sz) {
        double val = is_max ? vmax : sum / n;
        if (fabs(val) > INVALID_VALUE) val = 0.0;
        ary[j] = (float)val;
      }
      j++;
      next_end = fs_out * ((double)j + 0.499999);
      vmax = -1e20;
      sum = 0.0;
      n = 0.0;
    }
    k++;
    n += 1.0;
    xv = (double)k * fs_in;
  }
  w->k = k;
  w->j = j;
  w->max = vmax;
  w->sum = sum;
  w->n = n;
}

static void FreeWork(double **x, double **y, double **y2, float **buf) {
  DFree1Dim(x);
  DFree1Dim(y);
  DFree1Dim(y2);
  FFree1Dim(buf);
}

static BOOL IsBlankName(const TCHAR *flnm) {
  const TCHAR *last = wcsrchr(flnm, L'\\');
  last = last ? last + 1 : flnm;
  return wcscmp(last, L"blank") == 0 || wcscmp(last, L"Blank") == 0 || wcscmp(last, L"BLANK") == 0;
}

static BOOL RebuildPath(short chn) {
  PrepStatus(0, L"[%d] [%ls] WRT VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  double W = (double)Win.Page_Pixels;
  ViewState vs[3] = {};
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] == 2) continue;
    vs[v].on = TRUE;
    vs[v].sz = (ULONG)(W * Win.X_Pages[v] + 0.5);
    double wp = W * Win.X_Pages[v];
    Dsp.Pts_Pxl[v] = wp != 0.0 ? (double)Dsp.Fl_Sz[3][chn] / wp : 1.0;
    Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * Dsp.Frq_Stp[3];
    DebugArea(104,
              L"  PREP (BEG) - CHN=[%d] X_PAGES[ %ls ] = %lf FL_SZ[ WIN_RAW ][ "
              L"%ld ]/Win.Page_Pixels = %lf\n",
              (int)chn, ViewName[v], Win.X_Pages[v], (long)chn, W > 0 ? Dsp.Fl_Sz[3][chn] / W : 0.0);
    if (FAlloc1Dim(&vs[v].ary, (LONG)vs[v].sz) != 1) {
      for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
      PrepBox(L"DisplayVxiVxoPrep()/Dsp.Fl_Pt - CORE ALLOCATION ERROR", L"Error");
      Dsp.Dsp_Stat[chn] = 0;
      return FALSE;
    }
  }
  TCHAR raw[600];
  TStrPrintf(raw, 600, L"%ls\\%ls", Dsp.Dir_Path, Dsp.TFlnm[chn]);
  BOOL blank = IsBlankName(Dsp.TFlnm[chn]);
  FILE *fp = _wfopen(raw, L"rb");
  if (fp == nullptr) {
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    TCHAR text[800];
    TStrPrintf(text, 800, L"CHN=[%d] FAILED TO READ RAW FILE=[%ls]", (int)chn, Dsp.TFlnm[chn]);
    PrepBox(text, L"Warning");
    Dsp.Dsp_Stat[chn] = 0;
    return FALSE;
  }
  double *xa = nullptr, *ya = nullptr, *y2a = nullptr;
  float *buf = nullptr;
  if (DAlloc1Dim(&xa, BLOCK_PTS + 1) != 1 || DAlloc1Dim(&ya, BLOCK_PTS + 1) != 1 ||
      DAlloc1Dim(&y2a, BLOCK_PTS + 1) != 1 || FAlloc1Dim(&buf, BLOCK_PTS) != 1) {
    FreeWork(&xa, &ya, &y2a, &buf);
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    fclose(fp);
    PrepBox(
        L"DisplayVxiVxoPrep()/f2i_dpt/i_frq_dpt/i_itn_dpt/i_itn_fpt - CORE "
        L"ALLOCATION ERROR",
        L"Warning");
    Dsp.Dsp_Stat[chn] = 0;
    return FALSE;
  }
  DebugArea(104, L"   PREP (INTP) - CHN=[%d] RAW DATA FILE OPENED & SPACE ALLOCATED\n", (int)chn);
  for (short v = 0; v < 3; v++) {
    if (!vs[v].on) continue;
    vs[v].fs_out = fabs(Dsp.Frq_Stp[v]);
    vs[v].d = (LONG)(Dsp.Frq_Stp[v] / Dsp.Frq_Stp[3] + 0.5);
    if (vs[v].d == 0) {
      vs[v].on = FALSE;
      Win.View_Type[v][chn] = 2;
      continue;
    }
    vs[v].fs_in = fabs(Dsp.Frq_Stp[v] / vs[v].d);
    vs[v].h = vs[v].fs_in / 2.0;
    vs[v].max = -1e20;
    vs[v].sum = 0.0;
    vs[v].n = 1.0;
    DebugArea(150, L"   PREP (INTP) - %ls FL_SZ=%ld PTS_PXL=%lf\n", ViewName[v], (long)vs[v].sz, Dsp.Pts_Pxl[v]);
  }
  double r = fabs(Dsp.Frq_Stp[3]);
  double F0 = 0.0;
  unsigned long long b_prev = 0;
  long invalid = 0;
  long long total = 0;
  BOOL failed = FALSE;
  while (!blank) {
    size_t m = fread(buf, sizeof(float), BLOCK_PTS, fp);
    if (m == 0) break;
    if (AbortRequested()) {
      if (Mti.FuncDone_EHwnd[0] != nullptr) SetEvent(Mti.FuncDone_EHwnd[0]);
      ShellStatusText(0, L"VIEW PROCESSING RETURNING");
      Dsp.Dsp_Stat[chn] = 0;
      FreeWork(&xa, &ya, &y2a, &buf);
      fclose(fp);
      for (short v = 0; v < 3; v++)
        if (vs[v].ary != nullptr) PublishView(chn, v, &vs[v].ary, vs[v].sz);
      return FALSE;
    }
    double x = F0;
    for (size_t i = 0; i < m; i++) {
      xa[i + 1] = x;
      double yv = buf[i];
      if (fabs(yv) >= INVALID_VALUE) {
        yv = 0.0;
        invalid++;
      }
      ya[i + 1] = yv;
      x += r;
    }
    double F_end = F0 + (double)m * r;
    if (m >= 2 && DSpline(xa, ya, (LONG)m, 1e30, 1e30, y2a, FALSE) != 1) {
      failed = TRUE;
      break;
    }
    std::thread helpers[3];
    for (short v = 0; v < 3; v++) {
      if (!vs[v].on) continue;
      const bool is_max = Win.View_Type[v][chn] == 0;
      ViewState *w = &vs[v];
      if (v == 0)
        EvalView(w, is_max, xa, ya, y2a, (LONG)m, F_end);
      else {
        try {
          helpers[v] = std::thread(EvalView, w, is_max, xa, ya, y2a, (LONG)m, F_end);
        } catch (...) {  // no thread to spare: this one does the view
          EvalView(w, is_max, xa, ya, y2a, (LONG)m, F_end);
        }
      }
    }
    for (auto &t : helpers)
      if (t.joinable()) t.join();
    if (failed) break;
    F0 = 1e20;
    for (short v = 0; v < 3; v++) {
      if (!vs[v].on) continue;
      double next = (double)vs[v].k * vs[v].fs_in;
      if (next < F0) {
        if (next > 0) {
          F0 = next;
        } else {
          vs[v].on = FALSE;
          Win.View_Type[v][chn] = 2;
          static const TCHAR *const msg[3] = {L"OMNI VIEW ERROR\n\nDISABLING",
                                              L"INTERMEDIATE VIEW 1 ERROR\n\nDISABLING",
                                              L"INTERMEDIATE VIEW 2 ERROR\n\nDISABLING"};
          PrepBox(msg[v], L"Warning");
        }
      }
    }
    if (F0 <= 0 || fabs(F0 / r) >= SEEK_LIMIT) {
      TCHAR err[500];
      if (F0 <= 0)
        TStrCopy(err, 500, L"DisplayVxiVxoPrep()\n\nINTERNAL ERROR\n\nABORTING");
      else
        TStrPrintf(err, 500,
                   L"DisplayVxiVxoPrep()\n\nEXCEEDED LONG INTEGER FOR FILE "
                   L"SEEK\n\nFRQ BEG=[%lf] FRQ STP IN=[%lf]\n\nABORTING",
                   F0, r);
      PrepBox(err, L"Error");
      failed = TRUE;
      break;
    }
    // The next block starts at the sample below the next abscissa asked
    // for; the file is repositioned only when that is not where it stands.
    unsigned long long b = (unsigned long long)(F0 / r);
    if (b - b_prev != (unsigned long long)m) fseeko(fp, (off_t)(4ULL * b), SEEK_SET);
    F0 = (double)b * r;
    b_prev = b;
    total += (long long)m;
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%d] [%ls] LNS=[%lld]", (int)chn, Dsp.TFlnm[chn], total);
    ShellStatusText(2, text);
    // Done when every view is full (a view built from the start) or the file has ended.
    BOOL all_full = TRUE;
    for (short v = 0; v < 3; v++)
      if (vs[v].j < vs[v].sz) all_full = FALSE;
    if (all_full || m < (size_t)BLOCK_PTS) break;
  }
  if (failed) {
    Dsp.Dsp_Stat[chn] = 0;
    FreeWork(&xa, &ya, &y2a, &buf);
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    fclose(fp);
    return FALSE;
  }
  if (invalid > 0) {
    TCHAR text[300];
    TStrPrintf(text, 300,
               L"DSP VXI&VXM&VXO PREP\n\nNUMBER OF POINTS WHERE MAX FLOAT "
               L"EXCEEDED=[%ld]",
               invalid);
    PrepBox(text, L"Warning");
  }
  fclose(fp);
  FreeWork(&xa, &ya, &y2a, &buf);

  PrepStatus(0, L"[%d] [%ls] WRITING VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  for (short v = 0; v < 3; v++) {
    if (vs[v].ary == nullptr) continue;
    if (Win.View_Type[v][chn] == 2) {
      PublishView(chn, v, &vs[v].ary, vs[v].sz);
      continue;
    }
    TCHAR name[620], other[620];
    TCHAR kind = Win.View_Type[v][chn] == 1 ? L'a' : L'm';
    ViewFileName(chn, v, kind, name, 620);
    ViewFileName(chn, v, kind == L'a' ? L'm' : L'a', other, 620);
    if (PlatformFileExists(other)) _wunlink(other);
    DebugArea(104, L"   PREP (WRT FILE) - CHN=[%d] VIEW=[%d] TYPE=[%d] FLNM=[%ls]\n", (int)chn, (int)v,
              (int)Win.View_Type[v][chn], Dsp.TFlnm[chn]);
    if (!WriteViewFile(name, vs[v].ary, vs[v].sz)) {
      Dsp.Dsp_Stat[chn] = 0;
      TCHAR text[500];
      TStrPrintf(text, 500, L"[%d] [%ls%ls%lc] FAILED TO CREATE FILE", (int)chn, Dsp.TFlnm[chn], ViewFileExt[v], kind);
      ShellStatusText(3, text);
    }
    PublishView(chn, v, &vs[v].ary, vs[v].sz);
  }
  Dsp.VxiVxo_Upd_Stat[chn] = 0;
  DebugArea(104, L"   PREP (WRT FILE) - END - CHN=[%d] UPD=[%d]\n", (int)chn, (int)Dsp.VxiVxo_Upd_Stat[chn]);
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
  return TRUE;
}

BOOL DisplayVxiVxoPrep(short chn) {
  if (chn < 0 || chn > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugMsgBox(L"BF", 3, L"DisplayVxiVxoPrep()");
  ViewFolderEnsure();
  ViewFilesRenameOld(chn);
  BOOL all_none = TRUE;
  TCHAR name[620];
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] != 2) {
      all_none = FALSE;
      continue;
    }
    for (TCHAR kind : {L'a', L'm'}) {
      ViewFileName(chn, v, kind, name, 620);
      if (PlatformFileExists(name)) {
        DebugArea(104,
                  L"   PREP (BEG FILE) - UNLINK %ls - CHN=[%d] VIEW=[%d] "
                  L"FLNM=[%ls]\n",
                  kind == L'a' ? L"AVE" : L"MAX", (int)chn, (int)v, Dsp.TFlnm[chn]);
        _wunlink(name);
      }
    }
  }
  if (all_none) {
    if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
    return TRUE;
  }
  if (Dsp.Dsp_Stat[chn] == 1 && Dsp.VxiVxo_Upd_Stat[chn] == 0) return ReadPath(chn);
  if (Dsp.Dsp_Stat[chn] == 1) return RebuildPath(chn);
  FreeViews(chn);
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
  return TRUE;
}
