// The header record of a simulation file (".VXS") and its template QorSim.
// In a file the header is serialised field by field, either in the current
// layout (13,344 bytes, every member at a multiple of its own size) or in the
// packed layout of versions "VXS v1.0" to "VXS v1.9" (13,310 bytes, no gaps);
// see vexa/simfiles/vxs_header.h. Texts are 8-bit, NUL-terminated, UTF-8.
// States are 0 ground and 1 excited; constants follow the rotor order A, B, C,
// PX, PY, PZ, PXPY, PXPZ, PYPZ, DK, DJK, DJ, dK, dJ, PZ3, PX3, PY3, PZ2PX, PZ2PY,
// PX2PZ, PY2PZ, PZ5, ORI (names 23 to 49 unused).
#pragma once

#include "platform/types.h"

struct QORSIMDEF {
  char Version_CStr[16];       // "VXS v6.0", "VXS v1.6", ...
  char Comment_CStr[500];      // comment of the run
  char Input_CFlnm[200];       // rotor input file of the run
  char Base_CFlnm[200];        // base name of the run's output files
  char QorAsn_CFlnm[200];      // assignment file of the set
  char NextInput_CFlnm[200];   // next input file written by the rotor program
  LONG Dev_Stat[2][50];        // derivatives stored for this constant
  double RC_Prm[2][50];        // constants given to the rotor program
  LONG Lsf_Stat[2][50];        // fitted by least squares
  double AR_Phi_DC[2];         // inertial-frame angles per state
  double AR_The_DC[2];
  double AR_Chi_DC[2];
  LONG OneState_Stat;
  LONG AReduction_Stat;
  LONG J_Max;
  LONG DK_Order;
  double Itn_Cut;
  LONG NSpin_Wt[4];
  short TDM_Method;            // 0 angles, 1 band-type percentages
  short TDM_Frame;
  double TDM_Ang[3];
  double RTemp[2];
  double RTemp_Wt;
  double T2Erg_Factor;
  short Lsf_ECycs;
  short Lsf_ACycs;
  double Lsf_RejLvl;
  LONG Prt_EigErg[2];
  LONG Prt_EigVec[2];
  LONG Parity_Stat;
  short Ka_Parity;
  short Kc_Parity;
  LONG MC_Stat;
  double MC_ItnFactor;
  double MC_ErgFactor;
  double MC_Fsr;
  LONG Debug_Stat;
  LONG Debug0_Stat;
  LONG Debug1_Stat;
  LONG Debug2_Stat;
  LONG Debug3_Stat;
  LONG Debug4_Stat;
  short RunExit_Code;          // 0 = success
  LONG Qor_NoPrm;              // constants stored per state
  char RC_CStr[50][10];        // names of the constants
  double RC_Prm_A[2][50];      // constants after the run: the set's constants
  double RC_StdDev[2][50];
  float OmC_StdDev;
  LONG Trs_NoLvls;             // number of lines n
  LONG Asn_NoLvls;
  LONG AsnAcp_NoLvls;
  LONG AsnRej_NoLvls;
  LONG Asn_Split;
  LONG Dvs_Stat;               // derivative block present
  LONG RTemp_Global_Stat;      // level-energy blocks present
  LONG FM_Stat;                // F/M label block present
  LONG Dvs_No;                 // derivatives per line
  LONG Lsf_No;
  LONG RC_CovSz;               // elements of the covariance block
  LONG Erg_Sz;                 // elements of each level-energy block
  LONG LS_IdvWidth_Stat;
  LONG LS_NLLsf_Stat;
  LONG TDM_Global_Stat;
  LONG Amp_Stat;
  LONG Imag_Stat;
  LONG DM_Global_Stat;
  LONG HT_Global_Stat;
  LONG Quad_Global_Stat;
  LONG LS_Nrm_Stat;
  LONG Tmp7_Stat;
  double Slope;
  double Intercept;
  char SimType_CStr[50];
  LONG Lsf_Nrm_Stat;
  short Fit_State;
  LONG DM_Stat[2][3];
  LONG DM_Field_Stat;
  LONG DM_MultiFit_Stat;
  LONG DM_J_Span;
  LONG DM_M_Max;
  LONG DM_Dir;
  double DM_db[2][3];
  double DM_Field;
  char QuadAsn_CFlnm[200];
  double eQq_1st[2][3];
  double NSpin_1st;
  LONG Layout_No;              // layout of the line data: 0 in files written before it was marked
  char tmp[7528];              // reserve, zero
};

// The template every header written by this program starts from; nothing
// changes it at run time.
extern QORSIMDEF QorSim;
