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
// then the lines of the two common options. Every "$0" in `usage` becomes
// the name the program was invoked by (the last part of argv[0], as
// ConsoleOptions found it; the program's own name before).
void ConsolePrintUsage(FILE *out, const char *usage);
// The name the program was invoked by (see ConsolePrintUsage).
const char *ConsoleInvokedName(void);

// An option of one program with a whole-number value, given as "--name N" or
// "--name=N"; a value that is no whole number in [min, max] refuses the
// command line. The program's usage text lists it.
struct ConsoleOption {
  const char *name;  // with its dashes, e.g. "--timeout"
  long *value;
  long min, max;
};

// Handles the options of argv as described above. Returns the exit code when
// the program is to end at once (help, version, refused option), else
// CONSOLE_RUN with "--" taken out of argv (and *argc lowered), so that
// argv[1] .. argv[*argc - 1] are the program's arguments.
int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv);
// The same, with the program's own options (`count` entries of `options`).
int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv, const ConsoleOption *options,
                   int count);
