// Fuzz target: Pickett catalogs and Kleiner line lists as the line-list
// import reads them. The first byte picks the kind and the rotor dialog's
// settings the import consults (spin weights, one state or two, energy
// unit); the second answers the questions; the rest is the catalog.
#include <cwchar>

#include "fuzz_answers.h"
#include "fuzz_support.h"
#include "vexa/core/text.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUpAnswering();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t pick = 0;
  if (!FuzzTakeChoiceAndAnswers(&data, &size, &pick)) return 0;
  const bool pickett = (pick & 1) == 0;
  static const LONG kWeights[2][4] = {{1, 1, 1, 1}, {3, 1, 3, 1}};
  for (int k = 0; k < 4; k++) Qor.NSpin_Wt[k] = kWeights[(pick >> 1) & 1][k];
  Qor.OneState_Stat = (pick >> 2) & 1;
  TStrSet(Qor.Erg_Units_TStr, (pick >> 3) & 1 ? L"MHz" : L"CM-1");
  Qor.RTemp[0] = (pick >> 4) & 1 ? 0.0 : 2.5;
  FuzzWrite("F.cat", data, size);
  SimFIAscii2Binary(2, L"F.cat", pickett ? L"PICKETT_8QN" : L"KLEINER_8QN");
  SimFIFreeVXS(2, &Sim, FALSE);
  return 0;
}
