// Between a GA set and the rotor record: the GA set keeps excited-state
// constants as deltas from the ground state, may hold B+C and B-C in place of
// B and C, a temperature ratio in place of the second temperature, and the
// origin as a gene plus an offset; the rotor record holds absolute values.
#pragma once

#include "platform/types.h"
#include "vexa/records/ga.h"

// ga2qor_stat 1 copies the set into Qor, any other value copies Qor into the
// set. Only values move: no gene status or bound changes. In the direction
// into Qor the rotor record's inertial defect is left as it is. Always TRUE.
BOOL Ga2QorPrmCopy(GADEF *gapt, BOOL ga2qor_stat);
