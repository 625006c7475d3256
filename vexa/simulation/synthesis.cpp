// Synthesis of one simulation set: set-up, scale factors, frequency window,
// the pass over the lines (rotor, HITRAN, quadrupole and hot-band treatment),
// the hot-band pass, then the baselines and the search list.
//
// Lines outside the frequency window cost one comparison; with common widths
// the line shape is built once per call and each line adds a scaled copy, so
// a repaint of many sets stays cheap. Only the points of the window are ever
// written, also when a line's wings reach beyond it.
#include "vexa/simulation/synthesis.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/records/cnl.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/prt.h"
#include "vexa/records/vib.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/line_intensity.h"
#include "vexa/simulation/line_shape.h"
#include "vexa/simfiles/ht_records.h"

// Held for the whole of SimFISynthesize, so at most one synthesis at a time reads and writes the
// shared templates, halves and search state.
CRITICAL_SECTION SimPlot_lpCritSect;
// All slots start null; each call site skips or refuses an empty slot.
SIMSYNTHLINKDEF SimSynthLink = {};

namespace {

// Debug area number passed to DebugArea for the plot traces.
constexpr short kAreaPlot = 116;
constexpr double kLn2 = 0.69314718055994530942;
// Group label of lines that belong to no intensity group.
constexpr LONG kNoGroup = 18;

// Offsets 1 .. n-1 of a shape centred on point x whose points x - k (low
// side) and x + k (high side) lie inside 0 .. sz-1; empty ranges have beg > end.
struct SIDES {
  LONG lo_beg, lo_end, hi_beg, hi_end;
};
SIDES Sides(LONG x, LONG n, LONG sz) {
  // 64-bit arithmetic keeps X - top and -X from overflowing LONG.
  const long long X = x, last = (long long)n - 1, top = (long long)sz - 1;
  SIDES r;
  // For x 2, n 5, sz 10 the low offsets are 1..2 (points 1, 0) and the high 1..4 (points 3..6);
  // for x -3 the low side is empty and the high offsets are 3..4 (points 0, 1).
  r.lo_beg = (LONG)std::max(1LL, std::min(X - top, last + 1));
  r.lo_end = (LONG)std::max(0LL, std::min(X, last));
  r.hi_beg = (LONG)std::max(1LL, std::min(-X, last + 1));
  r.hi_end = (LONG)std::max(0LL, std::min(top - X, last));
  return r;
}

// TRUE when line i of set s passes the quantum-number and Delta-J filters.
BOOL FilterPass(short s, LONG i) {
  // With both filters off every line passes; with a filter on, a set without labels passes none.
  if (!Sim.FI_QN_Match_Stat[s] && !Sim.FI_DJ_Match_Stat[s]) return TRUE;
  if (Sim.FI_Jkk_Lbl[s] == nullptr) return FALSE;
  return SimQNFilterPass(s, i);
}

// The power channel of the set, or -1; switches normalisation off with a
// message when the named channel is missing or empty.
short PowerChannel(short s) {
  if (!Sim.PowNrm_Stat[s]) return -1;
  // The first of the nine channels with the wanted name decides: it is used when it has data, and
  // otherwise the search stops and normalisation is switched off.
  for (short c = 0; c < 9; c++) {
    if (wcscmp(Dsp.TFlnm[c], Sim.PowNrm_TFlnm) != 0) continue;
    if (Dsp.Fl_Sz[3][c] != 0) return c;
    break;
  }
  // Switching the flag off makes the warning appear once, not on every repaint.
  Sim.PowNrm_Stat[s] = FALSE;
  ShellMessage(L"Warning",
               L"[%d] NRM OF ITN OFF\n\nPOWER NRM FILE [%ls] NOT FOUND | ZERO LENGTH\n\nDEFINE AS AN EXPT CHN", (int)s,
               Sim.PowNrm_TFlnm);
  return -1;
}

// Common line shape of a set drawn with one pair of widths. FALSE after the
// builder's message, with the set's widths zeroed.
BOOL CommonShape(SIMSYNTHCTX *c) {
  const short s = c->s, v = c->v;
  BOOL ok;
  // A normalised set builds its profile from a zeroed record with the set's common widths, into
  // the set's own halves of this view.
  if (Sim.LS_Nrm_Stat[s]) {
    HT2SIMDEF r{};
    r.Mtn_Stat = Sim.FI_LS_MtnAve_Stat[s];
    r.LnShp_Stat = TRUE;
    r.Sim_Set = s;
    r.Win_View = v;
    r.GauWid_DVal = Sim.LS_Gau_FWHM[s];
    r.LorWid_DVal = Sim.LS_Lor_FWHM[s];
    ok = SimLineShapeDNrm(&r, &Sim.LS_Lo_DAry[s][v], &Sim.LS_Hi_DAry[s][v]);
    if (ok) {
      Sim.LS_AreaPeak_FVal[s][0] = (float)r.Area_DVal;
      Sim.LS_AreaPeak_FVal[s][1] = (float)r.Peak_DVal;
    }
  } else {
    // update_stat FALSE lets an unchanged set of widths reuse the last template.
    ok = SimLineShapeTemplate(s, Sim.LS_Gau_FWHM[s], Sim.LS_Lor_FWHM[s], FALSE);
  }
  if (!ok) Sim.LS_Gau_FWHM[s] = Sim.LS_Lor_FWHM[s] = 0.0;
  return ok;
}

// Search margin of a set drawn with individual widths.
void IndividualMargin(short s, short v) {
  double stp = std::fabs(Dsp.Frq_Stp[v]);
  if (!Sim.LS_NumLWs_Stat[s] && stp != 0.0) {
    // The margin is the line-width span in points, rounded and at least 100: FrqLWs 0.5 with step
    // 0.001 gives 500.
    LONG m = (LONG)(Sim.LS_FrqLWs[s] / stp + 0.5);
    Sim.LS_SearchPts[s][v] = m < 100 ? 100 : m;
  }
  // A zero margin, whether stored or left from a zero step, falls back to 100 points.
  if (Sim.LS_SearchPts[s][v] == 0) Sim.LS_SearchPts[s][v] = 100;
  // The status line is written only when the margin changes.
  if (Sim.LS_SearchPts[s][v] != Sim.LS_SearchPts_Old[s][v]) {
    ShellStatus(0, L"[%ls] PLOT [%d] SEARCH PTS=[%ld]", Sim.Chn_Lbl_TList[s], (int)v, (long)Sim.LS_SearchPts[s][v]);
    Sim.LS_SearchPts_Old[s][v] = Sim.LS_SearchPts[s][v];
  }
}

// The plot scale of the call's target.
void ScaleFactors(SIMSYNTHCTX *c) {
  const short s = c->s;
  const short a = Sim.Dsp_Assoc_Chn[s];
  // Only channels 0..8 count as an associated channel.
  const bool assoc = a >= 0 && a <= 8;
  c->mx = 1.0;
  c->bx = 0.0;
  c->bso = Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s];
  // A digital associated channel scales by its full data height per unit; any other by a tenth of
  // it.
  double d = assoc && Dsp.Dig_Stat[a] ? 1.0 : 10.0;
  switch (c->call.target) {
    case SIM_TARGET_PRINT: {
      c->mx = Win.Page_Pixels != 0 ? (double)Prt.X_Data_Sz / (double)Win.Page_Pixels : 1.0;
      c->bx = (double)Prt.X_Scr_Lt;
      // my is negative, so larger values get smaller device rows; unassociated, with Y_Data_Sz
      // 400, one unit spans -40.
      c->my = assoc ? -(double)Prt.Y_Data_Sz / d * Dsp.Mult[a] : -(double)Prt.Y_Data_Sz / 10.0;
      c->by = (assoc ? Dsp.OffSet[a] * c->my : 0.0) + (double)Prt.Y_Scr_Bot;
      break;
    }
    case SIM_TARGET_CHILD: {
      const short ws = c->call.win_set, wt = c->call.win_type;
      // The child window's own offset replaces the set's scaled offset, and a zero range falls
      // back to -1 per unit.
      c->bso = 0.0;
      c->by = Cnl.C_Dsp_Y_Ofs[ws][wt][0];
      double range = Cnl.C_Dsp_Y_Max[ws][wt][0] - Cnl.C_Dsp_Y_Min[ws][wt][0];
      c->my = range != 0.0 ? -(double)Win.Child_Y_Data_Sz[ws][wt] / range * Cnl.C_Dsp_Y_Mult[ws][wt] : -1.0;
      break;
    }
    default: {
      // Paint id 0 draws with its zero level at row 0 instead of the screen bottom.
      double bot = c->call.paint_id == 0 ? 0.0 : (double)Win.Y_Scr_Bot;
      c->my = assoc ? -(double)Win.Y_Data_Sz / d * Dsp.Mult[a] : -(double)Win.Y_Data_Sz / 10.0;
      c->by = (assoc ? c->my * Dsp.OffSet[a] : 0.0) + bot;
      break;
    }
  }
}

// Frequency window of the lines: the window widened by the search margin
// (and by Quad.LW_Search window widths on each side for a quadrupole set).
void FrequencyWindow(SIMSYNTHCTX *c) {
  const short s = c->s, v = c->v;
  const double m = (double)Sim.LS_SearchPts[s][v], p = Dsp.Pts_Pxl[v];
  const double x0 = (double)c->call.init_xdsp;
  // The window is widened by the search margin in points times Pts_Pxl on both sides, so that
  // lines whose wings reach into view are still drawn.
  c->frq_beg = FilePos2AbsFrq(v, (LONG)(x0 - m * p));
  c->frq_end = FilePos2AbsFrq(v, (LONG)(x0 + (m + (double)c->call.x_data_sz) * p));
  // A negative step maps increasing positions to decreasing frequencies; the ends are swapped so
  // that frq_beg is the lower one.
  if (c->frq_end < c->frq_beg) {
    double t = c->frq_beg;
    c->frq_beg = c->frq_end;
    c->frq_end = t;
  }
  if (Sim.Quad_Global_Stat[s] == 1) {
    double w = c->frq_end - c->frq_beg;
    // Each side grows by LW_Search times the window's width: width 2 with LW_Search 0.5 adds 1 on
    // each side.
    c->frq_beg -= Quad.LW_Search * w;
    c->frq_end += Quad.LW_Search * w;
  }
}

void SearchReset(short s) {
  // The range is reset only when a search is pending and the assignment list is not shown.
  if (Sim.FI_AsnList_Stat[s] || !(Sim.FI_Jkk_Search_Stat[s] || Quad.F_Search_Stat[s])) return;
  Sim.FI_QN_Beg[s] = -1;
  // End -2 below Beg -1 makes the range empty, so a search that finds nothing builds a list of 0
  // entries.
  Sim.FI_QN_End[s] = -2;
  Sim.FI_QN_List_Sel[s] = Sim.FI_QN_List_Beg[s] = 0;
  Sim.FI_QN_Flag[s] = FALSE;
  Quad.QN_List_Sel[s] = Quad.QN_List_Beg[s] = 0;
  Quad.QN_Flag[s] = FALSE;
}

// Records line i in the search range when f lies in the cursor window.
void SearchRange(short s, LONG i, double f) {
  if (f < Win.CW_XFrq_Low || f > Win.CW_XFrq_High) return;
  // Lines arrive in index order, so the first in-window line fixes Beg and each later one moves
  // End.
  if (Sim.FI_QN_Beg[s] < 0) Sim.FI_QN_Beg[s] = i;
  Sim.FI_QN_End[s] = i;
}

void AreaPeakFromSet(short s, LONG i) {
  // Without per-line rows, nothing is stored.
  if (Sim.FI_AreaPeak_FAry[s] == nullptr) return;
  Sim.FI_AreaPeak_FAry[s][0][i] = Sim.LS_AreaPeak_FVal[s][0];
  Sim.FI_AreaPeak_FAry[s][1][i] = Sim.LS_AreaPeak_FVal[s][1];
}

// The template of line i's own widths; FALSE (widths zeroed) after a failure.
BOOL LineTemplate(short s, LONG i) {
  // update_stat TRUE forces a rebuild for each line's own widths.
  if (!SimLineShapeTemplate(s, Sim.FI_Gau_FWHM[s][i], Sim.FI_Lor_FWHM[s][i], TRUE)) {
    Sim.FI_Gau_FWHM[s][i] = Sim.FI_Lor_FWHM[s][i] = 0.0f;
    return FALSE;
  }
  AreaPeakFromSet(s, i);
  return TRUE;
}

bool IdvWidths(short s) {
  // Individual widths need the flag and both width arrays.
  return Sim.FI_LS_IdvWidth_Stat[s] && Sim.FI_Gau_FWHM[s] != nullptr && Sim.FI_Lor_FWHM[s] != nullptr;
}

BOOL RotorLine(SIMSYNTHCTX *c, LONG i, double f) {
  const short s = c->s;
  // The fit's centre shift moves the drawn position before any factor is evaluated.
  f += Lsf.CtrFrq_Shift[s];
  LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
  double h = 1.0;
  // A failed power read aborts the whole synthesis.
  if (!SimSynthPowerFactor(c, f, &h)) return FALSE;
  if (Sim.Dsp_ChirpRate[s] != 0.0) h *= SimSynthChirpFactor(c, i, f);
  if (IdvWidths(s)) {
    Sim.LS_Gau_FWHM[s] = Sim.FI_Gau_FWHM[s][i];
    Sim.LS_Lor_FWHM[s] = Sim.FI_Lor_FWHM[s][i];
    // A normalised line gets its own profile, with widths written back to the line (idv_back
    // TRUE).
    if (Sim.LS_Nrm_Stat[s]) {
      HT2SIMDEF r;
      if (!SimSynthLineProfile(c, i, f, x, Sim.LS_Gau_FWHM[s], Sim.LS_Lor_FWHM[s], TRUE, &r)) return FALSE;
    } else if (!LineTemplate(s, i)) {
      return FALSE;
    }
    AreaPeakFromSet(s, i);
  }
  h *= SimFIItnCalc(s, i) * Sim.Dsp_Scalar[s];
  if (Lsf.UpdHT_Group_Stat[s] && Lsf.UpdHT_GroupLbl_Set[s] != nullptr && Lsf.UpdHT_GroupLbl_Itn[s] != nullptr) {
    short g = Lsf.UpdHT_GroupLbl_Set[s][i];
    // A line of an intensity group is scaled by that group's factor; kNoGroup and negative labels
    // leave it unscaled.
    if (g != kNoGroup && g >= 0) h *= Lsf.UpdHT_GroupLbl_Itn[s][g];
  }
  // Marks are drawn before the line is added, with the final height.
  if (c->call.paint_id > 1) SimSynthLineMarks(c, SIM_LINE_ROTOR, i, 0, f, x, h);
  // Templates are used unless normalised; a normalised line with both widths zero is drawn as a
  // single point.
  if (!Sim.LS_Nrm_Stat[s])
    SimSynthAddTemplate(c, x, h);
  else if (Sim.LS_Lor_FWHM[s] != 0.0 || Sim.LS_Gau_FWHM[s] != 0.0)
    SimSynthAddProfile(c, x, h);
  else
    SimSynthAddPoint(c, x, h);
  return TRUE;
}

BOOL QuadLine(SIMSYNTHCTX *c, LONG i) {
  const short s = c->s;
  // With individual widths the template is rebuilt from the parent line's widths before its
  // components are drawn.
  if (IdvWidths(s) && !LineTemplate(s, i)) return FALSE;
  // A line the quadrupole calculation cannot handle is skipped without failing the synthesis.
  if (SimSynthLink.QuadCalc == nullptr || !SimSynthLink.QuadCalc(s, i, &Sim, &Quad)) return TRUE;
  if (Quad.Sim_Frq_1st[s] == nullptr || Quad.Sim_Itn_1st[s] == nullptr) return TRUE;
  const double itn = SimFIItnCalc(s, i);
  for (LONG k = 0; k < Quad.Lns_tot[s]; k++) {
    double f = Quad.Sim_Frq_1st[s][k] + Sim.FI_Shift_New[s] + Sim.FI_Truncate[s];
    LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
    double h = itn * Quad.Sim_Itn_1st[s][k] * Sim.Dsp_Scalar[s];
    if (c->call.paint_id > 1) SimSynthLineMarks(c, SIM_LINE_QUAD, i, k, f, x, h);
    SimSynthAddTemplate(c, x, h);
  }
  return TRUE;
}

// The hot-band sequences of the lines found in the line pass.
BOOL HotBandPass(SIMSYNTHCTX *c) {
  const short s = c->s;
  // The hot-band pass runs only after the line pass has found lines in the window.
  if (!Sim.Vib_Stat[s] || Sim.FI_Idx_Beg[s] < 0 || Sim.FI_Idx_End[s] < 0) return TRUE;
  if (SimSynthLink.VibAnharmCalc == nullptr) return TRUE;
  // The result is stored, so a failure turns hot bands off for the set.
  Sim.Vib_Stat[s] = SimSynthLink.VibAnharmCalc(s);
  if (!Sim.Vib_Stat[s]) {
    ShellMessage(L"Warning", L"SimFIPlot()/VibAnharmCalc()\n\nROUTINE FAILED (PROGRAM BUG)");
    return FALSE;
  }
  if (Vib.Seq_Lns[s] == nullptr || Vib.We[s] == nullptr || Vib.Itn[s] == nullptr) return TRUE;
  for (LONG i = Sim.FI_Idx_Beg[s]; i <= Sim.FI_Idx_End[s]; i++) {
    if (IdvWidths(s) && !LineTemplate(s, i)) return FALSE;
    for (LONG j = 0; j < Vib.Seq_Lns[s][i]; j++) {
      double f = Vib.We[s][i][j];
      LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
      // Hot-band heights use the stored intensity directly, not SimFIItnCalc.
      double h = Vib.Itn[s][i][j] * Sim.FI_Sim_Itn[s][i] * Sim.Dsp_Scalar[s];
      if (c->call.paint_id > 1 && Sim.Lbl_Stat) SimSynthLineMarks(c, SIM_LINE_HOTBAND, i, j, f, x, h);
      SimSynthAddTemplate(c, x, h);
    }
  }
  return TRUE;
}

BOOL LinePass(SIMSYNTHCTX *c) {
  const short s = c->s;
  const LONG n = Sim.FI_Lines[s];
  const double scl = Sim.FI_Scalar[s], ofs = Sim.FI_Shift_New[s] + Sim.FI_Truncate[s];
  const double *erg = Sim.FI_Sim_Erg[s];
  if (erg == nullptr) return TRUE;
  for (LONG i = 0; i < n; i++) {
    if (!FilterPass(s, i)) continue;
    // The window is half-open: a line exactly at frq_end is left out.
    double f = erg[i] * scl + ofs;
    if (!(f >= c->frq_beg && f < c->frq_end)) continue;
    // The index range feeds the hot-band pass.
    if (Sim.FI_Idx_Beg[s] < 0) Sim.FI_Idx_Beg[s] = i;
    Sim.FI_Idx_End[s] = i;
    // Lines of a vibrational set are not drawn here; they only enter the search range, and the
    // hot-band pass draws them.
    if (Sim.Vib_Stat[s]) {
      if (Sim.FI_Jkk_Search_Stat[s]) SearchRange(s, i, f);
    } else if (Sim.HT_Global_Stat[s]) {
      // Without the HITRAN hook no HITRAN line is drawn and the pass continues.
      if (SimSynthLink.HTLine != nullptr && !SimSynthLink.HTLine(c, i, f)) return FALSE;
    } else if (Sim.Quad_Global_Stat[s] == 0) {
      if (!RotorLine(c, i, f)) return FALSE;
    } else if (!QuadLine(c, i)) {
      return FALSE;
    }
  }
  return TRUE;
}

// TRUE when a load on another thread holds the set's arrays; the caller may
// then not read them.
BOOL SetBeingLoaded(void) {
  // When the lock is free it is taken and released at once; a critical section is re-entrant, so a
  // lock held by the calling thread reads as free.
  if (!TryEnterCriticalSection(&SimRead_lpCritSect)) return TRUE;
  LeaveCriticalSection(&SimRead_lpCritSect);
  return FALSE;
}

BOOL Synthesize(SIMSYNTHCTX *c) {
  const short s = c->s, v = c->v;
  const LONG sz = c->call.x_data_sz;
  // The buffer is cleared first, so a busy set shows flat and a failure leaves only the lines
  // added before it.
  for (LONG k = 0; k < sz; k++) c->call.buf[k] = 0.0f;
  if (SetBeingLoaded()) {
    ShellStatus(3, L"[%ls] SIM [%ls] - BUSY", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
    return TRUE;
  }
  c->pow_chn = PowerChannel(s);
  const SIMPAINTER *pt = c->call.painter;
  // The set's pen and text colour are set once for all marks of the pass.
  if (c->call.paint_id > 1 && pt != nullptr) {
    pt->Pen(pt->dc, SIM_PEN_SET);
    pt->TextColor(pt->dc, SIM_PEN_SET);
  }
  if (Sim.HT_Global_Stat[s] && SimSynthLink.HTSetUp != nullptr) SimSynthLink.HTSetUp(c);
  if (Sim.FI_Lines[s] > 0) {
    // The shape or margin is settled before FrequencyWindow, which reads LS_SearchPts.
    if (!Sim.FI_LS_IdvWidth_Stat[s]) {
      if (!CommonShape(c)) return FALSE;
    } else {
      IndividualMargin(s, v);
    }
  }
  ScaleFactors(c);
  FrequencyWindow(c);
  SearchReset(s);
  // Both are reset because the line pass sets Beg only while it is negative.
  Sim.FI_Idx_Beg[s] = Sim.FI_Idx_End[s] = -1;
  DebugArea(kAreaPlot, L"SimFIPlot() SET=%hd VIEW=%hd INIT=%ld SZ=%ld MARGIN=%ld FRQ=[%lf, %lf)\n", s, v,
            (long)c->call.init_xdsp, (long)sz, (long)Sim.LS_SearchPts[s][v], c->frq_beg, c->frq_end);

  if (!LinePass(c) || !HotBandPass(c)) return FALSE;
  DebugArea(kAreaPlot, L"SimFIPlot() SET=%hd LINES [%ld, %ld] MX=%lf BX=%lf MY=%lf BY=%lf\n", s,
            (long)Sim.FI_Idx_Beg[s], (long)Sim.FI_Idx_End[s], c->mx, c->bx, c->my, c->by);
  if (Sim.HT_Global_Stat[s] && SimSynthLink.HTFinish != nullptr) SimSynthLink.HTFinish(c);
  SimFIBaselines(c);
  // Search lists and selection marks are made only by marking paints (paint id above 1).
  if (c->call.paint_id > 1) return SimFISearchListMarks(c);
  return TRUE;
}

}  // namespace

BOOL SimFISynthesize(const SIMSYNTHCALL *call) {
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIPlot()", 0);
  EnterCriticalSection(&SimPlot_lpCritSect);
  SIMSYNTHCTX c{};
  c.call = *call;
  c.s = call->sim_set;
  c.v = call->win_view;
  BOOL ok = FALSE;
  // Invalid sets or views, no buffer or a negative size make the call return FALSE without
  // drawing.
  if (c.s >= 0 && c.s < SIM_SETS && c.v >= 0 && c.v < SIM_VIEWS && call->buf != nullptr && call->x_data_sz >= 0)
    ok = Synthesize(&c);
  // The busy flag of a valid set is cleared even when the view or buffer is rejected.
  if (c.s >= 0 && c.s < SIM_SETS) Sim.Busy_Stat[c.s] = FALSE;
  LeaveCriticalSection(&SimPlot_lpCritSect);
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIPlot()", 1);
  return ok;
}

BOOL SimSynthPowerFactor(SIMSYNTHCTX *c, double frq, double *factor) {
  *factor = 1.0;
  const short ch = c->pow_chn;
  if (ch < 0) return TRUE;
  // The average spans CW_X_Width file points on each side of the line's position in the power
  // channel.
  LONG p = (LONG)AbsFrq2FilePos(ch, frq);
  if (!FileGetAveValue(ch, TRUE, Dsp.TFlnm[ch], p - Win.CW_X_Width, p + Win.CW_X_Width)) {
    // No line is drawn with the power of an earlier measurement: a power file
    // changed while it was read was named by the measurement, one that is
    // gone switches the normalization off as at the start of a synthesis.
    if (!FileGetAveValueFailure().reported) {
      // A failure already reported by the reader is not reported twice; the FALSE return still
      // aborts the synthesis.
      Sim.PowNrm_Stat[c->s] = FALSE;
      ShellMessage(L"Warning",
                   L"[%d] NRM OF ITN OFF\n\nPOWER NRM FILE [%ls] NOT FOUND | ZERO LENGTH\n\nDEFINE AS AN EXPT CHN",
                   (int)c->s, Sim.PowNrm_TFlnm);
    }
    return FALSE;
  }
  // A zero multiplier is treated as 1; the factor is the average that the read left in
  // Win.CW_LoAve.
  double mult = Sim.PowNrm_Mult != 0.0 ? Sim.PowNrm_Mult : 1.0;
  *factor = Win.CW_LoAve[ch] / mult;
  return TRUE;
}

double SimSynthChirpFactor(SIMSYNTHCTX *c, LONG i, double frq) {
  const short s = c->s;
  // The caller calls this only with a non-zero chirp rate; t is the delay plus the distance from
  // the intercept magnitude, over the rate.
  double t = (std::fabs(Sim.Dsp_Intercept[s]) - frq) / Sim.Dsp_ChirpRate[s] + Sim.Dsp_ChirpDelay[s];
  // The line's own widths are loaded first so that the decay uses them.
  if (IdvWidths(s)) {
    Sim.LS_Gau_FWHM[s] = Sim.FI_Gau_FWHM[s][i];
    Sim.LS_Lor_FWHM[s] = Sim.FI_Lor_FWHM[s][i];
  }
  const double gau = Sim.LS_Gau_FWHM[s], lor = Sim.LS_Lor_FWHM[s];
  // With Lorentz width 1, Gauss width 0 and t 0.1, l is -0.628 and the factor about 0.53; t 0
  // gives 1.
  double l = -2.0 * PIE * t * lor;
  double g = -(PIE * t) * (PIE * t) * gau * gau / kLn2;
  // Exponents above 20, below -1e10 or NaN leave the factor at 1 with a status line instead.
  auto out = [](double e) { return e > 20.0 || e < -1e10 || std::isnan(e); };
  double factor = 1.0;
  if (out(l))
    ShellStatus(3, L"LOR EXPONENT [%.2lf] OUT-OF-RANGE", l);
  else if (out(g))
    ShellStatus(3, L"GAU EXPONENT [%.2lf] OUT-OF-RANGE", g);
  else if (out(l + g))
    ShellStatus(3, L"GAU+LOR EXPONENT [%.2lf] OUT-OF-RANGE", l + g);
  else
    factor = std::exp(l + g);
  // The exponents are shown only for the selected line of the active set.
  if (s == Sim.Act_ChnNo && i == Sim.FI_QN_Sel[s])
    ShellStatus(3, L"SET=[%hd] LINE=[%ld] L=[%.3lf] G=[%.3lf] SUM=[%.3lf]", s, (long)i, l, g, l + g);
  return factor;
}

BOOL SimSynthLineProfile(SIMSYNTHCTX *c, LONG i, double frq, LONG x, double gau, double lor, BOOL idv_back,
                         HT2SIMDEF *r) {
  const short s = c->s, v = c->v;
  *r = HT2SIMDEF{};
  r->Mtn_Stat = Sim.FI_LS_MtnAve_Stat[s];
  r->LnShp_Stat = TRUE;
  r->SFrq_Stat = FALSE;
  r->Sim_Set = s;
  r->Win_View = v;
  r->Sim_Ln = i;
  // A mountain-averaged line is tied to its HITRAN set and line through the fit's index arrays,
  // when they exist.
  if (Sim.FI_LS_MtnAve_Stat[s] && Lsf.UpdHT_Sim_Idx[s] != nullptr && Lsf.UpdHT_Lin_Idx[s] != nullptr) {
    r->HT_Set = Lsf.UpdHT_Sim_Idx[s][i];
    r->HT_Ln = Lsf.UpdHT_Lin_Idx[s][i];
  }
  r->LorWid_DVal = lor;
  r->GauWid_DVal = gau;
  const double itn = Sim.FI_Sim_Itn[s][i];
  r->SimItn_DVal = itn;
  r->SimFrq_DVal = Sim.FI_Sim_Erg[s][i];
  r->FrqCtr_DVal = frq;
  // The correction is the part of the exact frequency that the integer point x cannot show, so the
  // profile can be sampled off the point grid.
  r->FrqCorr_DVal = frq - ScreenPos2AbsFrq(v, c->call.init_xdsp, x);
  if (!SimLineShapeDNrm(r, &Sim.LS_Lo_DAry[s][v], &Sim.LS_Hi_DAry[s][v])) {
    // After a failure the set's widths are zeroed before FALSE is returned.
    Sim.LS_Gau_FWHM[s] = Sim.LS_Lor_FWHM[s] = 0.0;
    return FALSE;
  }
  // Widths and frequency come back from the builder, which may change them.
  Sim.LS_Gau_FWHM[s] = r->GauWid_DVal;
  Sim.LS_Lor_FWHM[s] = r->LorWid_DVal;
  // An intensity the line shape changed is stored; an unchanged one is left
  // alone, so that a HITRAN line keeps the exact strength its float rounds.
  if (r->SimItn_DVal != itn) SimSetLineItn(s, i, r->SimItn_DVal);
  // The builder's frequency replaces the stored line position.
  Sim.FI_Sim_Erg[s][i] = r->SimFrq_DVal;
  Sim.LS_AreaPeak_FVal[s][0] = (float)r->Area_DVal;
  Sim.LS_AreaPeak_FVal[s][1] = (float)r->Peak_DVal;
  AreaPeakFromSet(s, i);
  if (idv_back && Sim.FI_Gau_FWHM[s] != nullptr && Sim.FI_Lor_FWHM[s] != nullptr) {
    Sim.FI_Gau_FWHM[s][i] = (float)r->GauWid_DVal;
    Sim.FI_Lor_FWHM[s][i] = (float)r->LorWid_DVal;
  }
  return TRUE;
}

void SimSynthAddPoint(SIMSYNTHCTX *c, LONG x, double h) {
  // Points outside the buffer are dropped.
  if (x >= 0 && x < c->call.x_data_sz) c->call.buf[x] += (float)h;
}

void SimSynthAddTemplate(SIMSYNTHCTX *c, LONG x, double h) {
  const short s = c->s, v = c->v;
  const LONG sz = c->call.x_data_sz;
  float *buf = c->call.buf;
  // The centre gets the full height; the wings are scaled by h / 32767, so a template value of
  // 16384 with h 2 adds about 1.0.
  if (x >= 0 && x < sz) buf[x] += (float)h;
  const short *t = Sim.LS_SAry[s][v];
  LONG n = Sim.LS_SPts[s][v];
  // A missing or single-point template adds only the centre.
  if (t == nullptr || n <= 1) return;
  const double w = h / 32767.0;
  SIDES r = Sides(x, n, sz);
  for (LONG k = r.lo_beg; k <= r.lo_end; k++) buf[x - k] += (float)(t[k] * w);
  for (LONG k = r.hi_beg; k <= r.hi_end; k++) buf[x + k] += (float)(t[k] * w);
}

void SimSynthAddProfile(SIMSYNTHCTX *c, LONG x, double h) {
  const short s = c->s, v = c->v;
  const LONG sz = c->call.x_data_sz;
  float *buf = c->call.buf;
  const double *lo = Sim.LS_Lo_DAry[s][v], *hi = Sim.LS_Hi_DAry[s][v];
  if (lo == nullptr || hi == nullptr) return;
  LONG n = Sim.LS_FPts[s][v];
  // Only points within the allocated halves are read.
  if (n > Sim.LS_LoHi_DAry_1DSz_Old[s][v]) n = Sim.LS_LoHi_DAry_1DSz_Old[s][v];
  if (n <= 0) return;
  // lo[0] is the centre; the high side reads hi from offset 1.
  if (x >= 0 && x < sz) buf[x] += (float)(h * lo[0]);
  SIDES r = Sides(x, n, sz);
  for (LONG k = r.lo_beg; k <= r.lo_end; k++) buf[x - k] += (float)(lo[k] * h);
  for (LONG k = r.hi_beg; k <= r.hi_end; k++) buf[x + k] += (float)(hi[k] * h);
}
