// Fuzz target: the rotor input file in all its layouts (the current one,
// layouts 3 and 2, the oldest with its three file versions, and the Stark
// input it hands over to), read as vexa reads it, from the record's defaults.
#include "fuzz_qor.h"
#include "vexa/rotor/rotor_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzQorSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzReadQorFile(data, size, QorReadInputPrm);
  return 0;
}
