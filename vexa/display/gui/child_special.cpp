// The special displays of the child plot windows: derived data rather than a
// loaded data file. The transform spectra (FREQ window) and phases (DATA
// window) of an experiment channel, the cavity-mode pattern of the ringdown
// model (TIME window of set 9), the population and the score history of the
// genetic-algorithm fit (TIME windows) and the sine baseline of the active
// simulation set (TIME window of set 9).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/gdi.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/child_view.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/child_paint.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/phase.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/ga.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

#define DEBUG_AREA_GA_POP 118
#define PEN_REAL 2
#define PEN_IMAG 1

namespace {

// A zero line at row by across the full width, in pen 9.
void ZeroLine(const ChildPaint &p, double by) {
  SelectObject(p.dc, Dsp.Pen_Colors[CHILD_PEN_MARKER]);
  ChildHorizontalLine(p, by, p.f.lt, p.f.lt + p.full_width);
}

// Resamples one transform array of channel w onto the window; a failure
// stops the transform displays from the next paint on.
BOOL TransformResample(const ChildPaint &p, const ChildSpan &s, const float *f, const double *d, double yscl,
                       LONG *n) {
  if (ChildResample(d, f, Exp.Trans_Freq_USz[p.w], s.I, s.A, s.n, yscl, Win.CM_DrawAry1, n)) return TRUE;
  Exp.Trans_Freq_Stat[p.w] = 0;
  return FALSE;
}

// Magnitude alone, or magnitude, real and imaginary part, each on its own
// range and offset; the active kind with its zero line.
void TransformSpectra(const ChildPaint &p) {
  short w = p.w;
  ChildSpan s = ChildViewSpan(w, 1, Exp.Trans_Freq_USz[w]);
  int kinds = Exp.Trans_FFTMChn_Stat[w] ? 3 : 1;
  const HPEN pens[3] = {PlotChannelPen(w), Dsp.Pen_Colors[PEN_REAL], Dsp.Pen_Colors[PEN_IMAG]};
  for (int k = 0; k < kinds; k++) {
    LONG n = 0;
    if (!TransformResample(p, s, Exp.Trans_Freq_FAry[k][w], nullptr, 1.0, &n)) return;
    double my = ChildRangeSlope(p, Cnl.C_Dsp_Y_Min[w][1][k], Cnl.C_Dsp_Y_Max[w][1][k], Cnl.C_Dsp_Y_Mult[w][1]);
    double by = Cnl.C_Dsp_Y_Ofs[w][1][k];
    if (k == Cnl.Act_DspChn[1]) ZeroLine(p, by);
    ChildDrawTrace(p, p.f, Win.CM_DrawAry1, n, my, by, pens[k]);
  }
}

// The measured phase (curve 3), then the phase residual against the
// simulated phase lines or, without it, the phase correction (curve 0).
void TransformPhases(const ChildPaint &p) {
  short w = p.w;
  ULONG N = Exp.Trans_Freq_USz[w];
  ChildSpan s = ChildViewSpan(w, 2, N);
  double mult = Cnl.C_Dsp_Y_Mult[w][2];
  HPEN pen = PlotChannelPen(w);
  LONG n = 0;
  if (!TransformResample(p, s, Exp.Trans_Freq_FAry[3][w], nullptr, 1.0, &n)) return;
  double my = ChildRangeSlope(p, Cnl.C_Dsp_Y_Min[w][2][3], Cnl.C_Dsp_Y_Max[w][2][3], mult);
  ZeroLine(p, Cnl.C_Dsp_Y_Ofs[w][2][3]);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry1, n, my, Cnl.C_Dsp_Y_Ofs[w][2][3], pen);
  float *best = Exp.Trans_Freq_FAry[4][w], *corr = Exp.Trans_Freq_FAry[5][w], *work = Exp.Trans_Freq_FAry[6][w];
  double by = Cnl.C_Dsp_Y_Ofs[w][2][0];
  if (Exp.Trans_PhaseRes_Stat[w] && Exp.Trans_SimPhase_ULines[w] != 0 && best != nullptr && corr != nullptr &&
      work != nullptr) {
    double cycles = Exp.Trans_PhaseWrap_Cycs[w];
    FFTwPhaseWrapUnwrap(FALSE, (LONG)N, corr, nullptr, cycles);
    for (ULONG i = 0; i < N; i++) work[i] = best[i] != 0.0f ? best[i] : corr[i];
    FFTwPhaseWrapUnwrap(FALSE, (LONG)N, work, nullptr, cycles);
    if (!TransformResample(p, s, work, nullptr, -1.0, &n)) return;
    my = ChildRangeSlope(p, -360.0 * cycles, 360.0 * cycles, mult);
  } else if (Exp.Trans_Phase_DAry[w] != nullptr) {
    if (!TransformResample(p, s, nullptr, Exp.Trans_Phase_DAry[w], -1.0, &n)) return;
    my = ChildRangeSlope(p, Cnl.C_Dsp_Y_Min[w][2][0], Cnl.C_Dsp_Y_Max[w][2][0], mult);
  } else {
    return;
  }
  ZeroLine(p, by);
  ChildDrawTrace(p, p.f, Win.CM_DrawAry1, n, my, by, pen);
}

// Draws the buffer of pixel rows rows (already rows: slope 1, intercept 0)
// in a simulation pen.
void DrawRowBuffer(const ChildPaint &p, const float *rows, LONG n, short pen) {
  ChildDrawTrace(p, p.f, rows, n, 1.0, 0.0, Sim.Pen_Colors[pen]);
}

// Ends a GA display's paint after an allocation failure or an empty window.
BOOL GaBuffer(LONG count) {
  if (count == 0) {
    ShellMessage(L"Error", L"PaintChildWindow()\n\nX DATA OF ZERO LENGTH\n\nABORTING");
    return FALSE;
  }
  if (Cnv.Tmp_PLM_FPt[0] != nullptr && Cnv.Tmp_PLM_1DSz_Old[0] == count) return TRUE;
  if (FReAlloc1Dim(&Cnv.Tmp_PLM_FPt[0], count) != 1) {
    Cnv.Tmp_PLM_1DSz_Old[0] = 0;
    ShellMessage(L"Error", L"PaintChildWindow()/Tmp_PLM_FPt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  Cnv.Tmp_PLM_1DSz_Old[0] = count;
  return TRUE;
}

// Vertical mapping of the GA displays: the range fills the height at the
// GA scalar, its minimum on the bottom row.
void GaMapping(const ChildPaint &p, double ymin, double ymax, double *my, double *by) {
  *my = ChildRangeSlope(p, ymin, ymax, Ga[0].Dsp_Y_Mult);
  *by = *my * (-ymin) + Win.Child_Y_Scr_Bot[p.w][p.t];
}

}  // namespace

void ChildTransformDisplay(const ChildPaint &p) {
  if (p.t == 1)
    TransformSpectra(p);
  else if (p.t == 2 && Exp.Trans_FFTMChn_Stat[p.w])
    TransformPhases(p);
}

void ChildCavityDisplay(const ChildPaint &p) {
  if (DisplayLink.CavityModeCalc == nullptr) return;
  DisplayLink.CavityModeCalc(p.dc, 1);
  LONG n = Win.Child_X_Data_Sz[p.w][p.t];
  if (n > CHILD_DRAW_PTS) n = CHILD_DRAW_PTS;
  if (Rdf.Cavity_SideBand_Stat[0] == 1) DrawRowBuffer(p, Win.CM_DrawAry2, n, 1);
  if (Rdf.Cavity_SideBand_Stat[1] == 1) DrawRowBuffer(p, Win.CM_DrawAry3, n, 2);
  DrawRowBuffer(p, Win.CM_DrawAry1, n, 0);
}

ChildPaintEnd ChildGaPopulationDisplay(const ChildPaint &p) {
  GADEF &g = Ga[0];
  short w = p.w, t = p.t;
  if (g.Pop_DPt == nullptr) {
    ChildStatus(w, t, 0, L"GA POP FILE READ ERROR\n\nPop_DPt IS A NULL POINTER");
    return CHILD_PAINT_END;
  }
  LONG size = g.Pop_Size > 0 ? g.Pop_Size : 0;
  short gene = g.Gene_Sel >= 0 && g.Gene_Sel < GA_GENE_IDX_MAX ? g.Gene_Sel : 0;
  short idx = Gene_Idx[gene] >= 0 && Gene_Idx[gene] <= GA_GENE_EOL ? Gene_Idx[gene] : 0;
  const TCHAR *name = g.Gene_TList[idx];
  DebugArea(DEBUG_AREA_GA_POP, L"POP FILE SZ=%ld  GENE SEL=%ld\n", (long)size, (long)g.Gene_Sel);
  const double *member = g.Pop_DPt + (size_t)(size + 2) * (size_t)gene;
  double gmin = member[size], gmax = member[size + 1];
  LONG B = Win.Child_X_Data_Sz[w][t];
  double ave = 0.0, rms = 0.0, lo = 0.0, hi = 0.0;
  if (size > 0) ManFindMinMaxAveRMS1DAry(nullptr, nullptr, (double *)member, size, 0, 0, &lo, &hi, &ave, &rms);
  double my, by;
  if (g.Dsp_PopDist_Stat) {
    if (!GaBuffer(B)) return CHILD_PAINT_END;
    float *bins = Cnv.Tmp_PLM_FPt[0];
    g.Dsp_X_Min = gmin;
    g.Dsp_X_Max = gmax;
    if (gmax != gmin) {
      g.Dsp_X_Init = gmin;
      g.Dsp_X_Stp = (gmax - gmin) / B;
    } else {
      g.Dsp_X_Max = gmin + 1.0;
      ChildStatus(w, t, 0, L"GENE=[%ls] RANGE ZERO=[%.2le-%.2le]", name, gmin, gmax);
      DebugArea(DEBUG_AREA_GA_POP, L"GENE=%ls RANGE=%lf-%lf\n", name, gmin, gmax);
    }
    LONG bestbin = 0;
    GaHistogram(member, size, gmin, gmax, B, bins, &bestbin);
    double cmin = bins[0], cmax = bins[0];
    for (LONG k = 1; k < B; k++) {
      if (bins[k] < cmin) cmin = bins[k];
      if (bins[k] > cmax) cmax = bins[k];
    }
    Cnl.C_Dsp_Y_Min[w][t][0] = cmin;
    Cnl.C_Dsp_Y_Max[w][t][0] = cmax;
    GaMapping(p, cmin, cmax, &my, &by);
    ChildDrawTrace(p, p.f, bins, B, my, by, nullptr);
    SelectObject(p.dc, Dsp.Pen_Colors[CHILD_PEN_INTERVAL]);
    MoveToEx(p.dc, (int)(p.f.lt + bestbin), (int)Win.Child_Y_Data_Sz[w][t], nullptr);
    LineTo(p.dc, (int)(p.f.lt + bestbin), 0);
    ChildStatus(w, t, 1, L"Xmin=%.1le  Xmax=%.1le Ymin=%.0lf Ymax=%.0lf", g.Dsp_X_Min, g.Dsp_X_Max, cmin, cmax);
  } else {
    if (!GaBuffer(B > size ? B : size)) return CHILD_PAINT_END;
    float *vals = Cnv.Tmp_PLM_FPt[0];
    for (LONG k = 0; k < size; k++) vals[k] = ChildValueFloat(member[k]);
    Cnl.C_Dsp_Y_Min[w][t][0] = lo;
    Cnl.C_Dsp_Y_Max[w][t][0] = hi;
    g.Dsp_X_Min = 0.0;
    g.Dsp_X_Max = size;
    g.Dsp_X_Init = 0.0;
    g.Dsp_X_Stp = 1.0;
    GaMapping(p, lo, hi, &my, &by);
    ChildDrawTrace(p, p.f, vals, size, my, by, nullptr);
    ChildStatus(w, t, 1, L"Xmin=%.0lf  Xmax=%.0lf Ymin=%.1le Ymax=%.1le", g.Dsp_X_Min, g.Dsp_X_Max, lo, hi);
  }
  ChildStatus(w, t, 2, L"GENE=%ls AVE=%.5le RMS=%.5le", name, ave, rms);
  return CHILD_PAINT_ON;
}

ChildPaintEnd ChildGaScoreDisplay(const ChildPaint &p) {
  GADEF &g = Ga[0];
  short w = p.w, t = p.t;
  // The score file as it is now, read line by line (a regular file only: a
  // FIFO would hold the paint, a device never end). The optimizer may still
  // be appending: only the lines it held at the open are read, and a line
  // without a generation and three scores gives no row.
  CheckedInput in;
  if (!in.Open(g.ScorePrm_TFlnm)) return CHILD_PAINT_END;
  std::vector<float> scores[3];
  LONG G = 0;
  double ymin = 1e20, ymax = -1e20;
  std::wstring line;
  try {
    for (; G < INT32_MAX && in.ReadLine(&line); G++) {
      long gen = 0;
      float v[3];
      if (swscanf(line.c_str(), L"%ld%f%f%f", &gen, &v[0], &v[1], &v[2]) != 4) continue;
      for (int k = 0; k < 3; k++) {
        scores[k].push_back(v[k]);
        if (v[k] < ymin) ymin = v[k];
        if (v[k] > ymax) ymax = v[k];
      }
    }
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"PaintChildWindow()/ytmp_fmat - CORE ALLOCATION ERROR");
    return CHILD_PAINT_END;
  }
  in.Close();
  const LONG rows = (LONG)scores[0].size();
  g.Dsp_X_Init = 0.0;
  g.Dsp_X_Stp = 1.0;
  if (rows > 0) {
    Cnl.C_Dsp_Y_Min[w][t][0] = ymin;
    Cnl.C_Dsp_Y_Max[w][t][0] = ymax;
  }
  double my, by;
  GaMapping(p, ymin, ymax, &my, &by);
  ChildStatus(w, t, 2, L"Ymax=%lf Ymin=%lf", ymax, ymin);
  ChildStatus(w, t, 1, L"CURRENT GENERATION=%ld", (long)G);
  TCHAR upd[260];
  TStrPrintf(upd, 260, L"%ls.upd", g.BaseOut_TFlnm);
  if (PlatformFileExists(upd)) ChildStatus(w, t, 3, L"EDIT FILE [%ls] TO MODIFY GA RUN-TIME PRMS", upd);
  for (int k = 0; k < 3; k++) ChildDrawTrace(p, p.f, scores[k].data(), rows, my, by, nullptr);
  return CHILD_PAINT_ON;
}

void ChildSineDisplay(const ChildPaint &p) {
  short s = Sim.Act_ChnNo;
  LONG P = Win.X_Data_Sz < CHILD_DRAW_PTS ? Win.X_Data_Sz : CHILD_DRAW_PTS;
  if (P < 0) P = 0;
  float *v = Win.CM_DrawAry1;
  for (LONG k = 0; k < P; k++) v[k] = 0.0f;
  if (s >= 0 && s <= 8 && Sim.Sine_TrackBar_Stat[s] && Sim.Dsp_SineAmp[s][0] != 0.0 &&
      Sim.Dsp_SinePeriod_Beg[s][0] != 0.0) {
    double a = Sim.Dsp_SineAmp[s][0], per = Sim.Dsp_SinePeriod_Beg[s][0], phi = Sim.Dsp_SinePhase[s][0];
    double q = Sim.Dsp_SinePeriod_End[s], d = Sim.Dsp_SineDamp[s], T = Sim.Dsp_SineChirp_Time[s];
    double o = Sim.Dsp_SineOfs_Stat[s] == 1 ? 1.0 : 0.0, itc = Sim.Dsp_Intercept[s];
    BOOL chirp_off = Dsp.Init_FrqAbs != 0.0 && itc == 0.0;
    if (T != 0.0 && chirp_off)
      ShellStatus(3, L"[%ls] SIM [%ls] - DEF SIM ITC FOR VALID TIME(X) RANGE - INIT FRQ=[%lf] INTP=[%lf]",
                  Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], Dsp.Init_FrqAbs, itc);
    short view = Win.X_View >= 0 && Win.X_View <= 3 ? Win.X_View : 3;
    for (LONG k = 0; k < P; k++) {
      double pos = Win.X_Data_Init + k * Dsp.Pts_Pxl[view];
      LONG raw = std::fabs(pos) < 2.0e9 ? (LONG)pos : 0;
      double u = FilePos2AbsFrq(view, raw) - itc;
      v[k] = ChildValueFloat(SineBaselineValue(u, a, per, phi, q, d, T, o, chirp_off));
    }
  }
  PlotFrame f = p.f;
  f.bot = Win.Child_Y_Scr_Bot[p.w][p.t];
  f.ysz = Win.Child_Y_Data_Sz[p.w][p.t];
  double my, by;
  PlotChannelMapping(f, 0, &my, &by);
  ChildDrawTrace(p, p.f, v, P, my, by, nullptr);
}
