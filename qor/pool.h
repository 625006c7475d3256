// Worker threads of qor's parallel stages (the J blocks of a state, the
// transitions of the lower J values). Every job writes only its own slots of
// the result arrays, so the results do not depend on the number of threads.
#pragma once

#include "platform/types.h"

// Number of threads of the parallel stages; 0 (the start value) means one per
// processor. Tests and the benchmark set it.
void QorSetThreads(int count);
// The number in force, at least 1.
int QorThreads(void);

// Runs job(index, worker, ctx) for index = 0 .. count-1 on `workers` threads
// and returns when all are done. The calling thread is worker 0; the others
// are platform threads, started when first needed and kept waiting for the
// next call. Each worker takes the next index when it is free. When a thread
// cannot be started its share runs on the others.
typedef void (*QORJOBPROC)(LONG index, int worker, void *ctx);
void QorParallel(LONG count, int workers, QORJOBPROC job, void *ctx);
