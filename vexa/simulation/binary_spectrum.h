// A simulation set, synthesized on the raw grid of an experimental channel,
// written as a channel data file (headerless little-endian float32), so that
// it can be displayed, processed, exported or scored like recorded data.
#pragma once

#include "platform/types.h"

// Writes set sim_set (or, when the set is in the sum, the sum of every set in
// the sum with the calling set's offset) to out_flnm in the current folder.
// The grid is the set's associated channel, else the active channel; without
// channel data and with at least three lines it offers to create a grid of
// channel 0 (100000 points unless channel 0 has a count, from the first to
// the last line frequency). The file is produced in chunks of Win.X_Data_Sz
// points, each one synthesis (sine baselines with sine_stat), into buffers of
// its own, and replaces out_flnm only when it is complete and on the disk
// (a file the user keeps). TRUE when written;
// FALSE after a refusal, a declined question, a failed synthesis or a file
// that cannot be written (the old file is then untouched).
BOOL SimFIWriteBin(TCHAR *out_flnm, short sim_set, BOOL sine_stat);
// The same as a scratch file that its caller reads back and deletes (the file
// replacement across the lines of a set, the ASCII export with simulation
// columns, the GA scoring): written plainly in place, without a sync; a file
// whose write failed is removed.
BOOL SimFIWriteBinScratch(TCHAR *out_flnm, short sim_set, BOOL sine_stat);
