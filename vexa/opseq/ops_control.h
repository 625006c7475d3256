// Run control of the file operations and the operation sequence: the one call
// through which every pause of a sequence goes, the abort request that stops
// a running sequence at its next safe point, and the seed of the random noise
// that RAND NOISE adds. Tests and benchmarks switch the pauses off and fix the
// seed; the program leaves the defaults (real pauses, a clock seed).
#pragma once

#include "platform/types.h"

// Waits `ms` milliseconds (the sequence's 1,000, 3,000 and 5,000 ms pauses),
// or not at all while pauses are off; returns early when the run of the
// calling thread is asked to stop.
void OpsPause(DWORD ms);
// Turns every pause on (the default) or off.
void OpsSetPauses(BOOL on);

// Asks the running sequence and its pool workers to stop (on TRUE) or clears
// the request (FALSE, before a new run starts). A stopped run ends at the next
// command or block of a file operation; its end steps still run.
void OpsAbortRequest(BOOL on);
// Marks the calling thread as one that obeys the abort request (the
// interpreter's thread and the pool workers); other threads never see it.
void OpsAbortBind(BOOL on);
// TRUE when the calling thread obeys the abort request and it is set.
BOOL OpsAbortPending(void);

// With `fixed` TRUE every RAND NOISE reseeds the noise generator with `seed`
// before it adds its noise, so its output is reproducible; FALSE returns to
// the generator's clock seed.
void OpsSetNoiseSeed(BOOL fixed, unsigned int seed);
// TRUE and the seed when a seed is fixed.
BOOL OpsNoiseSeed(unsigned int *seed);
