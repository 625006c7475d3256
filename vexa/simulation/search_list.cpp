// Decorations of a synthesized set on a screen or page and the bridge to the
// assignment tools: a band letter over each line, a stick from the baseline
// to its top, the search list of the lines under the cursor window (built once
// per search request of the plot keys), and the marks of the selected line
// and its assignment.
#include <cwchar>
#include <cwctype>
#include <vector>

#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/sorting.h"
#include "vexa/records/dsp.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simulation/line_intensity.h"
#include "vexa/simulation/synthesis.h"

namespace {

// Capacity of Quad.QN_List, allocated once at this size and kept; components past it stay out of
// the list.
constexpr LONG kQuadListMax = 3000;

// A point is drawable only inside the call's buffer, 0 .. x_data_sz-1.
bool Inside(const SIMSYNTHCTX *c, LONG x) { return x >= 0 && x < c->call.x_data_sz; }

// The cast truncates toward zero, so 3.7 gives 3 and -0.5 gives 0.
LONG Dev(double v) { return (LONG)v; }

// Slope baseline at the frequency a line is drawn at.
double SlopeAt(short s, double f) {
  // A zero slope gives no baseline even when an intercept is set; otherwise, with slope 2 and
  // intercept 100, a line at 101 sits 2 units up.
  return Sim.Dsp_Slope[s] != 0.0 ? Sim.Dsp_Slope[s] * (f - Sim.Dsp_Intercept[s]) : 0.0;
}

// Device column, top and base row of a line of height h and peak factor p.
void Place(const SIMSYNTHCTX *c, double f, LONG x, double h, double p, LONG *X, LONG *top, LONG *base) {
  // Top and base share baseline b, so only h * p sets the stick's length; with h 2, p 0.5, b 0, my
  // -10 and by 300, top is 290 and base 300.
  const double b = c->bso + SlopeAt(c->s, f);
  *X = Dev((double)x * c->mx + c->bx);
  *top = Dev((h * p + b) * c->my + c->by);
  *base = Dev(b * c->my + c->by);
}

void Letter(const SIMSYNTHCTX *c, LONG X, LONG top, TCHAR letter) {
  const SIMPAINTER *pt = c->call.painter;
  // The glyph is centred on X and placed char_h above the stick's top, so it stands over the
  // stick.
  pt->Letter(pt->dc, X - pt->char_w / 2, top - pt->char_h, letter);
}

TCHAR BandLetter(short s, LONG i, bool assigned) {
  // The label byte is widened through unsigned char so that codes above 127 do not turn negative;
  // a set without labels gets a space.
  TCHAR l = Sim.FI_BT_Lbl[s] != nullptr ? (TCHAR)(unsigned char)Sim.FI_BT_Lbl[s][i] : L' ';
  // Only an unassigned line is lowered to lower case; an assigned one keeps its label's case.
  return assigned ? l : (TCHAR)towlower((wint_t)l);
}

// A line counts as assigned when its experimental frequency is non-zero.
bool LineAssigned(short s, LONG i) { return Sim.FI_Exp_Erg[s] != nullptr && Sim.FI_Exp_Erg[s][i] != 0.0; }

double PeakFactor(short s, LONG i) {
  // The peak factor applies only to normalised shapes with stored area/peak rows; row 1 holds the
  // peak.
  if (!Sim.LS_Nrm_Stat[s] || Sim.FI_AreaPeak_FAry[s] == nullptr) return 1.0;
  return Sim.FI_AreaPeak_FAry[s][1][i];
}

bool ComponentAssigned(short s, LONG i, LONG k) {
  // Without the hook Quad is not refreshed, so the test reads whatever Quad holds; k is checked
  // against Lns_tot before indexing.
  if (SimSynthLink.QuadGetAsn != nullptr) SimSynthLink.QuadGetAsn(s, i, k, &Quad);
  return Quad.Exp_Frq_1st[s] != nullptr && k < Quad.Lns_tot[s] && Quad.Exp_Frq_1st[s][k] != 0.0;
}

// Border-coloured stick and letter of the selected line.
void SelectionMarks(const SIMSYNTHCTX *c, LONG X, LONG top, LONG base, TCHAR letter) {
  const SIMPAINTER *pt = c->call.painter;
  // The pen is set for the stick and the text colour for the letter; both use the border colour.
  pt->Pen(pt->dc, SIM_PEN_BORDER);
  pt->Line(pt->dc, X, top, X, base);
  pt->TextColor(pt->dc, SIM_PEN_BORDER);
  Letter(c, X, top, letter);
}

// The vertical line at an assigned position (when inside) in the set's pen.
LONG AssignedLine(const SIMSYNTHCTX *c, double f) {
  const SIMPAINTER *pt = c->call.painter;
  // The buffer point is returned even when it is outside, so the brackets can still be placed
  // relative to it.
  LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
  pt->Pen(pt->dc, SIM_PEN_SET);
  if (Inside(c, x)) {
    LONG X = Dev((double)x * c->mx + c->bx);
    // The vertical runs from the screen top down to by, the device row of value zero.
    pt->Line(pt->dc, X, Win.Y_Scr_Top, X, Dev(c->by));
  }
  return x;
}

// Two bars at the cursor-window half-width around assigned point x.
void CursorBrackets(const SIMSYNTHCTX *c, LONG x) {
  const SIMPAINTER *pt = c->call.painter;
  const LONG w = Win.CW_X_Width;
  // With half-width 5 around point 100 the bars stand at points 95 and 105, each 10 rows tall
  // around Y_Cursor.
  for (LONG side : {x - w, x + w}) {
    LONG X = Dev((double)side * c->mx + c->bx);
    pt->Line(pt->dc, X, Win.Y_Cursor + w, X, Win.Y_Cursor - w);
  }
}

// The selected line: the chosen entry of the combination-difference list,
// else of the search list, else the current selection; -1 when no index is
// valid.
LONG SelectedLine(short s) {
  // The combination-difference list is read from row 2; an out-of-range choice falls through to
  // the next source.
  if (Sim.FI_CD_Sel_Stat[s] && Sim.FI_CD_List_Ary[s][2] != nullptr) {
    LONG k = Sim.FI_CD_List_Sel[s];
    if (k >= 0 && k < Sim.FI_CD_List_Tot[s][2]) return Sim.FI_CD_List_Ary[s][2][k];
  }
  if (Sim.FI_QN_Sel_Stat[s] && Sim.FI_QN_List_Ary[s] != nullptr) {
    LONG k = Sim.FI_QN_List_Sel[s];
    if (k >= 0 && k < Sim.FI_QN_List_Tot[s]) return Sim.FI_QN_List_Ary[s][k];
  }
  // This last source is returned unchecked; callers reject values outside 0 .. FI_Lines-1.
  return Sim.FI_QN_Sel[s];
}

// Orders the search list by decreasing drawn intensity.
BOOL IntensityOrder(short s) {
  const LONG n = Sim.FI_QN_List_Tot[s];
  LONG *list = Sim.FI_QN_List_Ary[s];
  float *itn = nullptr;
  LONG *idx = nullptr;
  // Both arrays are 1-based, hence n + 1 entries; both frees run because either allocation may
  // have succeeded.
  if (FAlloc1Dim(&itn, n + 1) != 1 || LAlloc1Dim(&idx, n + 1) != 1) {
    FFree1Dim(&itn);
    LFree1Dim(&idx);
    ShellMessage(L"Error", L"SimFIPlot()/idx_lary/itn_fary\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  // itn[k + 1] pairs with list[k]; the intensity is the same one the line pass uses before
  // scaling.
  for (LONG k = 0; k < n; k++) itn[k + 1] = (float)SimFIItnCalc(s, list[k]);
  FIndexx(n, itn, idx);
  // A copy is needed because list is rewritten in place while it is being read.
  std::vector<LONG> old(list, list + n);
  // Entry j of idx goes to list[n - j], so the first index lands last; for idx 3, 1, 2 over three
  // entries the list becomes old[1], old[0], old[2].
  for (LONG j = 1; j <= n; j++) list[n - j] = old[(size_t)(idx[j] - 1)];
  FFree1Dim(&itn);
  LFree1Dim(&idx);
  return TRUE;
}

// The search list of a pending search; FALSE after an allocation failure.
BOOL BuildSearchList(short s) {
  // The request is consumed before any work, so a failed build is not retried unless a new search
  // is requested.
  Sim.FI_Jkk_Search_Stat[s] = FALSE;
  // With the reset range Beg -1 and End -2 this gives 0 slots; Beg 10 and End 14 give 5.
  LONG n = Sim.FI_QN_End[s] - Sim.FI_QN_Beg[s] + 1;
  if (n < 0 || Sim.FI_QN_Beg[s] < 0) n = 0;
  // The array grows only when too small, and gets one spare entry so that the edit-slot shift
  // below can write list[n].
  if (n > Sim.FI_QN_List_1DSz_Old[s] || Sim.FI_QN_List_Ary[s] == nullptr) {
    if (LReAlloc1Dim(&Sim.FI_QN_List_Ary[s], n + 1) != 1) {
      // After a failed growth the recorded size is zeroed, so the next build reallocates.
      Sim.FI_QN_List_1DSz_Old[s] = 0;
      Sim.Jkk_QN_Stat[s] = FALSE;
      ShellMessage(L"Error", L"SimFIPlot()/Sim.FI_QN_List_Ary\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    Sim.FI_QN_List_1DSz_Old[s] = n;
  }
  Sim.FI_QN_List_Sz[s] = n;
  Sim.FI_QN_Flag[s] = TRUE;
  Sim.FI_QN_List_Tot[s] = 0;
  LONG *list = Sim.FI_QN_List_Ary[s];
  // Each accepted line makes this list the active selection source, switching off the
  // combination-difference and quadrupole selections.
  for (LONG j = Sim.FI_QN_Beg[s]; n > 0 && j <= Sim.FI_QN_End[s] && Sim.FI_QN_List_Tot[s] < n; j++) {
    if ((Sim.FI_QN_Match_Stat[s] || Sim.FI_DJ_Match_Stat[s]) &&
        (Sim.FI_Jkk_Lbl[s] == nullptr || !SimQNFilterPass(s, j)))
      continue;
    list[Sim.FI_QN_List_Tot[s]++] = j;
    Sim.FI_QN_Sel_Stat[s] = TRUE;
    Sim.FI_CD_Sel_Stat[s] = FALSE;
    Quad.QN_Sel_Stat[s] = FALSE;
  }
  // Ordering runs only when requested and only for two or more entries.
  if (Sim.FI_QN_ItnOrder_Stat[s] && Sim.FI_QN_List_Tot[s] > 1 && !IntensityOrder(s)) return FALSE;
  if (Sim.VXS_Edit_Stat[s]) {
    // The edit slot: entry 0 stands for a line still to be added.
    for (LONG k = Sim.FI_QN_List_Tot[s]; k > 0; k--) list[k] = list[k - 1];
    Sim.FI_QN_List_Tot[s]++;
    if (Sim.FI_QN_List_Tot[s] > 1) Sim.FI_QN_List_Sel[s] = 1;
  }
  return TRUE;
}

// The component list and marks of a quadrupole set.
BOOL QuadMarks(SIMSYNTHCTX *c) {
  const short s = c->s;
  // An empty search list empties the component list too, and the list is flagged for its dialog.
  if (Sim.FI_QN_List_Tot[s] == 0) {
    Quad.QN_List_Tot[s] = 0;
    Quad.QN_Flag[s] = TRUE;
    return TRUE;
  }
  LONG sel = SelectedLine(s);
  if (sel < 0 || sel >= Sim.FI_Lines[s]) return TRUE;
  // The chosen line is stored back as the current selection.
  Sim.FI_QN_Sel[s] = sel;
  // Without the hook, or when the calculation fails, nothing is marked and the call still
  // succeeds.
  if (SimSynthLink.QuadCalc == nullptr || !SimSynthLink.QuadCalc(s, sel, &Sim, &Quad)) return TRUE;
  // Components are shifted by the same offset as in the line pass, without the set's frequency
  // scalar.
  const double ofs = Sim.FI_Shift_New[s] + Sim.FI_Truncate[s];
  const LONG comps = Quad.Sim_Frq_1st[s] != nullptr ? Quad.Lns_tot[s] : 0;
  if (Quad.F_Search_Stat[s]) {
    Quad.F_Search_Stat[s] = FALSE;
    // Walking down from the last component selects the highest-index one inside the cursor window.
    for (LONG k = comps - 1; k >= 0; k--) {
      double f = Quad.Sim_Frq_1st[s][k] + ofs;
      if (f < Win.CW_XFrq_Low || f > Win.CW_XFrq_High) continue;
      Quad.QN_Sel[s] = Quad.QN_List_Sel[s] = k;
      // The visible list starts four entries before the selection: k 7 gives 3, k 3 gives 0.
      Quad.QN_List_Beg[s] = k < 5 ? 0 : k - 4;
      break;
    }
    if (Quad.QN_List[s] == nullptr && LAlloc1Dim(&Quad.QN_List[s], kQuadListMax) != 1) {
      Sim.QC1st_QN_Stat[s] = FALSE;
      ShellMessage(L"Error", L"SimFIPlot()/Quad.QN_List\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    Quad.QN_Flag[s] = TRUE;
    Quad.QN_List_Tot[s] = 0;
    for (LONG k = 0; k < comps && k < kQuadListMax; k++) {
      Quad.QN_List[s][Quad.QN_List_Tot[s]++] = k;
      Quad.QN_Sel_Stat[s] = TRUE;
      Sim.FI_QN_Sel_Stat[s] = FALSE;
      Sim.FI_CD_Sel_Stat[s] = FALSE;
    }
  }
  // The list is already built here, so a call without a painter still updates it.
  if (Quad.QN_List_Tot[s] == 0 || c->call.painter == nullptr) return TRUE;
  const LONG q = Quad.QN_Sel[s];
  if (q < 0 || q >= comps) return TRUE;
  const bool comp_asn = ComponentAssigned(s, sel, q);
  const double f = Quad.Sim_Frq_1st[s][q] + ofs;
  const LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
  if (Inside(c, x)) {
    // The height matches the line pass for the component, with peak factor 1 since components are
    // drawn from templates.
    double h = SimFIItnCalc(s, sel) * Quad.Sim_Itn_1st[s][q] * Sim.Dsp_Scalar[s];
    LONG X, top, base;
    Place(c, f, x, h, 1.0, &X, &top, &base);
    SelectionMarks(c, X, top, base, BandLetter(s, sel, comp_asn));
  }
  if (LineAssigned(s, sel)) {
    const SIMPAINTER *pt = c->call.painter;
    LONG xa = AssignedLine(c, Sim.FI_Exp_Erg[s][sel] + ofs);
    // A 'J' is written at half the data height beside the assigned position of the parent line.
    pt->Letter(pt->dc, xa - pt->char_w / 2, Win.Y_Data_Sz / 2, L'J');
  }
  if (comp_asn) CursorBrackets(c, AssignedLine(c, Quad.Exp_Frq_1st[s][q] + ofs));
  return TRUE;
}

// The marks of the selected line of a rotor or HITRAN set.
void LineSelectionMarks(SIMSYNTHCTX *c) {
  const short s = c->s;
  if (Sim.FI_QN_List_Tot[s] == 0 || c->call.painter == nullptr) return;
  LONG sel = SelectedLine(s);
  if (sel < 0 || sel >= Sim.FI_Lines[s]) return;
  Sim.FI_QN_Sel[s] = sel;
  const bool ht = Sim.HT_Global_Stat[s] != 0;
  const double ofs = Sim.FI_Shift_New[s] + Sim.FI_Truncate[s];
  double f = Sim.FI_Sim_Erg[s][sel] + ofs;
  // A HITRAN line is drawn at its pressure-shifted position, so the mark follows it.
  if (ht && Sim.HT_Air_Delta[s] != nullptr) f += Sim.HT_Air_Delta[s][sel] * Sim.HT_Air_Pres[s];
  const LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, f);
  const bool asn = LineAssigned(s, sel);
  if (Inside(c, x)) {
    // A HITRAN height comes from its stored intensity array (0 when absent); a rotor height omits
    // the power and chirp factors of the line pass.
    double h = ht ? (Sim.FI_Sim_HTItn[s] != nullptr ? Sim.FI_Sim_HTItn[s][sel] : 0.0)
                  : SimFIItnCalc(s, sel) * Sim.Dsp_Scalar[s];
    LONG X, top, base;
    Place(c, f, x, h, PeakFactor(s, sel), &X, &top, &base);
    SelectionMarks(c, X, top, base, BandLetter(s, sel, asn));
  }
  if (asn) CursorBrackets(c, AssignedLine(c, Sim.FI_Exp_Erg[s][sel] + ofs));
}

}  // namespace

void SimSynthLineMarks(SIMSYNTHCTX *c, int kind, LONG i, LONG k, double f, LONG x, double h) {
  const short s = c->s;
  if (kind == SIM_LINE_QUAD) {
    // For a quadrupole set the parent line i enters the search range when any of its components
    // lies in the cursor window.
    if (Quad.F_Search_Stat[s] && f >= Win.CW_XFrq_Low && f <= Win.CW_XFrq_High) {
      if (Sim.FI_QN_Beg[s] < 0) Sim.FI_QN_Beg[s] = i;
      Sim.FI_QN_End[s] = i;
    }
  } else if (kind != SIM_LINE_HOTBAND && Sim.FI_Jkk_Search_Stat[s] && f >= Win.CW_XFrq_Low &&
             f <= Win.CW_XFrq_High) {
    if (Sim.FI_QN_Beg[s] < 0) Sim.FI_QN_Beg[s] = i;
    Sim.FI_QN_End[s] = i;
  }
  const SIMPAINTER *pt = c->call.painter;
  // Outside the buffer, or without a painter, only the search range is updated.
  if (pt == nullptr || !Inside(c, x)) return;
  double p = 1.0;
  if (Sim.Lbl_Stat) {
    if (kind == SIM_LINE_ROTOR || kind == SIM_LINE_HITRAN) p = PeakFactor(s, i);
    LONG X, top, base;
    Place(c, f, x, h, p, &X, &top, &base);
    // No stick is drawn for HITRAN lines, nor when the view's template is a single point.
    if (kind != SIM_LINE_HITRAN && Sim.LS_SPts[s][c->v] > 1) pt->Line(pt->dc, X, top, X, base);
    if (kind != SIM_LINE_HOTBAND) {
      bool asn = kind == SIM_LINE_QUAD ? ComponentAssigned(s, i, k) : LineAssigned(s, i);
      // With Lbl_Asn_Stat set, only assigned lines get a letter.
      if (asn || !Sim.Lbl_Asn_Stat) Letter(c, X, top, BandLetter(s, i, asn));
    }
  }
  // Lines labelled 'R' get an 'R' even with labels off; p is then 1.0.
  if ((kind == SIM_LINE_ROTOR || kind == SIM_LINE_QUAD) && Sim.FI_BT_Lbl[s] != nullptr && Sim.FI_BT_Lbl[s][i] == 'R') {
    LONG X, top, base;
    Place(c, f, x, h, p, &X, &top, &base);
    Letter(c, X, top, L'R');
  }
}

BOOL SimFISearchListMarks(SIMSYNTHCTX *c) {
  const short s = c->s;
  // A list is built only when a search is pending and the assignment list is not shown.
  if (!Sim.FI_AsnList_Stat[s] && Sim.FI_Jkk_Search_Stat[s] && !BuildSearchList(s)) return FALSE;
  // With the edit slot selected, no line is marked.
  if (Sim.VXS_Edit_Stat[s] && Sim.FI_QN_List_Sel[s] == 0) return TRUE;
  if (Sim.Quad_Global_Stat[s] == 1) return QuadMarks(c);
  LineSelectionMarks(c);
  return TRUE;
}
