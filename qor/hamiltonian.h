// Rotor Hamiltonian of one state: the 23 constants, the symmetric-top basis
// |J K>, K = -J..J (index k = K + J, no Wang symmetrisation), the matrix
// elements of every term, the per-term factor vectors that the energy
// derivatives reuse, and the table of direction-cosine factors of the P, Q and
// R branches that the transition calculation reads.
#pragma once

#include "platform/types.h"

// Per-term factor vectors of one state (index k = K + J, length 2 J_Max + 1),
// refilled for every J block; the solution routines read them for the
// derivatives. Allocated by RHamInit/IHamInit, released by HamWorkFree.
struct QORHAMWORK {
    double *pp2pm2_vec;   // 1/2 sqrt(f(K) f(K+1)), the dK = 2 factor of Px^2 - Py^2
    double *pxpy_vec;     // 1/2 sqrt(f(K))
    double *pxypz_vec;    // 1/2 (2K+1) sqrt(f(K))
    double *pxy31_vec;    // 3/8 (f(K) - 2/3) sqrt(f(K))
    double *pxy32_vec;    // 1/8 sqrt(f(K) f(K+1) f(K+2))
    double *pxy2pzd_vec;  // 3/2 K (J(J+1) - K^2 - 1/3)
    double *pxy2pzo_vec;  // 3/4 (K+1) sqrt(f(K) f(K+1))
    double *pz2pxy_vec;   // 3/2 (K(K+1) + 1/3) sqrt(f(K))
    double *od_vec;       // sub-diagonal of the eigen-solvers
    double *od1_vec;      // squared sub-diagonal (complex path)
    double *tau_mat;      // phases of the Hermitian reduction (complex path)
    double *d_vec;        // eigenvalues of one block
};
extern QORHAMWORK QorHamWork;

// Direction-cosine factors of all pairs (J'', J'), built once per run.
extern double *cg_vec;
// Branch vectors of one J'' unpacked from cg_vec (P, Q, R; a, b, c).
extern double *ap_cg_vec, *bp_cg_vec, *cp_cg_vec;
extern double *aq_cg_vec, *bq_cg_vec, *cq_cg_vec;
extern double *ar_cg_vec, *br_cg_vec, *cr_cg_vec;

// Allocate the work vectors of one state for the real or the complex path;
// TRUE, or FALSE after the allocation report.
BOOL RHamInit(short state);
BOOL IHamInit(short state);
// Release the work vectors and block matrices of the solution routines.
void HamWorkFree(void);

// TRUE when state s uses the A reduction for dK and dJ (else the S reduction).
BOOL HamAReduction(short state);
// TRUE when constant k of state s is switched on (RC_Stat 1).
BOOL HamTermOn(short state, int k);
// Asymmetry parameter and inertial defect of state s into Qor.Kappa_E/DeltaI_E.
void HamKappaDefect(short state);
// Fills the factor vectors for J and the N x N block (by columns, leading
// dimension N = 2J+1) of state s: hr the real part; hi the imaginary part, or
// nullptr on the real path (terms with imaginary elements are then left out).
// Both blocks must be cleared by the caller.
void HamFillBlock(short state, LONG J, double *hr, double *hi);
// Writes one block to the log as rows of "%15.5lf".
void HamLogBlock(const double *h, LONG N);

// Builds cg_vec for Qor.J_Max; TRUE or FALSE after an allocation failure.
BOOL CgMakeFile(void);
// Index in cg_vec where the blocks of J'' start.
size_t CgOffset(LONG J2);
// Direction-cosine factor phi(J'' K''; J' K') of the P (J' = J''-1), Q and R
// (J' = J''+1) branches; 0 outside the allowed K values.
double CgFactor(LONG J2, LONG K2, LONG J1, LONG K1);

// Tensor step of one state: rotates diag(B, C, A) with Qor.HamRot_Matrix[s],
// stores the new diagonal in B, C, A and the xy, xz, yz elements in the PXPY,
// PXPZ, PYPZ slots with their flags.
void SimTrans(short state);
// Marks a new run for the "IGNORED" warnings of SimTrans.
void SimTransReset(void);
