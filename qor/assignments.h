// Assignment file reader of qor: one or two sets of assigned lines ("//"
// separates them), each line "label J' Ka' Kc' J'' Ka'' Kc'' frequency
// [uncertainty]". The stored lines of each set are sorted by their level code.
// Every value is read as written, through the number reader of the rotor
// files: the quantum numbers whole numbers of 0 or more that name a level
// (Ka, Kc at most J, Ka + Kc = J or J + 1), the frequency finite, the
// uncertainty 0 (none) or within the float range of the simulation file. A
// value of another spelling (hexadecimal, "+-1", "1e-400") or outside its
// range refuses the file, naming the line and the field; a line with fewer
// values, or over the run's limits of J, Ka and Kc, is passed over with its
// message and counted as rejected.
#pragma once

#include "platform/types.h"

// Level code of an assigned line: J''<<48 + J'<<32 + tau''<<16 + tau', tau =
// J + Ka - Kc, 16 bits per field (the same packing as TrsKey).
LONGLONG AsnLevelCode(LONG j1, LONG ka1, LONG kc1, LONG j2, LONG ka2, LONG kc2);
// Reads Qor.Asn_TFlnm into Qor.AsnQN_Vector, Qor.AsnErg_Vector and the
// uncertainties; TRUE also without a file for a prediction (a fit or a scan
// without its file is refused: FALSE). FALSE when the file is no regular
// file (a FIFO, a device: never read from), when a value is refused, when the
// first set has no acceptable line or when memory runs out. After QorAsnPrepare it only
// writes the log lines of that reading into the run log.
BOOL RdAsnLines(void);
// Reads the assignment file whole and checks it before the run moves or
// writes anything (the run log is not open yet: its lines are kept for
// RdAsnLines). QOR_EXIT_OK, QOR_EXIT_INPUT when the file is refused, or
// QOR_EXIT_FAILED when memory runs out, after a console message.
int QorAsnPrepare(void);
// Releases the assignment arrays.
void AsnFree(void);
