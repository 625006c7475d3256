// Lookups in an older family of text files from laser-induced-fluorescence
// population studies of diatomic radicals, used by the simulation printout:
// the line database (one numbered line per transition: number, label,
// position, transition probability, lower-state energy and J), the UV
// calibration file (per database line two calibration values and the place
// of its population) and population files (sections of "POP" rows). File
// names given with "..\" in front name the folder above the current one.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

// Characters a label buffer of DataBaseInfo holds (its end included).
#define POP_LBL_LEN 50

// The population at position pos (1 to 65) of section `set` (0: from the
// start of the file; else behind the set-th line whose first word is "#") in
// the population file "..\" + Sim.Dsp_TFlnm[sim_set]: the word pos + 1 of the
// fifth "POP" row of the section; the same word of the line after that row,
// as an integer, goes into *var_ind (1 when there is none). Results: the
// value; -1.0 when the row has no number at that position (also for a
// position outside 1-65); -2.0 when the file ends before the section, before
// its fifth "POP" row or right after it; -3.0 when the file cannot be opened
// or changed while it was read, with "[<file>] <cause>" in *fault when given.
// No message.
double GetPopFromFile(short sim_set, short set, short pos, short *var_ind, std::wstring *fault = nullptr);

// On the line database fp (opened by the caller), finds the line numbered ln
// and returns ln with its label (at most POP_LBL_LEN - 1 characters),
// position, transition probability, lower-state energy and lower-state J;
// 0 when no line has that number. set (0 or 1) names the database: its first
// call counts the lines from the file's position into Sim.Pop_DB_Lines[set]
// (callers make it with ln 0). A search goes on from where the previous one
// stopped and wraps at the end of the file, so that increasing numbers read
// the file once; it gives up after one pass, or at the line it last found.
short DataBaseInfo(FILE *fp, short set, short ln, TCHAR *lbl, float *frq, float *tp, float *gerg, float *gj);
// Forgets the line numbers DataBaseInfo remembers for both databases, so that
// the next call counts again (another database file).
void DataBaseInfoForget(void);

// Opens the UV calibration file flnm and returns ln with the calibration
// values m1, m2 and the population section and position of the line numbered
// ln; 0 (m1 = m2 = 0) when there is no such line; -1 with the Error "CANNOT
// OPEN FILE [%s]" when the file cannot be opened.
short UVCalInfo(const TCHAR *flnm, short ln, float *m1, float *m2, short *set, short *pos);
