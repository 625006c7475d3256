// Fuzz target: the Stark input file as vexa reads it.
#include "fuzz_support.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/rotor_text.h"

#include <memory>

static std::unique_ptr<QORDEF> g_defaults;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  g_defaults.reset(new QORDEF(Qor));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.in", data, size);
  std::unique_ptr<QORDEF> q(new QORDEF(*g_defaults));
  RotorSetText(q->Input_TFlnm, "F.in");
  KaltorReadInputPrm(q.get());
  return 0;
}
