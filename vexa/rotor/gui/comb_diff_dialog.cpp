// Combination-difference options dialog (209): the error analysis of the
// assigned lines of the active set, corrections of assigned frequencies or of
// the data axis by its slope, a constant offset, automatic assignment of the
// strongest lines and a table of observed-to-calculated intensity ratios.
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/simfiles/cd_error.h"
#include "vexa/simulation/line_intensity.h"

namespace {

constexpr short kRaw = 3;
// The slope of the last successful analysis is there to be used; before one
// (or after a change of set) the corrections are refused.
bool slope_found = false;
short slope_set = -1;

void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

short ActSet() { return Sim.Act_ChnNo >= 0 && Sim.Act_ChnNo < 9 ? Sim.Act_ChnNo : 0; }
const TCHAR *Lbl(short a) { return Sim.Chn_Lbl_TList[a]; }
const TCHAR *Name(short a) { return Sim.Dsp_TFlnm[a]; }
float Itn(short a, LONG i) { return (float)(SimFIItnCalc(a, i) * Sim.Dsp_Scalar[a]); }
bool Inside(double f) { return Qor.CD_Frq_Beg <= f && f <= Qor.CD_Frq_End; }

void InitDialog(HWND dlg) {
  short a = ActSet();
  if (Qor.CD_Frq_Beg == 0.0 || Qor.CD_Frq_End == 0.0) {
    LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
    short chn = Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 9 ? Win.Act_ChnNo : 0;
    Qor.CD_Frq_Beg = m0 != 0 ? FilePos2AbsFrq(kRaw, m0) : Dsp.Init_FrqAbs;
    Qor.CD_Frq_End = m1 != 0 ? FilePos2AbsFrq(kRaw, m1) : Dsp.Init_FrqAbs + Dsp.Frq_Stp[kRaw] * Dsp.Fl_Sz[kRaw][chn];
  }
  SetDlgItemText(dlg, 762, Lbl(a));
  DlgShowText(dlg, 8751, Name(a));
  SendDlgItemMessage(dlg, 8751, EM_SETREADONLY, TRUE, 0);
  DlgShowText(dlg, 8752, Qor.CD_Out_TFlnm);
  DlgShowDoubleAs(dlg, 8753, L"%lf", Qor.CD_Frq_Beg);
  DlgShowDoubleAs(dlg, 8754, L"%lf", Qor.CD_Frq_End);
  DlgShowLong(dlg, 8755, (long long)Qor.CD_Match_ULns);
  SendDlgItemMessage(dlg, 8755, EM_SETREADONLY, TRUE, 0);
  DlgShowDoubleAs(dlg, 8759, L"%lf", Qor.CD_OffSet);
  DlgShowDoubleAs(dlg, 8761, L"%lf", Qor.CD_AsnFrqCut);
  DlgShowDoubleAs(dlg, 8762, L"%f", (double)Qor.CD_AsnItnCut);
}

void ReadEdits(HWND dlg) {
  DlgReadText(dlg, 8752, Qor.CD_Out_TFlnm, L"CD OUT FLNM");
  DlgReadDouble(dlg, 8753, &Qor.CD_Frq_Beg);
  DlgReadDouble(dlg, 8754, &Qor.CD_Frq_End);
  DlgReadDouble(dlg, 8759, &Qor.CD_OffSet);
  DlgReadDouble(dlg, 8761, &Qor.CD_AsnFrqCut);
  DlgReadFloat(dlg, 8762, &Qor.CD_AsnItnCut);
}

// FALSE (after a Warning) while no usable slope is at hand: before any
// successful analysis of this set the slope is its start value 1, which would
// put every frequency on the reference; a slope of magnitude 1 or more would
// fold or collapse the axis.
bool SlopeUsable(short a) {
  if (slope_found && slope_set == a && std::isfinite(Qor.CD_Slp) && std::fabs(Qor.CD_Slp) < 1.0) return true;
  ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNO USABLE CD ERROR SLOPE=[%le]\n\nRUN FIND LOWER CD FIRST (|SLOPE| < 1)",
               Lbl(a), Name(a), Qor.CD_Slp);
  return false;
}

// The reference frequency of the corrections; FALSE when cancelled.
bool Reference(short a, double *r) {
  double origin = Qor.RC_Prm_A[1][22], centre = (Qor.CD_Frq_Beg + Qor.CD_Frq_End) / 2;
  int k = ShellMessage(L"Question",
                       L"[%ls] SIM [%ls]\n\nCALIBRATE RELATIVE TO QOR ORIGIN=[%lf] [YES] | CTR FRQ=[%lf] [NO] | ABORT [CANCEL]?",
                       Lbl(a), Name(a), origin, centre);
  if (k == IDCANCEL) return false;
  *r = k == IDYES ? origin : centre;
  return true;
}

bool FindLowerCd(short a) {
  Qor.CD_Slp = 1.0;
  Qor.CD_Intp = 0.0;
  slope_found = false;
  if (!CDErrorAnalysis(a, Qor.CD_Frq_Beg, Qor.CD_Frq_End)) return false;
  slope_found = true;
  slope_set = a;
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nCD ERROR SLOPE=[%le] INTP=[%le]", Lbl(a), Name(a), Qor.CD_Slp, Qor.CD_Intp);
  return true;
}

bool FixAsnFrqs(short a) {
  double r;
  if (!SlopeUsable(a) || !Reference(a, &r)) return false;
  long n = 0;
  for (LONG i = 0; i < Sim.FI_Lines[a]; i++) {
    double &e = Sim.FI_Exp_Erg[a][i];
    if (e == 0.0 || !(Qor.CD_Frq_Beg < e && e < Qor.CD_Frq_End)) continue;
    e -= Qor.CD_Slp * (e - r);
    n++;
  }
  if (n) Sim.FI_AsnMod_Stat[a] = 1;
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nCORRECTED=[%ld] ASSIGNMENTS BETWEEN LIMITS", Lbl(a), Name(a), n);
  return true;
}

bool FixFrqCalib(short a) {
  double r;
  if (!SlopeUsable(a) || !Reference(a, &r)) return false;
  double I = Dsp.Init_FrqAbs, F = Dsp.Fsr;
  Dsp.Fsr = F * (1.0 - Qor.CD_Slp);
  Dsp.Init_FrqAbs = I + Qor.CD_Slp * (r - I);
  ShellMessage(L"Info",
               L"[%ls] SIM [%ls]\n\nOLD INITIAL ABS FRQ=[%lf] & FSR=[%le]\n\nNEW INITIAL ABS FRQ=[%lf] & FSR=[%le] W/R TO [%lf]",
               Lbl(a), Name(a), I, F, Dsp.Init_FrqAbs, Dsp.Fsr, r);
  return true;
}

void AsnOffset(short a) {
  long n = 0;
  for (LONG i = 0; i < Sim.FI_Lines[a]; i++)
    if (Sim.FI_Exp_Erg[a][i] != 0.0) {
      Sim.FI_Exp_Erg[a][i] += Qor.CD_OffSet;
      n++;
    }
  if (n) Sim.FI_AsnMod_Stat[a] = 1;
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nCORRECTED=[%ld] ASSIGNMENTS", Lbl(a), Name(a), n);
}

// The nearer raw grid point to f (the upper one on a tie).
double GridPoint(double f) {
  double I = Dsp.Init_FrqAbs, s = Dsp.Frq_Stp[kRaw];
  double k = std::trunc((f - I) / s), lo = I + k * s, hi = I + (k + 1) * s;
  return f - lo < hi - f ? lo : hi;
}

bool AsnLines(short a) {
  ShellMessage(L"Info",
               L"[%ls] SIM [%ls]\n\nPOS FRQ CUT=SEARCH BASED ON MAX ITN THAT EXCEEDS ITN CUT IN GIVEN SET OF FRQ INTVS\n\n"
               L"NEG CUT=SEARCH BASED ON FRQ INTV THAT EXCEEDS LAST LINE ASN",
               Lbl(a), Name(a));
  // Every assignment of the set goes, inside the interval or not: ask first.
  if (Sim.FI_AsnLns[a] > 0 &&
      ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nALL [%ld] ASSIGNMENTS WILL BE REMOVED\n\nCONTINUE [YES] | ABORT [NO]?",
                   Lbl(a), Name(a), (long)Sim.FI_AsnLns[a]) != IDYES)
    return false;
  Sim.FI_AsnLns[a] = 0;
  Qor.CD_AsnItnCut = std::fabs(Qor.CD_AsnItnCut);
  Sim.FI_AsnMod_Stat[a] = 1;
  const double *f = Sim.FI_Sim_Erg[a];
  double *e = Sim.FI_Exp_Erg[a];
  const LONG n = Sim.FI_Lines[a];
  const double cut = Qor.CD_AsnFrqCut;
  auto assign = [&](LONG b) {
    e[b] = GridPoint(f[b]);
    Sim.FI_AsnLns[a]++;
  };
  // Strongest line of [g, last] above the intensity cut, or -1.
  auto strongest = [&](LONG g, LONG last) {
    LONG b = -1;
    float best = 0.0f;
    for (LONG j = g; j <= last; j++) {
      if (!Inside(f[j])) continue;
      float it = Itn(a, j);
      if (it > Qor.CD_AsnItnCut && (b < 0 || it > best)) {
        b = j;
        best = it;
      }
    }
    return b;
  };
  LONG g = -1, prev = -1;
  double E = 0.0;
  for (LONG i = 0; i < n; i++) {
    e[i] = 0.0;
    if (!Inside(f[i])) continue;
    if (cut > 0.0) {
      if (g < 0) {
        g = i;
        E = f[i] + cut;
      }
      if (f[i] <= E && i != n - 1) continue;
      LONG b = strongest(g, i - 1);
      g = i;
      while (f[i] > E) E += cut;
      if (b >= 0) assign(b);
    } else {
      if (!(Itn(a, i) > Qor.CD_AsnItnCut)) continue;
      if (prev >= 0 && std::fabs(f[i] - e[prev]) < std::fabs(cut)) continue;
      prev = i;
      assign(i);
    }
  }
  // The group still open at the end (it holds the set's last line inside
  // the interval) gets its assignment too.
  if (cut > 0.0 && g >= 0) {
    LONG b = strongest(g, n - 1);
    if (b >= 0 && e[b] == 0.0) assign(b);
  }
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nASN LINES MADE=[%ld]", Lbl(a), Name(a), (long)Sim.FI_AsnLns[a]);
  return true;
}

bool ItnRatio(short a) {
  short chn = Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 9 ? Win.Act_ChnNo : 0;
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nEXP CHN=[%ls]", Lbl(a), Name(a), Dsp.TFlnm[chn]);
  // The ratio table replaces an older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(L"ItnRatio.dat", L"__vxitn", L"w")) return false;
  FILE *fp = out.Fp();
  fprintf(fp, "#   SIM LN        FRQ        EXP ITN    SIM ITN    E/S RATIO  BT\n");
  Qor.CD_AsnItnCut = std::fabs(Qor.CD_AsnItnCut);
  long count = 0;
  for (LONG i = 0; i < Sim.FI_Lines[a]; i++) {
    double f = Sim.FI_Sim_Erg[a][i];
    float S = Itn(a, i);
    if (!Inside(f) || !(S > Qor.CD_AsnItnCut)) continue;
    LONG p = (LONG)AbsFrq2FilePos(chn, f);
    // A channel that cannot be measured as it stands gives no table (its
    // cause named), never a ratio of an earlier measurement.
    if (!FileGetAveValue(chn, TRUE, Dsp.TFlnm[chn], p, p + 1)) {
      const RANGESTATSFAILURE &why = FileGetAveValueFailure();
      if (!why.reported)
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                     Dsp.TFlnm[chn], why.cause.c_str());
      return false;
    }
    double X = Win.CW_LoAve[chn];
    double ratio = X == 0.0 || S == 0.0f ? 0.0 : X / S;
    char bt = Sim.FI_BT_Lbl[a] ? Sim.FI_BT_Lbl[a][i] : ' ';
    // The two intensities and their ratio span decades (a catalog's 1e-20
    // beside the data's 1): seven digits of the exponent; the frequency
    // keeps its six decimals.
    FilePrintf(fp, "%3ld %3ld %16.6lf %12.6e %12.6e %12.6e %4c\n", count, (long)i, f, X, (double)S, ratio, bt);
    count++;
  }
  if (!out.Commit()) return false;
  ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nITN RATIOS FOUND=[%ld]", Lbl(a), Name(a), count);
  return true;
}

} // namespace

INT_PTR QorCombDiffProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    InitDialog(dlg);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  bool edit = id == 8752 || id == 8753 || id == 8754 || id == 8759 || id == 8761 || id == 8762;
  if (edit) {
    if (code == EN_KILLFOCUS) {
      ReadEdits(dlg);
      Refresh(dlg);
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  ReadEdits(dlg);
  short a = ActSet();
  bool refresh = true;
  switch (id) {
    case IDOK:
      Refresh(dlg);
      EndDialog(dlg, IDOK);
      return TRUE;
    case 8750: refresh = FindLowerCd(a); break;
    case 8756: refresh = FixAsnFrqs(a); break;
    case 8757: refresh = FixFrqCalib(a); break;
    case 8758: AsnOffset(a); break;
    case 8760: refresh = AsnLines(a); break;
    case 8763: refresh = ItnRatio(a); break;
    default: return FALSE;
  }
  if (refresh) Refresh(dlg);
  return TRUE;
}
