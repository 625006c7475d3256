// Transitions and intensities: pairs every ground level with the excited levels
// of J' = J''-1, J'', J''+1 inside the Ka window, computes the a, b, c transition
// amplitudes from the eigenvectors and the direction-cosine factors, weights the
// intensity with Boltzmann and nuclear-spin factors, matches the sorted
// assignment keys and stores the lines in the transition arrays of Qor.
#pragma once

#include "platform/types.h"

// Calculated-line index of each matched assignment lives in Qor.FI_AsnLn_Idx
// (entries 0 .. matched-1); QorAsnLn_Asn holds the assignment number of the
// same entry, so each matched line is used with its own assignment.
extern LONG *QorAsnLn_Asn;
// Number of matched assignments of the latest calculation.
extern LONG QorAsnLn_Matched;
// Uncertainty of each assignment (with Qor.AsnQN_Vector, Qor.AsnErg_Vector).
extern double *QorAsnUnc_Vector;

// Real-path and complex-path calculators; TRUE when at least one line was stored.
BOOL RTrsCalc(void);
BOOL ITrsCalc(void);
// mode 0 allocates the transition arrays with capacity Qor.Trs_MaxLvls; mode 1
// grows them by 10000 lines keeping their contents.
BOOL TrsOut(short mode);
// Releases the transition arrays and the match arrays.
void TrsFree(void);
// Assignment key of a transition: J''<<48 + J'<<32 + tau''<<16 + tau', 16 bits
// per field (tau = J + Ka - Kc lies in 0 .. 2J), so keys ascend with J'', J',
// tau'', tau' in that order.
LONGLONG TrsKey(LONG j2, LONG tau2, LONG j1, LONG tau1);
