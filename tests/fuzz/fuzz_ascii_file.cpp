// Fuzz target: ASCII column files, read by column (the first byte picks it)
// and sorted into a two-column file.
#include "fuzz_support.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/ascii_files.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  short col = (short)(data[0] % 6); // 0 and past the last column included
  FuzzWrite("F.txt", data + 1, size - 1);
  LONG *l = nullptr;
  float *f = nullptr;
  double *d = nullptr;
  ULONG n = 0;
  ManAsciiFileRead(L"F.txt", col, &l, &f, &d, &n, TRUE);
  LFree1Dim(&l);
  FFree1Dim(&f);
  DFree1Dim(&d);
  ManAsciiFileSort(L"F.txt", L"S.txt", 1, (short)(col + 1));
  return 0;
}
