// Power normalization fit: the scalar Vm and the power offset Vp of the
// normalization N = Vm (S - Vs) / (P - Vp) (the file operation "NORMALIZE")
// found by a straight-line fit of the signal S against the power P.
#pragma once

#include "platform/types.h"

// Fits the signal in_flnm as p0 P + p1 of the power nrm_flnm over the points
// mark_lo .. mark_hi (equal marks: the whole signal file), with rejection
// level lsf_rejlv, and sets Cnl.N_Vm_Mult = <S> / p0 and Cnl.N_Vp_Ofs =
// -p1 / p0, so that the normalized signal keeps the mean <S> of the input.
// With Cnl.N_AC_Stat the signal's low-pass copy (name followed by "f",
// window Cnv.FFT_Win) is subtracted first and Vp = -(p1 + <S>) / p0. The
// fit's report goes to "LLsf.log". FALSE after its message; a fitted p0 of 0
// resets Vm to 1 and Vp to 0.
BOOL LsfPowerNrm(short proc_set, TCHAR *In_TFlnm, TCHAR *Nrm_TFlnm, LONG mark_lo, LONG mark_hi, double lsf_rejlv);
