// ASCII spectrum import: a text table of frequencies (X) and up to three
// intensity columns (Y1-Y3), possibly at uneven steps, with gaps or repeated
// frequencies, becomes up to three channel files (floats) that share one
// evenly spaced frequency axis. Every setting and finding is an A2B_ member
// of the conversion record Cnv; the import dialog edits them and shows what
// the import found.
#pragma once

#include "platform/types.h"

// pre_stat 0: find the data lines and derive the input range, the output range
// and the steps; 1: also check the step of every data line (accepted and
// dropped counts); 2: also convert and write the outputs. open_stat 1: the
// text file was just chosen (sets ItnScl_DVal, takes the "xyt" layout, moves
// a title line out of the data). dialog_stat 1: the outputs become channels
// 1-3 of the display with the new axis.
//
// The outputs are written under temporary names and replace their files only
// when the whole conversion succeeded: a refusal or an abort leaves every
// output file as it was. FALSE when the text file cannot be opened, an output
// cannot be read or written, an array cannot be made, the settings name one
// file column twice, the spline fails, the user aborts or a substitution has
// no valid marks; TRUE otherwise, also after the warnings that convert
// nothing (no number in the first or last data line, degenerate ranges, no
// accepted line).
BOOL CnvA2BFile(short pre_stat, BOOL open_stat, BOOL dialog_stat);
