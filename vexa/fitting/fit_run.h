// What the Voigt fit and the ringdown fit share while one of them runs: the
// claim that lets only one fit run at a time (both work in processing set 0
// of Lsf and share chi_sq_save), the run flag of a set with an abort request
// that no later step can undo, the run's own fit log "NLLsf.log", and the
// writers of the result files named after the fitted data file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/thread.h"
#include "platform/types.h"
#include "vexa/numerics/levmar.h"

class CheckedInput;

#define FIT_KIND_VOIGT 1
#define FIT_KIND_RDF 2
// The saturation-model fit of the file operations (processing set 0 too).
#define FIT_KIND_SATN 3

// Claims the fits for a run of `kind` on set sim_set and clears the set's
// abort request. FALSE, with the Info "NLLSF CALC RUNNING FOR SIM [%s]\n\nUSE
// ABORT TO STOP", while another run holds them. Released by FitRunRelease,
// once, when the run's last worker ends.
BOOL FitRunClaim(short kind, short sim_set);
void FitRunRelease(void);
// Starts a fit worker: fn(param) on a thread of below-normal priority whose
// handle is not kept. FALSE when the thread cannot be made.
BOOL FitThreadStart(LPTHREAD_START_ROUTINE fn, LPVOID param);
// Test seam: the call that makes threads (CreateThread unless replaced;
// nullptr restores it).
typedef HANDLE (*FITTHREADCREATEPROC)(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD *);
void FitThreadSetCreator(FITTHREADCREATEPROC creator);
// Workers of the run still going: set by the starter, counted down by each
// worker at its end; the last one clears the set's run flag, closes the log
// and releases the claim, whatever way it ended.
void FitRunSetWorkers(int workers);
void FitWorkerEnd(short proc_set, short sim_set);
// Calls FitWorkerEnd when a worker body ends, whichever way it returns.
struct FitWorkerExit {
  short proc_set, sim_set;
  ~FitWorkerExit() { FitWorkerEnd(proc_set, sim_set); }
};

// Kind of the run holding the fits (0 none) and its set (-1 none).
short FitRunKind(void);
short FitRunSet(void);
// The run's mode, taken when it starts, so that a dialog switching the mode
// meanwhile does not change what the worker does.
void FitRunSetSeq(BOOL seq_stat);
BOOL FitRunSeq(void);

// Lsf.Run_Stat[s], read and written as one atomic value. FitRunSetStat keeps
// the flag clear once FitAbort has been asked for the set, so that the TRUE
// of a later step cannot revive an aborted run.
BOOL FitRunStat(short sim_set);
void FitRunSetStat(short sim_set, BOOL stat);
// Stops the fit of the set: the request stays until the set's next run is
// claimed, and the run flag is cleared at once.
void FitAbort(short sim_set);
BOOL FitAborted(short sim_set);

// The run's fit log "NLLsf.log" in the current (data) folder, replaced. The
// log belongs to the run: Lsf.Log_Fp, the stream of the linear fits, is never
// touched. FALSE with the Warning "FAILED TO OPEN [%s] FOR WRITING\n\nABORTING".
BOOL FitLogOpen(void);
// TRUE while the run's log is open.
BOOL FitLogIsOpen(void);
// Writes formatted text to the log (nothing when it is closed).
void FitLogPrintf(const TCHAR *fmt, ...);
void FitLogFlush(void);
void FitLogClose(void);

// Messages of the fit steps. FitWarn shows a Warning and returns FALSE;
// FitRefuse also clears the set's run flag; FitAsk asks a Yes/No Question and
// on NO clears the run flag and returns FALSE.
BOOL FitWarn(const TCHAR *fmt, ...);
BOOL FitRefuse(short sim_set, const TCHAR *fmt, ...);
BOOL FitAsk(short sim_set, const TCHAR *fmt, ...);

// The sequences of a sequence fit over the main-plot marks m0 .. m1: a span
// longer than a segment (Lsf.Seg_Pts, at least one sequence) is walked in
// segments of whole sequences from point 0, else the marks rounded to whole
// sequences; sets Lsf.Mark_Beg[0], Mark_End[0], Seg_Tot and Seq_No.
void FitSequenceCount(LONG m0, LONG m1);

// Refuses (FitRefuse) a sequence size of 0 or below, and in a sequence fit
// (seq_stat) also a segment size or update interval of 0 or below.
BOOL FitSizesCheck(short sim_set, BOOL seq_stat);
// The fit window of worker 0: refused when empty or reversed, or when it does
// not lie inside the first sequence; sets Lsf.Fit_USz.
BOOL FitWindowCheck(short sim_set);

// The covariance step of worker proc_set: Levenberg-Marquardt with lambda 0
// over the worker's arrays leaves the covariance of the varied parameters in
// Lsf.Covar[proc_set]. 1, or -1 when it fails.
short FitCovariance(short proc_set, short sim_set, MrqModelFn model);
// The bookkeeping after a cycle of worker proc_set: the interval counts as
// fitted, chi_sq_save and (from cycle 1) chi_sq_del_save follow. A chi-square
// that is no finite number (a width or temperature driven to 0) stops the
// fit: the Warning and FALSE.
BOOL FitCycleDone(short proc_set, double chisq);
// Moves the worker's cycle count from cyc, the count its last-cycle test
// read, to the next cycle. When the dialog's first ABORT moved the count to
// the last cycle meanwhile, the count stays there: the next cycle is the last
// and ends with the final update (an increment over it would end the run
// without one).
void FitCycleNext(short proc_set, LONG cyc);
// The covariance block of the fit log.
void FitLogCovariance(short proc_set);

// The channel fitted for set s: Sim.Dsp_Assoc_Chn[s], or the active channel
// Win.Act_ChnNo when that is 9.
short FitChannel(short sim_set);

// Standard deviation of a varied parameter from its covariance element cvv,
// the chi-square and n points with m varied parameters (n > m).
double FitStdDev(double cvv, double chisq, LONG n, LONG m);

// Refuses (Warning, FALSE) a fit of n points with m varied parameters when n
// is not above m: its standard deviations would divide by n - m <= 0.
BOOL FitPointsCheck(short proc_set, LONG n, LONG m);

// Writes count floats as the result series Lsf.TFlnm + suffix, replacing an
// older file without asking. FALSE (after the writer's Warning) on failure.
BOOL FitSeriesWrite(const TCHAR *suffix, const float *fary, LONG count);

// Reads the window [beg, end) of the channel Lsf.TFlnm into Lsf.Obl_Itn[p]
// (*count the points read), as ManBinFileRead with its range rules and
// messages; the channel stays open for the worker's next window until the run
// ends. FALSE when nothing was read.
BOOL FitWindowRead(short proc_set, LONG beg, LONG end, ULONG *count);

// The sensor series of the HITRAN update of fit set `sim_set` (k: 0 the
// pressures, 1 the temperatures, 2 the path lengths), opened by the dialog as
// checked inputs whose descriptors the fit record holds
// (Lsf.UpdHT_Pres_Fd, ...), read value by value while a sequence fit runs.
CheckedInput *FitSeriesInput(short sim_set, int k);
// Empty while every series of the set in use is as it was at its open; else
// "INPUT FILE [name] CHANGED WHILE IT WAS READ" (or cut short) of the first
// that is not.
std::wstring FitSeriesFault(short sim_set);

// Appends one sequence of the fitted function file Lsf.TFlnm + "_FUN": the
// model with the parameters prm (1-based, prm_tot of them) at the Lsf.Seq_Sz
// points x0 + k x Dsp.Frq_Stp[3] of the file's first sequence, as floats. The
// first sequence written in a run replaces the file, which then stays open
// for the worker's further sequences until the run ends. who and buf_name name
// the caller and its value buffer in the allocation Errors. FALSE on a
// failure (after its message).
BOOL FitFuncFileWrite(short proc_set, short sim_set, MrqModelFn model, double *prm, LONG prm_tot,
                      const TCHAR *who, const TCHAR *buf_name);

// Sizes the parameter vector and index list of worker proc_set for tot
// parameters and its covariance and curvature matrices for fit varied ones,
// each only when its size changed. FALSE after the Error prm_err or mat_err.
BOOL FitSizeWorkArrays(short proc_set, LONG tot, LONG fit, const TCHAR *prm_err, const TCHAR *mat_err);
// Fills Lsf.Prm_IdxList[proc_set][1..tot]: the varied parameters first, then
// the fixed ones, each in parameter order; the counts go to *fit and *fixed
// (entries beyond the list's Lsf.Fit_Prms varied places are not written).
void FitIndexList(short proc_set, short sim_set, LONG tot, BOOL (*varied)(short sim_set, LONG n), LONG *fit,
                  LONG *fixed);

// Writes the baseline file Lsf.TFlnm + "_BLN": Lsf.Seq_No blocks of
// Lsf.Seq_Sz floats, block i filled by fill(i, block, ctx). FALSE (after the
// Error "<who>\n\n<buffer>\n\nCORE ALLOCATION ERROR", with
// Lsf.BaseLineWrt_Stat cleared) when the block buffer cannot be made, or after
// the writer's Warning.
BOOL FitBaselineWrite(short proc_set, void (*fill)(LONG seq, float *block, void *ctx), void *ctx,
                      const TCHAR *who_buffer);

// Marks child plot window [win_set][win_type] for a fresh load of the fit's
// results (data type data_type) and repaints it when it is open.
void FitChildReload(short win_set, short win_type, short data_type, const TCHAR *tag);
// A formatted text in part `part` of that child window's status bar.
void FitChildStatus(short win_set, short win_type, int part, const TCHAR *fmt, ...);
