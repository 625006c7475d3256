// What the GA unit asks of the GUI: a call on the GUI thread. The program's
// connect.cpp fills the member; left empty, the call runs on the calling
// thread.
#pragma once

#include "platform/types.h"

struct GALINKSDEF {
  // Runs fn(arg) on the GUI thread and returns when it has run; from the GUI
  // thread itself it runs at once.
  void (*GuiThreadCall)(void (*fn)(void *arg), void *arg);
};

extern GALINKSDEF GaLinks;

// Runs fn(arg) through GaLinks.GuiThreadCall, or at once when it is empty.
void GaOnGuiThread(void (*fn)(void *arg), void *arg);
