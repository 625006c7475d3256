// File-name numbering: one script or one dialog setting serves a numbered
// series of recordings. CnvFlnmNumSub replaces the first run of digits of a
// name by a substitution string; CnvFlnmNumbering replaces a "?" placeholder
// by it, or by a string the user types when the name holds a second "?".
#pragma once

#include "platform/types.h"

// Longest file name without folder (the callers' buffers hold 200 characters).
#define CNV_FLNM_MAX 199

// out_flnm = in_flnm with its first run of digits replaced by sub_flnm (a copy
// of in_flnm when it has no digit). FALSE after a warning when a substitution
// is needed and sub_flnm is empty, or when the result would be longer than
// CNV_FLNM_MAX; out_flnm is then unchanged. The two names may be one buffer.
BOOL CnvFlnmNumSub(const TCHAR *in_flnm, TCHAR *out_flnm, const TCHAR *sub_flnm);

// out_flnm = in_flnm with its first "?" replaced by sub_flnm. When another
// "?" follows, the string is asked for through the input dialog (prompt
// Dsp.EditPostKill_DspStr, preset the last string typed or sub_flnm) and
// replaces the first "?" and the character after it. FALSE after a warning
// for an empty string, a cancelled or unavailable question, or a result
// longer than CNV_FLNM_MAX; out_flnm is then unchanged. out_flnm is in_flnm
// or holds a copy of it.
BOOL CnvFlnmNumbering(const TCHAR *in_flnm, TCHAR *out_flnm, const TCHAR *sub_flnm);
