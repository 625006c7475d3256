// Loading the data of a child window's ASCII or binary display into the Cnl
// draw arrays: a column file (Y values, X and Y values resampled onto even
// X, or marker positions turned into their spacing differences), optionally
// as its Allan deviation and on log-log axes; the results of a Voigt or
// ringdown sequence fit; the time record of an experiment channel. The whole
// load runs under Win.ChildRead_lpCritSect.
#include <cmath>
#include <cwchar>

#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/child_view.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/fft_transforms.h"
#include "vexa/records/cnl.h"
#include "vexa/records/exp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

struct ReadLock {
  ReadLock() { EnterCriticalSection(&Win.ChildRead_lpCritSect); }
  ~ReadLock() { LeaveCriticalSection(&Win.ChildRead_lpCritSect); }
};

// Minimum and maximum of the window's curve 0 over points mk1 .. mk2 (all
// points when both are 0 or they do not lie inside).
void CurveRange(short w, short t, const double *v, LONG n, LONG mk1, LONG mk2) {
  double ave = 0.0;
  ManFindMinMaxAveRMS1DAry(nullptr, nullptr, (double *)v, n, mk1, mk2, &Cnl.C_Dsp_Y_Min[w][t][0],
                           &Cnl.C_Dsp_Y_Max[w][t][0], &ave, nullptr);
}

void RangeOverMarks(short w, short t, const double *v, LONG n) {
  CurveRange(w, t, v, n, Win.Child_Mark_LAry[w][t][0], Win.Child_Mark_LAry[w][t][1]);
}

// A binary series of n points loaded: its count and its range over all points.
void SeriesLoaded(short w, short t, const double *v, ULONG n) {
  Cnl.C_Tot_UPts[w][t] = n;
  CurveRange(w, t, v, (LONG)n, 0, 0);
}

int AskMissingColumn(void) {
  TCHAR text[600];
  TStrPrintf(text, 600,
                L"FILE [%ls]\n\nY ASCII DATA (COLUMN 2) MISSING\n\nPLOT AS Y DATA ONLY [YES] | MARKER DIAG (DRAV) [NO] | "
                L"ABORT [ABORT]?",
                Cnl.C_PosFlnm);
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}

// Log-log display of n values: x(i) = log10(i + 1) n / log10(n), y(i) =
// log10(value i), interpolated onto even x. Refused (the switch cleared)
// below 2 values or with a value not above 0; the load goes on linearly.
void LogLogValues(short w, short t, LONG n) {
  double *v = Cnl.Y_Draw_DAry1[w][t];
  BOOL valid = n >= 2;
  for (LONG i = 0; valid && i < n; i++)
    if (!(v[i] > 0.0)) valid = FALSE;
  if (!valid) {
    Cnl.C_LogLog_Stat = 0;
    ShellMessage(L"Warning", L"ChildDataRead()\n\nINVALID LOG ARGUMENT FOR LOG/LOG SCALE\n\nABORTING");
    return;
  }
  if (DReAlloc1Dim(&Cnl.Y_Draw_DAry2[w][t], n) != 1 || DReAlloc1Dim(&Cnl.Y_Draw_DAry3[w][t], n) != 1) {
    Cnl.Y_Draw_DAry3_1DSz_Old[w][t] = 0;
    Cnl.C_LogLog_Stat = 0;
    ShellMessage(L"Error", L"ChildDataRead()\n\nCnl.Y_Draw_DAry2/Cnl.Y_Draw_DAry3\n\nCORE ALLOCATION ERROR");
    return;
  }
  Cnl.Y_Draw_DAry3_1DSz_Old[w][t] = n;
  double *x = Cnl.Y_Draw_DAry2[w][t], *y = Cnl.Y_Draw_DAry3[w][t];
  double scale = n / std::log10((double)n);
  for (LONG i = 0; i < n; i++) {
    x[i] = std::log10((double)i + 1.0) * scale;
    y[i] = std::log10(v[i]);
  }
  if (!InterpolateFileAry(FALSE, nullptr, nullptr, n, nullptr, nullptr, nullptr, x, y, v, TRUE)) {
    Cnl.C_AllanVar_Stat = 0;
    ShellMessage(L"Error", L"ChildDataRead()\n\nALLAN VAR/DEV\n\nINTERPOLATION FAILED");
  }
}

// Marker positions of the file's first column turned into spacing
// differences (type 2).
BOOL MarkerDiffRead(short w, short t) {
  LONG *pos = nullptr;
  ULONG m = 0;
  if (!ManAsciiFileRead(Cnl.C_PosFlnm, 1, &pos, nullptr, nullptr, &m, TRUE) || m == 0) {
    LFree1Dim(&pos);
    Cnl.Mks_UPts = 0;
    return FALSE;
  }
  if (pos[0] != 0) {
    // ManAsciiFileRead leaves one spare element behind the values.
    for (ULONG i = m; i > 0; i--) pos[i] = pos[i - 1];
    pos[0] = 0;
    m++;
  }
  if (DReAlloc1Dim(&Cnl.Y_Draw_DAry1[w][t], (LONG)m) != 1) {
    LFree1Dim(&pos);
    ShellMessage(L"Error", L"ChildDataRead()/Cnl.Y_Draw_DAry1 - CORE ALLOCATION ERROR");
    return FALSE;
  }
  Cnl.C_MkDif_Pts = MarkerSpacingDiffs(pos, (LONG)m, Cnl.Y_Draw_DAry1[w][t]);
  LFree1Dim(&pos);
  if (DisplayLink.CsMkOpenRead != nullptr) DisplayLink.CsMkOpenRead(FALSE);
  RangeOverMarks(w, t, Cnl.Y_Draw_DAry1[w][t], Cnl.C_MkDif_Pts);
  return TRUE;
}

BOOL AsciiRead(short w, short t) {
  double *&y1 = Cnl.Y_Draw_DAry1[w][t];
  ULONG n = 0;
  if (!ManAsciiFileRead(Cnl.C_PosFlnm, 2, nullptr, nullptr, &y1, &n, TRUE)) {
    DFree1Dim(&y1);
    return FALSE;
  }
  Cnl.C_Tot_UPts[w][t] = n;
  short type = 1;
  if (n < 2) {
    int answer = AskMissingColumn();
    if (answer != IDYES && answer != IDNO) {
      DFree1Dim(&y1);
      return FALSE;
    }
    type = answer == IDNO ? 2 : 0;
  }
  Cnl.C_Child_Data_Type[w][t] = type;
  if (type == 2) {
    if (!MarkerDiffRead(w, t)) return FALSE;
  } else {
    if (type == 1) {
      double *&x = Cnl.X_Draw_DAry[w][t];
      ULONG nx = 0;
      if (!ManAsciiFileRead(Cnl.C_PosFlnm, 1, nullptr, nullptr, &x, &nx, TRUE)) {
        DFree1Dim(&y1);
        DFree1Dim(&x);
        return FALSE;
      }
      if (nx < n) n = nx;
      if (DReAlloc1Dim(&Cnl.Y_Draw_DAry2[w][t], (LONG)n) != 1) {
        ShellMessage(L"Error", L"ChildDataRead()\n\nCnl.Y_Draw_DAry2\n\nCORE ALLOCATION ERROR");
        DFree1Dim(&y1);
        DFree1Dim(&x);
        return FALSE;
      }
      for (ULONG i = 0; i < n; i++) Cnl.Y_Draw_DAry2[w][t][i] = y1[i];
      if (!InterpolateFileAry(FALSE, nullptr, nullptr, (LONG)n, nullptr, nullptr, nullptr, x, Cnl.Y_Draw_DAry2[w][t],
                              y1, TRUE)) {
        ShellMessage(L"Error", L"ChildDataRead()\n\nINTERPOLATION ERROR");
        DFree1Dim(&y1);
        DFree1Dim(&x);
        DFree1Dim(&Cnl.Y_Draw_DAry2[w][t]);
        return FALSE;
      }
    } else if (!ManAsciiFileRead(Cnl.C_PosFlnm, 1, nullptr, nullptr, &y1, &n, TRUE)) {
      DFree1Dim(&y1);
      return FALSE;
    }
    if (n < 2) {
      ShellMessage(L"Warning", L"FILE [%ls]\n\nY DATA SZ=[%lu]\n\nTWO OR MORE PTS ARE NEEDED\n\nABORTING", Cnl.C_PosFlnm,
                   (unsigned long)n);
      return FALSE;
    }
    if (Cnl.C_AllanVar_Stat) {
      if (!AllanVarDev(nullptr, nullptr, y1, nullptr, (LONG)n, TRUE, TRUE)) return FALSE;
      n /= 2;
    }
    Cnl.C_Tot_UPts[w][t] = n;
    if (Cnl.C_LogLog_Stat) LogLogValues(w, t, (LONG)n);
    RangeOverMarks(w, t, y1, (LONG)n);
    if (Cnl.C_LogLog_Stat) Cnl.C_Dsp_Y_Min[w][t][0] = Cnl.C_Dsp_Y_Max[w][t][0] - 0.5 * std::log10((double)n);
    Cnl.C_Dsp_Horz_Intv[w][t] = 1.0;
    if (type == 1) Cnl.C_Dsp_Horz_Intv[w][t] = (Cnl.X_Draw_DAry[w][t][n - 1] - Cnl.X_Draw_DAry[w][t][0]) / n * 1e-6;
    if (Cnl.Dialog_Hwnd != nullptr) SendMessage(Cnl.Dialog_Hwnd, WM_INITDIALOG, 0, 0);
  }
  static const TCHAR *const kinds[3] = {L"Y DATA ONLY", L"XY DATA", L"DIFF PLOT (DRAV)"};
  ChildStatus(w, t, 1, L"FILE [%ls] READ: %ls", Cnl.C_PosFlnm, kinds[type]);
  ChildStatus(w, t, 3, L"Y MIN=[%le] Y MAX=[%le] SZ=[%lu]", Cnl.C_Dsp_Y_Min[w][t][0], Cnl.C_Dsp_Y_Max[w][t][0],
              (unsigned long)Cnl.C_Tot_UPts[w][t]);
  return TRUE;
}

// The points of the current sequence of the fitted data file.
BOOL SequenceRead(short w, short t) {
  LONG lo = Lsf.Seq_Beg[0], hi = Lsf.Seq_End[0];
  ULONG n = 0;
  BOOL ok = lo >= 0 && hi - lo >= 2;
  if (ok) {
    n = (ULONG)(hi - lo);
    ok = ManBinFileRead(Lsf.TFlnm, nullptr, nullptr, &Cnl.Y_Draw_DAry4[w][t], ARRAY_FILE_FLOAT, (ULONG)lo, (ULONG)hi, &n,
                        TRUE) &&
         n >= 2;
  }
  if (!ok) {
    Lsf.VoigtSeqFit_Stat = 0;
    Lsf.RdfSeqFit_Stat = 0;
    return FALSE;
  }
  Cnl.Y_Draw_DAry4_1DSz_Old[w][t] = (LONG)n;
  SeriesLoaded(w, t, Cnl.Y_Draw_DAry4[w][t], n);
  return TRUE;
}

// The time record of experiment channel w; the transform is redone first
// when the channel has a frequency record.
BOOL TimeRecordRead(short w, short t) {
  float *rec = nullptr;
  ULONG n = 0;
  if (!ManBinFileRead(Exp.Trans_Time_TFlnm[w], nullptr, &rec, nullptr, ARRAY_FILE_FLOAT, 0, 0, &n, TRUE)) return FALSE;
  Exp.Trans_Time_USz[w] = n;
  if (Exp.Trans_Freq_Stat[w]) {
    LONG lo = Win.Child_FFTMark_LAry[w][0], hi = Win.Child_FFTMark_LAry[w][1];
    if (Exp.Trans_FFTFilter_Stat[w] && lo >= 0 && hi > lo && (ULONG)hi <= n)
      FFTwFilterAry(0, 1, Exp.Trans_FFTFilter_Prm[w], 1.0, lo, hi, (LONG)n, rec, nullptr);
    if (DisplayLink.FFTwUpdate != nullptr) Exp.Trans_Freq_Stat[w] = DisplayLink.FFTwUpdate(w, t);
  }
  if (DReAlloc1Dim(&Cnl.Y_Draw_DAry1[w][t], (LONG)n) != 1) {
    FFree1Dim(&rec);
    ShellMessage(L"Error", L"ChildDataRead()/Cnl.Y_Draw_DAry1\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  for (ULONG i = 0; i < n; i++) Cnl.Y_Draw_DAry1[w][t][i] = rec[i];
  FFree1Dim(&rec);
  SeriesLoaded(w, t, Cnl.Y_Draw_DAry1[w][t], n);
  return TRUE;
}

BOOL BinaryRead(short w, short t) {
  const TCHAR *name = Lsf.TFlnm;
  BOOL ok = FALSE;
  if (Lsf.VoigtSeqFit_Stat == 1 || Lsf.RdfSeqFit_Stat) {
    ok = SequenceRead(w, t);
  } else if (Exp.Trans_Time_Stat[w]) {
    name = Exp.Trans_Time_TFlnm[w];
    ok = TimeRecordRead(w, t);
  }
  if (ok)
    ChildStatus(w, t, 3, L"FILE [%ls] READ: MIN=[%le] MAX=[%le] SZ=[%lu]", name, Cnl.C_Dsp_Y_Min[w][t][0],
                Cnl.C_Dsp_Y_Max[w][t][0], (unsigned long)Cnl.C_Tot_UPts[w][t]);
  else
    ChildStatus(w, t, 3, L"FILE [%ls] NO DATA READ", name);
  return ok;
}

}  // namespace

BOOL ChildDataRead(short win_set, short win_type) {
  if (win_set < 0 || win_set > 9 || win_type < 0 || win_type > 2) return FALSE;
  ReadLock lock;
  short w = win_set, t = win_type;
  if (!Cnl.C_Child_DataUpd_Stat[w][t]) return TRUE;
  BOOL ok = FALSE;
  if (Cnl.C_Child_AsciiDsp_Stat[w][t]) {
    ok = AsciiRead(w, t);
    if (!ok) ChildStatus(w, t, 1, L"FILE [%ls] NOT READ", Cnl.C_PosFlnm);
  } else if (Cnl.C_Child_BinDsp_Stat[w][t]) {
    ok = BinaryRead(w, t);
  }
  if (ok) Cnl.C_Child_DataUpd_Stat[w][t] = 0;
  return ok;
}
