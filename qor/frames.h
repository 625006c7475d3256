// Axis frames of qor: the tensor step of a rotated state (SimTrans, declared in
// hamiltonian.h) and the transition-moment projections on the a, b, c axes of
// the frame the moment is given in.
#pragma once

#include "platform/types.h"

// Sets Qor.A_Prj, B_Prj, C_Prj from the transition-moment settings (method 0:
// magnitude squared and two angles; 1: signed percentages of the squared
// moment), rotates them into the frame of state Qor.TDM_Frame when its Euler
// angles are not all zero, sets the band-type flags A_Type, B_Type, C_Type and
// writes the phase II lines of the moment to the log.
BOOL QorTransMoment(void);
