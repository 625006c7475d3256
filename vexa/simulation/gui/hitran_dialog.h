// The HITRAN conditions dialog (1000), one per HITRAN set: absorber and air
// pressures and the temperature on range sliders, units, mixing ratio, path,
// partition sums, Doppler width, optical density, transmission, the
// high-frequency cut and the pressure scan.
#pragma once

#include "platform/types.h"

// The creator: creates the set's dialog on first use (owner hwnd), refreshes
// and shows it, or hides it; returns the new shown state.
BOOL SimHitranDialog(short sim_set, BOOL show_stat, HWND hwnd);

// The dialog procedure.
INT_PTR SimHitranProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
