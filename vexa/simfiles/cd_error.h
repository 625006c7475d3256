// Combination-difference error analysis: pairs of assigned lines that share an
// upper level, their observed frequency difference against the calculated
// ground-state level difference, and a straight-line fit of the deviation that
// shows a frequency-scale error of the data as a slope.
#pragma once

#include "platform/types.h"

// Collects the pairs of the set inside (frq_beg, frq_end), writes them to
// Qor.CD_Out_TFlnm and fits deviation = slope x difference + intercept (slope
// varied from Qor.CD_Slp, intercept held at Qor.CD_Intp). TRUE with
// Qor.CD_Slp, Qor.CD_Intp and Qor.CD_Match_ULns set; FALSE after a message.
BOOL CDErrorAnalysis(short set, double frq_beg, double frq_end);
