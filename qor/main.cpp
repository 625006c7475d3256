// Entry of the console rotor program qor: "qor INPUT.in" reads the rotor input
// file and the assignment file named in it and writes <base>.log, <base>.VXS,
// <base>.asc and the next input file <base>.in in the current folder.
#include <cstdio>

#include "qor/qor_io.h"
#include "qor/run.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        QorConsole("USAGE: Qor.exe 'INPUT FILENAME (*.in)' : ABORTED!\n");
        QorPause(5);
        return QOR_EXIT_OK;
    }
    return QorMain(argv[1]);
}
