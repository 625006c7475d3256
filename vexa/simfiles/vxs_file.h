// Reading and writing simulation files (".VXS"): one set of Sim per file, the
// header of vxs_header.h followed by the set's line blocks. Also the question
// asked before a set with modified assignments is replaced, and the save step
// that writes every modified set and assignment file before the work is saved.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"
#include "vexa/records/sim.h"

// Held by SimFIReadVXS for a whole load; initialised at start-up.
extern CRITICAL_SECTION SimRead_lpCritSect;

// What a call of SimFIReadVXSEx did.
enum SimReadOutcome {
  SIM_READ_LOADED = 0,  // the file was loaded into the set
  SIM_READ_BUSY,        // the set was being loaded already: skipped
  SIM_READ_KEPT,        // the user kept the set's modified assignments: skipped
  SIM_READ_FAILED       // missing, refused or corrupt file, or no memory: set empty
};

// Loads Sim.Dsp_TFlnm[sim_set] + ".VXS" (working folder, else the folder
// above) into the set. slope_stat takes the file's slope and intercept;
// qor_stat 0 takes its quadrupole data, transition moment and temperatures.
// TRUE when loaded or skipped (busy, assignments kept), FALSE when it failed
// (the set is then empty). Every block length and header count is checked
// against the file; a file that does not hold what its header says is refused
// with a Warning and the file is left as it is.
BOOL SimFIReadVXS(short sim_set, SIMDEF *simpt, BOOL qor_stat, BOOL slope_stat);
// The same, telling through *outcome (when not null) which of the four
// outcomes happened.
BOOL SimFIReadVXSEx(short sim_set, SIMDEF *simpt, BOOL qor_stat, BOOL slope_stat, SimReadOutcome *outcome);

// FALSE when the user keeps the set's modified assignments (the set must not
// be replaced), else TRUE.
BOOL SimFIAsnModStat(short sim_set);

// Writes the set as "VXS v6.0" to Sim.Dsp_TFlnm[sim_set] + ".VXS" in the
// working folder. The file is written under a temporary name in the same
// folder, checked and then renamed over the target, so that a failed write
// leaves the old file whole. TRUE when written (the modified flags are then
// cleared); FALSE with the Warning "[%s] SIM [%s]\n\nFAILED TO WRITE VXS FILE
// \n\nABORTING" otherwise.
BOOL SimFIWriteVXS(short sim_set, SIMDEF *simpt);

// Before the work is saved: lists the modified sets and assignment files,
// asks once and writes them. FALSE when the user returns to the program (also
// after a save that was cancelled or failed, when the user does not want to go
// on without it); TRUE otherwise.
BOOL SimFIUpdateVXS(void);
