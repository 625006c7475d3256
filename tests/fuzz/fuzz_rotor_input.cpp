// Fuzz target: the rotor input file in all its layouts (the current one,
// layouts 3 and 2, the oldest with its three file versions, and the Stark
// input it hands over to), read as vexa reads it, from the record's defaults.
#include "fuzz_support.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/rotor_file.h"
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
  QorReadInputPrm(q.get());
  return 0;
}
