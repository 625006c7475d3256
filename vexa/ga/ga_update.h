// The GA simulation update: for every GA set of the chain the set's genes go
// into the rotor record, qor recomputes the simulation as a child process
// that the update waits for, and the result is loaded into consecutive
// simulation sets with the set's line-shape, temperature, moment and baseline
// genes; then the frequency calibration may follow a varied frequency
// scalar, the further sets are scaled to the first, and the first set's
// overall scalar is fitted to the GA experimental data. It runs on a thread
// of its own; one update at a time.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"

// Longest wait for one qor run (one hour) before the run, with every program
// it started, is ended and the update gives up; 0 waits for ever.
#define GA_QOR_WAIT_MS 3600000

// Thread body: the low 16 bits of lpParam are the simulation set s0 (0-8)
// that receives GA set 0; GA set g goes to simulation set s0 + g.
DWORD GaRunProcessThread(LPVOID lpParam);

// Starts the update on a new thread (normal priority) for simulation set s0.
// Refused with a Warning while an update runs; the Error "GA PROCESS THREAD
// NOT CREATED" when no thread can be made. TRUE when started.
BOOL GaRunProcessStart(short s0);
// TRUE while an update runs.
BOOL GaRunProcessRunning(void);

// The longest wait for qor in milliseconds (GA_QOR_WAIT_MS unless set; 0:
// none).
void GaSetQorWaitMs(DWORD ms);

// RUN of the GA dialog: checks the optimizer program (an executable regular
// file; a path ending in ".exe" also names the same path without it), provides the data file, writes GA set 0 as "Mutra.gai" and starts
// the optimizer with the arguments "Mutra.gai", base name + ".out" and the
// worker count, in the working folder, without waiting. TRUE when started;
// every refusal or failure is reported.
BOOL GaOptimizerStart(void);
