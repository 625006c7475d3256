// The older back-end output set of one base name (".f", ".q", ".p", ".d",
// ".i" and the listing ".a") turned into the simulation file base + ".VXS".
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/qorsim.h"

// Converts the set of that base name in the working folder, when there is one,
// into a packed "VXS v1.0" file; then removes the binary files and renames the
// listing to ".asc". When the new file cannot be written the old files stay.
// TRUE also when there was nothing to convert or the old set was refused with
// a message; FALSE only when memory runs out.
BOOL SimFI2VXS(TCHAR *base_flnm);

// Number of constants per state (22, 15, 11 or 9) of an open ".p" file: the
// layout whose transition count equals hdr->Trs_NoLvls; 0 when none fits. The
// file is left at its start.
LONG SimFIVersionTest(QORSIMDEF *hdr, FILE *prm_fp);
