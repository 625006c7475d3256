// Per-set modeless dialogs of the rotor (see set_dialog.h).
#include "vexa/rotor/gui/set_dialog.h"

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"

BOOL RotorSetDialogShow(ROTORSETDLGDEF &kind, short set, BOOL show_stat, HWND hwnd) {
  // Sets outside 0..8 are ignored. So is any call made while another call for this kind is still
  // running, for example one reached through a message sent during creation. Both return show_stat
  // and change nothing.
  if (set < 0 || set > 8 || kind.semaphore) return show_stat;
  kind.semaphore = TRUE;
  if (show_stat == TRUE) {
    HWND &h = kind.handles[set];
    // Each set's dialog is created once and then kept. handles points at the record's own array,
    // so the stored handle is what RotorSetOfDialog later matches against.
    if (h == nullptr) h = CreateDialog(Win.HInstance, MAKEINTRESOURCE(kind.template_id), hwnd, kind.proc);
    if (h == nullptr) {
      kind.Show_Stat[set] = FALSE;
      ShellMessage(L"Error", L"%ls", kind.fail_text);
      kind.semaphore = FALSE;
      return FALSE;
    }
    // The refresh runs on every show, including the first one, because the procs ignore the
    // WM_INITDIALOG that CreateDialog sends before the handle is stored.
    SendMessage(h, WM_INITDIALOG, 0, 0);
    // ShowWindow is called only on a hidden-to-shown change. A show of an already visible dialog
    // just refreshes it.
    if (!kind.Show_Stat[set]) ShowWindow(h, SW_SHOW);
    kind.Show_Stat[set] = TRUE;
  } else if (show_stat == FALSE) {
    if (kind.Show_Stat[set] && kind.handles[set]) ShowWindow(kind.handles[set], SW_HIDE);
    kind.Show_Stat[set] = FALSE;
  }
  kind.semaphore = FALSE;
  return show_stat;
}

short RotorSetOfDialog(HWND dlg, const HWND *handles) {
  for (short s = 0; s < 9; s++)
    if (dlg != nullptr && handles[s] == dlg) return s;
  return -1;
}

INT_PTR RotorColourBar(short set, LPARAM lParam) {
  // Only the static with id 60 is painted. Every other static gets FALSE, which leaves it to
  // default colouring.
  if (GetDlgCtrlID((HWND)lParam) != 60) return FALSE;
  short c = Sim.Color_No[set];
  // A colour number outside 0..10 returns a null brush instead of indexing past the table.
  return (INT_PTR)(c >= 0 && c < 11 ? Sim.Brush_Colors[c] : nullptr);
}

void RotorSetDialogClose(ROTORSETDLGDEF &kind, short set, BOOL *open_flag) {
  open_flag[set] = RotorSetDialogShow(kind, set, FALSE, Win.Parent_Hwnd);
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd) SendMessage(Sim.Control_Hwnd, WM_INITDIALOG, 0, 0);
}

void RotorSliderSetup(HWND dlg, int id, int lo, int hi, int page, int tic, int pos) {
  HWND tb = GetDlgItem(dlg, id);
  SendMessage(tb, TBM_SETRANGEMIN, FALSE, lo);
  SendMessage(tb, TBM_SETRANGEMAX, TRUE, hi);
  SendMessage(tb, TBM_SETPAGESIZE, 0, page);
  SendMessage(tb, TBM_SETTICFREQ, tic, 0);
  SendMessage(tb, TBM_SETPOS, TRUE, pos);
}

BOOL RotorSliderMoving(WPARAM wParam) {
  int code = LOWORD(wParam);
  // TB_LINEUP through TB_PAGEDOWN, TB_THUMBTRACK, TB_TOP and TB_BOTTOM pass. TB_THUMBPOSITION and
  // TB_ENDTRACK, which arrive after a move, do not.
  return code != TB_THUMBPOSITION && code < TB_ENDTRACK;
}

int RotorSliderIndex(const HWND *row, int n, HWND tb) {
  for (int i = 0; i < n; i++)
    if (tb != nullptr && row[i] == tb) return i;
  return -1;
}

BOOL RotorStepEdit(HWND dlg, int id, double *step, double initial) {
  if (!DlgTakeModified(dlg, id)) return FALSE;
  DlgReadDouble(dlg, id, step);
  // A step of exactly 0 would freeze the slider, so the initial step is restored and written back
  // into the edit.
  if (*step == 0.0) {
    *step = initial;
    DlgShowDoubleAs(dlg, id, L"%.1le", *step);
    DlgClearModified(dlg, id);
  }
  return TRUE;
}

void RotorRepaint(const TCHAR *tag) { ShellWindowUpdate(tag, Win.Parent_Hwnd, TRUE); }
