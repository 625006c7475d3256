// Dialog 1280 "CHEBYSHEV & POWER NORM PRMS", one per simulation set: the
// Chebyshev baseline (coefficients per section, sections, and its definition,
// which this system does not offer), the power normalisation of the line
// intensities (switch, power channel's file, factor), the intercept, and the
// chirp rate and delay on range sliders. Every refresh makes the dialog's set
// the active one.
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"

namespace {

// Quantities k: 0 chirp rate, 1 chirp delay (the order of Sim.Chirp_Range).
const DLGNUMFMT kBand = {L"%.5lf", L"%.3le", 0.01, 1000000.0};

// Span factor per quantity k and set s, handed to SimRangeCentreAdd when the slider range is
// centred on the value; the x2 and /2 buttons double or halve it.
double ranges[2][9] = {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}};
// FALSE while set s's slider range still has to be centred on its current value at the next
// Refresh.
BOOL Range_Stat[9];
// Slider handles per set and quantity, kept so SliderMoved can tell which slider sent a scroll.
HWND Tmp_Hwnd[9][2];

// The dialog's state of set s as the run starts.
void Fresh(short s) {
  // A factor of 1 and an uncentred range mean the first Refresh of a run centres each slider range
  // on its value.
  ranges[0][s] = ranges[1][s] = 1.0;
  Range_Stat[s] = FALSE;
}

// Maps quantity k to its per-set field: 0 gives the chirp rate, any other k gives the chirp delay.
double *Value(short s, int k) { return k == 0 ? &Sim.Dsp_ChirpRate[s] : &Sim.Dsp_ChirpDelay[s]; }
double &Lo(short s, int k) { return Sim.Chirp_Range[s][0][k]; }
double &Hi(short s, int k) { return Sim.Chirp_Range[s][1][k]; }

void Refresh(HWND dlg, short s) {
  // Any refresh of this dialog makes its set the active one.
  Sim.Act_ChnNo = s;
  SimSwatchRefresh(dlg, IDC_SIM_SWATCH);
  DlgSpinnerFill(dlg, IDC_SIM_CHN, &Win.Chn_Lbl_TList[0][0], 5, 10, Sim.Cheby_Chn[s]);
  DlgShowCheck(dlg, IDC_CHB_DEF, Sim.Cheby_DefStat[s] == 1);
  // Order and sections are raised to at least 1 before they are shown, so the stored values change
  // too.
  if (Sim.Cheby_Order[s] < 1) Sim.Cheby_Order[s] = 1;
  if (Sim.Cheby_Sections[s] < 1) Sim.Cheby_Sections[s] = 1;
  DlgShowLong(dlg, IDC_CHB_ORDER, Sim.Cheby_Order[s]);
  DlgShowLong(dlg, IDC_CHB_SECTIONS, Sim.Cheby_Sections[s]);
  DlgShowCheck(dlg, IDC_CHB_NRM_STAT, Sim.PowNrm_Stat[s] == 1);
  DlgShowText(dlg, IDC_CHB_NRM_FLNM, Sim.PowNrm_TFlnm);
  DlgShowDoubleAs(dlg, IDC_CHB_NRM_MULT, L"%lf", Sim.PowNrm_Mult);
  DlgShowDoubleAs(dlg, IDC_SIM_INTERCEPT, L"%lf", Sim.Dsp_Intercept[s]);
  // Centring happens once per reset of Range_Stat, so bounds the user typed survive later
  // refreshes until a recentre is requested.
  if (!Range_Stat[s]) {
    Range_Stat[s] = TRUE;
    for (int k = 0; k < 2; k++) SimRangeCentreAdd(*Value(s, k), ranges[k][s], &Lo(s, k), &Hi(s, k));
  }
  for (int k = 0; k < 2; k++) {
    SimRangeWiden(*Value(s, k), &Lo(s, k), &Hi(s, k));
    // Bounds inside kBand are shown in fixed point, others in exponent form; the value gets one
    // more digit than the bounds.
    const bool fixed = SimBoundsInBand(Lo(s, k), Hi(s, k), kBand);
    DlgShowDoubleAs(dlg, IDC_CHB_HI + k, fixed ? L"%.5lf" : L"%.3le", Hi(s, k));
    DlgShowDoubleAs(dlg, IDC_CHB_LO + k, fixed ? L"%.5lf" : L"%.3le", Lo(s, k));
    DlgShowDoubleAs(dlg, IDC_CHB_VALUE + k, fixed ? L"%.6lf" : L"%.4le", *Value(s, k));
    // The handle is stored for SliderMoved to match against.
    Tmp_Hwnd[s][k] = SimSliderSetUp(dlg, IDC_CHB_TB + k, *Value(s, k), Lo(s, k), Hi(s, k));
  }
  // Clearing the modified flags means only edits made after this refresh are read back on loss of
  // focus.
  for (int id : {IDC_CHB_ORDER, IDC_CHB_SECTIONS, IDC_CHB_NRM_FLNM, IDC_CHB_NRM_MULT, IDC_SIM_INTERCEPT, IDC_CHB_HI,
                 IDC_CHB_HI + 1, IDC_CHB_LO, IDC_CHB_LO + 1, IDC_CHB_VALUE, IDC_CHB_VALUE + 1})
    DlgClearModified(dlg, id);
}

// The Chebyshev coefficients cannot be defined: the box only clears them.
void Definition(short s) {
  ShellMessage(L"Warning", L"OPTION NOT YET FUNCTIONAL - SORRY");
  // Frees as many coefficient rows as Cheby_Sections currently holds.
  DFree2Dim(&Sim.Cheby_Coef[s], Sim.Cheby_Sections[s]);
  Sim.Cheby_DefStat[s] = FALSE;
  ShellStatus(3, L"CHEBYSHEV FUNCTION UNDEFINED");
  SimRepaint(L"SimChebyPrmProc()");
}

// The first word of the file-name field as the power channel's file name.
void PowerFileName(HWND dlg) {
  DlgReadWord(dlg, IDC_CHB_NRM_FLNM, Sim.PowNrm_TFlnm, L"SimChebyPrmProc()/NRM FLNM");
  SimRepaint(L"SimChebyPrmProc()");
}

void Command(HWND dlg, short s, int id, int code) {
  const bool kill = code == EN_KILLFOCUS;
  // Cancel runs the creator again with show FALSE, and its result becomes the set's track-bar
  // state.
  if (id == IDCANCEL) {
    Sim.Cheby_TrackBar_Stat[s] = SimChebyPrmDialog(s, FALSE, Win.Parent_Hwnd);
  } else if (id == IDC_CHB_DEF && code == BN_CLICKED) {
    Definition(s);
  } else if (id == IDC_CHB_ORDER && kill) {
    if (DlgTakeModified(dlg, id)) DlgReadLong(dlg, id, &Sim.Cheby_Order[s]);
  } else if (id == IDC_CHB_SECTIONS && kill) {
    if (DlgTakeModified(dlg, id)) DlgReadLong(dlg, id, &Sim.Cheby_Sections[s]);
  } else if (id >= IDC_CHB_X2 && id < IDC_CHB_X2 + 4) {
    // Four buttons, two per quantity: the even offset doubles, the odd one halves. For example,
    // IDC_CHB_X2+3 gives k = 3/2 = 1 (chirp delay), and 3%2 = 1 halves its factor.
    double &f = ranges[(id - IDC_CHB_X2) / 2][s];
    f = (id - IDC_CHB_X2) % 2 == 0 ? f * 2.0 : f / 2.0;
    // Forces a recentre with the new factor in the refresh that follows.
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id >= IDC_CHB_HI && id < IDC_CHB_VALUE && kill) {
    if (!DlgTakeModified(dlg, id)) return;
    // The upper-bound ids come before the lower-bound ids, which come before the value ids, so one
    // comparison splits them.
    const bool upper = id < IDC_CHB_LO;
    const int k = upper ? id - IDC_CHB_HI : id - IDC_CHB_LO;
    DlgReadDouble(dlg, id, upper ? &Hi(s, k) : &Lo(s, k));
    SimRefresh(dlg);
  } else if (id >= IDC_CHB_VALUE && id < IDC_CHB_VALUE + 2 && kill) {
    if (!DlgTakeModified(dlg, id)) return;
    DlgReadDouble(dlg, id, Value(s, id - IDC_CHB_VALUE));
    // A typed value leaves the range uncentred; it is centred on the value only at the next
    // Refresh, because only a repaint follows here.
    Range_Stat[s] = FALSE;
    SimRepaint(L"SimChebyPrmProc()");
  } else if (id == IDC_CHB_NRM_STAT && code == BN_CLICKED) {
    // The switch is kept per set, while the file name and factor are single fields shared by all
    // sets.
    Sim.PowNrm_Stat[s] = DlgReadCheck(dlg, id);
    SimRepaint(L"SimChebyPrmProc()");
  } else if (id == IDC_CHB_NRM_FLNM && kill) {
    if (DlgTakeModified(dlg, id)) PowerFileName(dlg);
  } else if (id == IDC_CHB_NRM_MULT && kill) {
    // Repaints only when the field was edited and its text was read as a number.
    if (DlgTakeModified(dlg, id) && DlgReadDouble(dlg, id, &Sim.PowNrm_Mult)) SimRepaint(L"SimChebyPrmProc()");
  } else if (id == IDC_SIM_INTERCEPT && kill) {
    if (DlgTakeModified(dlg, id) && DlgReadDouble(dlg, id, &Sim.Dsp_Intercept[s])) SimRepaint(L"SimChebyPrmProc()");
  } else if (id == IDC_SIM_CENTER && code == BN_CLICKED) {
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  }
}

void SliderMoved(short s, HWND tb) {
  for (int k = 0; k < 2; k++) {
    if (tb != Tmp_Hwnd[s][k]) continue;
    *Value(s, k) = SimSliderValue(tb, Lo(s, k), Hi(s, k));
    SimRepaint(L"SimChebyPrmProc()");
    return;
  }
}

void VScroll(HWND, short s, WPARAM wParam, HWND control) {
  if (SimSliderMoves(wParam)) SliderMoved(s, control);
}

}  // namespace

INT_PTR SimChebyPrmProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Built once; binds this set dialog's Refresh, Command and VScroll to the shared set-dialog
  // procedure.
  static const SIMSETDLGDEF def{Sim.Cheby_TrackBar_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL SimChebyPrmDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  // Fresh is handed to the creator as the per-set reset for a run.
  static SIMCREATOR creator{IDD_SIM_CHEBY, SimChebyPrmProc, Sim.Cheby_TrackBar_Hwnd, Fresh, 0, {}};
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE SIM CHEBYSHEV DIALOG");
}
