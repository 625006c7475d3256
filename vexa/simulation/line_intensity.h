// Drawn intensity of one line of a simulation set: the stored intensity,
// optionally re-weighted by the direction of the transition moment (band-type
// percentages or dipole amplitudes) and by a Boltzmann factor at one or two
// rotational temperatures, without recomputing the set.
#pragma once

#include "platform/types.h"

// Intensity of line sim_ct of set sim_set from the members of Sim:
// - TDM_Global_Stat clear: FI_Sim_Itn.
// - TDM_Global_Stat set, FI_Amp_Stat set: (a Ra + b Rb + c Rc)^2 (plus the same
//   from the imaginary amplitudes with FI_Imag_Stat), the projections a, b, c
//   being sign(P) sqrt(|P|/100) of the percentages FI_TDM_Pc.
// - TDM_Global_Stat set, FI_Amp_Stat clear: FI_Sim_Itn times the percentage of
//   the line's band type 'A', 'B' or 'C' over 100; other band types unchanged.
// With RTemp_Global_Stat and a first temperature T1 > 0 the Boltzmann factor of
// the lower level energy follows (one or two temperatures; for single-state
// sets with stimulated emission and the factor nu x 1e-4). A negative lower
// energy gives 0 and is counted; at the set's last line a count including a
// negative last line is shown in status-bar part 3. A level index outside the
// level-energy array gives 0 and is reported once per pass in part 3.
// The counters are kept per calling thread, so the synthesis and the dialogs
// of different threads do not mix their counts.
double SimFIItnCalc(short sim_set, LONG sim_ct);

// The factor from the stored to the drawn intensity of line sim_ct (the drawn
// intensity of a stored intensity of 1); 0 when the drawn intensity does not
// follow the stored one (amplitude-weighted transition moments) or is 0 for
// any stored value (a negative lower-level energy).
double SimFIItnWeight(short sim_set, LONG sim_ct);
