// The working file (".VXW"): the state of one piece of work as text, written
// in the current version "v6.02.00" and read back into the records. The file
// lives in the working folder Dsp.Dir_Path under the bare name Dsp.Dir_WkFlnm,
// opened relative to the current folder.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

// Reads the working file named by Dsp.Dir_WkFlnm, choosing the reader by the
// name, or sets the defaults of a piece of work without one. Always TRUE; a
// file that cannot be read is reported (for a file of the current layout:
// that it does not exist, or what is wrong with it) and the work goes on
// with the values the records hold.
BOOL WorkFileRead(void);
// FALSE when the last WorkFileRead named a working file that no reader could
// read (or of no known kind); TRUE after a read and without a name.
BOOL WorkFileLastReadOk(void);
// Writes the whole file from the records; FALSE (with a Warning) when it cannot
// be written. The file is written under a temporary name and renamed over the
// old one, so a failure leaves the old file whole.
BOOL WorkFileWrite(void);
// Reads a file of the current layout. The values are checked in full before
// any record changes: a file that does not scan, holds a text longer than
// its member or an axis that is not finite (or a negative number of points
// per FSR), changes nothing and gives FALSE; WorkFileRead then names the row
// at fault. On success runs the read
// finish and reports the version in part 3 of the status bar.
BOOL WorkFileReadVoskNew(void);
// The reading part of WorkFileReadVoskNew, without the read finish: parses
// the file, commits it to the records and copies its version text (at most
// size characters). FALSE, with the records unchanged, as there.
BOOL WorkFileParseNew(TCHAR *version, size_t size);
// Settles the display after a read: axis repair, channels shown and active,
// view types from the view files, view builder start, simulations reloaded.
void WorkFileReadFinish(void);
// A simulation entry of the working file names the set's file with or
// without its extension: cuts a trailing ".VXS" (any case) from `name`.
void WorkFileSimBaseName(TCHAR *name);
// Remembers the entry of set s that could not be loaded (the set itself is
// "NoName"): the next write of the working file writes this name and shown
// flag instead of "NoName", so the user's reference is not lost. A set into
// which another simulation is loaded writes that one. entry null forgets.
void WorkFileKeepSimEntry(short s, const TCHAR *entry, BOOL shown);
// Drops characters of a stream up to and including the next "=" (or to its
// end).
void get2equals(FILE *stream);

// Readers of the older kinds of working file, installed by their unit; a null
// reader counts as a failed read.
struct WORKFILEOLDERDEF {
  BOOL (*ReadVoskOld)(void);   // ".WKF"
  BOOL (*ReadMassComp)(void);  // "wk." / "wk-" names
  BOOL (*ReadDefault)(void);   // ".WK"
  // Why the last reader that failed did (WORKOLD_...), for WorkFileRead's
  // message: fields it could not take, a file it could not read, a
  // conversion it could not write, or a conversion the user (or a check the
  // reader reported itself) stopped.
  short fault;
  std::wstring open_fault;  // with WORKOLD_OPEN: what is wrong with the file
};
#define WORKOLD_FIELDS 0
#define WORKOLD_OPEN 1
#define WORKOLD_WRITE 2
#define WORKOLD_STOPPED 3
extern WORKFILEOLDERDEF WorkFileOlder;

// MHz per cm-1.
#define WORKFILE_MHZ_PER_CM 29979.2458
