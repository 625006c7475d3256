// Conversion of rotor constants between a GA set and the rotor record.
#include "vexa/ga/ga_rotor_copy.h"

#include <cwchar>

#include "vexa/core/text.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/frames.h"

namespace {

// Copies the set into Qor, where state 1 constants are held as absolute values (state 0 plus the
// set's state 1 offset) and are zeroed when only the ground state is fitted. With BpCBmC_Stat 1
// the set's members k = 1 and 2 hold a sum and a difference, which Qor keeps as halves: sum 3 and
// difference 1 become 2 and 1.
void GaToQor(GADEF *g) {
  BOOL ground = g->OneState_Stat == 1;
  Qor.OneState_Stat = g->OneState_Stat;
  Qor.Fit_State = ground ? 0 : 2;
  Qor.J_Max = g->J_Max;
  Qor.DK_Order = g->DK_Order;
  Qor.Itn_Cut = g->Itn_Cut;
  Qor.AReduction_Stat = g->AReduction_Stat;
  for (int i = 0; i < 4; i++) Qor.NSpin_Wt[i] = g->NSpin_Wt[i];
  for (int s = 0; s < 2; s++) {
    for (int k = 0; k < 15; k++) {
      if (s == 1 && ground) {
        Qor.RC_Prm_A[1][k] = 0.0;
      } else if (k == 2 && g->BpCBmC_Stat == 1) {
        double sum = g->RC_Prm[s][1], dif = g->RC_Prm[s][2];
        Qor.RC_Prm_A[s][1] = (sum + dif) / 2.0;
        Qor.RC_Prm_A[s][2] = (sum - dif) / 2.0;
        if (s == 1) {
          Qor.RC_Prm_A[1][1] += Qor.RC_Prm_A[0][1];
          Qor.RC_Prm_A[1][2] += Qor.RC_Prm_A[0][2];
        }
      } else if (!(k == 1 && g->BpCBmC_Stat == 1)) {
        Qor.RC_Prm_A[s][k] = g->RC_Prm[s][k] + (s == 1 ? g->RC_Prm[0][k] : 0.0);
      }
    }
    BOOL zero = s == 1 && ground;
    Qor.AR_Phi_DC[s] = zero ? 0.0 : g->AR_Phi_DC[s];
    Qor.AR_The_DC[s] = zero ? 0.0 : g->AR_The_DC[s];
    Qor.AR_Chi_DC[s] = zero ? 0.0 : g->AR_Chi_DC[s];
  }
  // Qor's member 22 of state 1 carries the set's member 15 of state 1 plus Origin.
  Qor.RC_Prm_A[1][22] = ground ? 0.0 : g->RC_Prm[1][15] + g->Origin;
  Qor.RTemp[0] = g->RTemp[0];
  // The set keeps RTemp[1] as a ratio to RTemp[0], while Qor keeps the product: 2 and 0.5 become
  // 1.
  Qor.RTemp[1] = g->RTemp[1] * g->RTemp[0];
  Qor.RTemp_Wt = g->RTemp_Wt;
  TStrSet(Qor.Erg_Units_TStr, g->Erg_Units_TStr);
  for (int i = 0; i < 3; i++) Qor.TDM_Ang[i] = g->TDM_Ang[i];
  TransMomentConvert(0, Qor.TDM_Ang, Qor.TDM_Pc);
}

// Reverses GaToQor; Fit_State 0 counts as ground-only and also resets Qor.OneState_Stat.
void QorToGa(GADEF *g) {
  BOOL ground = Qor.Fit_State == 0;
  Qor.OneState_Stat = ground ? 1 : 0;
  g->OneState_Stat = Qor.OneState_Stat;
  g->J_Max = Qor.J_Max;
  g->DK_Order = Qor.DK_Order;
  g->Itn_Cut = Qor.Itn_Cut;
  g->AReduction_Stat = Qor.AReduction_Stat;
  for (int i = 0; i < 4; i++) g->NSpin_Wt[i] = Qor.NSpin_Wt[i];
  for (int s = 0; s < 2; s++) {
    for (int k = 0; k < 15; k++) {
      if (s == 1 && ground) {
        g->RC_Prm[1][k] = 0.0;
      } else if (k == 2 && g->BpCBmC_Stat == 1) {
        g->RC_Prm[s][1] = Qor.RC_Prm_A[s][1] + Qor.RC_Prm_A[s][2];
        g->RC_Prm[s][2] = Qor.RC_Prm_A[s][1] - Qor.RC_Prm_A[s][2];
        // State 0 was converted in the pass before (s = 0), so its sum and difference can be taken
        // off here to leave state 1 as offsets.
        if (s == 1) {
          g->RC_Prm[1][1] -= g->RC_Prm[0][1];
          g->RC_Prm[1][2] -= g->RC_Prm[0][2];
        }
      } else if (!(k == 1 && g->BpCBmC_Stat == 1)) {
        g->RC_Prm[s][k] = Qor.RC_Prm_A[s][k] - (s == 1 ? Qor.RC_Prm_A[0][k] : 0.0);
      }
    }
    BOOL zero = s == 1 && ground;
    g->DeltaI[s] = zero ? 0.0 : Qor.DeltaI_A[s] - (s == 1 ? Qor.DeltaI_A[0] : 0.0);
    g->AR_Phi_DC[s] = zero ? 0.0 : Qor.AR_Phi_DC[s];
    g->AR_The_DC[s] = zero ? 0.0 : Qor.AR_The_DC[s];
    g->AR_Chi_DC[s] = zero ? 0.0 : Qor.AR_Chi_DC[s];
  }
  g->Origin = ground ? 0.0 : Qor.RC_Prm_A[1][22];
  // The whole offset goes to Origin, so member 15 is cleared so that it is not added twice on the
  // next copy.
  g->RC_Prm[1][15] = 0.0;
  g->RTemp[0] = Qor.RTemp[0];
  // A zero RTemp[0] gives a ratio of 0 instead of a division by zero.
  g->RTemp[1] = Qor.RTemp[0] != 0.0 ? Qor.RTemp[1] / Qor.RTemp[0] : 0.0;
  g->RTemp_Wt = Qor.RTemp_Wt;
  TStrSet(g->Erg_Units_TStr, Qor.Erg_Units_TStr);
  for (int i = 0; i < 3; i++) g->TDM_Pc[i] = Qor.TDM_Pc[i];
  TransMomentConvert(1, g->TDM_Ang, g->TDM_Pc);
}

}  // namespace

BOOL Ga2QorPrmCopy(GADEF *gapt, BOOL ga2qor_stat) {
  // Only 1 copies into Qor; any other value copies back into the set.
  if (ga2qor_stat == 1)
    GaToQor(gapt);
  else
    QorToGa(gapt);
  return TRUE;
}
