// Co-adding of numbered channel files: the point-by-point average of the
// float files inbase + "%03d" over a range of numbers, each file weighted by
// the number of acquisitions it already holds.
#pragma once

#include <vector>

#include "platform/types.h"

class CheckedInput;

// Averages inbase_flnm + "%03d" for the numbers bave_sval .. eave_sval into
// out_flnm: point i = sum of w x point i / sum of w, with w the next 32-bit
// count of num_flnm (null or empty: no weights file) and 1 for a count of 0,
// for a count missing at the end of that file and without the file. Every file
// must have the first file's length and the first number must not exceed the
// last. The result goes to a scratch file beside out_flnm that replaces it
// only after every input was read, so the output may be one of the inputs and
// a failure leaves it as it was. msg_stat adds the status texts and the final
// report. TRUE when the average was written; FALSE after a message.
BOOL ManBinFileCoadd(TCHAR *inbase_flnm, TCHAR *out_flnm, TCHAR *num_flnm, short bave_sval, short eave_sval,
                     BOOL msg_stat);

// The same with the counts given in memory (null: no weights), for callers
// that take them from a slice of a longer count file; counts[j] belongs to
// number bave_sval + j. caller names the routine in the messages.
BOOL ManBinFileCoaddCounts(const TCHAR *caller, const TCHAR *inbase_flnm, const TCHAR *out_flnm,
                           const std::vector<LONG> *counts, short bave_sval, short eave_sval, BOOL msg_stat);

// Reads the 32-bit counts [first, first + n) of num_flnm into counts; FALSE
// (without a message) when the file cannot be opened or holds fewer values.
BOOL CoaddReadCounts(const TCHAR *num_flnm, LONG first, LONG n, std::vector<LONG> *counts);
// The same from the open count file `in`, which stays open (its Fault() then
// says whether it changed while it was read).
BOOL CoaddReadCounts(CheckedInput &in, LONG first, LONG n, std::vector<LONG> *counts);
