// The optimizer's population of a GA set: the population file (".gap"
// binary, ".gaq" text) read into the set's Pop_DPt with the gene list
// Gene_Idx, the gene means taken into the set's values, and the run-time
// update file the optimizer polls.
//
// Population array: Gene_Tot rows of Pop_Size + 2 doubles in the gene order of
// the file; entries 0 .. Pop_Size - 1 of a row are the gene's values in the
// individuals, entry Pop_Size the low and entry Pop_Size + 1 the high end of
// the gene's range.
//
// Binary file, little-endian: version (16 bytes, NUL-padded), P (int32),
// G (int16), G labels of 8 blank-padded bytes and the label "EOL", then
// (P + 2) * G float64. The text file holds the same tokens separated by white
// space, labels without padding.
#pragma once

#include "platform/types.h"
#include "vexa/records/ga.h"

// Reads the population file named by Pop_TFlnm. TRUE when the whole
// population was read: then Pop_Size, Gene_Tot, Pop_DPt and Gene_Idx hold it.
// Otherwise (any other extension or a missing file silently; an old version
// in the status bar; bad labels, a short value block or sizes the file cannot
// hold with a Warning) no population is loaded, Gene_Idx is {GA_GENE_EOL}
// and Pop_Size and Gene_Tot keep their values. In either case Gene_Sel falls
// back to 0 when it is not below the genes read, and the population display
// is repainted when it is shown.
BOOL GaReadPopFile(GADEF *gapt);

// With GetAve_Stat 1 and a population loaded, stores the mean of every gene
// over the individuals into the set's value member of that gene (the genes of
// the experimental data, the simulation scalar and "UNK" are left alone).
// Always TRUE.
BOOL GaPopAnalysis(GADEF *gapt);

// io_flag 0 writes the run-time update file Ga[0].Update_TFlnm; 1 reads it
// back, taking the first value into Num_Gen and the last three into
// Recalc_Stat, EndCalc_Stat and WaitCalc_Stat. FALSE only when the file
// cannot be opened (or written), or is refused as no regular file or as
// changed while it was read (after a Warning naming it and the cause).
BOOL GaWaitRunUpd(short io_flag);
