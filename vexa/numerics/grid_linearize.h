// Intensity linearization of the ASCII import: one intensity column, known at
// uneven input frequencies, resampled onto the even output grid by natural
// cubic spline (zeros across the gaps the import found), or summed into the
// grid's bins for a stick spectrum.
#pragma once

#include "platform/types.h"
#include "vexa/core/typed_arrays.h"

// Factor applied to every value the linearization produces: 1.0, or 1000.0
// after a text file with the extension "xyt" was chosen. Set by the import
// when a file is chosen, kept between calls.
extern double ItnScl_DVal;

// Resamples i_sz points (frequency i_frq_dpt[i], rising and measured from the
// first input point; intensity i_itn_dpt[i]) onto the o_sz points
// o_frq_init + j x o_frq_stp of o_itn_fpt. Cnv.A2B_Stick_Stat selects the
// bin sums (added to what o_itn_fpt holds), Cnv.A2B_Max_FrqLns the gap mode
// (points inside a step wider than Cnv.A2B_Max_FrqSp become 0). While output
// chn (1-3) is not appended to, Cnv.A2B_MaxValue[chn] and A2B_MinValue[chn]
// follow every value written. Needs i_sz >= 2 and o_sz >= 1. With `step`,
// it is called with the points made every GRID_STEP_POINTS output points;
// FALSE from it stops the linearization. FALSE when the work array cannot be
// made, the user aborts after a spline failure, or `step` stopped it.
#define GRID_STEP_POINTS 65536L
typedef BOOL (*GRIDSTEPPROC)(void *ctx, LONG points);
BOOL LinItn(short chn, double *i_itn_dpt, double *i_frq_dpt, LONG i_sz, float *o_itn_fpt, LONG o_sz, double o_frq_stp,
            double o_frq_init, GRIDSTEPPROC step = nullptr, void *ctx = nullptr);

// The spline's work arrays, kept by the caller's workspace between calls.
struct LINITNWORK {
  WorkArray<double> y2, u;
};

// LinItn with the work arrays of work; the same values and messages.
BOOL LinItnWith(short chn, double *i_itn_dpt, double *i_frq_dpt, LONG i_sz, float *o_itn_fpt, LONG o_sz,
                double o_frq_stp, double o_frq_init, LINITNWORK *work, GRIDSTEPPROC step = nullptr,
                void *ctx = nullptr);
