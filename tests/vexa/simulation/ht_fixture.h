// HITRAN sets for the synthesis tests: the HITRAN treatment installed in the
// synthesis, sets built from tables of HITRAN lines (at 285 K, 1 atm of air,
// 0.01 atm of absorber, a path of 0.1 m, partition sums on), and the issue's
// water line.
#pragma once

#include <vector>

#include "tests/vexa/simulation/synth_fixture.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/tips.h"

struct HtLine {
  double nu;
  float s, air, self, n, delta;
  double erg;
  short lbl;
};

// The water line (full widths per atm: 0.16 air, 0.8 self).
inline const HtLine kWater{1500.0, 1e-20f, 0.16f, 0.8f, 0.70f, -0.005f, 200.0, 11};

class HtFixture : public SynthFixture {
 protected:
  void SetUp() override {
    SynthFixture::SetUp();
    SimSynthLink.HTSetUp = SimHTSynthSetUp;
    SimSynthLink.HTLine = SimHTSynthLine;
    SimSynthLink.HTFinish = SimHTSynthFinish;
  }
  void TearDown() override {
    for (short s = 0; s < SIM_SETS; s++) HTAbsCoeffScan_Stat[s] = FALSE;
    SynthFixture::TearDown();
  }

  static void BuildHitran(short s, const std::vector<HtLine> &lines) {
    std::vector<SynthLine> plain;
    for (const HtLine &l : lines) plain.push_back({l.nu, l.s, 'Z'});
    BuildSet(s, plain);
    const LONG n = (LONG)lines.size();
    IndividualWidths(s, std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f));
    Sim.HT_Global_Stat[s] = TRUE;
    Sim.RTemp_Global_Stat[s] = TRUE;
    Sim.LS_Nrm_Stat[s] = TRUE;
    for (float **a : {&Sim.HT_Air_Gamma[s], &Sim.HT_Self_Gamma[s], &Sim.HT_Temp_Gamma[s], &Sim.HT_Air_Delta[s],
                      &Sim.FI_Sim_HTItn[s]})
      FReAlloc1Dim(a, n);
    SReAlloc1Dim(&Sim.HT_Mol_Lbl[s], n);
    DReAlloc1Dim(&Sim.FI_Sim_HTFrq[s], n);
    LReAlloc1Dim(&Sim.FI_Erg_Idx[s][0], n);
    Sim.FI_Erg_Sz[s] = n;
    DReAlloc1Dim(&Sim.FI_HamErg_Vector[s][0], n);
    for (LONG i = 0; i < n; i++) {
      const HtLine &l = lines[i];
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
};
