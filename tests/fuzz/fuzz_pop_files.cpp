// Fuzz target: the older population-study files the simulation printout
// reads: a population file, a line database and a UV calibration file (the
// parts of the input split at "#==#" lines). The first bytes pick the
// section, position and line numbers asked for. The population file is
// named with "..\" in front, so the target works in a folder inside its
// scratch folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "fuzz_support.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/pop_files.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  if (mkdir("w", 0700) != 0 || chdir("w") != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  const short set = (short)(data[0] % 4), pos = (short)(data[1] % 70), ln = (short)(data[2] % 50);
  const int asks = 1 + data[3] % 4;
  std::string parts[3];
  FuzzSplit(data + 4, size - 4, parts, 3);
  FuzzWrite("../P.pop", (const uint8_t *)parts[0].data(), parts[0].size());
  FuzzWrite("D.dat", (const uint8_t *)parts[1].data(), parts[1].size());
  FuzzWrite("C.dat", (const uint8_t *)parts[2].data(), parts[2].size());

  std::wcscpy(Sim.Dsp_TFlnm[0], L"P.pop");
  short ind = 0;
  GetPopFromFile(0, set, pos, &ind);

  DataBaseInfoForget();
  FILE *db = std::fopen("D.dat", "r");
  if (db) {
    TCHAR lbl[POP_LBL_LEN];
    float frq, tp, gerg, gj;
    DataBaseInfo(db, 0, 0, lbl, &frq, &tp, &gerg, &gj);
    for (int k = 0; k < asks; k++) DataBaseInfo(db, 0, (short)(ln + k), lbl, &frq, &tp, &gerg, &gj);
    std::fclose(db);
  }
  float m1, m2;
  short sec, at;
  UVCalInfo(L"C.dat", ln, &m1, &m2, &sec, &at);
  return 0;
}
