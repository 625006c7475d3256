// Statistics of a point range of a channel file (mean or sum, standard
// deviation, minimum, maximum), stored as the cursor-window results of a
// channel or returned to the caller.
#pragma once

#include <string>

#include "platform/types.h"

// Statistics of points lolim..hilim (both included, either order) of the float
// file `flnm`, stored for channel slot `chn` (0-9) into the first-window
// members of Win (losub_stat TRUE) or the second-window members, then the
// difference of the two windows and the extremes. Sums instead of means when
// Win.CW_Intg_Stat is set. The file is read through the checked input: FALSE,
// with nothing stored, when it cannot be opened (silently), when it was cut,
// grown or rewritten while it was read (a Warning names it and the cause),
// for a bad channel or when memory is short.
BOOL FileGetAveValue(short chn, BOOL losub_stat, TCHAR *flnm, LONG lolim_lval, LONG hilim_lval);

// The same statistics returned through the four results (written only on
// TRUE); touches no shared record, so workers may call it at the same time.
BOOL FileGetAveValueTS(TCHAR *flnm, LONG lolim_lval, LONG hilim_lval, BOOL intg_stat, double *cw_ave_dval,
                       double *cw_stddev_dval, double *cw_min_dval, double *cw_max_dval);

// Why the last FileGetAveValue or FileGetAveValueTS of this thread returned
// FALSE: `cause` holds the words after the file's name ("DOES NOT EXIST", "IS
// A FIFO (NAMED PIPE), NOT A REGULAR FILE", "CHANGED WHILE IT WAS READ", ...),
// empty for a bad channel or short memory; `reported` is TRUE when the call
// showed its own message (a file changed or cut while it was read, a bad
// channel, short memory), so that its caller adds none.
struct RANGESTATSFAILURE {
  std::wstring cause;
  BOOL reported = FALSE;
};
const RANGESTATSFAILURE &FileGetAveValueFailure(void);
