// The chain of GA input files: set 0's file names the file of the next set,
// and so on, up to ten sets; and the reader of the outside optimizer's own
// parameter form (".ini"), one line per quantity with an identifier number,
// a value and optional bounds.
#pragma once

#include <string>

#include "platform/types.h"
#include "vexa/records/ga.h"

// Reads the chain starting from Ga[0].Input_TFlnm into Ga[0..9] and stores
// the number of sets read in Ga[0].Num_Sets. A "LINE" or "SINE" set ends the
// chain after the next read; a set 0 that varies the simulation scalar is
// read alone. FALSE only when set 0 cannot be read; the status bar tells how
// far the chain went.
BOOL GaMultiReadInputPrm(void);

// Reads one ".ini" form file into the set: the rotor constants, the origin,
// the temperatures, widths and the transition moment are reset first, then
// each line "word id name value [low high]" fixes (four fields) or varies
// (six fields) its quantity; unknown identifiers are passed over. The file
// is read whole and checked first: FALSE, with the set untouched, only when
// it cannot be read so; then `why` (when given) holds the cause after its
// name ("IS A FIFO (NAMED PIPE), NOT A REGULAR FILE", "CHANGED WHILE IT WAS
// READ", ...), or nothing when no file is there.
BOOL GaReadInputPrmZandel(GADEF *gapt, const TCHAR *in_flnm, std::wstring *why = nullptr);
