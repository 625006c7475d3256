// What the GA unit asks of units above it: the status bar of the population
// display and a call on the GUI thread. The program's connect.cpp and the GA
// dialogs fill the members; an empty member skips its step (no status text)
// or runs the call on the calling thread.
#pragma once

#include "platform/types.h"

struct GALINKSDEF {
  // A text in part `part` of the status bar of child plot window
  // [win_set][win_type] while that window is open.
  void (*ChildStatusText)(short win_set, short win_type, int part, const TCHAR *text);
  // Runs fn(arg) on the GUI thread and returns when it has run; from the GUI
  // thread itself it runs at once.
  void (*GuiThreadCall)(void (*fn)(void *arg), void *arg);
};

extern GALINKSDEF GaLinks;

// Runs fn(arg) through GaLinks.GuiThreadCall, or at once when it is empty.
void GaOnGuiThread(void (*fn)(void *arg), void *arg);
