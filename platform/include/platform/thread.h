// Threads, events, critical sections and waits over POSIX threads.
//
// Every waitable object (event, thread, process) is a HANDLE closed with
// CloseHandle. Waits take a time-out in milliseconds or INFINITE.
//
// Waiting without dead-locks: a worker may hold a critical section while it
// sends to the GUI thread and waits for the answer. Whenever the GUI thread
// itself waits here (for a critical section, an event, a thread or a process)
// it keeps running what other threads send to it, so such a worker always gets
// its answer. The GUI part of the layer installs that service at start.
//
// There is no safe forced end of a thread on Linux: TerminateThread refuses,
// and the program asks a thread to stop through its abort event instead.
#pragma once

#include "platform/types.h"

#define INFINITE 0xFFFFFFFFu

// Results of the waits.
#define WAIT_OBJECT_0 0x000u
#define WAIT_ABANDONED_0 0x080u
#define WAIT_ABANDONED WAIT_ABANDONED_0
#define WAIT_TIMEOUT 0x102u
#define WAIT_FAILED 0xFFFFFFFFu
// The most objects one WaitForMultipleObjects call takes.
#define MAXIMUM_WAIT_OBJECTS 64

// Exit code of a thread or process that still runs.
#define STILL_ACTIVE 259u

// Thread priorities (relative to the process).
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ERROR_RETURN 0x7fffffff

// Creation flags.
#define CREATE_SUSPENDED 0x4u

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID param);
typedef struct SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;

// Starts `start(param)` on a new thread. `stack_size` 0 takes the default.
// `flags` may hold CREATE_SUSPENDED (the thread waits for ResumeThread).
// The thread id goes to *thread_id when it is not null. Returns the thread
// handle (waitable: signalled when the thread has ended), or nullptr.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, DWORD *thread_id);
DWORD ResumeThread(HANDLE thread);
// Below-normal and lower priorities raise the thread's nice value; higher ones
// are kept as requested but need no privilege to be recorded. FALSE on a bad handle.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Exit code of an ended thread, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD *code);
// Ends the calling thread with `code` (the thread function's return does the same).
[[noreturn]] void ExitThread(DWORD code);
// Always FALSE (ERROR_NOT_SUPPORTED): threads are stopped through their abort flags.
BOOL TerminateThread(HANDLE thread, DWORD code);
DWORD GetCurrentThreadId(void);
HANDLE GetCurrentThread(void);

// Events. A manual-reset event stays set until ResetEvent; an auto-reset event
// releases one waiter and resets itself. `name` is ignored (events are private).
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCTSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits until `object` is signalled or `ms` milliseconds have passed.
// WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (bad handle). A time-out of 0 tests.
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
// Waits for all (`wait_all` TRUE) or any of `count` objects. Wait-any returns
// WAIT_OBJECT_0 + the lowest index of a signalled object; wait-all returns
// WAIT_OBJECT_0 once every object is signalled at the same moment (auto-reset
// events are then all consumed together). WAIT_TIMEOUT or WAIT_FAILED otherwise.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *objects, BOOL wait_all, DWORD ms);

// Closes a handle of this layer (event, thread, process, printer). A thread
// or process keeps running when its handle is closed.
BOOL CloseHandle(HANDLE object);

// Critical sections: recursive locks. The record is the caller's; it must be
// initialised before use and deleted after the last use.
struct CRITICAL_SECTION {
  struct PlatformLock *lock;
};
typedef CRITICAL_SECTION *LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Suspends the calling thread for `ms` milliseconds (0 yields).
void Sleep(DWORD ms);
// Processors this process may run on (its affinity set, as taskset or a
// container limits it), at least 1: the default number of worker threads.
int PlatformProcessorCount(void);
// Milliseconds since an arbitrary start, from a monotonic clock; wraps after 49.7 days.
DWORD GetTickCount(void);
ULONGLONG GetTickCount64(void);

// Service of the GUI thread while it waits (installed by the GUI part).
// `serve` runs what other threads sent to the GUI thread and returns whether it
// ran anything; `pending` tells whether anything waits to be served.
typedef BOOL (*PlatformServeFunc)(void);
void PlatformSetWaitService(DWORD gui_thread_id, PlatformServeFunc serve, PlatformServeFunc pending);
// Wakes every waiter of this layer so that the GUI thread looks at `pending` again.
void PlatformWakeWaiters(void);
