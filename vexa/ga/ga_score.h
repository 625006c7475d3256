// The GA experimental data file and the fit of one overall scalar of a
// simulation set to it. The data file (default "Mutra_ExptData.dat") is a
// text table: column 1 the absolute frequency, column 2 the intensity, one
// line per point, points taken as evenly spaced from the first to the last
// frequency; it is written from a displayed channel by the channel-to-text
// export of the file operations.
#pragma once

#include "platform/types.h"
#include "vexa/records/ga.h"

// The simulation set that carries the sine baseline of a "SINE" GA set in
// the current update, -1 for none (set by the update thread).
extern short Sine_Set;

// Before an optimizer run: decides with the user whether the data file on
// disk is used, written anew from the active channel, or the run is refused.
// TRUE when the run may go on (file accepted, written or not needed).
BOOL GaWriteAsciiDataFile(GADEF *gapt);

// Fits the overall scalar of simulation set sim_set to the data file and
// rescales the set: Dsp_Scalar times the fitted factor, Dsp_OffSet scaled so
// that scalar times offset stays. FALSE (set unchanged) when the fit did not
// run or failed.
BOOL GaScoreResults(GADEF *gapt, short sim_set);

// Synthesises the set on the data file's frequency grid and fits the linear
// parameters lsf_prms (factor of the simulation, offset) as flagged by
// lsf_stat, points whose residual reaches lsf_rejlv left out; on TRUE
// lsf_prms holds the fitted values and the main plot's marks span the data.
// The display grid is replaced only for the synthesis, on the GUI thread, so
// no other thread sees it.
BOOL GaLsfScore(GADEF *gapt, short sim_set, short lsf_totprms, double *lsf_prms, BOOL *lsf_stat, double lsf_rejlv);

// Columns 1 (doubles) and 2 (floats) of every line of a text table whose
// first field is a number and which has a second field, in one pass; the
// arrays are made here and freed by the caller. FALSE (after the open
// Warning when msg_stat) when the file cannot be opened or an array cannot be
// made.
BOOL GaReadDataColumns(const TCHAR *flnm, double **frq, float **itn, ULONG *n, BOOL msg_stat);
