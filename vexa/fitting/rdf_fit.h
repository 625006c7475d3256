// The ringdown fit: a sum of two exponentials and an offset fitted to cavity
// ringdowns of a channel, one window (single fit) or the same window in every
// ringdown of the marked range (sequence fit), on one worker thread in
// processing set 0, with the result series "_AMP", "_RAT", "_OFS", "_CSQ",
// the baseline "_BLN" and the fitted function "_FUN".
//
// Parameters a1 .. a5 (Rdf.Prms[s][0..4]): amplitude and rate of the first
// exponential, amplitude and rate of the second, offset. The abscissa is the
// time in seconds from the first point of the fit window.
#pragma once

#include "platform/types.h"

// The model: decay (Rdf.Func_Type 1) y = a1 e^(-a2 x) + a3 e^(-a4 x) + a5,
// build-up (2) y = a1 (1 - e^(-a2 x)) + a3 (1 - e^(-a4 x)) + a5, with the
// derivatives dyda[1..5]; those by a3 and a4 only when both are non-zero.
// Any other type leaves *y and dyda as they are.
void RdfNLLsfFunc(short proc_set, short sim_set, LONG fc_ct, double x, double *a, double *y, double *dyda, LONG na);

// Starts the worker for set Lsf.Sim_Set (GUI thread). FALSE when another fit
// runs or the thread cannot be made.
BOOL RdfNLLsfThreadFork(LPVOID lpParam);
// The worker (lpParam: processing set 0).
DWORD RdfNLLsfThread(LPVOID lpParam);
// Preparation (op_no 4, proc_set 0; anything else returns TRUE at once): start
// values, cut, marks, sequences and result series. FALSE after a refusal or a NO.
BOOL RdfNLLsfAlloc(short op_no, short proc_set, short sim_set);
// Run level -1 starts a run, -4 finishes it, any other level fits window
// intv_ct (dialogupd_stat: status texts and the covariance step at the end).
BOOL RdfNLLsfRun(short run_lvl, short proc_set, short sim_set, LONG intv_ct, BOOL dialogupd_stat, BOOL log_stat);
// Stores the fitted values of ringdown intv_ct into the result series.
BOOL RdfPrmSave(short proc_set, short sim_set, LONG intv_ct);
// Covariance step: standard deviations and values into Rdf, refreshes.
BOOL RdfDialogUpdate(short proc_set, short sim_set, BOOL dialogupd_stat);
// Appends the fitted function of ringdown intv_ct to "_FUN".
BOOL RdfFuncWrt(short proc_set, short sim_set, LONG intv_ct, double *prm_dary, LONG prm_tot);
