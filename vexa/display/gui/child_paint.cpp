// Painting of a child plot window: the frame, the window's data (a column
// file, the results of a fitting sequence with their model, the time record
// of an experiment channel, a marker-spacing plot), the marks, the transform
// interval and the cursor cross. The special displays (transform spectra and
// phases, cavity modes, GA populations and scores, the sine baseline) are in
// child_special.cpp. A paint draws into an off-screen bitmap of the drawing
// area (below the toolbar, above the status bar) kept per window, and copies
// it to the window in one transfer.
//
// Traces are resampled to one value per pixel column from the window's first
// point on (child_view.h); values become rows by each display's mapping, in
// double, and are held to the frame before they become integers.
#include "vexa/display/gui/child_paint.h"

#include <cmath>
#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/child_view.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/ga.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

PlotBitmap g_bitmaps[10][3];

BOOL DrawingBuffersReady(void) {
  return Win.CM_DrawAry1 != nullptr && Win.CM_DrawAry2 != nullptr && Win.CM_DrawAry3 != nullptr &&
         Win.PM_DrawAry != nullptr;
}

void ClearDataFlags(short w, short t) {
  Cnl.C_Child_AsciiDsp_Stat[w][t] = 0;
  Cnl.C_Child_BinDsp_Stat[w][t] = 0;
}

// Resamples one series onto the window's columns; a failed resampling stops
// the window showing data from the next paint on.
LONG ResampleData(const ChildPaint &p, const ChildSpan &s, const double *d, ULONG N, float *out) {
  LONG n = 0;
  if (!ChildResample(d, nullptr, N, s.I, s.A, s.n, 1.0, out, &n)) ClearDataFlags(p.w, p.t);
  return n;
}

// Sizes the window's third curve to n values (kept while n stays); FALSE
// after its message.
BOOL SizeThirdCurve(short w, short t, LONG n) {
  if (Cnl.Y_Draw_DAry3_1DSz_Old[w][t] == n && Cnl.Y_Draw_DAry3[w][t] != nullptr) return TRUE;
  if (DReAlloc1Dim(&Cnl.Y_Draw_DAry3[w][t], n) != 1) {
    Cnl.Y_Draw_DAry3_1DSz_Old[w][t] = 0;
    ShellMessage(L"Info", L"PaintChildWindow()\n\nY_Draw_DAry3\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  Cnl.Y_Draw_DAry3_1DSz_Old[w][t] = n;
  return TRUE;
}

// The fitted model of the sequence fit over the window's data: the synthesis
// of the fitted set into Win.PM_DrawAry, copied into the third curve (sized
// to the data's N first). FALSE without a synthesis or after a failure (*end
// set when the paint must end).
BOOL FitModel(const ChildPaint &p, ULONG N, BOOL *end) {
  *end = FALSE;
  if (!SizeThirdCurve(p.w, p.t, (LONG)N)) {
    *end = TRUE;
    return FALSE;
  }
  short s = Lsf.Sim_Set;
  if (DisplayLink.SimFIPlot == nullptr || s < 0 || s > 8) return FALSE;
  DisplayLink.SimFIPlot(p.dc, 2, s, 3, 0, Win.Child_X_Data_Sz[p.w][p.t], TRUE, p.w, p.t);
  LONG m = N < (ULONG)CHILD_DRAW_PTS ? (LONG)N : CHILD_DRAW_PTS;
  for (LONG k = 0; k < m; k++) Cnl.Y_Draw_DAry3[p.w][p.t][k] = Win.PM_DrawAry[k];
  return TRUE;
}

// Columns 0 .. n-1 of a value display: value k at column k x XScl + left.
void ValueDisplay(const ChildPaint &p) {
  short w = p.w, t = p.t;
  ULONG N = Cnl.C_Tot_UPts[w][t];
  ChildSpan s = ChildViewSpan(w, t, N);
  LONG n = ResampleData(p, s, Cnl.Y_Draw_DAry1[w][t], N, Win.CM_DrawAry1);
  double ymin = Cnl.C_Dsp_Y_Min[w][t][0], ymax = Cnl.C_Dsp_Y_Max[w][t][0];
  double my = ChildRangeSlope(p, ymin, ymax, Cnl.C_Dsp_Y_Mult[w][t]);
  double by = Cnl.C_Dsp_Y_Ofs[w][t][0];
  PlotFrame f = p.f;
  f.mx = Cnl.C_Child_Ascii_XScl;
  ChildDrawTrace(p, f, Win.CM_DrawAry1, n, my, by, PlotChannelPen(w));
  if (Cnl.C_LogLog_Stat && N > 0) {
    SelectObject(p.dc, Dsp.Pen_Colors[CHILD_PEN_MARKER]);
    double y0 = my * (ymax + s.b) + by;
    double y1 = my * ymin + by + (my / N) * ((double)N - (double)(s.e - s.b) * s.A);
    MoveToEx(p.dc, (int)p.f.lt, PlotRowTrunc(y0, -PLOT_FAR_ROW, PLOT_FAR_ROW), nullptr);
    LineTo(p.dc, PlotRowTrunc((double)p.f.lt + s.e, -PLOT_FAR_ROW, PLOT_FAR_ROW),
           PlotRowTrunc(y1, -PLOT_FAR_ROW, PLOT_FAR_ROW));
  }
  if (Cnl.C_LineRes_Stat) {
    // The straight baseline of set A and the difference baseline - data.
    for (LONG k = 0; k < n; k++) {
      double x = (double)(s.b + k) * Cnl.C_Dsp_Horz_Intv[w][t] * s.A;
      double v = ((x - Sim.Dsp_Intercept[0]) * Sim.Dsp_Slope[0] + Sim.Dsp_OffSet[0]) * Sim.Dsp_Scalar[0];
      Win.CM_DrawAry2[k] = ChildValueFloat(v);
      Win.CM_DrawAry3[k] = ChildValueFloat(v - Win.CM_DrawAry1[k]);
    }
    ChildDrawTrace(p, p.f, Win.CM_DrawAry2, n, my, by, PlotSetPen(0));
    ChildDrawTrace(p, p.f, Win.CM_DrawAry3, n, my, by, PlotSetPen(0));
  }
}

// The decays of a ringdown sequence fit with the fit's minimum cut and the
// fitted decay, on the full-range mapping (minimum on the bottom row at
// scalar 1).
ChildPaintEnd RingdownDisplay(const ChildPaint &p) {
  short w = p.w;
  ULONG N = Cnl.C_Tot_UPts[w][0];
  ChildSpan s = ChildViewSpan(w, 0, N);
  LONG n = ResampleData(p, s, Cnl.Y_Draw_DAry4[w][0], N, Win.CM_DrawAry1);
  double ymin = Cnl.C_Dsp_Y_Min[w][0][0], mult = Cnl.C_Dsp_Y_Mult[w][0];
  double my = ChildRangeSlope(p, ymin, Cnl.C_Dsp_Y_Max[w][0][0], mult);
  double by = my * (-ymin) * mult + p.f.ysz;
  HPEN pen = PlotChannelPen(w);
  if (pen != nullptr) SelectObject(p.dc, pen);
  ChildHorizontalLine(p, my * Rdf.Fit_MinCut + by, p.f.lt, p.f.lt + p.full_width);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry1, n, my, by, pen);
  BOOL end = FALSE;
  if (!FitModel(p, N, &end)) return end ? CHILD_PAINT_END : CHILD_PAINT_ON;
  LONG m = 0;
  ChildResample(Cnl.Y_Draw_DAry3[w][0], nullptr, N, s.I, s.A, s.n, 1.0, Win.CM_DrawAry2, &m);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry2, m, my, by, PlotSetPen(Lsf.Sim_Set));
  return CHILD_PAINT_ON;
}

// The spectra of a Voigt sequence fit with their range and mean, the fitted
// model and, when the fitted set shows residuals, data minus model.
ChildPaintEnd VoigtDisplay(const ChildPaint &p) {
  short w = p.w;
  ULONG N = Cnl.C_Tot_UPts[w][1];
  ChildSpan s = ChildViewSpan(w, 1, N);
  const double *data = Cnl.Y_Draw_DAry4[w][1];
  LONG n = ResampleData(p, s, data, N, Win.CM_DrawAry1);
  double ymin = Cnl.C_Dsp_Y_Min[w][1][0], ymax = Cnl.C_Dsp_Y_Max[w][1][0];
  double my = ChildRangeSlope(p, ymin, ymax, Cnl.C_Dsp_Y_Mult[w][1]);
  double by = Cnl.C_Dsp_Y_Ofs[w][1][0];
  SelectObject(p.dc, Dsp.Pen_Colors[CHILD_PEN_MARKER]);
  ChildHorizontalLine(p, my * ymin + by, p.f.lt, p.f.lt + p.full_width);
  ChildHorizontalLine(p, my * ymax + by, p.f.lt, p.f.lt + p.full_width);
  HPEN pen = PlotChannelPen(w);
  if (pen != nullptr) SelectObject(p.dc, pen);
  ChildHorizontalLine(p, my * Cnl.C_Dsp_Y_Ave[w][1][0] + by, p.f.lt, p.f.lt + p.full_width);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry1, n, my, by, pen);
  BOOL end = FALSE;
  if (!FitModel(p, N, &end)) return end ? CHILD_PAINT_END : CHILD_PAINT_ON;
  const double *model = Cnl.Y_Draw_DAry3[w][1];
  short set = Lsf.Sim_Set;
  LONG m = 0;
  ChildResample(model, nullptr, N, 0, s.A, s.n, 1.0, Win.CM_DrawAry2, &m);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry2, m, my, by, PlotSetPen(set));
  short a = Sim.Dsp_Assoc_Chn[set];
  if (Sim.Res_Stat[set] != 1 || (a >= 0 && a <= 8 && !Dsp.Dsp_Stat[a]) || data == nullptr) return CHILD_PAINT_ON;
  // Residual k = data(I + k) - model(k), stopping at the data's end.
  static std::vector<double> res;
  long long count = (long long)N < CHILD_DRAW_PTS ? (long long)N : CHILD_DRAW_PTS;
  if (count > (long long)N - s.I) count = (long long)N - s.I;
  if (count < 1) return CHILD_PAINT_ON;
  res.resize((size_t)count);
  for (long long k = 0; k < count; k++) res[(size_t)k] = data[s.I + k] - model[k];
  ChildResample(res.data(), nullptr, (ULONG)count, 0, s.A, s.n, 1.0, Win.CM_DrawAry3, &m);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry3, m, my, 1.5 * p.middle_row, PlotSetPen(set));
  return CHILD_PAINT_ON;
}

// Marker-spacing differences in percent, not resampled, the reject level
// filling half the height either side of the middle.
void MarkerSpacingDisplay(const ChildPaint &p) {
  short w = p.w, t = p.t;
  double rej = Aom.PF_RejLvl == 0.0 ? 1.0 : Aom.PF_RejLvl;
  double my = -(double)p.f.ysz / rej, by = p.f.ysz / 2.0;
  const double *v = Cnl.Y_Draw_DAry1[w][t];
  LONG n = v != nullptr && Cnl.C_MkDif_Pts > 0 ? Cnl.C_MkDif_Pts : 0;
  static std::vector<float> vals;
  vals.resize((size_t)(n > 0 ? n : 1));
  for (LONG k = 0; k < n; k++) vals[(size_t)k] = ChildValueFloat(v[k]);
  ChildDrawTrace(p, p.f, vals.data(), n, my, by, nullptr);
  ChildStatus(w, t, 2, L"Ymax=%lf  Ymin=%lf", Aom.PF_RejLvl / 2.0, -Aom.PF_RejLvl / 2.0);
  if (Cnl.Dialog_Hwnd != nullptr) SendMessage(Cnl.Dialog_Hwnd, WM_INITDIALOG, 0, 0);
}

// A window that shows data: load them when asked, then draw them by kind.
ChildPaintEnd DataDisplays(const ChildPaint &p) {
  short w = p.w, t = p.t;
  if (Cnl.C_Child_DataUpd_Stat[w][t]) {
    if (!ChildDataRead(w, t)) {
      Cnl.C_Child_DataUpd_Stat[w][t] = 0;
      return CHILD_PAINT_CLOSE;
    }
    if (Cnl.C_Child_DataUpd_Stat[w][t]) {
      ShellMessage(L"Info", L"PaintChildWindow()\n\nOVERLAPPING CHILD PAINT CALL AVOIDED");
      return CHILD_PAINT_END;
    }
  }
  switch (Cnl.C_Child_Data_Type[w][t]) {
    case 0:
    case 1:
    case 4:
      ValueDisplay(p);
      break;
    case 2:
      MarkerSpacingDisplay(p);
      break;
    case 3:
      if (t == 0 && Lsf.RdfSeqFit_Stat == 1) return RingdownDisplay(p);
      break;
    case 5:
      if (t == 1 && Lsf.VoigtSeqFit_Stat == 1) return VoigtDisplay(p);
      break;
    default:
      break;
  }
  return CHILD_PAINT_ON;
}

ChildPaintEnd Displays(const ChildPaint &p) {
  short w = p.w, t = p.t;
  if (!DrawingBuffersReady()) return CHILD_PAINT_ON;
  if (Cnl.C_Child_AsciiDsp_Stat[w][t] || Cnl.C_Child_BinDsp_Stat[w][t]) return DataDisplays(p);
  if (Exp.Trans_Freq_Stat[w]) {
    ChildTransformDisplay(p);
    return CHILD_PAINT_ON;
  }
  if (t == 0 && w == 9 && Rdf.Cavity_Sim_Stat) {
    ChildCavityDisplay(p);
    return CHILD_PAINT_ON;
  }
  if (t == 0 && Ga[0].Dsp_Pop_Stat) return ChildGaPopulationDisplay(p);
  if (t == 0 && Ga[0].Dsp_Score_Stat) return ChildGaScoreDisplay(p);
  if (t == 0 && w == 9 && Sim.Sine_ChildFFT_Stat) ChildSineDisplay(p);
  return CHILD_PAINT_ON;
}

// Column of data point m, or -1 when the point is not shown.
LONG MarkColumn(LONG m, LONG I, LONG A, LONG W) {
  long long d = (long long)m - I;
  if (d < 0) return -1;
  long long c = d / A;
  return c < W ? (LONG)c : -1;
}

void DrawMarkPair(const ChildPaint &p, const LONG *marks, int pen) {
  // A negative first point is drawn from point 0.
  LONG I = Win.Child_X_Data_Init[p.w][p.t] < 0 ? 0 : Win.Child_X_Data_Init[p.w][p.t];
  LONG W = Win.Child_X_Data_Sz[p.w][p.t];
  LONG A = Win.Child_X_Data_Ave[p.w][p.t] < 1 ? 1 : Win.Child_X_Data_Ave[p.w][p.t];
  SelectObject(p.dc, Dsp.Pen_Colors[pen]);
  for (int k = 0; k < 2; k++) {
    if (marks[k] == 0) continue;
    LONG c = MarkColumn(marks[k], I, A, W);
    if (c < 0) continue;
    MoveToEx(p.dc, (int)(p.f.lt + c), (int)Win.Child_Y_Data_Sz[p.w][p.t], nullptr);
    LineTo(p.dc, (int)(p.f.lt + c), 0);
  }
}

void AfterDisplay(const ChildPaint &p) {
  DrawMarkPair(p, Win.Child_Mark_LAry[p.w][p.t], CHILD_PEN_MARKER);
  if (p.t == 0 && Win.Child_Stat[p.w][1]) DrawMarkPair(p, Win.Child_FFTMark_LAry[p.w], CHILD_PEN_INTERVAL);
  if (DisplayLink.ExpTransformPrmDialog != nullptr)
    for (short c = 0; c < 10; c++)
      if (Exp.Trans_TrackBar_Stat[c] == 1)
        Exp.Trans_TrackBar_Stat[c] = DisplayLink.ExpTransformPrmDialog(c, TRUE, Win.Parent_Hwnd);
  ChildCursorCross(Win.Child_X_Cursor[p.w][p.t], Win.Child_Y_Cursor[p.w][p.t], p.w, p.t);
}

}  // namespace

double ChildRangeSlope(const ChildPaint &p, double vmin, double vmax, double mult) {
  double r = vmax - vmin;
  return r == 0.0 ? -4.0 : -(double)p.f.ysz / r * mult;
}

void ChildDrawTrace(const ChildPaint &p, const PlotFrame &f, const float *v, LONG n, double my, double by, HPEN pen) {
  if (n < 1) return;
  static std::vector<float> rows;
  rows.resize((size_t)n);
  for (LONG k = 0; k < n; k++) rows[(size_t)k] = PlotRowValue(my * v[k] + by);
  if (pen != nullptr) SelectObject(p.dc, pen);
  PlotDrawRows(p.dc, f, rows.data(), n, FALSE);
}

void ChildHorizontalLine(const ChildPaint &p, double row, LONG x0, LONG x1) {
  int y = PlotRowTrunc(row, -PLOT_FAR_ROW, PLOT_FAR_ROW);
  MoveToEx(p.dc, (int)x0, y, nullptr);
  LineTo(p.dc, (int)x1, y);
}

void ChildCursorCross(LONG xl_pos, LONG yl_pos, short win_set, short win_type) {
  if (win_set < 0 || win_set > 9 || win_type < 0 || win_type > 2) return;
  HDC dc = Win.ChildMem_hDc[win_set][win_type];
  if (dc != nullptr) PlotCursorBars(dc, xl_pos, yl_pos, Win.CW_X_Width);
}

BOOL PaintChildWindow(HWND hwnd, HWND toolbar_hwnd, short win_set, short win_type) {
  if (win_set < 0 || win_set > 9 || win_type < 0 || win_type > 2) return TRUE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"PaintChildWindow()", 0);
  short w = win_set, t = win_type;
  RECT client = {}, tool = {}, status = {};
  GetClientRect(hwnd, &client);
  if (toolbar_hwnd != nullptr) GetClientRect(toolbar_hwnd, &tool);
  HWND bar = Win.ChildStatusBar_Hwnd[w][t];
  if (bar != nullptr && IsWindow(bar)) GetWindowRect(bar, &status);
  Win.ChildToolBar_YOffSet[w][t] = (tool.bottom - tool.top) + 3;
  int width = client.right - client.left;
  int height = (client.bottom - client.top) - (status.bottom - status.top) - Win.ChildToolBar_YOffSet[w][t];
  // A minimised or tiny window still gets a plot of 2 x 2 pixels.
  if (width < 2) width = 2;
  if (height < 2) height = 2;
  Win.Child_Y_Scr_Top[w][t] = 0;
  Win.Child_Y_Scr_Bot[w][t] = height - 1;
  Win.Child_X_Scr_Lt[w][t] = 0;
  Win.Child_X_Scr_Rt[w][t] = width - 1;
  Win.Child_X_Data_Sz[w][t] = Win.Child_X_Scr_Rt[w][t] - Win.Child_X_Scr_Lt[w][t];
  Win.Child_Y_Data_Sz[w][t] = Win.Child_Y_Scr_Bot[w][t] - Win.Child_Y_Scr_Top[w][t];

  ChildPaint p;
  p.w = w;
  p.t = t;
  p.f = PlotFrame{0, width - 1, 0, height - 1, Win.Child_Y_Data_Sz[w][t], 1.0, 0.0};
  p.full_width = Win.Child_X_Scr_Rt[w][t] - Win.Child_X_Scr_Lt[w][t];
  p.middle_row = (Win.Child_Y_Scr_Bot[w][t] + Win.Child_Y_Scr_Top[w][t]) / 2;

  PAINTSTRUCT ps;
  Win.ChildWin_hDc[w][t] = BeginPaint(hwnd, &ps);
  p.dc = PlotBitmapFor(&g_bitmaps[w][t], Win.ChildWin_hDc[w][t], width, height);
  Win.ChildMem_hDc[w][t] = p.dc;
  int saved = SaveDC(p.dc);
  SetBkMode(p.dc, TRANSPARENT);
  PlotFillBackground(p.dc, width, height);
  SelectObject(p.dc, PlotBorderPen());
  MoveToEx(p.dc, (int)p.f.lt, (int)p.f.bot, nullptr);
  LineTo(p.dc, (int)p.f.rt, (int)p.f.bot);
  LineTo(p.dc, (int)p.f.rt, (int)p.f.top);
  LineTo(p.dc, (int)p.f.lt, (int)p.f.top);
  LineTo(p.dc, (int)p.f.lt, (int)p.f.bot);

  ChildPaintEnd end = Displays(p);
  if (end == CHILD_PAINT_ON) AfterDisplay(p);
  RestoreDC(p.dc, saved);
  if (end == CHILD_PAINT_ON)
    BitBlt(Win.ChildWin_hDc[w][t], 0, Win.ChildToolBar_YOffSet[w][t], width, height, p.dc, 0, 0, SRCCOPY);
  Win.ChildMem_hDc[w][t] = nullptr;
  EndPaint(hwnd, &ps);
  Win.ChildWin_hDc[w][t] = nullptr;
  if (end == CHILD_PAINT_CLOSE) {
    // The window whose data cannot be loaded closes once its paint has ended.
    BOOL open = ChildWindowOpenClose(FALSE, w, t);
    Win.Child_Stat[w][t] = open;
    Cnl.C_Child_AsciiDsp_Stat[w][t] = open;
    Cnl.C_Child_BinDsp_Stat[w][t] = open;
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"PaintChildWindow()", 1);
  return TRUE;
}
