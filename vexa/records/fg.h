// The exciton-model record: settings, results and work arrays of the
// multi-dimensional Fulton-Gouterman model of a dimer: up to five vibrations,
// each with a harmonic basis, a coupling parameter C, linear couplings b and
// Q+ / Q- frequencies for the electronic states S1, S2 and S0.
//
// Sizes: b(v) is the basis size of active vibration v; N (HO_TotBssz) is the
// product of the basis sizes of the active vibrations; the half basis has N x N
// states and the full basis R = 2 N x N (FG_Bssz), so the Hamiltonian has R x R
// elements.
//
// Index conventions: [5] is the vibration slot; [3] of the b and Q members is
// 0 S1, 1 S2, 2 S0 (for b: 2 the off-diagonal S12); [9] is the simulation set A
// to I. The members ending D are the values the dialog and the input file edit,
// always five slots in the order the user gave; a run copies them into the
// working members and compacts the slots. Integer members are 32-bit LONG.
//
// Work arrays are owned by the record, made and resized only through the typed
// allocation routines and never freed; null until the first run or matrix read.
// Two-level arrays (LONG **, double **) are rows of their own arrays.
#pragma once

#include <cstdio>

#include "platform/types.h"

struct FGDEF {
  // Versions, paths and files.
  short Version_No;                  // index of the current major version in Major_Revision_TStr
  TCHAR VersionOut_TStr[16];         // version stamped into "FG.in" and the matrix file
  TCHAR VersionIn_TStr[16];          // version of the last input file read
  TCHAR Major_Revision_TStr[20][16]; // known major versions; the index is the major version number
  TCHAR Exe_Path[500];               // the exciton console program
  TCHAR Mat_Path[500];               // full path of the matrix file read back
  TCHAR Comment_TStr[500];           // comment, kept with its line end
  TCHAR Input_TFlnm[200];            // input file
  TCHAR Base_TFlnm[200];             // base name of the outputs
  TCHAR Mat_TFlnm[200];              // matrix file: base name + ".fgm" before a run
  TCHAR Txt_TFlnm[200];              // line table: base name + ".txt"
  FILE *O_Fp;                        // the open output listing (base name + ".out")
  BOOL Mat_Stat;                     // a diagonalised matrix and its characterisation are in memory
  BOOL Err_Stat[2];                  // [0] write the output listing; [1] detail trace lines into it

  // Spectrum selection per simulation set, and the edited values.
  BOOL AESel_Stat[9];                // 1 absorption, 0 emission
  BOOL SmpSel_Stat[9][2];            // include S1 [-], S2 [+]
  BOOL PmpSel_Stat[9][2];            // emission polarisation P-, P+ on
  BOOL AESel_StatD;
  BOOL SmpSel_StatD[2];
  BOOL PmpSel_StatD[2];
  double Mmp_TDM[2];                 // transition dipole moments M- (S1 [-]), M+ (S2 [+])

  // Basis and parameters: working values.
  LONG FG_Bssz;                      // R of the matrix in memory
  LONG HO_TotBssz;                   // N of the matrix in memory
  LONG HO_Bssz[5];                   // basis size per vibration slot; 0 = no vibration
  LONG Vib_Act;                      // active vibrations
  double C_Prm[5];                   // coupling parameter C
  double b_Prm[3][5];                // linear coupling b
  double Qp_Prm[3][5];               // Q+ (symmetric mode) frequency, cm-1
  double Qm_Prm[3][5];               // Q- (antisymmetric mode) frequency, cm-1

  // Edited values.
  LONG HO_BsszD[5];
  double C_PrmD[5];
  double b_PrmD[3][5];
  double Qp_PrmD[3][5];
  double Qm_PrmD[3][5];

  // Emission start levels, print sizes and characterisation.
  LONG Smp1st_Ele[2];                // emission start level on the S1 [-] / S2 [+] side; -1 = lowest
  LONG Erg_PrtSz;                    // energies and transitions to print
  LONG Eig_PrtSz;                    // eigenvectors to print
  LONG PSIp1st_Ele;                  // lowest eigenstate with PSI+ weight above 0.5, -1 if none
  LONG PSIm1st_Ele;                  // the same for PSI-
  LONG Sp1st_Ele;                    // the same for the upper half
  LONG Sm1st_Ele;                    // the same for the lower half
  LONG **PSIpChr_Ele;                // [1][R]: half-basis index of each state's largest PSI+ part
  LONG **PSImChr_Ele;                // [1][R]: the same for PSI-
  LONG **SpChr_Ele;                  // [1][R]: the same for the upper half
  LONG **SmChr_Ele;                  // [1][R]: the same for the lower half
  LONG HO_LblSz[5];                  // index stride of each active vibration in the half basis
  LONG HO_QpStp[5];                  // Q+ step of each active vibration
  LONG **EmsP_Qp;                    // [5][N x N]: Q+ quantum number of vibration v in half-basis state k
  LONG **EmsP_Qm;                    // [5][N x N]: Q- quantum number
  LONG **EmsM_Qp;                    // copy of EmsP_Qp
  LONG **EmsM_Qm;                    // copy of EmsP_Qm

  // Results and work arrays.
  double **Abs_Itn;                  // [2][R] absorption intensities
  double *EmsM_Erg;                  // [N x N] emission energies from the S1 [-] start level
  double *EmsM_Itn;                  // emission intensities from it
  double *EmsP_Erg;                  // [N x N] emission energies from the S2 [+] start level
  double *EmsP_Itn;                  // emission intensities from it
  double *Matrix;                    // [R x R] the Hamiltonian, replaced by the eigenvectors
  double *Erg;                       // [R] eigenvalues, ascending
  double **PSIp_Block;               // [b^2][b^2] one vibration's PSI+ block
  double **PSIm_Block;               // one vibration's PSI- block
  double **PSIpm_Block;              // one vibration's coupling block
  double *PSIp_Nrm;                  // [R] PSI+ weight of each eigenstate
  double *PSIm_Nrm;                  // PSI- weight
  double *Sp_Nrm;                    // weight in the upper half
  double *Sm_Nrm;                    // weight in the lower half

  // Dialog.
  BOOL RunShell_Stat;                // the dialog's run starts the console program instead of running in-process
  TCHAR Vib_Lbl_TList[6][5];         // vibration-slot words, ending "EOL"
  TCHAR Vib_Lbl_TStr[5];             // current vibration slot of the dialog
  TCHAR Chn_Lbl_TStr[5];             // current simulation set of the dialog
};

extern FGDEF Fg;
