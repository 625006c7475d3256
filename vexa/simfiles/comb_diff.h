// Combination differences of a simulation set: the lines that share the
// selected line's lower or upper level, the lines that close loops of four
// with them, and fix sets, groups of lines sharing an upper level whose
// calculated frequencies are shifted together by the mean observed - calculated
// offset of their assigned members.
#pragma once

#include "platform/types.h"

// Builds the lists of selected line sim_ct1 within the calculated-frequency
// window (frq_beg, frq_end) (equal ends: the raw data range of the active
// channel) and, with fix sets in use, finds or forms the line's fix set. FALSE
// after an allocation failure, TRUE otherwise (also with no line selected).
BOOL CombDiffFind(short sim_set, LONG sim_ct1, double frq_beg, double frq_end);

// Applies fix set cd_set when it is marked applied (FI_CD_FixSel_Stat 1):
// saves each member's calculated frequency and adds the mean obs - calc of the
// assigned members; otherwise restores the saved frequencies. Always TRUE.
BOOL CombDiffFixRestore(short sim_set, LONG cd_set);

// Appends ".acd" to the name in wt_flnm (a buffer of MAX_PATH characters) and
// writes one line per member of every applied fix set. FALSE when the file
// cannot be created.
BOOL CombDiffWrite(TCHAR *wt_flnm, short sim_set);

// Frees the fix sets of a set and switches fix sets off.
void CombDiffFixFree(short sim_set);

// TRUE when line passes the set's quantum-number and branch filter (each test
// only when switched on).
BOOL SimQNFilterPass(short sim_set, LONG line);
