// Mode tables and stick rows of the ringdown cavity.
#include "vexa/fitting/cavity_modes.h"

#include <cmath>
#include <cwchar>

#include "vexa/records/constants.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

// Gives the highest index a mode loop reaches: a negative limit becomes -1, so that loop runs no
// time, and one above CAVITY_MODE_MAX becomes 5 (7 gives 5, -3 gives -1).
LONG ClampMax(LONG v) { return v < 0 ? -1 : v > CAVITY_MODE_MAX ? CAVITY_MODE_MAX : v; }

// Adds one stick at column j of row (carrier upward, sidebands downward) and
// its label at the stick's end.
void Stick(float *row, double col, LONG width, float len, LONG q, LONG m, LONG n, int char_w, int char_h,
           std::vector<CAVITYLABEL> *labels) {
  // The negated range test also drops a NaN column; a column outside 0 .. width-1 gets neither
  // stick nor label.
  if (!(col >= 0.0 && col < (double)width)) return;
  const LONG j = (LONG)col;
  row[j] += len;
  if (labels == nullptr) return;
  CAVITYLABEL lbl;
  lbl.x = (int)j - char_w / 2;
  // row[j] already holds the sticks added earlier at this column, so coinciding modes stack, and
  // the label goes one character height off the end reached so far.
  lbl.y = (int)std::trunc(row[j]) - char_h;
  // Four characters hold the three digits and the terminator; every index is at most 5, so each is
  // one digit.
  TStrPrintf(lbl.text, 4, L"%ld%ld%ld", (long)q, (long)m, (long)n);
  labels->push_back(lbl);
}

}  // namespace

BOOL CavityGouyTerm(double length, double radius, double *term) {
  if (radius == 0.0) return FALSE;
  const double c = 1.0 - length / radius;
  // The negated test also refuses a NaN ratio. For L = 100 and R = 100, c = 0 and the term is
  // acos(0)/pi = 0.5.
  if (!(c >= -1.0 && c <= 1.0)) return FALSE;
  *term = std::acos(c) / PIE;
  return TRUE;
}

double CavityEigenModeCalc(double, LONG q, LONG m, LONG n) {
  double gouy;
  // A zero length would divide by zero in the free spectral range, so NaN is returned instead.
  if (Rdf.Cavity_Length == 0.0 || !CavityGouyTerm(Rdf.Cavity_Length, Rdf.Cavity_MirRadius, &gouy)) return NAN;
  const double fsr = CAVITY_LIGHT_MHZ_CM / (2.0 * Rdf.Cavity_Length);
  // For L = R = 100 cm, fsr = 29979.2458 / 200 = 149.896229 MHz, and TEM(1,0,0) = 149.896229 x 1.5
  // = 224.8443435 MHz.
  return fsr * (q + (m + n + 1) * gouy);
}

BOOL CavityModeLayout(short w, LONG ave_pts, int char_w, int char_h, std::vector<CAVITYLABEL> *labels) {
  if (labels) labels->clear();
  // The defaults are stored in Rdf, so CavityEigenModeCalc and later calls use them too.
  if (Rdf.Cavity_MirRadius == 0.0) Rdf.Cavity_MirRadius = 100.0;
  if (Rdf.Cavity_Length == 0.0) Rdf.Cavity_Length = 100.0;
  for (LONG &mx : Rdf.Cavity_Modes_Max)
    if (mx > CAVITY_MODE_MAX) mx = CAVITY_MODE_MAX;
  const LONG qmax = ClampMax(Rdf.Cavity_Modes_Max[0]), mmax = ClampMax(Rdf.Cavity_Modes_Max[1]),
             nmax = ClampMax(Rdf.Cavity_Modes_Max[2]);
  const double fsr = CAVITY_LIGHT_MHZ_CM / (2.0 * Rdf.Cavity_Length);
  Rdf.Cavity_FSR = fsr;
  const BOOL up = Rdf.Cavity_SideBand_Stat[0], down = Rdf.Cavity_SideBand_Stat[1];
  double gouy = 0.0;
  const BOOL modes = CavityGouyTerm(Rdf.Cavity_Length, Rdf.Cavity_MirRadius, &gouy);
  const double shift = Rdf.Cavity_MW_Frq - Rdf.Cavity_MW_Order * fsr;
  // When the cavity is unstable, `modes` stops the outer loop at once and the tables keep their
  // earlier values.
  for (LONG q = 0; q <= qmax && modes; q++)
    for (LONG m = 0; m <= mmax; m++)
      for (LONG n = 0; n <= nmax; n++) {
        const double nu = fsr * (q + (m + n + 1) * gouy);
        Rdf.Cavity_Carrier[q][m][n] = nu;
        if (up || down) {
          Rdf.Cavity_pMW[q][m][n] = nu + shift;
          Rdf.Cavity_mMW[q][m][n] = nu - shift;
        }
      }

  float *rows[3] = {Win.CM_DrawAry1, Win.CM_DrawAry2, Win.CM_DrawAry3};
  // The tables are already recomputed, so a window index outside 0..9 or a missing buffer skips
  // only the drawing.
  if (w < 0 || w > 9 || rows[0] == nullptr || rows[1] == nullptr || rows[2] == nullptr) return TRUE;
  LONG width = Win.Child_X_Data_Sz[w][0];
  if (width > CAVITY_DRAW_COLUMNS) width = CAVITY_DRAW_COLUMNS;
  if (width < 0) width = 0;
  const float h = (float)Win.Child_Y_Data_Sz[w][0];
  // Resetting each row to the middle line clears the sticks of the previous call.
  for (float *row : rows)
    for (LONG j = 0; j < width; j++) row[j] = h / 2.0f;
  if (!modes || fsr == 0.0 || ave_pts == 0) return TRUE;
  const float len = h / 16.0f;
  const double origin = (double)(Rdf.Cavity_FSR_Ofs / ave_pts) - Win.Child_X_Data_Init[w][0];
  auto col = [&](double nu) { return std::trunc(nu / fsr * Rdf.Cavity_FSR_Pts / ave_pts + origin); };
  for (LONG q = 0; q <= qmax; q++)
    for (LONG m = 0; m <= mmax; m++)
      for (LONG n = 0; n <= nmax; n++) {
        // The carrier sticks get -len and the sideband sticks +len, so they point opposite ways
        // from the middle line.
        Stick(rows[0], col(Rdf.Cavity_Carrier[q][m][n]), width, -len, q, m, n, char_w,
              char_h, labels);
        if (up)
          Stick(rows[1], col(Rdf.Cavity_pMW[q][m][n]), width, len, q, m, n, char_w, char_h,
                labels);
        if (down)
          Stick(rows[2], col(Rdf.Cavity_mMW[q][m][n]), width, len, q, m, n, char_w, char_h,
                labels);
      }
  return TRUE;
}
