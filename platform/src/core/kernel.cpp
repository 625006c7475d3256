// Events, waits, critical sections, sleeping, ticks and the last error.
//
// All states live under one mutex with one condition variable: simple, and a
// wait on several objects (all or any) is then exact. When the GUI thread
// waits, it keeps serving what other threads send to it (see thread.h).
#include "kernel.h"

#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// This one mutex guards every object's signalled state and reference count, the registry in
// g_objects, the owners of all critical sections and g_waiters, so any wait sees all of them at
// one moment.
std::mutex g_mutex;
std::condition_variable g_cond;
// The registry of live objects: KernelIsObject looks a handle up here, so a closed or foreign
// handle is refused before it is dereferenced.
std::unordered_set<PlatformObject *> g_objects;
int g_waiters = 0; // threads blocked in g_cond, guarded by g_mutex

// These three are set by PlatformSetWaitService and are atomic so that ServeForCaller can read
// them without g_mutex; an id of 0 means no GUI thread is registered.
std::atomic<DWORD> g_gui_thread{0};
std::atomic<PlatformServeFunc> g_serve{nullptr};
std::atomic<PlatformServeFunc> g_pending{nullptr};

// Each thread keeps its own last error, so a failure on one thread never overwrites the code
// another thread is about to read.
thread_local DWORD t_last_error = 0;

struct EventObject : PlatformObject {
  EventObject() { kind = OBJ_EVENT; }
};

// The GUI thread's service, when the caller is the GUI thread.
PlatformServeFunc ServeForCaller() {
  if (g_gui_thread.load() == 0 || g_gui_thread.load() != GetCurrentThreadId()) return nullptr;
  return g_serve.load();
}

// Blocks on the condition until woken or `deadline` (when `timed`).
// Returns false when the deadline has passed. Caller holds `lock`.
bool BlockOnce(std::unique_lock<std::mutex> &lock, bool timed, std::chrono::steady_clock::time_point deadline) {
  // Counted under the lock before waiting, so KernelSignalAll can skip the notify when nobody
  // blocks without losing a wakeup.
  ++g_waiters;
  bool in_time = true;
  // A wakeup that races the deadline still counts as in time when the clock has not reached it.
  if (timed)
    in_time = g_cond.wait_until(lock, deadline) == std::cv_status::no_timeout ||
              std::chrono::steady_clock::now() < deadline;
  else
    g_cond.wait(lock);
  --g_waiters;
  return in_time;
}

// Runs the GUI service when the caller is the GUI thread and something is
// pending. Returns true when it ran (the lock was released meanwhile).
bool ServeIfPending(std::unique_lock<std::mutex> &lock, PlatformServeFunc serve) {
  if (!serve) return false;
  PlatformServeFunc pending = g_pending.load();
  // The lock is dropped only when pending() reports work, so an idle GUI thread just blocks like
  // any other waiter.
  if (!pending || !pending()) return false;
  // g_mutex is not recursive: the service may call functions here that lock it, which would
  // deadlock if the lock were kept.
  lock.unlock();
  serve();
  lock.lock();
  return true;
}

bool Signalled(PlatformObject *o) { return o->signalled; }
void Consume(PlatformObject *o) {
  // Only an auto-reset event is cleared when a wait takes it; manual-reset events, threads and
  // processes stay signalled for every waiter.
  if (o->kind == OBJ_EVENT && !o->manual_reset) o->signalled = false;
}

} // namespace

std::mutex &KernelMutex() { return g_mutex; }
std::condition_variable &KernelCond() { return g_cond; }
void KernelSignalAll() {
  // The caller holds g_mutex and waiters count themselves under it, so reading 0 here means no
  // thread can be between its check and its wait.
  if (g_waiters > 0) g_cond.notify_all();
}
bool KernelRelease(PlatformObject *object) {
  // At zero the object leaves the registry at once, so other threads reject it as a handle while
  // the caller deletes it outside the lock.
  if (--object->refs > 0) return false;
  g_objects.erase(object);
  return true;
}
bool KernelIsObject(PlatformObject *object) { return object && g_objects.count(object) != 0; }
void KernelRegister(PlatformObject *object) { g_objects.insert(object); }
void KernelUnregister(PlatformObject *object) { g_objects.erase(object); }

DWORD GetLastError(void) { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

// Copies at most size - 1 characters and always terminates; with size 6 the text for
// ERROR_ACCESS_DENIED becomes "ACCES" and 5 is returned, while an unlisted code c gives "ERROR
// c.".
DWORD PlatformErrorText(DWORD code, TCHAR *text, DWORD size) {
  if (!text || size == 0) return 0;
  std::string s;
  switch (code) {
  case ERROR_SUCCESS: s = "THE OPERATION COMPLETED SUCCESSFULLY."; break;
  case ERROR_FILE_NOT_FOUND: s = "THE SYSTEM CANNOT FIND THE FILE SPECIFIED."; break;
  case ERROR_PATH_NOT_FOUND: s = "THE SYSTEM CANNOT FIND THE PATH SPECIFIED."; break;
  case ERROR_ACCESS_DENIED: s = "ACCESS IS DENIED."; break;
  case ERROR_INVALID_HANDLE: s = "THE HANDLE IS INVALID."; break;
  case ERROR_NOT_ENOUGH_MEMORY: s = "NOT ENOUGH MEMORY."; break;
  case ERROR_WRITE_FAULT: s = "THE SYSTEM CANNOT WRITE TO THE SPECIFIED DEVICE."; break;
  case ERROR_INVALID_PARAMETER: s = "THE PARAMETER IS INCORRECT."; break;
  case ERROR_ALREADY_EXISTS: s = "THE FILE ALREADY EXISTS."; break;
  case ERROR_CANCELLED: s = "THE OPERATION WAS CANCELLED BY THE USER."; break;
  case ERROR_INVALID_PRINTER_NAME: s = "THE PRINTER NAME IS INVALID."; break;
  case ERROR_NOT_SUPPORTED: s = "THE REQUEST IS NOT SUPPORTED."; break;
  default: s = "ERROR " + std::to_string(code) + "."; break;
  }
  DWORD n = 0;
  // n + 1 < size keeps one slot for the terminator; each byte is widened to TCHAR, which holds for
  // this ASCII text.
  for (; n + 1 < size && n < s.size(); ++n) text[n] = (TCHAR)s[n];
  text[n] = 0;
  return n;
}

void PlatformSetWaitService(DWORD gui_thread_id, PlatformServeFunc serve, PlatformServeFunc pending) {
  g_serve.store(serve);
  g_pending.store(pending);
  // The id is stored last; with sequentially consistent atomics, a caller that sees the new id
  // also sees the new functions.
  g_gui_thread.store(gui_thread_id);
}

void PlatformWakeWaiters(void) {
  // Taking the lock before notifying means a waiter that has checked its state but not yet blocked
  // cannot miss this wakeup.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cond.notify_all();
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCTSTR) {
  // The new object starts with one reference, the one the returned handle holds.
  EventObject *e = new EventObject;
  e->manual_reset = manual_reset != FALSE;
  e->signalled = initial_state != FALSE;
  std::lock_guard<std::mutex> lock(g_mutex);
  KernelRegister(e);
  return e;
}

static BOOL SetEventState(HANDLE event, bool state) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The kind check makes SetEvent or ResetEvent on a thread or process handle fail instead of
  // changing its state.
  if (!KernelIsObject(event) || event->kind != OBJ_EVENT) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->signalled = state;
  // Only setting wakes waiters; a reset can make no wait succeed.
  if (state) KernelSignalAll();
  return TRUE;
}
BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE *objects, BOOL wait_all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const bool timed = ms != INFINITE;
  // With ms 0 the deadline is now, so the loop tests the states once and then returns
  // WAIT_TIMEOUT.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timed ? ms : 0);
  // Read before taking g_mutex; only the GUI thread gets a service, so other threads just block.
  PlatformServeFunc serve = ServeForCaller();
  std::unique_lock<std::mutex> lock(g_mutex);
  std::vector<PlatformObject *> objs(objects, objects + count);
  for (PlatformObject *o : objs) {
    if (!KernelIsObject(o) || o->kind == OBJ_OTHER) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  // Hold a reference so that a CloseHandle on another thread cannot free them.
  for (PlatformObject *o : objs) ++o->refs;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    // Nothing is consumed until every object is signalled together, so a wait-all never takes some
    // auto-reset events while it keeps waiting for the others.
    if (wait_all) {
      bool all = true;
      for (PlatformObject *o : objs) all = all && Signalled(o);
      if (all) {
        for (PlatformObject *o : objs) Consume(o);
        result = WAIT_OBJECT_0;
        break;
      }
    } else {
      bool found = false;
      // The lowest index wins: with objects 0 and 2 both signalled, only object 0 is consumed and
      // WAIT_OBJECT_0 is returned.
      for (DWORD i = 0; i < count; ++i) {
        if (Signalled(objs[i])) {
          Consume(objs[i]);
          result = WAIT_OBJECT_0 + i;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    // The timeout is tested after the states, so an object already signalled is taken even when
    // the deadline has passed.
    if (timed && std::chrono::steady_clock::now() >= deadline) break;
    // After serving, the states are tested again because they may have changed while the lock was
    // released.
    if (ServeIfPending(lock, serve)) continue;
    // Any wakeup, including a spurious one or one for an unrelated object, just leads back to the
    // tests above.
    BlockOnce(lock, timed, deadline);
  }
  std::vector<PlatformObject *> dead;
  for (PlatformObject *o : objs)
    if (KernelRelease(o)) dead.push_back(o);
  lock.unlock();
  // Objects whose last reference was the wait's own are deleted only after unlocking, as
  // KernelRelease requires.
  for (PlatformObject *o : dead) delete o;
  return result;
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms) { return WaitForMultipleObjects(1, &object, FALSE, ms); }

BOOL CloseHandle(HANDLE object) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // The closed flag makes a second CloseHandle fail instead of dropping a reference the handle no
  // longer owns, such as a process watcher's.
  if (!KernelIsObject(object) || object->closed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->closed = true;
  bool dead = KernelRelease(object);
  lock.unlock();
  if (object->kind == OBJ_OTHER) object->OnClose();
  if (dead) delete object;
  return TRUE;
}

// Critical sections.
struct PlatformLock {
  DWORD owner = 0;
  int count = 0;
};

// Must run before any Enter, TryEnter or Leave on the section, which all dereference the allocated
// lock.
void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->lock = new PlatformLock; }
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete section->lock;
  section->lock = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = GetCurrentThreadId();
  PlatformServeFunc serve = ServeForCaller();
  std::unique_lock<std::mutex> lock(g_mutex);
  PlatformLock *l = section->lock;
  // The owner may enter again without waiting; others block on the shared condition, which
  // LeaveCriticalSection wakes when the count reaches 0.
  while (l->owner != 0 && l->owner != me) {
    if (ServeIfPending(lock, serve)) continue;
    BlockOnce(lock, false, {});
  }
  l->owner = me;
  ++l->count;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = GetCurrentThreadId();
  std::lock_guard<std::mutex> lock(g_mutex);
  PlatformLock *l = section->lock;
  // Never waits: returns FALSE at once when another thread owns the section.
  if (l->owner != 0 && l->owner != me) return FALSE;
  l->owner = me;
  ++l->count;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  PlatformLock *l = section->lock;
  if (l->owner != GetCurrentThreadId() || l->count <= 0) return; // not ours: ignored
  // Only the last Leave frees the section: entered twice and left once, the count is 1 and the
  // thread still owns it.
  if (--l->count == 0) {
    l->owner = 0;
    KernelSignalAll();
  }
}

void Sleep(DWORD ms) {
  // A zero wait gives up the rest of the time slice instead of sleeping.
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ULONGLONG GetTickCount64(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The monotonic clock is unaffected when the wall clock is changed.
  return (ULONGLONG)ts.tv_sec * 1000u + (ULONGLONG)(ts.tv_nsec / 1000000);
}
// The cast keeps the low 32 bits, so the value wraps about every 49.7 days.
DWORD GetTickCount(void) { return (DWORD)GetTickCount64(); }

// The id is asked of the kernel once per thread: critical sections and the
// GUI thread checks ask for it on every call.
DWORD GetCurrentThreadId(void) {
  // Linux thread ids are positive, so 0 can mark a critical section with no owner.
  thread_local const DWORD id = (DWORD)syscall(SYS_gettid);
  return id;
}
