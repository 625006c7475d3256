// Line lists written by other programs turned into the line arrays of one
// simulation set: HITRAN records, Pickett and Kleiner catalogs, frequency and
// intensity tables, six- and eight-quantum-number lists, LINDOR line files
// and exciton listings. The caller (the simulation file chooser) saves the set
// afterwards and loads it again, which sorts it.
#pragma once

#include <cstdio>

#include "platform/types.h"

// Reads the text line list ascii_flnm (the picked file's path, absolute or
// relative to the current folder; the current folder is never changed) of
// the kind sim_type into set sim_set of Sim. Kind words: "HITRAN",
// "PICKETT_8QN", "KLEINER_8QN", "ASCII_FRQITN", "ASCII_6QN", "ASCII_8QN",
// "ASCII_LINESDOTDAT", "NEMBO"; another word opens the file and returns TRUE
// without touching the set. Each kind asks its questions first (a cancelled
// question returns FALSE and leaves the set's arrays alone), then counts the
// lines, sizes the set's arrays once to that count and reads the lines again,
// storing the accepted ones without gaps; rejected lines are counted and
// reported in one box at the end. The kind sets the set's header flags, and
// clears those of the blocks it does not fill and frees their arrays, so that
// the set can be saved at once. TRUE when the list was read (also with lines rejected, and with none
// stored: FI_Lines is then 0); FALSE when the file cannot be opened, holds no
// lines (the set is emptied), an array cannot be sized (emptied), a section
// label is missing or a question was cancelled.
BOOL SimFIAscii2Binary(short sim_set, const TCHAR *ascii_flnm, const TCHAR *sim_type);

// The HITRAN kind reads a large list in parts, one thread each, up to one a
// processor; the result is the same for any number of parts. Test seam: the
// number of parts (0: by the size of the list and the processors).
void SimImportHitranParts(int parts);

// Leaves the open text file fp just behind the lbl_no-th line (lbl_no >= 1)
// whose first blank-separated word is match_tstr, and behind skip_lns
// further lines. FALSE when there are fewer such lines or the file ends
// while the further lines are skipped.
BOOL SimFindLineLabel(FILE *fp, const TCHAR *match_tstr, LONG skip_lns, LONG lbl_no);
