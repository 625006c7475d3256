// Entry of the console rotor program qor: "qor INPUT.in" reads the rotor input
// file and the assignment file named in it and writes <base>.log, <base>.VXS,
// <base>.asc and the next input file <base>.in in the current folder.
#include <cstdio>

#include "qor/pool.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "vexa/core/console_args.h"
#include "vexa/core/console_run.h"

static const char *const kUsage =
    "Usage: $0 [--threads N] INPUT.in\n"
    "Reads the rotor input file and the assignment file it names, and writes\n"
    "<base>.log (run log and fit), <base>.VXS (simulation file for vexa),\n"
    "<base>.asc (transition table) and <base>.in (the next input file, with the\n"
    "fitted constants); <base> is the output base name of the input file, a\n"
    "folder part included. The results of the earlier run are kept as\n"
    "<name>.previous until the new ones are complete; a failed run keeps its\n"
    "log as <base>.log.failed. One run at a time per output base.\n"
    "--threads N limits the threads of the calculation to N (default: one per\n"
    "processor).\n"
    "Exit codes: 0 success, 1 failed run (see the log), 2 refused command line,\n"
    "3 input file refused, 4 results not written (or being written by another\n"
    "run), 130 Ctrl-C, 143 SIGTERM.\n";

int main(int argc, char **argv)
{
    ConsoleStopBegin("qor");
    long threads = 0;
    const ConsoleOption options[] = {{"--threads", &threads, 1, 4096}};
    int code = ConsoleOptions("qor", kUsage, &argc, argv, options, 1);
    if (code != CONSOLE_RUN) return code;
    QorSetThreads((int)threads);
    if (argc < 2) {
        QorConsole("USAGE: %s 'INPUT FILENAME (*.in)' : ABORTED!\n", ConsoleInvokedName());
        ConsolePrintUsage(stderr, kUsage);
        QorPause(5);
        // Nothing was computed: a run without an input file is refused.
        return CONSOLE_EXIT_USAGE;
    }
    return QorMain(argv[1]);
}
