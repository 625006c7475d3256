// The heap arrays of the global records that tests keep with RecordKeeper
// (record_keeper.h): each record's list in one place, so every fixture that
// keeps the record frees what a test made in it.
#pragma once

#include "support/record_keeper.h"
#include "vexa/records/cnv.h"
#include "vexa/records/exp.h"

inline void OwnArrays(RecordKeeper<EXPDEF> &k) {
  k.Owns(&EXPDEF::Trans_SimPhasePos_LAry)
      .Owns(&EXPDEF::Trans_SimPhaseWidth_LAry)
      .Owns(&EXPDEF::Trans_Freq_FAry)
      .Owns(&EXPDEF::Trans_Phase_DAry)
      .Owns(&EXPDEF::Trans_SimPhaseBest_DAry);
}

inline void OwnArrays(RecordKeeper<CNVDEF> &k) {
  k.Owns(&CNVDEF::Tmp_PLM_FPt)
      .Owns(&CNVDEF::Tmp_CCEqual_LPt)
      .Owns(&CNVDEF::Tmp_CCCtr_DPt)
      .Owns(&CNVDEF::Tmp_CCWtCoeff_DPt);
}
