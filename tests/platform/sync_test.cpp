// Events, waits on one or many objects, critical sections and threads.
#include "platform/thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Owns every handle passed to Add and closes each one when the test scope ends, so a failing
// ASSERT that returns early still releases its events and threads.
struct Handles {
  std::vector<HANDLE> h;
  ~Handles() {
    for (HANDLE x : h) CloseHandle(x);
  }
  // Returns its argument so creating and registering fit in one expression; a null handle is
  // stored as well and later passed to CloseHandle.
  HANDLE Add(HANDLE x) {
    h.push_back(x);
    return x;
  }
};

// Thread body that hands its pointer-sized parameter back as the exit code, so passing 42 in lets
// GetExitCodeThread read 42 out.
DWORD ReturnParam(LPVOID p) { return (DWORD)(uintptr_t)p; }

// pair[0] is the start event and pair[1] the done event: the worker blocks until started and only
// then signals done. The two-element array must stay alive until the thread has read both.
DWORD SetAfterWait(LPVOID p) {
  HANDLE *pair = (HANDLE *)p;
  WaitForSingleObject(pair[0], INFINITE);
  SetEvent(pair[1]);
  return 0;
}

} // namespace

TEST(Events, ManualStaysSetAutoReleasesOneWaiter) {
  Handles hs;
  HANDLE manual = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  HANDLE autoev = hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr));
  // The manual-reset event is created unsignalled, so a zero-timeout wait returns WAIT_TIMEOUT at
  // once instead of blocking.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "a manual-reset event stays set";
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  // Created set; the first wait takes it, the second finds it reset.
  EXPECT_EQ(WaitForSingleObject(autoev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoev, 0), WAIT_TIMEOUT);
}

TEST(Events, TimeOutWaitsAtLeastItsTimeAndBadHandlesFail) {
  Handles hs;
  HANDLE e = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  // The check allows one tick less than the 30 ms asked for.
  EXPECT_GE(GetTickCount64() - start, 29u);
  // A null handle makes the calls fail through their return values, with WAIT_FAILED and FALSE.
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(SetEvent(nullptr), FALSE);
  // The event is created signalled and closed at once, so the second CloseHandle on the same value
  // must fail.
  HANDLE gone = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_TRUE(CloseHandle(gone));
  EXPECT_FALSE(CloseHandle(gone)) << "a handle closes once";
}

TEST(Events, WaitAnyGivesLowestSignalledIndexAndConsumesOnlyIt) {
  Handles hs;
  HANDLE e[3];
  for (HANDLE &x : e) x = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  // All three start unsignalled, so the wait-any times out. e[2] is set before e[1] to show that
  // the result follows the index and not the order of signals.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(e[2]);
  SetEvent(e[1]);
  // Index 1 wins over 2, and only e[1] is reset, so the next wait still finds e[2] and the third
  // finds none.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Events, WaitAllNeedsEveryObjectAndTakesThemTogether) {
  Handles hs;
  HANDLE e[3];
  for (HANDLE &x : e) x = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  SetEvent(e[0]);
  SetEvent(e[2]);
  // Only two of the three are set, so the wait-all must run out its 20 ms.
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 20), WAIT_TIMEOUT);
  // A failed wait-all consumes nothing.
  EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0);
  // e[0] was just taken by the single wait, so it is set again; with e[1] now set and e[2] still
  // set from before, all three are signalled.
  SetEvent(e[0]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
  for (HANDLE x : e) EXPECT_EQ(WaitForSingleObject(x, 0), WAIT_TIMEOUT) << "auto-reset events are taken together";
}

TEST(Events, WaitAllWakesWhenWorkersSignalTheLastOne) {
  // The pool pattern: workers wait on their start events and signal done events.
  Handles hs;
  // Each worker gets its own pairs[i] row. The rows live in this frame, which outlives the threads
  // because the test joins them at the end.
  const int n = 4;
  HANDLE start[n], done[n], pairs[n][2], threads[n];
  for (int i = 0; i < n; ++i) {
    start[i] = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    done[i] = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    pairs[i][0] = start[i];
    pairs[i][1] = done[i];
    threads[i] = hs.Add(CreateThread(nullptr, 0, SetAfterWait, pairs[i], 0, nullptr));
    ASSERT_NE(threads[i], nullptr);
  }
  // No start event is set yet, so within 10 ms no worker can have signalled done.
  EXPECT_EQ(WaitForMultipleObjects(n, done, TRUE, 10), WAIT_TIMEOUT);
  for (int i = 0; i < n; ++i) SetEvent(start[i]);
  EXPECT_EQ(WaitForMultipleObjects(n, done, TRUE, INFINITE), WAIT_OBJECT_0);
  // Joins every worker before Handles closes the events the workers are still using.
  EXPECT_EQ(WaitForMultipleObjects(n, threads, TRUE, INFINITE), WAIT_OBJECT_0);
}

TEST(Threads, ExitCodeHandleAndBelowNormalPriority) {
  Handles hs;
  DWORD id = 0;
  // Created suspended, so the id, the priority and the STILL_ACTIVE exit code can be checked
  // before the body runs.
  HANDLE t = hs.Add(CreateThread(nullptr, 0, ReturnParam, (LPVOID)(uintptr_t)42, CREATE_SUSPENDED, &id));
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT) << "suspended until resumed";
  ResumeThread(t);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  // The thread has already finished, so terminating it fails.
  EXPECT_FALSE(TerminateThread(t, 1));
}

TEST(Threads, BelowNormalRaisesTheNiceValueOfTheThreadItself) {
  // Static, because the lambda has no captures and must convert to a thread function pointer. It
  // starts at -100, below any nice value, so a body that never ran fails the check.
  static std::atomic<int> nice_seen{-100};
  auto body = [](LPVOID) -> DWORD {
    // The body passes its own thread id to getpriority, so the nice value it reads is that of the
    // thread and not of the process.
    nice_seen = getpriority(PRIO_PROCESS, (id_t)GetCurrentThreadId());
    return 0;
  };
  int base = getpriority(PRIO_PROCESS, 0);
  HANDLE t = CreateThread(nullptr, 0, body, nullptr, CREATE_SUSPENDED, nullptr);
  SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL);
  ResumeThread(t);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  // A nice value of 19 is already at the top and cannot rise, so the check is skipped there.
  if (base < 19) {
    EXPECT_GT(nice_seen.load(), base);
  }
}

TEST(CriticalSection, RecursiveForItsOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs); // the owner may enter again
  // Static so that the capture-less lambda can reach the section.
  static CRITICAL_SECTION *shared;
  shared = &cs;
  // Returns 1 only when another thread could take the section, and releases it at once; returns 0
  // while it is held.
  auto try_enter = [](LPVOID) -> DWORD {
    if (!TryEnterCriticalSection(shared)) return 0;
    LeaveCriticalSection(shared);
    return 1;
  };
  HANDLE t = CreateThread(nullptr, 0, try_enter, nullptr, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  // 9 is neither 0 nor 1, so a failed GetExitCodeThread cannot pass for either result.
  DWORD code = 9;
  GetExitCodeThread(t, &code);
  CloseHandle(t);
  EXPECT_EQ(code, 0u) << "held twice by this thread";
  LeaveCriticalSection(&cs);
  t = CreateThread(nullptr, 0, try_enter, nullptr, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &code);
  CloseHandle(t);
  EXPECT_EQ(code, 0u) << "one leave of two still holds it";
  // This second leave matches the second enter, so the next try from another thread succeeds.
  LeaveCriticalSection(&cs);
  t = CreateThread(nullptr, 0, try_enter, nullptr, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &code);
  CloseHandle(t);
  EXPECT_EQ(code, 1u);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, KeepsCountersExactUnderContention) {
  // Static so that the capture-less body can reach them; counter is reset on each run.
  static CRITICAL_SECTION cs;
  static long counter;
  counter = 0;
  InitializeCriticalSection(&cs);
  auto body = [](LPVOID) -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&cs);
      // The read and the write are two separate steps, so an unlocked increment would lose
      // updates; with the lock, 4 threads × 20000 gives exactly 80000.
      long v = counter;
      counter = v + 1;
      LeaveCriticalSection(&cs);
    }
    return 0;
  };
  HANDLE t[4];
  for (HANDLE &x : t) x = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE x : t) CloseHandle(x);
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

// The processor count follows the affinity set (taskset, containers), not the
// processors the machine has: a process held to two of eight cores runs two
// workers, not eight.
TEST(Threads, ProcessorCountFollowsTheAffinitySet) {
  cpu_set_t saved;
  // The original set is kept so it can be restored at the end for the tests that follow.
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(PlatformProcessorCount(), CPU_COUNT(&saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) first++;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // Pins the process to that one CPU; the count must follow and become 1.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(PlatformProcessorCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
