// The quadrupole record: nuclear-quadrupole hyperfine structure of the nine
// simulation sets. It holds the first-order model of each set (spin, coupling
// constants) with the component list of the line computed last, the
// quadrupole assignments, the settings and results of the outside
// second-order program, and the state of the component search and dialogs.
//
// Index conventions: [9] is the simulation set A to I (0 to 8); [2] the state,
// 0 ground (lower), 1 excited (upper); eQq_1st[..][..][3] is chi_aa, chi_bb,
// chi_cc. Second-order constant slots of Rc_2nd / Rc_SD_2nd [2][13]: 0 A, 1 B,
// 2 C, 3 eQq(zz), 4 eQq(xx), 5 eQq(yy), 6 eQq(xz), 7 DJ, 8 DJK, 9 DK, 10 dJ,
// 11 dK, [1][12] band origin; LsfStat_2nd [2][13] follows the parameter order
// of the quadrupole input file: 0 B+C, 1 B-C, 2 A, 3 eQq(zz),
// 4 eQq(xx)-eQq(yy), 5 eQq(yy), 6 eQq(xz), 7-11 as Rc_2nd, [1][12] origin.
// Integer members are 32-bit LONG.
//
// Every array member is made, resized and released only through the typed
// allocation routines; null means not allocated. The component arrays of a
// set are sized (2I+1)^2 for its spin and live until the spin changes.
#pragma once

#include <cstdio>

#include "platform/types.h"

struct QUADDEF {
  TCHAR Exe_Path[500];        // path of the outside second-order program
  BOOL F_Search_Stat[9];      // a component search of the main plot is requested
  BOOL QN_Sel_Stat[9];        // the set's selection works on hyperfine components, not lines
  BOOL OmC_Stat[9];           // the component dialog shows observed minus calculated
  BOOL AllCalc_Stat;          // "PREDICT ALL": the second-order run lists every component
  LONG QN_Sel[9];             // selected component of the set's selected line

  // First-order model and the component list of the current line.
  float Itn_Cut[9];           // relative-intensity cut of the components
  double NSpin_1st[9];        // nuclear spin I
  double eQq_1st[9][2][3];    // diagonal coupling constants of each state
  double *Erg_1st[9];         // level values, 2(2I+1): [2m] upper level m, [2m+1] lower level m
  double *QN_Lbl_1st[9];      // F labels, [2k] F' (upper), [2k+1] F'' (lower)
  float *Sim_Itn_1st[9];      // relative intensity of each component
  double *Sim_Frq_1st[9];     // frequency of each component
  double *Exp_Frq_1st[9];     // assigned observed frequency, 0 = not assigned
  float *Exp_Unc_1st[9];      // its uncertainty, 1e30 = not assigned
  LONG Lns_tot[9];            // components of the current line
  LONG Lines[9];              // capacity of the component arrays, (2I+1)^2

  // Assignments and the second-order program.
  double *Asn_TList[9];       // assignment rows of five: frequency, F', F'', line, uncertainty
  LONG Asn_Lns[9];            // rows in Asn_TList
  LONG Sim_AsnLns[9];         // assigned lines found in the second-order output
  BOOL FrqStat_2nd[9];        // second-order frequencies have been read
  BOOL SubStat_2nd[9];        // use second-order frequencies in place of first-order ones
  TCHAR Input_TFlnm[200];     // quadrupole input file; saved in the working file
  TCHAR Asn_TFlnm[9][200];    // quadrupole assignment file of each set
  TCHAR Output_TFlnm[200];    // output file of the second-order program
  LONG Lines_2nd[9];          // calculated lines in the second-order output
  LONG PrmVar_2nd;            // varied second-order constants
  LONG KMax_2nd;              // K max of the second-order program
  LONG LsfCycs_2nd;           // least-squares cycles of the second-order program and line-shape fit
  LONG WtUnc_2nd;             // weighting switch of the second-order input file
  double Rc_2nd[2][13];       // second-order constants of each state (slots above)
  double Rc_SD_2nd[2][13];    // their standard deviations
  LONG LsfStat_2nd[2][13];    // fit flags, 1 = varied (input-file order above)
  double NSpin_2nd;           // nuclear spin of the second-order model
  double OmC_2nd[9];          // rms observed minus calculated of the last run or fit
  float Std_Unc[9];           // default uncertainty of a quadrupole assignment
  short *QN_Lbl_JKK_2nd[9];   // J Ka Kc of the second-order lines, 6 per line (upper, then lower)
  double *QN_Lbl_F_2nd[9];    // F', F'' of the second-order lines
  double *Sim_Frq_2nd[9];     // calculated frequencies of the second-order lines

  // Line-shape fit, component search and dialogs.
  double Sig_All[9];          // standard deviation of every data point of the line-shape fit
  double LW_Search;           // width of the component search, window widths per side
  BOOL NLLsf_stat;            // while 1 the component calculation fills Der_1st
  double **Der_1st[9];        // per component 6 derivatives: lower state's eQq, then upper state's
  BOOL QN_Flag[9];            // the component search list is valid
  LONG QN_List_Sel[9];        // selected, total and first shown entry of the search list
  LONG QN_List_Tot[9];
  LONG QN_List_Beg[9];
  LONG *QN_List[9];           // component search list
  BOOL AsnMod_Stat[9];        // the quadrupole assignments changed since last saved
  BOOL TBCtr_Stat[9];         // the first-order trackbars re-centre at their next refresh
  TCHAR Chn_Lbl_TStr[5];      // set the second-order dialog works on
  HWND Hwnd;                  // the open second-order dialog
};

extern QUADDEF Quad;

// The log "Quad.log" while a hyperfine line-shape fit runs; null otherwise.
extern FILE *Log_fp;
