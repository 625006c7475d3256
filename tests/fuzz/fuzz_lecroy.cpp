// Fuzz target: LeCroy oscilloscope traces (".TRC") converted into a channel
// file of calibrated samples on the trace's time axis.
#include <cwchar>

#include "fuzz_support.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/records/cnv.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  std::wcscpy(Cnv.FTMW_In_Path, L"wave.TRC");
  std::wcscpy(Cnv.FTMW_BinOut_TFlnm, L"MW");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("wave.TRC", data, size);
  CnvLecroyWaveformRead();
  return 0;
}
