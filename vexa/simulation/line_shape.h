// Line profiles sampled on the grid of a display view: per-view 16-bit
// templates (peak 32767) reused for every line drawn with one pair of widths,
// normalised double-precision profiles of one line (halves below and above the
// centre, with area and peak), and the sum of a normalised profile into an
// array around a centre point.
#pragma once

#include "platform/types.h"
#include "vexa/simulation/ht2sim.h"

// Halves of a normalised profile owned by one caller. The synthesis uses the
// set's own halves in Sim (SimLineShapeDNrm); a caller that runs beside it,
// such as a fit worker, keeps its own pair here so that the two never write
// the same arrays. Start from all zero; free Lo and Hi with DFree1Dim.
struct LINESHAPEBUF {
  double *Lo;   // values at and below the centre, Lo[0] the centre column
  double *Hi;   // values above the centre, Hi[1..]; Hi[0] is not used
  LONG Sz_Old;  // allocated length of both halves
  LONG FPts;    // length of the last profile built
};

// Builds the templates of views 0..3 of set sim_set for the FWHMs Gau_FWHM and
// Lor_FWHM into Sim.LS_SAry (lengths Sim.LS_SPts), and the area of the view-3
// template into Sim.LS_AreaPeak_FVal. With update_stat FALSE nothing is done
// when widths, extent and view steps equal those of the last successful build.
// FALSE after a message box (zero view step, allocation failure); a failed
// build is always redone by the next call. Templates are shared per set:
// callers hold the plotting lock.
BOOL SimLineShapeTemplate(short sim_set, double Gau_FWHM, double Lor_FWHM, BOOL update_stat);

// Builds one line's normalised profile for the set and view of the record into
// the set's halves *lo_dpt, *hi_dpt (the addresses of Sim.LS_Lo_DAry[s][v] and
// Sim.LS_Hi_DAry[s][v], grown as needed, length Sim.LS_FPts[s][v]) and sets
// the record's Area_DVal (sum over the sampled extent times the signed step)
// and Peak_DVal (centre value). FALSE after a message box, or when the
// mountain-averaged calculation fails.
BOOL SimLineShapeDNrm(HT2SIMDEF *ht2simpt, double **lo_dpt, double **hi_dpt);
// The same into halves owned by the caller.
BOOL SimLineShapeDNrmBuf(HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf);

// Adds the set's double halves of view win_view, times itn_scl, into
// ls_dpt[0 .. x_sz-1] around point x_ctr over ls_pts points from the centre;
// points outside the array are left out, and so are points beyond the
// allocated halves. Always TRUE.
BOOL SimLineShapeSum(short sim_set, short win_view, LONG x_ctr, LONG ls_pts, LONG x_sz, double itn_scl,
                     double *ls_dpt);
// The same from halves owned by the caller.
BOOL SimLineShapeSumBuf(const LINESHAPEBUF *buf, LONG x_ctr, LONG ls_pts, LONG x_sz, double itn_scl,
                        double *ls_dpt);

// The HITRAN line calculation that builds the averaged profile of a
// mountain-averaged set (ht_calc FALSE) into the halves buf (null: the set's
// own halves of the record's view); installed by the program
// (SimHTLineCalcBuf). While it is null such a line cannot be built and the
// normalised builder says so and returns FALSE.
extern BOOL (*SimHTLineCalcHook)(BOOL ht_calc, HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf);
