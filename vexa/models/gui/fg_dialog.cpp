// Procedure of dialog 30000: moves values between its controls and the
// exciton record and calls the exciton model of vexa/models.
#include "vexa/models/gui/fg_dialog.h"

#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_model.h"
#include "vexa/models/gui/model_program.h"
#include "vexa/models/model_links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/fg.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"

namespace {

// Index into the per-vibration default arrays. It lives as long as the program, and InitDialog
// resets it only when a label matches.
short vib_sel = 0;
// Handle of the external model program, kept by the ModelProgram calls.
HANDLE fg_run = nullptr;

// Control ids of the three rows of b, Qp and Qm. Position k selects the first index of the
// matching parameter array.
const int kB[3] = {30008, 30009, 30010}, kQp[3] = {30011, 30012, 30013}, kQm[3] = {30014, 30015, 30016};

// Sending WM_INITDIALOG runs InitDialog again, so every control is rewritten from the record.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

BOOL Running() { return ModelProgramRunning(&fg_run); }

// With a matrix read, shows the level's kind ([-] when its minus norm is above 0.5) and its
// position, found in the same way as the line positions in FgSimUpdate. Without a matrix, the
// texts are left as they are.
void ShowLevel(HWND dlg, int k) {
  LONG e = Fg.Smp1st_Ele[k];
  if (Fg.Mat_Stat == 1 && e >= 0 && e < Fg.FG_Bssz) {
    DlgShowText(dlg, 30022 + k, Fg.PSIm_Nrm[e] > 0.5 ? L"[-]" : L"[+]");
    DlgShowDoubleAs(dlg, 30020 + k, L"%lf", (Fg.Erg[e] - Fg.Erg[0]) * Fg.Qp_Prm[0][0]);
  } else if (Fg.Mat_Stat == 1) {
    // -1 stands for the lowest level of its kind; others are not levels.
    DlgShowText(dlg, 30022 + k, e == -1 ? L"LOW" : L"");
    DlgShowText(dlg, 30020 + k, e == -1 ? L"" : L"NO LEVEL");
  }
  SendDlgItemMessage(dlg, 30020 + k, EM_SETREADONLY, TRUE, 0);
  SendDlgItemMessage(dlg, 30022 + k, EM_SETREADONLY, TRUE, 0);
}

void InitDialog(HWND dlg) {
  // Cleared again by both OK and Cancel.
  Sim.FgCalc_Hwnd = dlg;
  if (ModelLinks.ExeResourceFile) ModelLinks.ExeResourceFile(TRUE);
  int set = 0;
  // The last of the 9 labels that matches wins. With no match, set 0 is shown.
  for (int s = 0; s < 9; s++)
    if (wcscmp(Sim.Chn_Lbl_TList[s], Fg.Chn_Lbl_TStr) == 0) set = s;
  DlgSpinnerFill(dlg, 20036, Sim.Chn_Lbl_TList, set);
  DlgShowText(dlg, 30001, Fg.Input_TFlnm);
  DlgShowText(dlg, 30002, Fg.Base_TFlnm);
  for (int k = 0; k < 2; k++) {
    DlgShowDoubleAs(dlg, 30004 + k, L"%lf", Fg.Mmp_TDM[k]);
    // The second field shows the square of the moment, for example 0.09 for 0.3.
    DlgShowDoubleAs(dlg, 30006 + k, L"%lf", Fg.Mmp_TDM[k] * Fg.Mmp_TDM[k]);
  }
  SendDlgItemMessage(dlg, 30029, LB_RESETCONTENT, 0, 0);
  for (int v = 0; v < FG_VIB_MAX; v++) {
    SendDlgItemMessage(dlg, 30029, LB_ADDSTRING, 0, (LPARAM)Fg.Vib_Lbl_TList[v]);
    if (wcscmp(Fg.Vib_Lbl_TList[v], Fg.Vib_Lbl_TStr) == 0) vib_sel = (short)v;
  }
  SendDlgItemMessage(dlg, 30029, LB_SETCURSEL, vib_sel, 0);
  short v = vib_sel;
  DlgShowLong(dlg, 30003, Fg.HO_BsszD[v]);
  DlgShowDoubleAs(dlg, 30017, L"%.6lf", Fg.C_PrmD[v]);
  for (int k = 0; k < 3; k++) {
    DlgShowDoubleAs(dlg, kB[k], L"%.6lf", Fg.b_PrmD[k][v]);
    DlgShowDoubleAs(dlg, kQp[k], L"%.6lf", Fg.Qp_PrmD[k][v]);
    DlgShowDoubleAs(dlg, kQm[k], L"%.6lf", Fg.Qm_PrmD[k][v]);
  }
  for (int k = 0; k < 2; k++) {
    DlgShowLong(dlg, 30018 + k, Fg.Smp1st_Ele[k]);
    ShowLevel(dlg, k);
  }
  DlgShowText(dlg, 30028, Fg.Exe_Path);
  // An empty matrix path starts as the display directory, which RunShell treats as a folder.
  if (Fg.Mat_Path[0] == 0) TStrSet(Fg.Mat_Path, Dsp.Dir_Path);
  DlgShowText(dlg, 30036, Fg.Mat_Path);
  DlgShowCheck(dlg, 30030, Fg.AESel_StatD == 1);
  DlgShowCheck(dlg, 30031, Fg.AESel_StatD != 1);
  // Absorption clears both polarization defaults. A later emission build then switches on the
  // first polarization by itself.
  if (Fg.AESel_StatD == 1) Fg.PmpSel_StatD[0] = Fg.PmpSel_StatD[1] = 0;
  for (int k = 0; k < 2; k++) {
    DlgShowCheck(dlg, 30032 + k, Fg.SmpSel_StatD[k] == 1);
    DlgShowCheck(dlg, 30034 + k, Fg.PmpSel_StatD[k] == 1);
  }
  DlgShowCheck(dlg, 30039, Fg.RunShell_Stat == 1);
  DlgShowCheck(dlg, 783, Sim.Control_Stat == 1);
}

// The names, paths and the shell switch, read before every action.
void ReadFields(HWND dlg) {
  // Called on leaving any of these fields and before each button action, so a run uses the text as
  // it stands.
  DlgReadWord(dlg, 30001, Fg.Input_TFlnm, L"INPUT FLNM");
  DlgReadWord(dlg, 30002, Fg.Base_TFlnm, L"BASE OUT FLNM");
  DlgReadText(dlg, 30028, Fg.Exe_Path, L"EXECUTABLE");
  DlgReadText(dlg, 30036, Fg.Mat_Path, L"FG MATRIX");
  Fg.RunShell_Stat = DlgReadCheck(dlg, 30039);
}

// Reads only the field that lost focus, except that basis size and C are read together. A negative
// basis size is ignored and the old value is kept.
void ReadNumber(HWND dlg, int id) {
  short v = vib_sel;
  if (id == 30004 || id == 30005) DlgReadDouble(dlg, id, &Fg.Mmp_TDM[id - 30004]);
  if (id == 30018 || id == 30019) DlgReadLong(dlg, id, &Fg.Smp1st_Ele[id - 30018]);
  if (id == 30003 || id == 30017) {
    LONG b = Fg.HO_BsszD[v];
    if (DlgReadLong(dlg, 30003, &b) && b >= 0) Fg.HO_BsszD[v] = b;
    DlgReadDouble(dlg, 30017, &Fg.C_PrmD[v]);
  }
  for (int k = 0; k < 3; k++) {
    if (id == kB[k]) DlgReadDouble(dlg, id, &Fg.b_PrmD[k][v]);
    if (id == kQp[k]) DlgReadDouble(dlg, id, &Fg.Qp_PrmD[k][v]);
    if (id == kQm[k]) DlgReadDouble(dlg, id, &Fg.Qm_PrmD[k][v]);
  }
  // Redraws so derived fields, such as the squared moments, follow the new value.
  Refresh(dlg);
}

void RunShell(HWND dlg) {
  if (ModelLinks.ExeResourceFile) ModelLinks.ExeResourceFile(FALSE);
  // An empty name stops the run before any file is written.
  std::wstring program = ModelProgramReady(Fg.Exe_Path, &fg_run);
  if (program.empty()) return;
  if (!FgWriteInputPrm(&Fg, L"FG.in")) return;
  TStrPrintf(Fg.Mat_TFlnm, 200, L"%ls.fgm", Fg.Base_TFlnm);
  std::wstring folder = Fg.Mat_Path;
  // A path equal to the display directory is a folder. Otherwise its file part is dropped:
  // "C:/d/old.fgm" with base "run" becomes "C:/d/run.fgm".
  if (folder == Dsp.Dir_Path) {
    folder += L"/";
  } else {
    size_t sep = folder.find_last_of(L"/\\");
    folder = sep == std::wstring::npos ? L"" : folder.substr(0, sep + 1);
  }
  TStrCopyCut(Fg.Mat_Path, 500, (folder + Fg.Mat_TFlnm).c_str());
  // With Mat_Stat 0, FgSimUpdate and Print refuse to use the matrix until it has been read again.
  Fg.Mat_Stat = 0;
  // A matrix file of an earlier run must not be read as this run's result.
  _wremove(Fg.Mat_Path);
  ModelProgramStart({program, L"FG.in", L"R"}, Fg.Exe_Path, &fg_run);
  Refresh(dlg);
}

void Print() {
  // Prints only when no error is flagged and a matrix is in memory.
  if (Fg.Err_Stat[0] == 1 || Fg.Mat_Stat != 1) return;
  std::wstring name = std::wstring(Fg.Base_TFlnm) + L".out";
  // The listing replaces an older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(name.c_str(), L"__vxfgout", L"w")) {
    ShellMessage(L"Warning", L"FAILED TO OPEN OUTPUT FILE [%ls]", name.c_str());
    return;
  }
  // The engine's print calls write through O_Fp, which is cleared before Commit.
  Fg.O_Fp = out.Fp();
  FgPrntHeader(&Fg, Fg.HO_TotBssz);
  FgPrntAbsorption(&Fg, Fg.Matrix, Fg.HO_TotBssz, 0, 0, Fg.Erg_PrtSz);
  // Emission is listed from the lowest level of each kind.
  FgPrntEmission(&Fg, Fg.Matrix, Fg.HO_TotBssz, Fg.Sm1st_Ele, Fg.Erg_PrtSz);
  FgPrntEmission(&Fg, Fg.Matrix, Fg.HO_TotBssz, Fg.Sp1st_Ele, Fg.Erg_PrtSz);
  Fg.O_Fp = nullptr;
  if (!out.Commit()) ShellMessage(L"Warning", L"FAILED TO OPEN OUTPUT FILE [%ls]", name.c_str());
}

void Command(HWND dlg, int id, int code) {
  if (code == EN_KILLFOCUS) {
    // Values are stored as each field loses focus; ids outside these ranges are not read.
    if (id == 30001 || id == 30002 || id == 30028 || id == 30036) ReadFields(dlg);
    else if ((id >= 30003 && id <= 30005) || (id >= 30008 && id <= 30019)) ReadNumber(dlg, id);
    return;
  }
  if (id == 30029 && code == LBN_SELCHANGE) {
    LRESULT sel = SendDlgItemMessage(dlg, 30029, LB_GETCURSEL, 0, 0);
    // A list index outside the vibration range leaves the selection unchanged.
    if (sel >= 0 && sel < FG_VIB_MAX) {
      vib_sel = (short)sel;
      TStrSet(Fg.Vib_Lbl_TStr, Fg.Vib_Lbl_TList[sel]);
    }
    Refresh(dlg);
    return;
  }
  if (id == 20036 && code == LBN_SELCHANGE) {
    short s = (short)DlgSpinnerValue(dlg, 20036);
    TStrSet(Fg.Chn_Lbl_TStr, Sim.Chn_Lbl_TList[s]);
    // Choosing a set copies the current defaults into it and builds its simulation at once.
    Fg.AESel_Stat[s] = Fg.AESel_StatD;
    for (int k = 0; k < 2; k++) Fg.SmpSel_Stat[s][k] = Fg.SmpSel_StatD[k], Fg.PmpSel_Stat[s][k] = Fg.PmpSel_StatD[k];
    FgSimUpdate(s);
    Refresh(dlg);
    ShellWindowUpdate(L"CB_33P", Win.Parent_Hwnd, TRUE);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case 30030:
    case 30031:
      Fg.AESel_StatD = id == 30030 ? 1 : 0;
      DlgShowCheck(dlg, 30030, id == 30030);
      DlgShowCheck(dlg, 30031, id == 30031);
      break;
    case 30032: case 30033: case 30034: case 30035: {
      // The first two ids toggle the emitting sides, the last two the polarizations.
      BOOL *m = id < 30034 ? &Fg.SmpSel_StatD[id - 30032] : &Fg.PmpSel_StatD[id - 30034];
      *m = *m ? 0 : 1;
      DlgShowCheck(dlg, id, *m);
      break;
    }
    case 783:
      Sim.Control_Stat = DlgReadCheck(dlg, 783);
      // The control dialog's result replaces the checkbox value.
      if (ShellLink.SimControlDialog) Sim.Control_Stat = ShellLink.SimControlDialog(Sim.Control_Stat, Win.Parent_Hwnd);
      else ShellStatus(3, L"SIM CONTROL DIALOG NOT AVAILABLE");
      break;
    case 31:
      if (FilePickerLink.WordPadFileWin95) FilePickerLink.WordPadFileWin95(dlg);
      else ShellStatus(3, L"TEXT FILE PICKER NOT AVAILABLE");
      break;
    case 8150:
      if (FilePickerLink.InputFileWin95) FilePickerLink.InputFileWin95(0, L"FG", dlg);
      else ShellStatus(3, L"INPUT FILE PICKER NOT AVAILABLE");
      Refresh(dlg);
      break;
    case 8151:
      ReadFields(dlg);
      if (!FilePickerLink.InputFileWin95) ShellStatus(3, L"INPUT FILE PICKER NOT AVAILABLE");
      else if (FilePickerLink.InputFileWin95(1, L"FG", dlg)) DlgShowText(dlg, 30001, Fg.Input_TFlnm);
      break;
    case 30037:
      ReadFields(dlg);
      // The matrix is not read while the external program may still be writing it.
      if (Running()) {
        ShellMessage(L"Warning", L"PROGRAM [%ls] IS STILL RUNNING\n\nREAD THE MATRIX WHEN IT HAS FINISHED", Fg.Exe_Path);
      } else if (!PlatformFileExists(Fg.Mat_Path)) {
        ShellMessage(L"Warning", L"FG MATRIX [%ls] NOT FOUND\n\nCHECK PATH | RUN CALC FIRST", Fg.Mat_Path);
      } else {
        FgReadMatrix();
        Refresh(dlg);
      }
      break;
    case 30026:
      ReadFields(dlg);
      // The shell switch chooses between the external program and the calculation run in process.
      if (Fg.RunShell_Stat == 1) {
        RunShell(dlg);
      } else {
        if (!FgRunCalc()) ShellMessage(L"Warning", L"FG (INTERACTIVE) CALC FAILED");
        Refresh(dlg);
      }
      break;
    case 30038:
      Print();
      break;
    case 30:
      ReadFields(dlg);
      break;
    case IDOK:
      ReadFields(dlg);
      // Cancel reads nothing here, but fields already read on losing focus stay in the record.
      Sim.FgCalc_Hwnd = nullptr;
      EndDialog(dlg, 1);
      break;
    case IDCANCEL:
      Sim.FgCalc_Hwnd = nullptr;
      EndDialog(dlg, 2);
      break;
  }
}

}  // namespace

BOOL FgProgramRunning(void) { return Running(); }

INT_PTR FgCalcProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      Command(dlg, id, HIWORD(wParam));
      // Only OK, Cancel and the vibration list report the message as handled.
      return id == IDOK || id == IDCANCEL || id == 30029;
    }
  }
  return FALSE;
}
