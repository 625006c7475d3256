// HITRAN sets for the synthesis tests: the HITRAN treatment installed in the
// synthesis and sets built from tables of HITRAN lines.
#pragma once

#include <vector>

#include "tests/vexa/simulation/ht_set_builder.h"
#include "tests/vexa/simulation/synth_fixture.h"
#include "vexa/simulation/ht_synthesis.h"

class HtFixture : public SynthFixture {
 protected:
  void SetUp() override {
    SynthFixture::SetUp();
    HtSynthesisLinks();
  }
  void TearDown() override {
    for (short s = 0; s < SIM_SETS; s++) HTAbsCoeffScan_Stat[s] = FALSE;
    SynthFixture::TearDown();
  }
  static void BuildHitran(short s, const std::vector<HtLine> &lines) {
    FreeSet(s);
    BuildHitranSet(s, lines, L"Synth");
  }
};
