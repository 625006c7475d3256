// Painting of the main plot. A screen paint draws into a memory bitmap of the
// plot area (the client area below the toolbar and above the status bar) and
// copies it to the window in one transfer, so the window never shows a half
// drawn plot; a printer page is drawn directly on the page.
//
// Values become pixel rows by the channel's mapping (scale Dsp.Mult, offset
// Dsp.OffSet, a tenth of the height per unit for analog channels); rows are
// formed in double and clamped there before they become integers, so a NaN or
// a huge value never reaches an integer conversion. The first point of a trace
// is not clamped to the frame, only held to a range an integer holds.
#include "vexa/display/gui/main_plot.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/plot_draw.h"
#include "vexa/display/readout.h"
#include "vexa/display/views.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/prt.h"
#include "vexa/records/sim.h"
#include "vexa/records/w36.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"

#define DRAW_BUFFER_PTS 20000
#define VIEW_RAW 3
#define PEN_MARKER 9
#define PEN_REPEAT 2
#define PEN_MARK 3

namespace {

// Residual trace at rows b - gain x r(i) with its zero line in pen 9.
void DrawResidual(HDC dc, const PlotFrame &f, short s, const float *r, LONG n) {
  static std::vector<float> rows;
  rows.resize((size_t)(n > 0 ? n : 1));
  double b = f.bot - Sim.Res_OffSet[s] * f.ysz;
  for (LONG i = 0; i < n; i++) rows[(size_t)i] = (float)(b - Sim.Res_Mult[s] * r[i]);
  SelectObject(dc, PlotSetPen(s));
  PlotDrawRows(dc, f, rows.data(), n, FALSE);
  SelectObject(dc, Dsp.Pen_Colors[PEN_MARKER]);
  int yb = PlotRowTrunc(b, -PLOT_FAR_ROW, PLOT_FAR_ROW);
  MoveToEx(dc, (int)f.lt, yb, nullptr);
  LineTo(dc, (int)f.rt, yb);
}

void VerticalLine(HDC dc, const PlotFrame &f, int x) {
  MoveToEx(dc, x, (int)f.top, nullptr);
  LineTo(dc, x, (int)f.bot);
}

BOOL InWindow(LONG p) {
  double pp = Dsp.Pts_Pxl[Win.X_View];
  return p >= Win.X_Data_Init && (double)p < Win.X_Data_Init + Win.X_Data_Sz * pp;
}

int WindowColumn(LONG p) { return (int)((p - Win.X_Data_Init) / Dsp.Pts_Pxl[Win.X_View]); }

// A marker file is read line by line as it is now (a regular file only: a
// FIFO would hold the paint, a device never end) up to the first position at
// or beyond the end of the window (the file lists positions in rising
// order), and its markers are drawn only when the file was found as it was
// at its open: one written meanwhile draws none at this paint and says so.
// `line_fn` takes each line and returns FALSE once the window is passed.
template <class LineFn, class DrawFn>
void ReadMarkerFile(const TCHAR *name, LineFn line_fn, DrawFn draw) {
  CheckedInput in;
  if (!in.Open(name)) return;
  std::wstring line;
  while (in.ReadLine(&line))
    if (!line_fn(line)) break;
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    ShellStatus(2, L"MARKER FILE [%ls] %ls: NOT DRAWN", name, cause.c_str());
    return;
  }
  draw();
}

// The raw position one past the last one the window shows.
double WindowEnd() { return Win.X_Data_Init + Win.X_Data_Sz * Dsp.Pts_Pxl[Win.X_View]; }

// Lock-in marker files: a line of five numbers gives a height (fourth) and a
// position (fifth), a line of six gives them in its fifth and sixth places; a
// marker runs from the height's row down to the bottom at the position.
void DrawLockInMarkers(HDC dc, const PlotFrame &f) {
  short a = Win.Act_ChnNo;
  double my, by;
  PlotChannelMapping(f, a, &my, &by);
  const double end = WindowEnd();
  struct Mark {
    int x, row;
  };
  std::vector<Mark> marks;
  TCHAR line[500];
  ReadMarkerFile(
      Cnl.C_PosFlnm,
      [&](const std::wstring &text) {
        TStrCopyCut(line, 500, text.c_str());
        double v[6];
        int k = swscanf(line, L"%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        double height, pos;
        if (k == 5) {
          height = v[3];
          pos = v[4];
        } else if (k == 6) {
          height = v[4];
          pos = v[5];
        } else {
          if (k >= 4) ShellStatus(2, L"BAD STR [%ls] IN [%ls]", line, Cnl.C_PosFlnm);
          return true;
        }
        if (!(std::fabs(pos) < 2.0e9)) return true;
        if (InWindow((LONG)pos)) marks.push_back({WindowColumn((LONG)pos), PlotClampedRow(f, my * height + by)});
        return pos < end;
      },
      [&] {
        for (const Mark &m : marks) {
          MoveToEx(dc, m.x, m.row, nullptr);
          LineTo(dc, m.x, (int)f.bot);
        }
      });
}

void DrawMarkers(HDC dc, const PlotFrame &f) {
  if (Win.Marker_Stat[0] == 1 && Win.X_View != 0) {
    SelectObject(dc, Dsp.Pen_Colors[PEN_MARKER]);
    if (Cnl.MksLockIn_Stat) {
      DrawLockInMarkers(dc, f);
    } else if (Cnl.Mks_Pos != nullptr) {
      // Marker positions are 1-based: entry 0 is the implicit start of the file.
      for (ULONG i = 1; i <= Cnl.Mks_UPts; i++)
        if (InWindow(Cnl.Mks_Pos[i])) VerticalLine(dc, f, WindowColumn(Cnl.Mks_Pos[i]));
    }
  }
  if (Win.Marker_Stat[1] == 1) {
    const double end = WindowEnd();
    std::vector<int> columns;
    ReadMarkerFile(
        Aom.RepeatPos_TFlnm,
        [&](const std::wstring &line) {
          long p = 0;
          if (swscanf(line.c_str(), L"%ld", &p) != 1) return true;
          if (InWindow((LONG)p)) columns.push_back(WindowColumn((LONG)p));
          return (double)p < end;
        },
        [&] {
          SelectObject(dc, Dsp.Pen_Colors[PEN_REPEAT]);
          for (int x : columns) VerticalLine(dc, f, x);
        });
  }
  ULONG lo = (ULONG)CurPos2FilePos(Win.X_View, 0), hi = (ULONG)CurPos2FilePos(Win.X_View, Win.X_Data_Sz);
  SelectObject(dc, Dsp.Pen_Colors[PEN_MARK]);
  for (int k = 0; k < 2; k++) {
    ULONG m = (ULONG)Win.Mark_LAry[0][k];
    if (m < lo || m > hi) continue;
    int x = (int)FilePos2CurPos(Win.X_View, Win.Mark_LAry[0][k]);
    MoveToEx(dc, x, (int)Win.Y_Data_Sz, nullptr);
    LineTo(dc, x, 0);
  }
}

// The line a selection asks to centre: a combination difference just
// selected, else a quantum-number line just selected. FALSE when the lists do
// not hold the selected entry.
BOOL SelectedCentreFrequency(short s, double *frq) {
  if (Sim.FI_CD_Update_Stat[s]) {
    LONG sel = Sim.FI_CD_List_Sel[s];
    const LONG *list = Sim.FI_CD_List_Ary[s][2];
    if (list == nullptr || sel < 0 || sel >= Sim.FI_CD_List_Tot[s][2]) return FALSE;
    LONG k = list[sel];
    if (Sim.FI_Sim_Erg[s] == nullptr || k < 0 || k >= Sim.FI_Lines[s]) return FALSE;
    *frq = Sim.FI_Sim_Erg[s][k] + Sim.FI_Truncate[s];
    return TRUE;
  }
  LONG sel = Sim.FI_QN_List_Sel[s];
  if (Sim.FI_QN_List_Ary[s] == nullptr || sel < 0 || sel >= Sim.FI_QN_List_Sz[s]) return FALSE;
  LONG k = Sim.FI_QN_List_Ary[s][sel];
  if (Sim.FI_Exp_Erg[s] == nullptr || k < 0 || k >= Sim.FI_Lines[s]) return FALSE;
  *frq = Sim.FI_Exp_Erg[s][k] + Sim.FI_Truncate[s];
  return TRUE;
}

void AutoCentre(void) {
  short s = Sim.Act_ChnNo;
  if (s < 0 || s > 8 || Sim.FI_AutoCtr_Stat != 1) return;
  BOOL qn = Sim.FI_QN_Sel_Stat[s] == 1 && Sim.FI_AsnList_Stat[s] == 1 && Sim.FI_Jkk_Update_Stat == 1;
  if (!Sim.FI_CD_Update_Stat[s] && !qn) return;
  double frq = 0.0;
  if (!SelectedCentreFrequency(s, &frq)) return;
  if (!AbsFrq2ScreenCtr(Win.X_View, Win.Act_ChnNo, frq, &Win.X_Data_Init, &Win.X_Cursor) && frq != 0.0)
    ShellStatus(0, L"FRQ [%.6lf] NOT IN EXPT DATA RANGE", frq);
}

LONG DrawCount(void) {
  LONG n = Win.Draw_TotPts;
  if (n > DRAW_BUFFER_PTS) n = DRAW_BUFFER_PTS;
  return n < 0 ? 0 : n;
}

// Points of each channel drawn by the last paint (its pixel rows in
// Win.P_DrawAry): a channel that ends inside the window has fewer.
LONG DrawnPoints[9];

// The window start of a paint: settled once, on the active channel (whose
// view the axis was set from; else the first channel shown), and the same
// for every channel, which is read at it on its own points.
void SettleWindowStart(LONG want) {
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8 || !Dsp.Dsp_Stat[a]) {
    a = -1;
    for (short c = 0; c < 9 && a < 0; c++)
      if (Dsp.Dsp_Stat[c]) a = c;
  }
  if (a >= 0) DisplayWindowStart(a, Win.X_View, &Win.X_Data_Init, want);
}

void DrawChannels(HDC dc, const PlotFrame &f) {
  static std::vector<float> rows;
  Win.Act_NChns = 0;
  LONG want = Win.X_Data_Sz < DRAW_BUFFER_PTS ? Win.X_Data_Sz : DRAW_BUFFER_PTS;
  SettleWindowStart(want);
  LONG active_pts = -1;
  for (short c = 0; c < 9; c++) {
    DrawnPoints[c] = 0;
    if (!Dsp.Dsp_Stat[c]) continue;
    if (!DisplayVxiVxoReadAt(c, Win.X_View, Win.X_Data_Init, want, Win.PM_DrawAry, &Win.Draw_TotPts)) continue;
    DrawnPoints[c] = DrawCount();
    if (c == Win.Act_ChnNo) active_pts = Win.Draw_TotPts;
    Win.Act_ChnList[Win.Act_NChns++] = c;
    SelectObject(dc, PlotChannelPen(c));
    double my, by;
    PlotChannelMapping(f, c, &my, &by);
    LONG n = DrawCount();
    rows.resize((size_t)(n > 0 ? n : 1));
    for (LONG i = 0; i < n; i++) {
      double r = my * Win.PM_DrawAry[i] + by;
      Win.P_DrawAry[c][i] = (float)r;
      rows[(size_t)i] = PlotRowValue(r);
    }
    PlotDrawRows(dc, f, rows.data(), n, Dsp.DrawPts_Stat);
  }
  // The simulations are drawn over the active channel's points.
  if (active_pts >= 0) Win.Draw_TotPts = active_pts;
}

// Rows of a simulation or sum drawn on set s's scale: its associated
// channel's mapping, or a tenth of the height per unit without one (the
// whole height while its HITRAN dialog is open, for a single set).
void SetMapping(const PlotFrame &f, short s, BOOL single, double *my, double *by) {
  short a = Sim.Dsp_Assoc_Chn[s];
  if (a < 0 || a > 8) {
    *my = -(double)f.ysz / 10.0;
    if (single && Sim.HT_TrackBar_Stat[s]) *my = -(double)f.ysz;
    *by = f.bot;
    return;
  }
  PlotChannelMapping(f, a, my, by);
}

// The channel a set's residual is taken against, or -1 when that channel is
// associated but not displayed (no residual).
short ResidualChannel(short s) {
  short a = Sim.Dsp_Assoc_Chn[s];
  if (a < 0 || a > 8) return Win.Act_ChnNo;
  return Dsp.Dsp_Stat[a] ? a : -1;
}

BOOL SimulationsShown(void) {
  return Win.Act_ChnNo != 9 && !Lsf.VoigtSeqFit_Stat && !Lsf.RdfSeqFit_Stat;
}

// Draws the values of set s (or of the sum it heads) as a trace on the set's
// scale, then its residual against its channel when its residual dialog is
// open: trace minus data for a single set, data minus sum for a sum (so a
// sum's residual falls where the data lie above it).
void DrawSetTrace(HDC dc, const PlotFrame &f, short s, float *vals, LONG n, BOOL single) {
  static std::vector<float> res;
  double my, by;
  SetMapping(f, s, single, &my, &by);
  for (LONG i = 0; i < n; i++) vals[i] = (float)(my * vals[i] + by);
  SelectObject(dc, PlotSetPen(s));
  PlotDrawRows(dc, f, vals, n, FALSE);
  short a = ResidualChannel(s);
  if (Sim.Res_Stat[s] != 1 || a < 0 || a > 8) return;
  // Only where the channel was drawn.
  if (n > DrawnPoints[a]) n = DrawnPoints[a];
  res.resize((size_t)(n > 0 ? n : 1));
  float sign = single ? 1.0f : -1.0f;
  for (LONG i = 0; i < n; i++) res[(size_t)i] = sign * (vals[i] - Win.P_DrawAry[a][i]);
  DrawResidual(dc, f, s, res.data(), n);
}

void DrawSimulations(HDC dc, short paint, const PlotFrame &f) {
  LONG n = DrawCount();
  Win.CW_DopplerLine_Stat = 0;
  for (short s = 0; s < 9 && SimulationsShown(); s++) {
    if (!Sim.Dsp_Stat[s]) continue;
    if (Sim.Dsp_Stat[s] == 1) Win.CW_DopplerLine_Stat = 1;
    if (DisplayLink.SimFIPlot == nullptr) continue;
    DisplayLink.SimFIPlot(dc, paint, s, Win.X_View, Win.X_Data_Init, Win.X_Data_Sz, TRUE, 0, 0);
    if (Sim.Sum_Stat[s]) {
      for (LONG i = 0; i < n; i++) Win.PM_DrawAry_Sum[i] += Win.PM_DrawAry[i];
      continue;
    }
    DrawSetTrace(dc, f, s, Win.PM_DrawAry, n, TRUE);
  }
  if (!SimulationsShown() || DisplayLink.SimFIPlot == nullptr) return;
  for (short s = 0; s < 9; s++) {
    if (!Sim.Sum_Stat[s]) continue;
    DrawSetTrace(dc, f, s, Win.PM_DrawAry_Sum, n, FALSE);
    break;
  }
}

// The sum buffer starts at the offset term of the first summed set.
void StartSum(void) {
  if (Win.Act_ChnNo == 9) return;
  for (short s = 0; s < 9; s++) {
    if (Sim.FI_Lines[s] == 0) Sim.Sum_Stat[s] = 0;
    if (!Sim.Sum_Stat[s]) continue;
    float start = (float)(Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s]);
    LONG n = DrawCount();
    for (LONG i = 0; i < n; i++) Win.PM_DrawAry_Sum[i] = start;
    return;
  }
}

void Refresh(BOOL *stat, DSPSETDIALOGPROC show, short s) {
  if (*stat == 1 && show != nullptr) *stat = show(s, TRUE, Win.Parent_Hwnd);
}

void SendInit(HWND hwnd) {
  if (hwnd != nullptr) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
}

// The per-set dialogs of every displayed set, then the control panel, the
// scalar/offset and the cursor-information dialogs.
void RefreshDialogs(void) {
  for (short s = 0; s < 9; s++) {
    if (!Sim.Dsp_Stat[s]) continue;
    if (Sim.FI_Jkk_Update_Stat == 1 && Sim.Jkk_QN_Stat[s] == 1) {
      if (SimHooks.JkkQNDialog != nullptr) Sim.Jkk_QN_Stat[s] = SimHooks.JkkQNDialog(s, TRUE, Win.Parent_Hwnd);
      if (Sim.QC1st_QN_Stat[s] == 1 && ShellLink.Quad1stQNDialog != nullptr)
        Sim.QC1st_QN_Stat[s] = ShellLink.Quad1stQNDialog(s, TRUE, Win.Parent_Hwnd);
    }
    if ((Sim.FI_CD_Update_Stat[s] == 1 || (Sim.FI_Jkk_Update_Stat == 1 && Sim.Jkk_QN_Stat[s] == 1)) &&
        Sim.CD_Stat[s] == 1) {
      Refresh(&Sim.CD_Stat[s], DisplayLink.JkkCombDiffDialog, s);
      Sim.FI_CD_Update_Stat[s] = 0;
    }
    LONG sel = Sim.FI_QN_List_Sel[s];
    if (Sim.FI_QN_List_Ary[s] != nullptr && Sim.FI_QN_List_Tot[s] != 0 && (Sim.VXS_Edit_Stat[s] == 0 || sel != 0) &&
        sel >= 0 && sel < Sim.FI_QN_List_Sz[s]) {
      LONG q = Sim.FI_QN_List_Ary[s][sel];
      if (Sim.FI_Jkk_Update_Stat == 1 && Lsf.VoigtDialog_Stat[s]) Lsf.Ln_Sel[s] = q;
      DebugArea(106, L"FI_QN_List_Sel=%ld LN_SEL=%ld\n", (long)sel, (long)q);
      if (Sim.FI_LS_IdvWidth_Stat[s] && q >= 0 && q < Sim.FI_Lines[s] && Sim.FI_Lor_FWHM[s] != nullptr &&
          Sim.FI_Gau_FWHM[s] != nullptr) {
        Sim.LS_Lor_FWHM[s] = Sim.FI_Lor_FWHM[s][q];
        Sim.LS_Gau_FWHM[s] = Sim.FI_Gau_FWHM[s][q];
      }
    }
    Refresh(&Sim.ABC_TrackBar_Stat[s], DisplayLink.QorABCDervDialog, s);
    Refresh(&Sim.Cor_TrackBar_Stat[s], DisplayLink.QorCoriolisDervDialog, s);
    Refresh(&Sim.Cross_TrackBar_Stat[s], DisplayLink.QorCrossTermDervDialog, s);
    Refresh(&Sim.WDD_TrackBar_Stat[s], DisplayLink.QorDDistortionDervDialog, s);
    Refresh(&Sim.QC1st_TrackBar_Stat[s], DisplayLink.Quad1stOrderDialog, s);
    Refresh(&W36.TrackBar_Stat[s], DisplayLink.W36DervDialog, s);
    Refresh(&Sim.TDM_TrackBar_Stat[s], DisplayLink.QorTDMDipoleDialog, s);
    Refresh(&Sim.Temp_TrackBar_Stat[s], DisplayLink.QorTempDialog, s);
    if (Lsf.VoigtDialog_Stat[s] == 1) {
      if (Sim.FI_Lines[s] != Lsf.FI_Lines_Save[s] && DisplayLink.VoigtNLLsfAlloc != nullptr)
        DisplayLink.VoigtNLLsfAlloc(1, 0, s);
      Refresh(&Lsf.VoigtDialog_Stat[s], DisplayLink.LsfVoigtDialog, s);
    }
    Refresh(&Lsf.RdfDialog_Stat[s], DisplayLink.LsfRdfDialog, s);
    Refresh(&Sim.LS_TrackBar_Stat[s], DisplayLink.SimLineShapeDialog, s);
    Refresh(&Sim.SOS_TrackBar_Stat[s], DisplayLink.SimScalarOffSetDialog, s);
    Refresh(&Sim.Sine_TrackBar_Stat[s], DisplayLink.SimFuncSineDialog, s);
    if (Sim.HT_TrackBar_Stat[s]) SendInit(Sim.HT_TrackBar_Hwnd[s]);
    Refresh(&Sim.Res_Stat[s], DisplayLink.ResidualDialog, s);
  }
  if (Sim.Control_Stat == 1) SendInit(Sim.Control_Hwnd);
  if (Dsp.SO_TrackBar_Stat == 1) SendInit(Dsp.SO_TrackBar_Hwnd);
  if (Win.CursorInfo_Stat == 1) SendInit(Win.CursorInfo_Hwnd);
  Sim.FI_Jkk_Update_Stat = 0;
}

// TRUE while the arrays and pens a paint draws with exist.
BOOL DrawingReady(void) {
  if (ShellLink.VexaDrawingReady != nullptr) return ShellLink.VexaDrawingReady();
  if (Win.PM_DrawAry == nullptr || Win.PM_DrawAry_Sum == nullptr) return FALSE;
  for (int c = 0; c < 9; c++)
    if (Win.P_DrawAry[c] == nullptr) return FALSE;
  return TRUE;
}

// Everything of a paint after its frame is set up.
void DrawContent(HDC dc, short paint, const PlotFrame &f) {
  if (Dsp.ScrUpdate_Stat != 1 || !DrawingReady()) return;
  DebugArea(134, L"AUTO CENTER\n");
  if (paint == 2 && Win.Act_ChnNo != 9) AutoCentre();
  // A channel taken off for its file comes back once its file is a channel
  // file again; its views are built by the pass this starts.
  static BOOL pass_wanted = FALSE;
  if (paint == 2 && ChannelsReturn()) pass_wanted = TRUE;
  if (pass_wanted && DisplayViewBuildStart(FALSE, TRUE)) pass_wanted = FALSE;
  // Without reduced views (the last pass named why) the raw view shows the
  // channels, on the axis of their raw points.
  if (Win.X_View != VIEW_RAW && !DisplayViewsUnusable().empty()) Win.X_View = VIEW_RAW;
  DrawChannels(dc, f);
  StartSum();
  DrawSimulations(dc, paint, f);
  if (paint != 2 || Win.Act_ChnNo == 9) return;
  ResidualMomentsPass(dc);
  DrawMarkers(dc, f);
  RefreshDialogs();
  ResidualMarkUnknownMoments();
}

BOOL PaintPage(HDC paper) {
  int page_w = GetDeviceCaps(paper, HORZRES), page_h = GetDeviceCaps(paper, VERTRES);
  Prt.X_Scr_Lt = (LONG)(0.5 * page_w / 10);
  Prt.X_Scr_Rt = (LONG)(9.5 * page_w / 10);
  Prt.Y_Scr_Top = page_h / 10;
  Prt.Y_Scr_Bot = page_h * 9 / 10;
  Prt.X_Data_Sz = Prt.X_Scr_Rt - Prt.X_Scr_Lt;
  Prt.Y_Data_Sz = Prt.Y_Scr_Bot - Prt.Y_Scr_Top;
  PlotFrame f = {Prt.X_Scr_Lt, Prt.X_Scr_Rt, Prt.Y_Scr_Top, Prt.Y_Scr_Bot, Prt.Y_Data_Sz, 0.0, (double)Prt.X_Scr_Lt};
  f.mx = Win.Page_Pixels > 0 ? ((double)Prt.X_Data_Sz / Win.Page_Pixels) * Dsp.X_Scalar : Dsp.X_Scalar;
  DebugArea(113, L"PRT VRES:HRES=%ld:%ld TOP=%ld BOT=%ld RT=%ld LT=%ld\n", (long)page_h, (long)page_w,
            (long)Prt.Y_Scr_Top, (long)Prt.Y_Scr_Bot, (long)Prt.X_Scr_Rt, (long)Prt.X_Scr_Lt);
  SetBkMode(paper, TRANSPARENT);
  SelectObject(paper, PlotBorderPen());
  MoveToEx(paper, (int)f.lt, (int)f.bot, nullptr);
  LineTo(paper, (int)f.rt, (int)f.bot);
  LineTo(paper, (int)f.rt, (int)f.top);
  LineTo(paper, (int)f.lt, (int)f.top);
  LineTo(paper, (int)f.lt, (int)f.bot);
  DrawContent(paper, 3, f);
  return TRUE;
}

}  // namespace

double ChannelRow(short c, double v, LONG y_scr_bot, LONG y_data_sz) {
  PlotFrame f = {0, 0, 0, y_scr_bot, y_data_sz, 1.0, 0.0};
  double my, by;
  PlotChannelMapping(f, c, &my, &by);
  return my * v + by;
}

void CursorCross(LONG xl_pos, LONG yl_pos) {
  HDC dc = Win.ParentMem_hDc;
  if (dc == nullptr) return;
  PlotCursorBars(dc, xl_pos, yl_pos, Win.CW_X_Width);
  int x = (int)xl_pos, y = (int)yl_pos, w = (int)Win.CW_X_Width;
  if (Win.CW_DopplerLine_Stat) {
    MoveToEx(dc, x - w, y + w, nullptr);
    LineTo(dc, x - w, y - w);
    MoveToEx(dc, x + w, y + w, nullptr);
    LineTo(dc, x + w, y - w);
  }
}

void DrawPoint(HDC hDc, LONG xl_pos, LONG yl_pos) {
  if (hDc == nullptr) return;
  int w = Dsp.Line_Width, e = w == 1 ? 1 : 0, x = (int)xl_pos, y = (int)yl_pos;
  SelectObject(hDc, PlotBorderPen());
  MoveToEx(hDc, x + w, y - w, nullptr);
  LineTo(hDc, x - e - w, y + e + w);
  MoveToEx(hDc, x - w, y - w, nullptr);
  LineTo(hDc, x + e + w, y + e + w);
}

void CursorCrossPos(short chn, LONG xl_pos, LONG yl_pos) {
  (void)chn;
  short a = Win.Act_ChnNo;
  CursorCross(xl_pos, yl_pos);
  if (a < 0 || a > 8) return;
  short au = Dsp.Abs_Units, ah = Dsp.Abs_Harmonic, du = Dsp.Dsp_Units, dh = Dsp.Dsp_Harmonic;
  BOOL words_ok = au >= 0 && au < 4 && du >= 0 && du < 4 && ah >= 0 && ah < 5 && dh >= 0 && dh < 5;
  if (words_ok && (du != au || dh != ah))
    ShellStatus(2, L"%ls x %ls -> %ls x %ls", Dsp.Abs_Units_TList[au], Dsp.Abs_Harmonic_TList[ah],
                Dsp.Abs_Units_TList[du], Dsp.Abs_Harmonic_TList[dh]);
  double abs_frq = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, xl_pos);
  TCHAR text[400];
  DisplayReadoutText(text, 400, xl_pos, yl_pos, L" Y %-10.4lf");
  ShellStatus(1, L"%ls", text);
  double lo = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, xl_pos - Win.CW_X_Width);
  double hi = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, xl_pos + Win.CW_X_Width);
  Win.CW_XFrq_Diff = hi - lo;
  Win.CW_XFrq_Ctr = (hi + lo) / 2.0;
  if (hi < lo) {
    double t = hi;
    hi = lo;
    lo = t;
  }
  Win.CW_XFrq_Low = lo;
  Win.CW_XFrq_High = hi;
  for (short s = 0; s < 9; s++)
    if (Sim.Dsp_Stat[s] == 1 && Sim.FI_Shift_Stat[s] == 1) Sim.FI_Shift_New[s] = abs_frq - Sim.FI_Shift_Old[s];
}

BOOL PaintParentWindowPaper(short paint, HWND hwnd, HWND toolbar_hwnd, HDC paper_hDc) {
  static short last_sim_set = 0;
  static BOOL painting = FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"PaintParentWindowPaper()", 0);
  if (paint == 3) {
    BOOL ok = paper_hDc != nullptr && PaintPage(paper_hDc);
    if (Debug.Func_Stat == 1) DebugPrint(1, L"PaintParentWindowPaper()", 1);
    return ok;
  }
  if (painting) {
    // A paint asked for while start-up runs inside the first one: that one
    // draws the finished state when start-up returns.
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return TRUE;
  }
  if (Sim.Act_ChnNo != last_sim_set && Sim.Control_Stat) SendInit(Sim.Control_Hwnd);
  last_sim_set = Sim.Act_ChnNo;
  RECT client = {}, tool = {}, status = {};
  GetClientRect(hwnd, &client);
  if (toolbar_hwnd != nullptr) GetClientRect(toolbar_hwnd, &tool);
  if (Win.StatusBar_Hwnd != nullptr) GetWindowRect(Win.StatusBar_Hwnd, &status);
  Win.ToolBar_YOffSet = (tool.bottom - tool.top) + 3;
  RECT draw = client;
  draw.top += Win.ToolBar_YOffSet;
  draw.bottom -= status.bottom - status.top;
  int w = draw.right - draw.left, h = draw.bottom - draw.top;
  // A minimised or tiny window still gets a plot of 2 x 2 pixels.
  if (w < 2) w = 2;
  if (h < 2) h = 2;
  Win.Y_Scr_Top = 0;
  Win.Y_Data_Sz = h - 1;
  Win.X_Scr_Lt = 0;
  Win.X_Data_Sz = w - 1;
  Win.Page_Pixels = Win.X_Scr_Rt = Win.X_Data_Sz;
  Win.Y_Scr_Bot = Win.Y_Data_Sz;
  PlotFrame f = {0, Win.X_Data_Sz, 0, Win.Y_Data_Sz, Win.Y_Data_Sz, Dsp.X_Scalar, 0.0};

  painting = TRUE;
  PAINTSTRUCT ps;
  Win.ParentWin_hDc = BeginPaint(hwnd, &ps);
  static PlotBitmap bitmap = {};
  HDC mem = PlotBitmapFor(&bitmap, Win.ParentWin_hDc, w, h);
  Win.ParentMem_hDc = mem;
  int saved = SaveDC(mem);
  SetBkMode(mem, TRANSPARENT);
  PlotFillBackground(mem, w, h);
  BOOL result = TRUE;
  if (Dsp.WorkingFileRead_Stat == 0) {
    Dsp.WorkingFileRead_Stat = 1;
    if (ShellLink.VexaInitialize != nullptr && !ShellLink.VexaInitialize()) {
      result = FALSE;
    } else {
      if (toolbar_hwnd != nullptr) SendMessage(toolbar_hwnd, TB_AUTOSIZE, 0, 0);
      BitBlt(Win.ParentWin_hDc, draw.left, draw.top, w, h, mem, 0, 0, SRCCOPY);
      PlotFillBackground(mem, w, h);
    }
  }
  if (result) {
    if (Win.Act_ChnNo != 9 && Dsp.ScrUpdate_Stat == 1 && DrawingReady())
      CursorCrossPos(Win.Act_ChnNo, Win.X_Cursor, Win.Y_Cursor - Win.ToolBar_YOffSet);
    DrawContent(mem, 2, f);
  }
  RestoreDC(mem, saved);
  BitBlt(Win.ParentWin_hDc, draw.left, draw.top, w, h, mem, 0, 0, SRCCOPY);
  Win.ParentMem_hDc = nullptr;
  EndPaint(hwnd, &ps);
  Win.ParentWin_hDc = nullptr;
  painting = FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"PaintParentWindowPaper()", 1);
  return result;
}
