// Fuzz target: the Stark program's outputs as vexa converts them into a
// simulation file: the input holds the line list "KALTORd.a", the fit log
// "KALTOR.log" and the derivative file "KALTOR.d", separated by lines "#==#".
// The parity of the input size picks a prediction (list "KALTOR.a") or a fit.
#include "fuzz_qor.h"
#include "vexa/rotor/kaltor_result.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzQorSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string part[3];
  FuzzSplit(data, size, part, 3);
  bool fit = size & 1;
  std::remove("KALTOR.a");
  std::remove("KALTORd.a");
  FuzzWrite(fit ? "KALTORd.a" : "KALTOR.a", (const uint8_t *)part[0].data(), part[0].size());
  FuzzWrite("KALTOR.log", (const uint8_t *)part[1].data(), part[1].size());
  FuzzWrite("KALTOR.d", (const uint8_t *)part[2].data(), part[2].size());
  Qor = *FuzzQorStart();
  Qor.Lsf_ECycs = fit ? 1 : 0;
  KaltorReadOutputPrm();
  return 0;
}
