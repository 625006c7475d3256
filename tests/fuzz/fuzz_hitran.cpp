// Fuzz target: HITRAN line-by-line records (.par) as the line-list import
// reads them into a simulation set. The first byte answers the isotope
// question and picks the number typed into the input box; the rest is the
// list.
#include <cwchar>

#include "fuzz_answers.h"
#include "fuzz_support.h"
#include "vexa/core/text.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

const TCHAR *const kIsotopes[4] = {L"11", L"1", L"-3", L"x"};
int isotope = 0;

BOOL TypeIsotope(void) {
  TStrSet(Dsp.EditPostKill_InputStr, kIsotopes[isotope]);
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUpAnswering();
  SimHooks.DspEditPostKillDialog = TypeIsotope;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  isotope = (data[0] >> 2) & 3;
  FuzzTakeAnswers(&data, &size, 1);
  FuzzWrite("F.par", data, size);
  SimFIAscii2Binary(1, L"F.par", L"HITRAN");
  SimFIFreeVXS(1, &Sim, FALSE);
  return 0;
}
