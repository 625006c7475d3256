// Threads: creation with a start routine, priorities as nice values, exit codes.
//
// A thread object is signalled when its routine has returned. Lower
// priorities raise the thread's nice value (no privilege needed); raising a
// priority above normal is recorded but not applied.
#include "kernel.h"

#include "platform/thread.h"

#include <cerrno>
#include <climits>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <sys/resource.h>

namespace {

// Kernel object for one thread. CreateThread sets refs to two. Finish gives up the running
// thread's share, and the object is deleted only when KernelRelease reports that no reference is
// left.
struct ThreadObject : PlatformObject {
  ThreadObject() { kind = OBJ_THREAD; }
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  DWORD tid = 0;
  // Stays STILL_ACTIVE until Finish stores the routine's result; GetExitCodeThread reports it only
  // once signalled is set.
  DWORD exit_code = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  // While resumed is false, Trampoline waits before calling the routine. started tells the waiting
  // CreateThread that tid has been recorded.
  bool resumed = true;
  bool started = false;
};

// Thrown by ExitThread and caught in Trampoline, so the routine's frames unwind and Finish still
// runs with the given code.
struct ThreadExit {
  DWORD code;
};

// Set by Trampoline on each thread it starts and null on any other thread; ExitThread and
// GetCurrentThread tell the two apart by it.
thread_local ThreadObject *t_self = nullptr;
// The process's nice value, read once by the first CreateThread; lowered priorities are added on
// top of it.
int g_base_nice = 0;

// Maps a priority to a nice value. Each step below zero adds 5 to the process's base nice, and the
// result is capped at 19. A zero or positive priority gives the base itself. Example: with base 0,
// priority -2 gives nice 10, and priority -5 gives 25, which is capped to 19. The result of
// setpriority is not checked.
void ApplyPriority(DWORD tid, int priority) {
  int nice_value = g_base_nice;
  if (priority < 0) nice_value = g_base_nice + (-priority) * 5;
  if (nice_value > 19) nice_value = 19;
  setpriority(PRIO_PROCESS, (id_t)tid, nice_value);
}

// The exit code and signalled are both set before KernelSignalAll, all under the kernel mutex. The
// object is deleted after the lock is released, and only if this was its last reference.
void Finish(ThreadObject *t, DWORD code) {
  std::unique_lock<std::mutex> lock(KernelMutex());
  t->exit_code = code;
  t->signalled = true;
  KernelSignalAll();
  bool dead = KernelRelease(t);
  lock.unlock();
  if (dead) delete t;
}

// Runs first on every new thread. It records tid and started under the lock and wakes
// CreateThread, then blocks while the thread is suspended.
void *Trampoline(void *arg) {
  ThreadObject *t = (ThreadObject *)arg;
  t_self = t;
  int priority;
  {
    std::unique_lock<std::mutex> lock(KernelMutex());
    t->tid = GetCurrentThreadId();
    t->started = true;
    KernelCond().notify_all();
    while (!t->resumed) KernelCond().wait(lock);
    // Read under the lock: SetThreadPriority may change it meanwhile (and
    // then applies the new value to the running thread itself).
    priority = t->priority;
  }
  // Priority is applied outside the lock. A normal priority makes no call, so the nice value stays
  // as the thread was created with.
  if (priority != THREAD_PRIORITY_NORMAL) ApplyPriority(t->tid, priority);
  DWORD code = 0;
  // Whether the routine returns or ExitThread throws, the value ends up in code and Finish runs.
  try {
    code = t->start(t->param);
  } catch (const ThreadExit &e) {
    code = e.code;
  }
  // Finish may delete t, so t is not used after this call.
  Finish(t, code);
  return nullptr;
}

// Returns null for a handle that is not a registered object or is not a thread; each caller turns
// that into its error result.
ThreadObject *AsThread(HANDLE h) {
  if (!KernelIsObject(h) || h->kind != OBJ_THREAD) return nullptr;
  return static_cast<ThreadObject *>(h);
}

} // namespace

// Registers the object, starts a detached pthread on Trampoline and waits until that thread has
// recorded its id before returning the object as the handle.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD *thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  static bool nice_read = false;
  if (!nice_read) {
    // errno is cleared first because getpriority can legitimately return -1, so only errno shows
    // failure. On failure the base stays 0.
    errno = 0;
    int n = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) g_base_nice = n;
    nice_read = true;
  }
  ThreadObject *t = new ThreadObject;
  t->start = start;
  t->param = param;
  t->refs = 2; // the handle and the running thread
  // CREATE_SUSPENDED leaves resumed false, so Trampoline waits for ResumeThread.
  t->resumed = (flags & CREATE_SUSPENDED) == 0;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    KernelRegister(t);
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The thread is detached and never joined; the object's lifetime is governed by refs instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack_size > 0) {
    // A nonzero size below PTHREAD_STACK_MIN is raised to that minimum. Zero keeps the default
    // stack size.
    if (stack_size < (size_t)PTHREAD_STACK_MIN) stack_size = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, stack_size);
  }
  pthread_t id;
  int rc = pthread_create(&id, &attr, Trampoline, t);
  pthread_attr_destroy(&attr);
  // On failure no thread holds the second reference, so the object is unregistered and deleted
  // here. Every pthread_create error is reported as ERROR_NOT_ENOUGH_MEMORY.
  if (rc != 0) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    KernelUnregister(t);
    delete t;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Waiting for started means thread_id is filled in even when the thread is suspended.
  std::unique_lock<std::mutex> lock(KernelMutex());
  while (!t->started) KernelCond().wait(lock);
  if (thread_id) *thread_id = t->tid;
  return t;
}

// Returns 1 if the thread was waiting to start, 0 otherwise, and (DWORD)-1 for a bad handle. Only
// the initial suspension is counted, so a second call returns 0.
DWORD ResumeThread(HANDLE thread) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ThreadObject *t = AsThread(thread);
  if (!t) return (DWORD)-1;
  DWORD was = t->resumed ? 0 : 1;
  t->resumed = true;
  KernelCond().notify_all();
  return was;
}

// The priority is stored under the lock and applied after the lock is released. A signalled thread
// only has the value recorded. A suspended thread gets it now and again in Trampoline.
BOOL SetThreadPriority(HANDLE thread, int priority) {
  DWORD tid = 0;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    ThreadObject *t = AsThread(thread);
    if (!t) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    t->priority = priority;
    if (!t->signalled) tid = t->tid;
  }
  if (tid) ApplyPriority(tid, priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ThreadObject *t = AsThread(thread);
  return t ? t->priority : THREAD_PRIORITY_ERROR_RETURN;
}

// A bad handle and a null code pointer both give ERROR_INVALID_HANDLE.
BOOL GetExitCodeThread(HANDLE thread, DWORD *code) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ThreadObject *t = AsThread(thread);
  if (!t || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = t->signalled ? t->exit_code : STILL_ACTIVE;
  return TRUE;
}

// On a thread from CreateThread this throws ThreadExit for Trampoline to catch. On any other
// thread it ends the thread with pthread_exit.
void ExitThread(DWORD code) {
  if (t_self) throw ThreadExit{code};
  pthread_exit(nullptr);
}

// Always fails with ERROR_NOT_SUPPORTED.
BOOL TerminateThread(HANDLE, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// Returns the thread object itself, without taking a reference; the result is null on threads not
// made by CreateThread.
HANDLE GetCurrentThread(void) { return t_self; }

// Counts the CPUs in the process's affinity mask. If that fails or is empty, it uses the online
// processor count, and then 1.
int PlatformProcessorCount(void) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}
