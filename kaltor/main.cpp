// Entry point of the console program kaltor: kaltor [inputfile].
#include "kaltor/kaltor.h"
#include "vexa/core/console_args.h"

static const char *const kUsage =
    "Usage: kaltor [inputfile]        (default kaltor.in)\n"
    "Computes the zero-field and in-field (Stark) spectra of the rotor in the\n"
    "input file, matches the assignments and fits on request; writes, under the\n"
    "output base of the input file, <base>NF.a, <base>.a, <base>.d, and after a\n"
    "fit <base>.log, <base>d.a and the next input file <base>.in.\n"
    "Exit codes: 0 success, 1 numerical failure, 2 failure while calculating or\n"
    "refused command line, 3 input refused.\n";

int main(int argc, char **argv)
{
    int code = ConsoleOptions("kaltor", kUsage, &argc, argv);
    if (code != CONSOLE_RUN) return code;
    return kaltor_main(argc, argv);
}
