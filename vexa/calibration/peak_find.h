// Peak finding: a recorded marker trace (Cnl.C_MkFlnm) becomes marker
// positions (Cnl.C_PosFlnm). The trace is smoothed by a running average of
// Cnl.C_Ave_Pts samples; every peak that rises above the cutoff is followed
// down to a minimum on each side, a straight baseline is drawn between the
// two, and the peak is moved to the centre of its half height.
//
// Cutoff: with Cnl.C_CutMinMax_Stat min + (max - min) x C_Cut_ValScalar, with
// Cnl.C_CutMinOnly_Stat min + C_Cut_ValScalar (min and max of the running
// average, renewed from the minima beside every peak), with neither the
// scalar itself. Cnl.C_NegPeak_Stat searches the dips of the trace.
#pragma once

#include "platform/types.h"

// Searches the trace of processing set proc_set (between its marks when they
// are not both 0; Cnv.Limit_Stat[proc_set] follows). Asks for the cutoff
// first (Yes takes it, No lowers it, Cancel ends with an empty marker file).
// The marker file is flushed after each peak. TRUE once the search ran;
// FALSE when a file will not open, C_Ave_Pts is not positive or memory is short.
BOOL PeakFindHWHM(short proc_set);

// A pulse-counting pass over the whole trace; no operation calls it.
BOOL DiscFindAll(void);
