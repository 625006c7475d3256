// The thread layer: two function-thread slots (slot 0 the view builder, slot
// 1 any other long job) and the worker pool that the operation sequence
// feeds through per-worker events. Every thread runs below normal priority;
// the GUI thread never waits for one of them.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"
#include "vexa/records/mti.h"

// Pool commands of the operation sequence run by the workers.
#define MTI_SEQCOADD 37
#define MTI_SEQCCFILEFIX 43

// Most workers one pool may have: worker i works in processing set i + 1, and
// the sets are 0-29 with set 0 the main plot's, so 29 workers fill them.
#define MTI_POOL_MAX (MTI_MAX_WORKERS - 1)

// Names the view builder, whose thread runs on slot 0; every other function
// runs on slot 1. The display unit calls this once before its first start.
void FuncThreadSetViewBuilder(LPTHREAD_START_ROUTINE view_builder);

// Starts func (called with a null argument) on slot 0 when it is the view
// builder, with fresh abort and done events, else on slot 1. The starter of
// slot 0 has set Mti.FuncThread_Stat[0]; when the thread cannot be started
// the flag is cleared again so that the next request can start one. FALSE
// with the Warning "FUNCTION THREAD NOT STARTED\n\nABORTING" on failure.
BOOL FuncMPIThreadCreate(LPTHREAD_START_ROUTINE func);

// Creates the events and threads of workers 0 .. proc_use - 1. proc_use is held
// to 1 .. MTI_POOL_MAX and the value used is written to Mti.Proc_Use, which the
// controller reads afterwards for its events and the workers for their stride.
// FALSE with the Warning "MTI THREAD NOT CREATED" when a thread cannot be made.
BOOL VxMPICreate(short proc_use);

// Body of pool worker i (lpParam): waits for its ready event, runs its share
// of the numbered files of the job in Mti, sets its done event, and ends when
// its alive event is set.
DWORD VxMPIThread(LPVOID lpParam);

// The cross-correlation step a pool worker runs for one numbered file, given
// by the operation-sequence unit; with none given a job step fails.
typedef BOOL (*MTIFILEFIXPROC)(short proc_set, BOOL cpyflnm_stat, TCHAR *in_i_flnm, TCHAR *out_i_flnm,
                               TCHAR *cci_i_flnm, TCHAR *num_i_flnm, short pnum_sval, short bnum_sval,
                               short enum_sval, short bave_sval, short eave_sval);
void VxMPISetFileFix(MTIFILEFIXPROC file_fix);

// The co-adding step a pool worker runs for one numbered file of job 37 (the
// sequence co-adding of the operation sequence), given by the
// operation-sequence unit: input and output of the file, in the worker's set.
typedef BOOL (*MTICOADDPROC)(short proc_set, TCHAR *in_flnm, TCHAR *out_flnm);
void VxMPISetCoadd(MTICOADDPROC coadd);

// TRUE when worker i's last job ended with a failed file (the worker showed
// its warning); cleared when the worker starts a job.
BOOL VxMPIWorkerFailed(short i);

// Ends a pool of proc_use workers: sets every end event and start event of
// the workers that exist, waits until each thread has ended and closes the
// thread and event handles (nulled in Mti). Also ends the workers a failed
// VxMPICreate left waiting.
void VxMPIDestroy(short proc_use);

// Test seam: the call that creates threads (CreateThread unless replaced;
// nullptr restores it), so that a failing start can be shown.
typedef HANDLE (*MTITHREADCREATEPROC)(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD *);
void ThreadLayerSetCreator(MTITHREADCREATEPROC creator);

// Appends one line (with its own "\n") to the message window from any
// thread: the text goes through Dsp.MsgPostKill_DspStr, cut to its size, and
// the result is stored in Dsp.MsgPostKill_Stat. Lines of several threads do
// not mix.
void DspMsgPostLine(const TCHAR *line);
