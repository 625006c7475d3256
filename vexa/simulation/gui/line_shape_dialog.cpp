// Dialog 1300 "SIM LINESHAPE", one per simulation set: the Gaussian and
// Lorentzian full widths at half maximum on range sliders, for the whole set
// or, with individual widths, for the selected line; normalised profiles on
// or off; the selected line's integrated area or peak height. Widths are
// magnitudes: every value read goes through the absolute value.
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/core/text.h"

namespace {

// Columns k: 0 Gaussian, 1 Lorentzian.
double Width_FWHM[2][9];  // the working widths shown and edited
// Per column and set: the factor SimRangeCentreMul centres the range with. It starts at 0.1, Fresh
// puts it back, and the D2 and X2 buttons halve and double it.
double ranges[2][9] = {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}};
// Range_Stat FALSE makes the next Refresh recentre on the working widths. Tmp_Hwnd keeps the
// slider handles that SliderMoved matches.
BOOL Range_Stat[9];
HWND Tmp_Hwnd[9][2];

// The dialog's state of set s as the run starts.
void Fresh(short s) {
  // Working widths start at zero, so a set with individual widths and no usable line shows 0 until
  // a line is selected.
  for (int k = 0; k < 2; k++) {
    Width_FWHM[k][s] = 0.0;
    ranges[k][s] = 0.1;
  }
  Range_Stat[s] = FALSE;
}

// Two elements in the record, [0] low and [1] high; the bound edits write them directly.
double *Range(short s, int k) { return k == 0 ? Sim.LS_Gau_Range[s] : Sim.LS_Lor_Range[s]; }
double *SetWidth(short s, int k) { return k == 0 ? &Sim.LS_Gau_FWHM[s] : &Sim.LS_Lor_FWHM[s]; }
// Per-line width arrays indexed by line number. They may be null, which Selected checks before any
// indexing.
float *LineWidths(short s, int k) { return k == 0 ? Sim.FI_Gau_FWHM[s] : Sim.FI_Lor_FWHM[s]; }

// The selected line when its widths exist, else -1.
LONG Selected(short s) {
  // Both width arrays must exist and the selection must lie in 0..FI_Lines-1.
  const LONG sel = Sim.FI_QN_Sel[s];
  if (sel < 0 || sel >= Sim.FI_Lines[s] || Sim.FI_Gau_FWHM[s] == nullptr || Sim.FI_Lor_FWHM[s] == nullptr) return -1;
  return sel;
}

// The widths belong to the selected line.
bool LineMode(short s) {
  // Line mode needs individual widths on and a usable selected line. While VXS editing is on, list
  // selection 0 also keeps the set widths.
  return Sim.FI_LS_IdvWidth_Stat[s] && (!Sim.VXS_Edit_Stat[s] || Sim.FI_QN_List_Sel[s] != 0) && Selected(s) >= 0;
}
// False only with individual widths on and an empty list; then the width and area fields show
// blank.
bool Shown(short s) { return !Sim.FI_LS_IdvWidth_Stat[s] || Sim.FI_QN_List_Tot[s] != 0; }

// Widths of 0.001 or more get six places; smaller ones take exponent form, so 0.0005 shows as
// 5.00e-04.
const TCHAR *Format(double w) { return w >= 0.001 ? L"%.6lf" : L"%.2le"; }

// Stores working width k: into the selected line in line mode, else into the
// set's width.
void Store(short s, int k) {
  // Line widths are stored as float magnitudes in the selected line's slot. The set width takes
  // the working width, which the callers have already made non-negative.
  if (LineMode(s))
    LineWidths(s, k)[Selected(s)] = (float)std::fabs(Width_FWHM[k][s]);
  else
    *SetWidth(s, k) = Width_FWHM[k][s];
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_SIM_SWATCH);
  DlgShowCheck(dlg, IDC_LS_NORM, Sim.LS_Nrm_Stat[s]);
  DlgShowCheck(dlg, IDC_LS_AREAPEAK, Sim.FI_AreaPeak_Stat[s]);
  for (int k = 0; k < 2; k++) {
    // With individual widths on but no line mode, the working widths keep their last values.
    if (LineMode(s))
      Width_FWHM[k][s] = std::fabs((double)LineWidths(s, k)[Selected(s)]);
    else if (!Sim.FI_LS_IdvWidth_Stat[s])
      Width_FWHM[k][s] = std::fabs(*SetWidth(s, k));
  }
  // Recentres once per reset and skips zero widths, whose multiplicative range would be empty.
  if (!Range_Stat[s]) {
    Range_Stat[s] = TRUE;
    for (int k = 0; k < 2; k++)
      if (Width_FWHM[k][s] != 0.0) SimRangeCentreMul(Width_FWHM[k][s], ranges[k][s], &Range(s, k)[0], &Range(s, k)[1]);
  }
  const bool shown = Shown(s);
  for (int k = 0; k < 2; k++) {
    double *r = Range(s, k);
    const double w = Width_FWHM[k][s];
    SimRangeWiden(w, &r[0], &r[1]);
    // Keeps the slider's span non-empty: if both bounds end up at, say, 0, the high one becomes 1.
    if (r[0] == r[1]) r[1] = r[0] + 1.0;
    // Assumes the bound ids pair up as IDC_LS_LO+2k and IDC_LS_LO+2k+1, which is the layout
    // Command's offset arithmetic decodes.
    DlgShowDoubleAs(dlg, IDC_LS_LO + 2 * k, Format(w), r[0]);
    DlgShowDoubleAs(dlg, IDC_LS_HI + 2 * k, Format(w), r[1]);
    if (shown)
      DlgShowDoubleAs(dlg, IDC_LS_WIDTH + k, Format(w), w);
    else
      DlgShowText(dlg, IDC_LS_WIDTH + k, L"");
    for (int id : {IDC_LS_LO + 2 * k, IDC_LS_HI + 2 * k, IDC_LS_WIDTH + k}) DlgClearModified(dlg, id);
    Tmp_Hwnd[s][k] = SimSliderSetUp(dlg, IDC_LS_TB + k, w, r[0], r[1]);
  }
  const LONG sel = Sim.FI_QN_Sel[s];
  // Row 0 of FI_AreaPeak_FAry is shown when integrated area is chosen and row 1 otherwise, for the
  // line FI_QN_Sel picks.
  if (shown && Sim.FI_AreaPeak_FAry[s] != nullptr && sel >= 0 && sel < Sim.FI_Lines[s])
    DlgShowDoubleAs(dlg, IDC_LS_AREAPEAK_VAL, L"%.4e", Sim.FI_AreaPeak_FAry[s][Sim.FI_AreaPeak_Stat[s] ? 0 : 1][sel]);
  else
    DlgShowText(dlg, IDC_LS_AREAPEAK_VAL, L"");
  DlgClearModified(dlg, IDC_LS_AREAPEAK_VAL);
}

void Command(HWND dlg, short s, int id, int code) {
  const bool kill = code == EN_KILLFOCUS;
  if (id == IDCANCEL) {
    Sim.LS_TrackBar_Stat[s] = SimLineShapeDialog(s, FALSE, Win.Parent_Hwnd);
    SimRefreshPanel();
  } else if ((id == IDC_LS_WIDTH || id == IDC_LS_WIDTH + 1) && kill) {
    if (!DlgTakeModified(dlg, id)) return;
    const int k = id - IDC_LS_WIDTH;
    double w = Width_FWHM[k][s];
    if (Shown(s) && DlgReadDouble(dlg, id, &w)) {
      Width_FWHM[k][s] = std::fabs(w);
      Store(s, k);
    }
    SimRepaint(L"CB2_83P");
  } else if (id >= IDC_LS_LO && id <= IDC_LS_HI + 2 && kill) {
    if (!DlgTakeModified(dlg, id)) return;
    const int k = (id - IDC_LS_LO) / 2;
    double *bound = &Range(s, k)[(id - IDC_LS_LO) % 2];
    if (DlgReadDouble(dlg, id, bound)) *bound = std::fabs(*bound);
    SimRefresh(dlg);
  } else if (id >= IDC_LS_D2 && id <= IDC_LS_X2 + 2) {
    double &e = ranges[(id - IDC_LS_D2) / 2][s];
    e = (id - IDC_LS_D2) % 2 == 0 ? e / 2.0 : e * 2.0;
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id == IDC_SIM_CENTER && code == BN_CLICKED) {
    Range_Stat[s] = FALSE;
    SimRefresh(dlg);
  } else if (id == IDC_LS_NORM && code == BN_CLICKED) {
    Sim.LS_Nrm_Stat[s] = DlgReadCheck(dlg, id);
    // While the set uses HITRAN, normalisation is forced back on whatever the click did.
    if (Sim.HT_Global_Stat[s]) {
      Sim.LS_Nrm_Stat[s] = TRUE;
      ShellMessage(L"Warning", L"HITRAN LINESHAPE ALWAYS NORMALIZED");
    }
    SimRefresh(dlg);
    SimRepaint(L"CB2_83P");
  } else if (id == IDC_LS_AREAPEAK && code == BN_CLICKED) {
    // Chooses the row Refresh shows for the selected line.
    Sim.FI_AreaPeak_Stat[s] = DlgReadCheck(dlg, id);
    ShellStatus(2, Sim.FI_AreaPeak_Stat[s] ? L"INTEGRATED AREA DISPLAYED" : L"PEAK HEIGHT DISPLAYED");
    SimRefresh(dlg);
    SimRepaint(L"CB2_83P");
  }
}

// The value is shown with six places, and its modified flag is cleared so losing focus does not
// read it back as typed.
void SliderMoved(HWND dlg, short s, HWND tb) {
  for (int k = 0; k < 2; k++) {
    if (tb != Tmp_Hwnd[s][k]) continue;
    Width_FWHM[k][s] = std::fabs(SimSliderValue(tb, Range(s, k)[0], Range(s, k)[1]));
    DlgShowDoubleAs(dlg, IDC_LS_WIDTH + k, L"%.6lf", Width_FWHM[k][s]);
    DlgClearModified(dlg, IDC_LS_WIDTH + k);
  }
  // Both columns are stored even though only one slider moved. In individual mode without a line,
  // the slider changes only the working width.
  if (LineMode(s) || !Sim.FI_LS_IdvWidth_Stat[s]) {
    Store(s, 0);
    Store(s, 1);
  }
  SimRepaint(L"CB2_84P");
}

void VScroll(HWND dlg, short s, WPARAM wParam, HWND control) {
  if (SimSliderMoves(wParam)) SliderMoved(dlg, s, control);
}

}  // namespace

INT_PTR SimLineShapeProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.LS_TrackBar_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL SimLineShapeDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_SIM_LINESHAPE, SimLineShapeProc, Sim.LS_TrackBar_Hwnd, Fresh, 0, {}};
  // An out-of-range set returns FALSE before any index into the Sim labels.
  if (sim_set < 0 || sim_set >= SIM_SETS) return FALSE;
  TCHAR err[300];
  TStrPrintf(err, 300, L"[%ls] SIM [%ls]\n\nFAILED TO CREATE SIM LINESHAPE DIALOG", Sim.Chn_Lbl_TList[sim_set],
           Sim.Dsp_TFlnm[sim_set]);
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, err);
}
