// Channel-file editing across the cursor window: sections of a float channel
// file zeroed, bridged by a straight line or a flat line at the cursor
// height, or the whole file offset so that the cursor-window mean becomes 0.
// The result is written to a scratch file beside the target that replaces it
// in one rename only when everything succeeded.
#pragma once

#include "platform/types.h"

// cmd_id 0 zero, 1 replace by a line, 2 offset by the cursor-window mean, 3
// replace the stretches under the lines of simulation `sim_set`. With
// msg_stat TRUE the active channel's file is edited interactively (the cursor
// window of the main plot, with questions); with FALSE `iflnm` is edited into
// `oflnm` over `seg_no` sequences of `seq_sz` points, the window lo_pos ..
// hi_pos (both included) of each (a negative seg_no: every whole sequence of
// the file). TRUE when the target was rewritten; FALSE after a refusal, a
// cancel or a failure, with the target and every other file untouched.
BOOL CnvReplaceFile(short proc_set, short cmd_id, short sim_set, TCHAR *iflnm, TCHAR *oflnm, LONG seg_no, LONG seq_sz,
                    LONG lo_pos, LONG hi_pos, BOOL msg_stat);
