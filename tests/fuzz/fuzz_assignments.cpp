// Fuzz target: assignment files, read by vexa into a set of every kind (by
// J Ka Kc, with F labels, the catalog kind with and without its F labels, the
// sequential kind), under an assignment file's name or as one of Pickett's
// line files (".lin"), counted, and read by qor's own reader. The first byte
// picks the kind and the name; the rest is the file.
#include "fuzz_support.h"
#include "qor/assignments.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

#include <cwchar>

namespace {

const LONG kLines = 24;

// A set of kLines lines with labels J' = J'' + 1 .. small, half of them with
// F labels as the kind asks.
void BuildSet(short s, int kind) {
  SimFIFreeVXS(s, &Sim, FALSE);
  Sim.FI_Lines[s] = kLines;
  std::wcscpy(Sim.Dsp_TFlnm[s], L"Set");
  std::wcscpy(Sim.SimType_TStr[s], kind >= 2 && kind <= 3 ? L"PICKETT_8QN" : L"QOR v5.6");
  Sim.FI_FM_Stat[s] = kind == 1 || kind == 2;
  Sim.Vib_Stat[s] = kind == 4;
  Sim.FI_AsnLns[s] = 0;
  Sim.FI_CD_Fix_Stat[s] = 0;
  DAlloc1Dim(&Sim.FI_Sim_Erg[s], kLines);
  DAlloc1Dim(&Sim.FI_Exp_Erg[s], kLines);
  FAlloc1Dim(&Sim.FI_Exp_Unc[s], kLines);
  FAlloc1Dim(&Sim.FI_Sim_Itn[s], kLines);
  CAlloc1Dim(&Sim.FI_BT_Lbl[s], kLines);
  SAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * kLines);
  if (Sim.FI_FM_Stat[s]) FAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * kLines);
  for (LONG i = 0; i < kLines; i++) {
    short j = (short)(i / 4);
    short q[6] = {(short)(j + 1), (short)(i % 3), (short)(j + 1 - i % 3), j, (short)(i % 2), (short)(j - i % 2)};
    for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[s][6 * i + k] = q[k];
    Sim.FI_Sim_Erg[s][i] = 1000.0 + i;
    Sim.FI_Exp_Erg[s][i] = 0.0;
    Sim.FI_BT_Lbl[s][i] = 'A';
    if (Sim.FI_FM_Stat[s]) {
      Sim.FI_FM_Lbl[s][2 * i] = 0.5f + (float)j;
      Sim.FI_FM_Lbl[s][2 * i + 1] = 0.5f + (float)(j > 0 ? j - 1 : 0);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  InitializeCriticalSection(&SimRead_lpCritSect);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  int kind = data[0] % 5;
  const bool lin = data[0] / 5 % 2 == 1;
  FuzzWrite(lin ? "F.lin" : "F.asn", data + 1, size - 1);
  BuildSet(0, kind);
  std::wcscpy(Qor.Asn_TFlnm, lin ? L"F.lin" : L"F.asn");
  SimFIAsnRead(0, &Sim);
  LONG count = 0;
  QorReadAsnFile(Qor.Asn_TFlnm, &count);
  // qor's reader, with the limits of a small run.
  Qor.J_Max = 10;
  Qor.Asn_J_Max = Qor.Asn_Ka_Max = Qor.Asn_Kc_Max = -1;
  RdAsnLines();
  AsnFree();
  return 0;
}
