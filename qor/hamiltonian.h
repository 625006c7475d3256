// Rotor Hamiltonian of one state: the 23 constants, the symmetric-top basis
// |J K>, K = -J..J (index k = K + J), the matrix elements of every term (each
// J block is a band matrix), the per-term factor vectors that the energy
// derivatives reuse, and the table of direction-cosine factors of the P, Q and
// R branches that the transition calculation reads.
#pragma once

#include "platform/types.h"
#include "qor/band_eigen.h"

// Largest distance of a non-zero element from the diagonal of a J block
// (dK of the S reduction couples K and K+4), and the leading dimension of the
// band storage of a block: element (k+d, k), d = 0..QOR_BAND, of the block of
// J lies at band[d + k*QOR_BAND_LD], k = K + J.
#define QOR_BAND 4
#define QOR_BAND_LD (QOR_BAND + 1)

// Work of one worker thread of the solution routines, sized for Qor.J_Max:
// the per-term factor vectors (index k = K + J, refilled for every J block;
// the energy derivatives reuse them), the band of the block being solved and
// the eigen-solver's work arrays.
struct QORHAMWORK {
    double *pp2pm2_vec;   // 1/2 sqrt(f(K) f(K+1)), the dK = 2 factor of Px^2 - Py^2
    double *pxpy_vec;     // 1/2 sqrt(f(K))
    double *pxypz_vec;    // 1/2 (2K+1) sqrt(f(K))
    double *pxy31_vec;    // 3/8 (f(K) - 2/3) sqrt(f(K))
    double *pxy32_vec;    // 1/8 sqrt(f(K) f(K+1) f(K+2))
    double *pxy2pzd_vec;  // 3/2 K (J(J+1) - K^2 - 1/3)
    double *pxy2pzo_vec;  // 3/4 (K+1) sqrt(f(K) f(K+1))
    double *pz2pxy_vec;   // 3/2 (K(K+1) + 1/3) sqrt(f(K))
    double *dk4_vec;      // sqrt(f(K) f(K+1) f(K+2) f(K+3)), the dK = 4 factor of dK (S reduction)
    double *band_re;      // the block's band, real part
    double *band_im;      // its imaginary part (complex path)
    double *wang_band;    // band of one symmetry block (3 x (J_Max/2 + 1))
    double *wang_vec;     // its eigenvectors
    double *column;       // one column of a block
    double *block;        // the eigenvectors of one block in the |J K> basis (species layout)
    double *vals;         // eigenvalues of one block
    LONG *order;          // level order of one block
    double *half_re;      // band of one mirror class (QOR_BAND_LD x (J_Max + 1)), real part
    double *half_im;      // its imaginary part
    double *half_w;       // eigenvalues of both mirror classes (2J+1)
    double *half_vr;      // eigenvectors of both mirror classes ((J_Max + 1)^2 each), real parts
    double *half_vi;      // their imaginary parts
    BANDEIGWORK eig;      // the eigen-solver's arrays
};
// One work set per worker, allocated by RHamInit/IHamInit, released by HamWorkFree.
extern QORHAMWORK *QorHamWork;
extern int QorHamWork_No;

// Direction-cosine factors of all pairs (J'', J'), built once per run.
extern double *cg_vec;

// Allocate the work sets of the solution routines of one state (one per
// worker thread) for the real or the complex path; TRUE, or FALSE after the
// allocation report.
BOOL RHamInit(short state);
BOOL IHamInit(short state);
// Release the work sets of the solution routines.
void HamWorkFree(void);
// One work set for blocks up to J = jmax; FALSE when memory runs out (nothing
// then stays allocated). HamWorkRelease frees it.
BOOL HamWorkAlloc(QORHAMWORK *work, LONG jmax);
void HamWorkRelease(QORHAMWORK *work);

// TRUE when state s uses the A reduction for dK and dJ (else the S reduction).
BOOL HamAReduction(short state);
// TRUE when constant k of state s is switched on (RC_Stat 1).
BOOL HamTermOn(short state, int k);
// Asymmetry parameter and inertial defect of state s into Qor.Kappa_E/DeltaI_E.
void HamKappaDefect(short state);
// Fills the factor vectors of work for J and the band of the block of J of
// state s (work->band_re, and work->band_im on the complex path; the real
// path leaves out the terms with imaginary elements).
void HamFillBand(short state, LONG J, BOOL complex_path, QORHAMWORK *work);
// The same block as full N x N matrices by columns (N = 2J+1): hr the real
// part, hi the imaginary part or nullptr on the real path.
void HamFillBlock(short state, LONG J, double *hr, double *hi, QORHAMWORK *work);
// Half-bandwidth of a filled band: the largest d with a non-zero element.
int HamBandWidth(LONG J, const QORHAMWORK *work, BOOL complex_path);
// Writes one block (its real or its imaginary part), given as its band, to the
// log as full rows of "%15.5lf".
void HamLogBand(const double *band, LONG N, BOOL imaginary);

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
