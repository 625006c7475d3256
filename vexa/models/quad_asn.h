// Quadrupole assignments: observed frequencies tied to hyperfine components
// (line, F', F'') of a simulation set, kept per set in the quadrupole record
// as rows of five doubles (frequency, F', F'', line index, uncertainty); the
// unsplit centre frequency of a line derived from its assigned components;
// and the quadrupole assignment file, one component a text line:
//   frequency  uncertainty  F'  J' Ka' Kc'  F''  J'' Ka'' Kc''
// (the "old" form lacks the uncertainty). Under the name "quad_mod.asn" the
// writer makes the assignment part of the second-order run.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"

// Name of the assignment file of a second-order run.
#define QUAD_RUN_ASN_FLNM L"quad_mod.asn"
// Most component lines one assignment file holds.
#define QUAD_ASN_MAX 5000

// Fills Exp_Frq_1st / Exp_Unc_1st of component quad_ln of the current list
// (0 and 1e30 when unassigned); TRUE when line sim_ln has a row for it.
BOOL QuadGetAsn(short set, LONG sim_ln, LONG quad_ln, QUADDEF *quadpt);

// asn_stat 1 adds or updates the row of component quad_ln of line sim_ln
// from Exp_Frq_1st / Exp_Unc_1st; asn_stat 0 removes it (with no rows, it
// releases the list). FALSE for a negative line or an allocation failure.
BOOL QuadMakeAsn(short set, BOOL asn_stat, LONG quad_ln, LONG sim_ln, QUADDEF *quadpt);

// Gives the assigned lines of the set their observed centre frequency: the
// calculated line frequency less the mean calculated-minus-observed of its
// assigned components. sim_mat >= 0: that line only; -1 all lines; -2 all
// lines and a warning when the components found differ from the rows kept.
// Always TRUE.
BOOL QuadAsnCtrFrq(short set, LONG sim_mat, QUADDEF *quadpt, SIMDEF *simpt);

// Writes the set's assignments to the file asn_flnm (replaced as a whole only
// when completely written). "quad_mod.asn" writes every component of each
// assigned line (with "PREDICT ALL" every component of every line), other
// names only the assigned components. FALSE when there is nothing to write
// or the file cannot be written.
BOOL QuadWriteAsnFile(short set, const TCHAR *asn_flnm, QUADDEF *quadpt, SIMDEF *simpt);

// Reads the set's file Asn_TFlnm into its list, matching each line to the
// simulation line with the same six labels. A file that cannot be opened is
// reported and leaves the list as it was. FALSE when refused or abandoned.
BOOL QuadReadAsnFile(short set, QUADDEF *quadpt, SIMDEF *simpt);

// chr 0: skips the rest of the current line (FALSE at the end of the file);
// otherwise reads up to and including the first byte chr (FALSE when the end
// of the file comes first).
BOOL Read2Char(FILE *fp, char chr);
