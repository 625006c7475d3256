// The transform record: per channel the settings and result arrays of the
// time-to-frequency transform (zero padding, Tukey window, chirp phase
// correction, per-line phase zeroing) and the state of the channel's transform
// dialog 1270.
//
// Index conventions: every member but Chn_No_TList is indexed by the channel
// (window set) 0-9, of which 0-8 are used; Trans_Freq_FAry is [kind][channel]
// with the kinds 0 magnitude, 1 real part, 2 imaginary part, 3 measured phase,
// 4 per-line best phase, 5 phase correction, 6 work array of the child plot.
// The sampling interval of a time record is Cnl.C_Dsp_Horz_Intv[channel][0].
// Integer members are 32-bit (LONG, ULONG).
//
// The arrays are (re)allocated by the transform and phase routines of the
// numerical library; null until then.
#pragma once

#include "platform/types.h"

struct EXPDEF {
  BOOL Trans_Time_Stat[10];          // time child window open ("STAT")
  BOOL Trans_Freq_Stat[10];          // transform computed, frequency window open ("FFT")
  BOOL Trans_FFTMChn_Stat[10];       // data window with real, imaginary and phase parts open
  BOOL Trans_FFTFilter_Stat[10];     // Tukey window applied in the time domain
  BOOL Trans_TrackBar_Stat[10];      // the channel's dialog is shown
  BOOL Trans_FFTUnwrap_Stat[10];     // phase unwrapped
  BOOL Trans_PhaseRes_Stat[10];      // data window shows the residual of the per-line phase fit
  TCHAR Trans_Time_TFlnm[10][200];   // time-domain channel file; base name of the frequency files
  TCHAR Chn_No_TList[10][5];         // entries "0" to "8" of the "ASSOC" list, ending "EOL"
  short Trans_Assoc_Set[10];         // channel whose phase is subtracted in the correction; own = none
  ULONG Trans_Time_USz[10];          // points of the time record
  ULONG Trans_Freq_USz[10];          // points of the frequency arrays
  ULONG Trans_FFTZPad_USz[10];       // total points after zero padding
  ULONG Trans_SimPhase_ULines[10];   // simulation lines with a fitted phase
  LONG *Trans_SimPhasePos_LAry[10];  // per such line: its point in the spectrum (-1 while unset)
  LONG *Trans_SimPhaseWidth_LAry[10];// per such line: half width in points
  double Trans_Phase_Prm[10][4];     // coefficients 0-3 of the phase polynomial, degrees
  double Trans_PhaseWrap_Cycs[10];   // phase cycles of the wrapped phase display
  double Trans_Phase_Range[10][2][4];// [0][k] lower, [1][k] upper end of the slider range of coefficient k
  float *Trans_Freq_FAry[7][10];     // result arrays [kind][channel]
  double *Trans_Phase_DAry[10];      // phase correction per frequency point, degrees
  double Trans_FFTFilter_Prm[10];    // taper fraction of the Tukey window
  double Trans_FFTZPad_Scalar[10];   // Trans_FFTZPad_USz / (Trans_Time_USz / 2)
  double Trans_Chirp_Rate[10];       // chirp rate, Hz/s
  double Trans_Chirp_Delay[10];      // delay, s
  double *Trans_SimPhaseBest_DAry[10];  // per simulation line: best phase of the phase zeroing
  HWND Trans_TrackBar_Hwnd[10];      // the channel's dialog, created on first show and kept
};

extern EXPDEF Exp;
