// The operation-sequence interpreter: a text script of commands, each naming
// one file operation and its arguments, run one after another on the
// long-conversion thread (function-thread slot 1). The script is a numbered
// copy of a template; its file names hold "?" placeholders for the
// substitution string; START/STOP sections are run, skipped or asked for;
// every line read goes to the log "OpSeq.log".
#pragma once

#include "platform/types.h"

// Name of the log, created anew in the data folder at every run.
#define OPSEQ_LOG_FLNM L"OpSeq.log"

// One run: chooses the script from Cnv.OpSeq_TFlnm and Cnv.OpSeq_Sub_TFlnm,
// offers it for editing, reads and runs it; always ends by closing what it
// opened and clearing Mti.FuncThread_Stat[1]. Returns TRUE.
BOOL CnvOperationSequence(void);
// Thread body for FuncMPIThreadCreate: the run, obeying OpsAbortRequest.
DWORD CnvOperationSequenceThread(LPVOID param);

// Text editors offered for the script: "gvim" is started with the argument
// vector {gvim, script}; the other opens the script with the desktop's
// opener, the script's name handed over as one argument.
void OpSeqEditScript(BOOL gvim_stat, const TCHAR *script);
