// HITRAN units and the pressure scan.
#include "vexa/simulation/ht_units.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/synthesis.h"

namespace {

// Both the prompt and the failure messages name this file, so the user is told the same name that
// is written.
const TCHAR *const kScanFlnm = L"HITRAN_AvsP.txt";

// An exact, case-sensitive match of the display's absorption-unit text, so "MHz" and "CM-1" must
// be spelled exactly this way.
bool DisplayIs(const TCHAR *unit) { return wcscmp(Dsp.Abs_Units_TStr, unit) == 0; }

// Multiplies the set's frequency-like values by factor.
void Convert(short s, double factor) {
  // The flag flips in either direction; the caller picks factor from the state before the flip, so
  // the flag always names the unit the values are now held in.
  Sim.HT_MHz_Stat[s] = !Sim.HT_MHz_Stat[s];
  Sim.HT_HiFrqCut[s] *= factor;
  // Widths and shifts are float arrays and are scaled by the float factor; centres and level
  // energies are double.
  const float ff = (float)factor;
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) {
    if (Sim.FI_Sim_Erg[s]) Sim.FI_Sim_Erg[s][i] *= factor;
    if (Sim.HT_Air_Gamma[s]) Sim.HT_Air_Gamma[s][i] *= ff;
    if (Sim.HT_Self_Gamma[s]) Sim.HT_Self_Gamma[s][i] *= ff;
    if (Sim.HT_Air_Delta[s]) Sim.HT_Air_Delta[s][i] *= ff;
  }
  // Only the level energies of state 0 are scaled, and only when that array exists.
  if (Sim.FI_HamErg_Vector[s][0])
    for (LONG i = 0; i < Sim.FI_Erg_Sz[s]; i++) Sim.FI_HamErg_Vector[s][0][i] *= factor;
}

void UnitsOfSet(short s, BOOL cm_stat) {
  if (!Sim.HT_Global_Stat[s]) return;
  BOOL to_other;
  // For writing, only a set held in MHz moves; the "NM" refusal below applies only to display
  // conversions.
  if (cm_stat) {
    to_other = Sim.HT_MHz_Stat[s];
  } else if (DisplayIs(L"NM")) {
    ShellStatus(3, L"[%ls] SIM [%ls] - [NM] UNITS NOT VALID FOR HITRAN", SimLbl(s), SimName(s));
    return;
  } else {
    // Example: a set held in cm-1 with the display in "MHz" gives to_other TRUE and is scaled by
    // HT_MHZ_PER_CM.
    to_other = Sim.HT_MHz_Stat[s] ? !DisplayIs(L"MHz") : !DisplayIs(L"CM-1");
  }
  if (to_other) Convert(s, Sim.HT_MHz_Stat[s] ? HT_CM_PER_MHZ : HT_MHZ_PER_CM);
}

}  // namespace

void SimHTUnitsChange(short set_beg, BOOL cm_stat) {
  // Any other value outside 0..SIM_SETS-1 does nothing.
  if (set_beg == -1) {
    for (short s = 0; s < SIM_SETS; s++) UnitsOfSet(s, cm_stat);
  } else if (set_beg >= 0 && set_beg < SIM_SETS) {
    UnitsOfSet(set_beg, cm_stat);
  }
}

BOOL SimHTScanProc(short sim_set) {
  const short s = sim_set;
  if (s < 0 || s >= SIM_SETS) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimHitranScanProc()", 0);
  BOOL ok = TRUE;
  float *pres = nullptr;
  // Each failure breaks to the single exit, which frees pres and closes the trace.
  do {
    // Declining leaves ok TRUE, so the caller sees success.
    if (ShellMessage(L"Question",
                     L"ABSORPTION COEFFICIENT VS FILE PRESSURE AT CURSOR POSITON TO ASCII FLNM=[%ls] [YES] | ABORT [NO]?",
                     kScanFlnm) != IDYES)
      break;
    // From here, every break reports failure.
    ok = FALSE;
    const LONG sz = Win.X_Data_Sz;
    if (Win.X_Cursor < 0 || Win.X_Cursor >= sz) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nCURSOR OUTSIDE THE DATA WINDOW\n\nABORTING", SimLbl(s), SimName(s));
      break;
    }
    TCHAR flnm[200] = L"";
    if (FilePickerLink.DspFileWin95 == nullptr || !FilePickerLink.DspFileWin95(0, flnm, Win.Parent_Hwnd)) break;
    ULONG n = 0;
    if (!ManBinFileRead(flnm, nullptr, &pres, nullptr, 1, 0, 0, &n, TRUE)) break;
    ShellStatus(1, L"PRESSURE FLNM=[%ls] PTS=[%lu]", flnm, (unsigned long)n);
    // The scan table replaces an older one only when whole.
    PlatformReplaceFile out;
    FILE *fp = out.Open(kScanFlnm, L"__vxscan", L"w") ? out.Fp() : nullptr;
    if (fp == nullptr) {
      ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nFAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nABORTING",
                   kScanFlnm);
      break;
    }
    // The self pressure is overwritten at each step; the scan flag makes SimHTSynthFinish capture
    // the value at the cursor.
    const double self_save = Sim.HT_Self_Pres[s];
    HTAbsCoeffScan_Stat[s] = TRUE;
    std::vector<float> buf((size_t)sz);
    BOOL written = TRUE, drawn = TRUE;
    for (ULONG k = 0; k < n && written && drawn; k++) {
      // Pressures in Torr become atmospheres, and negatives are clamped to 0.
      double p = pres[k] / HT_TORR_PER_ATM;
      Sim.HT_Self_Pres[s] = p < 0.0 ? 0.0 : p;
      SIMSYNTHCALL call{};
      call.sim_set = s;
      call.win_view = Win.X_View;
      call.init_xdsp = Win.X_Data_Init;
      call.x_data_sz = sz;
      call.sine_stat = TRUE;
      call.target = SIM_TARGET_MAIN;
      call.buf = buf.data();
      // Resetting means a step whose probe is not taken writes 0, not the previous step's value.
      HTCoeffScan_DVal = 0.0;
      drawn = SimFISynthesize(&call);  // a failure has shown its message
      if (!drawn) break;
      // The clamped pressure is written back in Torr, so an input of -5 Torr is written as 0.
      const double torr = Sim.HT_Self_Pres[s] * HT_TORR_PER_ATM;
      written = FilePrintf(fp, "%-20.6le %-.6le\n", torr, HTCoeffScan_DVal) > 0;
      ShellStatus(2, L"[%ld] P=[%le] A=[%le]", (long)k, torr, HTCoeffScan_DVal);
    }
    written = written && drawn && out.Commit();
    // Flag and pressure are restored before any error branch, so even a failed scan leaves the set
    // as it was.
    HTAbsCoeffScan_Stat[s] = FALSE;
    Sim.HT_Self_Pres[s] = self_save;
    // A failed synthesis has already shown its message, so no second one is given.
    if (!drawn) break;
    if (!written) {
      ShellMessage(L"Warning", L"SimHitranScanProc()\n\nFAILED TO WRITE ASCII FILE [%ls]\n\nABORTING", kScanFlnm);
      break;
    }
    ok = TRUE;
  } while (false);
  FFree1Dim(&pres);
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimHitranScanProc()", 1);
  return ok;
}
