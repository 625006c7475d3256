// Run control of qor: one run reads the rotor input file, allocates the core
// arrays, reads the assignments, predicts, fits or scans, and writes the
// simulation file, the transition table and the next input file.
//
// Results: one run at a time per output base (the lock of the set,
// vexa/core/console_run.h). Every input file is read and checked, and none
// may be a result, a backup or the journal, before anything moves. No result
// of an earlier run stands under a result name while a new run has not
// succeeded (vexa judges a run by the files it finds), and none is lost: the
// earlier <base>.VXS, .asc, .in and .log are moved aside, as one step, to
// <name>.previous at the start, where they replace the backups of the set
// before them; the backups are always the last set a run completed. The new
// .VXS, .asc, .in and .log are written as one output set that is put in place
// only when the whole run has succeeded, together with the removal of the
// backups. A run that fails keeps only its log, as <base>.log.failed (the
// backups stay); after a stop nothing of the run is kept. A kill or a power
// cut inside a move or a commit is finished or undone by the next run.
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
