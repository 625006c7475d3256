// Simulation sets of a linear molecule for the quadrupole tests: R-branch
// lines J'' -> J''+1 at (B+C)(J''+1) with the frequency derivatives of a
// linear rotor (no A dependence, <P_b^2> = <P_c^2> = J(J+1)/2 per level), so
// that every hyperfine shift has a closed form the tests can compute alone.
#pragma once

#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/thread.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/simfiles/vxs_file.h"

// Empties set s and brings its quadrupole members back to their defaults.
inline void QuadResetSet(short s) {
  SimHooks = SIMHOOKS{};
  SimFIFreeVXS(s, &Sim, FALSE);
  Sim.Dvs_Stat[s] = Sim.OneState_Stat[s] = 0;
  Sim.FI_Dvs_No[0][s] = Sim.FI_Dvs_No[1][s] = 0;
  Sim.FI_AsnMod_Stat[s] = 0;
  Sim.Quad_Global_Stat[s] = 0;
  Sim.Control_Stat = 0;
  Sim.Control_Hwnd = nullptr;
  wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
  QUADDEF *q = &Quad;
  q->Asn_Lns[s] = 0;
  DFree1Dim(&q->Asn_TList[s]);
  q->AsnMod_Stat[s] = 0;
  q->SubStat_2nd[s] = 0;
  q->Lines_2nd[s] = 0;
  q->Itn_Cut[s] = 0.01f;
  q->NSpin_1st[s] = 1.5;
  q->Std_Unc[s] = 0.002f;
  q->AllCalc_Stat = 0;
  q->NLLsf_stat = 0;
  for (int st = 0; st < 2; st++) {
    q->eQq_1st[s][st][0] = -70.0;
    q->eQq_1st[s][st][1] = q->eQq_1st[s][st][2] = 35.0;
  }
  swprintf(q->Asn_TFlnm[s], 200, L"Quad%lc.asn", (wchar_t)(L'A' + s));
}

// Frequency of the line J'' -> J''+1 of a linear rotor with B = C = b.
inline double LinearLineFrq(double b, int j_lo) { return 2.0 * b * (j_lo + 1); }

// Fills set s with the R-branch lines J'' = 0 .. j_max of a linear rotor with
// rotational constant b, nuclear spin `spin` and eQq (chi_aa = eQq, chi_bb =
// chi_cc = -eQq/2) in both states.
inline void BuildLinearSet(short s, int j_max, double b, double eqq, double spin, const wchar_t *name = L"Lin") {
  QuadResetSet(s);
  LONG n = j_max + 1;
  Sim.FI_Lines[s] = n;
  wcscpy(Sim.Dsp_TFlnm[s], name);
  Sim.Dvs_Stat[s] = 1;
  Sim.FI_Dvs_No[0][s] = Sim.FI_Dvs_No[1][s] = 3;
  DAlloc1Dim(&Sim.FI_Sim_Erg[s], n);
  DAlloc1Dim(&Sim.FI_Exp_Erg[s], n);
  FAlloc1Dim(&Sim.FI_Exp_Unc[s], n);
  FAlloc1Dim(&Sim.FI_Sim_Itn[s], n);
  CAlloc1Dim(&Sim.FI_BT_Lbl[s], n);
  SAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n);
  DAlloc1Dim(&Sim.FI_Dev[s], 6 * n);
  for (LONG i = 0; i < n; i++) {
    double jl = (double)i, ju = jl + 1.0;
    Sim.FI_Sim_Erg[s][i] = LinearLineFrq(b, (int)i);
    Sim.FI_Sim_Itn[s][i] = 1.0f;
    Sim.FI_BT_Lbl[s][i] = 'A';
    short *lbl = Sim.FI_Jkk_Lbl[s] + 6 * i;
    lbl[0] = (short)ju, lbl[1] = 0, lbl[2] = (short)ju;
    lbl[3] = (short)jl, lbl[4] = 0, lbl[5] = (short)jl;
    double *d = Sim.FI_Dev[s] + 6 * i;
    d[0] = 0.0, d[1] = d[2] = -jl * (jl + 1) / 2.0;
    d[3] = 0.0, d[4] = d[5] = ju * (ju + 1) / 2.0;
  }
  Quad.NSpin_1st[s] = spin;
  for (int st = 0; st < 2; st++) {
    Quad.eQq_1st[s][st][0] = eqq;
    Quad.eQq_1st[s][st][1] = Quad.eQq_1st[s][st][2] = -eqq / 2.0;
  }
}

// Independent first-order shift of level F of a linear rotor level J:
// E_Q = -eQq Y(F) with Y the Casimir function (0 for J = 0 or I < 1).
inline double LinearShift(double eqq, double J, double I, double F) {
  if (J == 0.0 || I < 1.0) return 0.0;
  double C = F * (F + 1) - I * (I + 1) - J * (J + 1);
  double Y = (0.75 * C * (C + 1) - I * (I + 1) * J * (J + 1)) / (2 * I * (2 * I - 1) * (2 * J - 1) * (2 * J + 3));
  return -eqq * Y;
}

// Assigns, on lines 0 .. last of set s, every component whose frequency the
// assignment file holds exactly (four decimals) at its calculated frequency;
// returns their number.
inline LONG AssignExactComponents(short s, LONG last) {
  LONG n = 0;
  for (LONG l = 0; l <= last; l++) {
    if (!QuadCalc(s, l, &Sim, &Quad)) continue;
    for (LONG c = 0; c < Quad.Lns_tot[s]; c++) {
      double f = Quad.Sim_Frq_1st[s][c];
      if (std::fabs(f * 1e4 - std::round(f * 1e4)) > 1e-6) continue;
      Quad.Exp_Frq_1st[s][c] = f;
      Quad.Exp_Unc_1st[s][c] = 0.002f;
      if (QuadMakeAsn(s, 1, c, l, &Quad)) n++;
    }
  }
  return n;
}
