// Dialog 20001 "GENETIC ALGORITHM OPTIONS DIALOG", the control panel of a
// GA fit: the run settings of GA set 0, the GA input files, the start of the
// outside optimizer, its score and population in child plot window [0][0],
// the population means, the copies between the GA set and the rotor record,
// the gene dialogs and the simulation update. It moves values between its
// controls and the records and calls the GA unit; an edit is read when it
// loses the focus, and only when the user changed it.
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_chain.h"
#include "vexa/ga/ga_population.h"
#include "vexa/ga/ga_rotor_copy.h"
#include "vexa/ga/ga_update.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/ga/gui/ga_gui_internal.h"
#include "vexa/records/cnv.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/simfiles/sim_text.h"

namespace {

// The edits of the run settings read as one group.
const int kGroupEdits[] = {20013, 20014, 20015, 20016, 20017, 20018, 20019, 20020, 20021, 20023, 20029, 3502, 3503};

// Every handler in this dialog reads and writes GA set 0 through this accessor. The other sets are
// touched only by the gene total in InitDialog.
GADEF &G(void) { return Ga[0]; }

// Sends WM_INITDIALOG to the dialog so that InitDialog runs again and refills every control from
// the records.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// Used when an optional link slot is null. It puts a level-3 status line instead of opening the
// missing dialog or picker.
void NotAvailable(const TCHAR *what) { ShellStatus(3, L"%ls NOT AVAILABLE IN THIS BUILD", what); }

// An immediate repaint of the population display while it is open.
void RepaintChild(void) {
  // Child_Stat[0][0] is 1 only after DisplayStep opened the plot window successfully. Otherwise
  // there is nothing to repaint.
  if (Win.Child_Stat[0][0] == 1) ShellWindowUpdate(L"GaDialogProc", Win.Child_Hwnd[0][0], TRUE);
}

void RepaintMain(void) { ShellWindowUpdate(L"GaDialogProc", Win.Parent_Hwnd, TRUE); }

// Scans at most count entries and stops early at an "EOL" entry. A word that is not found gives 0,
// so the first entry is selected. Example: list {"A","B","EOL"} with word "B" gives 1; word "Z"
// gives 0.
int ListIndex(const TCHAR (*list)[25], int count, const TCHAR *word) {
  for (int i = 0; i < count && wcscmp(list[i], L"EOL") != 0; i++)
    if (wcscmp(list[i], word) == 0) return i;
  return 0;
}

// The GENE list: the labels of the loaded population's genes, in file order.
void FillGenes(HWND dlg) {
  GADEF &g = G();
  std::vector<TCHAR> rows;
  int count = 0;
  // Labels are packed into one flat buffer of 9 TCHARs each. The loop stops at the first EOL index
  // or at GA_GENE_IDX_MAX.
  for (int i = 0; i < GA_GENE_IDX_MAX && Gene_Idx[i] != GA_GENE_EOL; i++) {
    // An index outside [0, GA_GENE_EOL) is shown with the EOL label rather than reading past the
    // label table.
    short idx = Gene_Idx[i] >= 0 && Gene_Idx[i] < GA_GENE_EOL ? Gene_Idx[i] : GA_GENE_EOL;
    rows.insert(rows.end(), g.Gene_TList[idx], g.Gene_TList[idx] + 9);
    count++;
  }
  // The EOL label always closes the list, so the spinner gets count + 1 rows. Example: Gene_Idx
  // {4, 7, EOL} gives label 4, label 7 and the EOL label, which is three rows.
  rows.insert(rows.end(), g.Gene_TList[GA_GENE_EOL], g.Gene_TList[GA_GENE_EOL] + 9);
  DlgSpinnerFill(dlg, 20027, rows.data(), 9, count + 1, g.Gene_Sel);
}

BOOL InitDialog(HWND dlg) {
  GADEF &g = G();
  // The handle stays stored while the dialog is open. OK and CANCEL clear it.
  g.Dialog_Hwnd = dlg;
  // Per its header, the hidden window is made only on the GUI thread and only once. Until it
  // exists, GaGuiThreadCall runs calls directly.
  GaGuiCallWindow();
  // The slot is optional. It is called with TRUE here and with FALSE when the program path edit
  // changes.
  if (RotorExeResourceFile) RotorExeResourceFile(TRUE);
  DlgShowText(dlg, 20010, g.Input_TFlnm);
  DlgShowText(dlg, 20011, g.NextInput_TFlnm);
  DlgShowText(dlg, 20012, g.BaseOut_TFlnm);
  DlgShowText(dlg, 20014, g.ScorePrm_TFlnm);
  int set = 0;
  // The last of the nine chain labels equal to Chn_Lbl_TStr wins. With no match, set 0 is
  // selected.
  for (int s = 0; s < 9; s++)
    if (wcscmp(Sim.Chn_Lbl_TList[s], g.Chn_Lbl_TStr) == 0) set = s;
  DlgSpinnerFill(dlg, 20036, Sim.Chn_Lbl_TList, set);
  DlgShowCheck(dlg, 20035, g.RestorePop_Stat == 1);
  DlgShowText(dlg, 20013, g.ExptData_TFlnm);
  DlgShowCheck(dlg, 20034, g.ExptDisk_Stat == 1);
  DlgShowCheck(dlg, 2341, Cnv.Limit_Stat[0] == 1);
  DlgShowLong(dlg, 3502, Win.Mark_LAry[0][0]);
  DlgShowLong(dlg, 3503, Win.Mark_LAry[0][1]);
  // The two point-limit edits are editable only while the limit box is checked. Button 2341
  // refreshes the dialog so this follows the box.
  for (int id : {3502, 3503}) SendDlgItemMessage(dlg, id, EM_SETREADONLY, Cnv.Limit_Stat[0] == 0, 0);
  DlgShowLong(dlg, 20016, g.Num_Gen);
  DlgShowLong(dlg, 20017, g.Pop_Size);
  DlgShowLong(dlg, 20018, g.Repl_Size);
  DlgShowDoubleAs(dlg, 20019, L"%f", g.Cross_Prob);
  DlgShowDoubleAs(dlg, 20020, L"%f", g.Mut_Prob);
  DlgShowLong(dlg, 20021, g.Seed);
  // An out-of-range selection is reset to 0 before its word is copied, so Score_Func_TStr always
  // holds one of the first four list entries.
  if (g.Score_Func_Sel < 0 || g.Score_Func_Sel > 3) g.Score_Func_Sel = 0;
  TStrSet(g.Score_Func_TStr, g.Score_Func_TList[g.Score_Func_Sel]);
  DlgSpinnerFill(dlg, 20022, g.Score_Func_TList, ListIndex(g.Score_Func_TList, 5, g.Score_Func_TStr));
  DlgShowLong(dlg, 20023, g.Score_CCRadius);
  DlgShowText(dlg, 20015, g.Pop_TFlnm);
  // With no population loaded, the selection is cleared and the index list is emptied. FillGenes
  // then shows only the EOL row.
  if (g.Pop_DPt == nullptr) {
    g.Gene_Sel = 0;
    Gene_Idx[0] = GA_GENE_EOL;
  }
  long genes = 0;
  // Sums Gene_Tot over the Num_Sets of set 0, capped at GA_SETS. Example: three sets with 10, 12
  // and 8 genes show 30 in the read-only edit.
  for (LONG i = 0; i < Ga[0].Num_Sets && i < GA_SETS; i++) genes += Ga[i].Gene_Tot;
  DlgShowLong(dlg, 20028, (short)genes);
  SendDlgItemMessage(dlg, 20028, EM_SETREADONLY, TRUE, 0);
  FillGenes(dlg);
  DlgShowCheck(dlg, 20024, g.Dsp_Score_Stat == 1);
  DlgShowCheck(dlg, 20025, g.Dsp_Pop_Stat == 1);
  DlgShowCheck(dlg, 20026, g.Dsp_PopDist_Stat == 1);
  DlgShowText(dlg, 20009, g.Exe_Path);
  DlgShowLong(dlg, 20029, g.ECyc_Update);
  DlgShowCheck(dlg, 783, Sim.Control_Stat == 1);
  DlgShowLong(dlg, 350, Mti.Proc_Use);
  // An open QorCalc dialog is re-initialised too, so it shows the same record values.
  if (Sim.QorCalc_Hwnd) Refresh(Sim.QorCalc_Hwnd);
  return TRUE;
}

// OK, RUN and WRITE FILE: the restore box and the program path.
void CommonRead(HWND dlg) {
  GADEF &g = G();
  // The restore box is read on every call. The path is read only when its edit was changed.
  g.RestorePop_Stat = DlgReadCheck(dlg, 20035) ? 1 : 0;
  if (DlgTakeModified(dlg, 20009)) DlgReadText(dlg, 20009, g.Exe_Path, L"GA EXECUTABLE");
}

// The run settings: names as single words, numbers, the disk and limit
// boxes and the two point limits; only what the user changed is read.
void ReadGroup(HWND dlg) {
  GADEF &g = G();
  // Each edit is read only if changed, so untouched numbers keep their stored values. The disk
  // box, the limit box and the two limits below are read on every call.
  if (DlgTakeModified(dlg, 20014)) DlgReadWord(dlg, 20014, g.ScorePrm_TFlnm, L"SCORE OUT FLNM");
  if (DlgTakeModified(dlg, 20015)) DlgReadWord(dlg, 20015, g.Pop_TFlnm, L"POP FLNM");
  GaReadChangedLong(dlg, 20016, &g.Num_Gen);
  GaReadChangedLong(dlg, 20017, &g.Pop_Size);
  GaReadChangedLong(dlg, 20018, &g.Repl_Size);
  if (DlgTakeModified(dlg, 20019)) DlgReadFloat(dlg, 20019, &g.Cross_Prob);
  if (DlgTakeModified(dlg, 20020)) DlgReadFloat(dlg, 20020, &g.Mut_Prob);
  GaReadChangedShort(dlg, 20021, &g.Seed);
  GaReadChangedLong(dlg, 20023, &g.Score_CCRadius);
  GaReadChangedLong(dlg, 20029, &g.ECyc_Update);
  if (DlgTakeModified(dlg, 20013)) DlgReadWord(dlg, 20013, g.ExptData_TFlnm, L"EXPT DATA FLNM");
  g.ExptDisk_Stat = DlgReadCheck(dlg, 20034) ? 1 : 0;
  Cnv.Limit_Stat[0] = DlgReadCheck(dlg, 2341) ? 1 : 0;
  GaReadChangedLong(dlg, 3502, &Win.Mark_LAry[0][0]);
  GaReadChangedLong(dlg, 3503, &Win.Mark_LAry[0][1]);
}

// NEXT INP and BASE OUT FLNM; a new base name names the score and population
// files after it and reads that population.
void OutputNames(HWND dlg, int id) {
  GADEF &g = G();
  // Both flags are taken before either name is read, so a change to either edit reads both names.
  BOOL next = DlgTakeModified(dlg, 20011), base = DlgTakeModified(dlg, 20012);
  if (!next && !base) return;
  DlgReadWord(dlg, 20011, g.NextInput_TFlnm, L"NEXT INP");
  DlgReadWord(dlg, 20012, g.BaseOut_TFlnm, L"BASE OUT FLNM");
  // Only leaving BASE OUT renames the outputs. Example: base "run1" gives "run1.gao" and
  // "run1.gap", each within 200 TCHARs.
  if (id == 20012) {
    TStrPrintf(g.ScorePrm_TFlnm, 200, L"%ls.gao", g.BaseOut_TFlnm);
    TStrPrintf(g.Pop_TFlnm, 200, L"%ls.gap", g.BaseOut_TFlnm);
  }
  // The population is then read from Pop_TFlnm, which may just have been renamed.
  GaReadPopFile(&g);
  Refresh(dlg);
}

// The chain from Input_TFlnm and, when it was read, its population.
void ReadChain(HWND dlg) {
  // The population is read only when the chain read reports success. The refresh and repaint
  // happen either way.
  if (GaMultiReadInputPrm()) GaReadPopFile(&G());
  Refresh(dlg);
  RepaintChild();
}

// Opens child plot window [0][0] while the score or the population is
// shown and closes it when neither is.
void DisplayStep(HWND dlg) {
  GADEF &g = G();
  if (g.Dsp_Score_Stat == 1 || g.Dsp_Pop_Stat == 1) {
    // Child_Stat[0][0] keeps the result of the open or close call. RepaintChild relies on it.
    Win.Child_Stat[0][0] = ShellChildWindowOpenClose(TRUE, 0, 0);
    if (!Win.Child_Stat[0][0]) {
      // If the window cannot open, both display flags are cleared. The two boxes below are
      // re-shown unchecked.
      g.Dsp_Score_Stat = g.Dsp_Pop_Stat = 0;
      ShellMessage(L"Error", L"GA SCORE/POP ANALYSIS\n\nFAILED TO CREATE DISPLAY WINDOW\n\nABORTING");
    }
  } else {
    Win.Child_Stat[0][0] = ShellChildWindowOpenClose(FALSE, 0, 0);
  }
  DlgShowCheck(dlg, 20024, g.Dsp_Score_Stat == 1);
  DlgShowCheck(dlg, 20025, g.Dsp_Pop_Stat == 1);
  // The vertical scale is reset to 1.0 on every open or close.
  g.Dsp_Y_Mult = 1.0;
}

void ShowScoreOrPopulation(HWND dlg, int id) {
  GADEF &g = G();
  g.Dsp_Score_Stat = DlgReadCheck(dlg, 20024) ? 1 : 0;
  g.Dsp_Pop_Stat = DlgReadCheck(dlg, 20025) ? 1 : 0;
  // The score and population boxes exclude each other: clicking one clears the other's flag.
  if (id == 20024) {
    g.Dsp_Pop_Stat = 0;
    if (g.Dsp_Score_Stat == 1 && !PlatformFileExists(g.ScorePrm_TFlnm)) {
      g.Dsp_Score_Stat = 0;
      ShellStatus(2, L"GA - FAILED TO ACCESS SCORE FILE=[%ls]", g.ScorePrm_TFlnm);
    } else {
      ShellStatus(2, L"GA - SCORE FILE=[%ls] READ", g.ScorePrm_TFlnm);
    }
  } else {
    g.Dsp_Score_Stat = 0;
    BOOL failed = FALSE;
    if (g.Dsp_Pop_Stat == 1) {
      // The flag becomes the read result, so a failed read unchecks the population display.
      g.Dsp_Pop_Stat = GaReadPopFile(&g);
      failed = !g.Dsp_Pop_Stat;
    }
    if (failed)
      ShellStatus(2, L"GA - FAILED TO ACCESS POP FILE=[%ls]", g.Pop_TFlnm);
    else
      ShellStatus(2, L"GA - POP FILE=[%ls] READ", g.Pop_TFlnm);
    // Refreshed so that the gene list reflects the population just read.
    Refresh(dlg);
  }
  DisplayStep(dlg);
}

void SelectGene(HWND dlg) {
  GADEF &g = G();
  // Choosing a gene switches the display to the population and rereads its file before storing the
  // choice.
  g.Dsp_Score_Stat = 0;
  g.Dsp_Pop_Stat = 1;
  int sel = DlgSpinnerValue(dlg, 20027);
  GaReadPopFile(&g);
  g.Gene_Sel = (short)sel;
  // The dialog is rebuilt only when the chosen row lies beyond Gene_Tot.
  if (g.Gene_Sel > g.Gene_Tot) Refresh(dlg);
  DisplayStep(dlg);
}

// SIM UPD: the chosen simulation set receives GA set 0 after the user agreed
// to replace or create its simulation file.
void SimulationUpdate(HWND dlg) {
  GADEF &g = G();
  int s = DlgSpinnerValue(dlg, 20036);
  // Any index outside the nine simulation sets is ignored, including a negative one.
  if (s < 0 || s > 8) return;
  DlgSpinnerShow(dlg, 20036, s);
  // The label is stored before the running check, so it stays changed even when the update is
  // refused.
  TStrSet(g.Chn_Lbl_TStr, Sim.Chn_Lbl_TList[s]);
  if (GaRunProcessRunning()) {
    ShellMessage(L"Warning", L"GA SIM UPDATE STILL RUNNING\n\nWAIT FOR IT TO FINISH");
    return;
  }
  TCHAR file[220];
  TStrPrintf(file, 220, L"%ls.VXS", Sim.Dsp_TFlnm[s]);
  // The question depends on the file: a missing file asks to create it; an existing one with
  // FI_AsnMod_Stat 1 warns about its modified assignment; any other asks to overwrite.
  const TCHAR *what = !PlatformFileExists(file)     ? L"CREATE SIM [YES] | ABORT [NO]?"
                      : Sim.FI_AsnMod_Stat[s] == 1 ? L"SIM EXISTS & HAS MODIFIED JKK ASN\n\nOVERWRITE SIM [YES] | ABORT [NO]?"
                                                   : L"SIM EXISTS\n\nOVERWRITE SIM [YES] | ABORT [NO]?";
  const TCHAR *assoc =
      Sim.Dsp_Assoc_Chn[s] == 9 ? L"\n\nASSOCIATED EXPT CHN [CHN] IN SIM CTL DIALOG SHOULD BE DEFINED" : L"";
  if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\n%ls%ls", SimLbl((short)s), SimName((short)s), what, assoc) == IDYES)
    GaRunProcessStart((short)s);
}

void SimControl(HWND dlg) {
  Sim.Control_Stat = DlgReadCheck(dlg, 783) ? 1 : 0;
  // With no control dialog linked, the box and the status are both forced off.
  if (ShellLink.SimControlDialog == nullptr) {
    NotAvailable(L"SIM CONTROL DIALOG");
    Sim.Control_Stat = 0;
    DlgShowCheck(dlg, 783, FALSE);
    return;
  }
  // The value returned by the control dialog becomes the new status.
  Sim.Control_Stat = ShellLink.SimControlDialog(Sim.Control_Stat, Win.Parent_Hwnd);
}

void Nproc(HWND dlg) {
  short n = Mti.Proc_Use;
  // Read only when changed and parsed. Values above 30 are capped, so 48 becomes 30. The refresh
  // then shows the stored count, which replaces unparsable text.
  if (DlgTakeModified(dlg, 350) && DlgReadShort(dlg, 350, &n)) Mti.Proc_Use = n > 30 ? 30 : n;
  Refresh(dlg);
}

void InputFile(HWND dlg, short io_cmd) {
  if (FilePickerLink.InputFileWin95 == nullptr) {
    NotAvailable(L"INPUT FILE PICKER");
    return;
  }
  // In mode 1, the restore box and program path are stored before the picker runs. Only the
  // input-name edit is updated on success.
  if (io_cmd == 1) {
    CommonRead(dlg);
    if (FilePickerLink.InputFileWin95(1, L"GA", dlg)) DlgShowText(dlg, 20010, G().Input_TFlnm);
    return;
  }
  // In mode 0, a successful pick rereads the population. The whole dialog is refreshed whatever
  // the outcome.
  if (FilePickerLink.InputFileWin95(0, L"GA", dlg)) GaReadPopFile(&G());
  Refresh(dlg);
}

void Modal(HWND dlg, int id, DLGPROC proc, BOOL refresh) {
  // Only a result of 1, which the gene dialogs return for IDOK, repaints the main window and
  // optionally refreshes this dialog.
  if (DialogBox(nullptr, MAKEINTRESOURCE(id), dlg, proc) != 1) return;
  RepaintMain();
  if (refresh) Refresh(dlg);
}

// Edits: what leaving each of them does.
void EditCommand(HWND dlg, int id) {
  GADEF &g = G();
  switch (id) {
    case 20010:
      // The chain is reread only when the input name actually changed.
      if (!DlgTakeModified(dlg, 20010)) return;
      DlgReadText(dlg, 20010, g.Input_TFlnm, L"GA INPUT FLNM");
      ReadChain(dlg);
      return;
    case 20011:
    case 20012:
      OutputNames(dlg, id);
      return;
    case 20009:
      if (!DlgTakeModified(dlg, 20009)) return;
      DlgReadText(dlg, 20009, g.Exe_Path, L"GA EXECUTABLE");
      if (RotorExeResourceFile) RotorExeResourceFile(FALSE);
      return;
    case 350:
      Nproc(dlg);
      return;
  }
  // Leaving any run-setting edit reads the whole group. Ids not listed here are ignored.
  for (int e : kGroupEdits)
    if (e == id) ReadGroup(dlg);
}

void ButtonCommand(HWND dlg, int id) {
  GADEF &g = G();
  switch (id) {
    case IDOK:
      CommonRead(dlg);
      g.Dialog_Hwnd = nullptr;
      // Edits were already stored when they lost focus. CANCEL below therefore does not undo them;
      // it only skips the final restore and path read.
      EndDialog(dlg, 1);
      break;
    case IDCANCEL:
      g.Dialog_Hwnd = nullptr;
      EndDialog(dlg, 2);
      break;
    case 20008:
      CommonRead(dlg);
      // The settings are stored before the optimizer starts. Afterwards the dialog and plot show
      // the new state.
      GaOptimizerStart();
      Refresh(dlg);
      RepaintChild();
      break;
    case 8151:
      InputFile(dlg, 1);
      break;
    case 8150:
      InputFile(dlg, 0);
      break;
    case 20034:
      ReadGroup(dlg);
      break;
    case 2341:
      Cnv.Limit_Stat[0] = DlgReadCheck(dlg, 2341) ? 1 : 0;
      // Refreshed so that the read-only state of the point-limit edits follows the box.
      Refresh(dlg);
      break;
    case 783:
      SimControl(dlg);
      break;
    case 31:
      if (FilePickerLink.WordPadFileWin95) FilePickerLink.WordPadFileWin95(dlg);
      else NotAvailable(L"TEXT FILE PICKER");
      break;
    case 107:
      Modal(dlg, 200, QorCalcProc, TRUE);
      break;
    case 117:
      Modal(dlg, 20004, GaRRPrmsProc, FALSE);
      break;
    case 118:
      Modal(dlg, 20005, GaNRRPrmsProc, FALSE);
      break;
    case 20030:
      // Only the FALSE direction refreshes the dialog afterwards.
      Ga2QorPrmCopy(&g, TRUE);
      break;
    case 20031:
      Ga2QorPrmCopy(&g, FALSE);
      Refresh(dlg);
      break;
    case 20032:
      // Mutra.gai is used only if it exists. Otherwise the chain named by the current Input_TFlnm
      // is reread.
      if (PlatformFileExists(L"Mutra.gai")) TStrSet(g.Input_TFlnm, L"Mutra.gai");
      ReadChain(dlg);
      break;
    case 20033:
      // GetAve_Stat is 1 only for the duration of the analysis call. The dialog refreshes when the
      // analysis returns nonzero.
      g.GetAve_Stat = 1;
      if (GaPopAnalysis(&g)) Refresh(dlg);
      g.GetAve_Stat = 0;
      RepaintChild();
      break;
    case 20026:
      g.Dsp_PopDist_Stat = DlgReadCheck(dlg, 20026) ? 1 : 0;
      RepaintChild();
      break;
    case 20024:
    case 20025:
      ShowScoreOrPopulation(dlg, id);
      break;
  }
}

void Command(HWND dlg, int id, int code) {
  switch (id) {
    // The list controls are dispatched by id before any notification code is looked at.
    case 20022: {
      GADEF &g = G();
      int sel = DlgSpinnerValue(dlg, 20022);
      // Selections outside 0..3 leave the score function unchanged.
      if (sel >= 0 && sel <= 3) {
        g.Score_Func_Sel = (short)sel;
        TStrSet(g.Score_Func_TStr, g.Score_Func_TList[sel]);
      }
      return;
    }
    case 20027:
      if (code == LBN_SELCHANGE) SelectGene(dlg);
      return;
    case 20036:
      if (code == LBN_SELCHANGE) SimulationUpdate(dlg);
      return;
  }
  // Other controls are routed by notification code: focus loss goes to edits, clicks go to
  // buttons, and anything else is ignored.
  if (code == EN_KILLFOCUS)
    EditCommand(dlg, id);
  else if (code == BN_CLICKED)
    ButtonCommand(dlg, id);
}

}  // namespace

INT_PTR GaDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return InitDialog(dlg);
    case WM_COMMAND:
      // Every WM_COMMAND is reported as handled. Other messages apart from initialisation return
      // FALSE.
      Command(dlg, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}
