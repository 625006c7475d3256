// FFT smoothing and deglitching of channel files: glitch detection against
// an FFT-smoothed copy, a glitch list, and the copy with the glitches replaced.
#pragma once

#include "platform/types.h"

// Finds single-point glitches of the float data read from the current
// position of `i_fd` (deviation from an FFT-smoothed copy, window Cnv.FFT_Win,
// above Cnv.Degl_Win), lists them in a temporary text file and writes the
// deglitched copy to `o_fd` through DeglitchSub. `in_flnm` names the file in
// messages; `proc_set` is not used. FALSE after its message on a failure.
BOOL FFTDeglitchFile(short proc_set, int i_fd, int o_fd, TCHAR *in_flnm);

// Reads `deglitch_no` lines ("position value") of the glitch list `flnm`,
// copies the whole data file from its start to `o_fd` with the listed points
// replaced, and deletes the list. FALSE after its message on a failure.
BOOL DeglitchSub(int i_fd, int o_fd, TCHAR *flnm, LONG deglitch_no);
