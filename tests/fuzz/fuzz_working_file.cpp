// Fuzz target: the working-file (".VXW") reader, up to the records it fills.
#include "fuzz_support.h"
#include "vexa/records/dsp.h"
#include "vexa/shell/working_file.h"

#include <cwchar>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("F.VXW", data, size);
  std::wcscpy(Dsp.Dir_WkFlnm, L"F.VXW");
  TCHAR version[500];
  WorkFileParseNew(version, 500);
  return 0;
}
