// Thread layer without a GUI: the worker pool sharing numbered files, the
// processing sets its workers use, failing job steps, and the slots.
#include "vexa/core/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/records/dsp.h"

namespace {

struct Seen {
  short proc_set;
  std::wstring in, out, cci, num;
  short vals[5];
};
std::mutex seen_mutex;
std::vector<Seen> seen;
std::vector<std::wstring> lines;
std::wstring fail_on;

BOOL FileFixStandIn(short proc_set, BOOL, TCHAR *in, TCHAR *out, TCHAR *cci, TCHAR *num, short a, short b, short c,
                    short d, short e) {
  std::lock_guard<std::mutex> lock(seen_mutex);
  seen.push_back({proc_set, in, out, cci, num, {a, b, c, d, e}});
  return fail_on != in;
}

// Job 37's step: the co-adding of one numbered file.
BOOL CoaddStandIn(short proc_set, TCHAR *in, TCHAR *out) {
  std::lock_guard<std::mutex> lock(seen_mutex);
  seen.push_back({proc_set, in, out, L"", L"", {0, 0, 0, 0, 0}});
  return fail_on != in;
}

// The message window, as the worker lines reach it.
BOOL CaptureLine(BOOL show) {
  // Copies the shared display string as it stands when the hook is called, and passes show back
  // unchanged.
  std::lock_guard<std::mutex> lock(seen_mutex);
  lines.push_back(Dsp.MsgPostKill_DspStr);
  return show;
}

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    lines.clear();
    fail_on.clear();
    saved_gui_ = ShellGui;
    ShellGui.MsgWindowShow = CaptureLine;
    VxMPISetFileFix(FileFixStandIn);
    VxMPISetCoadd(CoaddStandIn);
    Mti.ProcDef_ID = 0;
    TStrSet(Mti.Set_Flnm[0], L"in");
    TStrSet(Mti.Set_Flnm[1], L"out");
    TStrSet(Mti.Set_Flnm[2], L"cc");
    TStrSet(Mti.Set_Flnm[3], L"num");
    for (short k = 0; k < 5; k++) Mti.Set_SVal[k] = (short)(10 + k);
  }
  void TearDown() override {
    ShellGui = saved_gui_;
    VxMPISetFileFix(nullptr);
    VxMPISetCoadd(nullptr);
  }
  // Writes in000 up to in(count-1), each holding four bytes; count 8 gives in000 to in007.
  void MakeFiles(int count) {
    for (int n = 0; n < count; n++) {
      TCHAR name[20];
      TStrPrintf(name, 20, L"in%03d", n);
      TempDir::WriteBytes(WideToUtf8(name), {1, 2, 3, 4});
    }
  }
  // The controller's side: start every worker, wait until all are done, then
  // ask them to end and wait for their threads.
  void RunPool(short workers, short job) {
    // The job must be set before the pool is created. The loops use Proc_Use rather than workers
    // because creation may use fewer workers than asked for.
    Mti.ProcDef_Sub_ID = job;
    ASSERT_TRUE(VxMPICreate(workers));
    short n = Mti.Proc_Use;
    // First round: one BufReady per worker starts the job, and the wait needs every BufDone. Then
    // each worker gets Alive and BufReady together, which asks it to end.
    for (short i = 0; i < n; i++) SetEvent(Mti.BufReady_EHwnd[i]);
    ASSERT_EQ(WaitForMultipleObjects((DWORD)n, Mti.BufDone_EHwnd, TRUE, 20000), WAIT_OBJECT_0);
    for (short i = 0; i < n; i++) {
      SetEvent(Mti.Alive_EHwnd[i]);
      SetEvent(Mti.BufReady_EHwnd[i]);
    }
    // The handles are closed only once every thread has ended, so no worker still waits on an
    // event being closed.
    for (short i = 0; i < n; i++) ASSERT_EQ(WaitForSingleObject(Mti.MPIThread_Hwnd[i], 20000), WAIT_OBJECT_0);
    for (short i = 0; i < n; i++) {
      CloseHandle(Mti.MPIThread_Hwnd[i]);
      CloseHandle(Mti.BufReady_EHwnd[i]);
      CloseHandle(Mti.BufDone_EHwnd[i]);
      CloseHandle(Mti.Alive_EHwnd[i]);
    }
  }
  TempDir dir_;
  MsgBoxRecorder boxes_;
  SHELLGUIHOOKS saved_gui_;
};

// Three workers, eight files: set k takes every third file from index k-1, so sets 1 and 2 get
// three files and set 3 gets two.
TEST_F(PoolTest, WorkersShareTheNumberedFilesInTurn) {
  MakeFiles(8);
  RunPool(3, MTI_SEQCCFILEFIX);
  std::map<short, std::vector<std::wstring>> by_set;
  for (const Seen &s : seen) by_set[s.proc_set].push_back(s.in);
  for (auto &kv : by_set) std::sort(kv.second.begin(), kv.second.end());
  EXPECT_EQ(by_set[1], (std::vector<std::wstring>{L"in000", L"in003", L"in006"}));
  EXPECT_EQ(by_set[2], (std::vector<std::wstring>{L"in001", L"in004", L"in007"}));
  EXPECT_EQ(by_set[3], (std::vector<std::wstring>{L"in002", L"in005"}));
  EXPECT_EQ(by_set.size(), 3u);
  const Seen &any = seen[0];
  EXPECT_EQ(any.cci, L"cc" + any.in.substr(2) + L"_CCVals");
  EXPECT_EQ(any.num, L"num" + any.in.substr(2));
  EXPECT_EQ(any.vals[4], 14);
  std::set<std::wstring> got(lines.begin(), lines.end());
  EXPECT_TRUE(got.count(L"OPSEQ:   THREAD=[ 1] FLNM=[in004]\n"));
  EXPECT_TRUE(got.count(L"OPSEQ:   THREAD=[ 2] DONE\n"));
  EXPECT_TRUE(got.count(L"MTI:   THREAD=[ 0] EXIT\n"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Thirty are asked for, but the sets seen run only from 1 to 29, and all sixty files are still
// shared out among them.
TEST_F(PoolTest, EveryWorkerKeepsItsOwnProcessingSetWithinTheThirty) {
  MakeFiles(60);
  RunPool(30, MTI_SEQCOADD);
  EXPECT_EQ(Mti.Proc_Use, MTI_POOL_MAX);
  std::set<short> sets;
  std::set<std::wstring> files;
  for (const Seen &s : seen) {
    sets.insert(s.proc_set);
    files.insert(s.in);
  }
  EXPECT_EQ(*sets.begin(), 1);
  EXPECT_EQ(*sets.rbegin(), 29);
  EXPECT_EQ(sets.size(), 29u);
  EXPECT_EQ(files.size(), 60u);  // every file once, none lost to the clamp
  std::set<std::wstring> got(lines.begin(), lines.end());
  EXPECT_TRUE(got.count(L"OPSEQ:   MTI SEQCC2FILEFIX:   FILE TEST=[in058]\n"));
}

// Two workers, six files: worker 1 takes in001, in003 and in005, fails on in001 and stops. Worker
// 0 finishes in000, in002 and in004, and one message box is shown.
TEST_F(PoolTest, AFailingStepEndsOnlyThatWorkersJob) {
  MakeFiles(6);
  fail_on = L"in001";
  RunPool(2, MTI_SEQCCFILEFIX);
  std::set<std::wstring> files;
  for (const Seen &s : seen) files.insert(s.in);
  EXPECT_EQ(files, (std::set<std::wstring>{L"in000", L"in001", L"in002", L"in004"}));
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"SEQCCFILEFIX\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
  EXPECT_EQ(got[0].caption, L"Warning");
}

// Worker 1 still does in001 and in003 after worker 0 fails; the failure is kept per worker.
TEST_F(PoolTest, JobThirtySevenCoaddsEachFileAndAFailureMarksItsWorker) {
  MakeFiles(4);
  fail_on = L"in002";
  RunPool(2, MTI_SEQCOADD);
  std::set<std::wstring> outs;
  for (const Seen &s : seen) outs.insert(s.out);
  // Worker 0 stops at in002, so in004 is never reached (it does not exist anyway).
  EXPECT_EQ(outs, (std::set<std::wstring>{L"out000", L"out001", L"out002", L"out003"}));
  EXPECT_TRUE(VxMPIWorkerFailed(0));
  EXPECT_FALSE(VxMPIWorkerFailed(1));
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"SEQCOADD\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
}

// The counter is static, so it carries over between calls. Every third call, starting with the
// second, gives no thread; in VxMPICreate(3) that is worker 1.
HANDLE SecondThreadFails(LPSECURITY_ATTRIBUTES a, size_t s, LPTHREAD_START_ROUTINE f, LPVOID p, DWORD fl, DWORD *id) {
  static std::atomic<int> calls{0};
  if (calls++ % 3 == 1) return nullptr;
  return CreateThread(a, s, f, p, fl, id);
}

// Worker 0 is running when creation fails at worker 1. VxMPIDestroy must end it and clear all four
// handles of each of the three slots, including the ones never made.
TEST_F(PoolTest, DestroyEndsAndClosesEveryWorkerAlsoAfterAFailedCreation) {
  MakeFiles(2);
  Mti.ProcDef_Sub_ID = MTI_SEQCOADD;
  ThreadLayerSetCreator(SecondThreadFails);
  EXPECT_FALSE(VxMPICreate(3));
  ThreadLayerSetCreator(nullptr);
  ASSERT_NE(Mti.MPIThread_Hwnd[0], nullptr);
  EXPECT_EQ(Mti.MPIThread_Hwnd[1], nullptr);
  VxMPIDestroy(3);
  for (short i = 0; i < 3; ++i) {
    EXPECT_EQ(Mti.MPIThread_Hwnd[i], nullptr);
    EXPECT_EQ(Mti.BufReady_EHwnd[i], nullptr);
    EXPECT_EQ(Mti.BufDone_EHwnd[i], nullptr);
    EXPECT_EQ(Mti.Alive_EHwnd[i], nullptr);
  }
  EXPECT_TRUE(seen.empty());  // the worker was ended, never started on a job
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"MTI THREAD NOT CREATED");
}

// ProcDef_ID 1 is refused as a procedure, and job 12 under ID 0 is refused as a command. Each is
// run with one worker, and each must still end with exactly one box.
TEST_F(PoolTest, UnknownJobsAreRefused) {
  struct Case {
    short id, sub;
    const TCHAR *text;
  } cases[] = {
      {1, MTI_SEQCOADD, L"MTI PROCEEDURE NOT VALID"},
      {0, 12, L"OPSEQ COMMAND STRING NOT VALID"},
  };
  for (const Case &c : cases) {
    boxes_.Clear();
    Mti.ProcDef_ID = c.id;
    RunPool(1, c.sub);
    auto got = boxes_.Boxes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.text);
  }
}

// Shared by both FunctionSlots tests. The failed start never runs the builder, so only the two
// starts in the first test add to it.
std::atomic<int> builder_runs{0};
// Acts as the view builder finishing: clears slot 0's status and signals its done event.
DWORD BuilderStandIn(LPVOID) {
  builder_runs++;
  Mti.FuncThread_Stat[0] = 0;
  SetEvent(Mti.FuncDone_EHwnd[0]);
  return 0;
}
DWORD OtherJob(LPVOID) {
  Mti.FuncThread_Stat[1] = 0;
  return 0;
}
// Makes every thread creation fail.
HANDLE NoThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD *) { return nullptr; }

// Status 1 marks the slot busy before each start; the builder's run sets it back to 0.
TEST(FunctionSlots, ViewBuilderRunsOnSlotZeroWithFreshEvents) {
  MsgBoxRecorder boxes;
  FuncThreadSetViewBuilder(BuilderStandIn);
  Mti.FuncThread_Stat[0] = 1;
  ASSERT_TRUE(FuncMPIThreadCreate(BuilderStandIn));
  ASSERT_EQ(WaitForSingleObject(Mti.FuncDone_EHwnd[0], 20000), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(Mti.FuncThread_Hwnd[0], 20000), WAIT_OBJECT_0);
  EXPECT_EQ(Mti.FuncThread_Stat[0], 0);
  // The next start gets a new, unset done event.
  HANDLE old_done = Mti.FuncDone_EHwnd[0];
  Mti.FuncThread_Stat[0] = 1;
  ASSERT_TRUE(FuncMPIThreadCreate(BuilderStandIn));
  EXPECT_NE(Mti.FuncDone_EHwnd[0], old_done);
  ASSERT_EQ(WaitForSingleObject(Mti.FuncThread_Hwnd[0], 20000), WAIT_OBJECT_0);
  EXPECT_EQ(builder_runs.load(), 2);
  // Any other function runs on slot 1.
  ASSERT_TRUE(FuncMPIThreadCreate(OtherJob));
  ASSERT_EQ(WaitForSingleObject(Mti.FuncThread_Hwnd[1], 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// After a failed start the status must be back at 0, or slot 0 would stay marked busy.
TEST(FunctionSlots, FailedStartOfTheViewBuilderFreesTheSlot) {
  MsgBoxRecorder boxes;
  FuncThreadSetViewBuilder(BuilderStandIn);
  ThreadLayerSetCreator(NoThread);
  Mti.FuncThread_Stat[0] = 1;
  EXPECT_FALSE(FuncMPIThreadCreate(BuilderStandIn));
  ThreadLayerSetCreator(nullptr);
  EXPECT_EQ(Mti.FuncThread_Stat[0], 0);
  auto got = boxes.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"FUNCTION THREAD NOT STARTED\n\nABORTING");
  EXPECT_EQ(got[0].caption, L"Warning");
}

}  // namespace
