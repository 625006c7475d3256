// Least-squares fit of the rotor constants to the assigned lines. The model is
// linear in the constants (every level energy is the sum of constant times
// energy derivative), so each exact-energy cycle recomputes levels and
// derivatives, solves the weighted linear problem for the constants by
// singular value decomposition, rejects lines by their observed minus
// calculated value and stores the new constants.
#pragma once

#include "platform/types.h"

// FALSE, among the other failures, when the weighted design matrix of the
// varied constants is rank-deficient (with its columns scaled to unit length,
// a singular value below 1e-10 of the largest): the fit names the constants
// the lines cannot tell apart and changes none of them.
BOOL LsfTrs(void);
// The constants the last LsfTrs could not tell apart ("GROUND B, GROUND C"),
// or "" when its design matrix had full rank.
const char *LsfUndetermined(void);
// Prints the constants order[first..last] of the parameter list (labels -(k+1)
// ground entry k, k+1 excited entry k); new_v nullptr lists the names only.
void LsfPrntPrm(LONG first, LONG last, const LONG *order, const LONG *labels, const double *new_v,
                const double *old_v, const double *stddev);
// Releases Qor.RC_CovarianceMat.
void LsfCovFree(void);
