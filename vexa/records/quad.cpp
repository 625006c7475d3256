// Defaults of the quadrupole record: spin 3/2 with couplings (-70, 35, 35) in
// both states of every set, assignment files "QuadA.asn" to "QuadI.asn", and
// the trackbars asking to be centred on their first refresh.
#include "vexa/records/quad.h"

#include "vexa/records/text_init.h"

namespace {

constexpr QUADDEF QuadInitial() {
  QUADDEF q{};
  RecTextInit(q.Exe_Path, L"Hexo.exe");
  RecFill(q.Itn_Cut, 0.01f);
  RecFill(q.NSpin_1st, 1.5);
  for (int s = 0; s < 9; s++) {
    for (int st = 0; st < 2; st++) {
      q.eQq_1st[s][st][0] = -70.0;
      q.eQq_1st[s][st][1] = 35.0;
      q.eQq_1st[s][st][2] = 35.0;
    }
  }
  RecTextInit(q.Input_TFlnm, L"Quad.in");
  RecTListInit(q.Asn_TFlnm, {L"QuadA.asn", L"QuadB.asn", L"QuadC.asn", L"QuadD.asn", L"QuadE.asn", L"QuadF.asn",
                             L"QuadG.asn", L"QuadH.asn", L"QuadI.asn"});
  // The one name the run deletes, the second-order program writes and the
  // reader reads: file names differ by letter case here.
  RecTextInit(q.Output_TFlnm, L"quad_mod.out");
  q.KMax_2nd = 9;
  q.LsfCycs_2nd = 1;
  q.WtUnc_2nd = 1;
  q.NSpin_2nd = 1.5;
  RecFill(q.Std_Unc, 0.002f);
  q.LW_Search = 10.0;
  RecFill(q.TBCtr_Stat, (BOOL)1);
  RecTextInit(q.Chn_Lbl_TStr, L"A");
  return q;
}

}  // namespace

constinit QUADDEF Quad = QuadInitial();

FILE *Log_fp;
