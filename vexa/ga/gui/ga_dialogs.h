// The dialogs of the genetic-algorithm fits: the options dialog 20001
// "GENETIC ALGORITHM OPTIONS DIALOG" behind the menu's "&Genetic Algorithms"
// (it edits GA set 0, reads and writes GA input files, starts the outside
// optimizer, shows its score and population and starts the simulation
// update), and the gene dialogs 20004 (rigid rotor) and 20005 (non-rigid
// rotor) behind its buttons "RIGID PRMS" and "NON-RR PRMS".
#pragma once

#include "platform/dialog.h"

INT_PTR GaDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GaRRPrmsProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GaNRRPrmsProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Runs fn(arg) on the GUI thread and returns when it has run (the slot
// GaLinks.GuiThreadCall). A call from the GUI thread runs at once; from any
// other thread it is sent to a hidden window that the options dialog makes
// when it first opens, and runs at once while there is none.
void GaGuiThreadCall(void (*fn)(void *arg), void *arg);
