// Re-simulation of a set from its rotor constants through the stored frequency
// derivatives: every line frequency is the sum of constant x derivative plus
// the band origin, so a moved constant gives the new spectrum at once.
#pragma once

#include "platform/types.h"
#include "vexa/records/sim.h"

// Recomputes FI_Sim_Erg of the set from FI_Prm and FI_Dev and re-sorts the
// lines. FALSE with a Warning when the set has no derivatives or their count
// does not match the flagged constants, or when the sort fails.
BOOL SimFIDevRun(short sim_set, SIMDEF *simpt);
