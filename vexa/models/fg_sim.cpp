// The exciton spectrum in memory as a simulation set: absorption out of the
// ground level or emission out of chosen levels, sorted, written as the
// set's simulation file and shown.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_engine_impl.h"
#include "vexa/models/fg_model.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/ht_records.h"

namespace {

// The set of the previous conversion (set A at start).
short old_set = 0;

// Sizes every line array of the set for `lines` lines (the set's old
// arrays are released first so that no array keeps another length).
BOOL SizeLines(short s, LONG lines) {
  // FALSE here and TRUE in the failure path below are the two release modes of SimFIFreeVXS; this
  // first call must run before FI_Lines is overwritten.
  SimFIFreeVXS(s, &Sim, FALSE);
  Sim.FI_Lines[s] = lines;
  // A zero line count still gets one slot in every array, so the allocations never ask for length
  // zero, while FI_Lines keeps the true count.
  LONG n = lines > 0 ? lines : 1;
  // The && chain stops at the first failed allocation; per line there are 6 Jkk labels, 2 FM
  // labels and a 2-row area/peak column.
  BOOL ok = DReAlloc1Dim(&Sim.FI_Sim_Erg[s], n) > 0 && DReAlloc1Dim(&Sim.FI_Exp_Erg[s], n) > 0 &&
            FReAlloc1Dim(&Sim.FI_Exp_Unc[s], n) > 0 && FReAlloc1Dim(&Sim.FI_Sim_Itn[s], n) > 0 &&
            FReAlloc2Dim(&Sim.FI_AreaPeak_FAry[s], 0, 2, n) > 0 && CReAlloc1Dim(&Sim.FI_BT_Lbl[s], n) > 0 &&
            SReAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n) > 0 && FReAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * n) > 0;
  // The per-line Gaussian and Lorentzian widths exist only when the set uses individual widths.
  if (ok && Sim.FI_LS_IdvWidth_Stat[s] == 1)
    ok = FReAlloc1Dim(&Sim.FI_Gau_FWHM[s], n) > 0 && FReAlloc1Dim(&Sim.FI_Lor_FWHM[s], n) > 0;
  // Five standard deviations and five variation flags per line, only for sets with nonlinear
  // line-shape fitting.
  if (ok && Sim.FI_LS_NLLsf_Stat[s] == 1)
    ok = FReAlloc1Dim(&Sim.FI_LS_StdDev[s], 5 * n) > 0 && BReAlloc1Dim(&Sim.FI_LS_VarStat[s], 5 * n) > 0;
  // After any failed allocation the set's arrays are released, so the set does not keep a mix of
  // new and old lengths.
  if (!ok) {
    SimFIFreeVXS(s, &Sim, TRUE);
    ShellMessage(L"Error", L"FgSimUpdate()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_BT_Lbl/FI_Jkk_Lbl/FI_FM_Lbl\n\n"
                           L"CORE ALLOCATION ERROR");
  }
  return ok;
}

// Writes line k of set s with no bounds check: callers keep k below the count given to SizeLines.
// The experimental energy and uncertainty are cleared, the first two Jkk labels carry qp and qm,
// and the other four labels and both FM labels are set to 1.
void PutLine(short s, LONG k, double pos, double itn, char band, short qp, short qm) {
  Sim.FI_Sim_Erg[s][k] = pos;
  SimSetLineItn(s, k, itn);
  Sim.FI_Exp_Erg[s][k] = 0.0;
  Sim.FI_Exp_Unc[s][k] = 0.0f;
  Sim.FI_BT_Lbl[s][k] = band;
  short *j = Sim.FI_Jkk_Lbl[s] + 6 * k;
  j[0] = qp, j[1] = qm, j[2] = j[3] = j[4] = j[5] = 1;
  Sim.FI_FM_Lbl[s][2 * k] = Sim.FI_FM_Lbl[s][2 * k + 1] = 1.0f;
}

}  // namespace

// Builds set s from the exciton matrix and returns FALSE when the user refuses, the matrix cannot
// be read, an emitting level is out of range or allocation, sorting or sizing fails.
BOOL FgSimUpdate(short s) {
  FgTrace(&Fg, "FgSimUpdate", FALSE);
  // Mat_Stat 0 means no matrix is in memory. FgReadMatrix runs only after a YES, because || stops
  // at the first true test.
  if (Fg.Mat_Stat == 0) {
    if (!PlatformFileExists(Fg.Mat_Path)) {
      ShellMessage(L"Warning", L"FG MATRIX [%ls] NOT FOUND\n\nCHECK PATH | RUN CALC FIRST", Fg.Mat_Path);
      return FALSE;
    }
    if (ShellMessage(L"Question", L"FG MATRIX [%ls] EXISTS BUT NOT READ\n\nREAD MATRIX [YES] | ABORT [NO]?",
                     Fg.Mat_Path) != IDYES ||
        !FgReadMatrix())
      return FALSE;
  }
  // Questions: modified assignments of an existing set always; otherwise
  // once per change of set.
  TCHAR vxs[210];
  // The simulation file is the set's display file name with .VXS appended.
  TStrPrintf(vxs, 210, L"%ls.VXS", Sim.Dsp_TFlnm[s]);
  BOOL exists = PlatformFileExists(vxs);
  BOOL ask_set = s != old_set;
  // old_set changes even if the user then refuses. A second call for set 2 with no modified
  // assignments therefore skips every question and goes straight to YES.
  old_set = s;
  int answer = IDYES;
  if (exists && Sim.FI_AsnMod_Stat[s] == 1)
    answer = ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM EXISTS & HAS MODIFIED JKK ASN\n\nOVERWRITE SIM [YES] | ABORT [NO]?",
                          SimLbl(s), SimName(s));
  else if (ask_set && exists)
    answer = ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM EXISTS\n\nOVERWRITE SIM [YES] | ABORT [NO]?", SimLbl(s),
                          SimName(s));
  else if (ask_set)
    answer = ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nCREATE SIM [YES] | ABORT [NO]?", SimLbl(s), SimName(s));
  if (answer != IDYES) return FALSE;

  // n is the total basis size passed to the engine, NN the number of levels, and H half of them.
  LONG n = Fg.HO_TotBssz, NN = Fg.FG_Bssz, H = NN / 2;
  BOOL absorb = Fg.AESel_Stat[s] == 1;
  BOOL s1 = Fg.SmpSel_Stat[s][0] != 0, s2 = Fg.SmpSel_Stat[s][1] != 0;
  // Absorption needs at most one line per level and kind. Emission gives H lines for each chosen
  // side and polarization: with NN=40 and both sides and both polarizations, L = 20·2·2 = 80.
  LONG L = absorb ? NN : H;
  if (!absorb) {
    // With no polarization chosen, the first one is switched on for this set and as the default.
    if (!Fg.PmpSel_Stat[s][0] && !Fg.PmpSel_Stat[s][1]) Fg.PmpSel_Stat[s][0] = Fg.PmpSel_StatD[0] = 1;
    if (s1 && s2) L *= 2;
    if (Fg.PmpSel_Stat[s][0] && Fg.PmpSel_Stat[s][1]) L *= 2;
    // Emitting levels: -1 is the lowest level of its kind; others must be
    // levels of the matrix.
    if (Fg.Smp1st_Ele[0] == -1) Fg.Smp1st_Ele[0] = Fg.Sm1st_Ele;
    if (Fg.Smp1st_Ele[1] == -1) Fg.Smp1st_Ele[1] = Fg.Sp1st_Ele;
    // Only the sides that are selected are checked.
    for (int k = 0; k < 2; k++)
      if ((k == 0 ? s1 : s2) && (Fg.Smp1st_Ele[k] < 0 || Fg.Smp1st_Ele[k] >= NN)) {
        ShellMessage(L"Warning", L"FG EMISSION LEVEL [%ld] IS NOT A LEVEL OF THE MATRIX (0 TO %ld)\n\nABORTING",
                     (long)Fg.Smp1st_Ele[k], (long)NN - 1);
        return FALSE;
      }
  }
  // L is 0 when there are no levels, or in emission when NN is below 2 (H = NN/2 = 0).
  if (L == 0) {
    SimFIFreeVXS(s, &Sim, TRUE);
    ShellMessage(L"Warning", L"FG SIM HAS NO LINES\n\nABORTING");
    return FALSE;
  }
  if (!SizeLines(s, L)) return FALSE;
  wcscpy(Sim.SimType_TStr[s], L"NEMBO");
  Sim.TDM_Global_Stat[s] = 1;
  Sim.FI_Imag_Stat[s] = Sim.FI_Amp_Stat[s] = Sim.Dvs_Stat[s] = 0;
  Sim.FI_FM_Stat[s] = 1;
  // w scales level energy differences into line positions. A level 0.5 above level 0 with w=2 lies
  // at 1.0.
  double w = Fg.Qp_Prm[0][0];
  LONG k = 0;
  if (absorb) {
    ShellStatus(0, L"FG ABS SPECTRUM OF GND(0,0,etc) LEVEL");
    double sum_m, sum_p;
    FgAbsorptionItn(&Fg, Fg.Matrix, n, 0, 0, &sum_m, &sum_p);
    LONG km = 0, kp = 0;
    for (LONG i = 0; i < NN; i++) {
      double pos = (Fg.Erg[i] - Fg.Erg[0]) * w;
      // km counts every minus-kind level even when side 1 is off, so Abs_Itn[0] stays indexed by
      // kind, not by i. A level with both norms above 0.5 gives one line of each kind.
      if (Fg.PSIm_Nrm[i] > 0.5) {
        if (s1 && k < L) PutLine(s, k++, pos, Fg.Abs_Itn[0][km], 'A', 1, 1);
        km++;
      }
      if (Fg.PSIp_Nrm[i] > 0.5) {
        if (s2 && k < L) PutLine(s, k++, pos, Fg.Abs_Itn[1][kp], 'A', 1, 1);
        kp++;
      }
    }
  } else {
    // idx is reused for each side and polarization and is reset by iota before every sort.
    std::vector<LONG> idx((size_t)H);
    for (int side = 0; side < 2; side++) {
      if (!(side == 0 ? s1 : s2)) continue;
      // The emission arrays are filled for this side's emitting level and are read for both
      // polarizations.
      FgEmissionItn(&Fg, Fg.Matrix, n, Fg.Smp1st_Ele[side]);
      for (int pol = 0; pol < 2; pol++) {
        if (!Fg.PmpSel_Stat[s][pol]) continue;
        const double *erg = pol == 0 ? Fg.EmsM_Erg : Fg.EmsP_Erg, *itn = pol == 0 ? Fg.EmsM_Itn : Fg.EmsP_Itn;
        LONG **qp = pol == 0 ? Fg.EmsM_Qp : Fg.EmsP_Qp, **qm = pol == 0 ? Fg.EmsM_Qm : Fg.EmsP_Qm;
        char band = side == 0 ? (pol == 0 ? 'w' : 'x') : (pol == 0 ? 'y' : 'z');
        std::iota(idx.begin(), idx.end(), 0);
        // The sort is stable, so lines of equal energy keep the order of their index.
        std::stable_sort(idx.begin(), idx.end(), [&](LONG a, LONG b) { return erg[a] < erg[b]; });
        for (LONG j : idx) {
          // Quantum labels come from row 0 of the label arrays, and only when vibrations are
          // active.
          short p = Fg.Vib_Act > 0 ? (short)qp[0][j] : 0, m = Fg.Vib_Act > 0 ? (short)qm[0][j] : 0;
          // Emission energies are stored as negative positions.
          if (k < L) PutLine(s, k++, -erg[j], itn[j], band, p, m);
        }
      }
    }
  }
  // In absorption k can stay below L, for example when a level is of neither kind or a side is
  // off.
  Sim.FI_Lines[s] = k;
  if (!SimFISort(s, &Sim)) {
    SimFIFreeVXS(s, &Sim, TRUE);
    return FALSE;
  }
  // A failed write only warns: the set stays in memory and is still shown.
  if (!SimFIWriteVXS(s, &Sim))
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO UPDATE VXS FILE", SimLbl(s), SimName(s));
  Sim.Dsp_Stat[s] = 1;
  FgTrace(&Fg, "FgSimUpdate", TRUE);
  return TRUE;
}
