// Solution of the rotor Hamiltonian of one state for every J up to Qor.J_Max:
// level energies (ascending per J), Ka/Kc labels, eigenvectors and, with
// Qor.Dev_Stat, the energy derivatives by the Hellmann-Feynman rule. The real
// path solves real symmetric blocks, the complex path Hermitian blocks, both
// with the band eigen-solver; a state with the D2 symmetry of the rigid rotor
// is solved by symmetry species (wang.h), any other state labels its levels by
// their energy order. The J blocks are solved on the worker threads (pool.h).
#pragma once

#include "platform/types.h"
#include "qor/hamiltonian.h"

BOOL RHamSoln(short state);
BOOL IHamSoln(short state);

// Derivative rows of the 2J+1 levels of J from the block's eigenvectors
// (vr, vi by columns, leading dimension 2J+1; vi nullptr on the real path);
// level_offset = J^2. d2_levels: the levels of a D2 symmetric state, each on
// one parity of K (the sums skip the other). work holds the factor vectors of J.
void HamDevCalc(short state, LONG J, LONG level_offset, const double *vr, const double *vi, BOOL d2_levels,
                const QORHAMWORK *work);

// Carries the A, B, C derivative slots of dev back through the axis rotation
// rot: tensor holds the off-diagonal expectation values (half the cross terms).
BOOL DevBackRotation(double *dev, double rot[3][3], double tensor[3][3]);

// Offset of the eigenvectors of J in the per-state eigenvector arrays.
size_t HamVectorOffset(LONG J);
