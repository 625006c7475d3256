// The frame of the wavemeter linearization: the entry point that runs one
// phase per call, the state kept between calls, and phase 0 (begin and end
// frequency from the wavemeter file's line marks). Frequencies that are not
// finite numbers, and line marks outside the file, are refused with a
// message naming them; the members then keep their values.
#include <cmath>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"

THZSTATE ThzState = {0.0, 0.0, 0.0, 0, 0, 0, 1000};

TCHAR *ThzRoleFile(short proc_set, int role) {
  short c = Aom.Radio_Chn[role];
  if (c < 0 || c >= CNV_CHNS) c = 0;
  return Cnv.Out_TFlnm[proc_set][c];
}

BOOL ThzReadings(double **readings, ULONG *count, BOOL msg_stat) {
  *count = 0;
  if (!ManAsciiFileRead(Aom.WaveMeter_TFlnm, 1, nullptr, nullptr, readings, count, msg_stat)) return FALSE;
  // A reading that is no finite number ("nan", "inf") would spoil every
  // frequency the spline gives.
  for (ULONG k = 0; k < *count; k++) {
    if (std::isfinite((*readings)[k])) continue;
    if (msg_stat)
      ShellMessage(L"Warning", L"WAVEMETER FILE [%ls]\n\nREADING [%lu] (FREQUENCY, COLUMN 1) IS NOT A FINITE NUMBER\n\nABORTING",
                   Aom.WaveMeter_TFlnm, (unsigned long)k);
    DFree1Dim(readings);
    *count = 0;
    return FALSE;
  }
  return TRUE;
}

LONG ThzPointsPerReading(short proc_set) {
  if (Aom.Asychron_Stat == 1) return 1;
  if (Aom.THz_ItnTotPts > 0) return Aom.THz_ItnTotPts;
  CalArray<double> r;
  ULONG n = 0;
  if (!ThzReadings(r.Addr(), &n, FALSE) || n < 2) return 1;
  ULONG c = CalFilePoints(ThzRoleFile(proc_set, 0)) / (n - 1);
  return c > 0 ? (LONG)c : 1;
}

// The frequency at the start of a wavemeter line (the first field, as "%lf"
// reads it); FALSE when there is none or it is not finite.
static BOOL LineFrequency(const TCHAR *line, double *v) {
  TCHAR *end = nullptr;
  const double x = std::wcstod(line, &end);
  if (end == line || !std::isfinite(x)) return FALSE;
  *v = x;
  return TRUE;
}

int ThzPhase0(short, BOOL prompt_stat) {
  CalMsg(L"PHASE [  0] BEG:\n");
  CalTrace(CAL_AREA_THZ, L"\nPHASE 0 BEG\n\n");
  CalText wm;
  if (!wm.Open(Aom.WaveMeter_TFlnm)) {
    if (prompt_stat)
      ShellMessage(L"Warning", L"PHASE [0]\n\nFAILED TO OPEN ASCII WAVEMETER FRQ FILE [%ls] FOR READING",
                   Aom.WaveMeter_TFlnm);
    return 0;
  }
  TCHAR line[255], last[255] = L"", beg_line[255] = L"", end_line[255] = L"";
  LONG c = 0;
  while (wm.ReadLine(line, 255) >= 0) {
    if (c == Aom.THz_LowerMk) wcscpy(beg_line, line);
    if (c == Aom.THz_UpperMk) wcscpy(end_line, line);
    wcscpy(last, line);
    c++;
  }
  const TCHAR *name = Aom.WaveMeter_TFlnm;
  // The frequency range comes from what was read; a file changed or cut
  // meanwhile sets nothing.
  const std::wstring cause = wm.Input().Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"PHASE [0]\n\nWAVEMETER FILE [%ls] %ls\n\nABORTING", name, cause.c_str());
    return 0;
  }
  // Both line marks must lie in the file and their lines begin with a
  // finite frequency; the members change only when both do.
  const LONG upper = Aom.THz_UpperMk == 0 ? c : Aom.THz_UpperMk;
  if (Aom.THz_UpperMk == 0) wcscpy(end_line, last);
  double beg = 0.0, fin = 0.0;
  TCHAR fault[600] = L"";
  if (c == 0)
    TStrPrintf(fault, 600, L"WAVEMETER FILE [%ls] IS EMPTY", name);
  else if (Aom.THz_LowerMk < 0 || Aom.THz_LowerMk >= c)
    TStrPrintf(fault, 600, L"LOWER LINE MARK [%ld] LIES OUTSIDE THE [%ld] LINES OF WAVEMETER FILE [%ls]",
               (long)Aom.THz_LowerMk, (long)c, name);
  else if (Aom.THz_UpperMk < 0 || Aom.THz_UpperMk >= c)
    TStrPrintf(fault, 600, L"UPPER LINE MARK [%ld] LIES OUTSIDE THE [%ld] LINES OF WAVEMETER FILE [%ls]",
               (long)Aom.THz_UpperMk, (long)c, name);
  else if (!LineFrequency(beg_line, &beg))
    TStrPrintf(fault, 600, L"BEGIN FREQUENCY ON LINE [%ld] OF WAVEMETER FILE [%ls] IS NOT A FINITE NUMBER:\n[%.60ls]",
               (long)Aom.THz_LowerMk, name, beg_line);
  else if (!LineFrequency(end_line, &fin))
    TStrPrintf(fault, 600, L"END FREQUENCY ON LINE [%ld] OF WAVEMETER FILE [%ls] IS NOT A FINITE NUMBER:\n[%.60ls]",
               (long)(Aom.THz_UpperMk == 0 ? c - 1 : Aom.THz_UpperMk), name, end_line);
  if (fault[0] != 0) {
    ShellMessage(L"Warning", L"PHASE [0]\n\n%ls\n\nABORTING", fault);
    return 0;
  }
  if (upper - Aom.THz_LowerMk == 0) {
    ShellMessage(L"Warning", L"PHASE [0]\n\nTOTAL NUMBER OF INTERVALS IS ZERO\n\nCHECK LIMITS");
    return 0;
  }
  Aom.THz_BegFrq = beg;
  Aom.THz_EndFrq = fin;
  Aom.THz_UpperMk = upper;
  Aom.THz_FrqTotPts = upper - Aom.THz_LowerMk;
  CalTrace(CAL_AREA_THZ, L"\nPHASE 0 END\n\n");
  CalMsg(L"PHASE [  0] END:\n");
  return 1;
}

BOOL THzLinearization(short proc_set, short phase, BOOL prompt_stat) {
  if (Debug.Func_Stat == 1) DebugMsgBox(L"BF", 0, L"THzLinearization()");
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  int (*const run[6])(short, BOOL) = {ThzPhase0, ThzPhase1, ThzPhase2, ThzPhase3, ThzPhase4, ThzPhase5};
  int r = 1;
  if (phase >= 0 && phase <= 5) r = run[phase](proc_set, prompt_stat);
  if (r == 1 && Debug.Func_Stat == 1) DebugMsgBox(L"EF", 0, L"THzLinearization()");
  return r != 0;
}
