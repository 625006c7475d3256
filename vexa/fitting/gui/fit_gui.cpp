// The fit part of the per-set dialog update of the simulation control panel.
#include "platform/window.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

BOOL LsfFitDialogsUpdate(short s) {
  if (s < 0 || s > 8) return FALSE;
  BOOL hidden = FALSE;
  const BOOL shown = Sim.Dsp_Stat[s];
  if (Lsf.VoigtDialog_Stat[s] && shown) {
    // The per-line fit arrays are made before the show, because FitVoigtDialogEntry makes the
    // Voigt dialogs answer nothing without them.
    VoigtNLLsfAlloc(1, 0, s);
    Lsf.VoigtDialog_Stat[s] = LsfVoigtDialog(s, TRUE, Win.Parent_Hwnd);
  } else {
    // The results of the hide calls are discarded, so the wanted flags keep their value and the
    // dialogs come back once the set is displayed again. hidden becomes TRUE even when the dialog
    // was already hidden.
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
