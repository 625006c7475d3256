// Phases IV and V of the wavemeter linearization.
//
// Phase IV linearizes one repeated section through its route, chosen by the
// switches of Aom: the wavemeter route (phases I and II), the AOM route (the
// AOM calibration) or the marker route (marker file, phase V and the
// marker-spline linearization); after the AOM and marker routes it brings the
// section output to the length its frequency span needs, adding zero points
// at the front (the section's place on the frequency axis) and at the end.
//
// Phase V removes from the marker position file every marker whose frequency
// lies closer than Aom.FSR_Scalar free spectral ranges to the marker after it.
#include <cmath>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/numerics/splines.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"

namespace {

void FreeMarkers() {
  LFree1Dim(&Cnl.Mks_Pos);
  LFree1Dim(&Cnl.Mks_Dif);
}

int Fail2(const TCHAR *caption, const TCHAR *fmt, const TCHAR *arg = nullptr) {
  Msg_ID = 2;
  ShellMessage(caption, fmt, arg);
  return 0;
}

// The section's range in data points from the interval marks of phase I.
void LimitsFromMarks() {
  Aom.THz_MkLimLo_ULVal = (ULONG)((long long)Aom.THz_LowerMk * Aom.THz_ItnTotPts);
  Aom.THz_MkLimHi_ULVal = (ULONG)((long long)Aom.THz_UpperMk * Aom.THz_ItnTotPts);
}

bool DisplayInMHz() { return wcscmp(Dsp.Abs_Units_TStr, L"MHz") == 0; }

// The marker route: markers, phase V, the marker indices of the section and
// the marker-spline linearization. 2 when the section holds no marker
// interval (nothing written), 1 done, 0 failed.
int MarkerRoute(short proc_set, BOOL prompt_stat, const TCHAR *out) {
  if (!CsMkOpenRead(TRUE)) {
    FreeMarkers();
    return Fail2(L"Warning", L"PHASE [IV]\n\nMARKER POSITIONS (DRAV) MUST BE DEFINED\n\nABORTING");
  }
  if (!ThzPhase5(proc_set, prompt_stat)) {
    FreeMarkers();
    return 0;
  }
  LimitsFromMarks();
  TStrCopy(Cnl.L_InFlnm, CAL_FLNM, ThzRoleFile(proc_set, 0));
  TStrCopy(Cnl.L_OutFlnm, CAL_FLNM, out);
  const ULONG lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
  LONG init = -1, fin = -1;
  for (ULONG k = 0; k < Cnl.Mks_UPts; k++) {
    if (init < 0 && (ULONG)Cnl.Mks_Pos[k] >= lo) init = (LONG)k;
    if ((ULONG)Cnl.Mks_Pos[k] <= hi) fin = (LONG)k;
  }
  Cnl.L_Init_Mk = init;
  Cnl.L_Fin_Mk = fin;
  CalTrace(CAL_AREA_THZ, L"IV - INIT_MARK=%ld FINAL MARK=%ld\n", (long)init, (long)fin);
  if (init < 0 || fin < 0) {
    FreeMarkers();
    Msg_ID = 7;
    ShellMessage(L"Warning",
                 L"PHASE [IV]\n\nNO MARKER OF [%ls] AT OR ABOVE [%lu] AND AT OR BELOW [%lu]\n\nSECTION [%lu] SKIPPED",
                 Cnl.C_PosFlnm, (unsigned long)lo, (unsigned long)hi, (unsigned long)ThzState.frqjmp_uset);
    return 0;
  }
  if (fin <= init) {
    Cnl.Mks_UPts = 0;
    FreeMarkers();
    CalMsg(L"PHASE [ IV] END:\n");
    return 2;
  }
  // The linearization reads the markers by index; the count of the
  // section's intervals replaces the count of markers afterwards.
  const int done = CsF2ISetup();
  Cnl.Mks_UPts = (ULONG)(fin - init);
  FreeMarkers();
  if (!done) return Fail2(L"Warning", L"PHASE [IV]\n\nLINEARIZATION ROUTINE FAILED\n\nABORTING");
  return 1;
}

// Straight line through the per-point frequencies: slope and intercept.
int FrequencySlope(double *slope, double *intercept) {
  CalArray<double> y, x;
  ULONG n = 0;
  if (!ManBinFileRead(Frq_TFlnm, nullptr, nullptr, y.Addr(), ARRAY_FILE_FLOAT, 0, 0, &n, TRUE) || !x.Alloc(n))
    return Fail2(L"Error", L"THzLinearization()/itn_dpt/frq_dpt - CORE ALLOCATION ERROR");
  for (ULONG k = 0; k < n; k++) x[k] = (double)k;
  *slope = (ThzState.End_Frq - ThzState.Beg_Frq) / (double)n;
  *intercept = y[n / 2] - *slope * (double)(n / 2);
  if (!LsfLineFit((LONG)n, x.Get(), y.Get(), TRUE, TRUE, slope, intercept, Cnl.N_LsfRejLv))
    return Fail2(L"Warning", L"PHASE [IV]\n\nLSF ROUTINE FAILED FOR SLOPE DETERMINATION");
  return 1;
}

// Points to add in front when the wavemeter places the section; D the target
// span. 0 after a failure or refusal.
int WavemeterPlacement(short proc_set, const TCHAR *out, long long L, double *D, long long *A) {
  CalTrace(CAL_AREA_THZ, L"WAVEMETER FILE USED FOR PLACEMENT\n");
  const double tb = Aom.THz_BegFrq, te = Aom.THz_EndFrq, ab = ThzState.Beg_Frq, ae = ThzState.End_Frq;
  if (ae == ab) return Fail2(L"Warning", L"PHASE [IV]\n\nFRQ INTERVAL IS ZERO IN [%ls]\n\nABORTING", out);
  const bool beyond = te > tb ? (ab < tb || ae > te) : (ab > tb || ae < te);
  if (beyond && ShellMessage(L"Question",
                             L"PHASE [IV]\n\nFRQ RANGE TOO SMALL FOR [%ls]\n\nTARGET=[%lf] TO [%lf]\nACTUAL=[%lf] TO "
                             L"[%lf]\n\nCONTINUE [YES] | ABORT [NO]?",
                             out, tb, te, ab, ae) != IDYES) {
    Msg_ID = 2;
    return 0;
  }
  double slope, intercept;
  if (!FrequencySlope(&slope, &intercept)) return 0;
  const LONG pts = Dsp.Pts_FSR;
  const double d = intercept / slope / pts + 0.5;
  *A = (long long)(slope > 0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5)) * pts;
  if (*A < 0) *A = 0;
  Cnv.AvePts_LAry[proc_set] = (LONG)*A;
  *D = std::fabs(te - tb);
  const long long T = (long long)(std::fabs(*D / ThzState.fsr) + 0.5) * pts;
  if (*A >= T - L) {
    const double k = Aom.THz_OutFrqStp / THZ_CM2MHZ;
    Msg_ID = CalAskYesNoCancel(L"PHASE [IV]\n\nSET [%lu] FILE SHIFT=[%lf] + SZ[%lf] >= OUTPUT SZ=[%lf]\n\nINTV FRQ DIFF "
                               L"[%lf] & OPSEQ MIN VALUE [%lf]\n\nTARGET=[%lf] TO [%lf]\nACTUAL=[%lf] TO [%lf]\n\nUSE "
                               L"ANYWAY [YES] | SKIP SECTION [NO] | ABORT [CANCEL]?",
                               (unsigned long)ThzState.frqjmp_uset, *A * k, L * k, T * k, std::fabs(ae - ab),
                               std::fabs(Aom.THz_FrqRangeMin), tb, te, ab, ae);
    if (Msg_ID != IDYES) return 0;
  }
  CalTrace(CAL_AREA_THZ, L"IV-B - TARGET FRQ RANGE=%lf TO %lf\n       WAVEMETER FRQ RANGE=%lf TO %lf\n", tb, te, ab,
           ae);
  CalTrace(CAL_AREA_THZ,
           L"IV-B - BEG FRQ DIFF=%lf  SLP(REAL FRQ DIFF/FILE LEN)=%lf\n       FSR'S TO ADD = %lf  PTS ADDED TO "
           L"BEG=%ld\n",
           intercept, slope, d, (long)*A);
  return 1;
}

// Points to add in front when only the markers place the section.
int MarkerPlacement(short proc_set, const TCHAR *out, double *D, long long *A) {
  CalTrace(CAL_AREA_THZ, L"MARKER FILE ONLY\n");
  const double scale = DisplayInMHz() ? THZ_CM2MHZ : 1.0;
  ThzState.Beg_Frq = Aom.THz_BegFrq * scale;
  ThzState.End_Frq = Aom.THz_EndFrq * scale;
  const double d1 = std::fabs((double)Cnl.Mks_UPts * Dsp.Fsr);
  *D = std::fabs(ThzState.End_Frq - ThzState.Beg_Frq);
  if (!(*D > d1)) {
    Msg_ID = 2;
    ShellMessage(L"Warning",
                 L"PHASE [IV]\n\nFRQ RANGE TOO SMALL FOR [%ls] - TARGET DIFF=[%lf]\nACTUAL DIFF[%lu]=[%lf]\n\nABORTING",
                 out, *D, (unsigned long)Cnl.Mks_UPts, d1);
    return 0;
  }
  *A = (long long)std::trunc(((*D - d1) / ThzState.fsr + 0.5) / 2.0) * Dsp.Pts_FSR;
  Cnv.AvePts_LAry[proc_set] = (LONG)*A;
  CalTrace(CAL_AREA_THZ, L"IV-B - DIFF1=%lf DIFF2=%lf CNV.AVE_PTS=%ld\n", d1, *D, (long)*A);
  return 1;
}

// Brings the section output to the length of its frequency span: A zero
// points in front (its place on the frequency axis), then zeros added at or
// points removed from the end until it holds T points.
int LengthAdjust(short proc_set, TCHAR *out) {
  CalTrace(CAL_AREA_THZ, L"IV-B - FILE LENGTH ADJUSTMENT - MARKED INTERVAL=%lu-%lu\n",
           (unsigned long)Aom.THz_MkLimLo_ULVal, (unsigned long)Aom.THz_MkLimHi_ULVal);
  const TCHAR *in = ThzRoleFile(proc_set, 0);
  if (!PlatformFileExists(in)) return Fail2(L"Warning", L"PHASE [IV]\n\nINPUT FILE [%ls] NOT FOUND\n\nABORTING", in);
  if (!(ThzState.fsr > 0.0) || Dsp.Pts_FSR <= 0) {
    Msg_ID = 2;
    ShellMessage(L"Warning", L"PHASE [IV]\n\nFREE SPECTRAL RANGE [%lf] AND POINTS PER FSR [%ld] MUST BE POSITIVE\n\n"
                             L"ABORTING",
                 ThzState.fsr, (long)Dsp.Pts_FSR);
    return 0;
  }
  // The section output's own length: the route has already written it, and
  // its length, not the input's, is what the zeros must bring to the target.
  const long long L = (long long)CalFilePoints(out);
  double D = 0.0;
  long long A = 0;
  int r = Aom.WaveMeter_Stat == 1 ? WavemeterPlacement(proc_set, out, L, &D, &A) : MarkerPlacement(proc_set, out, &D, &A);
  if (!r) return 0;
  const long long T = (long long)(std::fabs(D / ThzState.fsr) + 0.5) * Dsp.Pts_FSR;
  OSIFile(proc_set, -1, OSI_ADDSECT, out, out, 1, TRUE, FALSE);
  const long long E = T - (A + L);
  Cnv.AvePts_LAry[proc_set] = (LONG)E;
  if (Debug.Local == CAL_AREA_THZ) {
    TCHAR text[600];
    if (E >= 0)
      TStrPrintf(text, 600, L"PHASE [IV]\n\nADDING/ADDING [%ld]/[%ld] TO BEG/END OF LINEARIZED FILE [%ls]", (long)A,
                 (long)E, out);
    else
      TStrPrintf(text, 600, L"PHASE [IV]\n\nADDING/DELETING [%ld]/[%ld] TO/FROM BEG/END OF LINEARIZED FILE [%ls]",
                 (long)A, (long)E, out);
    ShellMessage(L"Info", L"%ls", text);
    CalTrace(CAL_AREA_THZ, L"%ls\n", text);
  }
  if (E >= 0) {
    OSIFile(proc_set, -1, OSI_ADDSECT, out, out, 2, TRUE, FALSE);
  } else {
    Cnv.AvePts_LAry[proc_set] = (LONG)-E;
    OSIFile(proc_set, -1, OSI_REMOVE_END, out, out, 0, TRUE, FALSE);
  }
  CalTrace(CAL_AREA_THZ, L"IV-B - FSR=%lf PTS_FSR=%ld\n", ThzState.fsr, (long)Dsp.Pts_FSR);
  CalTrace(CAL_AREA_THZ, L"IV-B - FILE_LEN=%ld   THZEND_FRQ=%lf END_FRQ=%lf   CNV.AVE_PTS=%ld\n", (long)L,
           Aom.THz_EndFrq, ThzState.End_Frq, (long)Cnv.AvePts_LAry[proc_set]);
  CalMsg(L"PHASE [ IV] END:\n");
  return 1;
}

} // namespace

int ThzPhase4(short proc_set, BOOL prompt_stat) {
  CalTrace(CAL_AREA_THZ, L"\nPHASE IV BEG\n\n");
  CalTrace(CAL_AREA_THZ, L"IV-A - LINEARIZING DATA ACROSS INTV - INPUT FILE RANGE=%lu-%lu\n",
           (unsigned long)Aom.THz_MkLimLo_ULVal, (unsigned long)Aom.THz_MkLimHi_ULVal);
  CalMsg(L"PHASE [ IV] BEG:\n");
  TCHAR *out = ThzRoleFile(proc_set, 4);
  TCHAR suffix[16];
  TStrPrintf(suffix, 16, L"l%03u", (unsigned)ThzState.frqjmp_uset);
  if (!CalNameJoin(out, out, suffix, L"PHASE [IV]")) {
    Msg_ID = 2;
    return 0;
  }
  ThzState.fsr = std::fabs(Dsp.Fsr);
  if (Aom.MarkerLock_Stat == 0 && Aom.WaveMeter_Stat == 1) {
    if (!ThzPhase1(proc_set, prompt_stat)) return 0;
    LimitsFromMarks();
    if (!ThzPhase2(proc_set, prompt_stat)) return 0;
    CalMsg(L"PHASE [ IV] END:\n");
    return 2;
  }
  if (Aom.Marker_Stat == 1) {
    if (Aom.WaveMeter_Stat == 1) {
      if (DisplayInMHz()) ThzState.fsr = std::fabs(Dsp.Fsr / THZ_CM2MHZ);
      if (!ThzPhase1(proc_set, prompt_stat)) return 0;
      LimitsFromMarks();
    }
    if (Aom.MarkerLock_Stat == 1 && Aom.RmpCal_Stat == 1) {
      if (!AomCalibrate(proc_set, (LONG)Aom.THz_MkLimLo_ULVal, (LONG)Aom.THz_MkLimHi_ULVal, TRUE, FALSE, FALSE, TRUE))
        return Fail2(L"Warning", L"PHASE [IV]\n\nAOM CALIBRATION ROUTINE FAILED\n\nABORTING");
    } else {
      int r = MarkerRoute(proc_set, prompt_stat, out);
      if (r != 1) return r;
    }
  }
  return LengthAdjust(proc_set, out);
}

int ThzPhase5(short, BOOL) {
  CalTrace(CAL_AREA_THZ, L"\nPHASE V BEG\n\nV-A - FIX MARKER FILE");
  CalMsg(L"PHASE V BEG:\n");
  // Without the wavemeter no per-point frequency file belongs to the
  // section: the markers stay as they are.
  if (PlatformFileExists(Cnl.C_PosFlnm) && Aom.WaveMeter_Stat == 1) {
    CalTrace(CAL_AREA_THZ, L"V-C - LINEARLY INTP WAVEMETER FRQ VS POINT\n");
    CalArray<double> f, x, f2;
    ULONG n = 0;
    if (!ManBinFileRead(Frq_TFlnm, nullptr, nullptr, f.Addr(), ARRAY_FILE_FLOAT, 0, 0, &n, TRUE)) {
      Msg_ID = 2;
      return 0;
    }
    Aom.THz_In_USz = n;
    if (!x.Alloc(n) || !f2.Alloc(n))
      return Fail2(L"Error", L"THzLinearization()/frq_fpt/pt_dpt/pt2frq_dpt - CORE ALLOCATION ERROR");
    for (ULONG k = 0; k < n; k++) x[k] = (double)k;
    if (DSpline(x.Get() - 1, f.Get() - 1, (LONG)n, 1e30, 1e30, f2.Get() - 1, FALSE) != 1)
      return Fail2(L"Warning", L"PHASE [V]\n\nSPLINE ERROR\n\nPROGRAM BUG");
    CalTrace(CAL_AREA_THZ, L"V-C - CORRECT MARKER FILE - FRQ_? LEN=%ld\n", (long)n);
    const ULONG lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
    const double cut = std::fabs(Aom.FSR_Scalar * ThzState.fsr);
    bool first = true;
    double f1 = 0.0;
    for (ULONG k = 0; Cnl.Mks_Pos != nullptr && k < Cnl.Mks_UPts; k++) {
      const ULONG p = (ULONG)Cnl.Mks_Pos[k];
      if (p < lo || p > hi) continue;
      double fv = 0.0;
      DSplint(x.Get() - 1, f.Get() - 1, f2.Get() - 1, n, (double)(p - lo), &fv);
      if (!first) {
        CalTrace(CAL_AREA_THZ, L"V-C - VALID JMP PTS - MK=%ld MARK_ARY=%ld FRQ2=%lf F2-F1=%lf < FSR*FSR_SCALAR=%lf\n",
                 (long)k, (long)p, fv, std::fabs(fv - f1), cut);
        if (std::fabs(fv - f1) < cut) {
          TCHAR line[40];
          TStrPrintf(line, 40, L"%ld\n", (long)Cnl.Mks_Pos[k - 1]);
          if (!ManMarkerAddDelete(Cnl.C_PosFlnm, line, 1)) {
            ShellMessage(L"Warning", L"PHASE [V]\n\nUNABLE TO CORRECT JUMP POINT FLNM [%ls]", Cnl.C_PosFlnm);
            break;
          }
          CalTrace(CAL_AREA_THZ, L"V-C - JUMP PT DELETED\n");
        }
      }
      first = false;
      f1 = fv;
    }
  }
  CalTrace(CAL_AREA_THZ, L"\nPHASE V END\n\n");
  return 1;
}
