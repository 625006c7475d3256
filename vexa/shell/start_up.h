// Start-up of a run of vexa, inside the first paint of the main window:
// constants, locks, drawing arrays, the command line, pens, the working file,
// the display, the first view build, the title and the hidden message window.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// Characters of the parts of the command line with their end (the sizes of
// Win.Exec_Path, Dsp.Dir_Path and Dsp.Dir_WkFlnm).
#define VEXA_EXE_PATH_SIZE 500
#define VEXA_DIR_PATH_SIZE 260
#define VEXA_WORK_NAME_SIZE 200

// TRUE when start-up completed; FALSE when a per-channel drawing array could
// not be made (start-up then stops, says so, and VexaStartUpFailed() is TRUE
// for the rest of the run so that no paint uses the missing arrays).
BOOL VexaInitialize(void);
// Makes the program's locks (child paint and read, Voigt, simulation read and
// plot), once per process: start-up calls it, and so does a test program that
// uses the locks before or without start-up (a lock made twice would lose the
// first one).
void VexaInitLocks(void);
BOOL VexaStartUpFailed(void);
// TRUE once start-up has run to its end (completed or failed).
BOOL VexaStartUpDone(void);
// TRUE while every shared drawing array exists (a paint may draw).
BOOL VexaDrawingReady(void);

// Splits a command line (program path, optionally one working-file path,
// either quoted) into Win.Exec_Path, Dsp.Dir_Path and Dsp.Dir_WkFlnm. Folder
// separators "\" and "/" are both taken; a relative working-file folder is
// made absolute against the current folder. FALSE when a part is too long
// for its member: a Warning names the part and its limit, the fault is kept
// for VexaStartUpFaults and the members keep what they held (no working file
// is read).
BOOL VexaCommandLineSplit(const TCHAR *cmd);
// The faults of this run's start-up that let it go on without its working
// file (a part of the command line too long), each as its message says it.
std::vector<std::wstring> VexaStartUpFaults(void);

// Joins the working-file (with the converters of the older kinds), start-up
// and back-end-path services to the main window and the units that call
// them. Called once before the window opens.
void WorkingSetConnect(void);
