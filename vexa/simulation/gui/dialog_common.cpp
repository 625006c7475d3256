// Shared pieces of the simulation dialogs.
#include "vexa/simulation/gui/dialog_common.h"

#include <climits>
#include <cmath>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/simulation_ids.h"

// A null dlg returns -1 at once, so null entries in hwnds never match. Otherwise the first set
// whose window equals dlg wins.
short SimDialogSet(HWND dlg, const HWND *hwnds) {
  if (dlg == nullptr) return -1;
  for (short s = 0; s < SIM_SETS; s++)
    if (hwnds[s] == dlg) return s;
  return -1;
}

INT_PTR SimSwatchBrush(short s) {
  short c = Sim.Color_No[s];
  // An index outside 0..10 returns FALSE, so the static keeps default colouring.
  if (c < 0 || c > 10) return FALSE;
  return (INT_PTR)Sim.Brush_Colors[c];
}

void SimSwatchRefresh(HWND dlg, int id) { SetDlgItemText(dlg, id, L""); }

BOOL SimColorStep(short s, int code) {
  const short bkg = Win.BKGFillBrush_Color_No;
  short c = Sim.Color_No[s];
  if (code == SB_LINEDOWN) {
    // The limits still return TRUE, so callers repaint as for a real step.
    if (c >= 10) return TRUE;
    // Skips the background's index. For example, c 4 with background 5 steps down to 6; c 9 with
    // background 10 would give 11, so the index stays 9.
    short n = c + 1 == bkg ? c + 2 : c + 1;
    if (n <= 10) Sim.Color_No[s] = n;
    return TRUE;
  }
  if (code == SB_LINEUP) {
    if (c <= 0) return TRUE;
    short n = c - 1 == bkg ? c - 2 : c - 1;
    if (n >= 0) Sim.Color_No[s] = n;
    return TRUE;
  }
  return FALSE;
}

void SimRepaint(const TCHAR *tag) { ShellWindowUpdate(tag, Win.Parent_Hwnd, TRUE); }

void SimRefresh(HWND hwnd) {
  if (hwnd != nullptr) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
}

void SimRefreshPanel(void) {
  if (Sim.Control_Stat == 1) SimRefresh(Sim.Control_Hwnd);
}

namespace {

struct CREATORCALL {
  SIMCREATOR *c;
  short s;
  BOOL show;
  HWND hwnd;
  const TCHAR *err;
  BOOL result;
};

// One guard per creator, shared by all its sets. A nested call only clears it and returns,
// reporting the requested state. A window is created once and fresh runs only then. Every show
// re-sends WM_INITDIALOG, and ShowWindow runs only for a hidden window.
void CreatorBody(void *arg) {
  CREATORCALL *a = static_cast<CREATORCALL *>(arg);
  SIMCREATOR *c = a->c;
  const short s = a->s;
  a->result = a->show;
  if (c->semaphore) {
    c->semaphore = 0;
    return;
  }
  c->semaphore = 1;
  HWND &w = c->hwnd[s];
  if (a->show) {
    if (w == nullptr) {
      w = CreateDialogParam(Win.HInstance, MAKEINTRESOURCE(c->templ), a->hwnd, c->proc, 0);
      if (w == nullptr) {
        c->shown[s] = FALSE;
        ShellMessage(L"Error", L"%ls", a->err);
        c->semaphore = 0;
        a->result = FALSE;
        return;
      }
      if (c->fresh != nullptr) c->fresh(s);
    }
    SendMessage(w, WM_INITDIALOG, 0, 0);
    if (!c->shown[s]) ShowWindow(w, SW_SHOW);
    c->shown[s] = TRUE;
  } else {
    if (c->shown[s] && w != nullptr) ShowWindow(w, SW_HIDE);
    c->shown[s] = FALSE;
  }
  c->semaphore = 0;
}

}  // namespace

BOOL SimCreatorRun(SIMCREATOR *c, short s, BOOL show_stat, HWND hwnd, const TCHAR *err) {
  // A set outside 0..SIM_SETS-1 returns FALSE without touching the GUI.
  if (s < 0 || s >= SIM_SETS) return FALSE;
  CREATORCALL a{c, s, show_stat, hwnd, err, FALSE};
  PlatformRunOnGuiThread(CreatorBody, &a);
  return a.result;
}

INT_PTR SimSetDialogProc(const SIMSETDLGDEF &d, HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  const short s = SimDialogSet(dlg, d.hwnds);
  if (s < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      d.refresh(dlg, s);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return GetDlgCtrlID((HWND)lParam) == IDC_SIM_SWATCH ? SimSwatchBrush(s) : FALSE;
    case WM_COMMAND:
      d.command(dlg, s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_VSCROLL:
      d.vscroll(dlg, s, wParam, (HWND)lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

void SimRangeCentreMul(double v, double f, double *lo, double *hi) {
  // f counts powers of two: v 8 and f 1 give 4..16. A negative v gives lo above hi, which
  // SimRangeOrder swaps.
  const double m = std::pow(2.0, f);
  *lo = v / m;
  *hi = v * m;
}

// v 5 and f 2 give 3..7.
void SimRangeCentreAdd(double v, double f, double *lo, double *hi) {
  *lo = v - f;
  *hi = v + f;
}

void SimRangeOrder(double *lo, double *hi) {
  if (*hi < *lo) {
    double t = *hi;
    *hi = *lo;
    *lo = t;
  }
}

void SimRangeWiden(double v, double *lo, double *hi) {
  if (v < *lo) *lo = v;
  if (v > *hi) *hi = v;
}

HWND SimSliderSetUp(HWND dlg, int id, double v, double lo, double hi) {
  HWND tb = GetDlgItem(dlg, id);
  SendMessage(tb, TBM_SETRANGEMIN, FALSE, (LPARAM)-10000);
  SendMessage(tb, TBM_SETRANGEMAX, FALSE, 0);
  SendMessage(tb, TBM_SETPAGESIZE, 0, 100);
  SendMessage(tb, TBM_SETTICFREQ, 5000, 0);
  // lo maps to 0 (bottom) and hi to -10000 (top). With lo 0, hi 10 and v 2.5 this gives -2500.
  double p = hi == lo ? hi * -10000.0 : ((v - lo) * -10000.0) / (hi - lo);
  if (!(p > (double)INT_MIN)) p = (double)INT_MIN;  // the control clamps into its range anyway
  if (p > (double)INT_MAX) p = (double)INT_MAX;
  SendMessage(tb, TBM_SETPOS, TRUE, (LPARAM)(LONG)std::trunc(p));
  return tb;
}

BOOL SimSliderMoves(WPARAM wParam) {
  int code = LOWORD(wParam);
  // Takes line and page steps (0..3) and thumb track through bottom (5..7); thumb position and end
  // scroll are excluded.
  return (code >= SB_LINEUP && code <= SB_PAGEDOWN) || (code >= SB_THUMBTRACK && code <= SB_BOTTOM);
}

double SimSliderValue(HWND tb, double lo, double hi) {
  LONG p = (LONG)SendMessage(tb, TBM_GETPOS, 0, 0);
  // Inverts SimSliderSetUp: position -2500 with lo 0 and hi 10 gives 2.5.
  return lo + (-(double)p / 10000.0) * (hi - lo);
}

const TCHAR *SimColumnFormat(double by, const DLGNUMFMT &fmt) {
  const double a = std::fabs(by);
  // Fixed only when |by| lies strictly between the band's bounds.
  return a > fmt.lo && a < fmt.hi ? fmt.fixed : fmt.expo;
}

BOOL SimBoundsInBand(double lo, double hi, const DLGNUMFMT &fmt) {
  const double a = std::fabs(lo), b = std::fabs(hi);
  return a > fmt.lo && a < fmt.hi && b > fmt.lo && b < fmt.hi;
}
