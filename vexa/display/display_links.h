// What the main plot, its keys and its dialogs and the child plot windows ask
// of subsystems that build on the display or are not part of every build: the
// synthesis of a simulation set, the per-set modeless dialogs, the quadrupole
// assignment, the transform dialog and the transform of a channel, the cavity
// modes, the marker file, and the renumbering of channel file names. Each member is filled by the program's connect.cpp when its
// subsystem is linked. An empty member skips its step (a dialog is taken as
// not shown, a synthesis draws nothing); a command that depends on one alone
// says "... NOT AVAILABLE IN THIS BUILD" instead.
#pragma once

#include "platform/types.h"

// The show function of a per-set modeless dialog: creates it on first use,
// refreshes (WM_INITDIALOG) and shows it, or hides it; returns the new shown
// state, which the caller stores in the set's flag.
typedef BOOL (*DSPSETDIALOGPROC)(short sim_set, BOOL show_stat, HWND hwnd);

struct DISPLAYLINKDEF {
  // Synthesises simulation set sim_set for x_data_sz points of view win_view
  // from raw point init_xdsp into Win.PM_DrawAry, in the units of the set's
  // associated channel, scaled by Sim.Dsp_Scalar and (unsummed sets) offset
  // by Sim.Dsp_Scalar x Sim.Dsp_OffSet; paint_id 2 or 3 also draws the set's
  // decorations on hDc, 0 only computes.
  BOOL (*SimFIPlot)(HDC hDc, short paint_id, short sim_set, short win_view, LONG init_xdsp, LONG x_data_sz,
                    BOOL sine_stat, short win_set, short win_type);
  // Per-set dialogs the main plot refreshes after every screen paint.
  DSPSETDIALOGPROC JkkCombDiffDialog;        // 744/745 combination differences
  DSPSETDIALOGPROC QorABCDervDialog;         // 203
  DSPSETDIALOGPROC QorCoriolisDervDialog;    // 204
  DSPSETDIALOGPROC QorCrossTermDervDialog;   // 205
  DSPSETDIALOGPROC QorDDistortionDervDialog; // 206
  DSPSETDIALOGPROC Quad1stOrderDialog;       // 8001
  DSPSETDIALOGPROC W36DervDialog;            // 4150
  DSPSETDIALOGPROC QorTDMDipoleDialog;       // 207
  DSPSETDIALOGPROC QorTempDialog;            // 208
  DSPSETDIALOGPROC LsfVoigtDialog;           // 1401
  DSPSETDIALOGPROC LsfRdfDialog;             // 1406
  DSPSETDIALOGPROC SimLineShapeDialog;       // 1300
  DSPSETDIALOGPROC SimScalarOffSetDialog;    // 1201
  DSPSETDIALOGPROC SimFuncSineDialog;        // 1203
  DSPSETDIALOGPROC ResidualDialog;           // 9001
  // Re-creates the Voigt fit's per-line arrays of a set (op_no 1).
  BOOL (*VoigtNLLsfAlloc)(short op_no, short proc_set, short sim_set);
  // Adds (asn_stat TRUE) or removes the assignment of quadrupole component
  // quad_ln of line sim_ln of the set in the quadrupole record.
  BOOL (*QuadMakeAsn)(short set, short asn_stat, LONG quad_ln, LONG sim_ln);
  // Derives the centre frequencies of the set's lines from their quadrupole
  // assignments after line sim_mat was assigned.
  BOOL (*QuadAsnCtrFrq)(short set, LONG sim_mat);
  // Shows or hides the time/frequency transform dialog of a channel.
  BOOL (*ExpTransformPrmDialog)(short win_set, BOOL show_stat, HWND hwnd);
  // Copies in_flnm to out_flnm with its first run of digits replaced by
  // sub_flnm; FALSE (after a Warning) when the name has digits and sub_flnm
  // is empty.
  BOOL (*CnvFlnmNumSub)(TCHAR *in_flnm, TCHAR *out_flnm, TCHAR *sub_flnm);
  // Fills Win.CM_DrawAry1 (carrier modes), CM_DrawAry2 and CM_DrawAry3 (the
  // two microwave sidebands) with pixel rows of the cavity child window
  // (window set 9, TIME; ave_pts data points per column) and draws the mode
  // labels on hDc.
  BOOL (*CavityModeCalc)(HDC hDc, LONG ave_pts);
  // Reads the marker position file Cnl.C_PosFlnm into Cnl.Mks_Pos and
  // Cnl.Mks_UPts with the spacing statistics (shown when prompt_stat).
  BOOL (*CsMkOpenRead)(BOOL prompt_stat);
  // Transforms the marked stretch of channel win_set's time record and loads
  // the result as its frequency record; the new Exp.Trans_Freq_Stat.
  BOOL (*FFTwUpdate)(short win_set, short win_type);
};

extern DISPLAYLINKDEF DisplayLink;
