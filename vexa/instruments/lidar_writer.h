// Lidar record writer: records handed over in the netCDF record are written
// into netCDF-4 part files of 900 records each ("KELP_<date>_PART_0000.nc",
// ...), in the layout the lidar import reads, with the digitizer, GPS and
// frequency-converter settings as scalar variables and the site texts as
// global attributes. Nothing in the program calls it yet.
#pragma once

#include "platform/types.h"

// The steps chosen by the flags, in the order open, write, close:
// open prepares the record (part counter, base name from the clock, sizes
// and arrays); write adds one record (NetCdf.Chn1_LPt, Chn2_LPt, DataSum_LPt
// and the [0] elements of MSTime_DAry, USTime_DAry, AZM_DAry, ALT_DAry, the
// epoch time from the clock), opening a new part file when the last one is
// full; close closes the current part file. FALSE after a failure, with its
// message.
BOOL NetCDFFileOpenWriteClose(BOOL open_stat, BOOL wt_stat, BOOL close_stat);
