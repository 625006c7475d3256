// What the fits ask of units that are not part of every build or that stand
// above this folder: the hot-band model and the HITRAN summing of the
// synthesis and the sine dialog. The program's connect.cpp fills the members
// of the units it links; an empty member makes the step that needs it say so
// ("... NOT AVAILABLE IN THIS BUILD") and refuse. The status texts of the
// child plot windows go through ShellGui (vexa/core/gui_hooks.h), the file
// pickers (the "NLF" parameter file, the set's simulation file) through
// FilePickerLink (vexa/core/picker_links.h).
#pragma once

#include "platform/types.h"

struct FITLINKDEF {
  // Hot bands of a set: the progression of every line Sim.FI_Idx_Beg ..
  // Sim.FI_Idx_End into Vib.Seq_Lns, Vib.We, Vib.Itn; the per-line arrays of
  // the model (allocate TRUE, release FALSE); the reference partition table.
  BOOL (*VibAnharmCalc)(short sim_set);
  BOOL (*VibAllocFree)(short sim_set, BOOL alloc_stat, LONG sim_lns);
  BOOL (*VibAnharmCombPartCalc)(short sim_set);
  // HITRAN summing: the next averaged sensor values into the HITRAN
  // conditions of the fit set's lines (fit worker); the fit set built from the
  // summed HITRAN sets; every line of the fit set recomputed from its source.
  BOOL (*SimHT2LSFSum)(short fit_set);
  BOOL (*SimHT2VXSSum)(short cur_set, BOOL prompt_stat, short win_set, short win_type);
  BOOL (*SimHT2VXSUpd)(short sim_set);
  // The set's sine-baseline dialog; returns its new shown state.
  BOOL (*SimFuncSineDialog)(short sim_set, BOOL show_stat, HWND hwnd);
};

extern FITLINKDEF FitLink;
