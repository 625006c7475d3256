// Run control of qor: one run reads the rotor input file, allocates the core
// arrays, reads the assignments, predicts, fits or scans, and writes the
// simulation file, the transition table and the next input file.
//
// Results: no result of an earlier run stands under a result name while a
// new run has not succeeded (vexa judges a run by the files it finds), and
// none is lost: the earlier <base>.VXS, .asc, .in and .log are moved aside to
// <name>.previous at the start and removed only when the new set is
// complete. The new .VXS, .asc and .in are written as one output set
// (vexa/core/console_run.h) that replaces nothing until the whole run has
// succeeded; the log is written as the run goes. After a failure the console
// names the log and the backups; after a stop the partial log is removed.
#pragma once

#include <string>

#include "platform/types.h"

// Exit codes of the program (those of every console program, console_run.h).
#define QOR_EXIT_OK 0
#define QOR_EXIT_FAILED 1
#define QOR_EXIT_INPUT 3
#define QOR_EXIT_OUTPUT 4

// The whole program for one input file (what main does after the usage check):
// reads the input, runs, releases, closes the log. Returns the exit code.
int QorMain(const char *input_flnm);

BOOL QorRun(void);
BOOL Ham2Trs(void);
BOOL QorCoreAlloc(void);
void QorCoreFree(void);
BOOL QorPrntPhase(short phase, short step);

// Output file <base><ext> of this run (a folder part of the base name is kept).
std::string QorOutName(const char *ext);
// The run's output set: opens the temporary of <base><ext> (nullptr after a
// message when it cannot), and flushes it (FALSE after a message on a write
// error).
FILE *QorOutputOpen(const char *ext, const char *mode);
BOOL QorOutputFlush(const char *ext);
// Sleeps the given seconds, unless standard input is not a terminal.
void QorPause(int seconds);
