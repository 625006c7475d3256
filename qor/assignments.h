// Assignment file reader of qor: one or two sets of assigned lines ("//"
// separates them), each line "label J' Ka' Kc' J'' Ka'' Kc'' frequency
// [uncertainty]". The stored lines of each set are sorted by their level code.
#pragma once

#include "platform/types.h"

// Level code of an assigned line: J''<<48 + J'<<32 + tau''<<16 + tau', tau =
// J + Ka - Kc, 16 bits per field (the same packing as TrsKey).
LONGLONG AsnLevelCode(LONG j1, LONG ka1, LONG kc1, LONG j2, LONG ka2, LONG kc2);
// Reads Qor.Asn_TFlnm into Qor.AsnQN_Vector, Qor.AsnErg_Vector and the
// uncertainties; TRUE also without a file. FALSE when the first set has no
// acceptable line or memory runs out.
BOOL RdAsnLines(void);
// Releases the assignment arrays.
void AsnFree(void);
