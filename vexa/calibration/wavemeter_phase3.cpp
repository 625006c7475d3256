// Phase III of the wavemeter linearization: the repeated sections of a scan,
// listed by their boundaries in the repeated-section file, each linearized by
// phase IV into an output of its own (the output name followed by "l000",
// "l001", ...). Before the sections the make of the wavemeter is found from
// its first reading and the wavemeter file may be repaired section by
// section; the repaired copy (name followed by "F") is used only when every
// section was repaired.
#include <cmath>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/calibration/wavemeter_phases.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"

namespace {

// Precision test of the first reading: non-zero when the reading lies 1e-6
// or more from a multiple of 0.01 (a high-finesse wavemeter), also when its
// hundredfold does not fit a 32-bit integer.
long PrecisionTest(double f) {
  const double h = f * 100.0;
  if (!(std::fabs(h + 0.5) < 2147483647.0)) return 1;
  const double p = std::trunc((h - (double)(LONG)(h + 0.5)) * 10000.0);
  return (long)p;
}

// The wavemeter kind; 0 after a failure or Cancel (Msg_ID 2).
int WavemeterKind() {
  const size_t len = wcslen(Aom.WaveMeter_TFlnm);
  if (len >= 5 && wcscmp(Aom.WaveMeter_TFlnm + len - 5, L"F.dat") == 0) {
    wcscpy(Aom.WaveMeter_TFlnm + len - 5, L".dat");
    ShellMessage(L"Warning",
                 L"PHASE [III]\n\nCHANGED ASCII WAVEMETER FILE NAME TO [%ls]\n\nFILE [%ls] IS NOT LONGER USED\n\n"
                 L"CONTINUING",
                 Aom.WaveMeter_TFlnm, L"WaveFreq?F.dat");
  }
  CalArray<double> rd;
  ULONG n = 0;
  if (!ThzReadings(rd.Addr(), &n, FALSE) || n == 0) {
    ShellMessage(L"Warning", L"PHASE [III]\n\nFAILED TO OPEN|READ ASCII FILE [%ls] FOR READING", Aom.WaveMeter_TFlnm);
    Msg_ID = 2;
    return 0;
  }
  const long p = PrecisionTest(rd[0]);
  Aom.HiFin_Stat = p != 0;
  const TCHAR *make = Aom.HiFin_Stat ? L"HIGH FINESSE" : L"BURLEIGH";
  if (Aom.MarkerLock_Stat == 0 && Aom.HiFin_Stat == 1) {
    int a = CalAskYesNoCancel(L"PHASE [III]\n\nWAVEMETER DETERMINED=[%ls]\n\nONE-2-ONE ACQ [YES] | ASYCHRONOUS ACQ [NO] | "
                              L"ABORT [CANCEL]?",
                              make);
    if (a == IDCANCEL) {
      Msg_ID = 2;
      return 0;
    }
    Aom.Asychron_Stat = a == IDYES ? 0 : 1;
    Cnv.FFT_Win = std::fabs(Cnv.FFT_Win);
  }
  CalTrace(CAL_AREA_THZ, L"WAVEMETER=[%ls] FLNM=[%ls] PREC TEST=[%ld]\n", make, Aom.WaveMeter_TFlnm, p);
  CalMsg(L"   WAVEMETER   =[%ls]\n", make);
  return 1;
}

// Lists the positions in the trace and in the message window, in lines that
// fit their texts.
void ListPositions(const LONG *pos, ULONG n) {
  if (Debug.Local == CAL_AREA_THZ) {
    std::wstring t = L"III-B - LINEARIZING EACH INTERVAL - JUMP POINTS=[" + std::to_wstring(n) + L"] SECTIONS=[" +
                     std::to_wstring(n ? n - 1 : 0) + L"]  ";
    for (ULONG i = 0; i < n; i++) t += std::to_wstring(pos[i]) + L" ";
    t += L"\n";
    CalTraceCmd(CAL_AREA_THZ, L"MIBDF", L"%ls", t.c_str());
  }
  std::wstring line = L"   REPEAT SCAN SECTIONS   =[" + std::to_wstring(n ? n - 1 : 0) + L"]:  ";
  for (ULONG i = 0; i < n; i++) {
    std::wstring item = std::to_wstring(pos[i]) + L" - ";
    if (line.size() + item.size() > 480) {
      CalMsg(L"%ls\n", line.c_str());
      line = L"      ";
    }
    line += item;
  }
  CalMsg(L"%ls\n", line.c_str());
}

// Repairs the wavemeter file section by section; the repaired copy replaces
// the name only when every section was repaired.
void RepairSections(short proc_set, const LONG *pos, ULONG n) {
  const double jump = Aom.THz_OutFrqStp * Aom.FSR_Scalar;
  if (Aom.Asychron_Stat != 0 &&
      ShellMessage(L"Question", L"PHASE [III]\n\nFIX WAVEMETER FILE WITH JUMP DIFF=[%lf]: [YES] | [NO] ?", jump) != IDYES)
    return;
  CalMsg(L"   WAVEMETER JUMP DIFF   =[%lf]    OUTPUT RES   =[%lf]\n", jump, Aom.THz_OutFrqStp);
  Cnl.C_Jump_Diff = jump;
  ThzState.frqjmp_prompt = 0;
  BOOL ok = TRUE;
  for (ULONG s = 0; ok && s + 1 < n; s++) {
    ThzState.frqjmp_uset = s;
    Aom.THz_MkLimLo_ULVal = (ULONG)pos[s];
    Aom.THz_MkLimHi_ULVal = (ULONG)pos[s + 1];
    ok = JumpPointFind(proc_set, 6);
  }
  if (!ok) {
    CalMsg(L"   WAVEMETER REPAIR STOPPED - FILE [%ls] KEPT\n", Aom.WaveMeter_TFlnm);
    return;
  }
  CalNameJoin(Aom.WaveMeter_TFlnm, Aom.WaveMeter_TFlnm, L"F", L"PHASE [III]");
}

} // namespace

int ThzPhase3(short proc_set, BOOL prompt_stat) {
  CalTrace(CAL_AREA_THZ, L"\nPHASE III BEG\n\n");
  CalMsg(L"PHASE [III] BEG:\n");
  Msg_ID = 6;
  if (Aom.WaveMeter_Stat == 1 && !WavemeterKind()) return 0;
  CalArray<LONG> pos;
  ULONG n = 0;
  if (!ManAsciiFileRead(Aom.RepeatPos_TFlnm, 1, pos.Addr(), nullptr, nullptr, &n, TRUE) || n == 0) {
    ShellMessage(L"Warning", L"PHASE [III]\n\nFILE POSITIONS IN [%ls] OF REPEATED SECTIONS MUST BE DEFINED\n\nABORTING",
                 Aom.RepeatPos_TFlnm);
    return 0;
  }
  ThzState.frqjmp_utot = n;
  ListPositions(pos.Get(), n);
  if (Aom.FSR_Scalar == 0.0) Aom.FSR_Scalar = 1.0;
  RepairSections(proc_set, pos.Get(), n);

  TCHAR *out = ThzRoleFile(proc_set, 4);
  TCHAR out_name[CAL_FLNM];
  TStrCopy(out_name, CAL_FLNM, out);
  const TCHAR *in = ThzRoleFile(proc_set, 0);
  ThzState.frqjmp_prompt = 0;
  for (ULONG s = 0; s + 1 < n; s++) {
    ThzState.frqjmp_uset = s;
    Aom.THz_MkLimLo_ULVal = (ULONG)pos[s];
    Aom.THz_MkLimHi_ULVal = (ULONG)pos[s + 1];
    TStrPrintf(Frq_TFlnm, 200, L"FRQ_%lu_FRQ", (unsigned long)s);
    CalMsg(L"   [%lu] IN FLNM=[%ls] WAVEMETER FLNM=[%ls]\n   [%lu] SET RANGE   =[%8lu-%8lu]    INPUT SIZE   =[%8lu]\n",
           (unsigned long)s, in, Aom.WaveMeter_TFlnm, (unsigned long)s, (unsigned long)pos[s],
           (unsigned long)pos[s + 1], (unsigned long)CalFilePoints(in));
    if (Aom.THz_MkLimLo_ULVal < Aom.THz_MkLimHi_ULVal) {
      CalTrace(CAL_AREA_THZ, L"III-B - SET=[%lu] - INTERVAL LIMITS=[%lu-%lu]\n", (unsigned long)s, (unsigned long)s,
               (unsigned long)(s + 1));
      CalTrace(CAL_AREA_THZ, L"III-B - JUMP POINTS RANGE=[%lu][%lu] : [%ld][%ld]\n", (unsigned long)s,
               (unsigned long)(s + 1), (long)pos[s], (long)pos[s + 1]);
      if (!ThzPhase4(proc_set, prompt_stat)) {
        CalMsg(L"   PHASE IV ERROR:   SET   =[%3u-%3u]", (unsigned)s, (unsigned)(s + 1));
        TStrCopy(out, CAL_FLNM, out_name);
        if (Msg_ID == 2) return 0;
        // The section is dropped: the next one runs under its number.
        for (ULONG k = s; k + 1 < n; k++) pos[k] = pos[k + 1];
        if (s + 2 < n) {
          n--;
          s--;
        } else {
          n--;
        }
      }
    }
    TStrCopy(out, CAL_FLNM, out_name);
    if (Debug.Local != CAL_AREA_THZ) {
      _wremove(Frq_TFlnm);
      ThzState.frqjmp_prompt++;
    }
  }
  const ULONG sections = n > 0 ? n - 1 : 0;
  ThzState.frqjmp_uset = sections > 0 ? sections - 1 : 0;
  if (!prompt_stat || ShellMessage(L"Question",
                                   L"PHASE [III]\n\nREPEATED FILE SECTIONS PROCESSED [%lu]\n\nSUBSTITUTE INTO OUTPUT "
                                   L"FILENAMES: [YES] | [NO]?",
                                   (unsigned long)sections) == IDYES) {
    CalMsg(L"   REPEATED FILE SECTIONS PROCESSED   =[%3lu]", (unsigned long)sections);
    Sleep(ThzState.section_wait_ms);
    for (ULONG c = 0; c < sections && c < CNV_CHNS; c++) {
      TCHAR suffix[16];
      TStrPrintf(suffix, 16, L"l%03ld", (long)c);
      CalNameJoin(Cnv.Out_TFlnm[proc_set][c], out_name, suffix, L"PHASE [III]");
    }
  }
  CalTrace(CAL_AREA_THZ, L"\nPHASE III END\n\n");
  CalMsg(L"PHASE [III] END:\n");
  return 1;
}
