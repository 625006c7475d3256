// Fuzz target: the Stark input file as vexa reads it.
#include "fuzz_qor.h"
#include "vexa/rotor/kaltor_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzQorSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzReadQorFile(data, size, KaltorReadInputPrm);
  return 0;
}
