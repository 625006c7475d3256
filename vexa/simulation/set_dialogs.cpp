// The link slots of the per-set dialog creators.
#include "vexa/simulation/set_dialogs.h"

SIMDIALOGLINKDEF SimDialogLink = {};

BOOL SimDialogCall(SIMSETDIALOGPROC proc, short sim_set, BOOL show_stat, HWND hwnd) {
  return proc != nullptr ? proc(sim_set, show_stat, hwnd) : FALSE;
}
