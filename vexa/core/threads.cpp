// Function-thread slots and the worker pool of the operation sequence.
#include "vexa/core/threads.h"

#include <sys/stat.h>

#include <cstdarg>
#include <mutex>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// The function that FuncMPIThreadCreate sends to slot 0; while it is null, every function is
// started on slot 1.
static LPTHREAD_START_ROUTINE view_builder_func = nullptr;
static MTIFILEFIXPROC file_fix_func = nullptr;
static MTICOADDPROC coadd_func = nullptr;
// One flag per worker index. It is set when a file step fails, cleared when a valid job starts,
// and read through VxMPIWorkerFailed.
static bool worker_failed[MTI_MAX_WORKERS];
static MTITHREADCREATEPROC thread_create = CreateThread;

void ThreadLayerSetCreator(MTITHREADCREATEPROC creator) { thread_create = creator ? creator : CreateThread; }

void FuncThreadSetViewBuilder(LPTHREAD_START_ROUTINE view_builder) { view_builder_func = view_builder; }
void VxMPISetFileFix(MTIFILEFIXPROC file_fix) { file_fix_func = file_fix; }
void VxMPISetCoadd(MTICOADDPROC coadd) { coadd_func = coadd; }

// An index outside 0 .. MTI_MAX_WORKERS - 1, such as -1, gives FALSE instead of reading past the
// array.
BOOL VxMPIWorkerFailed(short i) { return i >= 0 && i < MTI_MAX_WORKERS && worker_failed[i] ? TRUE : FALSE; }

static void ThreadWarning(const TCHAR *text) {
  MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

// The lock that keeps the lines of several threads apart. A thread holding it
// waits for the GUI thread; the GUI thread waiting for it keeps serving such
// requests, so this cannot dead-lock.
static LPCRITICAL_SECTION MsgPostLock() {
  static CRITICAL_SECTION lock;
  static std::once_flag once;
  // call_once sets up the section on the first post from whichever thread comes first, so no
  // start-up call has to come before the first line.
  std::call_once(once, [] { InitializeCriticalSection(&lock); });
  return &lock;
}

void DspMsgPostLine(const TCHAR *line) {
  EnterCriticalSection(MsgPostLock());
  // TStrCopyCut keeps at most 499 characters plus the end, so an overlong line is cut rather than
  // refused.
  TStrCopyCut(Dsp.MsgPostKill_DspStr, 500, line);
  // The text and the stored result are both written under the lock, so one post's status never
  // belongs to another thread's line.
  Dsp.MsgPostKill_Stat = ShellMsgWindowShow(TRUE);
  LeaveCriticalSection(MsgPostLock());
}

static void MsgPostf(const TCHAR *fmt, ...) {
  TCHAR line[500];
  va_list ap;
  va_start(ap, fmt);
  // TStrVPrintf ends the buffer even when the text is cut, so DspMsgPostLine always gets an ended
  // line.
  TStrVPrintf(line, 500, fmt, ap);
  va_end(ap);
  DspMsgPostLine(line);
}

BOOL FuncMPIThreadCreate(LPTHREAD_START_ROUTINE func) {
  // A null func is sent to slot 1, and the start below then fails with the warning.
  short slot = (func != nullptr && func == view_builder_func) ? 0 : 1;
  if (slot == 0) {
    // Fresh events for each builder; the handles of an ended builder are
    // closed here, since nobody waits for them any more.
    if (Mti.FuncAlive_EHwnd[0]) CloseHandle(Mti.FuncAlive_EHwnd[0]);
    if (Mti.FuncDone_EHwnd[0]) CloseHandle(Mti.FuncDone_EHwnd[0]);
    // The alive event resets itself after one wait; the done event is manual-reset, so once set it
    // stays set for every waiter.
    Mti.FuncAlive_EHwnd[0] = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Mti.FuncDone_EHwnd[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  }
  HANDLE thread = nullptr;
  if (func != nullptr) thread = thread_create(nullptr, 0, func, nullptr, 0, &Mti.FuncThread_ID[slot]);
  if (thread == nullptr) {
    // Only slot 0 has a starter flag to clear; slot 1 just reports the failure.
    if (slot == 0) Mti.FuncThread_Stat[0] = 0;
    ThreadWarning(L"FUNCTION THREAD NOT STARTED\n\nABORTING");
    return FALSE;
  }
  // The old handle of the slot is closed only after a new thread exists, so a failed start leaves
  // the slot's handle as it was.
  if (Mti.FuncThread_Hwnd[slot]) CloseHandle(Mti.FuncThread_Hwnd[slot]);
  Mti.FuncThread_Hwnd[slot] = thread;
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  return TRUE;
}

BOOL VxMPICreate(short proc_use) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VxMPICreate()", 0);
  // For example, 0 becomes 1 and any count above MTI_POOL_MAX becomes MTI_POOL_MAX.
  if (proc_use < 1) proc_use = 1;
  if (proc_use > MTI_POOL_MAX) proc_use = MTI_POOL_MAX;
  Mti.Proc_Use = proc_use;
  BOOL ok = TRUE;
  for (short i = 0; i < proc_use; i++) {
    // Ready and done are auto-reset, so one SetEvent wakes one wait and stands for exactly one
    // job. Alive is manual-reset, so the worker's zero-time test keeps seeing it once it is set.
    Mti.BufReady_EHwnd[i] = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Mti.BufDone_EHwnd[i] = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Mti.Alive_EHwnd[i] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Mti.MPIThread_Hwnd[i] =
        thread_create(nullptr, 0, VxMPIThread, (LPVOID)(intptr_t)i, 0, &Mti.MPIThread_ID[i]);
    // The loop stops at the first thread that cannot be made. Workers already made stay waiting,
    // and the events of the failed index are already open.
    if (Mti.MPIThread_Hwnd[i] == nullptr) {
      ThreadWarning(L"MTI THREAD NOT CREATED");
      ok = FALSE;
      break;
    }
    SetThreadPriority(Mti.MPIThread_Hwnd[i], THREAD_PRIORITY_BELOW_NORMAL);
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VxMPICreate()", 1);
  return ok;
}

static bool FileExists(const TCHAR *flnm) {
  struct stat st;
  // stat takes a narrow path, so the wide name is passed in its UTF-8 form.
  return stat(WideToUtf8(flnm).c_str(), &st) == 0;
}

// Worker i's share of a numbered-file job: files i, i + stride, ...
static void VxMPIFileFixJob(short i) {
  // With Proc_Use 3, worker 1 takes files 1, 4, 7 and so on; a pool of 0 is treated as a stride of
  // 1.
  short stride = Mti.Proc_Use > 0 ? Mti.Proc_Use : 1;
  BOOL coadd = Mti.ProcDef_Sub_ID == MTI_SEQCOADD;
  TCHAR names[4][260];
  // A worker stops at the first number in its own sequence whose input file is missing, so a gap
  // ends that worker's share.
  for (LONG n = i;; n += stride) {
    // Each name is the set's prefix plus a three-digit number, e.g. prefix "run" and n 7 give
    // "run007"; the third name also gets "_CCVals".
    TStrPrintf(names[0], 260, L"%ls%03ld", Mti.Set_Flnm[0], (long)n);
    TStrPrintf(names[1], 260, L"%ls%03ld", Mti.Set_Flnm[1], (long)n);
    TStrPrintf(names[2], 260, L"%ls%03ld_CCVals", Mti.Set_Flnm[2], (long)n);
    TStrPrintf(names[3], 260, L"%ls%03ld", Mti.Set_Flnm[3], (long)n);
    // Only worker 0 posts the test line, so the line appears once per file of its share, not once
    // per worker.
    if (i == 0 && coadd) MsgPostf(L"OPSEQ:   MTI SEQCC2FILEFIX:   FILE TEST=[%ls]\n", names[0]);
    if (!FileExists(names[0])) break;
    MsgPostf(L"OPSEQ:   THREAD=[%2d] FLNM=[%ls]\n", (int)i, names[0]);
    BOOL done = FALSE;
    if (coadd) {
      // Job 37 co-adds the sequences of each numbered file with the values of
      // the job (Mti.Set_LVal), in the worker's own processing set.
      if (coadd_func != nullptr) done = coadd_func((short)(i + 1), names[0], names[1]);
    } else if (file_fix_func != nullptr) {
      done = file_fix_func((short)(i + 1), FALSE, names[0], names[1], names[2], names[3], Mti.Set_SVal[0],
                           Mti.Set_SVal[1], Mti.Set_SVal[2], Mti.Set_SVal[3], Mti.Set_SVal[4]);
    }
    // When no step function has been given, done stays FALSE, so the file counts as failed.
    if (!done) {
      worker_failed[i] = true;
      ThreadWarning(coadd ? L"SEQCOADD\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING"
                          : L"SEQCCFILEFIX\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
      // Only this worker stops; the others go on with their own files.
      break;
    }
  }
  MsgPostf(L"OPSEQ:   THREAD=[%2d] DONE\n", (int)i);
}

DWORD VxMPIThread(LPVOID lpParam) {
  short i = (short)(intptr_t)lpParam;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VxMPIThread()", 0);
  for (;;) {
    // A failed wait is only reported; the loop goes on as though the event had been set.
    if (WaitForSingleObject(Mti.BufReady_EHwnd[i], INFINITE) != WAIT_OBJECT_0) {
      TCHAR text[100];
      TStrPrintf(text, 100, L"MPI THREAD WAIT FAILED=[%2d]", (int)i);
      ThreadWarning(text);
    }
    // Any result other than a timeout, including a failure, ends the worker. VxMPIDestroy sets
    // alive before ready, so the woken worker ends without running a job.
    if (WaitForSingleObject(Mti.Alive_EHwnd[i], 0) != WAIT_TIMEOUT) break;
    if (Mti.ProcDef_ID != 0) {
      ThreadWarning(L"MTI PROCEEDURE NOT VALID");
    } else if (Mti.ProcDef_Sub_ID == MTI_SEQCCFILEFIX || Mti.ProcDef_Sub_ID == MTI_SEQCOADD) {
      worker_failed[i] = false;
      VxMPIFileFixJob(i);
    } else {
      ThreadWarning(L"OPSEQ COMMAND STRING NOT VALID");
    }
    // Done is set after every wake that does not end the thread, including invalid jobs, so the
    // controller waiting for it is never left waiting.
    SetEvent(Mti.BufDone_EHwnd[i]);
  }
  MsgPostf(L"MTI:   THREAD=[%2d] EXIT\n", (int)i);
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VxMPIThread()", 1);
  return 0;
}

void VxMPIDestroy(short proc_use) {
  // The count is held to the size of the Mti arrays; a count of 0 or less makes both loops do
  // nothing.
  if (proc_use > MTI_MAX_WORKERS) proc_use = MTI_MAX_WORKERS;
  for (short i = 0; i < proc_use; i++) {
    if (Mti.MPIThread_Hwnd[i] && Mti.Alive_EHwnd[i] && Mti.BufReady_EHwnd[i]) {
      SetEvent(Mti.Alive_EHwnd[i]);
      SetEvent(Mti.BufReady_EHwnd[i]);
    }
  }
  // Every worker is signalled before the first wait, so the workers end side by side instead of
  // one after another.
  for (short i = 0; i < proc_use; i++) {
    if (Mti.MPIThread_Hwnd[i]) {
      WaitForSingleObject(Mti.MPIThread_Hwnd[i], INFINITE);
      CloseHandle(Mti.MPIThread_Hwnd[i]);
      Mti.MPIThread_Hwnd[i] = nullptr;
    }
    // The events are closed even when there is no thread, which covers the events made for a
    // worker whose thread failed.
    HANDLE *events[3] = {&Mti.BufReady_EHwnd[i], &Mti.BufDone_EHwnd[i], &Mti.Alive_EHwnd[i]};
    for (HANDLE *e : events)
      if (*e) {
        CloseHandle(*e);
        *e = nullptr;
      }
  }
}
