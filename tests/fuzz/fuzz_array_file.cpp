// Fuzz target: headerless array files in the three element types, whole and
// in a range that the first bytes of the file pick.
#include "fuzz_support.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.bin", data, size);
  uint32_t range[2] = {0, 0};
  std::memcpy(range, data, size < sizeof range ? size : sizeof range);
  for (short type = 0; type < 3; type++) {
    LONG *l = nullptr;
    float *f = nullptr;
    double *d = nullptr;
    ULONG n = 0;
    ManBinFileRead(L"F.bin", &l, &f, &d, type, 0, 0, &n, TRUE);
    n = 0;
    ManBinFileRead(L"F.bin", &l, nullptr, &d, type, range[0] % 4096, range[1] % 4096, &n, TRUE);
    LFree1Dim(&l);
    FFree1Dim(&f);
    DFree1Dim(&d);
  }
  return 0;
}
