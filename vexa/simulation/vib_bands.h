// Vibrational hot bands: each line of a set stands for the fundamental of one
// anharmonic mode (harmonic wavenumber = the line's frequency plus the set's
// shift terms, anharmonicity x in its observed-frequency slot) and is drawn
// as its sequence v -> v+1 with Boltzmann populations at Vib.Temp, optionally
// with the populations of combination levels and Morse transition moments.
// Results in the record Vib (vexa/records/vib.h); energies in cm-1.
#pragma once

#include "platform/types.h"

// The full calculation for the lines Sim.FI_Idx_Beg[set] .. FI_Idx_End[set]:
// levels, member wavenumbers Vib.We, populations Vib.Pop and relative member
// intensities Vib.Itn (summing to 1 per line), the partition functions when
// the range is the whole set. Grows the per-line arrays when the set has more
// lines than when the model was switched on. FALSE after a message box.
BOOL VibAnharmCalc(short set);

// Level energies, member wavenumbers, level counts and partition functions
// of the range in Vib.Idx_Beg .. Vib.Idx_End, at the kT in Vib_KT. FALSE
// after a message box.
BOOL VibAnharmErgs(short set);

// Adds to Pop_Fund[f] the Boltzmann factors of the combination levels of
// fundamental ln_fund at level f with the modes ln_beg .. Vib.Idx_End[set]
// (each at level 1 or more, each once) on top of the energy Erg_Ofs, below the
// combination cut; and to *Pop_Tot for the line of the direct level sum
// while the range is the whole set. Pop_Ref is the reference table. TRUE.
BOOL VibAnharmCombCalc(short set, LONG ln_beg, LONG ln_fund, LONG *seq_lns, double Erg_Ofs, double **Erg,
                       double *Pop_Fund, double *Pop_Tot, double *Pop_Ref);

// The reference table Vib.PopRef[set] of VIB_POPREF_SZ Boltzmann factors up
// to the combination cut at Vib.Temp[set]. FALSE after an Error box.
BOOL VibAnharmCombPartCalc(short set);

// Allocates (alloc_stat TRUE) the per-line arrays for sim_lns lines, rows
// cleared, and builds the reference table; or releases them (FALSE), whatever
// line count they were made for. FALSE after an Error box.
BOOL VibAllocFree(short set, BOOL alloc_stat, LONG sim_lns);
