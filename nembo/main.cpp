// Entry point of the console program nembo.
#include <cstdio>

#include "nembo/nembo.h"
#include "vexa/core/console_args.h"

static const char *const kUsage =
    "Usage: nembo                    menu with the default model\n"
    "       nembo inputfile          read the exciton input file, then the menu\n"
    "       nembo inputfile R        batch run of the input file (as vexa starts it)\n"
    "Computes the multi-dimensional Fulton-Gouterman exciton model of a dimer:\n"
    "writes, under the base name of the input file, the listing <base>.out, the\n"
    "line table <base>.txt and the matrix file <base>.fgm.\n"
    "Exit codes: 0 success (also Q and the end of the input in the menu), 1 the\n"
    "calculation failed, 2 refused command line, 3 input file or model refused\n"
    "(batch run).\n";

int main(int argc, char **argv) {
  int code = ConsoleOptions("nembo", kUsage, &argc, argv);
  if (code != CONSOLE_RUN) return code;
  return NemboMain(argc, argv, stdin);
}
