// The Voigt line-shape fit of a simulation set against the marked interval of
// its channel: set-up, the run levels with the fit log, the model with its
// derivatives, the results (write-back, per-interval series, series files,
// function file) and the worker thread with its sequence driver.
//
// Parameter vector of set s (1-based, built by run level -2), with L fitted
// lines Lsf.Idx_Beg .. Lsf.Idx_End and G = 5L: per line j (b = 5j) intensity,
// centre, Gaussian and Lorentzian FWHM and the fifth slot (experimental
// frequency, or the anharmonicity of a vibrational progression) at b+1 ..
// b+5; then slope, offset, scalar (G+1 .. G+3), sine amplitude, period,
// phase (G+4 .. G+6), T1, TS, WT (G+7 .. G+9), the A, B, C transition-moment
// fractions (G+10 .. G+12), the common Gaussian and Lorentzian FWHM (G+13,
// G+14), the centre shift (G+15) and one intensity factor per group (G+16 ..).
#pragma once

#include "platform/types.h"

// Global parameters, counted from G.
#define VG_SLP 1
#define VG_OFS 2
#define VG_SCL 3
#define VG_SAMP 4
#define VG_SPER 5
#define VG_SPHA 6
#define VG_T1 7
#define VG_TS 8
#define VG_WT 9
#define VG_TDM 10
#define VG_GAU 13
#define VG_LOR 14
#define VG_SHIFT 15
#define VG_GROUP 16
// Group index of a line without a group.
#define VG_NO_GROUP 18

// Set-up of set sim_set, by step: 1 the per-line fit arrays (5 flags and
// deviations per line), running step 2 after their first allocation; 2 start
// widths (after a question) and every flag and deviation cleared; 3 the lines
// inside the fit window and the precomputed line-shape rows; 4 the fit
// interval from the marks and, for a sequence fit, the sequences and their
// result series, then step 3. Only proc_set 0 prepares (any other returns
// TRUE). FALSE after a refusal, a NO or a failure, each with its message.
BOOL VoigtNLLsfAlloc(short op_no, short proc_set, short sim_set);

// Run level run_lvl of worker proc_set for set sim_set: -1 checks and sizes
// the work arrays (opens the fit log with log_stat), -2 builds the parameter
// vector, -3 fits interval intv_ct (dialogupd_stat: status texts and the final
// write-back at its end), -4 finishes (closes the log, clears the run flags).
// TRUE when done (a rejected interval too), FALSE after a refusal or failure.
BOOL VoigtNLLsfRun(short run_lvl, short proc_set, short sim_set, LONG intv_ct, BOOL dialogupd_stat, BOOL log_stat);

// The model: value *Y_dval and derivatives dyda[1..na] at data point func_ct
// (abscissa X_dval, absolute frequency) for the vector a[1..na].
void VoigtNLLsfFunc(short proc_set, short sim_set, LONG func_ct, double X_dval, double *a, double *Y_dval,
                    double *dyda, LONG na);
// The hot-band hook, called once per evaluation: the lines' harmonic
// frequencies and anharmonicities from the vector, then the progressions.
void VibAnharmNLLsfFunc(short sim_set, double *a);

// Final write-back of worker 0 (the covariance step first): fitted values and
// standard deviations into Sim and Lsf, then the refreshes. FALSE when the
// covariance step fails or the run was stopped meanwhile.
BOOL VoigtDialogUpdate(short proc_set, short sim_set, BOOL dialogupd_stat);
// Stores the results of interval intv_ct into the result series.
BOOL VoigtUpdPrm2Save(short proc_set, short sim_set, LONG intv_ct);
// Writes every result series file of the run; FALSE after a failed write.
BOOL VoigtPrmFileWrt(short proc_set, short sim_set);
// Appends the fitted model of interval intv_ct to the function file "_FUN".
BOOL VoigtFuncWrt(short proc_set, short sim_set, LONG intv_ct, double *prm_dary, LONG prm_tot);

// Starts the Lsf.Proc_Use workers of a run of set Lsf.Sim_Set (GUI thread).
// FALSE when another fit runs or no worker could be started.
BOOL VoigtNLLsfThreadFork(LPVOID lpParam);
// The worker: single fit of the marked interval or sequence fit of the
// marked span; lpParam is the worker number.
DWORD VoigtNLLsfThread(LPVOID lpParam);

// Number of parameters of set s with its current line range and groups.
LONG VoigtPrmTotal(short sim_set);
// Whether parameter n (1-based) of set s is varied, and its start value.
BOOL VoigtPrmVaried(short sim_set, LONG n);
double VoigtPrmStart(short sim_set, LONG n);
