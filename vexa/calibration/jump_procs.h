// The procedures of JumpPointFind and what they share.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "platform/file.h"
#include "platform/types.h"

class CheckedInput;

BOOL JumpRampPoints(short proc_set);        // 0
BOOL JumpWavemeterPoints(short proc_set);   // 1
BOOL JumpReadErrorRepair(short proc_set);   // 2
BOOL JumpRepeatRepair(short proc_set);      // 3
BOOL JumpTTLPoints(short proc_set);         // 4
BOOL JumpTransmissionPoints(short proc_set);// 5
BOOL JumpSectionRepair(short proc_set);     // 6

// Opens the text output `flnm` through a temporary file beside it; FALSE
// after the Warning "FAILED TO CREATE ASCII FILE [%s]<tail>".
BOOL JumpOutOpen(PLATFORMREPLACE *r, const TCHAR *flnm, const TCHAR *tail);
// Commits it; FALSE after the same Warning when the file cannot be written.
BOOL JumpOutCommit(PLATFORMREPLACE *r, const TCHAR *tail);
// The same once the inputs the output was made from are checked: an input
// that changed or was cut while it was read (CheckedInputsStand, under `what`)
// leaves the older output as it was and gives FALSE.
BOOL JumpOutCommit(PLATFORMREPLACE *r, const TCHAR *tail, const TCHAR *what,
                   std::initializer_list<const CheckedInput *> inputs);

// Opens the binary signal Cnl.C_MkFlnm and the marker file Cnl.C_PosFlnm;
// FALSE after the message of the one that failed (nothing is left open).
BOOL JumpOpenSignal(CheckedInput *in, PLATFORMREPLACE *out);

// Puts the marks of the set in order; equal marks (no interval) become 0.
// With an interval asks `question` and clears the marks on NO. TRUE when an
// interval is used.
BOOL JumpMarkedInterval(short proc_set, const TCHAR *question);

// The repaired copy's name: the wavemeter name followed by "F".
BOOL JumpRepairName(TCHAR *name);
