// Fuzz target: the fit parameter file (".NLF") read into a simulation set,
// header only or with all the line parameters. The first byte picks whether
// the set has common widths, the second answers the questions; the rest is
// the file.
#include "fuzz_answers.h"
#include "fuzz_support.h"
#include "vexa/fitting/nlf_file.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUpAnswering();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t pick = 0;
  if (!FuzzTakeChoiceAndAnswers(&data, &size, &pick)) return 0;
  const short s = 5;
  Sim.FI_LS_IdvWidth_Stat[s] = pick & 1;
  Sim.RTemp_Global_Stat[s] = 0;
  FuzzWrite("F.NLF", data, size);
  TCHAR io[] = L"INPUT", name[] = L"F.NLF";
  VoigtIOLogFile(io, name, s);
  SimFIFreeVXS(s, &Sim, FALSE);
  return 0;
}
