// The working folder stays the current folder so that files are named
// without folder everywhere; these calls bracket every file dialog, run the
// open and save dialogs of the working file, and write the title bar.
#pragma once

#include "platform/types.h"

// chg_stat FALSE: suspends painting (TRUE).
// chg_stat TRUE with a picked path and a name buffer (200 characters): puts
//   the file part into the buffer; with copy_stat and a file outside the
//   working folder first offers to copy it there (FALSE when declined).
// chg_stat TRUE with a missing argument: names the working file when none is
//   named, makes the working folder current again and resumes painting (TRUE).
BOOL DspSetCurrentDir(BOOL chg_stat, const TCHAR *new_pathnm, TCHAR *new_flnm, BOOL copy_stat);
// io_cmd 0 opens a working file (FALSE when cancelled); 1 saves the work to
// one (FALSE when the simulation update was refused or the write failed).
BOOL WorkFileWin95(short io_cmd, HWND hwnd);
// "VEXA 64 [version] - folder [file]" (without the file part when none).
void DspTitleBarText(void);
// The title text itself (buffer of size characters).
void DspTitleText(TCHAR *title, size_t size);
// Splits a picked path into Dsp.Dir_Path and Dsp.Dir_WkFlnm at its last
// folder separator ("Default" when it has none). FALSE when a part is too
// long for its member (nothing changed).
BOOL WorkFileSplitPath(const TCHAR *path);
// Index of the last folder separator ("\" or "/") of a path, -1 when none.
long PathLastSep(const TCHAR *path);
