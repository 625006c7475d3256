// Internal to the simulation control panel: its column of a control, the
// display-switch update that ends the loads, and the file, run and assignment
// buttons.
#pragma once

#include "platform/types.h"

// The display switch of column i took effect: an empty set outside edit
// mode is switched off, a shown set becomes active, the counts are
// rewritten, the set's dialogs follow and the main window is repainted.
void SimPanelDisplayUpdate(HWND dlg, int column);

// The push buttons and the file-name field of column i (control id of the
// left column, notification code). TRUE when handled; *result is the
// command's result (FALSE for the refusals of "QOR" and "VXS").
BOOL SimPanelButton(HWND dlg, int id, int column, int code, INT_PTR *result);
