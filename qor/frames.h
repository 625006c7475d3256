// Axis frames of qor: the tensor step of a rotated state (SimTrans, declared in
// hamiltonian.h), the transition-moment projections on the a, b, c axes of
// the frame the moment is given in, and qor's own transforms of one state's
// first nine constants (A, B, C, PX, PY, PZ, PXPY, PXPZ, PYPZ) between its
// internal-axis and principal-axis frames, which the Euler-angle scan uses.
#pragma once

#include "platform/types.h"

// Sets Qor.A_Prj, B_Prj, C_Prj from the transition-moment settings (method 0:
// magnitude squared and two angles; 1: signed percentages of the squared
// moment), rotates them into the frame of state Qor.TDM_Frame when its Euler
// angles are not all zero, sets the band-type flags A_Type, B_Type, C_Type and
// writes the phase II lines of the moment to the log.
BOOL QorTransMoment(void);

// Internal-axis frame to principal-axis frame, in place. Chi (P2I_DC[2]) equal
// to 0 diagonalises the tensor: A, B, C become its largest, middle and
// smallest eigenvalue and the linear vector is projected on the eigenvectors
// as the solver returns them (PX on the middle one, PY on the smallest, PZ on
// the largest); any other chi rotates back by the given angles (tensor
// D^T M D, linear vector D^T p). Both set the cross terms to exactly 0 and
// leave the angles as they are. FALSE, with a log line and nothing changed,
// when A, B or C is zero or the work vector cannot be allocated.
BOOL QorHamIAF2PAF(const double *P2I_DC, double *RC);

// Principal-axis frame to internal-axis frame, in place: phi and theta (written
// to P2I_DC) turn the linear vector onto +z (each 0 when the vector has no
// part to turn), chi stays as given; the constants are rotated by the Euler
// matrix of the three angles and PX, PY set to exactly 0. TRUE.
BOOL QorHamPAF2IAF(double *P2I_DC, double *RC);
