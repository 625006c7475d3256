// Dialog 1201 "SIM SCALAR/OFFSET/SLOPE", one per simulation set: the display
// scalar, the vertical offset and the baseline slope of the set on range
// sliders, the intercept frequency of the slope, the associated channel and
// the set's colour. The synthesis adds scalar x offset, so a scalar change
// rescales the offset unless "FIX" is ticked.
#include <cmath>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/records/cnl.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"

namespace {

// Quantities k: 0 scalar, 1 slope, 2 offset (the order of Sim.SOS_Range).
constexpr int kScalar = 0, kSlope = 1, kOffset = 2;
// The slider control of each quantity k. Refresh stores the handle that SimSliderSetUp returns in
// Tmp_Hwnd[s][k], and SliderMoved matches a moved slider against those handles to find its
// quantity.
const int kTbId[3] = {IDC_SOS_SCALAR_TB, IDC_SOS_SLOPE_TB, IDC_SOS_OFFSET_TB};
// Refresh hands kRefresh to SimColumnFormat to choose its format. SliderMoved uses the fixed
// format of kMoving only when SimBoundsInBand accepts the bounds with kMoving, and the exponent
// format otherwise.
const DLGNUMFMT kRefresh = {L"%.6lf", L"%.4le", 0.01, 100.0};
const DLGNUMFMT kMoving = {L"%.5lf", L"%.3le", 0.01, 100.0};

// There are per-set range factors for sets 0..8. Refresh uses the scalar's factor with
// SimRangeCentreMul and the slope's and offset's factors with SimRangeCentreAdd. The X2 and D2
// buttons double or halve them.
double scalar_range[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
double slope_range[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
double ofs_range[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// Range_Stat[s] FALSE makes the next Refresh recentre all three ranges of set s on their current
// values. Value edits, the range-factor buttons, the centre button and a collapsed slope or offset
// range all clear it.
BOOL Range_Stat[9];
// Set once the HITRAN notice has been shown for set s, so the notice appears at most once until
// Fresh clears the flag.
BOOL HT_Warn_Stat[9];
HWND Tmp_Hwnd[9][3];

// The dialog's state of set s as the run starts.
void Fresh(short s) {
  scalar_range[s] = slope_range[s] = ofs_range[s] = 1.0;
  Range_Stat[s] = HT_Warn_Stat[s] = FALSE;
}

// Any k other than kScalar or kSlope yields the offset.
double *Value(short s, int k) {
  return k == kScalar ? &Sim.Dsp_Scalar[s] : k == kSlope ? &Sim.Dsp_Slope[s] : &Sim.Dsp_OffSet[s];
}
double &Lo(short s, int k) { return Sim.SOS_Range[s][0][k]; }
double &Hi(short s, int k) { return Sim.SOS_Range[s][1][k]; }

// A new scalar keeps the drawn offset (scalar x offset) unless it is fixed.
void SetScalar(short s, double v) {
  const double old = Sim.Dsp_Scalar[s];
  Sim.Dsp_Scalar[s] = v;
  // The drawn offset is scalar x offset. With scalar 2 and offset 3 (drawn 6), a new scalar of 4
  // gives an offset of 3 x 2 / 4 = 1.5, so the drawn value stays 6. A new scalar of 0 leaves the
  // offset untouched, which avoids the division.
  if (!Sim.Dsp_FixOffSet_Stat[s] && v != 0.0) Sim.Dsp_OffSet[s] *= old / v;
}

void SetValue(short s, int k, double v) {
  // Only the scalar goes through SetScalar, so both an edit and a slider move rescale the offset.
  if (k == kScalar)
    SetScalar(s, v);
  else
    *Value(s, k) = v;
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_SIM_SWATCH);
  DlgShowText(dlg, IDC_SIM_SETLBL, Sim.Chn_Lbl_TList[s]);
  DlgSpinnerFill(dlg, IDC_SIM_CHN, &Win.Chn_Lbl_TList[0][0], 5, 10, Sim.Dsp_Assoc_Chn[s]);
  DlgShowCheck(dlg, IDC_SOS_FIX, Sim.Dsp_FixOffSet_Stat[s] == 1);
  // A zero scalar becomes 1 before the multiplicative range is built around it.
  if (Sim.Dsp_Scalar[s] == 0.0) Sim.Dsp_Scalar[s] = 1.0;
  for (int k : {kSlope, kOffset}) {
    // Bounds below 1e-15 in size snap to 0. An empty slope or offset range, with Lo equal to Hi,
    // forces a recentre. The scalar's range is not checked here.
    if (std::fabs(Lo(s, k)) < 1e-15) Lo(s, k) = 0.0;
    if (std::fabs(Hi(s, k)) < 1e-15) Hi(s, k) = 0.0;
    if (Lo(s, k) == Hi(s, k)) Range_Stat[s] = FALSE;
  }
  if (!Range_Stat[s]) {
    Range_Stat[s] = TRUE;
    SimRangeCentreMul(Sim.Dsp_Scalar[s], scalar_range[s], &Lo(s, kScalar), &Hi(s, kScalar));
    SimRangeCentreAdd(Sim.Dsp_Slope[s], slope_range[s], &Lo(s, kSlope), &Hi(s, kSlope));
    SimRangeCentreAdd(Sim.Dsp_OffSet[s], ofs_range[s], &Lo(s, kOffset), &Hi(s, kOffset));
  }
  for (int k = 0; k < 3; k++) {
    // Each range is ordered and passed with its value to SimRangeWiden before it is shown and
    // handed to its slider.
    SimRangeOrder(&Lo(s, k), &Hi(s, k));
    SimRangeWiden(*Value(s, k), &Lo(s, k), &Hi(s, k));
    const TCHAR *fmt = SimColumnFormat(*Value(s, k), kRefresh);
    DlgShowDoubleAs(dlg, IDC_SOS_SCALAR + k, fmt, *Value(s, k));
    DlgShowDoubleAs(dlg, IDC_SOS_SCALAR_HI + k, fmt, Hi(s, k));
    DlgShowDoubleAs(dlg, IDC_SOS_SCALAR_LO + k, fmt, Lo(s, k));
    // Clearing the modified flags after these writes keeps the EN_KILLFOCUS handlers, which act
    // only when DlgTakeModified reports an edit, from reading back what Refresh just showed.
    for (int id : {IDC_SOS_SCALAR, IDC_SOS_SCALAR_HI, IDC_SOS_SCALAR_LO}) DlgClearModified(dlg, id + k);
  }
  DlgShowDoubleAs(dlg, IDC_SIM_INTERCEPT, L"%.9le", Sim.Dsp_Intercept[s]);
  DlgClearModified(dlg, IDC_SIM_INTERCEPT);
  for (int k = 0; k < 3; k++) Tmp_Hwnd[s][k] = SimSliderSetUp(dlg, kTbId[k], *Value(s, k), Lo(s, k), Hi(s, k));
  // This applies to HITRAN sets only, and only until HT_Warn_Stat is set.
  if (Sim.HT_Global_Stat[s] == 1 && !HT_Warn_Stat[s]) {
    HT_Warn_Stat[s] = TRUE;
    ShellMessage(L"Info", L"HITRAN SIMULATION\n\nSCALAR MUST BE UNITY SCALAR TO READ OFF ABSORBANCE VALUES\n\nBEST TO "
                          L"SCALE USING EXP CHN & EXP SCALAR TRACKBAR");
  }
}

void Command(HWND dlg, short s, int id, int code) {
  // Cancel hides the dialog through its creator and keeps the returned shown state as the set's
  // wanted flag.
  if (id == IDCANCEL) {
    Sim.SOS_TrackBar_Stat[s] = SimScalarOffSetDialog(s, FALSE, Win.Parent_Hwnd);
    SimRefreshPanel();
  } else if (id >= IDC_SOS_SCALAR_HI && id <= IDC_SOS_SCALAR_LO + 2 && code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    // The HI ids of the three quantities run up to IDC_SOS_OFFSET_HI, followed by the LO ids, so k
    // is the offset from the first id of that group. A typed bound does not clear Range_Stat, so
    // the refresh keeps it.
    int k = id <= IDC_SOS_OFFSET_HI ? id - IDC_SOS_SCALAR_HI : id - IDC_SOS_SCALAR_LO;
    DlgReadDouble(dlg, id, id <= IDC_SOS_OFFSET_HI ? &Hi(s, k) : &Lo(s, k));
    SimRefresh(dlg);
  } else if (id >= IDC_SOS_SCALAR && id <= IDC_SOS_OFFSET && code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    const int k = id - IDC_SOS_SCALAR;
    double v = *Value(s, k);
    // A value that does not parse is left unchanged, but the ranges are still recentred.
    if (DlgReadDouble(dlg, id, &v)) SetValue(s, k, v);
    Range_Stat[s] = FALSE;
    SimRepaint(L"SimScalarOffSetProc()");
  } else if (id >= IDC_SOS_SCALAR_X2 && id <= IDC_SOS_OFFSET_D2) {
    // The ids come in pairs per quantity: an even offset doubles the factor and an odd one halves
    // it. For example, IDC_SOS_SCALAR_X2 + 3 gives k = 1, so the slope's factor is halved.
    const int k = (id - IDC_SOS_SCALAR_X2) / 2;
    double *f = k == kScalar ? &scalar_range[s] : k == kSlope ? &slope_range[s] : &ofs_range[s];
    *f = (id - IDC_SOS_SCALAR_X2) % 2 == 0 ? *f * 2.0 : *f / 2.0;
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id == IDC_SOS_FIX && code == BN_CLICKED) {
    // The FIX flag is only stored here; it takes effect at the next scalar change in SetScalar.
    Sim.Dsp_FixOffSet_Stat[s] = DlgReadCheck(dlg, IDC_SOS_FIX);
  } else if (id == IDC_SIM_CENTER && code == BN_CLICKED) {
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id == IDC_SIM_INTERCEPT && code == EN_KILLFOCUS) {
    if (DlgTakeModified(dlg, id) && DlgReadDouble(dlg, id, &Sim.Dsp_Intercept[s])) SimRepaint(L"SimScalarOffSetProc()");
  } else if (id == IDC_SIM_CHN && code == LBN_SELCHANGE) {
    Sim.Dsp_Assoc_Chn[s] = (short)DlgSpinnerValue(dlg, IDC_SIM_CHN);
    SimRefreshPanel();
    SimRefresh(dlg);
  }
}

void SliderMoved(HWND dlg, short s, HWND tb) {
  for (int k = 0; k < 3; k++) {
    // A slider whose handle matches none of the set's handles is ignored.
    if (tb != Tmp_Hwnd[s][k]) continue;
    SetValue(s, k, SimSliderValue(tb, Lo(s, k), Hi(s, k)));
    const TCHAR *fmt = SimBoundsInBand(Lo(s, k), Hi(s, k), kMoving) ? kMoving.fixed : kMoving.expo;
    DlgShowDoubleAs(dlg, IDC_SOS_SCALAR + k, fmt, *Value(s, k));
    DlgClearModified(dlg, IDC_SOS_SCALAR + k);
    SimRepaint(L"SimScalarOffSetProc()");
    // Child window 9,0 is repainted only while its ASCII or binary display is on.
    if (Cnl.C_Child_AsciiDsp_Stat[9][0] || Cnl.C_Child_BinDsp_Stat[9][0])
      ShellWindowUpdate(L"SimScalarOffSetProc()", Win.Child_Hwnd[9][0], TRUE);
    return;
  }
}

void VScroll(HWND dlg, short s, WPARAM wParam, HWND control) {
  // The colour scroller steps the set's colour, and SimColorUpdate then repaints the colour bars
  // when SimColorStep reports a step.
  if (GetDlgCtrlID(control) == IDC_SIM_RGB) {
    if (SimColorStep(s, LOWORD(wParam))) SimColorUpdate(s, 0);
  } else if (SimSliderMoves(wParam)) {
    SliderMoved(dlg, s, control);
  }
}

}  // namespace

INT_PTR SimScalarOffSetProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // This table is built once, on the first message, and gives SimSetDialogProc this dialog's
  // handle array and handlers.
  static const SIMSETDLGDEF def{Sim.SOS_TrackBar_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL SimScalarOffSetDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  // A single static creator serves every set, with Fresh as its per-set reset.
  static SIMCREATOR creator{IDD_SIM_SCALAR_OFFSET, SimScalarOffSetProc, Sim.SOS_TrackBar_Hwnd, Fresh, 0, {}};
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE SIM SCALE/OFFSET DIALOG");
}
