// Fuzz target: the files the outside Z-matrix program writes for kiv, as kiv
// reads them: the rotational constants of "wq.out" and the coordinates of
// "coord.out" (the input split at "#==#"), with the rotor-axis angles of
// every axis method for rotors of two to five atoms.
#include "fuzz_support.h"
#include "kiv/kiv.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string parts[2];
  FuzzSplit(data, size, parts, 2);
  FuzzWrite("wq.out", (const uint8_t *)parts[0].data(), parts[0].size());
  FuzzWrite("coord.out", (const uint8_t *)parts[1].data(), parts[1].size());
  char *err_text = nullptr;
  size_t err_len = 0;
  FILE *saved = stderr;
  FILE *sink = open_memstream(&err_text, &err_len);
  if (sink) stderr = sink;
  double rc[3];
  ReadRotConstants(rc);
  KIVRUN *run = new KIVRUN();
  double vals[9];
  static const long atoms[4][5] = {{1, 2, 0, 0, 0}, {2, 1, 3, 0, 0}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}};
  static const int counts[4] = {2, 3, 5, 5};
  for (int a = 0; a < 4; a++)
    for (int method = 0; method < 3; method++) {
      if (method > 0 && counts[a] < 5) continue;
      run->rotor_atoms[0] = counts[a];
      for (int i = 0; i < 5; i++) run->rotor_atom[0][i] = atoms[a][i];
      ReadCoordinates(run, 0, vals, method);
    }
  delete run;
  stderr = saved;
  if (sink) std::fclose(sink);
  std::free(err_text);
  return 0;
}
