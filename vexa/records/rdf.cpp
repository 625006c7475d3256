// Defaults of the ringdown record: a fit varies a1, a2 and a5 from 1.0 V,
// 5.0e6 1/s and 0.0 V with the second exponential held at zero; the cavity is
// 116 cm long with mirrors of 100 cm radius.
#include "vexa/records/rdf.h"

namespace {

constexpr RDFDEF RdfInitial() {
  RDFDEF r{};
  r.Res_Stat = 1;
  r.Ratio_Stat = 1;
  r.V1 = 1.0;
  r.V2 = 2.0;
  for (int s = 0; s < 9; s++) {
    const BOOL var[5] = {1, 1, 0, 0, 1};
    const double prm[5] = {1.0, 5.0e6, 0.0, 0.0, 0.0};
    for (int k = 0; k < 5; k++) {
      r.Var_Stat[s][k] = var[k];
      r.Prms[s][k] = prm[k];
    }
  }
  r.Converge_Limit = 1e-10;
  r.Func_Type = 1;
  for (int c = 0; c < 4; c++) r.Sub_Chn[c] = (short)(4 + c);
  r.InitZero_Pts = 10;
  r.AmpTrig_Lvl = 1.0;

  r.Cavity_FSR_Pts = 300;
  r.Cavity_Modes_Max[0] = 4;
  r.Cavity_Modes_Max[1] = 2;
  r.Cavity_Modes_Max[2] = 2;
  r.Cavity_MW_Order = 116;
  r.Cavity_Length = 116.0;
  r.Cavity_MirRadius = 100.0;
  r.Cavity_FSR = 150.0;
  r.Cavity_MW_Frq = 15000.0;
  return r;
}

}  // namespace

constinit RDFDEF Rdf = RdfInitial();
