// Threefold internal-rotation barrier: from the constants of an A-state and an
// E-state simulation set to the barrier height V3, the rotational constant
// F_RR of the top and the angles between the top axis and a, b, c, and back.
// Works on Sim, on the records W36 (per-set results) and W36F (working data)
// and on the hindered-rotor kernel w36_. Frequencies are MHz inside; V3 and
// F_RR are kept in cm-1, angles in degrees.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/sim.h"

// MHz per cm-1.
constexpr double W36_MHZ_PER_CM = 29979.2458;

// Derives V3 and F_RR (MHz, out) and the direction cosines Lambda of the top
// axis from the E-state constants EL_RC (A, B, C, PX, PY, PZ) with the sign
// factors Sign, refining the rigid-rotor constants RR_RC (in/out) and filling
// the corrections and cross-term constants of rotor rot_no, state st_ct in
// W36F. AL_RC are the A-state A, B, C; AL_SD, EL_SD are accepted for the
// F_RR refit, which is never on. Traces to out_fp when given. FALSE with a
// Warning when the input cannot give a barrier (F or the reducing factor zero
// or not a number, all linear terms or rotational constants zero, a target
// |W(1)| of 2 or more) or the search or the cycles do not converge within
// their bounds; the outputs are then not to be used.
BOOL W36Barrier(short rot_no, short st_ct, FILE *out_fp, double *Lambda, const double *Sign, double *RR_RC,
                const double *AL_RC, const double *EL_RC, double *V3, double *F_RR, const double *AL_SD,
                const double *EL_SD);

// Prepares state st_no of E-state set `set` for the V3 dialog: collects the
// A-state partner's and the set's constants, with frame_stat decides the
// frame anew from the cross-term derivative flags, moves internal-frame
// constants into the principal frame, runs W36Barrier and stores V3, F_RR,
// the direction cosines and angles in W36. FALSE (nothing changed) when the
// set has no A-state partner or the barrier was refused.
BOOL W36InitValue(short set, short st_no, SIMDEF *simpt, BOOL frame_stat);

// Computes the E-state constants of state st_no of `set` from V3, F_RR and
// the angles in W36 and the A-state partner's A, B, C, writes them into the
// set (back into the internal frame when the set uses one, keeping the sign
// each constant had) and re-simulates the set from its derivatives. Without a
// partner: "DEFINE AA-STATE SIM CHN FIRST" in the status bar, TRUE, nothing
// changed. FALSE with a Warning (nothing changed) when F_RR, V3 or the
// reducing factor give no finite constants.
BOOL W36DevRun(short set, short st_no, SIMDEF *simpt);

// Indices of A, B, C (abc[0..2]) in descending order into order[0..2]: a
// constant strictly above both others first, the other two in descending
// order, the later index first when they are equal; when no constant is
// strictly the largest, order keeps its value.
void W36AbcOrder(const double *abc, short *order);
