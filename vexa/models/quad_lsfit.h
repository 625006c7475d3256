// Hyperfine line-shape fit: the quadrupole couplings eQq(zz) and
// eQq(xx)-eQq(yy) of both states, with an overall scale and offset, are
// fitted so that the first-order components of all lines of set A inside the
// marked interval, each drawn as a Lorentzian or Gaussian, match the data of
// the active channel point by point. Levenberg-Marquardt steps of the
// numerical library on work slot 0 of the fit record; progress in "Quad.log".
#pragma once

#include "platform/types.h"

// Name of the fit log.
#define QUAD_LOG_FLNM L"Quad.log"
// Area code of the fit's detail lines (written into the fit log).
#define DEBUG_AREA_QUAD_FIT 106

// Runs the fit. 1 when it ran to its end, and after a refusal that changes
// nothing (no interval marked, no positive point deviation SIG); 0 on any
// other failure, after its message. The couplings go to Quad.Rc_2nd with
// their deviations, scale and offset to the display scaling of set A, the
// final chi-square to Quad.OmC_2nd[0]; a fit that ends on values that are
// not finite changes nothing.
int QuadLineShapeFit(void);

// Model functions of the fit (value and gradient at x for the 1-based
// parameters a[1..27]): the sum of Lorentzian / Gaussian components times
// a[26] plus a[27].
void QuadLorentzian(short proc_set, short set, LONG fc_ct, double x, double *a, double *y, double *dyda, LONG na);
void QuadGaussian(short proc_set, short set, LONG fc_ct, double x, double *a, double *y, double *dyda, LONG na);
