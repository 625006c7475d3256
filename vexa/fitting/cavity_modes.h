// The mode structure of the ringdown cavity, two identical spherical mirrors
// of radius R (cm) at the distance L (cm): the frequencies of the modes
// TEM(q, m, n) and of their microwave sidebands, and the stick rows and labels
// that show them in the cavity child plot window.
//
//   FSR = c / 2L,  nu(q, m, n) = FSR [q + (m + n + 1) arccos(1 - L/R) / pi],
//   upper sideband nu + f - N FSR, lower sideband nu - f + N FSR,
// with c = 29979.2458 MHz cm, f = Rdf.Cavity_MW_Frq and N = Rdf.Cavity_MW_Order.
#pragma once

#include <vector>

#include "platform/types.h"

#define CAVITY_LIGHT_MHZ_CM 29979.2458
// Highest q, m and n of the mode tables.
#define CAVITY_MODE_MAX 5
// Columns of the drawing buffers Win.CM_DrawAry1 .. 3.
#define CAVITY_DRAW_COLUMNS 20000

// Carrier frequency in MHz of TEM(q, m, n) from Rdf.Cavity_Length and
// Rdf.Cavity_MirRadius (fsr is not used); NaN when the cavity has no modes.
double CavityEigenModeCalc(double fsr, LONG q_ct, LONG m_ct, LONG n_ct);

// The Gouy term arccos(1 - L/R) / pi of the mirror pair; FALSE when L and R
// define no stable cavity (1 - L/R outside -1 .. 1, as for L > 2R).
BOOL CavityGouyTerm(double length, double radius, double *term);

// One label of the drawing: three digits "qmn" at (x, y) pixels.
struct CAVITYLABEL {
  int x, y;
  TCHAR text[4];
};

// The window set of the cavity child plot window: its time window [9][0]
// shows the mode structure.
#define CAVITY_WIN_SET 9

// Recomputes the mode tables and fills the three stick rows of child window
// [win_set][0] (Win.CM_DrawAry1 carrier, 2 upper and 3 lower sidebands, one
// value per column, pixel rows of a drawing area Win.Child_Y_Data_Sz high;
// every row starts on the middle line and a stick reaches H/16 up or down),
// with ave_pts data points per column. A zero length or radius becomes 100
// cm and a mode limit above 5 becomes 5 (both stored); Rdf.Cavity_FSR
// follows the length. labels receives the label of every stick drawn, placed
// with the font's average character width char_w and height char_h. Columns
// beyond the drawing buffers are left out. Always TRUE.
BOOL CavityModeLayout(short win_set, LONG ave_pts, int char_w, int char_h, std::vector<CAVITYLABEL> *labels);
