// Dialog 802 "JKK FILTER DIALOG", one per simulation set: the candidate
// lists, the assigned-line list and the assignment writers keep only the
// lines whose chosen quantum number has the typed value, or whose J' - J" is
// the chosen branch. The two one-row lists act as spinners; their visible
// word is the choice.
#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/gui/asn_dialog_common.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"

namespace {

const TCHAR *const kTag = L"JkkFilterDialogProc()";

// The dialog's own state of each set: the words shown and the last value seen.
int qn_word[SIM_SETS];
int branch_word[SIM_SETS];
LONG last_value[SIM_SETS];

BOOL Filtered(short s) { return Sim.FI_QN_Match_Stat[s] || Sim.FI_DJ_Match_Stat[s]; }

// The assigned-line list, when shown, built again with the current filter.
void Rebuild(short s) {
  if (Sim.FI_AsnList_Stat[s]) Sim.FI_AsnList_Stat[s] = SimAsnListCreate(s);
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_ASN_SWATCH);
  if (!Sim.FI_QN_Match_Stat[s]) qn_word[s] = 0;
  if (!Sim.FI_DJ_Match_Stat[s]) branch_word[s] = 0;
  DlgSpinnerFill(dlg, IDC_FLT_QN, Sim.FI_QN_Match_TList, qn_word[s]);
  DlgSpinnerFill(dlg, IDC_FLT_BRANCH, Sim.FI_DJ_Match_TList, branch_word[s]);
  last_value[s] = Sim.FI_QN_Value[s];
  DlgShowLong(dlg, IDC_FLT_VALUE, Sim.FI_QN_Value[s]);
  DlgClearModified(dlg, IDC_FLT_VALUE);
}

void ListChanged(HWND dlg, short s) {
  if (Sim.FI_AsnList_Stat[s] && !Filtered(s)) Sim.AsnList_LastLn[s] = Sim.FI_QN_List_Sel[s];
  qn_word[s] = DlgSpinnerValue(dlg, IDC_FLT_QN);
  branch_word[s] = DlgSpinnerValue(dlg, IDC_FLT_BRANCH);
  SimQNFilterWords(s, qn_word[s], branch_word[s]);
  Rebuild(s);
  AsnPlotKey(L'j');
  SimRepaint(kTag);
}

// Every keystroke in the value field: a new value rebuilds a shown
// assigned-line list that the quantum-number filter limits.
void ValueChanged(HWND dlg, short s) {
  LONG v;
  if (!DlgReadLong(dlg, IDC_FLT_VALUE, &v)) return;
  Sim.FI_QN_Value[s] = v;
  if (v == last_value[s]) return;
  last_value[s] = v;
  if (Sim.FI_AsnList_Stat[s] && Sim.FI_QN_Match_Stat[s]) {
    Rebuild(s);
    AsnPlotKey(L'j');
  }
  SimRepaint(kTag);
}

void Close(short s) {
  Sim.JKK_Filter_Stat[s] = JkkFilterDialog(s, FALSE, Win.Parent_Hwnd);
  Sim.FI_QN_Match_Stat[s] = Sim.FI_DJ_Match_Stat[s] = FALSE;
  if (Sim.FI_AsnList_Stat[s]) {
    Rebuild(s);
    AsnPlotKey(L'j');
    SimRepaint(kTag);
  }
  SimRefreshPanel();
}

void Command(HWND dlg, short s, int id, int code) {
  if ((id == IDC_FLT_QN || id == IDC_FLT_BRANCH) && code == LBN_SELCHANGE)
    ListChanged(dlg, s);
  else if (id == IDC_FLT_VALUE && code == EN_CHANGE)
    ValueChanged(dlg, s);
  else if (id == IDCANCEL)
    Close(s);
}

void VScroll(HWND, short, WPARAM, HWND) {}

}  // namespace

INT_PTR JkkFilterDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.Jkk_Filter_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL JkkFilterDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_JKK_FILTER, JkkFilterDialogProc, Sim.Jkk_Filter_Hwnd, nullptr, 0, {}};
  const BOOL shown = SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE JKK FILTER DIALOG");
  if (!show_stat && sim_set >= 0 && sim_set < SIM_SETS && Sim.JKK_Filter_Stat[sim_set] == 0)
    Sim.FI_QN_Match_Stat[sim_set] = Sim.FI_DJ_Match_Stat[sim_set] = FALSE;
  return shown;
}
