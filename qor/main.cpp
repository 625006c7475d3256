// Entry of the console rotor program qor: "qor INPUT.in" reads the rotor input
// file and the assignment file named in it and writes <base>.log, <base>.VXS,
// <base>.asc and the next input file <base>.in in the current folder.
#include <cstdio>

#include "qor/pool.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "vexa/core/console_args.h"

static const char *const kUsage =
    "Usage: qor [--threads N] INPUT.in\n"
    "Reads the rotor input file and the assignment file it names, in the current\n"
    "folder, and writes <base>.log (run log and fit), <base>.VXS (simulation file\n"
    "for vexa), <base>.asc (transition table) and <base>.in (the next input file,\n"
    "with the fitted constants).\n"
    "--threads N limits the threads of the calculation to N (default: one per\n"
    "processor).\n"
    "Exit codes: 0 success, 1 input file unreadable, 2 failed run (see the log)\n"
    "or refused command line.\n";

int main(int argc, char **argv)
{
    int threads = 0;
    int code = ConsoleCountOption("qor", kUsage, "--threads", &threads, &argc, argv);
    if (code == CONSOLE_RUN) code = ConsoleOptions("qor", kUsage, &argc, argv);
    if (code != CONSOLE_RUN) return code;
    QorSetThreads(threads);
    if (argc < 2) {
        QorConsole("USAGE: Qor.exe 'INPUT FILENAME (*.in)' : ABORTED!\n");
        ConsolePrintUsage(stderr, kUsage);
        QorPause(5);
        // Nothing was computed: a run without an input file is refused.
        return CONSOLE_EXIT_USAGE;
    }
    return QorMain(argv[1]);
}
