// Fuzz target: the rotor input file as qor itself reads it, the console form
// of the shared reader, with every value checked against the range qor
// computes with (the refusals name the line, the place and the field).
#include <cstdio>
#include <memory>

#include "fuzz_support.h"
#include "qor/input_file.h"
#include "qor/qor_io.h"
#include "vexa/records/qor.h"

namespace {

// The record as the program starts with it.
std::unique_ptr<QORDEF> &Start() {
  static std::unique_ptr<QORDEF> start;
  return start;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  // The oldest layout asks a question on the console: the end of the input answers it.
  if (!std::freopen("/dev/null", "r", stdin)) return 1;
  Start().reset(new QORDEF(Qor));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.in", data, size);
  Qor = *Start();
  QorWiden(Qor.Input_TFlnm, 200, "F.in");
  if (QorCheckInputFile("F.in")) QorReadRunInput();
  return 0;
}
