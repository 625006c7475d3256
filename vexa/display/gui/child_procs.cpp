// The window procedures of the child plot windows: one family for the TIME,
// FREQ and DATA kinds. They do not draw; they turn the toolbar, keys and
// mouse into changes of the window's view (first point, points per pixel,
// cursor, vertical scale and offset, marks), hand results back when a window
// closes, and write feedback into the window's four-part status bar. Where
// the kinds differ, the code says so by the kind t (0 TIME, 1 FREQ, 2 DATA).
//
// Status parts: 0 command feedback and the mouse readout; 1 the marks of a
// double click and the DATA window's active curve; 2 the minimum cut and the
// DATA window's fixed offset; 3 the range and offset reports.
#include <cmath>
#include <cwchar>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/display/child_view.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/debug.h"
#include "vexa/records/exp.h"
#include "vexa/records/ga.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

// One paint-busy and one first-paint flag for all ten windows of a kind.
BOOL g_paint_busy[3];
BOOL g_first_paint_done[3];

enum ChildSource { SRC_NONE, SRC_ASCII, SRC_BINARY, SRC_TRANSFORM, SRC_CAVITY, SRC_GA };

short FindSet(HWND hwnd, short t) {
  for (short s = 0; s < 10; s++)
    if (Win.Child_Hwnd[s][t] == hwnd) return s;
  return -1;
}

void Repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

void RepaintIfOpen(short set, short t) {
  HWND h = Win.Child_Hwnd[set][t];
  if (Win.Child_Stat[set][t] && h != nullptr && IsWindow(h)) Repaint(h);
}

void RefreshDialog(HWND hwnd) {
  if (hwnd != nullptr) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
}

BOOL GaShown(void) { return Ga[0].Dsp_Score_Stat || Ga[0].Dsp_Pop_Stat; }
BOOL Transformed(short set) { return Exp.Trans_Freq_Stat[set]; }
BOOL MultiChannel(short set) { return Exp.Trans_Freq_Stat[set] && Exp.Trans_FFTMChn_Stat[set]; }
// The DATA window has a phase curve: a phase result against simulated phase
// lines, or a phase correction.
BOOL PhaseCurve(short set) {
  return (Exp.Trans_PhaseRes_Stat[set] && Exp.Trans_SimPhase_ULines[set] != 0) || Exp.Trans_Phase_DAry[set] != nullptr;
}
BOOL SimSetValid(void) { return Lsf.Sim_Set >= 0 && Lsf.Sim_Set <= 8; }

// The source of the vertical tools and the readout, in the order the kinds
// test them.
ChildSource SourceOf(short set, short t) {
  if (Cnl.C_Child_AsciiDsp_Stat[set][t]) return SRC_ASCII;
  if (Cnl.C_Child_BinDsp_Stat[set][t]) return SRC_BINARY;
  if (t == 0) {
    if (Rdf.Cavity_Sim_Stat) return SRC_CAVITY;
    return GaShown() ? SRC_GA : SRC_NONE;
  }
  if (Transformed(set)) return SRC_TRANSFORM;
  return GaShown() ? SRC_GA : SRC_NONE;
}

// N of the zoom and shift commands.
ULONG PointCount(short set, short t) {
  if (Cnl.C_Child_AsciiDsp_Stat[set][t]) return Cnl.C_Child_Data_Type[set][t] == 2 ? Cnl.Mks_UPts : Cnl.C_Tot_UPts[set][t];
  if (Cnl.C_Child_BinDsp_Stat[set][t] || (t != 0 && Transformed(set))) return Cnl.C_Tot_UPts[set][t];
  return 0;
}

// Vertical scale of curve c: -height / (max - min) x scalar, 0 for a flat curve.
double Scale(short set, short t, short c) {
  double r = Cnl.C_Dsp_Y_Max[set][t][c] - Cnl.C_Dsp_Y_Min[set][t][c];
  if (r == 0.0) return 0.0;
  return -(double)Win.Child_Y_Data_Sz[set][t] / r * Cnl.C_Dsp_Y_Mult[set][t];
}

// Value at data-area row y of the full-range mapping (at scalar 1 the minimum
// on the bottom row, the maximum on the top row); 0 for a flat curve.
double FullRangeValue(short set, short t, LONG y) {
  double s = Scale(set, t, 0);
  if (s == 0.0) return 0.0;
  double b = s * (-Cnl.C_Dsp_Y_Min[set][t][0]) * Cnl.C_Dsp_Y_Mult[set][t] + Win.Child_Y_Data_Sz[set][t];
  return (y - b) / s;
}

// Minimum, maximum and mean of curve c taken over n values; FALSE (the
// present values kept) when there is no array.
BOOL CurveStats(short set, short t, short c, const double *d, const float *f, LONG n) {
  if ((d == nullptr && f == nullptr) || n <= 0) return FALSE;
  return ManFindMinMaxAveRMS1DAry(nullptr, (float *)f, (double *)d, n, 0, 0, &Cnl.C_Dsp_Y_Min[set][t][c],
                                  &Cnl.C_Dsp_Y_Max[set][t][c], &Cnl.C_Dsp_Y_Ave[set][t][c], nullptr);
}

// Puts the mean of curve c on the cursor row.
void FixCurveOffset(short set, short t, short c) {
  Cnl.C_Dsp_Y_Ofs[set][t][c] = -Scale(set, t, c) * Cnl.C_Dsp_Y_Ave[set][t][c] + Win.Child_Y_Cursor[set][t];
}

void StatusCurveReport(short set, short t, short c, const TCHAR *tail) {
  ChildStatus(set, t, 3, L"CHN=[%d] MIN=[%.1le] MAX=[%.1le] AVE=[%.1le] FIX OFS=[%.1le]%ls", (int)c,
              Cnl.C_Dsp_Y_Min[set][t][c], Cnl.C_Dsp_Y_Max[set][t][c], Cnl.C_Dsp_Y_Ave[set][t][c],
              Cnl.C_Dsp_Y_Ofs[set][t][c], tail);
}

void StatusRange(short set, short t, short c) {
  ChildStatus(set, t, 3, L"Y MIN=[%.1le] MAX=[%.1le]", Cnl.C_Dsp_Y_Min[set][t][c], Cnl.C_Dsp_Y_Max[set][t][c]);
}

// " Y value" of a readout: fixed notation from 1 to 1,000,000 in magnitude.
void AppendY(TCHAR *text, size_t size, double y) {
  size_t n = wcslen(text);
  double a = std::fabs(y);
  TStrPrintf(text + n, size - n, a < 1.0 || a > 1000000.0 ? L" Y %-10.6lg" : L" Y %-10.6lf", y);
}

void AppendPoint(TCHAR *text, size_t size, LONG p) {
  size_t n = wcslen(text);
  TStrPrintf(text + n, size - n, L" Pt %ld", (long)p);
}

// --- Commands ---------------------------------------------------------------

void CmdStatusRefresh(short set, short t) {
  short was = Cnl.Act_DspChn[t];
  if (t == 0) {
    ChildStatus(set, 0, 0, L"CHN=[%d] TIME ALL", (int)was);
    return;
  }
  Cnl.Act_DspChn[t] = 0;
  if (t == 2) {
    ChildStatus(set, 2, 0, MultiChannel(set) ? L"CHN=[%d] DATA TRANS" : L"CHN=[%d] DATA ELSE", (int)was);
    return;
  }
  const TCHAR *text = L"CHN=[%d] FREQ FFT & ELSE";
  if (Lsf.VoigtSeqFit_Stat && Cnl.C_Child_BinDsp_Stat[set][1])
    text = L"CHN=[%d] FREQ VOIGT";
  else if (Transformed(set))
    text = L"CHN=[%d] FREQ TRSFRQ";
  if (MultiChannel(set)) text = L"CHN=[%d] FREQ PHASE";
  ChildStatus(set, 1, 0, text, (int)was);
}

void CmdScale(HWND hwnd, short set, short t, double factor) {
  ChildSource src = SourceOf(set, t);
  double value = 0.0;
  const TCHAR *time_text = L"BIN: SCALAR=[%.3lf]";
  switch (src) {
    case SRC_ASCII: {
      short type = Cnl.C_Child_Data_Type[set][t];
      if (type == 0 || type == 1) {
        value = Cnl.C_Dsp_Y_Mult[set][t] *= factor;
      } else if (type == 2) {
        value = Aom.PF_RejLvl *= factor;
      } else {
        ChildStatus(set, t, 0, L"");
        return;
      }
      time_text = L"ASC: SCALAR=[%.3lf]";
      break;
    }
    case SRC_BINARY:
    case SRC_TRANSFORM:
      value = Cnl.C_Dsp_Y_Mult[set][t] *= factor;
      break;
    case SRC_GA:
      value = Ga[0].Dsp_Y_Mult *= factor;
      time_text = L"GA: SCALAR=[%.3lf]";
      break;
    default:
      ChildStatus(set, t, 0, L"VERTICAL TOOL DISABLED");
      return;
  }
  if (t == 0)
    ChildStatus(set, 0, 0, time_text, value);
  else if (t == 1)
    ChildStatus(set, 1, 0, L"CHN=[%d] SCALAR=[%.3lf]", (int)Cnl.Act_DspChn[1], value);
  else
    ChildStatus(set, 2, 0, L"SCALAR=[%.3lf]", value);
  Repaint(hwnd);
}

// Sets mark k (0 lower, 1 upper) of the window; equal marks clear both.
void SetWindowMark(short set, short t, int k, LONG m) {
  LONG *mk = Win.Child_Mark_LAry[set][t];
  mk[k] = m;
  if (mk[0] == mk[1]) mk[0] = mk[1] = 0;
}

// A new mark of a TIME window: the data are read again for a filtered
// transform.
void TimeWindowMark(short set, int k, LONG m) {
  SetWindowMark(set, 0, k, m);
  if (Exp.Trans_FFTFilter_Stat[set]) Cnl.C_Child_DataUpd_Stat[set][0] = 1;
}

void CmdMark(HWND hwnd, short set, short t, int k) {
  LONG m = ChildPointAt(set, t, Win.Child_X_Cursor[set][t]);
  if (t != 0) {
    SetWindowMark(set, t, k, m);
    StatusRange(set, t, t == 1 ? Cnl.Act_DspChn[1] : 0);
    Repaint(hwnd);
    return;
  }
  if (Win.Child_Stat[set][1]) {
    LONG *f = Win.Child_FFTMark_LAry[set];
    f[k] = m;
    if (f[0] == f[1]) f[0] = f[1] = 0;
    if (k == 0 && f[0] != 0 && f[1] == 0) f[1] = f[0] + 10;
    if (f[1] < f[0]) {
      LONG x = f[0];
      f[0] = f[1];
      f[1] = x;
    }
    ChildStatus(set, 0, 0, L"FFT LIMITS SET=[%ld] [%ld]", (long)f[0], (long)f[1]);
  } else {
    TimeWindowMark(set, k, m);
  }
  if (Exp.Trans_Time_Stat[set] || Exp.Trans_Freq_Stat[set]) Cnl.C_Child_DataUpd_Stat[set][0] = 1;
  StatusRange(set, 0, 0);
  Repaint(hwnd);
  RepaintIfOpen(set, 1);
  RepaintIfOpen(set, 2);
}

void CmdToggle(short set, short t) {
  short &act = Cnl.Act_DspChn[t];
  if (t == 2) {
    if (!Transformed(set))
      act = 0;
    else if (act == 0 && Exp.Trans_FFTMChn_Stat[set])
      act = 3;
    else if (act == 3 && PhaseCurve(set))
      act = 0;
    ChildStatus(set, 2, 1, L"ACT CHN=[%d]", (int)act);
    return;
  }
  if (t == 1 && MultiChannel(set))
    act = act >= 0 && act < 2 ? act + 1 : 0;
  else
    act = 0;
  ChildStatus(set, t, 0, L"CHN=[%d]", (int)act);
  StatusCurveReport(set, t, act, L"");
}

void CmdFixTime(short set) {
  Cnl.Act_DspChn[0] = 0;
  LONG n = (LONG)Cnl.C_Tot_UPts[set][0];
  if (Lsf.RdfSeqFit_Stat && Cnl.C_Child_BinDsp_Stat[set][0]) {
    CurveStats(set, 0, 0, Cnl.Y_Draw_DAry4[set][0], nullptr, n);
    FixCurveOffset(set, 0, 0);
    StatusCurveReport(set, 0, 0, L" TIME LSFALL");
    ChildStatus(set, 0, 0, L"CHN=[%d] LSF FIT", 0);
    return;
  }
  if (Cnl.C_Child_AsciiDsp_Stat[set][0] && Cnl.C_Child_Data_Type[set][0] == 2) n = Cnl.C_MkDif_Pts;
  CurveStats(set, 0, 0, Cnl.Y_Draw_DAry1[set][0], nullptr, n);
  if (Cnl.C_LogLog_Stat && Cnl.C_Tot_UPts[set][0] > 0)
    Cnl.C_Dsp_Y_Min[set][0][0] = Cnl.C_Dsp_Y_Max[set][0][0] - 0.5 * std::log10((double)Cnl.C_Tot_UPts[set][0]);
  FixCurveOffset(set, 0, 0);
  StatusCurveReport(set, 0, 0, L" TIME TRANS");
  ChildStatus(set, 0, 0, L"CHN=[%d] TIME TRANS", 0);
}

void CmdFixFreq(short set) {
  if (Lsf.VoigtSeqFit_Stat && Cnl.C_Child_BinDsp_Stat[set][1]) {
    Cnl.Act_DspChn[1] = 0;
    CurveStats(set, 1, 0, Cnl.Y_Draw_DAry4[set][1], nullptr, (LONG)Cnl.C_Tot_UPts[set][1]);
    FixCurveOffset(set, 1, 0);
    StatusCurveReport(set, 1, 0, L" FREQ LSFALL");
    return;
  }
  if (Transformed(set)) {
    if (!Exp.Trans_FFTMChn_Stat[set]) Cnl.Act_DspChn[1] = 0;
    short c = Cnl.Act_DspChn[1];
    if (c < 0 || c > 2) c = Cnl.Act_DspChn[1] = 0;
    CurveStats(set, 1, c, nullptr, Exp.Trans_Freq_FAry[c][set], (LONG)Exp.Trans_Freq_USz[set]);
    FixCurveOffset(set, 1, c);
    StatusCurveReport(set, 1, c, L" FREQ TRANS");
    return;
  }
  Cnl.Act_DspChn[1] = 0;
  FixCurveOffset(set, 1, 0);
  StatusCurveReport(set, 1, 0, L" FREQ ELSE");
}

void CmdFixData(short set) {
  if (!MultiChannel(set)) {
    FixCurveOffset(set, 2, 0);
    ChildStatus(set, 2, 2, L"CHN=[%ld] FIX OFS=[%.1le] DATA ELSE", 0L, Cnl.C_Dsp_Y_Ofs[set][2][0]);
    ChildStatus(set, 2, 0, L"CHN=[%d] DATA ELSE", 0);
    return;
  }
  short c = Cnl.Act_DspChn[2];
  if (c < 0 || c > 3) c = 0;
  LONG n = (LONG)Exp.Trans_Freq_USz[set];
  if (c == 3) {
    CurveStats(set, 2, 3, nullptr, Exp.Trans_Freq_FAry[3][set], n);
  } else if (c == 0 && Exp.Trans_PhaseRes_Stat[set] && Exp.Trans_SimPhase_ULines[set] != 0) {
    CurveStats(set, 2, 0, nullptr, Exp.Trans_Freq_FAry[6][set], n);
    Cnl.C_Dsp_Y_Min[set][2][0] = -360.0 * Exp.Trans_PhaseWrap_Cycs[set];
    Cnl.C_Dsp_Y_Max[set][2][0] = 360.0 * Exp.Trans_PhaseWrap_Cycs[set];
  } else if (c == 0) {
    CurveStats(set, 2, 0, Exp.Trans_Phase_DAry[set], nullptr, n);
  }
  FixCurveOffset(set, 2, c);
  ChildStatus(set, 2, 2, L"CHN=[%ld] FIX OFS=[%.1le] DATA TRANS", (long)c, Cnl.C_Dsp_Y_Ofs[set][2][c]);
  ChildStatus(set, 2, 0, L"CHN=[%d] DATA TRANS", (int)c);
}

void Command(HWND hwnd, short set, short t, int id) {
  ULONG N = PointCount(set, t);
  switch (id) {
    case CHILD_CMD_STATUS:
      CmdStatusRefresh(set, t);
      break;
    case CHILD_CMD_SCALE_UP:
      CmdScale(hwnd, set, t, 2.0);
      break;
    case CHILD_CMD_SCALE_DOWN:
      CmdScale(hwnd, set, t, 0.5);
      break;
    case CHILD_CMD_ZOOM_IN:
      ChildZoomIn(set, t, N);
      ChildStatus(set, t, 0, L"AVERAGE PTS/PXL=[%ld] INIT=[%ld] CUR=[%ld]", (long)Win.Child_X_Data_Ave[set][t],
                  (long)Win.Child_X_Data_Init[set][t], (long)Win.Child_X_Cursor[set][t]);
      Repaint(hwnd);
      break;
    case CHILD_CMD_ZOOM_OUT:
      ChildZoomOut(set, t);
      ChildStatus(set, t, 0, L"AVERAGE PTS/PXL=[%ld]", (long)Win.Child_X_Data_Ave[set][t]);
      Repaint(hwnd);
      break;
    case CHILD_CMD_SHIFT_RIGHT:
    case CHILD_CMD_SHIFT_LEFT:
      ChildShift(set, t, N, id == CHILD_CMD_SHIFT_RIGHT);
      Repaint(hwnd);
      break;
    case CHILD_CMD_MARK_LOW:
    case CHILD_CMD_MARK_HIGH:
      CmdMark(hwnd, set, t, id == CHILD_CMD_MARK_LOW ? 0 : 1);
      break;
    case CHILD_CMD_TOGGLE:
      CmdToggle(set, t);
      break;
    case CHILD_CMD_FIX_OFFSET:
      if (t == 0)
        CmdFixTime(set);
      else if (t == 1)
        CmdFixFreq(set);
      else
        CmdFixData(set);
      Repaint(hwnd);
      break;
    default:
      break;
  }
}

// --- Keys and mouse ---------------------------------------------------------

void Key(HWND hwnd, WPARAM ch) {
  switch ((TCHAR)LOWORD(ch)) {
    case L's':
      ChildShiftStepNext();
      break;
    case L'X':
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(CHILD_CMD_ZOOM_OUT, 0), 0);
      break;
    case L'x':
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(CHILD_CMD_ZOOM_IN, 0), 0);
      break;
    default:
      break;
  }
}

void CursorTo(short set, short t, LPARAM lp) {
  Win.Child_X_Cursor[set][t] = (short)LOWORD(lp);
  Win.Child_Y_Cursor[set][t] = (short)HIWORD(lp) - Win.ChildToolBar_YOffSet[set][t];
}

// Double clicks: the cursor moves; in a TIME window with a binary display
// they also set a mark, and the left one on a ringdown decay the fit's
// minimum cut.
void DoubleClick(HWND hwnd, short set, short t, LPARAM lp, int k) {
  CursorTo(set, t, lp);
  if (t != 0) {
    Repaint(hwnd);
    return;
  }
  if (Cnl.C_Child_BinDsp_Stat[set][0]) {
    TimeWindowMark(set, k, ChildPointAt(set, 0, Win.Child_X_Cursor[set][0]));
    if (k == 0 && Cnl.C_Child_Data_Type[set][0] == 3) {
      Rdf.Fit_MinCut = FullRangeValue(set, 0, Win.Child_Y_Cursor[set][0]);
      ChildStatus(set, 0, 2, L"MIN CUT=%le ", Rdf.Fit_MinCut);
    }
  }
  Repaint(hwnd);
  RepaintIfOpen(set, 1);
  ChildStatus(set, 0, 1, k == 0 ? L"LOWER MARK=[%ld]" : L"UPPER MARK=[%ld]", (long)Win.Child_Mark_LAry[set][0][k]);
}

// The readout of a TIME window; FALSE when part 0 is to be cleared.
BOOL TimeReadout(short set, LONG x, LONG y, TCHAR *text, size_t size) {
  const TCHAR *invalid = L"INVALID X | Y TIME";
  LONG p = ChildPointAt(set, 0, x);
  double s = Scale(set, 0, 0);
  text[0] = 0;
  BOOL any = TRUE;
  switch (SourceOf(set, 0)) {
    case SRC_ASCII: {
      short type = Cnl.C_Child_Data_Type[set][0];
      if (type == 2) {
        if (Aom.PF_RejLvl == 0.0) {
          TStrPrintf(text, size, L"%ls", invalid);
          break;
        }
        TStrPrintf(text, size, L"X %-15ld: ", (long)x);
        double g = -(double)Win.Child_Y_Data_Sz[set][0] / Aom.PF_RejLvl;
        AppendY(text, size, (y - Win.Child_Y_Scr_Bot[set][0] / 2) / g);
        break;
      }
      if (type != 0 && type != 1) break;
      if (s == 0.0) {
        TStrPrintf(text, size, L"%ls", invalid);
        break;
      }
      double tx = p;
      double N = Cnl.C_Tot_UPts[set][0];
      if (Cnl.C_LogLog_Stat) {
        double u = N > 0.0 ? tx * std::log10(N) / N : 0.0;
        tx = u > -20.0 && u < 20.0 ? std::pow(10.0, u) - 1.0 : 0.0;
      }
      double xscl = Cnl.C_Child_Ascii_XScl == 0.0 ? 1.0 : Cnl.C_Child_Ascii_XScl;
      double X = tx * (Cnl.C_Dsp_Horz_Intv[set][0] / xscl) * 1000000.0;
      if (type == 1 && Cnl.X_Draw_DAry[set][0] != nullptr) X += Cnl.X_Draw_DAry[set][0][0];
      TStrPrintf(text, size, L"[%d] X(us) %-10.5le ", (int)set, X);
      short c = Cnl.Act_DspChn[0];
      if (c < 0 || c > 3) c = 0;
      double Y = (y - Cnl.C_Dsp_Y_Ofs[set][0][c]) / s;
      if (Cnl.C_LogLog_Stat) Y = Y > -20.0 && Y < 20.0 ? std::pow(10.0, Y) : 0.0;
      AppendY(text, size, Y);
      AppendPoint(text, size, p);
      break;
    }
    case SRC_BINARY:
      if (s == 0.0) {
        TStrPrintf(text, size, L"%ls", invalid);
        break;
      }
      TStrPrintf(text, size, L"[%d] X(us) %-10.5le ", (int)set, p * Cnl.C_Dsp_Horz_Intv[set][0] * 1000000.0);
      AppendY(text, size, FullRangeValue(set, 0, y));
      AppendPoint(text, size, p);
      break;
    case SRC_CAVITY:
      if (Rdf.Cavity_FSR_Pts != 0)
        TStrPrintf(text, size, L"X %-15.6le: ", x * Rdf.Cavity_FSR / Rdf.Cavity_FSR_Pts);
      else
        TStrPrintf(text, size, L"%ls", invalid);
      TStrPrintf(text + wcslen(text), size - wcslen(text), L"Y %-10.4lf", 0.0);
      break;
    case SRC_GA:
      break;
    default:
      any = FALSE;
      break;
  }
  if (GaShown()) {
    any = TRUE;
    double mx = Cnl.C_Dsp_Y_Max[set][0][0], mn = Cnl.C_Dsp_Y_Min[set][0][0];
    if (mx != mn) {
      double g = -(double)Win.Child_Y_Data_Sz[set][0] / (mx - mn) * Ga[0].Dsp_Y_Mult;
      TStrPrintf(text, size, L"X %-15.8lf: Y %-10.8lf", x * Ga[0].Dsp_X_Stp + Ga[0].Dsp_X_Init,
                    (y - (g * (-mn) + Win.Child_Y_Scr_Bot[set][0])) / g);
    } else {
      TStrPrintf(text, size, L"%ls", invalid);
    }
  }
  return any;
}

// The readout of a FREQ or DATA window.
void FreqDataReadout(short set, short t, LONG x, LONG y, TCHAR *text, size_t size) {
  LONG p = ChildPointAt(set, t, x);
  if (Scale(set, t, 0) == 0.0) {
    TStrPrintf(text, size, t == 1 ? L"INVALID X | Y FREQ" : L"INVALID X | Y DATA");
    return;
  }
  if (t == 2) {
    TStrPrintf(text, size, L"X[%d] %-10.5le ", (int)set, p * Cnl.C_Dsp_Horz_Intv[set][2]);
  } else if (Transformed(set)) {
    double d = 2.0 * (Cnl.C_Dsp_Horz_Intv[set][0] * 1000000.0) * Exp.Trans_Freq_USz[set];
    if (d != 0.0)
      TStrPrintf(text, size, L"[%d] X(MHz) %-10.5le ", (int)set, p / d);
    else
      TStrPrintf(text, size, L"[%d] INVALID X FREQ", (int)set);
  } else {
    TStrPrintf(text, size, L"[%d] X(MHz) %-10.5le ", (int)set, p * Cnl.C_Dsp_Horz_Intv[set][1]);
  }
  AppendY(text, size, FullRangeValue(set, t, y));
  AppendPoint(text, size, p);
}

void MouseReadout(short set, short t, LPARAM lp) {
  LONG x = (short)LOWORD(lp);
  LONG y = (short)HIWORD(lp) - Win.ChildToolBar_YOffSet[set][t];
  TCHAR text[400];
  if (t == 0) {
    if (!TimeReadout(set, x, y, text, 400)) text[0] = 0;
  } else {
    FreqDataReadout(set, t, x, y, text, 400);
  }
  ChildStatus(set, t, 0, L"%ls", text);
}

// --- Geometry, paint and closing --------------------------------------------

LONG StatusBarHeight(short set, short t) {
  RECT r = {};
  HWND bar = Win.ChildStatusBar_Hwnd[set][t];
  if (bar == nullptr || !GetWindowRect(bar, &r)) return 0;
  return r.bottom - r.top;
}

// The status bar docks itself again and the toolbar fits the new width.
void Redock(short set, short t) {
  HWND bar = Win.ChildStatusBar_Hwnd[set][t];
  if (bar != nullptr) MoveWindow(bar, 0, 0, 0, 0, TRUE);
  HWND tool = Win.ChildToolBar_Hwnd[set][t];
  if (tool != nullptr) SendMessage(tool, TB_AUTOSIZE, 0, 0);
}

void Paint(HWND hwnd, short set, short t) {
  if (g_paint_busy[t]) {
    // Served once the running paint has ended: the window stays invalid.
    if (t == 0 && Debug.Func_Stat == 1) DebugPrint(1, L"PaintChildWindow() BUSY", 1);
    return;
  }
  g_paint_busy[t] = TRUE;
  PaintChildWindow(hwnd, Win.ChildToolBar_Hwnd[set][t], set, t);
  g_paint_busy[t] = FALSE;
  if (!g_first_paint_done[t]) {
    g_first_paint_done[t] = TRUE;
    Win.Child_X_Cursor[set][t] = Win.Child_X_Data_Sz[set][t] / 2;
    Win.Child_Y_Cursor[set][t] = Win.Child_Y_Data_Sz[set][t] / 2 - Win.ChildToolBar_YOffSet[set][t];
  }
}

// Marks handed back to the main plot and the fit dialog of a sequence fit.
void HandBackMarks(short set, short t, HWND dialog) {
  Win.Mark_Save[0] = Win.Mark_LAry[0][0];
  Win.Mark_Save[1] = Win.Mark_LAry[0][1];
  Win.Mark_LAry[0][0] = Win.Child_Mark_LAry[set][t][0];
  Win.Mark_LAry[0][1] = Win.Child_Mark_LAry[set][t][1];
  RefreshDialog(dialog);
}

void Destroyed(short set, short t) {
  if (t == 0) {
    if (Cnl.C_Child_AsciiDsp_Stat[set][0]) {
      Cnl.C_Child_AsciiDsp_Stat[set][0] = 0;
      RefreshDialog(Cnl.Dialog_Hwnd);
    }
    if (Cnl.C_Child_BinDsp_Stat[set][0]) {
      RefreshDialog(Cnl.Dialog_Hwnd);
      if (SimSetValid() && Lsf.RdfDialog_Stat[Lsf.Sim_Set]) {
        Lsf.RdfSeqFit_Stat = 0;
        HandBackMarks(set, 0, Lsf.RdfDialog_Hwnd[Lsf.Sim_Set]);
      }
      Cnl.C_Child_BinDsp_Stat[set][0] = 0;
    } else if (GaShown()) {
      Ga[0].Dsp_Score_Stat = 0;
      Ga[0].Dsp_Pop_Stat = 0;
      RefreshDialog(Ga[0].Dialog_Hwnd);
    }
  } else if (t == 1 && Cnl.C_Child_BinDsp_Stat[set][1] && SimSetValid() && Lsf.VoigtDialog_Stat[Lsf.Sim_Set]) {
    Lsf.VoigtSeqFit_Stat = 0;
    HandBackMarks(set, 1, Lsf.VoigtDialog_Hwnd[Lsf.Sim_Set]);
  }
  Win.Child_Stat[set][t] = 0;
  // A closed window has no handle: a later window that happens to get the
  // same one is never taken for it.
  Win.Child_Hwnd[set][t] = nullptr;
}

LRESULT ChildWndProc(short t, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window under creation is the one of its kind not bound to a set yet.
  short set = FindSet(hwnd, t);
  if (Win_Set != -1 && set < 0) {
    Win.Child_Hwnd[Win_Set][t] = hwnd;
    set = Win_Set;
    Win_Set = -1;
  }
  if (set < 0) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      Win.ChildToolBar_Hwnd[set][t] = CreateChildToolBarStatusBar(hwnd, set, t);
      if (Win.ChildToolBar_Hwnd[set][t] == nullptr)
        MessageBox(hwnd, L"CreateChildToolBarStatusBar()\n\nCreateChildToolBarStatusBar() RETURNED NULL\n\nABORTING",
                   L"Error", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
      return 0;
    case WM_MOVE: {
      // Signed: a window left of or above the primary screen has negative
      // co-ordinates.
      LONG h = StatusBarHeight(set, t);
      Win.Child_XPos[set][t] = (short)LOWORD(lParam) - 4;
      Win.Child_YPos[set][t] = (short)HIWORD(lParam) - h - 10;
      Redock(set, t);
      return 0;
    }
    case WM_SIZE: {
      LONG h = StatusBarHeight(set, t);
      Win.Child_Width[set][t] = LOWORD(lParam) + 8;
      Win.Child_Height[set][t] = HIWORD(lParam) + h + 14;
      Redock(set, t);
      return 0;
    }
    case WM_PAINT:
      Paint(hwnd, set, t);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      Destroyed(set, t);
      return 0;
    case WM_CHAR:
      Key(hwnd, wParam);
      return 0;
    case WM_COMMAND:
      Command(hwnd, set, t, LOWORD(wParam));
      return 0;
    case WM_MOUSEMOVE:
      MouseReadout(set, t, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      CursorTo(set, t, lParam);
      Repaint(hwnd);
      return 0;
    case WM_LBUTTONDBLCLK:
      DoubleClick(hwnd, set, t, lParam, 0);
      return 0;
    case WM_RBUTTONDBLCLK:
      DoubleClick(hwnd, set, t, lParam, 1);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ChildWndProc0(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam) {
  return ChildWndProc(0, hwndDlg, Message, wParam, lParam);
}

LRESULT ChildWndProc1(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam) {
  return ChildWndProc(1, hwndDlg, Message, wParam, lParam);
}

LRESULT ChildWndProc2(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam) {
  return ChildWndProc(2, hwndDlg, Message, wParam, lParam);
}
