// Rotor frame transforms: the z-y-z Euler direction-cosine matrix, rotation
// of the rotational tensor and linear vector of one state's first nine
// constants (A, B, C, PX, PY, PZ, PXPY, PXPZ, PYPZ) between the principal,
// internal and arbitrary axis frames, and the two forms of the transition
// moment. Axis rule: molecule-fixed x carries B, y carries C, z carries A; the
// tensor over (x, y, z) has diagonal (B, C, A) and off-diagonal xy = PXPY,
// xz = PXPZ, yz = PYPZ; the linear vector is (PX, PY, PZ). Angles in degrees.
#pragma once

#include "platform/types.h"

// Fills the z-y-z direction-cosine matrix (row i: new axis i in the old axes).
BOOL EulerGenMat(double rot_mat[3][3], double phi, double the, double chi);

BOOL MatrixTranspose(double mat[3][3]);

// Rotates with D = dc_mat: hp_mat becomes D M D^T, M built from in_par (or, when
// in_par is null, taken symmetric from the diagonal and upper triangle of
// hp_mat). When out_par is given (requires in_par, a different array) it
// receives the rotated nine constants; the linear vector becomes D p.
BOOL EulerHamRot(const double *in_par, double hp_mat[3][3], double dc_mat[3][3], double *out_par);

// Tensor-only form: the tensor, made symmetric from its lower triangle, is
// replaced by D S D^T.
BOOL EulerHamRot(double hp_mat[3][3], double dc_mat[3][3]);

// Rotates RC_PAF (nine constants, in place) by the angles' matrix (forward) or
// its transpose (inverse).
BOOL HamAAF2AAF(BOOL forward_stat, const double *P2I_DC, double *RC_PAF);

// Internal (or any) frame to the principal frame, in place. With
// calcangle_stat 1 the tensor is diagonalised and the Euler angles of the
// transform are searched and stored in P2I_DC; otherwise RC_PAF is rotated by
// the given angles. FALSE, with a Warning and nothing changed, when A, B or C
// is zero or when no angle set reproduces the eigenvalues (the constants are
// then restored). *chimod_stat (when given) is cleared on success of the
// calculated transform.
BOOL HamIAF2PAFEx(BOOL calcangle_stat, double *P2I_DC, double *RC_PAF, BOOL *chimod_stat);

// Principal frame to the internal frame, in place. With calcangle_stat 1 phi and
// theta are computed so that the linear vector goes onto -z; chi becomes
// 180 - phi (entry phi) unless chimod_stat is TRUE, and *chimod_set (when given)
// is then set.
BOOL HamPAF2IAFEx(BOOL calcangle_stat, BOOL chimod_stat, double *P2I_DC, double *RC_IAF, BOOL *chimod_set);

// The same on the rotor record's chi flag Qor.ChiMod_Stat (vexa).
BOOL HamIAF2PAF(BOOL calcangle_stat, double *P2I_DC, double *RC_PAF);
BOOL HamPAF2IAF(BOOL calcangle_stat, BOOL chimod_stat, BOOL soln_no, double *P2I_DC, double *RC_IAF);

// Completes one transition-moment form from the other: tm_method 0 fills the
// percentages tm_pc (a, b, c) from tm_ang (TDM^2, theta, chi); 1 fills tm_ang
// from tm_pc. An all-zero given form and any other method change nothing.
BOOL TransMomentConvert(short tm_method, double *tm_ang, double *tm_pc);

// Replaces the projections tm_prj (a, b, c) by par_mat applied to (b, c, a)
// when the axis-tilt angles of frame tm_frame in the rotor record are not all
// zero.
BOOL TransMomentOrient(short tm_method, short tm_frame, double *tm_ori, double par_mat[3][3], double *tm_prj);

