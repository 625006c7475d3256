// The fit record: workspace of the non-linear least-squares fits (line-shape,
// ringdown, saturation and quadrupole fits) and the shared fit-log stream of the
// linear least-squares routines. Only the members the numerical library reads are
// declared so far; the fitting unit adds the rest in their places.
#pragma once

#include <cstdio>

#include "platform/types.h"

struct LSFDEF {
  // File names and streams.
  FILE *Log_Fp;  // the open fit log; the linear least-squares report is written to it

  // Run control.
  BOOL Run_Stat[9];  // fit of simulation set s running; cleared to abort it
};

extern LSFDEF Lsf;
