// The calibration record: settings and results of the calibration,
// normalization, linearization, marker and peak-finding tools, the saturation
// fit and correction settings that the file operations read, and the data and
// ranges of the child plot windows that the display draws.
//
// Index conventions: child plot windows are [window set 0-9][kind 0 TIME,
// 1 FREQ, 2 DATA]; a trailing [4] is the curve 0-3 of a child plot. Points are
// sample indices of a channel data file (index 0 at its start). Integer
// members are 32 bits (LONG, ULONG) whatever `long` is on the host.
//
// Marker position file (default "Mks", C_PosFlnm): text, one ascending point
// index per line ("%ld\n"); lines that do not scan as a number are skipped.
//
// The record is not saved in the working file: every start begins from the
// static defaults in cnl.cpp. It is used on the GUI thread and on the
// long-conversion thread without a lock; the child data reader fills the
// child plot members while it holds Win.ChildRead_lpCritSect.
#pragma once

#include "platform/types.h"

struct CNLDEF {
  // File names and formats.
  TCHAR C_MkFlnm[200];       // binary ramp or marker signal of the jump, TTL and peak tools
  TCHAR C_PosFlnm[200];      // marker position file; also the text file the ASCII child plot shows
  TCHAR C_Ascii_TFlnm[200];  // text file of the double spline's knots
  TCHAR C_CStr[200];         // scan format of the position column ("%*lf" per column before it, then "%ld")

  // Child plot selection and flags.
  short Act_DspChn[3];              // channel shown by the child windows of each kind
  short C_Child_Data_Type[10][3];   // 0 Y data, 1 XY data, 2 spacing difference, 3 ringdown results,
                                    // 4 time-domain transform, 5 Voigt sequence results
  short RmpWave_Proc;               // jump-point procedure run by the sequence command "JUMPFIND"
  BOOL C_NegPeak_Stat;              // peaks are minima: samples negated first
  BOOL C_CutMinOnly_Stat;           // cutoff = running-average minimum + C_Cut_ValScalar
  BOOL C_CutMinMax_Stat;            // cutoff = min + (max - min) * C_Cut_ValScalar; clears C_CutMinOnly_Stat
  BOOL C_LineRes_Stat;              // display option of the child painter
  BOOL C_AllanVar_Stat;             // ASCII child plot shows the Allan variance
  BOOL C_LogLog_Stat;               // ASCII child plot on logarithmic axes
  BOOL C_TTL_Stat;                  // step finding tries the TTL transition procedure first
  BOOL MksLockIn_Stat;              // marker file of the multi-column kind: drawn as a curve
  BOOL C_Child_AsciiDsp_Stat[10][3];  // child window shows the text file C_PosFlnm
  BOOL C_Child_BinDsp_Stat[10][3];    // child window shows binary data of a fit or transform
  BOOL C_Child_DataUpd_Stat[10][3];   // child data must be read again before the next paint

  // Calibration numbers.
  LONG C_Ave_Pts;                       // running-average points of the peak tools
  LONG C_Intv_Pts;                      // interval size in points
  LONG C_Ave_Dif;                       // average marker spacing in points (rounded)
  ULONG Mks_UPts;                       // markers in Mks_Pos
  ULONG C_Tot_UPts[10][3];              // values of each child plot's data
  LONG Y_Draw_DAry3_1DSz_Old[10][3];    // allocated size of the third child curve
  LONG Y_Draw_DAry4_1DSz_Old[10][3];    // allocated size of the fourth child curve
  double C_CutOff;
  double C_Cut_ValScalar;               // cutoff value or scalar of the peak tools
  double C_Slope_Red;
  double C_Jump_Diff;                   // jump threshold of the jump-point procedures and repairs
  double C_RelLin_RMS;                  // RMS of the relative marker spacing linearity (percent)
  double C_Child_Ascii_XScl;            // x scalar of the ASCII child plot (0 read as 1)
  LONG C_Fl_Beg;                        // start of the equally spaced marker file
  LONG C_Fl_End;                        // its end
  LONG C_Fl_Inc;                        // its spacing
  LONG C_Pts_FSR;                       // minimum transitions in a TTL group
  double mk_inc;
  double mk_start;
  double mk_end;

  // Linearization.
  TCHAR L_InFlnm[200];   // input of the marker-spline linearization
  TCHAR L_OutFlnm[200];  // its output
  BOOL L_NearMk_Stat;    // first and last marker interval nearest to the marks of set 0
  LONG L_Init_Mk;        // first marker index
  LONG L_Fin_Mk;         // last marker index (0: all markers)
  LONG L_Pts_FSR;
  double L_FSR;
  double L_Frq_Stp;

  // Normalization.
  BOOL N_PcOfs_Stat;     // second formula: N = Vm (S - Vs) / (P (1 - Vp))
  BOOL N_PowNeg_Stat;    // power signal negative-going: cut comparisons reversed
  BOOL N_LsfPow_Stat;    // "NORMALIZE" fits Vm and Vp before normalizing
  BOOL N_AC_Stat;        // AC mode of the power fit
  TCHAR N_InFlnm[200];   // signal file S
  TCHAR N_OutFlnm[200];  // normalized output N
  TCHAR N_NrmFlnm[200];  // power file P
  LONG Mk_MaxDif;        // largest marker spacing in points
  float N_Vm_Mult;       // reference scalar Vm
  float N_Vs_Ofs;        // signal offset Vs
  float N_Vp_Ofs;        // power offset Vp
  float N_Vp_Thresh;     // cut level Vc of the power
  double N_LsfRejLv;     // rejection level of the power fit

  // Saturation fit S = M P / (1 + A P) + B and correction
  // L = Sb / (1 - A Sb / M) + B with Sb = S - B.
  TCHAR S_Fit_SigFlnm[200];  // signal file of the fit
  TCHAR S_Fit_PowFlnm[200];  // power file of the fit
  BOOL S_Fit_Alpha_Stat;     // A is fitted
  BOOL S_Fit_M_Stat;         // M is fitted
  BOOL S_Fit_B_Stat;         // B is fitted
  double S_Fit_Alpha;        // start and fitted values
  double S_Fit_M;
  double S_Fit_B;
  double S_Fit_Alpha_SD;     // their standard deviations
  double S_Fit_M_SD;
  double S_Fit_B_SD;
  TCHAR S_Cor_InFlnm[200];   // input of the correction
  TCHAR S_Cor_OutFlnm[200];  // its output
  double S_Cor_Alpha;
  double S_Cor_M;
  double S_Cor_B;

  // Markers. Mks_Pos and Mks_Dif are owned by the record, (re)allocated by
  // their fillers and freed with the 32-bit array free routine.
  LONG *Mks_Pos;     // marker positions
  LONG *Mks_Dif;     // Mks_Dif[i] = Mks_Pos[i] - Mks_Pos[i-1]
  LONG C_MkDif_Pts;  // values of the marker spacing difference plot

  // Child plot ranges and data.
  BOOL C_Dsp_Bot_Stat[10][3][4];
  double C_Dsp_Y_Min[10][3][4];  // y range of each curve
  double C_Dsp_Y_Max[10][3][4];
  double C_Dsp_Y_Ave[10][3][4];  // y average and offset of each curve
  double C_Dsp_Y_Ofs[10][3][4];
  double C_Dsp_Y_Min_Extra[4];
  double C_Dsp_Y_Max_Extra[4];
  double C_Dsp_Y_Ave_Extra[4];
  double C_Dsp_Y_Ofs_Extra[4];
  double C_Dsp_Horz_Intv[10][3];  // horizontal step of one value
  double C_Dsp_Y_Mult[10][3];     // y scalar
  double *X_Draw_DAry[10][3];     // x values of each child plot
  double *Y_Draw_DAry1[10][3];    // its curves 1 to 4
  double *Y_Draw_DAry2[10][3];
  double *Y_Draw_DAry3[10][3];
  double *Y_Draw_DAry4[10][3];
  HWND Dialog_Hwnd;               // calibration dialog 112 while it is open
};

extern CNLDEF Cnl;
