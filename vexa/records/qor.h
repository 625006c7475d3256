// The rotor record: which back-end program runs with which files, the
// Hamiltonian constants of the ground and excited state with their status,
// fit flags and uncertainties, the transition moment, temperatures, scope
// and least-squares options, the Stark settings, the combination-difference
// settings and the results of the last back-end run. One global instance,
// `Qor`, edited by the rotor dialogs, filled by the rotor file readers and by
// the result pick-up, read by several other units.
//
// Index conventions: [2] is the state (0 ground, 1 excited); [23] is the
// constant slot in the order of QorSlot below; [3] is the axis a, b, c or the
// Euler angle phi, theta, chi. Integer members are 32-bit LONG, as in the files.
#pragma once

#include <cstdio>

#include "platform/types.h"

// The 23 constant slots of a state. In Stark mode the cross-term slots carry
// the permanent dipole components: PXPZ a, PXPY b, PYPZ c (debye).
enum QorSlot {
  QOR_A = 0, QOR_B, QOR_C,
  QOR_PX, QOR_PY, QOR_PZ,
  QOR_PXPY, QOR_PXPZ, QOR_PYPZ,
  QOR_DK, QOR_DJK, QOR_DJ,
  QOR_dK, QOR_dJ,
  QOR_PZ3, QOR_PX3, QOR_PY3,
  QOR_PZ2PX, QOR_PZ2PY,
  QOR_PX2PZ, QOR_PY2PZ, QOR_PZ5,
  QOR_ORI,
  QOR_SLOTS
};

struct QORDEF {
  // Versions.
  short Version_No;                 // index of the current major version in Major_Revision_TStr
  TCHAR VersionOut_TStr[16];        // version written into rotor input files
  TCHAR VersionIn_TStr[16];         // version of the rotor input file read last ("vKL": Stark)
  TCHAR Major_Revision_TStr[20][16];// major versions; entry 2 is "2", not "v2"

  // Program and files.
  TCHAR Exe_Path[500];              // full path of the back-end program
  TCHAR Comment_TStr[500];          // comment line of the input file, line end included
  TCHAR Input_TFlnm[200];           // rotor input file of the input-file picker
  TCHAR Base_TFlnm[200];            // output base name written into saved input files
  TCHAR Res_TFlnm[200];
  TCHAR NextInput_TFlnm[200];       // next-input name carried by the input file
  TCHAR Asn_TFlnm[200];             // assignment file of the rotor fit
  TCHAR Sim_TFlnm[200];             // "SIM_READ" while a picked-up result waits, else "NO_SIM"
  TCHAR DebugLog_TFlnm[200];

  // Counts and results of the last run.
  LONG Asn_Lns;                     // lines of the assignment file
  LONG Acp_Lns;
  LONG Sim_Lines;                   // calculated lines of the last result
  LONG Sim_AsnLns;                  // assigned lines of the last result
  double Sim_OmC;                   // obs-calc deviation of the last result

  // Model switches.
  BOOL Dev_Stat;
  BOOL OneState_Stat;               // 1: ground state only (Fit_State 0)
  BOOL USDelta_Stat;                // excited A, B, C shown and filed as differences
  BOOL BpCBmC_Stat;
  BOOL Stark_Stat;                  // 1: Stark mode, kaltor and "KALTOR.in"
  BOOL Imag_Stat;
  BOOL AReduction_Stat;             // 1 both, 2 ground, 3 excited use dJ, dK; else d1, d2

  // Fit state.
  TCHAR Fit_State_TList[6][25];
  TCHAR Fit_State_TStr[25];
  short Fit_State;                  // 0 GND ONLY, 1 EXC ABS, 2 EXC DEL, 3 GND CD, 4 EXC CD

  // Scope and transition moment.
  LONG J_Max;
  LONG Asn_J_Max;
  LONG Asn_Ka_Max, Asn_Kc_Max;      // -1: all
  LONG DK_Order;
  LONG NSpin_Wt[4];                 // EE, EO, OO, OE
  short TDM_Method;                 // 0 TDM_Ang given, 1 TDM_Pc given
  short TDM_Frame;                  // 0 ground, 1 excited frame
  double Origin;
  double Itn_Cut;

  // Stark settings.
  BOOL DM_Stat[2][3];
  BOOL DM_Field_Stat;
  BOOL DM_MultiFit_Stat;
  double DM_db[2][3];
  double DM_Field;                  // V/cm
  LONG DM_J_Span;
  LONG DM_M_Max;
  LONG DM_Dir;

  // Constants.
  BOOL RC_Stat[2][23];              // constant takes part in the Hamiltonian
  double RC_Prm[2][23];             // file values
  double RC_StdDev[2][23];
  double RC_StdDev_Del[2][23];      // deviations of excited constants fitted as differences
  double RC_Prm_A[2][23];           // calc/fit values
  BOOL TP_Stat[2][23];
  double TP_Prm[2][23];
  BOOL Lsf_Stat[2][23];             // fit flags
  short Lsf_NoPrms;
  BOOL Lsf_LastCycStat;

  // Axes and frames.
  BOOL AR_Phi_DC_Stat[2], AR_The_DC_Stat[2], AR_Chi_DC_Stat[2];
  double AR_Phi_DC[2], AR_The_DC[2], AR_Chi_DC[2];  // Euler angles of each state's axes (deg)
  BOOL P2IArb_Stat;
  BOOL ChiMod_Stat;
  double P2I_DC[3];                 // principal-to-internal Euler angles (deg)

  // Transition moment values.
  double TDM_Ang[3];                // TDM^2, theta, chi (deg)
  double TDM_Pc[3];                 // signed percentages on a (z), b (x), c (y)
  double TDM_Prj[3];
  double A_Prj, B_Prj, C_Prj;
  BOOL A_Type, B_Type, C_Type;
  short Band_Type;
  BOOL Parity_Stat;
  short Ka_Parity, Kc_Parity;

  // Temperatures and units.
  double RTemp[2];
  double RTemp_Wt;
  double T2Erg_Factor;              // energy per kelvin in the energy unit
  TCHAR Erg_Units_TList[3][25];
  TCHAR Erg_Units_TStr[25];
  short Erg_Units;

  // Output format and least squares.
  BOOL MC_Stat;
  double MC_ItnFactor, MC_ErgFactor;
  double MC_Fsr;
  BOOL Amp_Stat;
  short Amp_No;
  float Omc_StdDev;
  short Lsf_ECycs;                  // fit cycles; 0 predicts; Stark: fit type 0..3
  short Lsf_ACycs;
  BOOL Lsf_Nrm_Stat;
  double Lsf_RejLvl;
  double Lsf_LPU;

  // Working storage of a rotor calculation.
  double HP_Matrix[2][3][3];
  double HamRot_Matrix[2][3][3];
  LONG Trs_NoLvls;
  LONG Trs_MaxLvls;
  LONG Asn_NoLvls, AsnAcp_NoLvls, AsnRej_NoLvls, Asn_Split;
  short St_NoDevs[2];

  // Logging of the rotor program.
  LONG Prt_EigErg[2];
  LONG Prt_EigVec[2];

  // Derived quantities of the rigid rotor options dialog.
  double Kappa_E[2];
  double DeltaI_E[2];
  double Kappa_A[2], Kappa_A_StdDev[2];
  double DeltaI_A[2], DeltaI_A_StdDev[2];

  BOOL Init_Stat, DevInit_Stat, CrossCorInit_Stat, Log_Stat;
  BOOL StripAscii_Stat;
  FILE *Log_fp;

  // Labels.
  TCHAR St_TStr[2][10];
  TCHAR RC_TStr[23][10];
  TCHAR Parity_TStr[10];
  TCHAR ParKa_TStr[10], ParKc_TStr[10];
  TCHAR Band_TStr[10];
  TCHAR Band_Chr[8][2];

  // Work arrays of a rotor calculation (never allocated by vexa).
  double *HamErg_Vector[2], *HamDev_Vector[2], *HamEigReal_Vector[2], *HamEigImag_Vector[2];
  double *H2V_Matrix, *HR_Mat, *HI_Mat, *VR_Mat, *VI_Mat;
  short *Ka_Vector[2], *Kc_Vector[2];
  LONGLONG *AsnQN_Vector; // level codes of the assigned lines, 16 bits per field
  LONG *FI_AsnLn_Idx;
  double *AsnErg_Vector;
  double **RC_CovarianceMat;
  char *FI_BT_Lbl;
  short *FI_Jkk_Lbl;
  LONG *FI_Erg_Idx[2];
  float *FI_Sim_Itn, *FI_ABC_RealAmp, *FI_ABC_ImagAmp;
  double *FI_Exp_Erg, *FI_Sim_Erg, *FI_Sim_Dev;

  // Line-shape and drawing members.
  short LS_NumLWs;
  short *LS_Ary;
  LONG LS_Pts;
  double LS_Gau_FWHM, LS_Lor_FWHM, LS_Area;
  double LS_Y_Scalar;
  double LS_Frq_Stp;
  double X_Frq_Beg, X_Frq_End, X_Frq_Stp;
  LONG X_Data_Sz;
  float *Draw_Array;
  BOOL Dual_Fit, MW_Fit;

  // Combination differences.
  TCHAR CD_Out_TFlnm[200];
  double CD_Frq_Beg, CD_Frq_End;
  double CD_Slp, CD_Intp;
  double CD_OffSet;
  ULONG CD_Match_ULns;
  float CD_AsnItnCut;
  double CD_AsnFrqCut;

  // Debug switches handed to the rotor program.
  BOOL Debug_Stat;
  BOOL Debug0_Stat, Debug1_Stat, Debug2_Stat, Debug3_Stat, Debug4_Stat;
};

extern QORDEF Qor;
