// The ringdown fit engine: preparation, run levels, the sequence walk over
// the ringdowns of the marked range, the covariance step and the result
// files.
//
// A ringdown skipped by the minimum-amplitude cut keeps the start values of
// the fit (the next ringdown starts from them) and stores zeros for its varied
// parameters in the series. The baseline file holds the fitted offset a5 of
// every ringdown, Lsf.Seq_Sz times each.
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cwchar>

#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/rdf_fit.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"

namespace {

// Tags for DebugArea output. kAreaSetup is also compared against Debug.Local, which turns on the
// per-cycle parameter lines in the log.
constexpr short kAreaRdf = 112;
constexpr short kAreaSetup = 132;
constexpr LONG kPrms = 5;
// Maps the fitter's 1-based parameter number n (1 to 5) to its slot in Rdf.Prms, Rdf.Var_Stat and
// Rdf.Prms_SD. For example, n=5 maps to slot 4. Entry 0 is never used.
const int kRecordSlot[kPrms + 1] = {-1, 0, 1, 2, 3, 4};

// The parameters of the most recently fitted ringdown, kept from one run to
// the next.
double carried[kPrms + 1];

// Also passed to FitIndexList as the callback that tells varied from fixed parameters.
BOOL Varied(short s, LONG n) { return Rdf.Var_Stat[s][kRecordSlot[n]]; }

LONG CurCyc(short p) { return std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).load(); }

void TraceLevel(short lvl, short s) {
  DebugArea(kAreaRdf, L"RUN STAT = %hd CHILD MARK[0]=%ld CHILD MARK[1]=%ld\n", lvl, (long)Win.Child_Mark_LAry[s][0][0],
            (long)Win.Child_Mark_LAry[s][0][1]);
}

// Checks the start values and the minimum cut, then sets the fit interval. With no sequence run,
// Mark_Beg rounds m0 down to a whole sequence: m0=2500 and sz=1000 give 2000 to 3000. A sequence
// run instead takes the child window's marks and sizes the four series arrays.
BOOL Prepare(short s) {
  if (Rdf.Prms[s][0] == 0.0 || Rdf.Prms[s][1] == 0.0) {
    if (!FitAsk(s, L"RDF FIT\n\nAMP | RATE ZERO\n\nUSE DEFAULT VALUES: AMP=[0.1] RATE=[0.1] [YES] | ABORT [NO]?"))
      return FALSE;
    Rdf.Prms[s][0] = Rdf.Prms[s][1] = 0.1;
  }
  // With a zero cut, no ringdown is ever skipped, because |0| > |mean| is never true in FitWindow.
  if (Rdf.Fit_MinCut == 0.0 &&
      !FitAsk(s, L"RDF FIT\n\nMIN AMP CUTOFF NOT DEFINED\n\nDOUBLE LF CLICK TO SET\n\nCONTINUE [YES] | ABORT [NO]?"))
    return FALSE;
  const LONG sz = Lsf.Seq_Sz;
  if (!FitSizesCheck(s, FitRunSeq())) return FALSE;
  const short c = FitChannel(s);
  LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
  const LONG len = (LONG)Dsp.Fl_Sz[3][c];
  // Marks that are out of order or beyond the channel fall back to the whole channel, and this is
  // written back to Win.Mark_LAry too.
  if (m0 >= m1 || m1 > len) {
    m0 = Win.Mark_LAry[0][0] = 0;
    m1 = Win.Mark_LAry[0][1] = len;
  }
  if (!FitRunSeq()) {
    Lsf.Fit_Beg[0] = m0;
    Lsf.Fit_End[0] = m1;
    Lsf.Mark_Beg[0] = (m0 / sz) * sz;
    Lsf.Mark_End[0] = Lsf.Mark_Beg[0] + sz;
    Lsf.Seq_Beg[0] = 0;
    Lsf.Seq_End[0] = sz;
    Lsf.Seq_No = 1;
    Lsf.Seg_Tot = 0;
  } else {
    Lsf.Fit_Beg[0] = Win.Child_Mark_LAry[s][0][0];
    Lsf.Fit_End[0] = Win.Child_Mark_LAry[s][0][1];
    // A reversed window would make a huge unsigned point count.
    if (Lsf.Fit_End[0] < Lsf.Fit_Beg[0] || Lsf.Fit_Beg[0] < 0) return FitWindowCheck(s);
    FitSequenceCount(m0, m1);
    if (!FitAsk(s,
             L"RDF FIT\n\nSEQUENCES PER SEGMENT = [%ld]\nSEGMENTS                = [%ld]\nTOTAL SEQUENCES        = "
             L"[%ld]\n\nRUN [YES] | ABORT [NO]?",
             (long)(Lsf.Seg_Pts / sz), (long)Lsf.Seg_Tot, (long)Lsf.Seq_No))
      return FALSE;
    const LONG n = Lsf.Seq_No;
    // Each series array holds one float per sequence and is indexed by SequenceWalk's running
    // count i.
    if (n < 1 || FReAlloc1Dim(&Rdf.Amp_FAry, n) != 1 || FReAlloc1Dim(&Rdf.Rat_FAry, n) != 1 ||
        FReAlloc1Dim(&Rdf.Ofs_FAry, n) != 1 || FReAlloc1Dim(&Lsf.ChiSq_FAry, n) != 1) {
      FitRunSetStat(s, FALSE);
      ShellMessage(L"Error", L"RdfNLLsfPrep()\n\nFAry\n\nCORE ALLOCATION ERROR");
      return FALSE;
    }
    // Zeroed so that sequences the walk never reaches write 0 into the series files.
    for (LONG i = 0; i < n; i++) Rdf.Amp_FAry[i] = Rdf.Rat_FAry[i] = Rdf.Ofs_FAry[i] = Lsf.ChiSq_FAry[i] = 0.0f;
  }
  if (!FitWindowCheck(s)) return FALSE;
  DebugArea(kAreaSetup, L"PRO=%hd SIM=%hd EXP=%hd\nFULL_MARK=%ld-%ld SEQ=%ld-%ld FIT=%ld-%ld FIT_SZ=%ld SEQ_SZ=%ld\n",
            (short)0, s, c, (long)Lsf.Mark_Beg[0], (long)Lsf.Mark_End[0], (long)Lsf.Seq_Beg[0], (long)Lsf.Seq_End[0],
            (long)Lsf.Fit_Beg[0], (long)Lsf.Fit_End[0], (long)Lsf.Fit_USz, (long)sz);
  return TRUE;
}

// Run level -1 allocates the x and sigma buffers of Seq_Sz points, sizes the work arrays and loads
// the start values. Only process 0 opens the log.
BOOL Start(short p, short s, BOOL log_stat) {
  chi_sq_save[p] = chi_sq_del_save[p] = 0.0;
  const LONG sz = Lsf.Seq_Sz;
  if (DReAlloc1Dim(&Lsf.Obl_XXX[p], sz) != 1 || DReAlloc1Dim(&Lsf.Obl_Sig[p], sz) != 1) {
    Lsf.Obl_XXX_1DSz_Old[p] = 0;
    ShellMessage(L"Error", L"RdfNLLsfRun()\n\nLsf.Obl_XXX/Lsf.Obl_Sig\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  for (LONG k = 0; k < sz; k++) Lsf.Obl_XXX[p][k] = Lsf.Obl_Sig[p][k] = 0.0;
  Lsf.Obl_XXX_1DSz_Old[p] = sz;
  if (p == 0 && log_stat && !FitLogOpen()) return FALSE;
  LONG fit = 0;
  // Counts the varied parameters: with amplitude, rate and offset varied, fit is 3 of 5.
  for (LONG n = 1; n <= kPrms; n++) fit += Varied(s, n) ? 1 : 0;
  Lsf.Fit_Prms[p] = fit;
  Lsf.Tot_Prms[p] = kPrms;
  DebugArea(kAreaSetup, L"P=%hd ALLOCATION FOR PRM LIST\n", p);
  if (!FitSizeWorkArrays(p, kPrms, fit, L"RdfNLLsfRun()/FitFix_Prms/Prm_IdxList\n\nCORE ALLOCATION ERROR",
                         L"RdfNLLsfRun()/Covar/Alpha\n\nCORE ALLOCATION ERROR"))
    return FALSE;
  LONG v = 0, f = 0;
  FitIndexList(p, s, kPrms, Varied, &v, &f);
  // FitFix_Prms is 1-based: n=1 takes Rdf.Prms slot 0, and element 0 stays unused.
  for (LONG n = 1; n <= kPrms; n++) Lsf.FitFix_Prms[p][n] = Rdf.Prms[s][kRecordSlot[n]];
  ShellStatus(3, L"[%d] DSP FILE=[%ls] USED", (int)s, Lsf.TFlnm);
  return TRUE;
}

// Fits one window [beg, end) by repeated mrqmin cycles. A window whose mean is smaller than the
// cut is logged as skipped and returns TRUE, so a sequence walk goes on.
BOOL FitWindow(short p, short s, LONG i, BOOL r, BOOL log_stat) {
  const LONG beg = Lsf.Fit_Beg[p], end = Lsf.Fit_End[p];
  ULONG count = 0;
  if (end <= beg || !FitWindowRead(p, beg, end, &count) || count == 0) return FALSE;
  // A count above the buffers allocated in Start would run past Obl_XXX and Obl_Sig.
  if ((LONG)count > Lsf.Obl_XXX_1DSz_Old[p]) return FALSE;
  Lsf.Fit_USz = count;
  double sum = 0.0;
  for (ULONG k = 0; k < count; k++) {
    // Every window's x axis starts at 0, in steps of Dsp.Frq_Stp[3].
    Lsf.Obl_XXX[p][k] = k * Dsp.Frq_Stp[3];
    Lsf.Obl_Sig[p][k] = Lsf.Sig_All[s];
    sum += Lsf.Obl_Itn[p][k];
    DebugArea(kAreaSetup, L"P=%hd FIT DATA=%ld XXX=%le ITN=%le\n", p, (long)k, Lsf.Obl_XXX[p][k], Lsf.Obl_Itn[p][k]);
  }
  const double mean = sum / (double)(end - beg);
  // Compares magnitudes. For example, a cut of 0.5 and a mean of 0.2 skip the fit, clear
  // MrqMin_Stat and add one to the reject count.
  if (std::fabs(Rdf.Fit_MinCut) > std::fabs(mean)) {
    Lsf.MrqMin_Stat[p] = 0;
    Lsf.MrqMin_RejTot[p]++;
    TCHAR text[200];
    TStrPrintf(text, 200, L"SKIPPED - MAX[%.2le]<CUT[%.2le]|TRIG[%.2le]", mean, Rdf.Fit_MinCut, Rdf.AmpTrig_Lvl);
    FitLogPrintf(L"%ls\n", text);
    FitChildStatus(s, 0, 2, L"%ls", text);
    return TRUE;
  }
  FitChildStatus(s, 0, 2, L"");
  // From the second ringdown on, the fit starts from the last fitted values. carried is zero
  // before any fit, so carried[1]==0 keeps the values from Start.
  if (i > 0 && carried[1] != 0.0)
    for (LONG n = 1; n <= kPrms; n++) Lsf.FitFix_Prms[p][n] = carried[n];
  if (!FitPointsCheck(p, (LONG)count, Lsf.Fit_Prms[p])) return FALSE;

  Lsf.Chi_Sq_Del[s][p] = Lsf.Chi_Sq[s][p] = 0.0;
  double chisq = 1e10, alamda = -1.0;
  std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).store(0);
  DebugArea(kAreaSetup, L"P=%hd MRQMIN BEG\n", p);
  // The loop allows cycles up to Tot_Cycs inclusive. FitCycleNext advances the counter, and a
  // chi-square under Chi_Sq_Limit ends the loop early.
  while (CurCyc(p) <= Lsf.Tot_Cycs) {
    const LONG cyc = CurCyc(p);
    if (p == 0 && r) ShellStatus(2, L"NLLSF RUNNING - CYCLE=[%ld]", (long)cyc);
    // The arrays are passed one element early because mrqmin indexes the data from 1.
    short rc = mrqmin(p, s, Lsf.Obl_XXX[p] - 1, Lsf.Obl_Itn[p] - 1, Lsf.Obl_Sig[p] - 1, (LONG)count,
                      Lsf.FitFix_Prms[p], kPrms, Lsf.Prm_IdxList[p], Lsf.Fit_Prms[p], Lsf.Covar[p], Lsf.Alpha[p],
                      &chisq, RdfNLLsfFunc, nullptr, &alamda);
    if (rc == -1) return FitWarn(L"P=[%hd] NLLSF ABORTED ON CYCLE=[%ld]", p, (long)CurCyc(p));
    if (!FitCycleDone(p, chisq)) return FALSE;
    if (log_stat && Debug.Local == kAreaSetup) {
      FitLogPrintf(L"CYCLE = %ld\n", (long)CurCyc(p));
      for (LONG n = 1; n <= kPrms; n++) FitLogPrintf(L"  PRM[%2ld]=%-10.6lf", (long)n, Lsf.FitFix_Prms[p][n]);
      FitLogPrintf(L"\n");
    }
    if (log_stat) {
      FitLogPrintf(L"  CHI_SQ=%lf ALAMDA=%lf\n", chisq, alamda);
      FitLogFlush();
    }
    const LONG now = CurCyc(p);
    // Covariance and write-back run only on the final cycle, and only when r asks for a dialog
    // update.
    const BOOL last = now >= Lsf.Tot_Cycs || chisq < Lsf.Chi_Sq_Limit;
    if (r && last && !RdfDialogUpdate(p, s, r))
      return FitWarn(L"P=[%hd] NLLSF ABORTED ON CYCLE=[%ld] (COVAR CALL)", p, (long)CurCyc(p));
    if (chisq < Lsf.Chi_Sq_Limit) break;
    FitCycleNext(p, now);
  }
  DebugArea(kAreaSetup, L"P=%hd MRQMIN END\n", p);
  // Kept as the start values for the next ringdown of the walk.
  for (LONG n = 1; n <= kPrms; n++) carried[n] = Lsf.FitFix_Prms[p][n];
  // A failed function write only turns off further writes; the fit goes on.
  if (FitRunSeq() && Lsf.FuncWrt_Stat && !RdfFuncWrt(p, s, i, Lsf.FitFix_Prms[p], kPrms)) Lsf.FuncWrt_Stat = 0;
  if (log_stat) FitLogCovariance(p);
  return TRUE;
}

// Run level -4 clears this process's flag. Only when none of the 30 processes still runs does it
// stop the run and restore Tot_Cycs from the value RdfNLLsfThread saved.
BOOL Finish(short p, short s, BOOL log_stat) {
  if (log_stat || FitLogIsOpen()) FitLogClose();
  DebugArea(kAreaSetup, L"P=%hd DEALLOC\n", p);
  Lsf.ProcRun_Stat[p] = 0;
  BOOL any = FALSE;
  for (int k = 0; k < 30; k++) any |= Lsf.ProcRun_Stat[k];
  if (!any) {
    FitRunSetStat(s, FALSE);
    Lsf.Tot_Cycs = Lsf.Tot_Cycs_Save;
  }
  if (p == 0 && Lsf.ManOp_Stat == 1) ShellWindowUpdate(L"RDF_4P", Win.Parent_Hwnd, TRUE);
  ShellStatus(2, L"PROC=[%hd] NLLSF FINISHED", p);
  return TRUE;
}

// Fills one Seq_Sz block with ringdown i's offset; FitBaselineWrite calls this once per ringdown.
void OffsetBlock(LONG i, float *block, void *) {
  for (LONG k = 0; k < Lsf.Seq_Sz; k++) block[k] = Rdf.Ofs_FAry[i];
}

// Writes amplitude, rate, offset and chi-square, Seq_No values each, stopping at the first failed
// file; the baseline file follows only when BaseLineWrt_Stat is set.
BOOL WriteSeries(short p) {
  const struct {
    const TCHAR *suffix;
    const float *ary;
  } files[4] = {{L"_AMP", Rdf.Amp_FAry}, {L"_RAT", Rdf.Rat_FAry}, {L"_OFS", Rdf.Ofs_FAry}, {L"_CSQ", Lsf.ChiSq_FAry}};
  for (const auto &f : files)
    if (!FitSeriesWrite(f.suffix, f.ary, Lsf.Seq_No)) return FALSE;
  if (Lsf.BaseLineWrt_Stat)
    return FitBaselineWrite(p, OffsetBlock, nullptr, L"RdfNLLsfThread()\n\ntmp_fary");
  return TRUE;
}

// Segment g starts at g*Seg_Pts: with Seg_Pts=5000, segment 2 shifts the child marks by 10000.
// Inside a segment, each step advances the sequence and fit windows by Seq_Sz. i counts across all
// segments and stops at Seq_No.
void SequenceWalk(short p, short s) {
  LONG i = 0;
  for (LONG g = 0; g < Lsf.Seg_Tot && FitRunStat(s); g++) {
    Lsf.Seq_Beg[p] = g * Lsf.Seg_Pts;
    Lsf.Seq_End[p] = Lsf.Seq_Beg[p] + Lsf.Seq_Sz;
    Lsf.Fit_Beg[p] = Win.Child_Mark_LAry[s][0][0] + Lsf.Seq_Beg[p];
    Lsf.Fit_End[p] = Win.Child_Mark_LAry[s][0][1] + Lsf.Seq_Beg[p];
    for (LONG pos = Lsf.Mark_Beg[p]; FitRunStat(s) && pos + Lsf.Seq_Sz <= Lsf.Mark_End[p] && i < Lsf.Seq_No;
         pos += Lsf.Seq_Sz, i++) {
      // For example, SeqCyc_Upd=10 gives dialog updates for i = 0, 10, 20 and so on.
      const BOOL r = i % Lsf.SeqCyc_Upd == 0;
      const BOOL ok = RdfNLLsfRun(-2, p, s, i, r, FALSE);
      // A failed fit clears the run flag, which ends both loops; continue skips saving that
      // ringdown.
      FitRunSetStat(s, ok);
      if (!ok) continue;
      if (r) FitChildReload(s, 0, 3, L"RDF_2C");
      RdfPrmSave(p, s, i);
      if ((i + 1) % Lsf.SeqCyc_Upd == 0) {
        TCHAR text[200];
        TStrPrintf(text, 200, L"I=[%ld]/[%ld] F=[%ld-%ld]/[%ld]", (long)(i + 1), (long)Lsf.Seq_No,
                   (long)Lsf.Seq_Beg[p], (long)Lsf.Seq_End[p], (long)(Lsf.Seg_Tot * Lsf.Seg_Pts));
        ShellStatus(3, L"%ls", text);
        FitChildStatus(s, 0, 1, L"%ls", text);
        FitChildStatus(s, 0, 2, L"MIN CUT=%lf: REJ FITS=%ld", Rdf.Fit_MinCut, (long)Lsf.MrqMin_RejTot[p]);
      }
      Lsf.Seq_Beg[p] += Lsf.Seq_Sz;
      Lsf.Seq_End[p] += Lsf.Seq_Sz;
      Lsf.Fit_Beg[p] += Lsf.Seq_Sz;
      Lsf.Fit_End[p] += Lsf.Seq_Sz;
    }
  }
}

}  // namespace

// Only operation 4 on process 0 prepares a fit; any other pair returns TRUE and does nothing.
BOOL RdfNLLsfAlloc(short op_no, short proc_set, short sim_set) {
  if (op_no != 4 || proc_set != 0) return TRUE;
  if (sim_set < 0 || sim_set > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"RdfNLLsfAlloc()", 0);
  DebugArea(kAreaSetup, L"P=%hd SET=%hd OP_NO=%hd\n", proc_set, sim_set, op_no);
  BOOL ok = Prepare(sim_set);
  if (Debug.Func_Stat == 1) DebugPrint(2, L"RdfNLLsfAlloc()", 1);
  return ok;
}

// Run level -1 starts, -4 finishes, and any other level fits one window; the walk passes -2.
BOOL RdfNLLsfRun(short run_lvl, short proc_set, short sim_set, LONG intv_ct, BOOL dialogupd_stat, BOOL log_stat) {
  if (proc_set < 0 || proc_set >= 30 || sim_set < 0 || sim_set > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"RdfNLLsfRun()", 0);
  TraceLevel(run_lvl, sim_set);
  BOOL ok;
  if (run_lvl == -1)
    ok = Start(proc_set, sim_set, log_stat);
  else if (run_lvl == -4)
    ok = Finish(proc_set, sim_set, log_stat);
  else
    ok = FitWindow(proc_set, sim_set, intv_ct, dialogupd_stat, log_stat);
  if (Debug.Func_Stat == 1) DebugPrint(2, L"RdfNLLsfRun()", 1);
  return ok;
}

// Only process 0 with a completed fit writes back. All values and deviations are checked as finite
// before Rdf.Prms changes, so a single NaN leaves the record untouched.
BOOL RdfDialogUpdate(short p, short s, BOOL dialogupd_stat) {
  if (p != 0 || !Lsf.MrqMin_Stat[p]) return TRUE;
  // An ABORT that came before the write-back leaves the record as it was.
  if (FitCovariance(p, s, RdfNLLsfFunc) == -1 || !FitRunStat(s)) return FALSE;
  const double *a = Lsf.FitFix_Prms[p];
  double value[kPrms + 1], sd[kPrms + 1];
  LONG v = 0;
  for (LONG n = 1; n <= kPrms; n++) {
    sd[n] = 0.0;
    value[n] = a[n];
    if (!Varied(s, n)) continue;
    v++;
    // The v-th varied parameter sits at Prm_IdxList[p][v] in FitFix_Prms, and Covar[v][v] holds
    // its variance.
    value[n] = a[Lsf.Prm_IdxList[p][v]];
    sd[n] = FitStdDev(Lsf.Covar[p][v][v], chi_sq_save[p], (LONG)Lsf.Fit_USz, Lsf.Fit_Prms[p]);
    if (!std::isfinite(value[n]) || !std::isfinite(sd[n]))
      return FitWarn(L"P=[%hd] NLLSF RESULTS NOT FINITE NUMBERS\n\nNOTHING WRITTEN BACK", p);
  }
  Lsf.Chi_Sq[s][p] = chi_sq_save[p];
  Lsf.Chi_Sq_Del[s][p] = chi_sq_del_save[p];
  for (LONG n = 1; n <= kPrms; n++) {
    const int k = kRecordSlot[n];
    // Fixed parameters keep their value, and their deviation is stored as 0.
    if (Varied(s, n)) Rdf.Prms[s][k] = (float)value[n];
    Rdf.Prms_SD[s][k] = (float)sd[n];
  }
  if (p == 0 && dialogupd_stat) ShellWindowUpdate(L"RDF_CV", Win.Parent_Hwnd, TRUE);
  return FitRunStat(s);
}

// Stores ringdown i's chi-square, amplitude, rate and offset (parameters 1, 2 and 5). For a
// skipped ringdown, chi-square and the varied parameters are 0, while a fixed offset of 0.02 is
// still stored as 0.02.
BOOL RdfPrmSave(short p, short s, LONG i) {
  const BOOL fitted = Lsf.MrqMin_Stat[p];
  if (fitted) {
    if (FitCovariance(p, s, RdfNLLsfFunc) == -1) return FALSE;
  } else {
    chi_sq_save[p] = 0.0;
  }
  // The index is checked only after the covariance step.
  if (i < 0 || i >= Lsf.Seq_No) return FALSE;
  DebugArea(kAreaSetup, L"PROC=%hd SIM_SET=%ld INTV=%ld\n", p, (long)s, (long)i);
  Lsf.ChiSq_FAry[i] = (float)chi_sq_save[p];
  const double *a = Lsf.FitFix_Prms[p];
  auto value = [&](LONG n) { return (!fitted && Varied(s, n)) ? 0.0f : (float)a[n]; };
  Rdf.Amp_FAry[i] = value(1);
  Rdf.Rat_FAry[i] = value(2);
  Rdf.Ofs_FAry[i] = value(5);
  return TRUE;
}

BOOL RdfFuncWrt(short p, short s, LONG, double *prm_dary, LONG prm_tot) {
  return FitFuncFileWrite(p, s, RdfNLLsfFunc, prm_dary, prm_tot, L"RdfFuncWrt()", L"tmp_fary");
}

// Claims the run, marks process 0 as the single worker and starts the thread with process number
// 0. If the thread cannot be started, FitWorkerEnd ends the worker again.
BOOL RdfNLLsfThreadFork(LPVOID) {
  const short s = Lsf.Sim_Set;
  if (s < 0 || s > 8) return FALSE;
  if (!FitRunClaim(FIT_KIND_RDF, s)) return FALSE;
  FitRunSetSeq(Lsf.RdfSeqFit_Stat);
  FitRunSetStat(s, TRUE);
  Lsf.ProcRun_Stat[0] = 1;
  FitRunSetWorkers(1);
  if (!FitThreadStart(RdfNLLsfThread, (LPVOID)(intptr_t)0)) {
    ShellMessage(L"Error", L"NLLSF THREAD NOT CREATED");
    FitWorkerEnd(0, s);
    return FALSE;
  }
  return TRUE;
}

// The single path starts with logging, fits once with a dialog update and finishes. A sequence run
// starts without the log, walks every sequence and writes the series files.
DWORD RdfNLLsfThread(LPVOID lpParam) {
  const short p = (short)(intptr_t)lpParam, s = Lsf.Sim_Set;
  FitWorkerExit exit_guard{p, s};
  if (Debug.Func_Stat == 1) DebugPrint(1, L"RdfNLLsfThread()", 2);
  // Saved before any return so that Finish can restore the cycle limit.
  Lsf.Tot_Cycs_Save = Lsf.Tot_Cycs;
  Lsf.MrqMin_RejTot[p] = 0;
  if (Lsf.ManOp_Stat != 1 || s < 0 || s > 8) return TRUE;
  TStrCopyCut(Lsf.TFlnm, 200, Dsp.TFlnm[FitChannel(s)]);
  if (!RdfNLLsfAlloc(4, p, s)) return FALSE;
  if (!FitRunSeq()) {
    FitRunSetStat(s, RdfNLLsfRun(-1, p, s, 0, FALSE, TRUE));
    if (FitRunStat(s)) FitRunSetStat(s, RdfNLLsfRun(-2, p, s, 0, TRUE, TRUE));
    RdfNLLsfRun(-4, p, s, 0, FALSE, TRUE);
    return TRUE;
  }
  FitRunSetStat(s, RdfNLLsfRun(-1, p, s, 0, FALSE, FALSE));
  if (FitRunStat(s)) SequenceWalk(p, s);
  if (FitRunStat(s) && !WriteSeries(p) && !Lsf.BaseLineWrt_Stat) return FALSE;
  RdfNLLsfRun(-4, p, s, 0, FALSE, FALSE);
  return TRUE;
}
