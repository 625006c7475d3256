// The lists the assignment dialogs show five entries at a time: the
// assigned-line list of a set (its candidate list filled with the assigned
// lines that pass the set's filter), the line behind an entry, and the walks
// of a five-row list (row picks limited to the last entry, one entry up or
// down, stale positions brought back into the list).
#pragma once

#include "platform/types.h"

// Rows an assignment dialog shows.
#define SIM_LIST_ROWS 5

// Fills the set's candidate list (FI_QN_List_Ary) with its assigned lines, in
// line order, that pass its quantum-number and branch filter; the first one
// becomes FI_QN_Sel. Ends line-editing mode and turns AUTO CTR on. Without a
// filter the remembered position AsnList_LastLn is selected when it lies in
// the list. Status part 0: "[%s] SIM [%s] - ASN LINES=[%ld]". TRUE when the
// list has an entry; FALSE when nothing is assigned (Info box, list kept),
// nothing passes the filter, more lines are assigned than FI_AsnLns says
// (Warning, the first FI_AsnLns entries kept) or the list cannot be made
// (Error box). Callers store the result in FI_AsnList_Stat.
BOOL SimAsnListCreate(short sim_set);

// The line behind entry k of the set's candidate list; -1 when the list, the
// entry or the line (stale after a reload) does not exist.
LONG SimQNListLine(short sim_set, LONG k);

// TRUE when line passes the set's filter; a set without quantum numbers
// passes only while both filters are off.
BOOL SimQNFilterPassAny(short sim_set, LONG line);

// Sets the set's filter from the words shown in the filter dialog's lists:
// quantum number 0 "ALL" (off), 1-6 J', Ka', Kc', J", Ka", Kc"; branch 0
// "ALL" (off), 1 P (-1), 2 Q (0), 3 R (+1).
void SimQNFilterWords(short sim_set, int qn_word, int branch_word);

// Positions of a five-row list of tot entries: sel the selected entry, beg the
// entry of the first row.
//
// Brings positions left over from an older list back into it: sel and beg
// inside [0, tot - 1]. FALSE (nothing changed) for an empty list.
BOOL SimListKeep(LONG tot, LONG *sel, LONG *beg);
// Row `row` (0-4) picked: limited to the last filled row, sel = beg + row.
// FALSE (nothing changed) for an empty list.
BOOL SimListPickRow(LONG tot, LONG *sel, LONG *beg, int row);
// One entry up: sel and beg each back by one while above 0.
void SimListLineUp(LONG *sel, LONG *beg);
// One entry down: sel forward by one while below tot - 1, and then beg
// forward by one once sel is 5 or more.
void SimListLineDown(LONG tot, LONG *sel, LONG *beg);
