// Defaults of the vibrational hot-band record: 298 K, a level cut of 5 kT,
// populations recomputed on every calculation, harmonic transition moments and
// no combination levels.
#include "vexa/records/vib.h"

#include "vexa/records/text_init.h"

namespace {

constexpr VIBDEF VibInitial() {
  VIBDEF v{};
  RecFill(v.PopUpdate_Stat, (BOOL)1);
  RecFill(v.Seq_Lns_Max, (LONG)10);
  RecFill(v.Erg_KTCut, 5.0);
  RecFill(v.Temp, 298.0);
  return v;
}

}  // namespace

constinit VIBDEF Vib = VibInitial();

double Vib_KT;
double Vib_Erg_KTCut;
double Vib_Erg_KTCombCut;
double Vib_Erg_KTCombMult;
BOOL Vib_PartCalc_Stat;
LONG Vib_PartCalc_Ln;
