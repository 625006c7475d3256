// Fuzz target: the readers of the marker position file: the marker spline's
// positions, the frequency and value at every marker of a channel, the
// format check and the toggle of one line (which rewrites the file).
#include "fuzz_support.h"
#include "vexa/calibration/marker_files.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"

#include <cwchar>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  // A channel of 1,000 points for the values at the markers.
  std::vector<float> v(1000);
  for (size_t i = 0; i < v.size(); i++) v[i] = (float)i;
  FuzzWrite("Chn", (const uint8_t *)v.data(), v.size() * sizeof(float));
  std::wcscpy(Dsp.TFlnm[0], L"Chn");
  Dsp.Frq_Stp[3] = 0.5;
  Dsp.Pts_Pxl[3] = 1.0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzWrite("Mks", data, size);
  std::wcscpy(Cnl.C_PosFlnm, L"Mks");
  Cnl.L_Fin_Mk = 0;
  CsMkOpenRead(FALSE);
  ManMks2FrqItnFile(0);
  ManMarkerAddDelete(L"Mks", L"500\n", 1);
  FuzzWrite("Mks", data, size);
  ManMarkerAddDelete(L"Mks", L"1.5 2.5 500\n", 3);
  return 0;
}
