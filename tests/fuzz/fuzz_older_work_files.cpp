// Fuzz target: the readers of the older working files (".WKF", ".WK" and the
// acquisition computer's OLD and NEW layouts) up to their checks; the same
// bytes go to every reader.
#include "fuzz_support.h"
#include "vexa/shell/older_work_files.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.WKF", data, size);
  FuzzWrite("F.WK", data, size);
  std::wstring fault;
  WorkFileParseOlder(L"F.WKF", &fault);
  WorkFileParseOlder(L"F.WK", &fault);
  WorkFileParseMassComp(L"F.WK", TRUE, &fault);
  WorkFileParseMassComp(L"F.WK", FALSE, &fault);
  return 0;
}
