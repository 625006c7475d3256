// The AOM record: settings and state of the acousto-optic-modulator ramp
// calibration, the channel roles of the AOM calibration and the demodulation,
// the error-signal and marker scales, the interpolation choice, the ramp
// calibration table built at run time, and the settings and results of the
// wavemeter (terahertz) linearization. Beside the record the linearization
// keeps two globals (end of file).
//
// Index conventions: [2] of the error-signal and marker scales is the first
// (0) or second (1) error signal; Radio_Chn[7] holds the channel (0-8) of each
// role: 0 data "IN", 1 AOM ramp voltage "CAL", 2 first error signal, 3 marker,
// 4 output, 5 phase reference of the demodulation, 6 second error signal.
// Integer members are 32-bit (LONG, ULONG).
//
// The record is not saved anywhere: every start begins from the defaults in
// aom.cpp. It is read and written on the GUI thread by the calibration dialog
// and on the operation-sequence thread, without a lock. Members described as
// unused are kept for their place and keep their defaults.
#pragma once

#include "platform/types.h"

struct AOMDEF {
  // Switches.
  BOOL AcqCal_Stat;       // unused
  BOOL RmpCal_Stat;       // use the ramp file RmpCal_TFlnm; 0 = linear ramp
  BOOL Marker_Stat;       // wavemeter linearization switch "MRK STAT"
  BOOL MarkerLock_Stat;   // "LOCK STAT": with RmpCal_Stat the linearization runs the AOM calibration
  BOOL WaveMeter_Stat;    // wavemeter linearization switch of the operation sequence
  BOOL HiFin_Stat;        // the current wavemeter file is of the high-finesse kind
  BOOL Asychron_Stat;     // asynchronous wavemeter acquisition
  BOOL PF_Diag_Stat;      // unused

  // File names.
  TCHAR RmpCal_TFlnm[200];     // AOM ramp file
  TCHAR RepeatPos_TFlnm[200];  // marker position file of the repeated sections

  // Error-signal and marker scales.
  double Err_MinV[2];     // error-signal voltage at one end of its calibrated swing
  double Err_MaxV[2];     // at the other end
  double Err_ZeroV[2];    // voltage of zero frequency offset
  double Err_Frq[2];      // frequency span of the swing, unit of Dsp.Fsr; [0] also the phase-channel delay in points
  double Mk_CalV[2];      // marker level at which Err_Frq holds; [0] non-zero normalises the first error signal
  double Mk_ZeroV[2];     // marker level of zero signal

  // AOM calibration and demodulation settings.
  double Out_Frq_Stp;     // output frequency step of the AOM calibration
  double MarkLock_Volt;   // marker threshold
  LONG Volt_RmpPts;       // points of the ramp calibration table
  LONG RF_Aves;           // averages per ramp point (informational)
  LONG Jmp_Width;         // points rejected on each side of a marker jump
  double RF_Lo;           // unused
  double RF_Hi;           // unused
  double RF_CalLo;        // RF frequency range of the ramp calibration
  double RF_CalHi;
  double RF_Scalar;       // RF frequency to optical frequency shift
  double FSR_Scalar;      // scale of the free spectral range in the wavemeter linearization
  float VO_Min;           // ramp voltage range of the linear ramp
  float VO_Max;
  float RFV_Lo;           // unused
  float RFV_Hi;           // unused
  float VO_DAC_Lo;        // unused
  float VO_DAC_Hi;        // unused
  BOOL OnLineNrm_Stat;    // unused
  BOOL PF_NegPeak_Stat;   // unused
  BOOL RF_RevRmp_Stat;    // reversed ramp: frequency falls as the voltage rises

  // On-line normalisation and peak-finder diagnostics; all unused.
  TCHAR AOMRmpChn_TStr[200];
  TCHAR PF_DiagChn_TStr[200];
  TCHAR OnLine_NPowChn_TStr[200];
  TCHAR OnLine_NSigChn_TStr[200];
  TCHAR OnLine_NNrmChn_TStr[200];
  short AOMRmp_Chn;
  short PF_Diag_Chn;
  short OnLine_NPowChn;
  short OnLine_NSigChn;
  short OnLine_NNrmChn;
  double OnLine_NPowRef;
  double OnLine_NPowZero;
  double OnLine_NPowCut;
  double OnLine_NSigZero;
  LONG LaserLock_I;
  LONG OnLine_NPowRef_I;
  LONG OnLine_NPowZero_I;
  LONG OnLine_NPowCut_I;
  LONG OnLine_NSigZero_I;

  // Peak-finder settings; only PF_RejLvl is used (scale of the child plots'
  // marker-spacing data, percent).
  BOOL PF_InitStat;
  LONG PF_AvePts;
  LONG PF_Mks;
  double PF_CutFactor;
  double PF_RejLvl;
  double PF_FSR;

  // Demodulation and interval selection.
  BOOL Demod_Stat;               // unused
  BOOL EvenOdd_Stat;             // keep every second marker interval only
  short EvenOdd_Sel;             // 1 even, 0 odd intervals
  short Radio_Chn[7];            // channel of each role (see above)
  TCHAR InterMethod_TList[3][10];  // interpolation methods, ending "EOL"
  TCHAR InterMethod_TStr[10];    // chosen interpolation method

  // Ramp calibration table, Volt_RmpPts elements each, owned by the record.
  float *RmpVolt_pt;             // ramp voltages, ascending
  float *RmpFrq_pt;              // optical frequency offset of each voltage
  float *RmpV2F_pt;              // spline second derivatives of frequency over voltage

  // Wavemeter linearization settings and results.
  TCHAR WaveMeter_TFlnm[200];    // wavemeter file
  LONG THz_ItnTotPts;            // points per interval
  LONG THz_FrqTotPts;            // number of intervals
  LONG THz_LowerMk;              // first and last interval of the range
  LONG THz_UpperMk;
  ULONG THz_In_USz;              // input point count
  ULONG THz_Out_USz;             // output point count
  ULONG THz_MkLimLo_ULVal;       // marked range of the current section in data points; 0, 0 = whole file
  ULONG THz_MkLimHi_ULVal;
  double THz_BegFrq;             // begin and end frequency
  double THz_EndFrq;
  double THz_InFrqStp;           // input frequency step
  double THz_OutFrqStp;          // output frequency step
  double THz_MinResIntv;         // minimum resolution interval
  double THz_FrqRangeMin;        // minimum frequency range

  HWND LaserRmp_Hwnd;            // unused
  HWND AOMRmp_Hwnd;              // unused
};

extern AOMDEF Aom;

// Globals of the wavemeter linearization; zero and empty at start.
extern int Msg_ID;               // outcome code: button of its last question, 2 after most failures
extern TCHAR Frq_TFlnm[200];     // per-point frequency file of the linearization
