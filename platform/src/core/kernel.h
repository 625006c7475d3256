// Waitable objects of the layer and the one lock that guards their states.
//
// Every event, thread and process is a PlatformObject. Their signalled states
// change only under KernelMutex() and every change wakes KernelCond(), so a
// wait on several objects sees them all at one moment. Objects are counted:
// the handle holds one reference and a running thread or process watcher
// another; the last release frees the object.
#pragma once

#include "platform/thread.h"

#include <condition_variable>
#include <mutex>

enum PlatformObjectKind { OBJ_EVENT = 1, OBJ_THREAD, OBJ_PROCESS, OBJ_OTHER };

struct PlatformObject {
  PlatformObjectKind kind;
  int refs = 1;         // guarded by KernelMutex()
  bool closed = false;  // the handle was closed
  bool signalled = false;
  bool manual_reset = true;
  virtual ~PlatformObject() {}
  // Called by CloseHandle for objects of kind OBJ_OTHER (printers, ...).
  virtual void OnClose() {}
};

std::mutex &KernelMutex();
std::condition_variable &KernelCond();
// Notifies every waiter; the caller holds KernelMutex().
void KernelSignalAll();
// Drops one reference (caller holds KernelMutex()); TRUE when the object must
// be deleted by the caller after unlocking.
bool KernelRelease(PlatformObject *object);
// TRUE when `object` is a live object of this layer.
bool KernelIsObject(PlatformObject *object);
void KernelRegister(PlatformObject *object);
void KernelUnregister(PlatformObject *object);
