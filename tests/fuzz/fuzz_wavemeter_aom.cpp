// Fuzz target: the wavemeter file (phases 0 and I of the linearization, on
// a scan of 1,000 points) and the AOM ramp calibration table. The input is
// split at the line "#==#" into the wavemeter file and the ramp file.
#include "fuzz_support.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"

#include <cwchar>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  std::vector<float> v(1000, 1.0f);
  FuzzWrite("Scan", (const uint8_t *)v.data(), v.size() * sizeof(float));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string parts[2];
  FuzzSplit(data, size, parts, 2);
  FuzzWrite("Wave.dat", (const uint8_t *)parts[0].data(), parts[0].size());
  FuzzWrite("Ramp.cal", (const uint8_t *)parts[1].data(), parts[1].size());
  std::wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
  std::wcscpy(Cnv.Out_TFlnm[0][0], L"Scan");
  std::wcscpy(Cnv.Out_TFlnm[0][1], L"ScanOut");
  Aom.Radio_Chn[0] = 0;
  Aom.Radio_Chn[4] = 1;
  Aom.THz_LowerMk = 0;
  Aom.THz_UpperMk = 0;
  Aom.THz_ItnTotPts = 0;
  Aom.THz_MkLimLo_ULVal = Aom.THz_MkLimHi_ULVal = 0;
  Aom.Asychron_Stat = 0;
  if (THzLinearization(0, 0, FALSE)) THzLinearization(0, 1, FALSE);
  Aom.Asychron_Stat = 1;
  Aom.THz_MkLimLo_ULVal = 0;
  Aom.THz_MkLimHi_ULVal = 1000;
  THzLinearization(0, 1, FALSE);
  std::wcscpy(Aom.RmpCal_TFlnm, L"Ramp.cal");
  Aom.RmpCal_Stat = 1;
  AomRFCalib(&Aom.RmpVolt_pt, &Aom.RmpFrq_pt, &Aom.RmpV2F_pt);
  return 0;
}
