// The fit part of the per-set dialog update of the simulation control panel,
// and the GUI services of the fits.
#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

void ChildStatusText(short win_set, short win_type, int part, const TCHAR *text) {
  if (win_set < 0 || win_set > 9 || win_type < 0 || win_type > 2) return;
  HWND bar = Win.ChildStatusBar_Hwnd[win_set][win_type];
  if (Win.Child_Stat[win_set][win_type] && bar) SendMessage(bar, SB_SETTEXT, (WPARAM)part, (LPARAM)text);
}

}  // namespace

BOOL LsfFitDialogsUpdate(short s) {
  if (s < 0 || s > 8) return FALSE;
  BOOL hidden = FALSE;
  const BOOL shown = Sim.Dsp_Stat[s];
  if (Lsf.VoigtDialog_Stat[s] && shown) {
    VoigtNLLsfAlloc(1, 0, s);
    Lsf.VoigtDialog_Stat[s] = LsfVoigtDialog(s, TRUE, Win.Parent_Hwnd);
  } else {
    LsfVoigtDialog(s, FALSE, Win.Parent_Hwnd);
    hidden = TRUE;
  }
  if (Lsf.Voigt2Dialog_Stat[s] && shown) {
    Lsf.Voigt2Dialog_Stat[s] = LsfVoigt2Dialog(s, TRUE, Win.Parent_Hwnd);
  } else {
    LsfVoigt2Dialog(s, FALSE, Win.Parent_Hwnd);
    hidden = TRUE;
  }
  if (Lsf.RdfDialog_Stat[s] && shown) {
    Lsf.RdfDialog_Stat[s] = LsfRdfDialog(s, TRUE, Win.Parent_Hwnd);
  } else {
    LsfRdfDialog(s, FALSE, Win.Parent_Hwnd);
    hidden = TRUE;
  }
  return hidden;
}

void FitGuiConnect(void) { FitLink.ChildStatusText = ChildStatusText; }
