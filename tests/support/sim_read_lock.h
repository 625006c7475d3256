// The lock of the simulation-file reader, which the program makes once at
// start-up: a test program makes it once too, whichever fixture asks first
// (a second InitializeCriticalSection would lose the first lock).
#pragma once

#include "vexa/simfiles/vxs_file.h"

inline void TestSimReadLock() {
  static const bool made = [] {
    InitializeCriticalSection(&SimRead_lpCritSect);
    return true;
  }();
  (void)made;
}
