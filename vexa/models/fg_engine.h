// The Fulton-Gouterman exciton engine, built once and linked into vexa and
// the console program nembo: allocation of the work arrays, the basis labels,
// the Hamiltonian of up to five vibrations, its diagonalisation (split into
// its two parity blocks PSI+ and PSI-), the characterisation of every
// eigenstate, the FG matrix file and the listing printers.
//
// The engine works on either form of the exciton record: FGDEF, vexa's, with
// wide text (reports in message boxes, the status bar and the debug log), and
// FGCDEF, nembo's, with 8-bit text (reports on the console and in the
// listing; its printers open and close the listing themselves and also write
// the line table).
//
// Sizes: N (ho_totbssz) is the product of the basis sizes of the active
// vibrations, the half basis has N x N states, the full basis R = 2 N x N.
// Basis state k of the upper half (0 .. N x N - 1) belongs to S2 [+], state
// N x N + k of the lower half to S1 [-]; inside a half, vibration 0 runs
// fastest: k = sum_v HO_LblSz[v] (u_v b_v + w_v).
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"
#include "vexa/numerics/eigen.h"
#include "vexa/records/fg.h"

// The exciton record as nembo carries it: FGDEF's members up to Sm_Nrm with
// 8-bit text.
struct FGCDEF {
  short Version_No;
  char VersionOut_TStr[16];
  char VersionIn_TStr[16];
  char Major_Revision_TStr[20][16];
  char Exe_Path[500];
  char Mat_Path[500];
  char Comment_TStr[500];
  char Input_TFlnm[200];
  char Base_TFlnm[200];
  char Mat_TFlnm[200];
  char Txt_TFlnm[200];
  FILE *O_Fp;
  BOOL Mat_Stat;
  BOOL Err_Stat[2];
  BOOL AESel_Stat[9];
  BOOL SmpSel_Stat[9][2];
  BOOL PmpSel_Stat[9][2];
  BOOL AESel_StatD;
  BOOL SmpSel_StatD[2];
  BOOL PmpSel_StatD[2];
  double Mmp_TDM[2];
  LONG FG_Bssz;
  LONG HO_TotBssz;
  LONG HO_Bssz[5];
  LONG Vib_Act;
  double C_Prm[5];
  double b_Prm[3][5];
  double Qp_Prm[3][5];
  double Qm_Prm[3][5];
  LONG HO_BsszD[5];
  double C_PrmD[5];
  double b_PrmD[3][5];
  double Qp_PrmD[3][5];
  double Qm_PrmD[3][5];
  LONG Smp1st_Ele[2];
  LONG Erg_PrtSz;
  LONG Eig_PrtSz;
  LONG PSIp1st_Ele;
  LONG PSIm1st_Ele;
  LONG Sp1st_Ele;
  LONG Sm1st_Ele;
  LONG **PSIpChr_Ele;
  LONG **PSImChr_Ele;
  LONG **SpChr_Ele;
  LONG **SmChr_Ele;
  LONG HO_LblSz[5];
  LONG HO_QpStp[5];
  LONG **EmsP_Qp;
  LONG **EmsP_Qm;
  LONG **EmsM_Qp;
  LONG **EmsM_Qm;
  double **Abs_Itn;
  double *EmsM_Erg;
  double *EmsM_Itn;
  double *EmsP_Erg;
  double *EmsP_Itn;
  double *Matrix;
  double *Erg;
  double **PSIp_Block;
  double **PSIm_Block;
  double **PSIpm_Block;
  double *PSIp_Nrm;
  double *PSIm_Nrm;
  double *Sp_Nrm;
  double *Sm_Nrm;
};

// nembo's initial values: vexa's defaults with both moments 0.707, both
// listing switches off and five slots of basis size 2 (C 1, b 0, all
// frequencies 100), base name "fg", comment "MULTI-D FULTON-GOUTERMAN
// VIBRONIC COUPLING MODEL", 1024 energies and eigenvectors to print.
FGCDEF FgConsoleInitial(void);

// Area code of the exciton unit's trace lines in vexa's debug log.
#define DEBUG_AREA_FG 136
// Most vibrations of the model.
#define FG_VIB_MAX 5
// Largest half-basis size N (product of the basis sizes): the R x R matrix,
// R = 2 N x N, must fit the largest array (2^31 - 1 elements).
#define FG_BASIS_MAX 152

// nembo's batch run writes its files as one output set: while this is set,
// the console engine opens, tests and empties the file it maps a name to
// (a removal empties the mapped file instead of deleting it), and writes the
// matrix file straight into it. Null: the names themselves.
extern std::string (*FgConsolePath)(const std::string &name);
// The first file the console engine could not write whole (a full disk), as
// "FAILED TO WRITE FILE [name]: cause"; "" while none. nembo clears it before
// a batch run and refuses to put a set in place after one.
extern std::string FgConsoleWriteFailure;

// The tridiagonal QL solver of the console build (nembo sets tql2_ of the
// rotor programs); null: the numerical library's imtql2_.
extern int (*FgConsoleQl)(integer *nm, integer *n, doublereal *d, doublereal *e, doublereal *z, integer *ierr);

// Sizes every work array for N = ho_totbssz and builds the basis labels.
// FALSE after its message when memory is short or R x R exceeds the largest
// array the allocation routines make.
template <class R>
BOOL FgAllocSpace(R *fg, LONG ho_totbssz);

// Strides, Q+ steps and the quantum numbers u, w of every half-basis state.
template <class R>
void FgBasisSetLabels(R *fg, LONG ho_totbssz);

// One vibration's block (bssz^2 x bssz^2, rows u' bssz + w', columns
// u bssz + w): diag_stat 1 a pair of oscillators with offset C and a linear
// displacement of Q+, diag_stat 0 the Q- coupling of the two halves. TRUE.
BOOL FgPsiMatBlock(BOOL diag_stat, double C_prm, double b_prm, double vib_ratio, double qmqp_ratio,
                   double spsm_ratio, double **mat_block, LONG bssz);

// Allocates the work arrays and builds the Hamiltonian of the working
// parameters in Matrix. FALSE after its message when memory is short.
template <class R>
BOOL FgBuildMatrix(R *fg, LONG ho_totbssz);

// Builds the Hamiltonian of the working parameters, diagonalises it and
// writes the FG matrix file Mat_TFlnm (replaced only when completely
// written). FALSE after its message when memory is short, the solver does
// not converge or the file cannot be written.
template <class R>
BOOL FgMatFull(R *fg, LONG ho_totbssz);

// Diagonalises the symmetric R x R matrix h2v in place (eigenstate n at
// n R .. n R + R - 1), eigenvalues ascending into Erg. The matrix is split
// into its parity blocks when nothing couples them. FALSE after its message
// when memory is short or an eigenvalue did not converge.
template <class R>
BOOL FgDiagonalize(R *fg, double *h2v, LONG ho_totbssz);

// PSI+/PSI- and S+/S- weights and characteristic elements of every
// eigenstate, and the lowest state of each kind. TRUE.
template <class R>
BOOL FgCharacterize(R *fg, LONG ho_totbssz);

// Compacts the working slots: slots with a basis size other than 0 move to
// the front in their order (among the first `slots`), the others are cleared;
// Vib_Act becomes their number.
template <class R>
void FgCompactSlots(R *fg, LONG slots);

// Takes the parameter line of working slot v as read: `got` numbers of p
// (10 as they are; 8: the S0 frequencies take the S1 ones; 6: the S2 and S0
// frequencies take the S1 ones). FALSE for any other count.
template <class R>
BOOL FgSetSlot(R *fg, int v, double *p, int got);
// Takes the flag line of a version-2 input file: absorption, S1/S2, P-/P+,
// the two emitting levels.
template <class R>
void FgSetFlags(R *fg, const long *f);
// Copies the five working slots into the edited ones (to_edited TRUE) or back.
void FgCopySlots(FGDEF *fg, BOOL to_edited);

// N of the working slots: product of the basis sizes of the first Vib_Act
// slots (1 when none), or -1 when a size is not positive or R x R would not
// fit an array.
template <class R>
LONG FgHalfBasis(const R *fg);

// Reads an FG matrix file at path (either layout: the current one, which
// begins with its version text, or the older one without A, S0 frequencies
// and the S2 and off-diagonal b): parameters into the working slots, the
// eigenvalues and eigenvectors, then the characterisation. The vibration
// count (0..5), each basis size (>= 1) and the file length are checked
// before anything is taken. The version text goes to *version (not into the
// record). FALSE after its message; *older tells which layout was read.
template <class R>
BOOL FgLoadMatrix(R *fg, const std::string &path, std::string *version, BOOL *older);

// Listing printers (the listing is base name + ".out"): header, energy
// tables and absorption spectra out of the S0 product state (Qp_ele,
// Qm_ele), the emission spectra out of eigen-level fg_ele, matrix dumps and
// the intensity matrices over the S0 product states up to prt_sz. Levels
// outside the matrix are refused with a message (FALSE).
template <class R>
BOOL FgPrntHeader(R *fg, LONG ho_totbssz);
template <class R>
BOOL FgPrntAbsorption(R *fg, double *fg_mat, LONG ho_totbssz, LONG Qp_ele, LONG Qm_ele, LONG prt_tot);
template <class R>
BOOL FgPrntEmission(R *fg, double *fg_mat, LONG ho_totbssz, LONG fg_ele, LONG prt_tot);
template <class R>
BOOL FgPrnt1DMat(R *fg, double *mat, LONG side);
template <class R>
BOOL FgPrnt2DMat(R *fg, double **mat, LONG bssz);
template <class R>
BOOL FgPrntItnMatrix(R *fg, double *fg_mat, LONG ho_totbssz, LONG prt_sz);

// Absorption intensities out of the S0 product state (Qp_ele, Qm_ele) into
// Abs_Itn[0] ([-] states in ascending order) and Abs_Itn[1] ([+] states);
// the sums of both kinds.
template <class R>
void FgAbsorptionItn(R *fg, const double *fg_mat, LONG ho_totbssz, LONG Qp_ele, LONG Qm_ele, double *sum_m,
                     double *sum_p);
// Energies (cm-1, from the S0 frequencies) and intensities of the S0 levels
// in the minus and plus emission out of eigen-level fg_ele.
template <class R>
void FgEmissionItn(R *fg, const double *fg_mat, LONG ho_totbssz, LONG fg_ele);
