// Converters of the older kinds of working file into the current ".VXW"
// layout: the ".WKF" file of earlier versions of the program, the minimal
// ".WK" file, and the working files of the MassComp acquisition computer
// ("wk." / "wk-" names) with their raw 16-bit channel files. Each converter
// reads what the old file gives into the records, writes the new working
// file (asking first when one of that name exists) and finishes like any
// read. WorkFileRead reaches them through WorkFileOlder.
#pragma once

#include <string>

#include "platform/types.h"

// Each converter reads and checks the whole file before any record changes:
// a file that does not open, or a field that is missing, does not scan or
// lies outside its range, refuses the conversion with a Warning naming it,
// and the records, the old file and any ".VXW" file stay as they were; so
// do they when the user keeps an existing ".VXW" or the new file cannot be
// written.
//
// ".WKF": TRUE when converted.
BOOL WorkFileReadVoskOld(void);
// ".WK": the defaults of a conversion and the three axis numbers of the file,
// written as ".VXW", the old file deleted, then the read finish; TRUE when
// converted.
BOOL WorkFileReadDefault(void);
// The same conversion without the read finish; no message when the file
// cannot be opened.
BOOL WorkFileReadQern(void);
// MassComp working file: markers into "Mks", raw channels converted to
// floats (channels 0-3) and linearized by the marker spline (channels 4-7,
// the squared one moved to 8), the view builder started, the ".VXW" file
// written. The acquisition computer's file is kept. FALSE when the file
// cannot be opened, "Mks" cannot be written, the user declines a question,
// a linearized file is missing or the new working file cannot be written.
BOOL WorkFileReadMassComp(void);

// The reading and checking part of the converters, without any change to
// the records or files: a ".WKF" (by its extension, any case of "WKF") or
// ".WK" file named `name`, or an acquisition-computer file of the OLD or NEW
// layout. FALSE with the fault named as the converter names it.
BOOL WorkFileParseOlder(const TCHAR *name, std::wstring *fault);
BOOL WorkFileParseMassComp(const TCHAR *name, BOOL old_layout, std::wstring *fault);

// Installs the converters in WorkFileOlder.
void WorkFileOlderConnect(void);
