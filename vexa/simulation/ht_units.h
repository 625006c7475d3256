// HITRAN units and the pressure scan: a HITRAN set is held in the display's
// frequency unit (MHz or cm-1) and written to its file in cm-1; the scan
// writes the absorption at the cursor against a series of absorber pressures.
#pragma once

#include "platform/types.h"

// Brings HITRAN set set_beg (all nine for -1) to cm-1 (cm_stat TRUE) or to
// the display's unit (FALSE, MHz unless the display is in "CM-1"): centres,
// lower-state energies, the high-frequency cut and the air and self widths
// and air shifts, toggling Sim.HT_MHz_Stat. A display in "NM" leaves a set
// where it is (status text), except that cm-1 for writing is always reached.
void SimHTUnitsChange(short set_beg, BOOL cm_stat);

// "SCAN" of the HITRAN dialog: asks, picks a float32 file of pressures in
// Torr and writes "HITRAN_AvsP.txt", one line per pressure (the pressure in
// Torr and the set's absorption coefficient at the cursor). TRUE when done
// or declined; FALSE when the pick, the read or the output failed, or the
// cursor lies outside the data window. The set's self pressure is restored.
BOOL SimHTScanProc(short sim_set);
