// The rotor input file ("QOR.in" and the files saved under other names):
// writer, reader of the current layout and of the three older layouts.
// The routines work on the rotor record; their templates in
// rotor_file_impl.h serve the console program's 8-bit record as well.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/qor.h"

// Major part of the version the reader looked up last (shown in the warning
// for a file of unknown layout).
extern TCHAR Major_Revision_TStr[16];

// Writes the rotor input file `out_flnm` in the current version from the
// record. For the exact name "QOR.in" the calc/fit constants RC_Prm_A are
// checked first (questions and refusals) and the output base is "QOR"; any
// other name writes the file values RC_Prm and Base_TFlnm without a question.
// In Stark mode the Stark writer does the whole job. The status flags of the
// slots PX..PZ5 are recomputed from the fit flags and RC_Prm_A. A text that
// cannot be read back as one value (empty, holding a blank, starting with
// "#") and a failed write are refused with a Warning. TRUE when written.
BOOL QorWriteInputPrm(QORDEF *qorpt, const TCHAR *out_flnm);

// Writes the block of state st_ct from the 23 constants `Rc` to an open file.
void QorWriteHamPrm(QORDEF *qorpt, double *Rc, short st_ct, FILE *out_fp);

// Reads the file named by Input_TFlnm (current folder) into the record: a
// Stark input file goes to the Stark reader, older layouts to
// QorReadOldInputPrm. A UTF-8 byte-order mark before the first line is passed
// over; numbers are read as rotor_text.h reads them. The file is read into a
// copy of the record that replaces it only when the whole file was read: on
// FALSE the record is unchanged. FALSE when the file cannot be opened, its
// version is unknown or a value is missing or malformed.
BOOL QorReadInputPrm(QORDEF *qorpt);

// Reads an older layout (ver_no 1, 2 or 3; anything else is refused) from the
// open file, rewound (past a byte-order mark), which it closes on every path.
// The record changes only on success.
BOOL QorReadOldInputPrm(QORDEF *qorpt, short ver_no, FILE *in_fp);
