// The line function of the Voigt line-shape fit: the value of one line at one
// frequency (a Voigt profile through the Faddeeva function, the HITRAN
// mountain-averaged profile, or a precomputed row), and the precomputed
// unit-intensity rows of the fitted lines of a mountain-averaged set.
#pragma once

#include "platform/types.h"

// Value of line sim_ln of set sim_set at frequency v_frq for its parameter
// block prm: prm[0] intensity, prm[1] centre (absolute), prm[2] Gaussian FWHM,
// prm[3] Lorentzian FWHM. For a set that is not mountain-averaged the shape
// is the Voigt profile of |prm[2]| and |prm[3]| (its Gaussian or Lorentzian
// limit when the other width is 0), divided by its peak while
// Lsf.Nrm_Stat[sim_set] is 1 (prm[0] is then the peak height, otherwise the
// area), rounded to single precision. A mountain-averaged set whose centres
// move (Lsf.CtrFrq_Stat or Lsf.CtrFrq_Shift) takes its shape from the HITRAN
// line calculation (SimHTLineCalcHook); one with fixed centres takes
// ls_dpt[fc_ct], the line's precomputed row at data point fc_ct of the fit
// interval (0 outside the interval). A failed evaluation gives 0. Shows no
// message; safe on any thread (it keeps the peaks of recent width pairs per
// thread).
double VoigtFuncCalc(short sim_set, LONG sim_ln, LONG fc_ct, double *ls_dpt, double *prm, double v_frq);

// Fills, for a mountain-averaged set, the row of every fitted line
// (Lsf.Idx_Beg .. Lsf.Idx_End; row j belongs to line Lsf.Idx_Beg + j, as the
// model passes them) with the line's unit-intensity profile at the
// Lsf.Fit_USz raw points of the fit interval from Lsf.Fit_Beg[0]. The rows
// must hold Lsf.Fit_USz values each; prm is not used (the averaged profile
// takes its widths from the HITRAN lines). FALSE after a Warning box.
BOOL VoigtFuncInit(short sim_set, double **ls_dptpt, double *prm);
