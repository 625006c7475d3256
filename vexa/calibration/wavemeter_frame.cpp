// The frame of the wavemeter linearization: the entry point that runs one
// phase per call, the state kept between calls, and phase 0 (begin and end
// frequency from the wavemeter file's line marks).
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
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
  return ManAsciiFileRead(Aom.WaveMeter_TFlnm, 1, nullptr, nullptr, readings, count, msg_stat);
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

int ThzPhase0(short, BOOL prompt_stat) {
  CalMsg(L"PHASE [  0] BEG:\n");
  CalTrace(CAL_AREA_THZ, L"\nPHASE 0 BEG\n\n");
  FILE *fp = _wfopen(Aom.WaveMeter_TFlnm, L"r");
  if (fp == nullptr) {
    if (prompt_stat)
      ShellMessage(L"Warning", L"PHASE [0]\n\nFAILED TO OPEN ASCII WAVEMETER FRQ FILE [%ls] FOR READING",
                   Aom.WaveMeter_TFlnm);
    return 0;
  }
  TCHAR line[255], last[255] = L"";
  LONG c = 0;
  while (PlatformReadLine(fp, line, 255) >= 0) {
    if (c == Aom.THz_LowerMk) swscanf(line, L"%lf", &Aom.THz_BegFrq);
    if (c == Aom.THz_UpperMk) swscanf(line, L"%lf", &Aom.THz_EndFrq);
    wcscpy(last, line);
    c++;
  }
  fclose(fp);
  if (Aom.THz_UpperMk == 0) {
    if (c > 0) swscanf(last, L"%lf", &Aom.THz_EndFrq);
    Aom.THz_UpperMk = c;
  }
  Aom.THz_FrqTotPts = Aom.THz_UpperMk - Aom.THz_LowerMk;
  if (Aom.THz_FrqTotPts == 0) {
    ShellMessage(L"Warning", L"PHASE [0]\n\nTOTAL NUMBER OF INTERVALS IS ZERO\n\nCHECK LIMITS");
    return 0;
  }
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
