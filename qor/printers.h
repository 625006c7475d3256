// Diagnostic printers of qor: the constants of both states, the level energies
// and the eigenvectors of one J, written into the run log.
#pragma once

#include "platform/types.h"

// Ground and excited constants 0..21, three to a line, then the origin.
void PrntPrm(void);
// The 2J+1 levels of one J with their Ka, Kc labels and energies.
BOOL PrntEigErg(LONG J, const short *ka, const short *kc, const double *erg);
// The eigenvectors of one J (vector after vector) in column blocks of eight.
BOOL PrntEigVec(LONG J, const short *ka, const short *kc, const double *vec);
