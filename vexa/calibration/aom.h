// Acousto-optic modulator (AOM) calibration: the ramp calibration table from
// ramp voltage to optical frequency offset, the fixed ramp polynomial, the
// demodulation of a channel against a phase reference, and the linearization
// of a scan recorded while the AOM swept the laser over free spectral ranges
// (FSR) marked by jump points.
//
// Channel roles come from Aom.Radio_Chn ([0] data, [1] ramp voltage, [2] and
// [6] error signals, [3] marker, [4] output, [5] phase reference) and name the
// files of the processing set in Cnv.Out_TFlnm.
#pragma once

#include "platform/types.h"

// Builds the ramp table into the three arrays (always the addresses of
// Aom.RmpVolt_pt, Aom.RmpFrq_pt, Aom.RmpV2F_pt, reallocated here and owned by
// the record): from the ramp file Aom.RmpCal_TFlnm when Aom.RmpCal_Stat is 1
// and the file opens (header with the RF range, the row count and the
// averages, then rows of voltage and RF frequency), otherwise a straight line
// of 100 rows from VO_Min to VO_Max. A row's frequency is its RF offset from
// the band edge times Aom.RF_Scalar: (rf - RF_CalLo) x RF_Scalar, or
// (RF_CalHi - rf) x RF_Scalar for a reversed ramp (Aom.RF_RevRmp_Stat); the
// linear ramp uses the same offsets. The table needs 2 or more rows of
// strictly ascending voltage. Sets Aom.VO_Min/VO_Max to the first and last
// voltage and the spline second derivatives. FALSE after its message.
BOOL AomRFCalib(float **volt_pt, float **frq_pt, float **v2f_pt);

// The fixed fourth-order ramp polynomial: frequency of a ramp voltage.
float AOMPolyFit(float volt);

// Demodulates the data channel against the phase reference over the samples
// mark_lo .. mark_hi (equal marks: the whole data file): the mean of the data
// over every run with the reference magnitude above Aom.MarkLock_Volt goes to
// the output channel's file, over every run below it to that name followed
// by "1" (the open run at the end is not written). The reference is read
// trunc(Aom.Err_Frq[0]) samples later than the data. Both outputs replace
// older files only when complete. FALSE after its message.
BOOL DemodProc(short proc_set, LONG mark_lo, LONG mark_hi);

// Linearizes the data channel over mark_lo .. mark_hi onto the output
// frequency step Aom.Out_Frq_Stp (made a whole number o_sz of steps per
// |Dsp.Fsr|; Dsp.Pts_FSR becomes o_sz). Every accepted sample (marker level
// above Aom.MarkLock_Volt, Aom.Jmp_Width samples away from a jump point of
// the marker position file Cnl.C_PosFlnm) gets its place in a free spectral
// range from the ramp table and the error signals, is summed into cells of a
// quarter output step, and every segment between jump points is resampled by
// spline onto o_sz points appended to the output file. becut_stat drops the
// segments at the edges (interpolation "FILL"); mkzerolock_stat writes the
// marker channel with rejected samples zeroed to the marker name followed by
// "m"; frqout_stat the per-sample frequency to the marker name followed by
// "f" (after the "m" when both are made); the channel roles keep their names.
// msg_stat shows the summary. The ramp table of Aom is freed at the end.
// FALSE after its message.
BOOL AomCalibrate(short proc_set, LONG mark_lo, LONG mark_hi, BOOL becut_stat, BOOL mkzerolock_stat, BOOL frqout_stat,
                  BOOL msg_stat);

// Resamples the i_sz points (ascending frequencies i_frq_pt, values i_itn_pt)
// by natural cubic spline onto o_sz points at k x o_frq_stp; pts2ave_pt holds
// one count per input cell of width ori_frq_stp, and a cell counted -1 gives
// output 0. i_sz 0 gives zeros. FALSE after an allocation failure.
BOOL AomLinearizeItn(float *i_itn_pt, float *i_frq_pt, LONG i_sz, float *o_itn_pt, LONG o_sz, double o_frq_stp,
                     LONG *pts2ave_pt, double ori_frq_stp);
