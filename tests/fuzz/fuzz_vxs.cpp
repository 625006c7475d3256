// Fuzz target: the simulation-file reader, both header layouts (the packed
// one of the older versions is converted on reading), as vexa loads a set and
// as it picks up a rotor result (the parity of the input size picks which).
#include "fuzz_support.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

#include <cwchar>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  InitializeCriticalSection(&SimRead_lpCritSect);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.VXS", data, size);
  std::wcscpy(Sim.Dsp_TFlnm[0], L"F");
  Sim.Busy_Stat[0] = 0;
  Sim.FI_AsnMod_Stat[0] = 0;
  SimFIReadVXS(0, &Sim, (BOOL)(size & 1), TRUE);
  SimFIFreeVXS(0, &Sim, FALSE);
  return 0;
}
