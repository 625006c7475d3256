// The Stark input file ("KALTOR.in" and files saved under other names in
// Stark mode): the parameter file of the Stark program, written from and
// read into the rotor record. In Stark mode the cross-term slots PXPZ, PXPY,
// PYPZ carry the dipole components a, b, c.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/qor.h"

// Writes the Stark input file `out_flnm`. For the exact name "KALTOR.in" the
// calc/fit constants are checked first (questions and refusals) and the output
// base is "KALTOR"; any other name writes the file values RC_Prm with
// Base_TFlnm without a question. Texts that cannot be read back as one value
// and failed writes are refused with a Warning. TRUE when written.
BOOL KaltorWriteInputPrm(QORDEF *qorpt, const TCHAR *out_flnm);

// Reads the Stark input file named by Input_TFlnm into the record (Stark
// mode on, VersionIn_TStr "vKL"); a UTF-8 byte-order mark before the first
// line is passed over. The record changes only when the whole file was read.
// FALSE when it cannot be opened or a value is missing. The file is read
// whole through the checked input: one that is no regular file or changed
// while it was read is named with the cause.
BOOL KaltorReadInputPrm(QORDEF *qorpt);
// The same from the stream of a file already read (at its start); the
// stream stays open.
BOOL KaltorReadInputPrm(QORDEF *qorpt, FILE *fp);
