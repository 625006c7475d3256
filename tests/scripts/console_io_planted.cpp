// A function of a console program that writes a result with a plain fopen,
// beside the one functions of its inputs and outputs: the console I/O check
// must name it (tests/scripts/CMakeLists.txt).
#include <cstdio>
#include <string>

#include "vexa/core/console_run.h"
#include "vexa/rotor/whole_input.h"

void PlantedWrite() {
  std::string why;
  WholeInput in;
  if (!in.OpenConsole("planted.in", &why)) return;
  ConsoleOutputs outs;
  if (FILE *fp = std::fopen("planted.out", "w")) std::fclose(fp);
  outs.Commit();
}
