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

// TRUE when the latest solution of the state went by symmetry species: each
// eigenvector then lies on one parity of K, that of its Ka, and the state's
// eigenvectors are stored in the species layout.
BOOL HamLevelsBySpecies(short state);

// Layouts of the eigenvectors in Qor.HamEigReal_Vector[s] (and
// HamEigImag_Vector[s]): in general J block after J block, the vector of
// level n of J in the 2J+1 entries from HamVectorOffset(J) + n (2J+1),
// component k belonging to K = k - J. A state solved by species keeps only
// the Wang coefficients (wang.h) of each level, J/2 + 1 entries from
// HamSpeciesOffset(J) + n (J/2 + 1), a quarter of the memory, and no
// imaginary parts. HamBlockVectors gives the |J K> vectors of a block (by
// columns, N = 2J+1; im, when not null, receives the imaginary parts) in
// either layout.
size_t HamVectorOffset(LONG J);
size_t HamSpeciesOffset(LONG J);
void HamBlockVectors(short state, LONG J, double *re, double *im);
