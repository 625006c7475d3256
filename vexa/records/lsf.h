// The fit record: workspace of every non-linear least-squares fit (the Voigt
// line-shape fit, the ringdown fit, the saturation fit of the operation
// sequences and the quadrupole line-shape fit), and the shared fit-log stream
// of the linear least-squares routines, the power normalization and the GA
// scoring. Beside the record the fit units share a few globals (end of file).
//
// Index conventions: [9] is the simulation set A to I (0 to 8); [30] is the
// processing set (fit worker) 0 to 29; the Voigt fit uses workers 0 to
// Proc_Use - 1 and all set-up runs on worker 0. Integer members are 32-bit
// (LONG, ULONG). Pointers are null until first allocated; arrays are resized
// in place by the typed allocation routines and live on between fits. The
// members ending _1DSz_Old / _2DSz_Old remember the size of the last
// allocation, so that an array is resized only when the size it needs changes.
//
// The record is not saved in the working file: every start begins from the
// defaults in lsf.cpp. It is shared without a lock between the GUI thread and
// the fit workers; the hand-over is by flags (Sim_Set, ManOp_Stat, Run_Stat,
// Cur_Cyc). Members without a worker index assume one Voigt run at a time.
#pragma once

#include <cstdio>

#include "platform/types.h"

struct LSFDEF {
  // File names and streams.
  TCHAR TFlnm[200];                // data file of the running fit; base name of its result series files
  TCHAR Log_TFlnm[9][200];         // fit parameter file of each set
  TCHAR UpdHT_Pres_TFlnm[9][200];  // pressure series (float32, Torr)
  TCHAR UpdHT_Temp_TFlnm[9][200];  // temperature series (float32, degrees Celsius)
  TCHAR UpdHT_Path_TFlnm[9][200];  // path series (float32)
  FILE *Log_Fp;                    // the open fit log; the linear least-squares report is written to it

  // Run control.
  short Sim_Set;              // set the next fit run works on; -1 = none yet
  short Dsp_Chn;
  short Proc_Use;             // Voigt fit workers started by one run
  LONG FC_Ct[30];
  double **LS_DPtPt[9];       // per fitted line a precomputed line shape of Fit_USz + 2 values
  BOOL SetAll_Stat[9];        // a per-line flag change applies to every line
  BOOL Run_Stat[9];           // fit of set s running; cleared to abort it
  BOOL ProcRun_Stat[30];      // worker slot in use
  BOOL MrqMin_Stat[30];       // the worker's last interval was fitted (1) or rejected (0)
  BOOL ItnUnity_Stat[9];      // intensities held as scalars of Sim.FI_Sim_ItnSave
  BOOL Nrm_Stat[9];           // Voigt profile peak-normalised
  BOOL SeqLog_Stat[9];        // write the fit log during sequence fits too
  BOOL Test_Stat;
  BOOL VoigtSeqFit_Stat;      // sequence mode of the Voigt fit (one for all sets)
  BOOL RdfSeqFit_Stat;        // sequence mode of the ringdown fit
  BOOL ManOp_Stat;            // set by "RUN" of the fit dialogs; a worker does nothing while 0
  BOOL BaseLineWrt_Stat;      // write the baseline file "_BLN" after a sequence fit
  BOOL FuncWrt_Stat;          // write the fitted function file "_FUN" during a sequence fit

  // HITRAN groups, sensor series and added lines of the Voigt+ fit. Matrices
  // [9][9] are [fit set][HITRAN set].
  float UpdHT_ItnCut[9][9];         // intensity cut of the lines taken over
  float UpdHT_EOM_ItnScl[9];        // intensity scale of the "EOM" option
  LONG UpdHT_Lines[9][9];           // lines taken over
  LONG UpdHT_Pres_Sz[9];            // values in the open series (file length / 4)
  LONG UpdHT_Temp_Sz[9];
  LONG UpdHT_Path_Sz[9];
  LONG UpdHT_PTPAve[9];             // series points averaged per sequence
  BOOL UpdHT_Pres_Stat[9];          // series file open and in use
  BOOL UpdHT_Temp_Stat[9];
  BOOL UpdHT_Path_Stat[9];
  BOOL UpdHT_EOM_Stat[9];           // "EOM" option
  BOOL *UpdHT_Var_Stat[9];          // five fit flags per line, used by the HITRAN summing
  int UpdHT_Pres_Fd[9];             // descriptors of the open series; -1 = none
  int UpdHT_Temp_Fd[9];
  int UpdHT_Path_Fd[9];
  short *UpdHT_Sim_Idx[9];          // per line of the fit set: the HITRAN set it came from
  LONG *UpdHT_Lin_Idx[9];           // per line of the fit set: its line in that set
  double UpdHT_EOM_CtrFrq[9];       // centre frequency of the "EOM" option
  double UpdHT_Path_Scl[9];         // path series value to path length
  double *UpdHT_SimItn[9];
  double *UpdHT_SimErg[9];
  double *UpdHT_SimGau[9];
  double *UpdHT_SimLor[9];
  LONG UpdHT_HTSim_Tot[9];          // HITRAN sets summed into the fit set
  LONG UpdHT_GroupLbl_Tot[9];       // intensity groups of the fit set
  BOOL UpdHT_Group_Stat[9];         // group intensities exist for the set
  BOOL UpdHT_GroupLbl_Stat[9][19];  // group intensity varied; 18 = lines without a group
  char UpdHT_GroupLbl_TList[9][18][3];  // 8-bit group labels
  short *UpdHT_GroupLbl_Set[9];     // per line: its group index (18 = none)
  float *UpdHT_GroupLbl_Itn[9];     // per group: intensity factor
  float *UpdHT_GroupLbl_Itn_SD[9];  // per group: its standard deviation
  BOOL UpdHT_AddLn_Stat[9];         // lines added by hand are in use
  double *UpdHT_AddLn_Frq[9];
  float *UpdHT_AddLn_Itn[9];
  LONG UpdHT_AddLn_Tot[9];

  // Cycle, sequence and interval control. File positions are end-exclusive.
  LONG *Prm_IdxList[30];         // 1-based parameter numbers: varied first, then fixed
  LONG Tot_Cycs;                 // a fit makes cycles 0 to Tot_Cycs
  LONG Tot_Cycs_Save;
  LONG Seq_Sz;                   // points per sequence of a sequence fit
  LONG Seq_No;                   // sequences of the run; length of every result series
  LONG Seg_Pts;                  // points per segment
  LONG Seg_Tot;
  LONG SeqCyc_Ct;                // intervals done in the current sequence run
  LONG SeqCyc_Upd;               // interval period of display updates and series writes
  LONG FitSet_2DSz_Old;
  LONG GroupSet_2DSz_Old;
  LONG LS_DPtPt_2DSz_Old;
  ULONG Fit_USz;                 // points in the fit interval
  LONG Cur_Cyc[30];
  LONG Tot_Prms[30];             // parameters in the vector
  LONG Fit_Prms[30];             // varied parameters
  LONG MrqMin_RejTot[30];        // rejected intervals
  LONG Mark_Beg[30];             // marked span, rounded to whole sequences
  LONG Mark_End[30];
  LONG Seq_Beg[30];              // current sequence
  LONG Seq_End[30];
  LONG Fit_Beg[30];              // current fit interval
  LONG Fit_End[30];
  LONG Tot_Prms_1DSz_Old[30];
  LONG Fit_Prms_2DSz_Old[30];
  LONG Obl_XXX_1DSz_Old[30];
  LONG Lines[9];                 // line count of the quadrupole line-shape fit
  LONG Fit_Lines[9];             // lines inside the fit window
  LONG Idx_Beg[9];               // first and last of those lines (-1 and -2 when none)
  LONG Idx_End[9];
  LONG Ln_Sel[9];                // line selected in the Voigt fit dialog
  LONG FI_Lines_Save[9];         // Sim.FI_Lines when the per-line fit arrays were last sized
  double *FitFix_Prms[30];       // 1-based parameter vector, Tot_Prms + 1 elements

  // Global fit options of the Voigt fit; the values live in Sim, the flags and
  // standard deviations here.
  BOOL Slp_Stat[9];
  BOOL Ofs_Stat[9];
  BOOL Scl_Stat[9];
  float Slp_SD[9];
  float Ofs_SD[9];
  float Scl_SD[9];
  BOOL SineAmp_Stat[9];
  BOOL SinePer_Stat[9];
  BOOL SinePha_Stat[9];
  float SineAmp_SD[9];
  float SinePer_SD[9];
  float SinePha_SD[9];
  BOOL CtrFrq_Stat[9];
  float CtrFrq_Shift[9];         // common shift subtracted from every data frequency
  float NumDev_HScl[9];          // start step of the numerical derivatives, fraction of the parameter
  float CtrFrq_Shift_SD[9];

  // Result series of a sequence fit: one element per sequence; matrices are
  // [row][Seq_No].
  float *Scl_FAry;
  float *Slp_FAry;
  float *Ofs_FAry;
  float **Itn_FMat;              // rows: fitted lines
  float **Frq_FMat;
  float **Gau_FMat;
  float **Lor_FMat;
  float **Are_FMat;
  float *SineAmp_FAry;
  float *SinePer_FAry;
  float *SinePha_FAry;
  float *CtrFrq_FAry;
  float **GroupItn_FMat;         // rows: intensity groups
  float *ChiSq_FAry;
  float **GroupItn_SD_FMat;

  // Temperatures and transition-moment components. Temperature slots: 0 T1,
  // 1 T2 (never fitted), 2 weight, 3 ratio TS.
  BOOL RTemp_Active_Stat[9];
  BOOL RTemp_Stat[9][4];
  float RTemp_SD[9][4];
  BOOL Sine_Active_Stat[9];      // baseline sine active
  BOOL TDM_Active_Stat[9];       // transition-moment component weighting active
  BOOL TDM_Stat[9][3];           // vary the A, B, C percentages
  float TDM_SD[9][3];

  // Work arrays, results and chi-square.
  double **Covar[30];            // 1-based, (Fit_Prms + 1) squared
  double **Alpha[30];
  double *Obl_XXX[30];           // abscissa of each fitted point
  double *Obl_Itn[30];           // observed value
  double *Obl_Sig[30];           // standard deviation
  double **Sim_Prms;             // parameter table of the quadrupole line-shape fit
  double Chi_Sq[9][30];
  double Chi_Sq_Del[9][30];      // last non-zero chi-square decrease
  double Chi_Sq_Del_Last[9][30];
  double Chi_Sq_Limit;           // a fit stops early below this chi-square
  double Sig_All[9];             // standard deviation given to every data point
  LONG Tmp_FuncWrt_1DSz_Old[30];
  LONG Tmp_BLWrt_1DSz_Old[30];
  LONG Tmp_Dev_1DSz_Old[30];
  float *Tmp_BLWrt_FAry[30];     // one sequence of the baseline file
  float *Tmp_FuncWrt_FAry[30];   // one sequence of the function file
  double *Tmp_Dev_DAry[30];      // derivative scratch of the function file

  // Dialog state: Voigt, Voigt+ and ringdown dialog of each set.
  BOOL VoigtDialog_Stat[9];
  BOOL Voigt2Dialog_Stat[9];
  BOOL RdfDialog_Stat[9];
  HWND VoigtDialog_Hwnd[9];
  HWND Voigt2Dialog_Hwnd[9];
  HWND RdfDialog_Hwnd[9];
};

extern LSFDEF Lsf;

// Globals the fit units share beside the record; all start at zero.
extern double chi_sq_save[30];      // per worker: chi-square after the latest cycle
extern double chi_sq_del_save[30];  // per worker: last non-zero chi-square decrease
extern BOOL TDM_Fit2Nrm;            // the scalar is varied with the transition-moment percentages
extern double DspScalar_Save;       // Sim.Dsp_Scalar after the percentage normalisation of a run
extern double TDM_A;                // current A, B, C percentages of the run
extern double TDM_B;
extern double TDM_C;
extern LONG FuncPrnt_Intv;          // model calls between progress texts of a single fit
