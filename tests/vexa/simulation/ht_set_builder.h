// HITRAN sets built from tables of lines, at 285 K, 1 atm of air, 0.01 atm of
// absorber and a path of 0.1 m with partition sums on, a water
// line of the mid infrared, and the HITRAN treatment installed in the synthesis.
#pragma once

#include <cwchar>
#include <vector>

#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/tips.h"

struct HtLine {
  double nu;
  float s, air, self, n, delta;
  double erg;
  short lbl;
};

// A water line of the mid infrared (full widths per atm: 0.16 air, 0.8 self).
inline const HtLine kWater{1500.0, 1e-20f, 0.16f, 0.8f, 0.70f, -0.005f, 200.0, 11};

// Set s (emptied first) holds the lines in order, named `name`.
inline void BuildHitranSet(short s, const std::vector<HtLine> &lines, const TCHAR *name) {
  SimFIFreeVXS(s, &Sim, FALSE);
  std::wcscpy(Sim.Dsp_TFlnm[s], name);
  Sim.HT_Global_Stat[s] = TRUE;
  Sim.FI_LS_IdvWidth_Stat[s] = TRUE;
  Sim.RTemp_Global_Stat[s] = TRUE;
  const LONG n = (LONG)lines.size();
  for (LONG i = 0; i < n; i++) SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE);
  Sim.LS_Nrm_Stat[s] = TRUE;
  Sim.FI_Erg_Sz[s] = n;
  DReAlloc1Dim(&Sim.FI_HamErg_Vector[s][0], n);
  for (LONG i = 0; i < n; i++) {
    const HtLine &l = lines[i];
    Sim.FI_Sim_Erg[s][i] = l.nu;
    Sim.FI_Sim_Itn[s][i] = l.s;
    Sim.FI_BT_Lbl[s][i] = 'Z';
    Sim.HT_Air_Gamma[s][i] = l.air;
    Sim.HT_Self_Gamma[s][i] = l.self;
    Sim.HT_Temp_Gamma[s][i] = l.n;
    Sim.HT_Air_Delta[s][i] = l.delta;
    Sim.HT_Mol_Lbl[s][i] = l.lbl;
    Sim.FI_HamErg_Vector[s][0][i] = l.erg;
    Sim.FI_Erg_Idx[s][0][i] = i;
    Sim.FI_Gau_FWHM[s][i] = Sim.FI_Lor_FWHM[s][i] = 0.0f;
  }
  Sim.HT_Air_Temp[s] = 285.0;
  Sim.HT_Air_Pres[s] = 1.0;
  Sim.HT_Self_Pres[s] = 0.01;
  Sim.HT_PathLength[s] = 0.1;
  Sim.HT_Tip_Stat[s] = TRUE;
  Sim.HT_TrackBar_Stat[s] = TRUE;
  const short mol = (short)(lines.empty() ? 1 : lines[0].lbl / 10);
  for (short i = 1; i <= HT_TIP_ISOS; i++)
    if (!HTTipFunc(mol, 296.0, i, &Sim.HT_Tip_QTRef[s][i - 1])) Sim.HT_Tip_QTRef[s][i - 1] = 0.0;
}

// The HITRAN treatment in the synthesis, as the program installs it.
inline void HtSynthesisLinks() {
  SimSynthLink.HTSetUp = SimHTSynthSetUp;
  SimSynthLink.HTLine = SimHTSynthLine;
  SimSynthLink.HTFinish = SimHTSynthFinish;
}

// The line calculation (mode A, as the synthesis runs it) of line `line` of
// set `set` at t kelvin, air and self pressure (atm) and path (m); *ok says
// whether it succeeded.
inline HT2SIMDEF HtLineAt(short set, LONG line, double t, double air, double self, double path, BOOL *ok) {
  HT2SIMDEF r{};
  r.HT_Set = set;
  r.HT_Ln = line;
  r.AirPres_DVal = air;
  r.SelfPres_DVal = self;
  r.AirTemp_DVal = t;
  r.PathLength = path;
  *ok = SimHTLineCalc(TRUE, &r);
  return r;
}
