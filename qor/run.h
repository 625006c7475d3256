// Run control of qor: one run reads the rotor input file, allocates the core
// arrays, reads the assignments, predicts, fits or scans, and writes the
// simulation file, the transition table and the next input file. Outputs are
// written under temporary names and renamed when the run has succeeded;
// stale outputs of an earlier run are removed first.
#pragma once

#include <string>

#include "platform/types.h"

// Exit codes of the program.
#define QOR_EXIT_OK 0
#define QOR_EXIT_INPUT 1
#define QOR_EXIT_FAILED 2

// The whole program for one input file (what main does after the usage check):
// reads the input, runs, releases, closes the log. Returns the exit code.
int QorMain(const char *input_flnm);

BOOL QorRun(void);
BOOL Ham2Trs(void);
BOOL QorCoreAlloc(void);
void QorCoreFree(void);
BOOL QorPrntPhase(short phase, short step);

// Bare output base name from the input file (folder parts removed); FALSE when
// nothing usable remains.
BOOL QorBareName(const std::string &in, std::string *out);
// Output file <base><ext> of this run and its temporary name.
std::string QorOutName(const char *ext);
std::string QorTmpName(const char *ext);
// Sleeps the given seconds, unless standard input is not a terminal.
void QorPause(int seconds);
