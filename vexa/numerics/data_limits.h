// Limits of the sizes that describe new data: a count taken from a script, a
// dialog or a file that sizes an output grid or the copies an operation
// writes is checked against these before anything is allocated or written.
// They lie far above what a real measurement needs, so that only a mistake
// (a wrong sign, a step of 1e-9 instead of 1e-3) meets them.
#pragma once

// Points of one channel of new data: an output grid of the ASCII import, the
// output of a sequence duplication (2^28 floats, 1 GiB per file).
#define DATA_NEW_POINTS_MAX (1L << 28)
// Output grids above this many points are converted only after a question
// when the conversion was started from a dialog.
#define DATA_ASK_POINTS 10000000L
