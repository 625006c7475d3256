// The cursor readout key "f": one line of "Freq.txt" with what the cursor
// shows, kept in order of its raw position by the position-file editor, so
// that pressing "f" again at the same raw position removes the line.
//
// Once the cursor information dialog exists the line holds the frequency, the
// intensity of the active channel, the four cursor-window statistics and the
// position (seven fields); before, the frequency, the cursor window's edges,
// the intensity and the position (five fields).
#include <cmath>

#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/gui/keys.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// A statistic: fixed form strictly between 1 and 100000 in magnitude,
// exponent form otherwise.
void AppendStatistic(TCHAR *line, size_t size, double v) {
  TCHAR piece[60];
  double m = std::fabs(v);
  TStrPrintf(piece, 60, (m > 1.0 && m < 100000.0) ? L"%.8lf " : L"%.6le ", v);
  TStrAppend(line, size, piece);
}

}  // namespace

void Frq2FileSave(void) {
  const size_t size = 400;
  TCHAR line[size], piece[120];
  short v = Win.X_View, a = Win.Act_ChnNo;
  TStrPrintf(line, size, L"%-18.6lf  ", Units2Dsp(ScreenPos2AbsFrq(v, Win.X_Data_Init, Win.X_Cursor), 0.0));
  LONG pos = CurPos2FilePos(v, Win.X_Cursor);
  LONG field;
  if (Win.CursorInfo_Hwnd != nullptr) {
    if (a < 0 || a > 8) {
      ShellMessage(L"Warning", L"CURSOR INFO FILE WRITE\n\nACTIVE CHN MUST BE DEFINED\n\nFRQ/ITN/SD NOT SAVED");
      return;
    }
    TStrPrintf(piece, 120, L"%-12.6lf ", CursorIntensity(a));
    TStrAppend(line, size, piece);
    AppendStatistic(line, size, Win.CW_LoAve[a]);
    AppendStatistic(line, size, Win.CW_LoStdDev[a]);
    AppendStatistic(line, size, Win.CW_HiAve[a]);
    AppendStatistic(line, size, Win.CW_HiStdDev[a]);
    TStrPrintf(piece, 120, L"%-15d", (int)pos);
    TStrAppend(line, size, piece);
    field = 7;
  } else {
    Win.CW_XFrq_Low = ScreenPos2AbsFrq(v, Win.X_Data_Init, Win.X_Cursor - Win.CW_X_Width);
    Win.CW_XFrq_High = ScreenPos2AbsFrq(v, Win.X_Data_Init, Win.X_Cursor + Win.CW_X_Width);
    TStrPrintf(piece, 120, L"%-18.6lf %-18.6lf  ", Units2Dsp(Win.CW_XFrq_Low, 0.0), Units2Dsp(Win.CW_XFrq_High, 0.0));
    TStrAppend(line, size, piece);
    TStrPrintf(piece, 120, L"%-12.6lf ", CursorIntensity(a >= 0 && a <= 8 ? a : 9));
    TStrAppend(line, size, piece);
    TStrPrintf(piece, 120, L"%-8d", (int)pos);
    TStrAppend(line, size, piece);
    field = 5;
  }
  TStrAppend(line, size, L"\n");
  TStrSet(Cnl.C_PosFlnm, L"Freq.txt");
  if (ManMarkerAddDelete(Cnl.C_PosFlnm, line, field))
    ShellStatus(2, L"FRQ/ITN SAVED TO [%ls]", Cnl.C_PosFlnm);
  else
    ShellMessage(L"Warning", L"FAILED TO WRITE FREQUENCY/INTENSITY TO ASCII FILE=[%ls]", Cnl.C_PosFlnm);
}
