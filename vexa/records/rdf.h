// The ringdown record: settings and results of the ringdown fit (a sum of two
// exponentials and an offset fitted to every decay or build-up of a channel)
// and of the cavity-mode structure display. The fit's work data live in the
// fit record Lsf; the ringdown fit always runs on processing set 0.
//
// Index conventions: [9] is the simulation set A to I (0 to 8), each with its
// own ringdown fit dialog; [5] is the model parameter a1..a5 of the fit (0 to
// 4 here, 1 to 5 inside the fit): 0 amplitude of the first exponential (V),
// 1 its rate (1/s), 2 amplitude of the second (V), 3 its rate (1/s), 4 the
// constant offset (V). Cavity modes are [q][m][n] of TEM(q, m, n).
//
// The record is not saved in the working file: every start begins from the
// defaults in rdf.cpp. The three result series are owned by the record, sized
// to Lsf.Seq_No by every sequence fit and never freed. Members described as
// unused are kept for their place and keep their defaults.
#pragma once

#include "platform/types.h"

struct RDFDEF {
  BOOL Child_Stat;          // the child window switched by "MODE CALC" is open
  BOOL Test_Stat;           // unused
  BOOL Fit_Stat;            // unused
  BOOL Res_Stat;            // unused
  BOOL Ratio_Stat;          // unused
  BOOL Dsp_Stat[9];         // draw the fitted decay of the set over the main plot
  BOOL Acq_Stat;            // unused
  BOOL AcqFit_Stat[4];      // unused
  BOOL SingleFit_Stat;      // unused
  BOOL ProcFit_Stat;        // unused
  BOOL File_Stat;           // unused
  BOOL InitFit_Stat;        // unused
  LONG Y_Mark;              // unused
  double V1;                // unused
  double V2;                // unused
  double k1;                // unused
  double k2;                // unused
  double offset;            // unused
  LONG Seq_Tot;             // unused
  LONG Seq_Ct;              // unused
  float *Rat_FAry;          // fitted rate a2 of every ringdown of a sequence fit ("_RAT")
  float *Amp_FAry;          // fitted amplitude a1 ("_AMP")
  float *Ofs_FAry;          // fitted offset a5 ("_OFS")
  BOOL Var_Stat[9][5];      // parameter varied (1) or held fixed (0)
  double Prms[9][5];        // start values before a fit, fitted values after it
  double Prms_SD[9][5];     // standard deviations of the last fit; 0 for a fixed parameter
  double Converge_Limit;    // unused
  short Func_Type;          // model: 1 decay, 2 build-up, other values compute nothing
  short Sub_Chn[4];         // unused
  double *Std_Ary;          // unused
  BOOL InitZero_Stat;       // "INIT ZERO PTS" switch
  LONG InitZero_Pts;        // "INIT ZERO PTS" count
  double Exp_MaxVal;        // unused
  double Fit_MinCut;        // a ringdown whose mean magnitude is below |Fit_MinCut| is skipped
  BOOL AmpTrig_Stat;        // "AMP TRIG" switch
  double AmpTrig_Lvl;       // "AMP TRIG" level

  // Cavity-mode structure.
  HWND Cavity_Hwnd;                  // modeless dialog 10300, created on first show
  BOOL Cavity_Sim_Stat;              // cavity-mode display on
  BOOL Cavity_SideBand_Stat[2];      // draw the upper (+) / lower (-) microwave sidebands
  LONG Cavity_FSR_Pts;               // data points per free spectral range on the child window's axis
  LONG Cavity_FSR_Ofs;               // offset of the mode pattern in data points
  LONG Cavity_Modes_Max[3];          // highest q, m and n drawn
  LONG Cavity_MW_Order;              // FSR order N by which the sidebands are brought back
  double Cavity_Length;              // mirror spacing L, cm
  double Cavity_MirRadius;           // radius of curvature of both mirrors, cm
  double Cavity_FSR;                 // free spectral range, MHz: 29979.2458 / (2 L)
  double Cavity_MW_Frq;              // microwave frequency, MHz
  double Cavity_Carrier[6][6][6];    // carrier mode frequencies, MHz
  double Cavity_pMW[6][6][6];        // upper sideband of each mode
  double Cavity_mMW[6][6][6];        // lower sideband of each mode
};

extern RDFDEF Rdf;
