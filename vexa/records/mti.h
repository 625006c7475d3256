// The thread record: the two function-thread slots (0 the view builder, 1 any
// other long job) and the worker pool of up to 30 threads with its per-worker
// events and job description.
#pragma once

#include "platform/types.h"

// Most workers a pool may have; the index of every worker stays below it.
#define MTI_MAX_WORKERS 30

struct MTIDEF {
  short Proc_Use;
  short ProcDef_ID;
  short ProcDef_Sub_ID;
  TCHAR Set_Flnm[10][200];
  short Set_SVal[10];
  LONG Set_LVal[10];
  float Set_FVal[10];
  double Set_DVal[10];
  LONG Set_Beg[MTI_MAX_WORKERS];
  LONG Set_End[MTI_MAX_WORKERS];
  BOOL ForkCyc_Stat[MTI_MAX_WORKERS];
  BOOL ForkProcRun_Stat[MTI_MAX_WORKERS];
  HANDLE Alive_EHwnd[MTI_MAX_WORKERS];
  HANDLE BufReady_EHwnd[MTI_MAX_WORKERS];
  HANDLE BufDone_EHwnd[MTI_MAX_WORKERS];
  DWORD MPIThread_ID[MTI_MAX_WORKERS];
  HANDLE MPIThread_Hwnd[MTI_MAX_WORKERS];
  BOOL FuncThread_Stat[2];
  DWORD FuncThread_ID[2];
  HANDLE FuncThread_Hwnd[2];
  HANDLE FuncDone_EHwnd[2];
  HANDLE FuncAlive_EHwnd[2];
};

extern MTIDEF Mti;
