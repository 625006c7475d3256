// Euler-angle scan: steps the third principal-to-internal-axis angle of the
// ground state through a full turn in 1-degree steps, fits the constants at
// each angle and tabulates the fitted A, B, C, cross terms and the fit's
// standard deviation in "QorScan.txt".
#pragma once

#include "platform/types.h"

BOOL QorEulerScan(void);
