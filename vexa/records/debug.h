// The debug log record: the open log "Vexa_Debug.log", the function-tracing
// switch, the current area code whose units write detail lines, and the texts
// handed to the message window.
#pragma once

#include <cstdio>

#include "platform/types.h"

struct DEBUGDEF {
  FILE *fp;
  BOOL Msg_Stat;
  BOOL Func_Stat;
  short Local;
  TCHAR Msg_TStr[2500];
  TCHAR Msg_FullStr[10000];
};

extern DEBUGDEF Debug;
