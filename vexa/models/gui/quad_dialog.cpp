// Procedure of dialog 8000. It moves values between its controls and the
// quadrupole record and calls the engines of vexa/models.
#include "vexa/models/gui/quad_dialog.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/models/gui/model_program.h"
#include "vexa/models/model_links.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/models/quad_exchange.h"
#include "vexa/models/quad_lsfit.h"
#include "vexa/records/qor.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"

namespace {

// The set the dialog works on, kept between openings.
short quad_set = 0;
// The second-order program started by RUN, until it has ended.
HANDLE quad_run = nullptr;

// Boxes the code fills but the user never types into: the assignment count, the output file name,
// the line counts and the observed-minus-calculated value. ShowAll makes each of them read-only.
const int kReadOnly[] = {8805, 8812, 8809, 8811, 8810};
// Fit-flag check boxes in the order of Rc_2nd[st][k], one row per state. The value box of the same
// constant is 8300+12*st+k and its deviation box 8500+12*st+k, so st=1, k=2 pairs box 8213 with
// value 8314 and deviation 8514.
const int kVarBox[2][12] = {{8202, 8200, 8201, 8203, 8204, 8205, 8206, 8207, 8208, 8209, 8210, 8211},
                            {8214, 8212, 8213, 8215, 8216, 8217, 8218, 8219, 8220, 8221, 8222, 8223}};

// Sends WM_INITDIALOG so the window's own procedure fills it again. For this dialog that means the
// set is found again, QuadCalc runs and every field is redrawn.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

void NotAvailable(const TCHAR *what) { ShellStatus(3, L"%ls NOT AVAILABLE", what); }

void ShowAll(HWND dlg) {
  short s = quad_set;
  DlgShowText(dlg, 8803, Quad.Input_TFlnm);
  DlgShowText(dlg, 8804, Quad.Asn_TFlnm[s]);
  DlgShowLong(dlg, 8805, Quad.Asn_Lns[s]);
  DlgShowDoubleAs(dlg, 8828, L"%.1lf", Quad.NSpin_2nd);
  DlgShowLong(dlg, 8806, Quad.KMax_2nd);
  DlgShowLong(dlg, 8807, Quad.LsfCycs_2nd);
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 12; k++) {
      // Constants 0 to 6 are shown in fixed point and 7 to 11 in exponent form, so k=9 uses %le
      // for both the value and its deviation.
      const TCHAR *f = k < 7 ? L"%lf" : L"%le";
      DlgShowDoubleAs(dlg, 8300 + 12 * st + k, f, Quad.Rc_2nd[st][k]);
      DlgShowDoubleAs(dlg, 8500 + 12 * st + k, f, Quad.Rc_SD_2nd[st][k]);
      DlgShowCheck(dlg, kVarBox[st][k], Quad.LsfStat_2nd[st][k] == 1);
    }
  // Slot [1][12] exists only for the second state and has its own boxes: flag 8800, value 8801,
  // deviation 8802 with nine decimals.
  DlgShowCheck(dlg, 8800, Quad.LsfStat_2nd[1][12] == 1);
  DlgShowDoubleAs(dlg, 8801, L"%lf", Quad.Rc_2nd[1][12]);
  DlgShowDoubleAs(dlg, 8802, L"%.9lf", Quad.Rc_SD_2nd[1][12]);
  DlgShowCheck(dlg, 8814, Quad.AllCalc_Stat == 1);
  DlgShowText(dlg, 8812, Quad.Output_TFlnm);
  DlgShowLong(dlg, 8809, Quad.Lines_2nd[s]);
  DlgShowLong(dlg, 8811, Quad.Sim_AsnLns[s]);
  DlgShowDoubleAs(dlg, 8810, L"%lf", Quad.OmC_2nd[s]);
  DlgShowDoubleAs(dlg, 8826, L"%lf", Quad.Sig_All[s]);
  DlgShowText(dlg, 8808, Quad.Exe_Path);
  for (int id : kReadOnly) SendDlgItemMessage(dlg, id, EM_SETREADONLY, TRUE, 0);
  // All 24 deviation boxes, 8500 to 8523, are read-only. ReadBack never reads them, so only a fit
  // or a read output changes them.
  for (int id = 8500; id < 8524; id++) SendDlgItemMessage(dlg, id, EM_SETREADONLY, TRUE, 0);
  SendDlgItemMessage(dlg, 8802, EM_SETREADONLY, TRUE, 0);
  // Filled fields are not modified: only what the user edits is read back.
  for (int id : {8803, 8804, 8828, 8806, 8807, 8801, 8826, 8808}) DlgClearModified(dlg, id);
  for (int id = 8300; id < 8324; id++) DlgClearModified(dlg, id);
}

void InitDialog(HWND dlg) {
  Quad.Hwnd = dlg;
  // When the link is filled, the back-end path file is read on every opening, before Exe_Path is
  // shown.
  if (ModelLinks.ExeResourceFile) ModelLinks.ExeResourceFile(TRUE);
  // The set is the one whose label equals the stored channel label. The last match among the nine
  // wins, and with no match quad_set keeps its value from the previous opening.
  for (short s = 0; s < 9; s++)
    if (wcscmp(Sim.Chn_Lbl_TList[s], Quad.Chn_Lbl_TStr) == 0) quad_set = s;
  DlgSpinnerFill(dlg, 20036, Sim.Chn_Lbl_TList, quad_set);
  QuadCalc(quad_set, Sim.FI_QN_Sel[quad_set], &Sim, &Quad);
  ShowAll(dlg);
}

// Reads back the fields the user changed and every check box; a field shown
// rounded and left alone keeps its member's full value.
void ReadBack(HWND dlg) {
  short s = quad_set;
  if (DlgTakeModified(dlg, 8803)) DlgReadText(dlg, 8803, Quad.Input_TFlnm, L"INPUT FLNM");
  if (DlgTakeModified(dlg, 8804)) DlgReadText(dlg, 8804, Quad.Asn_TFlnm[s], L"ASN FLNM");
  if (DlgTakeModified(dlg, 8807)) DlgReadLong(dlg, 8807, &Quad.LsfCycs_2nd);
  if (DlgTakeModified(dlg, 8806)) DlgReadLong(dlg, 8806, &Quad.KMax_2nd);
  if (DlgTakeModified(dlg, 8828)) DlgReadDouble(dlg, 8828, &Quad.NSpin_2nd);
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 12; k++) {
      Quad.LsfStat_2nd[st][k] = DlgReadCheck(dlg, kVarBox[st][k]) ? 1 : 0;
      // The value is read back only when its box was edited. Its check box is always read, so
      // clearing a flag needs no typing.
      if (DlgTakeModified(dlg, 8300 + 12 * st + k)) DlgReadDouble(dlg, 8300 + 12 * st + k, &Quad.Rc_2nd[st][k]);
    }
  Quad.LsfStat_2nd[1][12] = DlgReadCheck(dlg, 8800) ? 1 : 0;
  if (DlgTakeModified(dlg, 8801)) DlgReadDouble(dlg, 8801, &Quad.Rc_2nd[1][12]);
  if (DlgTakeModified(dlg, 8826)) DlgReadDouble(dlg, 8826, &Quad.Sig_All[s]);
  Quad.AllCalc_Stat = DlgReadCheck(dlg, 8814) ? 1 : 0;
  if (DlgTakeModified(dlg, 8808)) DlgReadText(dlg, 8808, Quad.Exe_Path, L"QUAD EXECUTABLE");
}

// Rotor slots of DK, DJK, DJ, dK, dJ and the second-order places they take.
const int kRotorCd[5] = {9, 10, 11, 12, 13};
// Index k of both tables forms one pair. For example, k=1 moves rotor slot 10 to second-order slot
// 8, and k=3 moves rotor slot 12 to slot 11.
const int kQuadCd[5] = {9, 8, 7, 11, 10};

// TRUE copies the rotor record into the quadrupole record and FALSE copies the other way.
// Second-order slots 0 to 2 map one to one, slots 7 to 11 go through the tables, and [1][12] pairs
// with rotor slot [1][22]. Slots 3 to 6 of either state are never touched, because they are the
// ones 8820 and 8821 exchange.
void QorTo2nd(BOOL to_2nd) {
  for (int st = 0; st < 2; st++) {
    for (int k = 0; k < 3; k++) {
      if (to_2nd) Quad.Rc_2nd[st][k] = Qor.RC_Prm_A[st][k];
      else Qor.RC_Prm_A[st][k] = Quad.Rc_2nd[st][k];
    }
    for (int k = 0; k < 5; k++) {
      if (to_2nd) Quad.Rc_2nd[st][kQuadCd[k]] = Qor.RC_Prm_A[st][kRotorCd[k]];
      else Qor.RC_Prm_A[st][kRotorCd[k]] = Quad.Rc_2nd[st][kQuadCd[k]];
    }
  }
  if (to_2nd) Quad.Rc_2nd[1][12] = Qor.RC_Prm_A[1][22];
  else Qor.RC_Prm_A[1][22] = Quad.Rc_2nd[1][12];
}

BOOL ProgramRunning() { return ModelProgramRunning(&quad_run); }

// The order is: read back the edits, refuse a missing or still-running program, write the run's
// input file, then start. When the input file cannot be written, nothing is started.
void Run(HWND dlg) {
  ReadBack(dlg);
  std::wstring program = ModelProgramReady(Quad.Exe_Path, &quad_run);
  if (program.empty()) return;
  if (!QuadWriteInputPrm(quad_set, 0, QUAD_RUN_DAT_FLNM, &Quad)) return;
  // The old output is deleted before the start so that READ cannot load the results of an earlier
  // run. The return value is ignored, so a missing file does no harm.
  _wremove(QUAD_RUN_OUT_FLNM);
  // The program receives the current folder "." as its only argument.
  ModelProgramStart({program, L"."}, Quad.Exe_Path, &quad_run);
}

// Reading is refused while the run continues. Once the run has ended, this test also closes its
// handle.
void ReadOutput(HWND dlg) {
  if (ProgramRunning()) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] IS STILL RUNNING\n\nREAD ITS OUTPUT WHEN IT HAS FINISHED", Quad.Exe_Path);
    return;
  }
  if (!QuadReadOutputFrq(quad_set, &Quad)) {
    ShellMessage(L"Warning", L"QUAD OUTPUT FILE [%ls] NOT READ", Quad.Output_TFlnm);
    return;
  }
  Sim.Quad_Global_Stat[quad_set] = 1;
  Sim.FI_VXSMod_Stat[quad_set] = 1;
  Refresh(dlg);
}

void AsnFile(HWND dlg, short io_cmd) {
  short s = quad_set;
  // An empty name becomes "Quad.asn" before the picker is checked, so the default stays in the
  // record even when no picker is linked.
  if (Quad.Asn_TFlnm[s][0] == 0) TStrSet(Quad.Asn_TFlnm[s], L"Quad.asn");
  if (!SimHooks.AsnFileWin95) {
    NotAvailable(L"ASSIGNMENT FILE PICKER");
    return;
  }
  // io_cmd 0 reads and 1 writes. Both mark the set's quadrupole data, but only a read also sets
  // FI_VXSMod_Stat.
  BOOL ok = SimHooks.AsnFileWin95(io_cmd, s, L"QUAD", Quad.Asn_TFlnm[s], dlg);
  if (ok) {
    Sim.Quad_Global_Stat[s] = 1;
    if (io_cmd == 0) Sim.FI_VXSMod_Stat[s] = 1;
  }
  DlgShowText(dlg, 8804, Quad.Asn_TFlnm[s]);
  DlgShowLong(dlg, 8805, Quad.Asn_Lns[s]);
  ShellStatus(3, io_cmd == 0 ? L"QUAD ASN READ=[%ld]" : L"QUAD ASN WRITTEN=[%ld]", (long)Quad.Asn_Lns[s]);
}

// Runs only when SimFIAsnCalc accepts the set. The centre frequencies of all assigned lines are
// then derived (-2 also warns when the component count differs), and the set's own assignment file
// is written with the "QOR" picker. Its name is copied into the rotor record only when that write
// succeeds. The rotor and control dialogs are refreshed in every case.
void WriteCentres(HWND dlg) {
  short s = quad_set;
  if (!SimFIAsnCalc(s, TRUE, FALSE)) {
    ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nJKK ASNS NOT MODIFIED", SimLbl(s), SimName(s));
  } else if (QuadAsnCtrFrq(s, -2, &Quad, &Sim)) {
    Sim.Quad_Global_Stat[s] = 1;
    Sim.FI_VXSMod_Stat[s] = 1;
    if (SimHooks.AsnFileWin95 && SimHooks.AsnFileWin95(1, s, L"QOR", Sim.Asn_TFlnm[s], dlg))
      TStrSet(Qor.Asn_TFlnm, Sim.Asn_TFlnm[s]);
  }
  if (Sim.QorCalc_Hwnd) Refresh(Sim.QorCalc_Hwnd);
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd) Refresh(Sim.Control_Hwnd);
}

void Command(HWND dlg, int id, int code) {
  short s = quad_set;
  switch (id) {
    // Edit boxes are read back when they lose focus, so a value typed and left is stored before
    // any button uses it.
    case 8803: case 8804: case 8828: case 8806: case 8807: case 8801:
      if (code == EN_KILLFOCUS) ReadBack(dlg);
      return;
    case 8808:
      // The program path is stored only when it was edited, and then the back-end path file is
      // rewritten to keep the new path.
      if (code == EN_KILLFOCUS && DlgTakeModified(dlg, 8808)) {
        DlgReadText(dlg, 8808, Quad.Exe_Path, L"QUAD EXECUTABLE");
        if (ModelLinks.ExeResourceFile) ModelLinks.ExeResourceFile(FALSE);
      }
      return;
    case 20036:
      if (code == LBN_SELCHANGE) {
        // The new set's label goes into Chn_Lbl_TStr so that the InitDialog run by Refresh selects
        // this same set.
        quad_set = (short)DlgSpinnerValue(dlg, 20036);
        TStrSet(Quad.Chn_Lbl_TStr, Sim.Chn_Lbl_TList[quad_set]);
        Refresh(dlg);
      }
      return;
  }
  if (id >= 8300 && id < 8324) {
    if (code == EN_KILLFOCUS) ReadBack(dlg);
    return;
  }
  // Every remaining id acts only on a button click.
  if (code != BN_CLICKED) return;
  switch (id) {
    case 8150:
      if (FilePickerLink.InputFileWin95) FilePickerLink.InputFileWin95(0, L"QUAD", dlg);
      else NotAvailable(L"INPUT FILE PICKER");
      Refresh(dlg);
      break;
    case 8151:
      // The edits are read back before the picker is called with 1. The input name is redrawn only
      // when the picker returns TRUE.
      ReadBack(dlg);
      if (!FilePickerLink.InputFileWin95) NotAvailable(L"INPUT FILE PICKER");
      else if (FilePickerLink.InputFileWin95(1, L"QUAD", dlg)) DlgShowText(dlg, 8803, Quad.Input_TFlnm);
      break;
    case 8822:
      QorTo2nd(TRUE);
      Refresh(dlg);
      break;
    case 8823:
      QorTo2nd(FALSE);
      break;
    case 8820:
      Sim.Quad_Global_Stat[s] = 1;
      // Copies the first-order eQq constants of set s into second-order slots 3 to 5 of each
      // state, together with the spin.
      for (int st = 0; st < 2; st++)
        for (int k = 0; k < 3; k++) Quad.Rc_2nd[st][3 + k] = Quad.eQq_1st[s][st][k];
      Quad.NSpin_2nd = Quad.NSpin_1st[s];
      Refresh(dlg);
      break;
    case 8821:
      Sim.Quad_Global_Stat[s] = 1;
      Sim.FI_VXSMod_Stat[s] = 1;
      for (int st = 0; st < 2; st++)
        for (int k = 0; k < 3; k++) Quad.eQq_1st[s][st][k] = Quad.Rc_2nd[st][3 + k];
      // For a one-state set, state 1 is made equal to state 0, whatever the second-order state-1
      // values were.
      if (Sim.OneState_Stat[s] == 1)
        for (int k = 0; k < 3; k++) Quad.eQq_1st[s][1][k] = Quad.eQq_1st[s][0][k];
      Quad.NSpin_1st[s] = Quad.NSpin_2nd;
      if (Sim.QC1st_TrackBar_Hwnd[s]) Refresh(Sim.QC1st_TrackBar_Hwnd[s]);
      break;
    case 752:
      if (ShellMessage(L"Question", L"[%ls] SIM [%ls] CLEAR QUAD ASN [YES] | ABORT [NO]?", SimLbl(s), SimName(s)) !=
          IDYES)
        break;
      // The set is flagged as modified only when there were rows to clear. With no rows left,
      // QuadMakeAsn with asn_stat 0 releases the list and changes nothing else.
      if (Quad.Asn_Lns[s] != 0) Quad.AsnMod_Stat[s] = Sim.FI_VXSMod_Stat[s] = 1;
      Quad.Asn_Lns[s] = 0;
      QuadMakeAsn(s, 0, 0, 0, &Quad);
      DlgShowLong(dlg, 8805, 0);
      break;
    case 11550:
      AsnFile(dlg, 0);
      break;
    case 750:
      AsnFile(dlg, 1);
      break;
    case 31:
      if (FilePickerLink.WordPadFileWin95) FilePickerLink.WordPadFileWin95(dlg);
      else NotAvailable(L"TEXT FILE PICKER");
      break;
    case 8815:
      Run(dlg);
      break;
    case 8152:
      ReadOutput(dlg);
      break;
    case 8825:
      ReadBack(dlg);
      ShellStatus(0, L"NON-LINEAR LEAST SQUARES RUNNING");
      // The dialog is refreshed only after a successful fit. The status line reports the end in
      // either case.
      if (!QuadLineShapeFit()) ShellMessage(L"Warning", L"NON-LINEAR FIT FAILED\n\nSEE LOG FILE");
      else Refresh(dlg);
      ShellStatus(0, L"NON-LINEAR LEAST SQUARES FINISHED");
      break;
    case 8827:
      WriteCentres(dlg);
      break;
    case IDOK:
      ReadBack(dlg);
      // Quad.Hwnd is cleared on both exits, so the record no longer points at the ended dialog.
      // Only OK reads the edits back.
      Quad.Hwnd = nullptr;
      EndDialog(dlg, 1);
      break;
    case IDCANCEL:
      Quad.Hwnd = nullptr;
      EndDialog(dlg, 2);
      break;
  }
}

}  // namespace

BOOL QuadProgramRunning(void) { return ProgramRunning(); }

INT_PTR Quad2ndOrderProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      Command(dlg, id, HIWORD(wParam));
      // TRUE only for OK and Cancel. Every other command reports the message as not handled.
      return id == IDOK || id == IDCANCEL;
    }
  }
  return FALSE;
}
