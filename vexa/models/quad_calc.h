// First-order nuclear-quadrupole hyperfine structure of one simulated line:
// every rotational level J splits into F = J+I .. |J-I|, the line into the
// components F' <- F'' with |F'-F''| <= 1. QuadCalc leaves the components of
// the line in the set's component list inside the quadrupole record, where
// the synthesis, the key commands, the assignment functions and the fits read
// them; QuadItn gives the relative line strengths of the components.
#pragma once

#include "platform/types.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"

// Area code of the quadrupole unit's detail lines in the debug log.
#define DEBUG_AREA_QUAD 108

// Computes the components of line sim_ln of set `set` (0-8): level values,
// frequencies, relative intensities, F labels and, while NLLsf_stat is 1,
// their derivatives with respect to the coupling constants of both states.
// TRUE when the component list describes the line. FALSE with an empty list
// when there is nothing to compute (negative or out-of-range line, empty set,
// no derivatives, an unusable spin) or after an allocation failure (Error
// box). sim_ln -1 only sizes the component arrays for the set's spin.
// Spins below 1 have no quadrupole moment: their levels are not shifted.
// Allocates nothing per call for spins up to 20.
BOOL QuadCalc(short set, LONG sim_ln, SIMDEF *simpt, QUADDEF *quadpt);

// Relative strengths of the hyperfine components of a line between the
// rotational levels J_l <= J_h with spin I, normalised to a sum of 1: itn[k]
// is the strength of the component between F = QN_FG[k] of the J_l level and
// F = QN_FE[k] of the J_h level. *n1, *n2, *n3 receive the entry count after
// each of the three groups (P/Q/R pairs F-1, F, F+1); *n3 is the number of
// entries. The arrays must hold QuadItnSize(I) entries. Always TRUE.
BOOL QuadItn(LONG J_l, LONG J_h, double I, double *itn, LONG *n1, LONG *n2, LONG *n3, double *QN_FG,
             double *QN_FE);

// Entries QuadItn may write for spin I.
LONG QuadItnSize(double I);
