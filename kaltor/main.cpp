// Entry point of the console program kaltor: kaltor [inputfile].
#include "kaltor/kaltor.h"
#include "vexa/core/console_args.h"
#include "vexa/core/console_run.h"

// Printed by ConsoleOptions; the exit codes listed match the KT_EXIT codes that the fatal-error
// routines use.
static const char *const kUsage =
    "Usage: $0 [inputfile]        (default kaltor.in)\n"
    "Computes the zero-field and in-field (Stark) spectra of the rotor in the\n"
    "input file, matches the assignments and fits on request; writes, under the\n"
    "output base of the input file, <base>NF.a, <base>.a, <base>.d, and after a\n"
    "fit <base>.log, <base>d.a and the next input file <base>.in.\n"
    "Exit codes: 0 success, 1 the calculation failed, 2 refused command line,\n"
    "3 input refused, 4 outputs not written, 130 Ctrl-C, 143 SIGTERM; on every\n"
    "code but 0 the output files of the folder stay as they were.\n";

int main(int argc, char **argv)
{
    ConsoleStopBegin("kaltor");
    // Anything other than CONSOLE_RUN (usage shown, command line refused) is returned at once as
    // the exit code.
    int code = ConsoleOptions("kaltor", kUsage, &argc, argv);
    if (code != CONSOLE_RUN) return code;
    // kaltor_main catches KtFatal and turns it into the exit code.
    return kaltor_main(argc, argv);
}
