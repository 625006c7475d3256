// Frees every array a set of the simulation record can hold, for fixtures
// that put the record back to a start value between tests: the line arrays
// (SimFIFreeVXS) and those that outlive a set's lines (the last sort's index
// table, the saved intensities, the covariance matrix, the quantum-number and
// combination-difference lists and fix sets, the line-shape templates).
#pragma once

#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/sim_lines.h"

inline void TestSimFreeSet(short s) {
  SimFIFreeVXS(s, &Sim, FALSE);
  LFree1Dim(&Sim.FI_SortIdx[s]);
  DFree1Dim(&Sim.FI_Sim_ItnSave[s]);
  Sim.FI_Sim_ItnSave_Sz[s] = 0;
  DFree1Dim(&Sim.FI_CovMat[s]);
  LFree1Dim(&Sim.FI_QN_List_Ary[s]);
  Sim.FI_QN_List_1DSz_Old[s] = 0;
  for (int k = 0; k < 4; k++) {
    LFree1Dim(&Sim.FI_CD_List_Ary[s][k]);
    Sim.FI_CD_List_Tot[s][k] = 0;
  }
  CombDiffFixFree(s);
  for (int v = 0; v < 4; v++) {
    SFree1Dim(&Sim.LS_SAry[s][v]);
    FFree1Dim(&Sim.LS_Lo_FAry[s][v]);
    FFree1Dim(&Sim.LS_Hi_FAry[s][v]);
    DFree1Dim(&Sim.LS_Lo_DAry[s][v]);
    DFree1Dim(&Sim.LS_Hi_DAry[s][v]);
    Sim.LS_SAry_1DSz_Old[s][v] = Sim.LS_LoHi_FAry_1DSz_Old[s][v] = Sim.LS_LoHi_DAry_1DSz_Old[s][v] = 0;
  }
}
