// Conversion of the Stark program's outputs (line list "KALTORd.a" or
// "KALTOR.a", fit log "KALTOR.log", derivative file "KALTOR.d"; each also
// under its upper-case spelling "KALTORD.A", "KALTOR.A", "KALTOR.LOG",
// "KALTOR.D") into the simulation file "QOR.VXS", so that the pick-up of a
// result is the same for both back ends.
#pragma once

#include "platform/types.h"

// Builds the result in a scratch copy of the simulation record (set I's slot
// of the copy; the user's set I is not touched) and writes it as "QOR.VXS".
// Fitted constants of the log go into Qor.RC_Prm_A. A prediction
// (Qor.Lsf_ECycs 0) first deletes the fit list and the log of an earlier
// fit. TRUE when "QOR.VXS" was written; FALSE (with a message) when the line
// list is missing or empty, memory runs out, the derivative file is short,
// or the write fails.
BOOL KaltorReadOutputPrm(void);
