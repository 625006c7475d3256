// The per-set modeless dialogs of the simulation sets, one link slot per
// kind: the creator ("...Dialog") of each dialog, whichever subsystem owns
// it. A creator creates the dialog of one set on first use, refreshes it
// (WM_INITDIALOG) and shows it, or hides it, and returns the new shown state,
// which its caller stores in the set's wanted flag. The owners fill their
// rows in vexa/app/connect.cpp; the simulation control panel and
// SimModelessDialogUpdate call every row through SimDialogCall. A row left
// empty is a dialog that is not part of this build: asked to show, it stays
// hidden and the panel's box is unticked with "DIALOG [%d] NOT AVAILABLE IN
// THIS BUILD".
#pragma once

#include "platform/types.h"

typedef BOOL (*SIMSETDIALOGPROC)(short sim_set, BOOL show_stat, HWND hwnd);

struct SIMDIALOGLINKDEF {
  // Assignment dialogs (lines, simulation files and assignments).
  SIMSETDIALOGPROC JkkQNDialog;              // 800 / 801 JKK QN (F/M)
  SIMSETDIALOGPROC JkkCombDiffDialog;        // 744 / 745 combination differences
  SIMSETDIALOGPROC Quad1stQNDialog;          // 8002 quadrupole QN
  SIMSETDIALOGPROC JkkFilterDialog;          // 802 JKK filter
  SIMSETDIALOGPROC ResidualDialog;           // 9001 residuals
  // Rotor trackbars and the barrier.
  SIMSETDIALOGPROC QorABCDervDialog;         // 203 rotational constants
  SIMSETDIALOGPROC QorCoriolisDervDialog;    // 204 Coriolis constants
  SIMSETDIALOGPROC QorCrossTermDervDialog;   // 205 cross terms / dipole
  SIMSETDIALOGPROC QorDDistortionDervDialog; // 206 distortion constants
  SIMSETDIALOGPROC QorTDMDipoleDialog;       // 207 transition moment
  SIMSETDIALOGPROC QorTempDialog;            // 208 temperatures
  SIMSETDIALOGPROC Quad1stOrderDialog;       // 8001 first-order quadrupole trackbar
  SIMSETDIALOGPROC W36DervDialog;            // 4150 V3 barrier
  // Synthesis control (this subsystem).
  SIMSETDIALOGPROC SimScalarOffSetDialog;    // 1201 scalar, offset, slope
  SIMSETDIALOGPROC SimFuncSineDialog;        // 1203 sine baseline
  SIMSETDIALOGPROC SimChebyPrmDialog;        // 1280 Chebyshev, power normalisation, chirp
  SIMSETDIALOGPROC SimLineShapeDialog;       // 1300 line shape
  SIMSETDIALOGPROC SimHitranDialog;          // 1000 HITRAN conditions
  // Fits.
  SIMSETDIALOGPROC LsfVoigtDialog;           // 1401 Voigt fit
  SIMSETDIALOGPROC LsfVoigt2Dialog;          // 1402 Voigt+ fit
  SIMSETDIALOGPROC LsfRdfDialog;             // 1406 ringdown fit
  // Prepares the Voigt fit's per-line arrays of a set (op_no 1) before its
  // dialog shows; empty: nothing to prepare.
  BOOL (*VoigtNLLsfAlloc)(short op_no, short proc_set, short sim_set);
  // Converts HITRAN set cur_set (or the summed HITRAN sets) into a fit
  // simulation with its own questions and save dialog ("VXS" of the panel,
  // answered NO); empty: the conversion is not in this build.
  BOOL (*SimHT2VXSSum)(short cur_set, BOOL prompt_stat, short win_set, short win_type);
};

extern SIMDIALOGLINKDEF SimDialogLink;

// Calls a creator row; an empty row shows nothing and returns FALSE.
BOOL SimDialogCall(SIMSETDIALOGPROC proc, short sim_set, BOOL show_stat, HWND hwnd);

// A creator that calls one row of the table, for link slots of other units
// that name a single dialog: SimDialogRow<&SIMDIALOGLINKDEF::JkkQNDialog>.
template <SIMSETDIALOGPROC SIMDIALOGLINKDEF::*Row>
BOOL SimDialogRow(short sim_set, BOOL show_stat, HWND hwnd) {
  return SimDialogCall(SimDialogLink.*Row, sim_set, show_stat, hwnd);
}
