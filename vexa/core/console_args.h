// The command-line conventions every program of the workstation follows
// (vexa, qor, kaltor and the console programs still to come):
//   -h, --help   the usage text on standard output, exit code 0;
//   --version    "<program> <version>" on standard output, exit code 0;
//   --           ends the options: every word after it is an argument;
//   any other word that begins with "-" (a lone "-" is an argument) is
//                refused: "<program>: unknown option '<word>'" and the usage
//                text on standard error, exit code 2.
// Options may stand anywhere on the command line. The version is the one of
// the whole build (the project version of the top CMakeLists.txt).
#pragma once

#include <cstdio>

// Exit code of a refused command line.
#define CONSOLE_EXIT_USAGE 2
// ConsoleOptions: the program goes on with its arguments.
#define CONSOLE_RUN (-1)

// The version of the build, e.g. "6.2.0".
const char *VexaVersionText(void);

// Writes the usage text of `program` to `out`: `usage` (the program's own
// lines: synopsis, what it does, exit codes; each ending in a new line),
// then the lines of the two common options.
void ConsolePrintUsage(FILE *out, const char *usage);

// Handles the options of argv as described above. Returns the exit code when
// the program is to end at once (help, version, refused option), else
// CONSOLE_RUN with "--" taken out of argv (and *argc lowered), so that
// argv[1] .. argv[*argc - 1] are the program's arguments.
int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv);

// Takes the program's own option `name` (e.g. "--threads") with a whole
// number of at least 1 as its value ("--threads 4" or "--threads=4") out of
// argv, before ConsoleOptions, which refuses every option it does not know.
// The last one given holds; *value is left alone when there is none. Words
// after "--" are arguments. Returns CONSOLE_RUN, or CONSOLE_EXIT_USAGE after
// "<program>: option '<name>' needs a whole number of at least 1" and the
// usage text on standard error.
int ConsoleCountOption(const char *program, const char *usage, const char *name, int *value, int *argc,
                       char **argv);
