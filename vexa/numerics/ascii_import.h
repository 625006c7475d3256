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
//
// Sizes: the output grid holds at most DATA_NEW_POINTS_MAX points per channel
// (a larger one gets a coarser step, with a Warning naming the limit), an
// existing output resampled to the new step no more (refused), and a grid
// above DATA_ASK_POINTS points is converted from the dialog (dialog_stat 1)
// only after a question.
BOOL CnvA2BFile(short pre_stat, BOOL open_stat, BOOL dialog_stat);

// Progress of a conversion that writes its outputs (pre_stat 2), called now
// and then on the converting thread with the work done so far and the whole
// work, in steps of the conversion (lines checked and read, grid points made
// and written). Returning FALSE stops the conversion at its next step: it
// then ends with FALSE, no message, and every output file as it was.
typedef BOOL (*A2BPROGRESSPROC)(void *ctx, double done, double total);
// CnvA2BFile with its progress reported to `progress` (null: none).
BOOL CnvA2BFileProgress(short pre_stat, BOOL open_stat, BOOL dialog_stat, A2BPROGRESSPROC progress, void *ctx);
