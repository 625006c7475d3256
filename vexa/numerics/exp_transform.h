// Time-to-frequency transform of an experiment channel (window set 0-9) and
// its phase correction, on the transform record Exp: the marked stretch of the
// channel's time record becomes its frequency record (magnitude, real and
// imaginary parts, phase), the real and imaginary parts are rotated by a
// phase polynomial in frequency (chirp delay and rate) less the measured
// phase of an associated channel, and the per-line phase zeroing finds, for
// each line of the simulation shown with the channel, the rotation that makes
// the line a pure absorption peak.
//
// Files, all beside the time record and named after it: base + "Ma", "Re",
// "Im", "Ph" (the transform) and base + "RePS", "ImPS" (the corrected parts
// saved by the phase zeroing); headerless float32.
//
// GUI thread only: the held copies of the uncorrected parts and the Exp
// members are not locked.
#pragma once

#include "platform/types.h"

// Transforms the stretch between the time window's FFT marks
// (Win.Child_FFTMark_LAry; equal marks: the whole record of
// Cnl.C_Tot_UPts[win_set][win_type]), zero-padded to Trans_FFTZPad_Scalar
// times the record length and windowed by the channel's Tukey setting, into
// the four files, and loads the magnitude (and, with Trans_FFTMChn_Stat, the
// real part, imaginary part and phase) as the channel's frequency record. Sets
// the frequency window's step in MHz per bin, Trans_Freq_USz and its copies,
// and reapplies an existing phase correction. FALSE after its message; a
// refused or failed transform clears Trans_FFTMChn_Stat.
BOOL FFTwUpdate(short win_set, short win_type);

// Rotates the held uncorrected real and imaginary parts of the bins
// [lolim_lval, hilim_lval) by the channel's phase correction (degrees, kept in
// Trans_Phase_DAry) into the real part (kind 1, dispersion) and the imaginary
// part (kind 2, absorption). FALSE without a message while Trans_FFTMChn_Stat
// is 0; FALSE after a message for a zero chirp rate, a bad range, unreadable
// parts or an associated phase shorter than the range (the arrays are then
// left as they were).
BOOL FFTwPhaseShift(short win_set, LONG lolim_lval, LONG hilim_lval);

// Per-line phase zeroing against the first displayed simulation associated
// with the channel: for each line between the main plot's marks lolim_lval
// and hilim_lval whose window of +-hwid_lval bins lies inside the record,
// finds the trial phase (0..359 degrees) that balances the dispersion around
// the absorption peak, puts it into the correction, applies it and saves the
// corrected parts as base + "RePS" and "ImPS". rd_stat 1 rereads the real and
// imaginary files. Asks before it starts; FALSE after No or a message.
BOOL FFTwPhaseZero(BOOL rd_stat, short win_set, LONG lolim_lval, LONG hilim_lval, LONG hwid_lval);
