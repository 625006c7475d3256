// Line-shape templates and normalised line profiles on the view grids.
//
// Widths are full widths at half maximum in the data's frequency unit. One
// component 1000 times narrower than the other is neglected (pure Gaussian or
// pure Lorentzian), which spares the complex Voigt evaluation. A normalised
// profile is sampled at the line's own offsets from the grid columns in
// every kind, so a line between two columns keeps its centre; a profile of
// zero width has no value between columns and is a spike on the column
// nearest to the line. Templates serve every line of a set alike and are
// centred on a column.
#include "vexa/simulation/line_shape.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simulation/faddeeva.h"
#include "vexa/core/text.h"

BOOL (*SimHTLineCalcHook)(BOOL ht_calc, HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf) = nullptr;

namespace {

constexpr short kAreaPlot = 116;
constexpr short kAreaGa = 118;
constexpr short kAreaLineShape = 129;
constexpr double kLn2 = 0.69314718055994530942;
constexpr LONG kMaxPts = 100000000;  // longer profiles are refused as an allocation failure

// What the last successful template build of a set was made for. Read and
// written only by the synthesis, which holds the plotting lock.
struct TemplateMemory {
  BOOL valid;
  BOOL num_lws_stat;
  double gau, lor;
  short num_lws;
  float frq_lws;
};
TemplateMemory tmpl_mem[SIM_SETS];

void Warn(const TCHAR *text) {
  MessageBox(Win.Parent_Hwnd, text, L"Warning", MessageBoxTypeForCaption(L"Warning") | MB_SYSTEMMODAL);
}

void Fail(const TCHAR *text) {
  MessageBox(Win.Parent_Hwnd, text, L"Error", MessageBoxTypeForCaption(L"Error") | MB_SYSTEMMODAL);
}

void Trace(short lvl, const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(lvl, name, ee);
}

// Points from the centre (centre included) that a profile of the widths
// spans on a grid of step stp, before the caller's minimum; -1 when the count
// is beyond any array.
LONG ExtentPts(short s, double gau, double lor, double stp) {
  double n;
  if (Sim.LS_NumLWs_Stat[s]) {
    double wid = lor > gau ? lor : gau;
    n = wid * Sim.LS_NumLWs[s] / std::fabs(stp) + 0.5;
  } else {
    n = Sim.LS_FrqLWs[s] / std::fabs(stp) + 0.5;
  }
  if (!(n < (double)kMaxPts)) return -1;
  return n > 0.0 ? (LONG)n : 0;
}

// Widens the set's search extent to n and announces a new extent in part 1.
void SearchPtsUpdate(short s, short v, LONG n, const TCHAR *kind) {
  if (n > Sim.LS_SearchPts[s][v]) Sim.LS_SearchPts[s][v] = n;
  if (Sim.LS_SearchPts[s][v] != Sim.LS_SearchPts_Old[s][v]) {
    TCHAR text[200];
    TStrPrintf(text, 200, L"[%ls] %ls [%d] SEARCH PTS=[%ld]", Sim.Chn_Lbl_TList[s], kind, (int)v,
             (long)Sim.LS_SearchPts[s][v]);
    ShellStatusText(1, text);
    Sim.LS_SearchPts_Old[s][v] = Sim.LS_SearchPts[s][v];
  }
}

short Round16(double x) { return (short)(LONG)(x + 0.5); }

// Fills template t[0..n-1] for the widths on a grid of step stp.
void FillTemplate(short *t, LONG n, double gau, double lor, double stp) {
  if (gau != 0.0 && gau / 1000.0 > lor) {
    for (LONG c = 0; c < n; c++) {
      double d = c * stp;
      t[c] = Round16(32767.0 * std::exp(-4.0 * kLn2 * d * d / (gau * gau)));
    }
    return;
  }
  if (lor != 0.0 && lor / 1000.0 > gau) {
    for (LONG c = 0; c < n; c++) {
      double d = c * stp;
      t[c] = Round16(32767.0 / (1.0 + d * d / (lor * lor / 4.0)));
    }
    return;
  }
  if (gau != 0.0 && lor != 0.0) {
    double f;
    VoigtProfile(0.0, gau, lor, &f);
    float f0 = (float)f;
    if (f0 > 0.0f) {
      for (LONG c = 0; c < n; c++) {
        VoigtProfile(c * stp, gau, lor, &f);  // a failed evaluation gives 0
        float fc = (float)f;
        t[c] = Round16(32767.0 * (double)fc / (double)f0);
      }
      return;
    }
  }
  t[0] = 32767;
  for (LONG c = 1; c < n; c++) t[c] = 0;
}

void TemplateTraceView(short s, short v, LONG n, double gau, double lor, double stp) {
  for (short area : {kAreaPlot, kAreaGa})
    DebugArea(area, L"   UPD LINE SHAPE SET=%hd VIEW=%hd LS_PTS=%ld GAU=%f LOR=%f NOLWS=%hd FRQ_STP=%lf\n", s, v,
              (long)n, gau, lor, Sim.LS_NumLWs[s], stp);
}

BOOL TemplateUnchanged(short s, double gau, double lor) {
  const TemplateMemory &m = tmpl_mem[s];
  if (!m.valid || gau != m.gau || lor != m.lor || Sim.LS_NumLWs_Stat[s] != m.num_lws_stat) return FALSE;
  if (Sim.LS_NumLWs_Stat[s] ? Sim.LS_NumLWs[s] != m.num_lws : Sim.LS_FrqLWs[s] != m.frq_lws) return FALSE;
  for (int v = 0; v < SIM_VIEWS; v++)
    if (Sim.LS_Frq_Stp[s][v] != Dsp.Frq_Stp[v] || Sim.LS_SAry[s][v] == nullptr) return FALSE;
  return TRUE;
}

// Grows both halves to n entries; FALSE when memory runs out.
BOOL GrowHalves(double **lo, double **hi, LONG *sz_old, LONG n) {
  if (n <= *sz_old && *lo != nullptr && *hi != nullptr) return TRUE;
  if (n < 0 || DReAlloc1Dim(lo, n) != 1 || DReAlloc1Dim(hi, n) != 1) return FALSE;
  *sz_old = n;
  return TRUE;
}

// A profile of zero width: unit area on the centre column.
void Spike(double *lo, double *hi, LONG n, double stp) {
  for (LONG k = 0; k < n; k++) lo[k] = hi[k] = 0.0;
  lo[0] = 1.0 / std::fabs(stp);
}

// The line lies `corr` from the column of lo[0]: entry k of the lower half
// is corr + k stp from the line's centre, entry k of the upper half
// k stp - corr. Every profile is sampled at those offsets, so a line between
// two columns keeps its centre.
inline double LoOffset(LONG k, double stp, double corr) { return corr + k * stp; }
inline double HiOffset(LONG k, double stp, double corr) { return k * stp - corr; }

// The Lorentzian of FWHM lor.
void Lorentzian(double *lo, double *hi, LONG n, double lor, double stp, double corr) {
  const double amp = lor / PIE2, l2 = lor * lor / 4.0;
  for (LONG k = 0; k < n; k++) {
    const double dl = LoOffset(k, stp, corr), dh = HiOffset(k, stp, corr);
    lo[k] = amp / (dl * dl + l2);
    hi[k] = amp / (dh * dh + l2);
  }
}

// The Gaussian of FWHM gau.
void Gaussian(double *lo, double *hi, LONG n, double gau, double stp, double corr) {
  const double norm = std::sqrt(4.0 * kLn2 / PIE) / gau, a = 4.0 * kLn2 / (gau * gau);
  for (LONG k = 0; k < n; k++) {
    const double dl = LoOffset(k, stp, corr), dh = HiOffset(k, stp, corr);
    lo[k] = norm * std::exp(-a * dl * dl);
    hi[k] = norm * std::exp(-a * dh * dh);
  }
}

// The full Lorentzian (kind 1, with the mirror line at -nu0) or the Van
// Vleck-Weisskopf profile (kind 2) of the line at nu0, at the frequency
// nu0 + off.
double FullProfile(short kind, double off, double nu0, double lor) {
  const double l2 = lor * lor / 4.0, amp = lor / PIE2, nu = nu0 + off, r = nu / nu0;
  const double sum = 1.0 / (off * off + l2) + 1.0 / ((nu + nu0) * (nu + nu0) + l2);
  return (kind == 1 ? r : r * r) * amp * sum;
}

// The normalised profile of the record into *lo_dpt, *hi_dpt, whose allocated
// length is *sz_old, and its length into *fpts. FALSE after a
// message box, or when the mountain-averaged calculation fails.
BOOL DNrmCore(HT2SIMDEF *ht, double **lo_dpt, double **hi_dpt, LONG *sz_old, LONG *fpts) {
  const short s = ht->Sim_Set, v = ht->Win_View;
  const double nu0 = ht->FrqCtr_DVal, corr = ht->FrqCorr_DVal;
  const double gau = ht->GauWid_DVal, lor = ht->LorWid_DVal;
  const double stp = Dsp.Frq_Stp[v];
  TCHAR text[300];

  if (stp == 0.0) {
    TStrPrintf(text, 300, L"SimLineShapeDNrm()\n\nFRQ STEP SIZE IN VIEW [%hd] IS ZERO\n\nABORTING", v);
    Warn(text);
    return FALSE;
  }
  LONG n = ExtentPts(s, gau, lor, stp);
  if (n >= 0 && n < 100) n = 100;
  if (!GrowHalves(lo_dpt, hi_dpt, sz_old, n)) {
    Fail(L"SimLineShapeDNrm()/Sim.LS_Lo_FAry/Sim.LS_Hi_FAry\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  *fpts = n;
  SearchPtsUpdate(s, v, n, L"DNRM");
  DebugArea(kAreaLineShape, L"   DNORM - LS_PTS=%ld\n", (long)n);
  DebugArea(kAreaPlot, L"   DNORM - LS_PTS=%ld\n", (long)n);

  double *lo = *lo_dpt, *hi = *hi_dpt;
  const short kind = Sim.LS_Func_Sel[s];
  if (kind == 1 || kind == 2) {
    if (lor == 0.0) {
      Spike(lo, hi, n, stp);
    } else if (nu0 == 0.0) {
      // No centre to scale by (the common profile of a set): far from zero
      // frequency both profiles are the plain Lorentzian.
      Lorentzian(lo, hi, n, lor, stp, corr);
    } else {
      for (LONG k = 0; k < n; k++) {
        lo[k] = FullProfile(kind, -LoOffset(k, stp, corr), nu0, lor);
        hi[k] = FullProfile(kind, HiOffset(k, stp, corr), nu0, lor);
      }
    }
  } else if (gau != 0.0 && gau / 1000.0 > lor) {
    Gaussian(lo, hi, n, gau, stp, corr);
  } else if (lor != 0.0 && lor / 1000.0 > gau) {
    Lorentzian(lo, hi, n, lor, stp, corr);
  } else if (gau != 0.0 && lor != 0.0 && Sim.FI_LS_MtnAve_Stat[s]) {
    DebugArea(kAreaLineShape, L"   MTN LN - VOIGT LOR=%lf GAU=%lf FRQ_COR=%lf\n", lor, gau, corr);
    DebugArea(kAreaPlot, L"   MTN LN - VOIGT LOR=%lf GAU=%lf FRQ_COR=%lf\n", lor, gau, corr);
    if (SimHTLineCalcHook == nullptr) {
      Warn(L"SimLineShapeDNrm()\n\nMOUNTAIN-AVERAGED LINE SHAPE NOT AVAILABLE\n\nABORTING");
      return FALSE;
    }
    // The calculation builds the averaged profile straight into these halves.
    LINESHAPEBUF halves{*lo_dpt, *hi_dpt, *sz_old, *fpts};
    const BOOL ok = SimHTLineCalcHook(FALSE, ht, &halves);
    *lo_dpt = halves.Lo;
    *hi_dpt = halves.Hi;
    *sz_old = halves.Sz_Old;
    *fpts = halves.FPts;
    return ok;
  } else if (gau != 0.0 && lor != 0.0) {
    DebugArea(kAreaLineShape, L"   V LN - VOIGT LOR=%lf GAU=%lf FRQ_COR=%lf\n", lor, gau, corr);
    DebugArea(kAreaPlot, L"   V LN - VOIGT LOR=%lf GAU=%lf FRQ_COR=%lf\n", lor, gau, corr);
    for (LONG k = 0; k < n; k++) {
      VoigtProfile(LoOffset(k, stp, corr), gau, lor, &lo[k]);  // a failed evaluation gives 0
      VoigtProfile(HiOffset(k, stp, corr), gau, lor, &hi[k]);
    }
  } else {
    Spike(lo, hi, n, stp);
  }

  double sum = lo[0];
  for (LONG k = 1; k < n; k++) sum += lo[k] + hi[k];
  ht->Area_DVal = sum * stp;
  ht->Peak_DVal = lo[0];
  return TRUE;
}

}  // namespace

BOOL SimLineShapeTemplate(short sim_set, double Gau_FWHM, double Lor_FWHM, BOOL update_stat) {
  const short s = sim_set;
  TCHAR text[300];
  Trace(4, L"SimLineShapeTemplate()", 0);
  for (short area : {kAreaPlot, kAreaGa})
    DebugArea(area, L"   SET=%hd GAU=%f LOR=%f NOLWS=%hd\n", s, Gau_FWHM, Lor_FWHM, Sim.LS_NumLWs[s]);

  if (!update_stat && TemplateUnchanged(s, Gau_FWHM, Lor_FWHM)) {
    for (short area : {kAreaPlot, kAreaGa}) DebugArea(area, L"   LINESHAPE UNCHANGED - RETURN\n");
    Trace(4, L"SimLineShapeTemplate()", 1);
    return TRUE;
  }

  // Until this build has succeeded, no earlier one may be taken as current.
  tmpl_mem[s].valid = FALSE;
  for (short v = 0; v < SIM_VIEWS; v++) {
    const double stp = Dsp.Frq_Stp[v];
    if (stp == 0.0) {
      TStrPrintf(text, 300, L"SimLineShapeTemplate()\n\nFRQ STEP SIZE IN VIEW [%hd] IS ZERO\n\nABORTING", v);
      Warn(text);
      Trace(4, L"SimLineShapeTemplate()", 1);
      return FALSE;
    }
    LONG n = ExtentPts(s, Gau_FWHM, Lor_FWHM, stp);
    if (n >= 0 && n < 1) n = 1;
    if (n < 0 || (n > Sim.LS_SAry_1DSz_Old[s][v] || Sim.LS_SAry[s][v] == nullptr)) {
      if (n < 0 || SReAlloc1Dim(&Sim.LS_SAry[s][v], n) != 1) {
        tmpl_mem[s] = TemplateMemory{};
        Sim.LS_Frq_Stp[s][v] = 0.0;
        Fail(L"SimLineShapeTemplate()/Sim.LS_SAry\n\nCORE ALLOCATION ERROR");
        Trace(4, L"SimLineShapeTemplate()", 1);
        return FALSE;
      }
      Sim.LS_SAry_1DSz_Old[s][v] = n;
    }
    Sim.LS_SPts[s][v] = n;
    SearchPtsUpdate(s, v, n, L"TMPL");
    FillTemplate(Sim.LS_SAry[s][v], n, Gau_FWHM, Lor_FWHM, stp);
    TemplateTraceView(s, v, n, Gau_FWHM, Lor_FWHM, stp);
  }
  DebugArea(kAreaLineShape, L"TEMPLATE - LS_PTS=%ld\n", (long)Sim.LS_FPts[s][3]);

  const short *t = Sim.LS_SAry[s][3];
  double a = t[0];
  for (LONG c = 1; c < Sim.LS_SPts[s][3]; c++) a += 2.0 * t[c];
  float area = (float)a * (float)std::fabs(Dsp.Frq_Stp[3]) / 32767.0f;
  Sim.LS_AreaPeak_FVal[s][0] = area == 0.0f ? 1.0f : area;
  Sim.LS_AreaPeak_FVal[s][1] = 1.0f;

  for (int v = 0; v < SIM_VIEWS; v++) Sim.LS_Frq_Stp[s][v] = Dsp.Frq_Stp[v];
  tmpl_mem[s] = TemplateMemory{TRUE, Sim.LS_NumLWs_Stat[s], Gau_FWHM, Lor_FWHM, Sim.LS_NumLWs[s], Sim.LS_FrqLWs[s]};
  Trace(4, L"SimLineShapeTemplate()", 1);
  return TRUE;
}

BOOL SimLineShapeDNrm(HT2SIMDEF *ht2simpt, double **lo_dpt, double **hi_dpt) {
  const short s = ht2simpt->Sim_Set, v = ht2simpt->Win_View;
  Trace(1, L"SimLineShapeDNrm()", 0);
  BOOL ok = DNrmCore(ht2simpt, lo_dpt, hi_dpt, &Sim.LS_LoHi_DAry_1DSz_Old[s][v], &Sim.LS_FPts[s][v]);
  Trace(1, L"SimLineShapeDNrm()", 1);
  return ok;
}

BOOL SimLineShapeDNrmBuf(HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf) {
  Trace(1, L"SimLineShapeDNrm()", 0);
  BOOL ok = DNrmCore(ht2simpt, &buf->Lo, &buf->Hi, &buf->Sz_Old, &buf->FPts);
  Trace(1, L"SimLineShapeDNrm()", 1);
  return ok;
}

BOOL SimLineShapeSumBuf(const LINESHAPEBUF *buf, LONG x_ctr, LONG ls_pts, LONG x_sz, double itn_scl,
                        double *ls_dpt) {
  const double *lo = buf->Lo, *hi = buf->Hi;
  if (lo == nullptr || hi == nullptr) return TRUE;
  if (ls_pts > buf->Sz_Old) ls_pts = buf->Sz_Old;  // never read past the halves
  if (x_ctr - ls_pts >= 0 && x_ctr + ls_pts < x_sz) {
    ls_dpt[x_ctr] += lo[0] * itn_scl;
    for (LONG k = 1; k < ls_pts; k++) {
      ls_dpt[x_ctr - k] += lo[k] * itn_scl;
      ls_dpt[x_ctr + k] += hi[k] * itn_scl;
    }
    return TRUE;
  }
  if (x_ctr >= 0 && x_ctr < x_sz) ls_dpt[x_ctr] += lo[0] * itn_scl;
  for (LONG k = 1; k < ls_pts; k++) {
    LONG lx = x_ctr - k, hx = x_ctr + k;
    if (lx >= 0 && lx < x_sz) ls_dpt[lx] += lo[k] * itn_scl;
    if (hx >= 0 && hx < x_sz) ls_dpt[hx] += hi[k] * itn_scl;
  }
  return TRUE;
}

BOOL SimLineShapeSum(short sim_set, short win_view, LONG x_ctr, LONG ls_pts, LONG x_sz, double itn_scl,
                     double *ls_dpt) {
  Trace(4, L"SimLineShapeSum()", 0);
  LINESHAPEBUF set_buf{Sim.LS_Lo_DAry[sim_set][win_view], Sim.LS_Hi_DAry[sim_set][win_view],
                       Sim.LS_LoHi_DAry_1DSz_Old[sim_set][win_view], Sim.LS_FPts[sim_set][win_view]};
  SimLineShapeSumBuf(&set_buf, x_ctr, ls_pts, x_sz, itn_scl, ls_dpt);
  Trace(4, L"SimLineShapeSum()", 1);
  return TRUE;
}
