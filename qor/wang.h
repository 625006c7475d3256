// Rotor states with the D2 symmetry of the rigid rotor. When every term of a
// state is one of the rigid constants or the quartic and sextic distortion
// terms of either reduction, the Hamiltonian couples K only with K +- 2 and
// K +- 4 and is the same for K and -K, so the Wang combinations
// (|K> +- |-K>)/sqrt 2 split each J block into four blocks, one per symmetry
// species (parities of Ka and Kc). Each block is solved on its own: a quarter
// of the order of the full block, and every eigenvector a pure species
// function, also for the K-doublets whose two levels agree far below the
// rounding of a full-block solution. The species fixes the parities of Ka and
// Kc of its levels and the energy order within the species (the correlation
// with the prolate and oblate limits) the rest of the label.
#pragma once

#include "platform/types.h"
#include "qor/hamiltonian.h"

// TRUE when no term of state s breaks the D2 symmetry: none of PX, PY, PZ,
// PXPY, PXPZ, PYPZ, PZ3, PX3, PY3, PZ2PX, PZ2PY, PX2PZ, PY2PZ, PZ5 is switched
// on and no axis rotation left a cross term.
BOOL HamD2Symmetric(short state);

// Solves the block of J of a D2 symmetric state from its real band (filled by
// HamFillBand into work): the 2J+1 energies ascending into erg (levels whose
// energies agree to rounding are ordered by J + Ka - Kc), their Ka, Kc into
// ka, kc, and their unit eigenvectors as Wang coefficients into the columns
// of wang (leading dimension J/2 + 1; see WangExpand). FALSE when the
// eigen-solver fails.
BOOL WangSolveBlock(LONG J, QORHAMWORK *work, double *erg, short *ka, short *kc, double *wang);

// The eigenvector of the level (J, Ka, Kc) in the |J K> basis (2J+1
// components into vec) from its Wang coefficients: coefficient i belongs to
// the function of K = K0 + 2i of the level's species, (|K> + s |-K>)/sqrt 2
// (|0> for K = 0), where the parity of K is that of Ka, and s and K0 follow
// from the parity of Kc.
void WangExpand(LONG J, short ka, short kc, const double *wang, double *vec);
