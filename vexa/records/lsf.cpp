// Defaults of the fit record.
#include "vexa/records/lsf.h"

LSFDEF Lsf = {
    nullptr,  // Log_Fp
    {0},      // Run_Stat
};
