// The readout line of a plot position.
#include "vexa/display/readout.h"

#include <cmath>

#include "vexa/core/text.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Index of the raw view, whose Fl_Sz entry is the raw file's point count.
#define VIEW_RAW 3

void DisplayReadoutText(TCHAR *text, size_t size, LONG x, LONG y, const TCHAR *value_fixed) {
  short a = Win.Act_ChnNo;
  TCHAR piece[120];
  double f = Units2Dsp(ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, x), -Win.RelFrq_Anchor);
  // g is the frequency at the raw file's last point. When its magnitude is below 10, X is printed
  // in exponent form.
  double g = Units2Dsp(ScreenPos2AbsFrq(VIEW_RAW, Win.X_Data_Init, (LONG)Dsp.Fl_Sz[VIEW_RAW][a]), -Win.RelFrq_Anchor);
  short unit = Dsp.Dsp_Units >= 0 && Dsp.Dsp_Units < 4 ? Dsp.Dsp_Units : 0;
  TStrPrintf(text, size, std::fabs(g) < 10.0 ? L"[%d] X(%ls) %-15.4le " : L"[%d] X(%ls) %-15.4lf ", (int)a,
             Dsp.Abs_Units_TListL[unit], f);
  if (Dsp.Mult[a] != 0.0) {
    // Rows per value unit, negated because rows grow downward, and ten times smaller for channels
    // whose Dig_Stat is off.
    double my = -(double)Win.Y_Data_Sz * Dsp.Mult[a];
    if (!Dsp.Dig_Stat[a]) my /= 10.0;
    // This inverts y = Y_Scr_Bot + my × (v + OffSet).
    double v = (y - (Win.Y_Scr_Bot + my * Dsp.OffSet[a])) / my;
    double av = std::fabs(v);
    TStrPrintf(piece, 120, (av < 1.0 || av > 1000000.0) ? L" Y %-10.4lg" : value_fixed, v);
    TStrAppend(text, size, piece);
  }
  // The file position is given relative to the anchor.
  TStrPrintf(piece, 120, L" Pt %6ld", (long)CurPos2FilePos(Win.X_View, x) - (long)Win.RelPos_Anchor);
  TStrAppend(text, size, piece);
  if (Win.RelFrq_Stat == 1) TStrAppend(text, size, L"(REL)");
}
