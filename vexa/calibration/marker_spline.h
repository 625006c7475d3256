// Marker-spline linearization: the marker position file (one ascending point
// index per line, "Mks" by default) read into the calibration record with its
// spacing statistics, and a channel file resampled interval by interval so
// that every marker interval (one free spectral range, Dsp.Fsr) becomes
// Dsp.Pts_FSR points spaced Dsp.Frq_Stp[3] apart.
//
// The marker arrays are 1-based: Cnl.Mks_Pos[0] is the implicit start 0 and
// Cnl.Mks_Pos[1 .. Cnl.Mks_UPts] are the positions read; Cnl.Mks_Dif[i] =
// Mks_Pos[i] - Mks_Pos[i - 1], Cnl.Mk_MaxDif the largest of them.
#pragma once

#include "platform/types.h"

// Reads Cnl.C_PosFlnm into the marker arrays (a first position 0 is the
// implicit start and is not counted) and sets Cnl.Mks_UPts, Cnl.Mk_MaxDif,
// Cnl.C_Ave_Dif (mean spacing, rounded) and Cnl.C_RelLin_RMS (RMS of the
// relative spacing linearity in percent). L_Fin_Mk 0 selects every marker
// (L_Init_Mk 0, L_Fin_Mk the count); with L_NearMk_Stat the first and last
// index are the markers nearest to the marks of processing set 0. With
// prompt_stat the failures and the statistics are shown; without it only an
// allocation failure is. FALSE when the file does not open, a line begins
// with a number that is no position ("100.7" is refused, not cut to 100;
// the markers are then left as they were) or memory is short.
BOOL CsMkOpenRead(BOOL prompt_stat);

// The mean marker spacing (rounded, as Cnl.C_Ave_Dif) and the largest
// spacing of the marker position file flnm, read as CsMkOpenRead reads it,
// without touching the records or showing anything. FALSE when the file
// does not open or holds a line whose number is no position.
BOOL CsMkFileSpacing(const TCHAR *flnm, LONG *ave_dif, LONG *max_dif);

// Makes the marker arrays hold the n positions (1-based, [0] = 0) with their
// differences, Cnl.Mk_MaxDif and Cnl.Mks_UPts; the statistics are left alone.
// FALSE after an Error box when the arrays cannot be made (Mks_UPts is then 0).
BOOL CsMkSetPositions(const LONG *pos, ULONG n);

// Linearizes Cnl.L_InFlnm into Cnl.L_OutFlnm over the marker intervals
// L_Init_Mk + 1 .. L_Fin_Mk (the markers are read first when none are held):
// each interval of n samples is spread over one free spectral range, a
// natural cubic spline is laid through the samples and Dsp.Pts_FSR values are
// taken from it at steps of |Dsp.Frq_Stp[3]|; a sample of exactly 0 keeps its
// output point 0. An input that ends inside an interval ends the output with
// the interval before it (warning, result 1). The output replaces an older
// file only when it is complete. Returns 1 when the output was written, 0
// after a refusal or failure with its message.
int CsF2ISetup(void);

// Threads of CsF2ISetup: 0 (the default) uses the machine's cores, n uses n.
// The output is the same for every count.
void CsF2ISetThreadCount(int threads);
