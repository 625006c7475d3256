// The Voigt fit workers: the single fit of the marked interval, and the
// sequence fit that moves a window of Lsf.Seq_Sz points through the data file
// and fits each window in turn, storing its results as series, with the
// baseline file at the end.
//
// Every way out of a worker clears the run flags (Lsf.Run_Stat of the set,
// Lsf.ProcRun_Stat of the worker), so that a refused or failed run never
// leaves the set marked running and its next RUN refused.
#include <cmath>
#include <cstdint>

#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"

namespace {

BOOL SeriesInUse(short s) { return Lsf.UpdHT_Pres_Stat[s] || Lsf.UpdHT_Temp_Stat[s] || Lsf.UpdHT_Path_Stat[s]; }

BOOL HitranSum(short s) {
  if (FitLink.SimHT2LSFSum == nullptr) {
    ShellMessage(L"Warning", L"NONLINEAR LSF RUN\n\nHITRAN SUMMING NOT AVAILABLE IN THIS BUILD\n\nABORTING");
    return FALSE;
  }
  if (!FitLink.SimHT2LSFSum(s)) return FALSE;
  // The conditions of the sequence came from the sensor series: one written
  // to since the fit opened it stops the run.
  const std::wstring fault = FitSeriesFault(s);
  if (fault.empty()) return TRUE;
  ShellMessage(L"Warning", L"NONLINEAR LSF RUN\n\n%ls\n\nABORTING", fault.c_str());
  return FALSE;
}

// The HITRAN sets a sequence run with sensor series or the EOM option needs.
BOOL HitranCheck(short s) {
  if (!SeriesInUse(s) && !Lsf.UpdHT_EOM_Stat[s]) return TRUE;
  BOOL lines = FALSE, summed = FALSE;
  for (int h = 0; h < 9; h++) {
    lines |= Lsf.UpdHT_Lines[s][h] != 0;
    summed |= Sim.HT_Global_Stat[h] && Sim.Sum_Stat[h];
  }
  if (!lines) {
    ShellMessage(L"Error",
                 L"NONLINEAR LSF SEQUENCE RUN\n\nALL INCLUDED HITRAN SIMS HAVE ZERO LINES\n\nRUN [UPD SIM] FROM "
                 L"ADDITIONAL PRM DIALOG BEFORE RUNNING\n\nABORTING");
    return FALSE;
  }
  if (!summed) {
    ShellMessage(L"Error",
                 L"NONLINEAR LSF SEQUENCE RUN\n\nNO HITRAN SIMS EXIST | SUM STAT NOT CHECKED FOR UPDATE\n\nFIRST RUN "
                 L"[UPD SIM] FROM ADDITIONAL PRM DIALOG\n\nABORTING");
    return FALSE;
  }
  return TRUE;
}

// One sequence of the baseline file: the fitted slope, offset and scalar of
// the sequence and its sines over the abscissa relative to the intercept.
struct BaselineCtx {
  short s;
  double u0;
};

void BaselineBlock(LONG i, float *block, void *vctx) {
  const BaselineCtx *ctx = (const BaselineCtx *)vctx;
  const short s = ctx->s;
  const double a1 = Sim.Dsp_SineAmp[s][1], p1 = Sim.Dsp_SinePeriod_Beg[s][1];
  const BOOL second = a1 != 0.0 && p1 != 0.0;
  for (LONG k = 0; k < Lsf.Seq_Sz; k++) {
    const double u = ctx->u0 + k * Dsp.Frq_Stp[3];
    double b = 0.0;
    if (Lsf.Scl_FAry[i] != 0.0f) b = Lsf.Slp_FAry[i] * u + (double)(Lsf.Ofs_FAry[i] * Lsf.Scl_FAry[i]);
    if (Lsf.Sine_Active_Stat[s]) {
      b += Lsf.SineAmp_FAry[i] * std::sin(PIE2 * (u * Lsf.SinePer_FAry[i] + Lsf.SinePha_FAry[i]));
      if (second) {
        const double f = Sim.Sine_PhaseRel_Stat[s] ? Lsf.SinePha_FAry[i] : 0.0;
        b += a1 * std::sin(PIE2 * (u * p1 + Sim.Dsp_SinePhase[s][1] + f));
      }
    }
    block[k] = (float)b;
  }
}

BOOL SingleFit(short p, short s) {
  if (!VoigtNLLsfAlloc(4, 0, s)) return FALSE;
  FitRunSetStat(s, VoigtNLLsfRun(-1, p, s, 0, FALSE, TRUE));
  if (FitRunStat(s) && SeriesInUse(s)) FitRunSetStat(s, HitranSum(s));
  if (FitRunStat(s)) FitRunSetStat(s, VoigtNLLsfRun(-2, p, s, 0, FALSE, TRUE));
  if (FitRunStat(s)) FitRunSetStat(s, VoigtNLLsfRun(-3, p, s, 0, TRUE, TRUE));
  VoigtNLLsfRun(-4, p, s, 0, FALSE, TRUE);
  return TRUE;
}

BOOL SequenceFit(short p, short s, short c) {
  const BOOL log = Lsf.SeqLog_Stat[s];
  if (!HitranCheck(s)) return FALSE;
  if (!VoigtNLLsfAlloc(4, 0, s)) return FALSE;
  FitRunSetStat(s, VoigtNLLsfRun(-1, p, s, 0, FALSE, log));
  if (FitRunStat(s)) FitRunSetStat(s, VoigtNLLsfRun(-2, p, s, 0, FALSE, log));
  LONG i = 0, pos = Lsf.Mark_Beg[p];
  Lsf.SeqCyc_Ct = 0;
  while (FitRunStat(s) && pos < Lsf.Mark_End[p] && i < Lsf.Seq_No) {
    const BOOL upd = i % Lsf.SeqCyc_Upd == 0;
    if (SeriesInUse(s)) {
      BOOL ok = HitranSum(s);
      FitRunSetStat(s, ok);
      if (ok) FitRunSetStat(s, VoigtNLLsfRun(-2, p, s, i, FALSE, log));
      if (!FitRunStat(s)) break;
    }
    const BOOL fitted = VoigtNLLsfRun(-3, p, s, i, upd, log);
    FitRunSetStat(s, fitted);
    if (fitted) {
      if (p == 0 && upd) FitChildReload(c, 1, 5, L"CB_42C");
      VoigtUpdPrm2Save(p, s, i);
      if ((i + 1) % Lsf.SeqCyc_Upd == 0) {
        TCHAR text[200];
        TStrPrintf(text, 200, L"I=[%ld] OF [%ld] F=[%ld-%ld] OF [%ld]: LINES=[%ld]", (long)(i + 1), (long)Lsf.Seq_No,
                   (long)Lsf.Seq_Beg[p], (long)Lsf.Seq_End[p], (long)Lsf.Mark_End[p], (long)Lsf.Fit_Lines[s]);
        ShellStatus(3, L"%ls", text);
        FitChildStatus(c, 1, 1, L"%ls", text);
        FitChildStatus(c, 1, 2, L"MIN CUT=%lf: REJ FITS=%ld", Rdf.Fit_MinCut, (long)Lsf.MrqMin_RejTot[p]);
        if (FitRunStat(s)) FitRunSetStat(s, VoigtPrmFileWrt(p, s));
      }
      Lsf.Seq_Beg[p] += Lsf.Seq_Sz;
      Lsf.Seq_End[p] += Lsf.Seq_Sz;
      Lsf.Fit_Beg[p] += Lsf.Seq_Sz;
      Lsf.Fit_End[p] += Lsf.Seq_Sz;
    }
    pos += Lsf.Seq_Sz;
    i++;
    Lsf.SeqCyc_Ct++;
  }
  if (FitRunStat(s)) FitRunSetStat(s, VoigtPrmFileWrt(p, s));
  if (Lsf.BaseLineWrt_Stat && FitRunStat(s)) {
    BaselineCtx ctx{s, FilePos2AbsFrq(3, 0) - Sim.Dsp_Intercept[s] - Lsf.CtrFrq_Shift[s]};
    if (!FitBaselineWrite(p, BaselineBlock, &ctx, L"VoigtNLLsfThread()\n\nTmp_BLWrt_1DSz_Old") &&
        !Lsf.BaseLineWrt_Stat)
      return FALSE;
  }
  VoigtNLLsfRun(-4, p, s, 0, FALSE, log);
  return TRUE;
}

}  // namespace

BOOL VoigtNLLsfThreadFork(LPVOID) {
  const short s = Lsf.Sim_Set;
  if (s < 0 || s > 8) return FALSE;
  if (!FitRunClaim(FIT_KIND_VOIGT, s)) return FALSE;
  FitRunSetSeq(Lsf.VoigtSeqFit_Stat);
  FitRunSetStat(s, TRUE);
  int workers = Lsf.Proc_Use < 1 ? 1 : Lsf.Proc_Use > 30 ? 30 : Lsf.Proc_Use;
  for (int p = 0; p < workers; p++) Lsf.ProcRun_Stat[p] = 1;
  FitRunSetWorkers(workers);
  for (int p = 0; p < workers; p++) {
    if (FitThreadStart(VoigtNLLsfThread, (LPVOID)(intptr_t)p)) continue;
    ShellMessage(L"Error", L"NLLSF THREAD [%d] NOT CREATED", p);
    FitWorkerEnd((short)p, s);
  }
  return TRUE;
}

DWORD VoigtNLLsfThread(LPVOID lpParam) {
  const short p = (short)(intptr_t)lpParam, s = Lsf.Sim_Set;
  FitWorkerExit exit_guard{p, s};
  Lsf.Tot_Cycs_Save = Lsf.Tot_Cycs;
  Lsf.MrqMin_RejTot[p] = 0;
  if (Lsf.ManOp_Stat != 1 || s < 0 || s > 8) return TRUE;
  const short c = FitChannel(s);
  TStrCopyCut(Lsf.TFlnm, 200, Dsp.TFlnm[c]);
  return FitRunSeq() ? SequenceFit(p, s, c) : SingleFit(p, s);
}
