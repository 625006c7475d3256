// Fuzz target: FTMW spectrometer files (KORVAL with their 1,680-byte header,
// headerless VOSK records) classified and converted into a channel file with
// its axis, the descending ones turned round by the file engine. The first
// byte picks classifying only or converting; the rest is the file.
#include <cwchar>

#include "fuzz_support.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/records/cnv.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  std::wcscpy(Cnv.FTMW_In_Path, L"scan.bin");
  std::wcscpy(Cnv.FTMW_BinOut_TFlnm, L"MW");
  Cnv.FTMW_Ascii_Stat = FALSE;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const short pre_stat = data[0] & 1 ? 1 : 2;
  FuzzWrite("scan.bin", data + 1, size - 1);
  TCHAR kind[16] = {};
  CnvFTMWFileRead(kind, pre_stat);
  return 0;
}
