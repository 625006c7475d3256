// The working data of the V3 barrier computation: the A- and E-state constants
// of the state being prepared, the rigid-rotor constants derived from them,
// the second-order (and always zero fourth-order and denominator) corrections,
// the cross-term constants and the direction cosines, V3 and F_RR found. The
// per-set results shown by the dialog are in W36 (w36.h).
//
// Index conventions: [5] is the internal rotor, of which only rotor 0 is used;
// [2] the state (0 ground, 1 excited); [3] the axis a, b, c (for CTC_ the
// cross terms BC, AB, AC); [23] the rotor constant slot; [10] of Lambda_Prm,
// V3_Prm and F_RR_Prm is a result slot, of which slot 9 is the one used.
// No operation sets the refit and correction switches (F_VarStat, FOC_Stat,
// DOC_Stat, F_FitPrm) or AL_LogStat away from their defaults. Members described
// as unused are kept for their place and keep their defaults.
#pragma once

#include "platform/types.h"

struct W36FDEF {
  short Rot_Tot;                   // unused
  short F_FitPrm;                  // axis of the F_RR refit (0 a, 1 b, 2 c, -1 all three); the refit is never on
  TCHAR In_TFlnm[200];             // unused
  TCHAR Out_TFlnm[200];            // unused
  TCHAR AL_LogFlnm[200];           // unused
  TCHAR EL_LogFlnm[5][200];        // unused
  BOOL AL_LogStat;                 // A-state rigid-rotor constants are derived from the given A-state constants
  BOOL EL_LogStat[5];              // unused
  BOOL Error_Stat;                 // unused
  BOOL F_VarStat[5][2];            // F_RR refit from the A-E differences (never set)
  BOOL FOC_Stat[5][2];             // fourth-order corrections (never set)
  BOOL DOC_Stat[5][2];             // denominator corrections (never set)
  double RR_RCPrm_Ave[2][3];       // unused
  double AL_RR_RCPrm[2][3];        // A-state rigid-rotor A, B, C (result)
  double EL_RR_RCPrm[5][2][3];     // E-state rigid-rotor A, B, C (start values in, refined values out)
  double AL_RCPrm[2][23];          // A-state constants (A, B, C used)
  double EL_RCPrm[5][2][23];       // E-state constants (first nine used)
  double AL_RCStdDev[2][23];       // standard deviations of the A-state constants
  double EL_RCStdDev[5][2][23];    // standard deviations of the E-state constants
  double SOC_A[5][2][3];           // second-order corrections of A, B, C, A state
  double SOC_E[5][2][3];           // the same, E state
  double FOC_A[5][2][3];           // fourth-order corrections (always 0)
  double FOC_E[5][2][3];
  double DOC_A[5][2][3];           // denominator corrections (always 0)
  double DOC_E[5][2][3];
  double CTC_A[5][2][3];           // second-order cross-term constants BC, AB, AC, A state
  double CTC_E[5][2][3];           // the same, E state
  double DC_Mat[2][3][3];          // unused
  double Lambda_Prm[5][2][10][3];  // direction cosines of the top axis on a, b, c (slot 9)
  double Lambda_Err[5][2][3];      // unused
  double Sign[5][2][3];            // unused
  double V3_Prm[5][2][10];         // barrier V3, MHz (slot 9)
  double V3_OmC[5][2];             // unused
  double V6_Prm[5][2];             // sixfold barrier V6, cm-1 (read, never set)
  double F_RR_Prm[5][2][10];       // F_RR (slot 9): cm-1 when handed in, MHz as left by the computation
  double F_RR_OmC[5][2];           // unused
  double F_RC_Prm[5][2];           // start value of the internal-rotation constant F, cm-1
  double SOC_A_Sum[3];             // unused sums
  double SOC_E_Sum[5][3];
  double FOC_A_Sum[3];
  double FOC_E_Sum[5][3];
  double DOC_A_Sum[3];
  double DOC_E_Sum[5][3];
  double CTC_A_Sum[3];
  double CTC_E_Sum[5][3];
};

extern W36FDEF W36F;
