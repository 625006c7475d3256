// Text files exchanged with the outside second-order quadrupole program:
// the quadrupole input file ("quad_mod.dat" for a run, with the assignment
// lines of "quad_mod.asn" appended, or the record's input file "Quad.in"),
// and the program's output "quad_mod.out" with the calculated lines and the
// fitted constants. Parameter order of the exchange (positions 1-11):
// B+C, B-C, A, eQq(zz), eQq(xx)-eQq(yy), eQq(xz), DJ, DJK, DK, dJ, dK.
#pragma once

#include "platform/types.h"
#include "vexa/records/quad.h"

#define QUAD_RUN_DAT_FLNM L"quad_mod.dat"
// The one name of the program's output: the run deletes it, the program
// writes it and the reader reads it (the record's Output_TFlnm).
#define QUAD_RUN_OUT_FLNM L"quad_mod.out"

// Record flag index of each exchange position (flag 5, eQq(yy), follows 4).
extern const int QuadExchangeFlag[11];

// Writes the constants of state st to in_flnm (replaced as a whole only when
// completely written); "quad_mod.dat" first writes "quad_mod.asn" for set
// `set` and appends its lines. FALSE (after a message) when the assignments
// cannot be written, are fewer than the varied constants, or the file cannot
// be written.
BOOL QuadWriteInputPrm(short set, short st, const TCHAR *in_flnm, QUADDEF *quadpt);

// Reads Input_TFlnm into state st: counts, spin, K max, fit flags and
// constants; values missing near the end leave their members unchanged.
BOOL QuadReadInputPrm(short st, QUADDEF *quadpt);

// Reads Output_TFlnm into the set's second-order lines and the constants of
// state 0. Every line the header promises must be there: a file that ends
// early or lacks a fitted constant is refused and nothing is changed.
BOOL QuadReadOutputFrq(short sim_set, QUADDEF *quadpt);
