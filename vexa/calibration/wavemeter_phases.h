// The phases of the wavemeter linearization, called by THzLinearization, and
// what they share. Each returns 0 (FALSE), 1 (TRUE) or 2 (TRUE without the
// closing trace line).
#pragma once

#include "platform/types.h"

// Multiplier from cm-1 to MHz.
#define THZ_CM2MHZ 29979.2458

int ThzPhase0(short proc_set, BOOL prompt_stat);
int ThzPhase1(short proc_set, BOOL prompt_stat);
int ThzPhase2(short proc_set, BOOL prompt_stat);
int ThzPhase3(short proc_set, BOOL prompt_stat);
int ThzPhase4(short proc_set, BOOL prompt_stat);
int ThzPhase5(short proc_set, BOOL prompt_stat);

// The channel file of a role (Aom.Radio_Chn index) in the processing set.
TCHAR *ThzRoleFile(short proc_set, int role);

// Reads column 1 of the wavemeter file as doubles (owned by the caller,
// freed with DFree1Dim); FALSE when it cannot be read.
BOOL ThzReadings(double **readings, ULONG *count, BOOL msg_stat);
