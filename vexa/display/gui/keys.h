// The single-key command language of the main plot: channel choice, zoom
// between the four views, scrolling, cursor and cursor window, scale and
// offset of the active channel, marks, relative frequencies, units, the
// assignment of simulated lines (j, k, K, J, space) and the cursor readout
// to "Freq.txt" (f) and to the position file (P).
#pragma once

#include "platform/types.h"

// Character keys (WM_CHAR). With no active channel only "0" to "8" act (any
// other key returns FALSE); otherwise TRUE, also for keys without a command.
// hwnd is the main window (owner of the simulation control panel).
BOOL CaseKeyChar(HWND hwnd, WPARAM key, LPARAM ekey);
// The four arrow keys (WM_KEYDOWN) and the mouse chords and toolbar commands
// that stand for them. mse_stat 1: the modifier is ekey (VK_SHIFT, VK_CONTROL,
// VK_LBUTTON, VK_RBUTTON) instead of the keyboard state. FALSE with no
// active channel and for other keys.
BOOL CaseKeyVirtual(short mse_stat, HWND hwnd, WPARAM key, LPARAM ekey);

// The assignment keys "j", "J", "k", "K" and space on the active simulation set.
BOOL CaseKeyAssign(HWND hwnd, WPARAM key, LPARAM ekey);

// Writes the cursor readout line (frequency, intensity, cursor-window
// statistics or edges, raw position) into "Freq.txt", toggling a line of the
// same position.
void Frq2FileSave(void);
// Intensity of channel c at the cursor height (slot 9: the spare slot's
// scale and offset).
double CursorIntensity(short c);
