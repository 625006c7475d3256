// Pulse-height discriminator analysis of a photomultiplier trace: the trace is
// cut into pulse intervals, each interval's height is taken, and for a range
// of discriminator levels the pulses reaching each level are counted (an
// integral pulse-height curve), optionally with the signal-to-noise ratio
// against the curve of a noise record.
#pragma once

#include "platform/types.h"

// Default answer of the noise-file question.
#define PMT_NOISE_FLNM L"BG_PHA.txt"

// Analyses the float values of the open descriptor i_fd (from its position to
// the end) with the levels Cnv.PMTDisc_LvlLo .. LvlHi (LvlTot of them, at
// least 2; level 0 also starts a pulse) and intervals of Cnv.PMTDisc_SkipTot
// samples (at least 1). Asks for the pulse polarity, writes out_flnm + ".txt"
// ("%16.8f %ld": level, pulses reaching it) and, on request, out_flnm +
// "_SN.txt" ("%16.8f %16.1f": level, (S - N) / sqrt(S + N), -1 where both are
// 0) against a noise curve read from a file named through the input dialog.
// Cnl.C_PosFlnm gets the pulse-height file's name. msg_stat is not used.
// TRUE when the pulse-height file was written (also when the noise question is
// cancelled); FALSE on a refusal, a cancel or a failure, after its message.
BOOL PMTDiscLvl(int i_fd, TCHAR *in_flnm, TCHAR *out_flnm, BOOL msg_stat);
