// The vibrational hot-band record: per simulation set the switches and
// results of the anharmonic progression model, in which each line of the set
// stands for the fundamental of one mode and is drawn as its sequence of hot
// bands v -> v+1 with Boltzmann-weighted intensities. Beside the record the
// model keeps a few globals of its last calculation (end of file).
//
// Index conventions: every member is an array over the nine sets (index s,
// A to I = 0 to 8). The per-line arrays We, Itn, Erg and Pop hold VIB_LEVELS
// (41) entries per line, v = 0 to 40; they are allocated for the number of
// lines the set has when the model is switched on, their rows not cleared.
// Wavenumbers are in cm-1, temperatures in K. Integer members are 32-bit LONG.
// The settings are not saved in the working file.
#pragma once

#include "platform/types.h"

#define VIB_LEVELS 41      // levels v = 0 .. 40 computed per mode
#define VIB_POPREF_SZ 10000  // entries of the Boltzmann reference table PopRef

struct VIBDEF {
  BOOL Search_Stat[9];     // unused
  BOOL Comb_Stat[9];       // include combination levels in the populations ("COMB")
  BOOL PopUpdate_Stat[9];  // recompute the populations on each calculation ("UPD")
  BOOL ElecAnharm_Stat[9]; // Morse-oscillator transition moments ("uMOR")
  LONG Seq_Lns_Max[9];     // unused
  double Erg_KTCut[9];     // level cut in units of kT ("x CUT")
  LONG Idx_Beg[9];         // line range of the last calculation
  LONG Idx_End[9];
  double PartFun_E[9];     // product over the modes of their level sums
  double PartFun_A[9];     // product of the harmonic partition functions, or the direct level sum
  double Xe[9];            // unused
  double Temp[9];          // vibrational temperature ("TEMP")
  LONG Lns_Tot[9];         // unused
  double **We[9];          // per line: wavenumber of the member v -> v+1
  double **Itn[9];         // per line: relative intensity of each member (summing to 1)
  double **Erg[9];         // per line: energy of level v above level 0
  double **Pop[9];         // per line: population of level v
  LONG *Seq_Lns[9];        // per line: number of sequence members
  double *PartFun[9];      // per line: sum of the Boltzmann factors of the computed levels
  double *PopRef[9];       // reference table of VIB_POPREF_SZ Boltzmann factors
};

extern VIBDEF Vib;

// Globals of the model's last calculation; all zero at start.
extern double Vib_KT;              // kT, cm-1
extern double Vib_Erg_KTCut;       // level cut Erg_KTCut x kT
extern double Vib_Erg_KTCombCut;   // combination cut, 2 x Vib_Erg_KTCut
extern double Vib_Erg_KTCombMult;  // index scale of the reference table at its last build
extern BOOL Vib_PartCalc_Stat;     // the calculation covers all lines of the set
extern LONG Vib_PartCalc_Ln;       // line whose levels enter the direct level sum (0)
