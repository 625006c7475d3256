// Fuzz target: the GA files read from outside: the population file in both
// forms (".gap" binary, ".gaq" text) and the optimizer's parameter form
// (".INI"); the same bytes go to every reader, into GA set 0.
#include "fuzz_support.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_population.h"
#include "vexa/records/ga.h"

#include <cwchar>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.gap", data, size);
  FuzzWrite("F.gaq", data, size);
  FuzzWrite("F.INI", data, size);
  for (const wchar_t *name : {L"F.gap", L"F.gaq"}) {
    std::wcscpy(Ga[0].Pop_TFlnm, name);
    GaReadPopFile(&Ga[0]);
    GaPopAnalysis(&Ga[0]);
  }
  GaReadInputPrm(&Ga[0], L"F.INI");
  return 0;
}
