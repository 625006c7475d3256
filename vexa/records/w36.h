// The V3 barrier record: per E-state simulation set the physical parameters of
// a threefold hindered internal rotor (barrier V3, rotational constant F_RR of
// the top, angles between the top axis and a, b, c) that the V3 barrier dialog
// shows and moves, with the choice of the A-state partner set and the frame of
// the E-state constants. The working data of the barrier computation are in
// W36F (w36f.h).
//
// Index conventions: [9] is the simulation set A to I (0 to 8); [2] the state
// (0 ground, 1 excited); [3] the axis a, b, c or the Euler angle phi, theta,
// chi; [5] the internal rotor, of which only rotor 0 is used. V3 and F_RR are
// in cm-1, angles in degrees. Members described as unused are kept for their
// place and keep their defaults.
#pragma once

#include "platform/types.h"

struct W36DEF {
  TCHAR Chn_Lbl_TStr[9][5];        // label of each set's A-state partner; its own label = none
  short Rot_No;                    // unused
  short St_No[9];                  // current state of each set in the dialog
  TCHAR State_TList[3][10];        // state names, ending "EOL"
  TCHAR State_TStr[10];            // state last chosen in any of the dialogs
  short AA_Set[9][3];              // [0]: A-state partner set; the set itself when none ([1], [2] unused)
  BOOL IAF_Stat[9];                // E-state constants in an internal axis frame (cross terms in use)
  BOOL CosLim_Stat[9];             // angle folding of the dialog ("COS")
  short ABC_Order[9][2][3];        // indices of A, B, C in descending order of value
  double DC_Ang[9][2][3];          // Euler angles between the principal and the internal axis frame
  double Fr_RC[5];                 // unused
  double RR_RC[5][3];              // unused
  short Lambda_Fixed[9];           // axis whose angle stays fixed when another angle moves
  double Lambda_Val[9][5][2][3];   // direction cosines of the top axis [set][rotor][state][axis]
  double RR_RCPrm[9][3];           // unused
  double F_RR_Value[9][2];         // rotational constant F_RR of the top, cm-1
  double V3_Value[9][2];           // barrier height V3, cm-1
  double V3_Range[9][2][2];        // trackbar limits of V3: [0] upper, [1] lower
  double Theta_Value[9][2][3];     // angles between the top axis and a, b, c
  double Theta_Range[9][2][2][3];  // trackbar limits of the angles [set][limit: 0 upper, 1 lower][state][axis]
  BOOL TrackBar_Stat[9];           // the set's dialog is wanted on screen
  HWND TrackBar_Hwnd[9];           // the set's dialog, absent until first created
};

extern W36DEF W36;
