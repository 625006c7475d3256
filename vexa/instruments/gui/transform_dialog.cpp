// The transform parameters dialog 1270 of a channel. It moves values between
// its controls and Exp (and the sampling interval in Cnl), runs the
// transform and the phase correction of the numerical library, and opens,
// closes and repaints the channel's three child windows (0 time, 1 frequency,
// 2 data).
//
// A slider runs from -10000 at its top (the upper end of its coefficient's
// range) to 0 at its bottom (the lower end). Each range is centred on its
// coefficient with a half width of its own (x2, /2) until CENTER or a new
// half width centres it again; a value typed outside it widens it.
#include "vexa/instruments/gui/transform_dialog.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/display/views.h"
#include "vexa/numerics/exp_transform.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/instruments_dialogs.h"
#include "vexa/core/text.h"

namespace {

// Each of channels 0-8 has its own row in every table below, and Channel returns -1 for any window
// that is not one of their dialogs.
constexpr int kChannels = 9;
// A slider spans kSlider steps, from position -10000 at the top to 0 at the bottom, and position
// pos stands for Lower + (-pos / 10000) x (Upper - Lower).
constexpr double kSlider = 10000.0;

// Per channel: the half widths of the four slider ranges, whether the ranges
// have been centred, and the slider windows.
double phase_range[kChannels][4] = {
    {360, 360, 360, 360}, {360, 360, 360, 360}, {360, 360, 360, 360}, {360, 360, 360, 360}, {360, 360, 360, 360},
    {360, 360, 360, 360}, {360, 360, 360, 360}, {360, 360, 360, 360}, {360, 360, 360, 360}};
// FALSE makes the next Fill centre the channel's four ranges on the current coefficients, using
// the half widths in phase_range; Fill sets it back to TRUE.
BOOL Range_Stat[kChannels] = {};
// FillRow records these so SliderMoved can read a thumb position; they are null until Fill has run
// for the channel.
HWND Tmp_Hwnd[kChannels][4] = {};
// ExpTransformPrmDialog calls ShowWindow only when this state changes.
BOOL Show_Stat[kChannels] = {};
// Set while ExpTransformPrmDialog runs; a nested call, for example from a message delivered by its
// CreateDialog or SendMessage, returns at once.
BOOL semaphore = FALSE;

// The null check keeps a null window from matching a channel whose dialog has not been created,
// since that channel's stored handle is also null.
short Channel(HWND dlg) {
  for (short c = 0; c < kChannels; c++)
    if (dlg != nullptr && Exp.Trans_TrackBar_Hwnd[c] == dlg) return c;
  return -1;
}

// Runs the dialog's own WM_INITDIALOG handler, Fill, so every control is rewritten from Exp and
// Cnl and the slider ranges are clamped again after a change.
void Refill(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// Repaints child window [c][kind] at once when it is open.
void Repaint(short c, short kind) {
  if (Win.Child_Stat[c][kind]) ShellWindowUpdate(L"EXP_TRANSFORM", Win.Child_Hwnd[c][kind], TRUE);
}

// Writable references to the two ends of coefficient k's slider range: index 0 is the lower end
// and 1 the upper, for k from 0 to 3.
double &Lower(short c, int k) { return Exp.Trans_Phase_Range[c][0][k]; }
double &Upper(short c, int k) { return Exp.Trans_Phase_Range[c][1][k]; }

// The row formats: fixed while both ends lie strictly between 0.01 and 1e6
// in magnitude, exponent notation otherwise.
BOOL RowFixed(short c, int k) {
  double lo = std::fabs(Lower(c, k)), hi = std::fabs(Upper(c, k));
  // For example, a range of -0.005 to 0.5 fails because 0.005 is not above 0.01, so the row is
  // shown in exponent notation.
  return lo > 0.01 && lo < 1e6 && hi > 0.01 && hi < 1e6;
}

void ShowValue(HWND dlg, short c, int k) {
  DlgShowDoubleAs(dlg, IDC_TF_VALUE0 + k, RowFixed(c, k) ? L"%.6lf" : L"%.4le", Exp.Trans_Phase_Prm[c][k]);
  DlgClearModified(dlg, IDC_TF_VALUE0 + k);
}

// Writes both range ends and the value in the row's format, then sets up the slider and places its
// thumb.
void FillRow(HWND dlg, short c, int k) {
  const BOOL fixed = RowFixed(c, k);
  DlgShowDoubleAs(dlg, IDC_TF_UPPER0 + k, fixed ? L"%.5lf" : L"%.3le", Upper(c, k));
  DlgShowDoubleAs(dlg, IDC_TF_LOWER0 + k, fixed ? L"%.5lf" : L"%.3le", Lower(c, k));
  ShowValue(dlg, c, k);
  HWND tb = GetDlgItem(dlg, IDC_TF_SLIDER0 + k);
  Tmp_Hwnd[c][k] = tb;
  // The minimum goes at the top of the vertical slider, so the top stands for the upper end of the
  // range.
  SendMessage(tb, TBM_SETRANGEMIN, FALSE, (LPARAM)-10000);
  SendMessage(tb, TBM_SETRANGEMAX, FALSE, 0);
  SendMessage(tb, TBM_SETPAGESIZE, 0, 100);
  SendMessage(tb, TBM_SETTICFREQ, 5000, 0);
  const double lo = Lower(c, k), hi = Upper(c, k), v = Exp.Trans_Phase_Prm[c][k];
  // For example, lo = -360, hi = 360 and v = 0 give -10000 x 360 / 720 = -5000, the middle. trunc
  // cuts toward zero.
  const double pos = hi == lo ? -kSlider * hi : -kSlider * (v - lo) / (hi - lo);
  SendMessage(tb, TBM_SETPOS, TRUE, (LPARAM)(LONG)std::trunc(pos));
}

// Loads every control from Exp and Cnl. Refill calls it after each change, so it must not change
// state except for the slider ranges.
void Fill(HWND dlg, short c) {
  // The swatch is invalidated so that WM_CTLCOLORSTATIC paints it again with the channel's current
  // colour.
  InvalidateRect(GetDlgItem(dlg, IDC_TF_SWATCH), nullptr, TRUE);
  DlgShowCheck(dlg, IDC_TF_STAT, Exp.Trans_Time_Stat[c]);
  DlgShowCheck(dlg, IDC_TF_FFT, Exp.Trans_Freq_Stat[c]);
  DlgShowCheck(dlg, IDC_TF_REIMPH, Exp.Trans_FFTMChn_Stat[c]);
  DlgShowCheck(dlg, IDC_TF_TUKEY, Exp.Trans_FFTFilter_Stat[c]);
  DlgShowCheck(dlg, IDC_TF_UNWRAP, Exp.Trans_FFTUnwrap_Stat[c]);
  DlgShowCheck(dlg, IDC_TF_RES, Exp.Trans_PhaseRes_Stat[c]);
  DlgShowText(dlg, IDC_TF_TIMEFLNM, Exp.Trans_Time_TFlnm[c]);
  DlgShowDoubleAs(dlg, IDC_TF_TUKEYPRM, L"%lf", Exp.Trans_FFTFilter_Prm[c]);
  // The interval is stored in seconds and shown in microseconds. For example, 2e-9 s shows as
  // 0.002, which is below 1, so exponent notation is used. Rate and delay are shown at 1e-12 and
  // 1e6, the inverses of the factors FieldLeft applies.
  const double intv_us = Cnl.C_Dsp_Horz_Intv[c][0] * 1e6;
  DlgShowDoubleAs(dlg, IDC_TF_HORZINTV, intv_us < 1.0 ? L"%.10le" : L"%.10lf", intv_us);
  DlgShowDoubleAs(dlg, IDC_TF_RATE, L"%.8le", Exp.Trans_Chirp_Rate[c] * 1e-12);
  DlgShowDoubleAs(dlg, IDC_TF_DELAY, L"%.8le", Exp.Trans_Chirp_Delay[c] * 1e6);
  DlgShowLong(dlg, IDC_TF_FRQSZ, (long long)Exp.Trans_FFTZPad_USz[c]);
  DlgShowDoubleAs(dlg, IDC_TF_CYCS, L"%.0lf", Exp.Trans_PhaseWrap_Cycs[c]);
  // With their modified marks cleared, FieldLeft ignores text written here, because it acts only
  // on a change that DlgTakeModified reports.
  for (int id : {IDC_TF_TIMEFLNM, IDC_TF_TUKEYPRM, IDC_TF_HORZINTV, IDC_TF_RATE, IDC_TF_DELAY, IDC_TF_FRQSZ, IDC_TF_CYCS})
    DlgClearModified(dlg, id);
  DlgSpinnerFill(dlg, IDC_TF_ASSOC, Exp.Chn_No_TList, Exp.Trans_Assoc_Set[c]);
  // Centring: a coefficient of 10 with a half width of 360 gets the range -350 to 370.
  if (!Range_Stat[c]) {
    for (int k = 0; k < 4; k++) {
      Lower(c, k) = Exp.Trans_Phase_Prm[c][k] - phase_range[c][k];
      Upper(c, k) = Exp.Trans_Phase_Prm[c][k] + phase_range[c][k];
    }
    Range_Stat[c] = TRUE;
  }
  // A value outside its range moves the nearer end out to it, so the thumb always lies between 0
  // and -10000.
  for (int k = 0; k < 4; k++) {
    const double v = Exp.Trans_Phase_Prm[c][k];
    if (v < Lower(c, k)) Lower(c, k) = v;
    if (v > Upper(c, k)) Upper(c, k) = v;
    FillRow(dlg, c, k);
  }
}

// Applies the phase correction again over the whole frequency record, from point 0 to
// Trans_Freq_USz.
void PhaseShift(short c) { FFTwPhaseShift(c, 0, (LONG)Exp.Trans_Freq_USz[c]); }

// The padding factor of the channel: padded points over half the record.
void PadScalar(short c) {
  // For example, 1024 time points padded to 2048 give 2048 / 512 = 4. A time size of zero leaves
  // the factor unchanged.
  if (Exp.Trans_Time_USz[c] != 0)
    Exp.Trans_FFTZPad_Scalar[c] = (double)Exp.Trans_FFTZPad_USz[c] / ((double)Exp.Trans_Time_USz[c] / 2.0);
}

// The display flags and data type 4 are set before the time window opens. The open result, not the
// check, is stored in both Win and Exp, so Refill shows the check only if the window actually
// opened.
void TimeSwitch(HWND dlg, short c) {
  const BOOL on = DlgReadCheck(dlg, IDC_TF_STAT);
  if (on) {
    Cnl.C_Child_BinDsp_Stat[c][0] = 1;
    Cnl.C_Child_DataUpd_Stat[c][0] = 1;
    Cnl.C_Child_Data_Type[c][0] = 4;
  }
  const BOOL open = ShellChildWindowOpenClose(on, c, 0);
  Win.Child_Stat[c][0] = open;
  Exp.Trans_Time_Stat[c] = open;
  if (on) {
    Repaint(c, 1);
    Repaint(c, 2);
  }
  Refill(dlg);
}

// The size status is posted first. The frequency state then becomes FFTwUpdate's result, so a
// failed transform closes window 1 and clears the check when Refill runs.
void FftSwitch(HWND dlg, short c) {
  PadScalar(c);
  TCHAR text[100];
  TStrPrintf(text, 100, L"TIME SZ=[%ld] FREQ SZ=[%ld]", (long)Exp.Trans_Time_USz[c], (long)Exp.Trans_FFTZPad_USz[c]);
  ShellChildStatusText(c, 0, 2, text);
  Exp.Trans_Freq_Stat[c] = DlgReadCheck(dlg, IDC_TF_FFT);
  if (Exp.Trans_Freq_Stat[c]) Exp.Trans_Freq_Stat[c] = FFTwUpdate(c, 0);
  Win.Child_Stat[c][1] = ShellChildWindowOpenClose(Exp.Trans_Freq_Stat[c], c, 1);
  Repaint(c, 0);
  Repaint(c, 2);
  Refill(dlg);
}

// Window 2 shows the real, imaginary and phase parts, so opening it also opens the frequency
// window 1. Closing it leaves window 1 as it is.
void PartsSwitch(HWND dlg, short c) {
  Exp.Trans_FFTMChn_Stat[c] = DlgReadCheck(dlg, IDC_TF_REIMPH);
  if (Exp.Trans_FFTMChn_Stat[c]) Exp.Trans_Freq_Stat[c] = FFTwUpdate(c, 0);
  Win.Child_Stat[c][2] = ShellChildWindowOpenClose(Exp.Trans_FFTMChn_Stat[c], c, 2);
  if (Win.Child_Stat[c][2]) Win.Child_Stat[c][1] = ShellChildWindowOpenClose(TRUE, c, 1);
  Refill(dlg);
}

void TukeySwitch(HWND dlg, short c) {
  Exp.Trans_FFTFilter_Stat[c] = DlgReadCheck(dlg, IDC_TF_TUKEY);
  // The Tukey window is refused unless the frequency state is on; its flag is cleared and Refill
  // unchecks the box.
  if (Exp.Trans_FFTFilter_Stat[c] && !Exp.Trans_Freq_Stat[c]) {
    Exp.Trans_FFTFilter_Stat[c] = 0;
    ShellMessage(L"Warning", L"SPECTRAL LEAKAGE FILTER USES FFT LIMITS IN TIME DOMAIN\n\nENABLE FFT STAT & MARK TIME "
                             L"LIMITS\n\nABORTING");
  } else {
    Cnl.C_Child_DataUpd_Stat[c][0] = 1;
    for (short k = 0; k < 3; k++) Repaint(c, k);
  }
  Refill(dlg);
}

// Acts only on existing frequency data: turning unwrapping on only shifts the phase, while turning
// it off recomputes the transform. No Refill follows.
void UnwrapSwitch(HWND dlg, short c) {
  Exp.Trans_FFTUnwrap_Stat[c] = DlgReadCheck(dlg, IDC_TF_UNWRAP);
  if (Exp.Trans_Freq_Stat[c] == 1) {
    if (Exp.Trans_FFTUnwrap_Stat[c])
      PhaseShift(c);
    else
      Exp.Trans_Freq_Stat[c] = FFTwUpdate(c, 0);
  }
  Repaint(c, 1);
  Repaint(c, 2);
}

void PhaseFit(short c) {
  LONG span = Win.Child_Mark_LAry[c][1][1] - Win.Child_Mark_LAry[c][1][0];
  // For example, marks at 100 and 600 give a half width of 250, and marks in either order give the
  // same result. Equal marks fall back to 250.
  LONG hw = (span < 0 ? -span : span) / 2;
  if (hw == 0) hw = 250;
  // If the fit fails, nothing is repainted.
  if (!FFTwPhaseZero(TRUE, c, Win.Mark_LAry[0][0], Win.Mark_LAry[0][1], hw)) return;
  Repaint(c, 1);
  Repaint(c, 2);
  DisplayViewBuildStart(TRUE, FALSE);
  ShellWindowUpdate(L"EXP_PHASE_FIT", Win.Parent_Hwnd, TRUE);
}

// A field left with its text changed (the phase values: left at all).
void FieldLeft(HWND dlg, short c, int id) {
  // A value field is read every time it loses the focus, even when its text is unchanged.
  if (id >= IDC_TF_VALUE0 && id < IDC_TF_VALUE0 + 4) {
    DlgTakeModified(dlg, id);
    DlgReadDouble(dlg, id, &Exp.Trans_Phase_Prm[c][id - IDC_TF_VALUE0]);
    PhaseShift(c);
    Repaint(c, 1);
    Repaint(c, 2);
    return;
  }
  // The other fields act only when their text was changed.
  if (!DlgTakeModified(dlg, id)) return;
  double v = 0.0;
  switch (id) {
    case IDC_TF_TIMEFLNM:
      DlgReadWord(dlg, id, Exp.Trans_Time_TFlnm[c], L"TIME FLNM");
      // A new time file makes all three windows' states obsolete, so their flags are cleared and
      // the windows repainted.
      Exp.Trans_FFTMChn_Stat[c] = 0;
      Exp.Trans_Freq_Stat[c] = 0;
      Exp.Trans_Time_Stat[c] = 0;
      for (short k = 0; k < 3; k++) Repaint(c, k);
      Refill(dlg);
      break;
    case IDC_TF_TUKEYPRM:
      DlgReadDouble(dlg, id, &Exp.Trans_FFTFilter_Prm[c]);
      Cnl.C_Child_DataUpd_Stat[c][0] = 1;
      for (short k = 0; k < 3; k++) Repaint(c, k);
      break;
    case IDC_TF_HORZINTV:
    case IDC_TF_RATE:
    case IDC_TF_DELAY:
      if (DlgReadDouble(dlg, id, &v)) {
        // Typed values are in microseconds and per 1e12, the units shown by Fill.
        if (id == IDC_TF_HORZINTV) Cnl.C_Dsp_Horz_Intv[c][0] = v * 1e-6;
        if (id == IDC_TF_RATE) Exp.Trans_Chirp_Rate[c] = v * 1e12;
        if (id == IDC_TF_DELAY) Exp.Trans_Chirp_Delay[c] = v * 1e-6;
      }
      // The phase shift and repaint run even when the text did not read as a number.
      PhaseShift(c);
      Repaint(c, 1);
      Repaint(c, 2);
      break;
    case IDC_TF_FRQSZ: {
      DlgReadULong(dlg, id, &Exp.Trans_FFTZPad_USz[c]);
      // The factor is reset to 1 first and stays 1 when the time size is zero.
      Exp.Trans_FFTZPad_Scalar[c] = 1.0;
      PadScalar(c);
      if (Exp.Trans_Freq_Stat[c] == 1) {
        Exp.Trans_Freq_Stat[c] = FFTwUpdate(c, 0);
        Repaint(c, 1);
        Repaint(c, 2);
      }
      break;
    }
    case IDC_TF_CYCS:
      DlgReadDouble(dlg, id, &Exp.Trans_PhaseWrap_Cycs[c]);
      Repaint(c, 2);
      break;
    default:
      break;
  }
}

void Command(HWND dlg, short c, int id, int code) {
  if (code == EN_KILLFOCUS) {
    FieldLeft(dlg, c, id);
    return;
  }
  // Range buttons come in pairs per coefficient: an even offset doubles the half width and an odd
  // one halves it. For example, offset 5 gives k = 2, halved.
  if (id >= IDC_TF_TIMES2_0 && id <= IDC_TF_HALF0 + 6) {
    const int k = (id - IDC_TF_TIMES2_0) / 2;
    phase_range[c][k] *= (id - IDC_TF_TIMES2_0) % 2 == 0 ? 2.0 : 0.5;
    // The new half width takes effect by centring the range on the next Fill.
    Range_Stat[c] = FALSE;
    Refill(dlg);
    return;
  }
  switch (id) {
    case IDC_TF_STAT:
      TimeSwitch(dlg, c);
      break;
    case IDC_TF_FFT:
      FftSwitch(dlg, c);
      break;
    case IDC_TF_REIMPH:
      PartsSwitch(dlg, c);
      break;
    case IDC_TF_TUKEY:
      TukeySwitch(dlg, c);
      break;
    case IDC_TF_UNWRAP:
      UnwrapSwitch(dlg, c);
      break;
    case IDC_TF_ASSOC:
      // Only a change of selection is taken, not other list notifications.
      if (code != LBN_SELCHANGE) break;
      Exp.Trans_Assoc_Set[c] = (short)SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0);
      PhaseShift(c);
      Repaint(c, 1);
      Repaint(c, 2);
      Refill(dlg);
      break;
    case IDC_TF_PHASEFIT:
      PhaseFit(c);
      break;
    case IDC_TF_RES:
      // The residual check is accepted only when simulated lines exist; otherwise it is stored as
      // 0 and Refill unchecks it.
      Exp.Trans_PhaseRes_Stat[c] = Exp.Trans_SimPhase_ULines[c] != 0 ? DlgReadCheck(dlg, id) : 0;
      Repaint(c, 2);
      Refill(dlg);
      break;
    case IDC_TF_CENTER:
      Range_Stat[c] = FALSE;
      Refill(dlg);
      break;
    case IDCANCEL:
      // Cancel hides the dialog and does not destroy it; the stored state becomes FALSE.
      Exp.Trans_TrackBar_Stat[c] = ExpTransformPrmDialog(c, FALSE, Win.Parent_Hwnd);
      break;
    default:
      break;
  }
}

// A slider moved: its coefficient takes the value at the thumb, shown in
// the value field (which is read back whenever it loses the focus).
void SliderMoved(HWND dlg, short c, int k, int code) {
  // Skips TB_THUMBPOSITION, the end of a drag whose positions TB_THUMBTRACK already applied, and
  // TB_ENDTRACK, the only code above TB_BOTTOM.
  if (code == TB_THUMBPOSITION || code > TB_BOTTOM) return;
  const LONG pos = (LONG)SendMessage(Tmp_Hwnd[c][k], TBM_GETPOS, 0, 0);
  // For example, lo = -360, hi = 360 and pos = -2500 give -360 + 0.25 x 720 = -180.
  Exp.Trans_Phase_Prm[c][k] = Lower(c, k) + (-pos / kSlider) * (Upper(c, k) - Lower(c, k));
  ShowValue(dlg, c, k);
  PhaseShift(c);
  Repaint(c, 1);
  Repaint(c, 2);
}

}  // namespace

INT_PTR ExpTransformPrmProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  const short c = Channel(hwndDlg);
  // Messages sent during CreateDialog, before the handle is stored, are not handled here;
  // ExpTransformPrmDialog therefore sends its own WM_INITDIALOG.
  if (c < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Fill(hwndDlg, c);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      if (GetDlgCtrlID((HWND)lParam) != IDC_TF_SWATCH) return FALSE;
      const short k = Dsp.Color_No[c];
      // Colour numbers 0 to 10 pick a brush; any other number returns null and the default
      // painting is used.
      return (INT_PTR)(k >= 0 && k < 11 ? Dsp.Brush_Colors[k] : nullptr);
    }
    case WM_VSCROLL: {
      const int id = GetDlgCtrlID((HWND)lParam);
      if (id >= IDC_TF_SLIDER0 && id < IDC_TF_SLIDER0 + 4) SliderMoved(hwndDlg, c, id - IDC_TF_SLIDER0, LOWORD(wParam));
      return TRUE;
    }
    case WM_COMMAND:
      Command(hwndDlg, c, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL ExpTransformPrmDialog(short win_set, BOOL show_stat, HWND hwnd) {
  // Channels outside 0-8 are refused before any state is touched.
  if (win_set < 0 || win_set >= kChannels) return FALSE;
  if (semaphore) return show_stat;
  semaphore = TRUE;
  // The destructor clears the semaphore on every return path.
  struct Release {
    ~Release() { semaphore = FALSE; }
  } release;
  // A reference, so a created dialog's handle is stored straight into Exp, where Channel looks for
  // it.
  HWND &dlg = Exp.Trans_TrackBar_Hwnd[win_set];
  if (!show_stat) {
    if (dlg != nullptr && Show_Stat[win_set]) ShowWindow(dlg, SW_HIDE);
    Show_Stat[win_set] = FALSE;
    return FALSE;
  }
  // A dialog destroyed elsewhere is created again.
  if (dlg == nullptr || !IsWindow(dlg)) {
    dlg = CreateDialog(Win.HInstance, MAKEINTRESOURCE(IDD_TRANSFORM), hwnd, ExpTransformPrmProc);
    if (dlg == nullptr) {
      ShellMessage(L"Error", L"FAILED TO CREATE FFT TRANSFORMATION DIALOG");
      Show_Stat[win_set] = FALSE;
      return FALSE;
    }
  }
  // Fills the controls now that the handle is stored, because the WM_INITDIALOG from CreateDialog
  // came before that and was ignored.
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  if (!Show_Stat[win_set]) ShowWindow(dlg, SW_SHOW);
  Show_Stat[win_set] = TRUE;
  return TRUE;
}
