// The point-by-point average of the selected channels' files.
#pragma once

#include "platform/types.h"

// Averages the data files of the channels selected in Cnv.Cnv_Stat point by
// point into Cnv.AveOut_TFlnm. zero_id 0 asks whether zeros count, 1 counts
// them, other values skip them. file_set >= 0 reports an input that cannot be
// opened and fails; a negative file_set averages the files opened before it.
BOOL AveDspFiles(short zero_id, short file_set);
