// Dialog 1203 "SIM AMP/FREQ/PHASE/DAMPING/CHIRP", one per simulation set: the
// sine baseline of the set (two components with a common damping and an
// optional chirp of the first one's period) on six range sliders, the
// component they edit, the offset and relative-phase switches, and a child
// plot window (window set 9, TIME) that shows the baseline.
#include <cmath>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"

namespace {

// Quantities k: 0 amplitude, 1 period, 2 end period, 3 phase, 4 damping,
// 5 chirp time (the order of Sim.Sine_Range).
constexpr int kAmp = 0, kPeriod = 1, kEnd = 2, kPhase = 3, kDamp = 4, kTime = 5, kCount = 6;
// Refresh passes kBounds to SimBoundsInBand to choose between fixed and exponent formats for each
// quantity's bounds and value.
const DLGNUMFMT kBounds = {L"%.5lf", L"%.3le", 0.01, 100.0};

// Range factors: exponents of 2 for amplitude and the periods, half-widths
// for phase, damping and chirp time.
double ranges[kCount][9] = {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
                            {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}};
// Range_Stat[s] FALSE makes the next Refresh call Recentre for set s.
BOOL Range_Stat[9];
// init_stat[s] FALSE makes the next Refresh fill in defaults through FirstUse.
BOOL init_stat[9];
HWND Tmp_Hwnd[9][kCount];

// The dialog's state of set s as the run starts.
void Fresh(short s) {
  for (int k = 0; k < kCount; k++) ranges[k][s] = 1.0;
  Range_Stat[s] = init_stat[s] = FALSE;
}

// Amplitude, period and end period (k up to 2) use multiplicative ranges; phase, damping and chirp
// time use additive ones.
bool Multiplicative(int k) { return k <= kEnd; }

double *Value(short s, int k) {
  // Sine_Set equal to 1 selects the second component and any other value the first. End period,
  // damping and chirp time are shared by both components.
  const short c = Sim.Sine_Set[s] == 1 ? 1 : 0;
  switch (k) {
    case kAmp: return &Sim.Dsp_SineAmp[s][c];
    case kPeriod: return &Sim.Dsp_SinePeriod_Beg[s][c];
    case kEnd: return &Sim.Dsp_SinePeriod_End[s];
    case kPhase: return &Sim.Dsp_SinePhase[s][c];
    case kDamp: return &Sim.Dsp_SineDamp[s];
    default: return &Sim.Dsp_SineChirp_Time[s];
  }
}
double &Lo(short s, int k) { return Sim.Sine_Range[s][0][k]; }
double &Hi(short s, int k) { return Sim.Sine_Range[s][1][k]; }

// Defaults from the data axis: one cycle per 100 points of view 3, damping
// and chirp ranges over the length of the data of channel s.
void FirstUse(short s) {
  init_stat[s] = TRUE;
  const double step = Dsp.Frq_Stp[3], n = (double)Dsp.Fl_Sz[3][s];
  *Value(s, kPeriod) = step != 0.0 ? 1.0 / (step * 100.0) : 1.0;
  Sim.Dsp_SinePeriod_End[s] = Sim.Dsp_SineDamp[s] = Sim.Dsp_SineChirp_Time[s] = 0.0;
  // For example, a step of 0.5 over 1000 points gives a damping upper bound of 5 / 500 = 0.01 with
  // a factor of 0.005, and a chirp-time upper bound of 500 with a factor of 250.
  Hi(s, kDamp) = step * n != 0.0 ? 5.0 / (step * n) : 1.0;
  ranges[kDamp][s] = Hi(s, kDamp) / 2.0;
  Hi(s, kTime) = n * step;
  ranges[kTime][s] = Hi(s, kTime) / 2.0;
}

void Recentre(short s) {
  for (int k = 0; k < kCount; k++) {
    const double v = *Value(s, k), f = ranges[k][s];
    // The end period is skipped here so that it can be set from its own value after the period's
    // range exists.
    if (k == kEnd) continue;
    if (Multiplicative(k))
      SimRangeCentreMul(v, f, &Lo(s, k), &Hi(s, k));
    else
      SimRangeCentreAdd(v, f, &Lo(s, k), &Hi(s, k));
  }
  // The factor is an exponent of 2. A factor of 1 gives Hi = 2e and Lo = e/2. A zero end period
  // takes the period's upper bound as Hi and 0 as Lo.
  const double m = std::pow(2.0, ranges[kEnd][s]), e = *Value(s, kEnd);
  Hi(s, kEnd) = e * m != 0.0 ? e * m : Hi(s, kPeriod);
  Lo(s, kEnd) = e / m;
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_SIM_SWATCH);
  DlgShowCheck(dlg, IDC_SINE_OFS, Sim.Dsp_SineOfs_Stat[s]);
  DlgShowCheck(dlg, IDC_SINE_REL, Sim.Sine_PhaseRel_Stat[s]);
  DlgShowCheck(dlg, IDC_SINE_FFT, Sim.Sine_ChildFFT_Stat);
  DlgSpinnerFill(dlg, IDC_SINE_SET, Sim.Sine_TList, Sim.Sine_Set[s]);
  // Defaults are filled in on the first refresh of a run and whenever the period is 0.
  if (!init_stat[s] || *Value(s, kPeriod) == 0.0) FirstUse(s);
  for (int k = 0; k < kCount; k++)
    if (ranges[k][s] == 0.0) ranges[k][s] = 1.0;
  if (std::fabs(Lo(s, kPhase)) < 1e-15) Lo(s, kPhase) = 0.0;
  if (std::fabs(Hi(s, kPhase)) < 1e-15) Hi(s, kPhase) = 0.0;
  // An empty phase or damping range, with Lo equal to Hi, forces a recentre.
  if (Lo(s, kPhase) == Hi(s, kPhase) || Lo(s, kDamp) == Hi(s, kDamp)) Range_Stat[s] = FALSE;
  if (!Range_Stat[s]) {
    Range_Stat[s] = TRUE;
    Recentre(s);
  }
  // After recentring, the lower bounds of damping and chirp time are clipped at 0.
  for (int k : {kDamp, kTime})
    if (Lo(s, k) < 0.0) Lo(s, k) = 0.0;
  for (int k = 0; k < kCount; k++) {
    SimRangeOrder(&Lo(s, k), &Hi(s, k));
    // Chirp time is the one quantity whose range is not passed to SimRangeWiden.
    if (k != kTime) SimRangeWiden(*Value(s, k), &Lo(s, k), &Hi(s, k));
    const bool fixed = SimBoundsInBand(Lo(s, k), Hi(s, k), kBounds);
    DlgShowDoubleAs(dlg, IDC_SINE_HI + k, fixed ? L"%.5lf" : L"%.3le", Hi(s, k));
    DlgShowDoubleAs(dlg, IDC_SINE_LO + k, fixed ? L"%.5lf" : L"%.3le", Lo(s, k));
    DlgShowDoubleAs(dlg, IDC_SINE_VALUE + k, fixed ? L"%.6lf" : L"%.6le", *Value(s, k));
    // Clearing the modified flags keeps the EN_KILLFOCUS handlers from reading back the values
    // just shown.
    for (int id : {IDC_SINE_HI, IDC_SINE_LO, IDC_SINE_VALUE}) DlgClearModified(dlg, id + k);
    Tmp_Hwnd[s][k] = SimSliderSetUp(dlg, IDC_SINE_TB + k, *Value(s, k), Lo(s, k), Hi(s, k));
  }
}

void RepaintChild(void) {
  if (Win.Child_Hwnd[9][0] != nullptr) ShellWindowUpdate(L"SimFuncSineProc()", Win.Child_Hwnd[9][0], TRUE);
}

void ChildWindow(HWND dlg) {
  // The flag is first set to the requested state, then replaced by what ShellChildWindowOpenClose
  // returns. If an open fails, the flags stay FALSE and no repaint follows.
  const BOOL open = DlgReadCheck(dlg, IDC_SINE_FFT);
  Sim.Sine_ChildFFT_Stat = open;
  BOOL r = ShellChildWindowOpenClose(open, 9, 0);
  Sim.Sine_ChildFFT_Stat = r;
  Win.Child_Stat[9][0] = r;
  if (open && !r) return;
  RepaintChild();
  SimRepaint(L"SimFuncSineProc()");
}

// Choosing the component shown again swaps the two components.
void Component(HWND dlg, short s) {
  const short old = Sim.Sine_Set[s];
  // Any spinner value other than 1 selects component 0.
  Sim.Sine_Set[s] = (short)(DlgSpinnerValue(dlg, IDC_SINE_SET) == 1 ? 1 : 0);
  // Selecting the component already shown swaps amplitude, start period and phase between the two
  // components. The shared quantities are not swapped.
  if (Sim.Sine_Set[s] == old) {
    for (double(*a)[2] : {Sim.Dsp_SineAmp, Sim.Dsp_SinePeriod_Beg, Sim.Dsp_SinePhase}) {
      double t = a[s][0];
      a[s][0] = a[s][1];
      a[s][1] = t;
    }
  }
  SimRefresh(dlg);
  SimRepaint(L"SimFuncSineProc()");
}

void Command(HWND dlg, short s, int id, int code) {
  if (id == IDCANCEL) {
    // Cancel also clears the set's Lsf sine activity flag before hiding the dialog through its
    // creator.
    Lsf.Sine_Active_Stat[s] = FALSE;
    Sim.Sine_TrackBar_Stat[s] = SimFuncSineDialog(s, FALSE, Win.Parent_Hwnd);
    SimRefreshPanel();
  } else if (id >= IDC_SINE_HI && id < IDC_SINE_VALUE && code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    const bool upper = id < IDC_SINE_LO;
    const int k = upper ? id - IDC_SINE_HI : id - IDC_SINE_LO;
    DlgReadDouble(dlg, id, upper ? &Hi(s, k) : &Lo(s, k));
    SimRefresh(dlg);
  } else if (id >= IDC_SINE_VALUE && id < IDC_SINE_VALUE + kCount && code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    // The value is read straight into the Sim field with no rescaling; only a successful edit
    // changes it.
    DlgReadDouble(dlg, id, Value(s, id - IDC_SINE_VALUE));
    Range_Stat[s] = FALSE;
    SimRepaint(L"SimFuncSineProc()");
  } else if (id >= IDC_SINE_X2 && id < IDC_SINE_X2 + 2 * kCount) {
    // The ids come in pairs per quantity: an even offset doubles the factor and an odd one halves
    // it. For example, IDC_SINE_X2 + 9 gives k = 4, so the damping factor is halved.
    double &f = ranges[(id - IDC_SINE_X2) / 2][s];
    f = (id - IDC_SINE_X2) % 2 == 0 ? f * 2.0 : f / 2.0;
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id == IDC_SINE_OFS && code == BN_CLICKED) {
    Sim.Dsp_SineOfs_Stat[s] = DlgReadCheck(dlg, id);
    SimRepaint(L"SimFuncSineProc()");
  } else if (id == IDC_SINE_FFT && code == BN_CLICKED) {
    ChildWindow(dlg);
  } else if (id == IDC_SINE_REL && code == BN_CLICKED) {
    Sim.Sine_PhaseRel_Stat[s] = DlgReadCheck(dlg, id);
    SimRefresh(dlg);
    SimRepaint(L"SimFuncSineProc()");
  } else if (id == IDC_SINE_SET && code == LBN_SELCHANGE) {
    Component(dlg, s);
  } else if (id == IDC_SIM_CENTER && code == BN_CLICKED) {
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  }
}

void SliderMoved(short s, HWND tb) {
  for (int k = 0; k < kCount; k++) {
    if (tb != Tmp_Hwnd[s][k]) continue;
    *Value(s, k) = SimSliderValue(tb, Lo(s, k), Hi(s, k));
    SimRepaint(L"SimFuncSineProc()");
    // The child plot is repainted only while its checkbox flag and its window state are both set.
    if (Sim.Sine_ChildFFT_Stat && Win.Child_Stat[9][0]) RepaintChild();
    return;
  }
}

void VScroll(HWND, short s, WPARAM wParam, HWND control) {
  // A move changes a value only when SimSliderMoves accepts wParam.
  if (SimSliderMoves(wParam)) SliderMoved(s, control);
}

}  // namespace

INT_PTR SimFuncSineProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.Sine_TrackBar_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL SimFuncSineDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  // A single static creator serves every set, with Fresh resetting a set's factors and flags as a
  // run starts.
  static SIMCREATOR creator{IDD_SIM_SINE, SimFuncSineProc, Sim.Sine_TrackBar_Hwnd, Fresh, 0, {}};
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE SIM SINE DIALOG");
}
