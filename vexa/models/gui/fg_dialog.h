// Dialog 30000 "FULTON-GOUTERMAN EXCITON MODE OPTIONS DIALOG": the edited
// values of the exciton model, its input files, the run in-process or
// through nembo, reading the matrix file nembo leaves, the listing and the
// conversion of the spectrum into a simulation set. Menu command 113.
#pragma once

#include "platform/dialog.h"

INT_PTR FgCalcProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// TRUE while the nembo run started by RUN is still running.
BOOL FgProgramRunning(void);
