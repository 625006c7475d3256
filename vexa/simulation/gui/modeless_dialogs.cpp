// Keeping the per-set dialogs of a set in line with their wanted flags and
// the set's display switch, refusing those whose data the set lacks or that
// this build does not have; and the colour bars of a set's open dialogs.
#include <cwchar>

#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/w36.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/set_dialogs.h"

namespace {

// One pass of SimModelessDialogUpdate over the dialogs of set s.
struct PASS {
  short s;
  // 0 or 1 when the set is one of the two columns on the control panel.
  int column;  // column of the panel showing the set, -1 when none
  BOOL shown;  // the set is displayed
  // Collected by the entries of Update; UpdateOnGui repaints once at the end when asked.
  BOOL repaint;
};

// The panel box id is box plus the column. Box 0 means the dialog has no box, and column -1 means
// the set is not on the panel.
void Untick(const PASS &p, int box) {
  if (p.column >= 0 && box != 0) DlgShowCheck(Sim.Control_Hwnd, box + p.column, FALSE);
}

// A dialog of this build, or the refusal of one that is not in it.
BOOL Available(PASS &p, SIMSETDIALOGPROC slot, BOOL *flag, int no, int box) {
  // A null slot means the dialog is not linked in. Its wanted flag is cleared so later passes do
  // not retry it, its box is unticked and the dialog number is reported.
  if (slot != nullptr) return TRUE;
  *flag = FALSE;
  Untick(p, box);
  ShellStatus(3, L"DIALOG [%d] NOT AVAILABLE IN THIS BUILD", no);
  return FALSE;
}

void Show(PASS &p, SIMSETDIALOGPROC slot, BOOL *flag, int no, int box) {
  // The dialog's returned shown state becomes its flag, so a dialog that fails to appear ends up
  // unwanted.
  if (Available(p, slot, flag, no, box)) *flag = slot(p.s, TRUE, Win.Parent_Hwnd);
}

void Hide(PASS &p, SIMSETDIALOGPROC slot, BOOL repaint) {
  // The flag is left alone, so a dialog hidden because its set is off comes back when the set is
  // shown again.
  SimDialogCall(slot, p.s, FALSE, Win.Parent_Hwnd);
  if (repaint) p.repaint = TRUE;
}

// Hides the dialog, clears its flag, unticks its box and says why.
void Refuse(PASS &p, SIMSETDIALOGPROC slot, BOOL *flag, int box, const TCHAR *caption, const TCHAR *why) {
  *flag = SimDialogCall(slot, p.s, FALSE, Win.Parent_Hwnd);
  // Unticks only when the set is on the panel and the dialog has a box.
  Untick(p, box);
  ShellMessage(caption, L"[%ls] SIM [%ls]\n\n%ls", Sim.Chn_Lbl_TList[p.s], Sim.Dsp_TFlnm[p.s], why);
}

// Shared by the four rotor-constant trackbars, the V3 barrier and the quadrupole trackbar.
const TCHAR *const kNoDerivatives = L"DERIVATIVES NOT FOUND\n\nRERUN qor TO USE TRACKBARS\n\nOPTION DISABLED";

void PlotSearch(void) {
  // Does nothing when no key handler is linked.
  if (ShellLink.CaseKeyChar != nullptr) ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)L'j', 0);
}

// The quadrupole components become the selection of the assignment keys.
void QuadSelection(short s) {
  // Switches the selection to quadrupole components and clears both the assignment and
  // combination-difference selections.
  Quad.QN_Sel_Stat[s] = TRUE;
  Sim.FI_QN_Sel_Stat[s] = FALSE;
  Sim.FI_CD_Sel_Stat[s] = FALSE;
}

// A dialog that needs the set's derivatives.
void DerivativeDialog(PASS &p, SIMSETDIALOGPROC slot, BOOL *flag, int no, int box, const TCHAR *caption) {
  // Shows only when the flag is exactly 1 and the set is displayed. Otherwise the dialog is hidden
  // without asking for a repaint.
  if (*flag != 1 || !p.shown) {
    Hide(p, slot, FALSE);
  } else if (Sim.Dvs_Stat[p.s]) {
    Show(p, slot, flag, no, box);
  } else {
    Refuse(p, slot, flag, box, caption, kNoDerivatives);
  }
}

// Dialogs shown whenever wanted; hiding one repaints.
void PlainDialog(PASS &p, SIMSETDIALOGPROC slot, BOOL *flag, int no, int box) {
  // Same rule as DerivativeDialog without the derivative check, and its hiding always asks for a
  // repaint.
  if (*flag == 1 && p.shown)
    Show(p, slot, flag, no, box);
  else
    Hide(p, slot, TRUE);
}

// Walks the set's dialogs in a fixed order. Each entry either shows its dialog, hides it or
// refuses it, and p.repaint collects whether the end of the pass should repaint.
void Update(PASS &p) {
  const short s = p.s;
  const SIMDIALOGLINKDEF &L = SimDialogLink;
  const bool on = p.shown;
  // 1 JKK QN: a line search, after which the paint shows the dialog.
  if (Sim.Jkk_QN_Stat[s] == 1 && on) {
    // Only availability is checked here; no call to the dialog is made.
    if (Available(p, L.JkkQNDialog, &Sim.Jkk_QN_Stat[s], 800, IDC_SC_JKK)) {
      PlotSearch();
      ShellStatus(2, L"JKK ASN FILENAME=[%ls]", Sim.Asn_TFlnm[s]);
      p.repaint = TRUE;
    }
  } else {
    Hide(p, L.JkkQNDialog, FALSE);
  }
  // 2 combination differences.
  PlainDialog(p, L.JkkCombDiffDialog, &Sim.CD_Stat[s], 744, 0);
  // 3 quadrupole QN.
  if (Sim.QC1st_QN_Stat[s] == 1 && on) {
    if (!Sim.Dvs_Stat[s]) {
      // Without derivatives the quadrupole calculation is switched off as well as the dialog.
      Sim.Quad_Global_Stat[s] = 0;
      Refuse(p, L.Quad1stQNDialog, &Sim.QC1st_QN_Stat[s], IDC_SC_QUADQN, L"Warning",
             L"DERIVATIVES NOT FOUND\n\nRERUN qor TO CALC 1ST-ORDER QUADRUPOLE SPECTRUM\n\nOPTION DISABLED");
    } else if (Available(p, L.Quad1stQNDialog, &Sim.QC1st_QN_Stat[s], 8002, IDC_SC_QUADQN)) {
      QuadSelection(s);
      // The assignment flag and box are turned on too. The assignment entry has already run in
      // this pass, so its dialog follows from the repaint.
      Sim.Jkk_QN_Stat[s] = TRUE;
      if (p.column >= 0) DlgShowCheck(Sim.Control_Hwnd, IDC_SC_JKK + p.column, TRUE);
      Sim.Quad_Global_Stat[s] = 1;
      PlotSearch();
      ShellStatus(3, L"QUAD ASN FILENAME=[%ls]", Quad.Asn_TFlnm[s]);
      p.repaint = TRUE;
    }
  } else {
    Hide(p, L.Quad1stQNDialog, TRUE);
  }
  // 4 filter.
  PlainDialog(p, L.JkkFilterDialog, &Sim.JKK_Filter_Stat[s], 802, IDC_SC_FILTER);
  // 5 - 8 trackbars of the rotor constants.
  DerivativeDialog(p, L.QorABCDervDialog, &Sim.ABC_TrackBar_Stat[s], 203, IDC_SC_ABC, L"Warning");
  DerivativeDialog(p, L.QorCoriolisDervDialog, &Sim.Cor_TrackBar_Stat[s], 204, IDC_SC_COR, L"Info");
  DerivativeDialog(p, L.QorCrossTermDervDialog, &Sim.Cross_TrackBar_Stat[s], 205, IDC_SC_CROSS, L"Warning");
  DerivativeDialog(p, L.QorDDistortionDervDialog, &Sim.WDD_TrackBar_Stat[s], 206, IDC_SC_WDD, L"Warning");
  // 9 quadrupole trackbar.
  if (Sim.QC1st_TrackBar_Stat[s] == 1 && on) {
    // Needs derivatives like the rotor trackbars, but also switches the quadrupole calculation and
    // selection with them.
    if (Sim.Dvs_Stat[s]) {
      QuadSelection(s);
      Sim.Quad_Global_Stat[s] = 1;
      Show(p, L.Quad1stOrderDialog, &Sim.QC1st_TrackBar_Stat[s], 8001, IDC_SC_QUADTB);
      p.repaint = TRUE;
    } else {
      Sim.Quad_Global_Stat[s] = 0;
      Refuse(p, L.Quad1stOrderDialog, &Sim.QC1st_TrackBar_Stat[s], IDC_SC_QUADTB, L"Warning", kNoDerivatives);
    }
  } else {
    Hide(p, L.Quad1stOrderDialog, TRUE);
  }
  // 10 V3 barrier.
  DerivativeDialog(p, L.W36DervDialog, &W36.TrackBar_Stat[s], 4150, IDC_SC_V3, L"Warning");
  // 11 transition moment.
  if (Sim.TDM_TrackBar_Stat[s] == 1 && on) {
    // Needs the transition-moment data rather than derivatives.
    if (Sim.TDM_Global_Stat[s])
      Show(p, L.QorTDMDipoleDialog, &Sim.TDM_TrackBar_Stat[s], 207, IDC_SC_TDM);
    else
      Refuse(p, L.QorTDMDipoleDialog, &Sim.TDM_TrackBar_Stat[s], IDC_SC_TDM, L"Warning",
             L"RERUN qor WITH 0% | 100% FOR TDM/DIPOLE TRACKBAR\n\nOPTION DISABLED");
  } else {
    Hide(p, L.QorTDMDipoleDialog, FALSE);
  }
  // 12 temperatures.
  if (Sim.Temp_TrackBar_Stat[s] == 1 && on) {
    // The refusal text depends on whether DM_Global_Stat is 1.
    if (Sim.RTemp_Global_Stat[s])
      Show(p, L.QorTempDialog, &Sim.Temp_TrackBar_Stat[s], 208, IDC_SC_TEMP);
    else
      Refuse(p, L.QorTempDialog, &Sim.Temp_TrackBar_Stat[s], IDC_SC_TEMP, L"Warning",
             Sim.DM_Global_Stat[s] == 1
                 ? L"GROUND STATE ENERGIES NOT AVAILABLE\n\nOPTION DISABLED"
                 : L"GROUND STATE ENERGIES NOT FOUND\n\nRERUN qor WITH ZERO TEMPERATURE (T1)\n\nOPTION DISABLED");
  } else {
    Hide(p, L.QorTempDialog, FALSE);
  }
  // 13, 14 line shape, scalar/offset/slope.
  PlainDialog(p, L.SimLineShapeDialog, &Sim.LS_TrackBar_Stat[s], 1300, IDC_SC_LS);
  PlainDialog(p, L.SimScalarOffSetDialog, &Sim.SOS_TrackBar_Stat[s], 1201, IDC_SC_SOS);
  // 15 sine baseline, part of the Voigt fit while that dialog is wanted.
  if (Sim.Sine_TrackBar_Stat[s] == 1 && on) {
    // The sine baseline joins the Voigt fit only while that fit is wanted, and is dropped from it
    // whenever this dialog is not shown.
    if (Lsf.VoigtDialog_Stat[s] == 1) Lsf.Sine_Active_Stat[s] = TRUE;
    Show(p, L.SimFuncSineDialog, &Sim.Sine_TrackBar_Stat[s], 1203, IDC_SC_SINE);
  } else {
    Lsf.Sine_Active_Stat[s] = FALSE;
    Hide(p, L.SimFuncSineDialog, TRUE);
  }
  // 16 Chebyshev and power normalisation.
  PlainDialog(p, L.SimChebyPrmDialog, &Sim.Cheby_TrackBar_Stat[s], 1280, IDC_SC_CHEBY);
  // 17 HITRAN: a dialog that cannot be made switches the set's display off.
  if (Sim.HT_TrackBar_Stat[s] == 1 && on) {
    // Box 0, so an unlinked HITRAN dialog leaves the panel untouched. A linked dialog's returned
    // state goes to the set's display flag, not to HT_TrackBar_Stat.
    if (Available(p, L.SimHitranDialog, &Sim.HT_TrackBar_Stat[s], 1000, 0))
      Sim.Dsp_Stat[s] = L.SimHitranDialog(s, TRUE, Win.Parent_Hwnd);
  } else if (Sim.HT_TrackBar_Stat[s] == 1) {
    // Wanted but the set is hidden: the flag stays 1, so the dialog returns with the display.
    Hide(p, L.SimHitranDialog, TRUE);
  } else {
    // Not wanted: the hide's return value replaces the flag.
    Sim.HT_TrackBar_Stat[s] = SimDialogCall(L.SimHitranDialog, s, FALSE, Win.Parent_Hwnd);
  }
  // 18 - 20 fits.
  if (Lsf.VoigtDialog_Stat[s] == 1 && on) {
    // Sets up the fit storage before the dialog opens, and only when both the allocator and the
    // dialog are linked.
    if (L.VoigtNLLsfAlloc != nullptr && L.LsfVoigtDialog != nullptr) L.VoigtNLLsfAlloc(1, 0, s);
    Show(p, L.LsfVoigtDialog, &Lsf.VoigtDialog_Stat[s], 1401, IDC_SC_VOIGT);
  } else {
    Hide(p, L.LsfVoigtDialog, TRUE);
  }
  PlainDialog(p, L.LsfVoigt2Dialog, &Lsf.Voigt2Dialog_Stat[s], 1402, 0);
  PlainDialog(p, L.LsfRdfDialog, &Lsf.RdfDialog_Stat[s], 1406, IDC_SC_RDF);
  // 21 residuals, against a displayed channel.
  if (Sim.Res_Stat[s] == 1 && on) {
    const short a = Sim.Dsp_Assoc_Chn[s];
    // An associated channel outside 0..8 places no demand; one inside must be displayed. With a =
    // -1 the residuals show.
    if (a < 0 || a > 8 || Dsp.Dsp_Stat[a]) {
      Show(p, L.ResidualDialog, &Sim.Res_Stat[s], 9001, IDC_SC_RES);
      p.repaint = TRUE;
    } else {
      ShellMessage(L"Warning", L"DISPLAY ASSOCIATED EXPT DATA FOR RESIDUALS\n\nRESIDUALS DISABLED");
      Sim.Res_Stat[s] = FALSE;
      Untick(p, IDC_SC_RES);
    }
  } else {
    Hide(p, L.ResidualDialog, TRUE);
  }
}

// Passed by address to the GUI thread, so it is valid only until SimModelessDialogUpdate returns.
struct UPDATECALL {
  short s;
  BOOL update_stat;
};

void UpdateOnGui(void *arg) {
  const UPDATECALL *u = static_cast<UPDATECALL *>(arg);
  // The pass starts with no panel column and no repaint; shown follows the set's display flag
  // being exactly 1.
  PASS p{u->s, -1, Sim.Dsp_Stat[u->s] == 1, FALSE};
  // With Set_Ofs 3, set 4 is panel column 1. Any set outside the two panel columns, or a closed
  // panel, leaves the column at -1 and no boxes are touched.
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd != nullptr && (u->s == Sim.Set_Ofs || u->s == Sim.Set_Ofs + 1))
    p.column = u->s - Sim.Set_Ofs;
  Update(p);
  // Repaints only when the caller asked and some entry in the pass wanted it.
  if (u->update_stat && p.repaint) SimRepaint(L"SimModelessDialogUpdate()");
}

}  // namespace

// Always returns TRUE; a set outside 0..SIM_SETS-1 does nothing.
BOOL SimModelessDialogUpdate(short sim_set, BOOL update_stat) {
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimModelessDialogUpdate()", 0);
  if (sim_set >= 0 && sim_set < SIM_SETS) {
    UPDATECALL u{sim_set, update_stat};
    PlatformRunOnGuiThread(UpdateOnGui, &u);
  }
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimModelessDialogUpdate()", 1);
  return TRUE;
}

BOOL SimColorUpdate(short sim_set, short set_ofs) {
  // The set is offset by set_ofs. Out of range returns TRUE without refreshing or repainting.
  const short s = sim_set + set_ofs;
  if (s < 0 || s >= SIM_SETS) return TRUE;
  struct BAR {
    BOOL flag;
    HWND hwnd;
  };
  const BAR bars[] = {
      {Sim.Jkk_QN_Stat[s], Sim.Jkk_QN_Hwnd[s]},
      {Sim.JKK_Filter_Stat[s], Sim.Jkk_Filter_Hwnd[s]},
      {Sim.ABC_TrackBar_Stat[s], Sim.ABC_TrackBar_Hwnd[s]},
      {Sim.Cor_TrackBar_Stat[s], Sim.Cor_TrackBar_Hwnd[s]},
      {Sim.Cross_TrackBar_Stat[s], Sim.Cross_TrackBar_Hwnd[s]},
      {Sim.WDD_TrackBar_Stat[s], Sim.WDD_TrackBar_Hwnd[s]},
      {Sim.TDM_TrackBar_Stat[s], Sim.TDM_TrackBar_Hwnd[s]},
      {Sim.Temp_TrackBar_Stat[s], Sim.Temp_TrackBar_Hwnd[s]},
      {Sim.QC1st_TrackBar_Stat[s], Sim.QC1st_TrackBar_Hwnd[s]},
      {Sim.QC1st_QN_Stat[s], Sim.QC1st_QN_Hwnd[s]},
      {Sim.Res_Stat[s], Sim.Res_Hwnd[s]},
      {Sim.SOS_TrackBar_Stat[s], Sim.SOS_TrackBar_Hwnd[s]},
      {Sim.Sine_TrackBar_Stat[s], Sim.Sine_TrackBar_Hwnd[s]},
      {Sim.Cheby_TrackBar_Stat[s], Sim.Cheby_TrackBar_Hwnd[s]},
      {Sim.HT_TrackBar_Stat[s], Sim.HT_TrackBar_Hwnd[s]},
      {Sim.LS_TrackBar_Stat[s], Sim.LS_TrackBar_Hwnd[s]},
      {Lsf.VoigtDialog_Stat[s], Lsf.VoigtDialog_Hwnd[s]},
      {Lsf.RdfDialog_Stat[s], Lsf.RdfDialog_Hwnd[s]},
  };
  // Refreshes the swatch only for dialogs whose flag is exactly 1 and whose window exists; the
  // repaint follows in every case.
  for (const BAR &b : bars)
    if (b.flag == 1 && b.hwnd != nullptr) SimSwatchRefresh(b.hwnd, IDC_SIM_SWATCH);
  SimRepaint(L"SimColorUpdate()");
  return TRUE;
}
