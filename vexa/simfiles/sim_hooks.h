// What the simulation-file functions ask of units they cannot link: the
// per-set dialogs and refreshes of the GUI, and services of the synthesis,
// rotor, partition-sum and quadrupole units, which themselves build on this
// library. vexa installs these at start-up; a hook left null is skipped (a
// console program or a test without that unit), as stated per hook.
#pragma once

#include "platform/types.h"

struct SIMHOOKS {
  // Sends WM_INITDIALOG to a dialog so that it refreshes from the records.
  void (*RefreshDialog)(HWND hwnd);
  // Shows or hides the JKK QN dialog of a set; returns its new shown state.
  BOOL (*JkkQNDialog)(short sim_set, BOOL show_stat, HWND hwnd);
  // Shows or hides the set's modeless dialogs to match their wanted state.
  void (*SimModelessDialogUpdate)(short sim_set, BOOL update_stat);
  // Brings a HITRAN set's values to cm-1 (cm_stat TRUE) or the display unit.
  void (*SimHTUnitsChange)(short set_beg, BOOL cm_stat);
  // Partition sum of a HITRAN isotopologue at temp kelvin; FALSE when unknown.
  BOOL (*HTTipFunc)(short molecule_no, double temp, short iso, double *qt);
  // Converts a transition moment of method tm_method into band-type percentages.
  BOOL (*TransMomentConvert)(short tm_method, double *tm_ang, double *tm_pc);
  // Reads the quadrupole assignment file of a set; FALSE when refused or bad.
  BOOL (*QuadReadAsnFile)(short sim_set);
  // Open (io_cmd 0) or save (1) dialog for an assignment file of kind filetype.
  BOOL (*AsnFileWin95)(short io_cmd, short sim_set, const TCHAR *filetype, TCHAR *asn_flnm, HWND hwnd);
  // Re-initialises and re-runs the torsional-barrier dialog of a set, when open.
  void (*W36Refresh)(short sim_set);
  // Drawn intensity of a line (used to order combination-difference lists).
  double (*SimFIItnCalc)(short sim_set, LONG line);
  // The input box "INPUT": prompt Dsp.EditPostKill_DspStr, default and answer
  // in Dsp.EditPostKill_InputStr; TRUE when closed with OK. Null: cancelled.
  BOOL (*DspEditPostKillDialog)(void);
};

extern SIMHOOKS SimHooks;
