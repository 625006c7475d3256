// Euler-angle scan: steps the third principal-to-internal-axis angle of the
// ground state through a full turn in 1-degree steps, fits the constants at
// each angle and tabulates the fitted A, B, C, cross terms and the fit's
// standard deviation in "QorScan.txt".
#pragma once

#include "platform/types.h"

// Refuses (FALSE, with the terms named in "QorScan.txt", on the console and
// in the log) when a term that the conversion writes into the ground state is
// switched off: each step's Hamiltonian must hold all of them (QorScanTerms).
BOOL QorEulerScan(void);

// Switches on (status 1) the ground-state terms that the scan's conversion
// writes at every step and the input has switched off: the three cross terms,
// and PZ, which takes the length of the linear vector (PX and PY become 0).
// The conversion takes the constants as they stand, so a term switched off in
// the input counts with its value. Names the terms on the console and in the
// log. Called before the core arrays are sized, since the statuses decide
// the derivative slots and whether the Hamiltonian is complex.
void QorScanTerms(void);
