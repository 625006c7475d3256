// Fuzz target: the frequency section of a GAUSSIAN output, extracted into
// the table "_Gaussian.txt", which is then imported as frequency/intensity
// pairs, as the simulation file chooser does.
#include "fuzz_support.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/gaussian_frq.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.out", data, size);
  if (SimGaussianFrqExtract(L"F.out")) {
    SimFIAscii2Binary(4, L"_Gaussian.txt", L"ASCII_FRQITN");
    SimFIFreeVXS(4, &Sim, FALSE);
  }
  return 0;
}
