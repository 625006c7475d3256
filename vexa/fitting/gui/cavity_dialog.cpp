// The cavity mode structure dialog 10300 and the mode sticks and labels of
// the cavity child plot window [9][0].
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/fitting/cavity_modes.h"
#include "vexa/fitting/gui/fit_dialog_common.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"

namespace {

// Shows and edits the cavity mode parameters kept in Rdf and draws the mode labels into the cavity
// child window. Every edit, checkbox click or trackbar move stores its value in Rdf at once and
// repaints child window [CAVITY_WIN_SET][0]. Refresh writes every field back from Rdf and
// recomputes the free spectral range from the length, while an edited free spectral range sets the
// length instead. CavityModeCalc draws the labels that CavityModeLayout places for the given
// device context's font.
FITDIALOGKIND cavity_kind = {IDD_RDF_CAVITY, ManRdfCavityModeProc, &Rdf.Cavity_Hwnd, 1,
                             L"FAILED TO CREATE RING DOWN CAVITY MODE DIALOG", FALSE, {}};

void RepaintChild(void) {
  const short w = CAVITY_WIN_SET;
  if (Win.Child_Stat[w][0]) ShellWindowUpdate(L"CAVITY", Win.Child_Hwnd[w][0], TRUE);
}

void SetTrackbar(HWND dlg, int id, int lo, int hi, int pos) {
  SendDlgItemMessage(dlg, id, TBM_SETRANGEMIN, FALSE, lo);
  SendDlgItemMessage(dlg, id, TBM_SETRANGEMAX, FALSE, hi);
  SendDlgItemMessage(dlg, id, TBM_SETLINESIZE, 0, 1);
  SendDlgItemMessage(dlg, id, TBM_SETPAGESIZE, 0, 1);
  // A tick every 5000 positions gives seven ticks over the offset bar's -15000..15000.
  SendDlgItemMessage(dlg, id, TBM_SETTICFREQ, 5000, 0);
  SendDlgItemMessage(dlg, id, TBM_SETPOS, TRUE, pos);
}

void Refresh(HWND dlg) {
  DlgShowCheck(dlg, IDC_CM_PLUS, Rdf.Cavity_SideBand_Stat[0]);
  DlgShowCheck(dlg, IDC_CM_MINUS, Rdf.Cavity_SideBand_Stat[1]);
  FitShowLong(dlg, IDC_CM_QMAX, Rdf.Cavity_Modes_Max[0]);
  FitShowLong(dlg, IDC_CM_MMAX, Rdf.Cavity_Modes_Max[1]);
  FitShowLong(dlg, IDC_CM_NMAX, Rdf.Cavity_Modes_Max[2]);
  FitShow(dlg, IDC_CM_LENGTH, L"%.3lf", Rdf.Cavity_Length);
  FitShow(dlg, IDC_CM_RADIUS, L"%.3lf", Rdf.Cavity_MirRadius);
  // FSR = CAVITY_LIGHT_MHZ_CM / (2 * length), so doubling the length halves it; a zero length
  // leaves the stored FSR.
  if (Rdf.Cavity_Length != 0.0) Rdf.Cavity_FSR = CAVITY_LIGHT_MHZ_CM / (2.0 * Rdf.Cavity_Length);
  FitShow(dlg, IDC_CM_FSR, L"%.5lf", Rdf.Cavity_FSR);
  FitShow(dlg, IDC_CM_MWFRQ, L"%.2lf", Rdf.Cavity_MW_Frq);
  FitShowLong(dlg, IDC_CM_ORDER, Rdf.Cavity_MW_Order);
  FitShowLong(dlg, IDC_CM_FSR_PTS, Rdf.Cavity_FSR_Pts);
  FitShowLong(dlg, IDC_CM_FSR_OFS, Rdf.Cavity_FSR_Ofs);
  SetTrackbar(dlg, IDC_CM_OFS_TB, -15000, 15000, Rdf.Cavity_FSR_Ofs);
  SetTrackbar(dlg, IDC_CM_PTS_TB, 0, 3000, Rdf.Cavity_FSR_Pts);
}

void TakeFields(HWND dlg, int origin) {
  DlgReadLong(dlg, IDC_CM_QMAX, &Rdf.Cavity_Modes_Max[0]);
  DlgReadLong(dlg, IDC_CM_MMAX, &Rdf.Cavity_Modes_Max[1]);
  DlgReadLong(dlg, IDC_CM_NMAX, &Rdf.Cavity_Modes_Max[2]);
  DlgReadLong(dlg, IDC_CM_FSR_PTS, &Rdf.Cavity_FSR_Pts);
  DlgReadLong(dlg, IDC_CM_FSR_OFS, &Rdf.Cavity_FSR_Ofs);
  DlgReadDouble(dlg, IDC_CM_LENGTH, &Rdf.Cavity_Length);
  DlgReadDouble(dlg, IDC_CM_RADIUS, &Rdf.Cavity_MirRadius);
  DlgReadDouble(dlg, IDC_CM_FSR, &Rdf.Cavity_FSR);
  DlgReadLong(dlg, IDC_CM_ORDER, &Rdf.Cavity_MW_Order);
  DlgReadDouble(dlg, IDC_CM_MWFRQ, &Rdf.Cavity_MW_Frq);
  // Leaving the FSR field turns the relation round and sets the length from it; an FSR of 0 first
  // becomes 100, which keeps the division defined.
  if (origin == IDC_CM_FSR) {
    if (Rdf.Cavity_FSR == 0.0) Rdf.Cavity_FSR = 100.0;
    Rdf.Cavity_Length = CAVITY_LIGHT_MHZ_CM / (2.0 * Rdf.Cavity_FSR);
  }
  // Refresh then writes the fields back, and its length-derived FSR replaces any FSR typed along
  // with another field.
  RepaintChild();
  Refresh(dlg);
}

void Trackbar(HWND dlg, HWND bar, int code) {
  // End-of-track and thumb-position notifications are skipped; the other codes take the bar's
  // current position.
  if (code == TB_ENDTRACK || code == TB_THUMBPOSITION) return;
  const LONG pos = (LONG)SendMessage(bar, TBM_GETPOS, 0, 0);
  const int id = GetDlgCtrlID(bar);
  if (id == IDC_CM_OFS_TB) {
    Rdf.Cavity_FSR_Ofs = pos;
    FitShowLong(dlg, IDC_CM_FSR_OFS, pos);
  } else if (id == IDC_CM_PTS_TB) {
    Rdf.Cavity_FSR_Pts = pos;
    FitShowLong(dlg, IDC_CM_FSR_PTS, pos);
  } else {
    // Any other bar is ignored without a repaint.
    return;
  }
  RepaintChild();
}

}  // namespace

BOOL ManRdfCavityModeDialog(BOOL show_stat, HWND hwnd) { return FitDialogShow(&cavity_kind, 0, show_stat, hwnd); }

INT_PTR ManRdfCavityModeProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FitDialogSet(&cavity_kind, hwndDlg) < 0) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Refresh(hwndDlg);
      return TRUE;
    case WM_HSCROLL:
      Trackbar(hwndDlg, (HWND)lParam, LOWORD(wParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // The edit fields are read only when one loses focus, so typing alone changes nothing.
      if ((id >= IDC_CM_LENGTH && id <= IDC_CM_FSR_OFS) || (id >= IDC_CM_QMAX && id <= IDC_CM_MWFRQ)) {
        if (code == EN_KILLFOCUS) TakeFields(hwndDlg, id);
        return TRUE;
      }
      if (id == IDC_CM_PLUS || id == IDC_CM_MINUS) {
        if (code != BN_CLICKED) return TRUE;
        BOOL &flag = Rdf.Cavity_SideBand_Stat[id == IDC_CM_PLUS ? 0 : 1];
        // Each click flips the sideband flag; other button notifications are ignored.
        flag = !flag;
        RepaintChild();
        Refresh(hwndDlg);
        return TRUE;
      }
      if (id == IDCANCEL) {
        // Cancel hides the dialog and stores the value ManRdfCavityModeDialog returns in
        // Rdf.Cavity_Sim_Stat.
        Rdf.Cavity_Sim_Stat = ManRdfCavityModeDialog(FALSE, Win.Parent_Hwnd);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

BOOL CavityModeCalc(HDC hDc, LONG ave_pts) {
  TEXTMETRIC tm{};
  GetTextMetrics(hDc, &tm);
  std::vector<CAVITYLABEL> labels;
  CavityModeLayout(CAVITY_WIN_SET, ave_pts, tm.tmAveCharWidth, tm.tmHeight, &labels);
  // Each label draws exactly its first 3 characters at the position the layout gave it.
  for (const CAVITYLABEL &l : labels) TextOut(hDc, l.x, l.y, l.text, 3);
  return TRUE;
}
