// Assignment files: the assigned lines of a simulation set as text, in the
// column layouts the rotor back ends read (JKK, FJKK and the 8-quantum-number
// catalog kinds), reading such a file back into a set by quantum numbers, and
// counting the assignment lines of a file.
#pragma once

#include "platform/types.h"
#include "vexa/records/sim.h"

// Writes the assigned lines of the set, observed frequency plus shift, to the
// file wt_flnm; the kind follows from the set and the name (".lin"/".LIN":
// catalog kinds). The caller's name is not changed. TRUE when written; FALSE
// when the user declines the catalog conversion or the file cannot be created.
BOOL QorWriteAsnFile(short sim_set, TCHAR *wt_flnm, double shift);

// Reads the assignment file named by Qor.Asn_TFlnm into the set, matching
// lines by quantum numbers (in file order for a vibrational-band set). TRUE
// when read; FALSE when the set is empty, the user declines or the file does
// not open.
BOOL SimFIAsnRead(short sim_set, SIMDEF *simpt);

// Counts the assignment lines of a file (lines with a token whose second
// character is not "/") into *asn_lns. FALSE, with the count 0 and no
// message, when the file does not open.
BOOL QorReadAsnFile(TCHAR *asn_flnm, LONG *asn_lns);
