// HITRAN line physics, for the synthesis of HITRAN sets and for the Voigt fit
// of lines taken from them.
//
// The intensity of a line at T against its 296 K strength S is
//   S(T) = S Q(296)/Q(T) exp(-c2 E"/T)/exp(-c2 E"/296)
//          (1 - exp(-c2 nu/T))/(1 - exp(-c2 nu/296)),   c2 = 1/k,
// computed as exp((b296 - bT)(E" + nu/2)) sinh(bT nu/2)/sinh(b296 nu/2) with
// b = 1/(k u T) in the set's unit. It applies to every line whose lower-state
// energy is 0 or above: a line from the ground level still changes with T
// through the stimulated emission and the partition sum. Only a negative
// energy (unknown) keeps the 296 K strength.
//
// A width of 0 gives the Gaussian or Lorentzian limit of the Voigt profile
// (VoigtProfileLimits), never the division 2/G.
#include "vexa/simulation/ht_line.h"

#include <atomic>
#include <cmath>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simulation/faddeeva.h"
#include "vexa/simulation/tips.h"

namespace {

constexpr short kAreaHitran = 114;
constexpr short kAreaPlot = 116;
constexpr LONG kMaxPts = 100000000;
constexpr LONG kMinPts = 100;
constexpr LONG kMaxSteps = 10;

// The molecule label of the last isotopologue without partition sums, and of
// the last invalid one, that was reported for each set; -1 when none since the
// set's last drawing pass. A fit asks for the same line at every data point.
std::atomic<short> tip_reported[SIM_SETS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
std::atomic<short> iso_reported[SIM_SETS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

void TipMissing(short s, LONG i, short mol, short iso) {
  const short code = HtLabel(mol, iso);
  if (tip_reported[s].exchange(code) == code) return;
  ShellStatus(3, L"[%ls] SIM [%ls] - TIP FUNCTION INVALID | NOT FOUND: LN=[%ld] MOL NUM=[%d] ISO=[%d] - NO QT RATIO",
              Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (long)i, (int)mol, (int)iso);
}

// The lower-state energy of line i; FALSE when the set holds none for it.
BOOL LowerEnergy(short s, LONG i, double *e) {
  const LONG *idx = Sim.FI_Erg_Idx[s][0];
  const double *erg = Sim.FI_HamErg_Vector[s][0];
  if (idx == nullptr || erg == nullptr || idx[i] < 0 || idx[i] >= Sim.FI_Erg_Sz[s]) return FALSE;
  *e = erg[idx[i]];
  return TRUE;
}

// (296/T)^n, 1 at the reference temperature.
double TempScale(const HTPASSDEF *pass, float n) {
  return pass->Temp == HT_TEMP_REF ? 1.0 : std::pow(HT_TEMP_REF / pass->Temp, (double)n);
}

// Q(296)/Q(T) of the line's own molecule and isotopologue (a valid pair)
// into *ratio, looked up at the pair's first line of the pass; FALSE when
// there is none (reported once per pass).
BOOL TipRatio(HTPASSDEF *pass, LONG i, const HTLINEDEF *ln, double *ratio) {
  const short s = pass->Set, m = (short)(ln->Mol - 1), k = (short)(ln->Iso - 1);
  const uint32_t bit = 1u << k;
  if (!(pass->TipDone[m] & bit)) {
    pass->TipDone[m] |= bit;
    double ref = 0.0, qt = 0.0;
    if (HTTipFunc(ln->Mol, HT_TEMP_REF, ln->Iso, &ref) && ref > 0.0 &&
        HTTipFuncSet(s, ln->Mol, pass->Temp, ln->Iso, &qt) && qt != 0.0) {
      Sim.HT_Tip_QT[s] = qt;
      pass->TipRatio[m][k] = ref / qt;
      pass->TipOk[m] |= bit;
    }
  }
  if (pass->TipOk[m] & bit) {
    *ratio = pass->TipRatio[m][k];
    return TRUE;
  }
  TipMissing(s, i, ln->Mol, ln->Iso);
  return FALSE;
}

BOOL LineInSet(short s, LONG i) {
  return s >= 0 && s < SIM_SETS && i >= 0 && i < Sim.FI_Lines[s] && Sim.FI_Sim_Erg[s] != nullptr &&
         Sim.FI_Sim_Itn[s] != nullptr;
}

BOOL HitranLineInSet(short s, LONG i) {
  return LineInSet(s, i) && Sim.HT_Air_Gamma[s] && Sim.HT_Self_Gamma[s] && Sim.HT_Air_Delta[s] &&
         Sim.HT_Temp_Gamma[s] && Sim.HT_Mol_Lbl[s];
}

// A line the record names is not there: a Warning unless quiet.
BOOL LineMissing(short s, LONG i, bool quiet = false) {
  if (quiet) return FALSE;
  const bool set_ok = s >= 0 && s < SIM_SETS;
  ShellMessage(L"Warning", L"SimHTLineCalc()\n\n[%ls] SIM [%ls] - LINE [%ld] NOT FOUND\n\nABORTING",
               set_ok ? Sim.Chn_Lbl_TList[s] : L"?", set_ok ? Sim.Dsp_TFlnm[s] : L"?", (long)i);
  return FALSE;
}

void StoreWidth(float *ary, LONG i, double v) {
  if (ary) ary[i] = (float)v;
}

// Mode A: line HT_Ln of set HT_Set at the record's conditions.
BOOL ModeA(HT2SIMDEF *r) {
  const short s = r->HT_Set;
  const LONG i = r->HT_Ln;
  if (!HitranLineInSet(s, i)) return LineMissing(s, i);
  DebugArea(kAreaHitran, L"   HT_SET=%d HT_LN=%ld AIR_PRES=%lf AIR_TEMP=%lf SELF_PRES=%lf PATH=%lf\n", (int)s,
            (long)i, r->AirPres_DVal, r->AirTemp_DVal, r->SelfPres_DVal, r->PathLength);
  HTPASSDEF pass;
  HTPassInit(s, r->AirPres_DVal, r->SelfPres_DVal, r->AirTemp_DVal, r->PathLength, FALSE, &pass);
  HTLINEDEF ln;
  HTLinePhysics(&pass, i, Sim.FI_Sim_Erg[s][i], &ln);
  const double h = pass.Column * ln.Factor * HtLineStrength(s, i);

  Sim.LS_Gau_FWHM[s] = ln.Gau;
  Sim.LS_Lor_FWHM[s] = ln.Lor;
  StoreWidth(Sim.FI_Gau_FWHM[s], i, ln.Gau);
  StoreWidth(Sim.FI_Lor_FWHM[s], i, ln.Lor);
  if (Sim.FI_Sim_HTFrq[s]) Sim.FI_Sim_HTFrq[s][i] = ln.Frq;
  if (Sim.FI_Sim_HTItn[s]) Sim.FI_Sim_HTItn[s][i] = (float)h;
  r->GauWid_DVal = ln.Gau;
  r->LorWid_DVal = ln.Lor;
  r->SimFrq_DVal = ln.Frq;
  r->SimItn_DVal = h;
  return TRUE;
}

// The values of one line of the fitted set (or one step of it).
struct LINEVAL {
  double gau, lor, frq, itn;
};

// The self pressure of set s at air pressure air: from its mixing ratio in
// ppm, or at the set's own ratio of self to air pressure. FALSE when that
// ratio has no air pressure to go by.
BOOL SourceSelfPres(short s, double air, double *self) {
  if (Sim.HT_PPM_Stat[s]) {
    *self = Sim.HT_Pres_PPM[s] * air * 1e-6;
    return TRUE;
  }
  if (Sim.HT_Air_Pres[s] == 0.0) return FALSE;
  *self = Sim.HT_Self_Pres[s] * air / Sim.HT_Air_Pres[s];
  return TRUE;
}

// Mode A for the source line of record r at the conditions in it; the values.
BOOL SourceLine(const HT2SIMDEF *r, LINEVAL *v) {
  HT2SIMDEF a = *r;
  if (!ModeA(&a)) return FALSE;
  *v = {a.GauWid_DVal, a.LorWid_DVal, a.SimFrq_DVal, a.SimItn_DVal};
  return TRUE;
}

// A sideband of parent line p of the fitted set f.
LINEVAL Sideband(short f, LONG p) {
  const double c0 = Lsf.UpdHT_EOM_CtrFrq[f];
  LINEVAL v;
  v.gau = Sim.FI_Gau_FWHM[f] ? Sim.FI_Gau_FWHM[f][p] / 2.0 : 0.0;
  v.lor = Sim.FI_Lor_FWHM[f] ? Sim.FI_Lor_FWHM[f][p] / 2.0 : 0.0;
  v.frq = c0 + (c0 - Sim.FI_Sim_Erg[f][p]) / 2.0;
  v.itn = (double)Sim.FI_Sim_Itn[f][p] * (double)Lsf.UpdHT_EOM_ItnScl[f];
  return v;
}

LINEVAL OwnLine(short f, LONG k) {
  LINEVAL v;
  v.gau = Sim.FI_Gau_FWHM[f] ? Sim.FI_Gau_FWHM[f][k] : 0.0;
  v.lor = Sim.FI_Lor_FWHM[f] ? Sim.FI_Lor_FWHM[f][k] : 0.0;
  v.frq = Sim.FI_Sim_Erg[f][k];
  v.itn = Sim.FI_Sim_Itn[f][k];
  return v;
}

// Writes values into line k of the fitted set f and into the record.
void StoreFitted(short f, LONG k, const LINEVAL &v, HT2SIMDEF *r) {
  StoreWidth(Sim.FI_Gau_FWHM[f], k, v.gau);
  StoreWidth(Sim.FI_Lor_FWHM[f], k, v.lor);
  Sim.FI_Sim_Erg[f][k] = v.frq;
  SimSetLineItn(f, k, v.itn);
  r->GauWid_DVal = v.gau;
  r->LorWid_DVal = v.lor;
  r->SimFrq_DVal = v.frq;
  r->SimItn_DVal = v.itn;
}

// Mode B: the fitted line from its source at the source set's conditions.
BOOL ModeB(HT2SIMDEF *r) {
  const short f = r->Sim_Set, s = r->HT_Set;
  const LONG k = r->Sim_Ln, i = r->HT_Ln;
  if (!LineInSet(f, k)) return LineMissing(f, k);
  if (s == f) {
    if (i < 0) return TRUE;
    if (!LineInSet(f, i)) return LineMissing(f, i);
    StoreFitted(f, k, Sideband(f, i), r);
    return TRUE;
  }
  if (s < 0 || s >= SIM_SETS) return LineMissing(s, i);
  r->PathLength = Sim.HT_PathLength[s];
  r->AirPres_DVal = Sim.HT_Air_Pres[s];
  r->AirTemp_DVal = Sim.HT_Air_Temp[s];
  r->SelfPres_DVal = Sim.HT_PPM_Stat[s] ? Sim.HT_Pres_PPM[s] * Sim.HT_Air_Pres[s] * 1e-6 : Sim.HT_Self_Pres[s];
  if (!ModeA(r)) return FALSE;
  LINEVAL v{Sim.FI_Gau_FWHM[s] ? Sim.FI_Gau_FWHM[s][i] : r->GauWid_DVal,
            Sim.FI_Lor_FWHM[s] ? Sim.FI_Lor_FWHM[s][i] : r->LorWid_DVal, r->SimFrq_DVal, r->SimItn_DVal};
  StoreFitted(f, k, v, r);
  return TRUE;
}

// Mode C, the profile arrays: the caller's halves or the fitted set's own.
struct HALVES {
  double **lo, **hi;
  LONG *sz_old, *fpts;
};

HALVES HalvesOf(short f, short v, LINESHAPEBUF *buf) {
  if (buf) return {&buf->Lo, &buf->Hi, &buf->Sz_Old, &buf->FPts};
  return {&Sim.LS_Lo_DAry[f][v], &Sim.LS_Hi_DAry[f][v], &Sim.LS_LoHi_DAry_1DSz_Old[f][v], &Sim.LS_FPts[f][v]};
}

BOOL GrowHalves(const HALVES &h, LONG n) {
  if (n <= *h.sz_old && *h.lo && *h.hi) return TRUE;
  if (DReAlloc1Dim(h.lo, n) != 1 || DReAlloc1Dim(h.hi, n) != 1) {
    ShellMessage(L"Error", L"SimHTLineCalc()/Sim.LS_Lo_FAry/Sim.LS_Hi_FAry\n\nCORE ALLOCATION ERROR!");
    return FALSE;
  }
  *h.sz_old = n;
  return TRUE;
}

// Points of the averaged profile from its centre on a grid of step d, by the
// set's extent rule and its own widths; -1 when beyond any array.
LONG ExtentPts(short f, double d) {
  double n;
  if (Sim.LS_NumLWs_Stat[f]) {
    const double w = Sim.LS_Lor_FWHM[f] > Sim.LS_Gau_FWHM[f] ? Sim.LS_Lor_FWHM[f] : Sim.LS_Gau_FWHM[f];
    n = w * Sim.LS_NumLWs[f] / std::fabs(d) + 0.5;
  } else {
    n = Sim.LS_FrqLWs[f] / std::fabs(d) + 0.5;
  }
  if (!(n < (double)kMaxPts)) return -1;
  return n < (double)kMinPts ? kMinPts : (LONG)n;
}

// Prepares the halves for a profile of the averaged line; FALSE after a box.
BOOL ProfileSetUp(const HT2SIMDEF *r, const HALVES &h, LONG *n_out) {
  const short f = r->Sim_Set, v = r->Win_View;
  const double d = Dsp.Frq_Stp[v];
  if (d * d == 0.0) {
    ShellMessage(L"Warning", L"SimHTLineCalc()\n\nFRQ STEP SIZE IN VIEW [%hd] IS ZERO\n\nABORTING", v);
    return FALSE;
  }
  const LONG n = ExtentPts(f, d);
  if (n < 0 || !GrowHalves(h, n)) {
    if (n < 0) ShellMessage(L"Error", L"SimHTLineCalc()/Sim.LS_Lo_FAry/Sim.LS_Hi_FAry\n\nCORE ALLOCATION ERROR!");
    return FALSE;
  }
  *h.fpts = n;
  if (n > Sim.LS_SearchPts[f][v]) Sim.LS_SearchPts[f][v] = n;
  if (Sim.LS_SearchPts[f][v] != Sim.LS_SearchPts_Old[f][v]) {
    ShellStatus(1, L"[%ls] DNRM [%d] SEARCH PTS=[%ld]", Sim.Chn_Lbl_TList[f], (int)v, (long)Sim.LS_SearchPts[f][v]);
    Sim.LS_SearchPts_Old[f][v] = Sim.LS_SearchPts[f][v];
  }
  for (LONG q = 0; q < n; q++) (*h.lo)[q] = (*h.hi)[q] = 0.0;
  *n_out = n;
  return TRUE;
}

// The values of averaging step j of fitted line k from source line i of s.
BOOL StepLine(const HT2SIMDEF *r, LONG j, LONG m, LINEVAL *v) {
  const short f = r->Sim_Set, s = r->HT_Set;
  const LONG k = r->Sim_Ln, i = r->HT_Ln;
  if (s == f) {
    if (i < 0) {
      *v = OwnLine(f, k);
      return TRUE;
    }
    *v = Sideband(f, i);
    v->itn /= (double)m;
    return TRUE;
  }
  HT2SIMDEF a = *r;
  a.PathLength = Sim.HT_PathLength[s] / (double)m;
  a.AirPres_DVal = Sim.HT_Air_Pres[s] + Sim.FI_LS_MtnAve_AirPresStp[f][j] / HT_TORR_PER_ATM;
  a.AirTemp_DVal = Sim.HT_Air_Temp[s] + Sim.FI_LS_MtnAve_AirTempStp[f][j];
  if (!SourceSelfPres(s, a.AirPres_DVal, &a.SelfPres_DVal)) return FALSE;
  const bool trace = Debug.Local == kAreaHitran || Debug.Local == kAreaPlot;
  if (trace)
    DebugArea(Debug.Local, L"   BEFORE HTLINECALC GAU=%lf LOR=%lf FRQ=%lf ITN=%lf PATH=%lf\n", a.GauWid_DVal,
              a.LorWid_DVal, a.SimFrq_DVal, a.SimItn_DVal, a.PathLength);
  if (!SourceLine(&a, v)) return FALSE;
  if (trace)
    DebugArea(Debug.Local, L"   AFTER HTLINECALC GAU=%lf LOR=%lf FRQ=%lf ITN=%lf PATH=%lf\n", v->gau, v->lor, v->frq,
              v->itn, a.PathLength);
  return TRUE;
}

// Why mode C refuses before its steps; nullptr when it can go on.
const TCHAR *ModeCRefusal(const HT2SIMDEF *r, LONG m) {
  const short f = r->Sim_Set, s = r->HT_Set;
  if (m < 1 || m > kMaxSteps) return L"[%ls] SIM [%ls]\n\nAVERAGING STEPS OUTSIDE [1] TO [10]\n\nABORTING";
  if (s != f && !Sim.HT_PPM_Stat[s] && Sim.HT_Air_Pres[s] == 0.0)
    return L"[%ls] SIM [%ls]\n\nAIR PRESSURE ZERO: NO MIXING RATIO FOR THE AVERAGING STEPS\n\nSET AIR PRESSURE OR PPM\n\n"
           L"ABORTING";
  return nullptr;
}

// Mode C: the line averaged over the fitted set's steps, and its profile.
BOOL ModeC(HT2SIMDEF *r, LINESHAPEBUF *buf) {
  const short f = r->Sim_Set, s = r->HT_Set;
  const LONG k = r->Sim_Ln, i = r->HT_Ln;
  const bool quiet = !r->LnShp_Stat;
  if (!LineInSet(f, k)) return LineMissing(f, k, quiet);
  if (s == f ? (i >= 0 && !LineInSet(f, i)) : !HitranLineInSet(s, i)) return LineMissing(s, i, quiet);
  const LONG m = Sim.FI_LS_MtnAve_Tot[f];
  if (const TCHAR *why = ModeCRefusal(r, m)) {
    const short named = (m < 1 || m > kMaxSteps) ? f : s;
    if (!quiet) ShellMessage(L"Warning", why, Sim.Chn_Lbl_TList[named], Sim.Dsp_TFlnm[named]);
    return FALSE;
  }
  const short v = r->Win_View;
  const HALVES h = HalvesOf(f, v, buf);
  LONG n = 0;
  if (r->LnShp_Stat && !ProfileSetUp(r, h, &n)) return FALSE;
  if (r->SFrq_Stat) {
    if (!GrowHalves(h, *h.sz_old > 0 ? *h.sz_old : 1)) return FALSE;
    (*h.hi)[0] = 0.0;
  }
  const double d = Dsp.Frq_Stp[v];
  LINEVAL sum{0.0, 0.0, 0.0, 0.0};
  for (LONG j = 0; j < m; j++) {
    LINEVAL st;
    if (!StepLine(r, j, m, &st)) return FALSE;
    double p;
    if (r->SFrq_Stat && VoigtProfileLimits(r->SFrq_DVal, st.gau, st.lor, &p)) (*h.hi)[0] += p;
    if (r->LnShp_Stat) {
      double *lo = *h.lo, *hi = *h.hi;
      if (st.gau == 0.0 && st.lor == 0.0) {
        lo[0] += 1.0 / std::fabs(d);  // no width: unit area on the centre column
      } else {
        for (LONG q = 0; q < n; q++)
          if (VoigtProfileLimits(r->FrqCorr_DVal + q * d, st.gau, st.lor, &p)) lo[q] += p;
        for (LONG q = 1; q < n; q++)
          if (VoigtProfileLimits(q * d - r->FrqCorr_DVal, st.gau, st.lor, &p)) hi[q] += p;
      }
    }
    sum.gau += st.gau;
    sum.lor += st.lor;
    sum.frq += st.frq;
    sum.itn += st.itn;
  }
  if (r->SFrq_Stat) (*h.hi)[0] /= (double)m;
  if (r->LnShp_Stat) {
    double *lo = *h.lo, *hi = *h.hi;
    for (LONG q = 0; q < n; q++) {
      lo[q] /= (double)m;
      hi[q] /= (double)m;
    }
    double area = lo[0];
    for (LONG q = 1; q < n; q++) area += lo[q] + hi[q];
    r->Peak_DVal = lo[0];
    r->Area_DVal = area * d;
  }
  LINEVAL ave{sum.gau / m, sum.lor / m, sum.frq / m, (s == f && i < 0) ? sum.itn / m : sum.itn};
  StoreFitted(f, k, ave, r);
  Sim.LS_Gau_FWHM[f] = Sim.FI_Gau_FWHM[f] ? (double)Sim.FI_Gau_FWHM[f][k] : ave.gau;
  Sim.LS_Lor_FWHM[f] = Sim.FI_Lor_FWHM[f] ? (double)Sim.FI_Lor_FWHM[f][k] : ave.lor;
  return TRUE;
}

}  // namespace

void HTPassInit(short s, double air_pres, double self_pres, double temp, double path, BOOL new_pass,
                HTPASSDEF *pass) {
  if (new_pass) {
    tip_reported[s].store(-1);
    iso_reported[s].store(-1);
  }
  pass->Set = s;
  pass->U = Sim.HT_MHz_Stat[s] ? HT_MHZ_PER_CM : 1.0;
  pass->Od = Sim.HT_OD_Stat[s] ? HT_LOG10E : 1.0;
  pass->Temp = temp == 0.0 ? HT_TEMP_REF : temp;
  pass->KT0i = 1.0 / (HT_KB_CM * pass->U * HT_TEMP_REF);
  pass->KTi = 1.0 / (HT_KB_CM * pass->U * pass->Temp);
  Sim.HT_NoDensity[s] = HT_LOSCHMIDT_T / pass->Temp;
  pass->AirPres = air_pres;
  pass->WidAirPres = self_pres >= air_pres ? 0.0 : air_pres;
  pass->SelfPres = self_pres;
  pass->Column = pass->U * Sim.HT_NoDensity[s] * self_pres * path * 100.0;
  if (!Sim.HT_Trans_Stat[s]) pass->Column *= pass->Od * Sim.Dsp_Scalar[s];
  pass->TipStat = Sim.HT_Tip_Stat[s];
  for (int m = 0; m < HT_TIP_MOLS; m++) pass->TipDone[m] = pass->TipOk[m] = 0;
}

void HTLinePhysics(HTPASSDEF *pass, LONG i, double frq, HTLINEDEF *ln) {
  const short s = pass->Set;
  const double t = pass->Temp;
  ln->Frq = frq + (double)Sim.HT_Air_Delta[s][i] * pass->AirPres;

  ln->IsoValid = FALSE;
  ln->Mol = ln->Iso = 0;
  if (pass->TipStat) {
    const short lbl = Sim.HT_Mol_Lbl[s][i];
    ln->Mol = HtLabelMol(lbl);
    ln->Iso = HtLabelIso(lbl);
    ln->IsoValid = ln->Mol >= 1 && ln->Mol <= HT_TIP_MOLS && ln->Iso >= 1 && ln->Iso <= HT_TIP_ISOS &&
                   ln->Iso <= Sim.HT_Tip_IsoTot[ln->Mol - 1];
    if (ln->IsoValid)
      Sim.HT_MolMass[s] = Sim.HT_Tip_IsoMass[ln->Mol - 1][ln->Iso - 1];
    else if (iso_reported[s].exchange(lbl) != lbl)
      ShellStatus(3, L"[%ls] SIM [%ls] - INVALID ISOTOPE: LN=[%ld] MOL NUM=[%d] ISO=[%d] - DOPPLER WIDTH ZERO",
                  Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (long)i, (int)ln->Mol, (int)ln->Iso);
  }
  const double mass = Sim.HT_MolMass[s];
  const bool doppler = Sim.HT_Doppler_Stat[s] && (!pass->TipStat || ln->IsoValid) && mass > 0.0;
  ln->Gau = doppler ? HT_DOPPLER * ln->Frq * std::sqrt(t / mass) : 0.0;

  const float n = Sim.HT_Temp_Gamma[s][i];
  double gs = Sim.HT_Self_Gamma[s][i];
  if (gs != 0.0) gs *= TempScale(pass, n);
  double ga = 0.0;
  if (pass->WidAirPres > 0.0) {
    ga = (double)Sim.HT_Air_Gamma[s][i] * TempScale(pass, n);
    if (gs == 0.0) gs = Sim.HT_SelfScalar[s] * ga;
  } else if (gs == 0.0) {
    gs = Sim.HT_SelfScalar[s] * (double)Sim.HT_Air_Gamma[s][i];
  }
  ln->Lor = gs * pass->SelfPres + ga * (pass->WidAirPres - pass->SelfPres);

  ln->Factor = 1.0;
  double e;
  if (t == HT_TEMP_REF || !LowerEnergy(s, i, &e) || e < 0.0) return;
  const double nu = ln->Frq;
  ln->Factor = std::exp((pass->KT0i - pass->KTi) * (e + nu / 2.0)) * std::sinh(pass->KTi * nu / 2.0) /
               std::sinh(pass->KT0i * nu / 2.0);
  double ratio;
  if (pass->TipStat && ln->IsoValid && TipRatio(pass, i, ln, &ratio)) ln->Factor *= ratio;
}

BOOL SimHTLineCalcBuf(BOOL ht_calc, HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf) {
  if (Debug.Func_Stat == 1) DebugPrint(4, L"SimHTLineCalc()", 0);
  BOOL ok;
  if (ht_calc)
    ok = ModeA(ht2simpt);
  else if (ht2simpt->Sim_Set < 0 || ht2simpt->Sim_Set >= SIM_SETS)
    ok = LineMissing(ht2simpt->Sim_Set, ht2simpt->Sim_Ln);
  else if (Sim.FI_LS_MtnAve_Stat[ht2simpt->Sim_Set])
    ok = ModeC(ht2simpt, buf);
  else
    ok = ModeB(ht2simpt);
  if (Debug.Func_Stat == 1) DebugPrint(4, L"SimHTLineCalc()", 1);
  return ok;
}

BOOL SimHTLineCalc(BOOL ht_calc, HT2SIMDEF *ht2simpt) { return SimHTLineCalcBuf(ht_calc, ht2simpt, nullptr); }
