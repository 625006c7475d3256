// Saturation of a detector signal with the power that excites it: the fit of
// the model S = M x / (1 + A x) + B (x the relative power) to a signal file
// against a power file over the marked interval, and the correction of a
// signal file onto the unsaturated line M x + B.
#pragma once

#include "platform/types.h"

// Saturation-fit log, and the text and corrected files of the fit, in the data folder.
#define SATN_LOG_FLNM L"SatnNLLLsf.log"
#define SATN_ORIG_FLNM L"SatnOrig.txt"
#define SATN_CORR_FLNM L"SatnCorr.bin"
#define SATN_CORRTXT_FLNM L"SatnCorr.txt"

// Fits A, M and B (those whose Cnl.S_Fit_..._Stat is set; start values and
// results Cnl.S_Fit_Alpha, _M, _B, deviations _SD) to the points [first mark,
// second mark) of Win.Mark_LAry[0] of Cnl.S_Fit_SigFlnm against
// Cnl.S_Fit_PowFlnm, with x = (P - P0) / (Plast - P0), by Levenberg-Marquardt
// in processing set 0 and fit set 0 of Lsf, for at most Lsf.Tot_Cycs + 1 steps.
// Writes its own log SATN_LOG_FLNM (the run's, not Lsf.Log_Fp), copies the
// results into Cnl.S_Cor_Alpha, _M, _B, corrects the signal file into
// SATN_CORR_FLNM through the file-operation engine (2078) and writes the
// measured and corrected signal against the relative power, on an even grid,
// to SATN_ORIG_FLNM and SATN_CORRTXT_FLNM. Needs Cnv.Limit_Stat[0] and two
// different marks. Clearing Lsf.Run_Stat[0] stops it. msg_stat is not used.
// TRUE when everything was written; FALSE after a message.
BOOL SatnNLLsfRun(BOOL msg_stat);

// The model for mrqmin: with t = x / (1 + a[1] x), y = a[2] t + a[3],
// dyda = (-a[2] t^2, t, 1). a and dyda are 1-based.
void SatnNLLsfFunc(short proc_set, short sim_set, LONG func_ct, double X_dval, double *a, double *Y_dval,
                   double *dyda, LONG na);

// Corrects the float values read from i_fd into o_fd (descriptors of the
// file-operation engine): with s = v - B, v becomes s / (1 - s A / M) + B
// (A, M, B = Cnl.S_Cor_Alpha, _M, _B). Values below B, and values at or beyond
// saturation (1 - s A / M <= 0), pass unchanged and are counted in a warning
// that names out_flnm. FALSE for M = 0 or a failed write; in_flnm and msg_stat
// are not used.
BOOL SatnCorrFile(TCHAR *in_flnm, TCHAR *out_flnm, int i_fd, int o_fd, BOOL msg_stat);
