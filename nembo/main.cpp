// Entry point of the console program nembo.
#include <cstdio>
#include <cstring>

#include "nembo/nembo.h"
#include "vexa/core/console_args.h"
#include "vexa/core/console_run.h"

// Checks nembo's command line and hands it to NemboMain, with standard input as the source of menu
// keys. The usage text is kept here so that ConsoleOptions and the refusal below print the same
// one.
static const char *const kUsage =
    "Usage: $0                    menu with the default model\n"
    "       $0 inputfile          read the exciton input file, then the menu\n"
    "       $0 inputfile R        batch run of the input file (as vexa starts it)\n"
    "Computes the multi-dimensional Fulton-Gouterman exciton model of a dimer:\n"
    "writes, under the base name of the input file, the listing <base>.out, the\n"
    "line table <base>.txt and the matrix file <base>.fgm.\n"
    "Exit codes: 0 success (also Q and the end of the input in the menu), 1 the\n"
    "calculation failed, 2 refused command line (a mode other than R), 3 input\n"
    "file or model refused (batch run), 4 outputs not written, 130 Ctrl-C,\n"
    "143 SIGTERM; a batch run that does not end with 0 changes no file.\n";

int main(int argc, char **argv) {
  ConsoleStopBegin("nembo");
  // A result other than CONSOLE_RUN is returned at once as the exit code, before the mode is
  // looked at.
  int code = ConsoleOptions("nembo", kUsage, &argc, argv);
  if (code != CONSOLE_RUN) return code;
  // The batch run has one mode letter, "R", and nothing after it.
  if (argc > 3 || (argc == 3 && strcmp(argv[2], "R") != 0)) {
    if (argc > 3) fprintf(stderr, "%s: too many arguments\n", ConsoleInvokedName());
    else fprintf(stderr, "%s: unknown mode '%s' (the batch run is \"R\")\n", ConsoleInvokedName(), argv[2]);
    ConsolePrintUsage(stderr, kUsage);
    return CONSOLE_EXIT_USAGE;
  }
  // Here argc is 1, 2 or 3: three arguments start the batch run, two read the input file before
  // the menu.
  return NemboMain(argc, argv, stdin);
}
