// The GA input file: the text file that hands a GA set to the outside
// optimizer and keeps it on disk. The writer produces the current layout
// ("v3.0"); the reader also takes the older layouts "v2.0", "v2.1", "v2.2"
// and "1.0", the two short function-set forms "LINE" and "SINE", and (by the
// extension ".ini" or ".INI") the optimizer's own parameter form.
#pragma once

#include "platform/types.h"
#include "vexa/records/ga.h"

// Debug area of the GA unit: its functions write their entry, exit and
// detail lines into the debug log while Debug.Local holds it.
#define DEBUG_AREA_GA 118

// Rows of a set's genes as the input file holds them: status, low bound,
// high bound and value. Row i is gene i of Gene_TList for i below
// GA_GENE_ROWS (the last label, "UNK", has no row).
#define GA_GENE_ROWS 50
// Genes that the population means update: 0 to GA_GENE_MEANS - 1 (the
// experimental-data and simulation-scalar genes are left to the fit).
#define GA_GENE_MEANS 46
struct GAGENEROW {
  BOOL *stat;
  double *lo;
  double *hi;
  double *val;
};
// Fills rows[0 .. GA_GENE_ROWS - 1] with the members of set g.
void GaGeneRows(GADEF *g, GAGENEROW rows[GA_GENE_ROWS]);

// Writes the set as a GA input file out_flnm in the current layout,
// replacing an existing file without asking. The file is written under a
// temporary name beside the target and renamed over it when every write
// succeeded, so a failed write leaves the old file whole. Gene_Tot becomes the
// number of rows whose status is 1. FALSE, without a message (the callers
// report), when the file cannot be written.
BOOL GaWriteInputPrm(GADEF *gapt, const TCHAR *out_flnm);

// Writes GA set 0 as out_flnm; a failure is reported with the Warning
// "FAILED TO WRITE GA INPUT FILE [%s]\n\nABORTING". The file pickers and the
// optimizer start use it.
BOOL GaWriteSet0(TCHAR *out_flnm);

// Reads one GA input file into the set. TRUE when read; FALSE when the file
// cannot be opened (silently; the ".ini" form with a Warning), its version is
// not known, the user declines a "1.0" file, or a checked row does not give
// all its values ("Corrupted Line" shows the row). Names and words longer than
// their members count as a short row. The set keeps what was read before a
// bad row.
BOOL GaReadInputPrm(GADEF *gapt, const TCHAR *in_flnm);

// The base name's population file: base + ".gap", or base + ".gaq" when no
// file base + ".gap" exists. The score file is base + ".gao".
void GaOutputNames(GADEF *gapt);
