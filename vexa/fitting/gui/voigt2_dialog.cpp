// The Voigt+ fit dialog 1402 of a simulation set: the HITRAN sets summed into
// the fit set, their groups, the EOM option, lines added by hand, the sensor
// logs of pressure, temperature and path, the range bins, the fit parameter
// file and the vibrational anharmonicity model.
//
// The selectors of the lists (HITRAN set, group, added line) belong to each
// set and are held inside what that set has. While the set's fit runs every
// change is refused with a message; only the file writer, the selectors and
// the close box act.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/gui/fit_dialog_common.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"

namespace {

FITDIALOGKIND voigt2_kind = {IDD_LSF_VOIGT2, LsfVoigt2Proc, Lsf.Voigt2Dialog_Hwnd, 9,
                             L"FAILED TO CREATE LSF VOIGT2 DIALOG", FALSE, {}};

const TCHAR kStatRefused[] = L"STOP NLLSF FIRST\n\nSTAT NOT MODIFIED";
const TCHAR kSharedRefused[] = L"STOP NLLSF FIRST\n\nSTAT | PARAMETERS NOT MODIFIED";
const TCHAR kLogRefused[] = L"STOP NLLSF FIRST\n\nSTAT & PARAMETERS NOT MODIFIED";

// The HITRAN set, group and added line in view, per set.
short ht_set[9];
LONG grp_set[9];
LONG addln_sel[9];

// Only the first 18 group labels can be listed and selected. Example: 25 labels give 18, and 5
// give 5.
LONG Groups(short s) { return Lsf.UpdHT_GroupLbl_Tot[s] < 18 ? Lsf.UpdHT_GroupLbl_Tot[s] : 18; }

void ClampSelectors(short s) {
  if (ht_set[s] < 0 || ht_set[s] > 8) ht_set[s] = 0;
  // With no groups the group selector is 0.
  if (grp_set[s] >= Groups(s)) grp_set[s] = Groups(s) > 0 ? Groups(s) - 1 : 0;
  if (grp_set[s] < 0) grp_set[s] = 0;
  // addln_sel may equal UpdHT_AddLn_Tot. That position is the empty slot where AddedLine appends a
  // new line.
  if (addln_sel[s] > Lsf.UpdHT_AddLn_Tot[s]) addln_sel[s] = Lsf.UpdHT_AddLn_Tot[s];
  if (addln_sel[s] < 0) addln_sel[s] = 0;
}

LONG SelectedLine(short s) {
  LONG i = Lsf.Ln_Sel[s];
  // A stored selection outside the set's current lines counts as no line (-1).
  return (i >= 0 && i < Sim.FI_Lines[s]) ? i : -1;
}

BOOL LineRowsOpen(short s) { return !Sim.VXS_Edit_Stat[s] || Sim.FI_QN_List_Sel[s] != 0; }

void ShowText(HWND dlg, int id, const TCHAR *text) {
  DlgShowText(dlg, id, text);
  DlgClearModified(dlg, id);
}

// The sensor logs: pressure (0), temperature (1), path (2).
struct LogRow {
  short set;
  int series;  // 0 pressures, 1 temperatures, 2 path lengths
  int box, name;
  BOOL *stat;
  int *fd;
  LONG *sz;
  TCHAR *flnm;
  const TCHAR *what;
  const TCHAR *kind;
};

// The rows are built on each call. Their pointers point into the set's Lsf members, so writes
// through a row change the set's own state. The row order 0, 1, 2 must match the order of
// IDC_LV2_PRES, TEMP, PATH and of their _FLNM ids, because Command takes k as an id offset.
LogRow Log(short s, int k) {
  const LogRow rows[3] = {
      {s, 0, IDC_LV2_PRES, IDC_LV2_PRES_FLNM, &Lsf.UpdHT_Pres_Stat[s], &Lsf.UpdHT_Pres_Fd[s], &Lsf.UpdHT_Pres_Sz[s],
       Lsf.UpdHT_Pres_TFlnm[s], L"PRESSURE", L"PRES"},
      {s, 1, IDC_LV2_TEMP, IDC_LV2_TEMP_FLNM, &Lsf.UpdHT_Temp_Stat[s], &Lsf.UpdHT_Temp_Fd[s], &Lsf.UpdHT_Temp_Sz[s],
       Lsf.UpdHT_Temp_TFlnm[s], L"TEMPERATURE", L"TEMP"},
      {s, 2, IDC_LV2_PATH, IDC_LV2_PATH_FLNM, &Lsf.UpdHT_Path_Stat[s], &Lsf.UpdHT_Path_Fd[s], &Lsf.UpdHT_Path_Sz[s],
       Lsf.UpdHT_Path_TFlnm[s], L"PATH", L"PATH"},
  };
  return rows[k];
}

void Refresh(HWND dlg, short s) {
  if (Debug.Func_Stat == 1) DebugPrint(3, L"LsfVoigt2Proc() - INITDIALOG", 0);
  ClampSelectors(s);
  SetDlgItemText(dlg, IDC_FIT_BAR, L"");
  for (short k = 0; k < 9; k++) {
    // A set marked for summing that is no longer a HITRAN file is dropped from the sum, with a
    // status text.
    if (Sim.Sum_Stat[k] && !Sim.HT_Global_Stat[k]) {
      Sim.Sum_Stat[k] = 0;
      FitStatus(L"[%ls] SIM [%ls] - NOT HITRAN FILE", Sim.Chn_Lbl_TList[k], Sim.Dsp_TFlnm[k]);
    }
  }
  const short h = ht_set[s];
  DlgSpinnerFill(dlg, IDC_LV2_SIM, Sim.Chn_Lbl_TList, h);
  // A cursor of (WPARAM)-1 clears the selection, so the highlight shows whether the set in view is
  // summed.
  SendDlgItemMessage(dlg, IDC_LV2_SIM, LB_SETCURSEL, Sim.Sum_Stat[h] ? h : (WPARAM)-1, 0);
  LONG summed = 0;
  for (short k = 0; k < 9; k++) summed += Sim.HT_Global_Stat[k] && Sim.Sum_Stat[k];
  // The count of summed HITRAN sets is stored for DefineSim, which refuses when it is 0.
  Lsf.UpdHT_HTSim_Tot[s] = summed;

  SendDlgItemMessage(dlg, IDC_LV2_GROUP, LB_RESETCONTENT, 0, 0);
  for (LONG g = 0; g < Groups(s); g++) {
    // Each label is read as at most 3 bytes of UTF-8, stopping at a NUL within them, and is
    // widened for the list box.
    const std::wstring lbl = Utf8ToWide(std::string(Lsf.UpdHT_GroupLbl_TList[s][g], strnlen(Lsf.UpdHT_GroupLbl_TList[s][g], 3)));
    SendDlgItemMessage(dlg, IDC_LV2_GROUP, LB_ADDSTRING, 0, (LPARAM)lbl.c_str());
  }
  const LONG g = grp_set[s];
  // With no groups the group fields keep their previous contents.
  if (Groups(s) > 0) {
    DlgSpinnerShow(dlg, IDC_LV2_GROUP, (int)g);
    SendDlgItemMessage(dlg, IDC_LV2_GROUP, LB_SETCURSEL, Lsf.UpdHT_GroupLbl_Stat[s][g] ? g : (WPARAM)-1, 0);
    // The group intensity arrays stay null until DefineSim makes them, and then their fields are
    // not written.
    if (Lsf.UpdHT_GroupLbl_Itn[s]) FitShow(dlg, IDC_LV2_GRP_ITN, L"%.8e", Lsf.UpdHT_GroupLbl_Itn[s][g]);
    if (Lsf.UpdHT_GroupLbl_Itn_SD[s]) FitShow(dlg, IDC_LV2_GRP_UNC, L"%.3e", Lsf.UpdHT_GroupLbl_Itn_SD[s][g]);
    FitReadOnly(dlg, IDC_LV2_GRP_UNC, TRUE);
  }

  for (int k = 0; k < 3; k++) {
    const LogRow r = Log(s, k);
    DlgShowCheck(dlg, r.box, *r.stat);
    ShowText(dlg, r.name, r.flnm);
  }
  DlgShowCheck(dlg, IDC_LV2_EOM, Lsf.UpdHT_EOM_Stat[s]);
  DlgShowCheck(dlg, IDC_LV2_ADDLN, Lsf.UpdHT_AddLn_Stat[s]);
  DlgShowCheck(dlg, IDC_LV2_BINS, Sim.FI_LS_MtnAve_Stat[s]);
  FitShow(dlg, IDC_LV2_PATH_SCL, L"%lf", Lsf.UpdHT_Path_Scl[s]);
  FitShowLong(dlg, IDC_LV2_AVE, Lsf.UpdHT_PTPAve[s]);
  FitShow(dlg, IDC_LV2_ITNCUT, L"%f", Lsf.UpdHT_ItnCut[s][h]);
  FitShow(dlg, IDC_LV2_EOM_CTR, L"%lf", Lsf.UpdHT_EOM_CtrFrq[s]);
  FitShow(dlg, IDC_LV2_EOM_SCL, L"%f", Lsf.UpdHT_EOM_ItnScl[s]);
  FitReadOnly(dlg, IDC_LV2_EOM_CTR, !Lsf.UpdHT_EOM_Stat[s]);
  FitReadOnly(dlg, IDC_LV2_EOM_SCL, !Lsf.UpdHT_EOM_Stat[s]);
  const LONG a = addln_sel[s];
  // At the new-line slot (a == UpdHT_AddLn_Tot), or while the arrays are missing, both fields are
  // blank, ready for a new line.
  if (a < Lsf.UpdHT_AddLn_Tot[s] && Lsf.UpdHT_AddLn_Frq[s] && Lsf.UpdHT_AddLn_Itn[s]) {
    FitShow(dlg, IDC_LV2_ADDLN_FRQ, L"%lf", Lsf.UpdHT_AddLn_Frq[s][a]);
    FitShow(dlg, IDC_LV2_ADDLN_ITN, L"%f", Lsf.UpdHT_AddLn_Itn[s][a]);
  } else {
    ShowText(dlg, IDC_LV2_ADDLN_FRQ, L"");
    ShowText(dlg, IDC_LV2_ADDLN_ITN, L"");
  }
  FitReadOnly(dlg, IDC_LV2_ADDLN_FRQ, !Lsf.UpdHT_AddLn_Stat[s]);
  FitReadOnly(dlg, IDC_LV2_ADDLN_ITN, !Lsf.UpdHT_AddLn_Stat[s]);

  FitShowLong(dlg, IDC_LV2_HTLINES, Lsf.UpdHT_Lines[s][h]);
  FitReadOnly(dlg, IDC_LV2_HTLINES, TRUE);
  FitShowLong(dlg, IDC_LV2_BINS_TOT, Sim.FI_LS_MtnAve_Tot[s]);
  FitShow(dlg, IDC_LV2_PRES_LO, L"%lf", Sim.FI_LS_MtnAve_AirPresLo[s]);
  FitShow(dlg, IDC_LV2_PRES_HI, L"%lf", Sim.FI_LS_MtnAve_AirPresHi[s]);
  FitShow(dlg, IDC_LV2_TEMP_LO, L"%lf", Sim.FI_LS_MtnAve_AirTempLo[s]);
  FitShow(dlg, IDC_LV2_TEMP_HI, L"%lf", Sim.FI_LS_MtnAve_AirTempHi[s]);
  ShowText(dlg, IDC_LV2_LOGFLNM, Lsf.Log_TFlnm[s]);
  DlgShowCheck(dlg, IDC_LV2_VIB_STAT, Sim.Vib_Stat[s]);
  DlgShowCheck(dlg, IDC_LV2_VIB_UPD, Vib.PopUpdate_Stat[s]);
  DlgShowCheck(dlg, IDC_LV2_UMOR, Vib.ElecAnharm_Stat[s]);
  DlgShowCheck(dlg, IDC_LV2_COMB, Vib.Comb_Stat[s]);
  FitShow(dlg, IDC_LV2_VIB_TEMP, L"%.1lf", Vib.Temp[s]);
  FitShow(dlg, IDC_LV2_XCUT, L"%.1lf", Vib.Erg_KTCut[s]);
  FitShow(dlg, IDC_LV2_PF_E, L"%.5le", Vib.PartFun_E[s]);
  FitShow(dlg, IDC_LV2_PF_A, L"%.5le", Vib.PartFun_A[s]);
  FitReadOnly(dlg, IDC_LV2_PF_E, TRUE);
  FitReadOnly(dlg, IDC_LV2_PF_A, TRUE);
  const LONG i = SelectedLine(s);
  if (LineRowsOpen(s) && i >= 0) {
    DlgShowCheck(dlg, IDC_LV2_XE_STAT, Sim.FI_LS_VarStat[s][5 * i + 4]);
    FitShow(dlg, IDC_LV2_XE, L"%.8le", Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][i] : 0.0);
    FitShow(dlg, IDC_LV2_XE_SD, L"%.3e", Sim.FI_LS_StdDev[s][5 * i + 4]);
    FitReadOnly(dlg, IDC_LV2_XE_SD, TRUE);
  }
  if (Debug.Func_Stat == 1) DebugPrint(3, L"LsfVoigt2Proc() - INITDIALOG", 1);
}

// The first word of a field into a name member of 200 characters; FALSE
// (member kept) for an empty field or a word that does not fit.
BOOL ReadWord(HWND dlg, int id, TCHAR *member) { return DlgReadWord(dlg, id, member, 200, L"FILE NAME"); }

void RefreshPanel(void) {
  if (Sim.Control_Stat) FitRefresh(Sim.Control_Hwnd);
}

void SharedTakeOver(HWND dlg, short s, int origin) {
  if (FitRefuseWhileRunning(dlg, s, kSharedRefused)) return;
  DlgReadFloat(dlg, IDC_LV2_ITNCUT, &Lsf.UpdHT_ItnCut[s][ht_set[s]]);
  DlgReadFloat(dlg, IDC_LV2_EOM_SCL, &Lsf.UpdHT_EOM_ItnScl[s]);
  // The group intensity is taken only while groups are on and the array exists, into the group in
  // view.
  if (Lsf.UpdHT_Group_Stat[s] && Groups(s) > 0 && Lsf.UpdHT_GroupLbl_Itn[s])
    DlgReadFloat(dlg, IDC_LV2_GRP_ITN, &Lsf.UpdHT_GroupLbl_Itn[s][grp_set[s]]);
  // An empty field keeps the stored name.
  ReadWord(dlg, IDC_LV2_LOGFLNM, Lsf.Log_TFlnm[s]);
  // VoigtNLLsfAlloc(2, 0, s) runs before SelectedLine, so the line check below sees the set as
  // that call leaves it.
  if (origin == IDC_LV2_INIT) VoigtNLLsfAlloc(2, 0, s);
  const LONG i = SelectedLine(s);
  const BOOL line_rows = LineRowsOpen(s) && i >= 0;
  // With SetAll on, a click on the box sets its state on every line of the set. Other origins
  // change only the selected line below.
  if (line_rows && Lsf.SetAll_Stat[s] && origin == IDC_LV2_XE_STAT) {
    const BOOL flag = DlgReadCheck(dlg, IDC_LV2_XE_STAT);
    for (LONG l = 0; l < Sim.FI_Lines[s]; l++) Sim.FI_LS_VarStat[s][5 * l + 4] = flag;
  }
  Vib.Comb_Stat[s] = DlgReadCheck(dlg, IDC_LV2_COMB);
  Vib.PopUpdate_Stat[s] = DlgReadCheck(dlg, IDC_LV2_VIB_UPD);
  Vib.ElecAnharm_Stat[s] = DlgReadCheck(dlg, IDC_LV2_UMOR);
  if (line_rows) {
    Sim.FI_LS_VarStat[s][5 * i + 4] = DlgReadCheck(dlg, IDC_LV2_XE_STAT);
    if (Sim.FI_Exp_Erg[s]) DlgReadDouble(dlg, IDC_LV2_XE, &Sim.FI_Exp_Erg[s][i]);
  }
  FitRefresh(dlg);
  // Only the COMB box repaints the main window.
  if (origin == IDC_LV2_COMB) FitRepaintMain(L"CB2_87P");
}

// Reads the first value of an opened log into the conditions of every
// HITRAN set; returns the number of sets updated.
int ApplyFirstValue(short s, int k, const LogRow &r) {
  float v;
  // The log is read from its start, taking its first value as a 4-byte float.
  if (lseek(*r.fd, 0, SEEK_SET) != 0 || read(*r.fd, &v, 4) != 4) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO READ %ls FROM [%ls]\n\nABORTING", Sim.Chn_Lbl_TList[s],
                 Sim.Dsp_TFlnm[s], r.what, r.flnm);
    return 0;
  }
  int updated = 0;
  for (short h = 0; h < 9; h++) {
    // Only sets that are HITRAN files are updated, and the return value counts them.
    if (!Sim.HT_Global_Stat[h]) continue;
    if (k == 0) {
      // The value is divided by 760. Example: 380 gives 0.5, and with 400 PPM the self pressure is
      // 0.5 * 400e-6 = 2e-4.
      Sim.HT_Air_Pres[h] = v / 760.0;
      if (Sim.HT_PPM_Stat[h]) Sim.HT_Self_Pres[h] = v / 760.0 * Sim.HT_Pres_PPM[h] * 1e-6;
    } else if (k == 1) {
      // 273.15 is added. Example: 20 gives 293.15.
      Sim.HT_Air_Temp[h] = v + 273.15;
    } else {
      // The path scale used here is the one LogCommand read from its field when the path log was
      // opened.
      Sim.HT_PathLength[h] = v * Lsf.UpdHT_Path_Scl[s];
    }
    updated++;
    // The track bars of displayed sets are refreshed so they show the new conditions.
    if (Sim.HT_TrackBar_Stat[h] && Sim.Dsp_Stat[h]) FitRefresh(Sim.HT_TrackBar_Hwnd[h]);
  }
  return updated;
}

void CloseLog(const LogRow &r) {
  // The log is closed through the set's checked input. The row's fields are then reset, so the row
  // reads as closed and holds no descriptor.
  FitSeriesInput(r.set, r.series)->Close();
  *r.fd = -1;
  *r.stat = 0;
  *r.sz = 0;
}

// A sensor log row: its box (from_box) or a new name or path scale.
void LogCommand(HWND dlg, short s, int k, BOOL from_box) {
  if (FitRefuseWhileRunning(dlg, s, kLogRefused)) return;
  const LogRow r = Log(s, k);
  // A new name replaces an open log: the old one is closed first, so the branch below opens the
  // new file. If ReadWord refuses the word, the old name is opened again.
  if (!from_box) {
    if (*r.stat) CloseLog(r);
    ReadWord(dlg, r.name, r.flnm);
  }
  if (!*r.stat) {
    // A regular file only (a FIFO would hold the dialog, a device never
    // end), checked while the fit reads it.
    CheckedInput *in = FitSeriesInput(s, k);
    const int fd = in->Open(r.flnm) ? in->Fd() : -1;
    if (fd < 0) {
      ShellMessage(L"Error", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", r.flnm,
                   in->OpenFault().c_str());
    } else {
      *r.fd = fd;
      *r.stat = 1;
      *r.sz = (LONG)std::min<long long>(in->Bytes() / 4, INT32_MAX);
      if (k == 2) DlgReadDouble(dlg, IDC_LV2_PATH_SCL, &Lsf.UpdHT_Path_Scl[s]);
      // An empty file opens with no sets updated.
      const int updated = *r.sz > 0 ? ApplyFirstValue(s, k, r) : 0;
      // The file is rewound so the fit reads it from its first value.
      lseek(fd, 0, SEEK_SET);
      FitStatus(L"HITRAN %ls FILE [%ls] OPENED: LINES=[%ld] & HT SIMS UPDATED=[%d]", r.kind, r.flnm, (long)*r.sz,
                updated);
    }
  } else if (from_box) {
    // A click on the box of an open log closes it. A name edit never reaches this branch, because
    // it has already closed the log.
    CloseLog(r);
  }
  FitRefresh(dlg);
}

void AddedLine(HWND dlg, short s) {
  static const int ids[2] = {IDC_LV2_ADDLN_FRQ, IDC_LV2_ADDLN_ITN};
  if (!FitTakeMarks(dlg, ids, 2) || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return;
  const LONG a = addln_sel[s];
  // When the selection is at the new-line slot, a line is appended with value 0. If growing either
  // array fails, line adding is switched off and the total is set to 0.
  if (a >= Lsf.UpdHT_AddLn_Tot[s]) {
    const LONG n = Lsf.UpdHT_AddLn_Tot[s] + 1;
    if (DReAlloc1Dim(&Lsf.UpdHT_AddLn_Frq[s], n) != 1 || FReAlloc1Dim(&Lsf.UpdHT_AddLn_Itn[s], n) != 1) {
      Lsf.UpdHT_AddLn_Stat[s] = 0;
      Lsf.UpdHT_AddLn_Tot[s] = 0;
      ShellMessage(L"Error", L"LsfVoigt2Proc()/Lsf.UpdHT_AddLn_Frq/UpdHT_AddLn_Itn\nCORE ALLOCATION ERROR");
      FitRefresh(dlg);
      return;
    }
    Lsf.UpdHT_AddLn_Tot[s] = n;
    Lsf.UpdHT_AddLn_Frq[s][n - 1] = 0.0;
    Lsf.UpdHT_AddLn_Itn[s][n - 1] = 0.0f;
  }
  // After an append, a equals the new last index, so at is a. The fallback to the last line covers
  // a selector past the total.
  const LONG at = a < Lsf.UpdHT_AddLn_Tot[s] ? a : Lsf.UpdHT_AddLn_Tot[s] - 1;
  DlgReadDouble(dlg, IDC_LV2_ADDLN_FRQ, &Lsf.UpdHT_AddLn_Frq[s][at]);
  DlgReadFloat(dlg, IDC_LV2_ADDLN_ITN, &Lsf.UpdHT_AddLn_Itn[s][at]);
  FitStatus(L"VOIGT ADDED LINES: CURR=[%ld] TOT=[%ld]", (long)a, (long)Lsf.UpdHT_AddLn_Tot[s]);
  FitRefresh(dlg);
}

void RangeBins(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kSharedRefused)) return;
  // Range bins need group labels, which come from UPD SIM, and individual widths. Otherwise the
  // state is not changed.
  if (Lsf.UpdHT_GroupLbl_Tot[s] == 0) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nUSE [UPD SIM] FIRST\n\nABORTING", Sim.Chn_Lbl_TList[s],
                 Sim.Dsp_TFlnm[s]);
  } else if (!Sim.FI_LS_IdvWidth_Stat[s]) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nINDIVIDUAL WIDTH STAT MUST BE TRUE\n\nABORTING",
                 Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
  } else {
    Sim.FI_LS_MtnAve_Stat[s] = !Sim.FI_LS_MtnAve_Stat[s];
    // The per-line dump is written only while Debug.Local is 114.
    for (LONG l = 0; l < Sim.FI_Lines[s] && Debug.Local == 114; l++)
      DebugArea(114, L"[%2ld] SET=[%d] IDX=[%6ld] GRP=[%d] GWID=[%f] LWID=[%f] ITN=[%f] FRQ=[%lf]\n", (long)l,
                Lsf.UpdHT_Sim_Idx[s] ? (int)Lsf.UpdHT_Sim_Idx[s][l] : 0,
                Lsf.UpdHT_Lin_Idx[s] ? (long)Lsf.UpdHT_Lin_Idx[s][l] : 0L,
                Lsf.UpdHT_GroupLbl_Set[s] ? (int)Lsf.UpdHT_GroupLbl_Set[s][l] : 0, (double)Sim.FI_Gau_FWHM[s][l],
                (double)Sim.FI_Lor_FWHM[s][l], (double)Sim.FI_Sim_Itn[s][l], Sim.FI_Sim_Erg[s][l]);
  }
  FitRefresh(dlg);
}

void RangeFields(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kSharedRefused)) return;
  DlgReadLong(dlg, IDC_LV2_AVE, &Lsf.UpdHT_PTPAve[s]);
  DlgReadDouble(dlg, IDC_LV2_PRES_LO, &Sim.FI_LS_MtnAve_AirPresLo[s]);
  DlgReadDouble(dlg, IDC_LV2_PRES_HI, &Sim.FI_LS_MtnAve_AirPresHi[s]);
  DlgReadDouble(dlg, IDC_LV2_TEMP_LO, &Sim.FI_LS_MtnAve_AirTempLo[s]);
  DlgReadDouble(dlg, IDC_LV2_TEMP_HI, &Sim.FI_LS_MtnAve_AirTempHi[s]);
  DlgReadLong(dlg, IDC_LV2_BINS_TOT, &Sim.FI_LS_MtnAve_Tot[s]);
  // At most 10 bins are used.
  if (Sim.FI_LS_MtnAve_Tot[s] > 10) Sim.FI_LS_MtnAve_Tot[s] = 10;
  const LONG n = Sim.FI_LS_MtnAve_Tot[s];
  // The bins are spaced evenly from lo to hi. Example: pressures 700 to 760 with 4 bins give a
  // step of 20, so 700, 720, 740, 760. One bin gets only lo, and 0 or fewer bins get no steps.
  const double dp = n > 1 ? (Sim.FI_LS_MtnAve_AirPresHi[s] - Sim.FI_LS_MtnAve_AirPresLo[s]) / (n - 1) : 0.0;
  const double dt = n > 1 ? (Sim.FI_LS_MtnAve_AirTempHi[s] - Sim.FI_LS_MtnAve_AirTempLo[s]) / (n - 1) : 0.0;
  for (LONG b = 0; b < n; b++) {
    Sim.FI_LS_MtnAve_AirPresStp[s][b] = Sim.FI_LS_MtnAve_AirPresLo[s] + b * dp;
    Sim.FI_LS_MtnAve_AirTempStp[s][b] = Sim.FI_LS_MtnAve_AirTempLo[s] + b * dt;
  }
  FitRefresh(dlg);
}

void DefineSim(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, L"STOP NLLSF FIRST\n\nABORTING")) return;
  const short h = ht_set[s];
  // The set being fitted must not be a HITRAN file itself.
  if (Sim.HT_Global_Stat[s]) {
    ShellMessage(L"Info",
                 L"[%ls] SIM [%ls] IS A HITRAN FILE\n\nUSE [VXS] FROM SIM CONTRL DIALOG TO WRITE VXS FILE\n\nABORTING",
                 Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
    return;
  }
  if (Lsf.UpdHT_HTSim_Tot[s] == 0) {
    // This message names the HITRAN set in view, not the fit set.
    ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nSELECT SUM STAT FOR ONE | MORE HITRAN SIMS FIRST\n\nABORTING",
                 Sim.Chn_Lbl_TList[h], Sim.Dsp_TFlnm[h]);
    return;
  }
  if (Sim.FI_LS_MtnAve_Stat[s]) {
    ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nDISABLE RANGE BIN STAT\n\nABORTING", Sim.Chn_Lbl_TList[s],
                 Sim.Dsp_TFlnm[s]);
    return;
  }
  // Only YES converts. NO goes on to the repaint and the refreshes below.
  if (ShellMessage(L"Question", L"CONVERT ALL [%ld] SUMMED HITRAN SIMS TO VXS SIM FOR FITTING [YES] | ABORT [NO]?",
                   (long)Lsf.UpdHT_HTSim_Tot[s]) == IDYES) {
    const short c = FitWinSet(s);
    if (FitLink.SimHT2VXSSum == nullptr) {
      FitNotAvailable(L"HITRAN SUMMING");
    } else if (FitLink.SimHT2VXSSum(s, TRUE, c, 1)) {
      // If the summing leaves no group labels, groups are switched off.
      if (Lsf.UpdHT_GroupLbl_Tot[s] < 1) {
        Lsf.UpdHT_Group_Stat[s] = 0;
        Lsf.UpdHT_GroupLbl_Tot[s] = 0;
        ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nVXS WRITE ERROR\n\nNO GROUP LABELS EXIST", Sim.Chn_Lbl_TList[s],
                     Sim.Dsp_TFlnm[s]);
        return;
      }
      const LONG n = Groups(s);
      if (FReAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn[s], n) != 1 || FReAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn_SD[s], n) != 1) {
        Lsf.UpdHT_Group_Stat[s] = 0;
        ShellMessage(L"Error", L"LsfVoigt2Proc()/Lsf.UpdHT_GroupLbl_Set/Lsf.UpdHT_GroupLbl_Itn\nCORE ALLOCATION ERROR");
      } else {
        Lsf.UpdHT_Group_Stat[s] = 1;
        // All group intensities start at 1.0.
        for (LONG g = 0; g < n; g++) Lsf.UpdHT_GroupLbl_Itn[s][g] = 1.0f;
      }
    }
  }
  FitRepaintMain(L"CB_0P");
  RefreshPanel();
  FitRefresh(dlg);
}

void ParameterFile(HWND dlg, short s, short io_cmd) {
  // Reading (io_cmd 0) is refused while the fit runs, but writing (1) still acts.
  if (io_cmd == 0 && FitRefuseWhileRunning(dlg, s, kSharedRefused)) return;
  if (FilePickerLink.AsnFileWin95 == nullptr) {
    FitNotAvailable(L"FIT PARAMETER FILE DIALOG");
    return;
  }
  // The main window is repainted only after a successful read.
  if (FilePickerLink.AsnFileWin95(io_cmd, s, L"NLF", Lsf.Log_TFlnm[s], dlg) && io_cmd == 0) FitRepaintMain(L"CB2_89P");
  FitRefresh(dlg);
}

void VibStat(HWND dlg, short s) {
  if (FitRefuseWhileRunning(dlg, s, kStatRefused)) return;
  const BOOL on = DlgReadCheck(dlg, IDC_LV2_VIB_STAT);
  if (FitLink.VibAllocFree == nullptr) {
    Sim.Vib_Stat[s] = 0;
    if (on) FitNotAvailable(L"HOT-BAND MODEL");
  } else {
    Sim.Vib_Stat[s] = on;
    // If the link fails for the requested state, the hot-band state is cleared.
    if (!FitLink.VibAllocFree(s, on, Sim.FI_Lines[s])) Sim.Vib_Stat[s] = 0;
  }
  FitRepaintMain(L"CB2_86P");
  FitRefresh(dlg);
}

void Scroll(HWND dlg, short s, int id, int code) {
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  // Moving the focus to the main window makes a focused edit field send EN_KILLFOCUS, so its edit
  // is taken before the refresh below rewrites the fields.
  SetFocus(Win.Parent_Hwnd);
  const int step = code == SB_LINEUP ? -1 : 1;
  if (id == IDC_LV2_SIM_SCROLL) {
    const int h = ht_set[s] + step;
    // A step past either end is ignored.
    if (h >= 0 && h <= 8) ht_set[s] = (short)h;
  } else if (id == IDC_LV2_GRP_SCROLL) {
    const LONG g = grp_set[s] + step;
    if (g >= 0 && g <= Groups(s) - 1) grp_set[s] = g;
  } else if (id == IDC_LV2_ADDLN_SCROLL) {
    const LONG a = addln_sel[s] + step;
    // The selector can reach UpdHT_AddLn_Tot, the new-line slot.
    if (a >= 0 && a <= Lsf.UpdHT_AddLn_Tot[s]) addln_sel[s] = a;
  }
  FitRefresh(dlg);
}

// An edit is taken only when the field loses focus after a change, and the change mark is cleared
// here.
BOOL EditDone(HWND dlg, int id, int code) { return code == EN_KILLFOCUS && DlgTakeModified(dlg, id); }

INT_PTR Command(HWND dlg, short s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_LV2_SIM:
      if (code != LBN_SELCHANGE) return TRUE;
      // The selection toggles the summing of the chosen set. This works even while the fit runs,
      // and a set that is not a HITRAN file cannot be summed.
      ht_set[s] = (short)DlgSpinnerValue(dlg, IDC_LV2_SIM);
      if (Sim.HT_Global_Stat[ht_set[s]]) {
        Sim.Sum_Stat[ht_set[s]] = !Sim.Sum_Stat[ht_set[s]];
      } else {
        Sim.Sum_Stat[ht_set[s]] = 0;
        FitStatus(L"[%ls] SIM [%ls] - NOT HITRAN FILE", Sim.Chn_Lbl_TList[ht_set[s]], Sim.Dsp_TFlnm[ht_set[s]]);
      }
      RefreshPanel();
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV2_GROUP:
      if (code != LBN_SELCHANGE || FitRefuseWhileRunning(dlg, s, kStatRefused)) return TRUE;
      ClampSelectors(s);
      // With no groups, the first label is cleared and not toggled.
      if (Groups(s) == 0)
        Lsf.UpdHT_GroupLbl_Stat[s][grp_set[s]] = 0;
      else
        Lsf.UpdHT_GroupLbl_Stat[s][grp_set[s]] = !Lsf.UpdHT_GroupLbl_Stat[s][grp_set[s]];
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV2_ITNCUT:
    case IDC_LV2_EOM_SCL:
    case IDC_LV2_GRP_ITN:
    case IDC_LV2_LOGFLNM:
    case IDC_LV2_XE:
      if (EditDone(dlg, id, code)) SharedTakeOver(dlg, s, id);
      return TRUE;
    case IDC_LV2_INIT:
    case IDC_LV2_XE_STAT:
    case IDC_LV2_COMB:
    case IDC_LV2_VIB_UPD:
    case IDC_LV2_UMOR:
      if (code == BN_CLICKED) SharedTakeOver(dlg, s, id);
      return TRUE;
    case IDC_LV2_VIB_STAT:
      if (code == BN_CLICKED) VibStat(dlg, s);
      return TRUE;
    case IDC_LV2_VIB_TEMP:
      if (!EditDone(dlg, id, code) || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return TRUE;
      DlgReadDouble(dlg, id, &Vib.Temp[s]);
      // A new temperature recomputes through the link when the link exists. XCUT only stores its
      // value.
      if (FitLink.VibAnharmCombPartCalc) FitLink.VibAnharmCombPartCalc(s);
      return TRUE;
    case IDC_LV2_XCUT:
      if (!EditDone(dlg, id, code) || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return TRUE;
      DlgReadDouble(dlg, id, &Vib.Erg_KTCut[s]);
      return TRUE;
    case IDC_LV2_EOM:
      if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return TRUE;
      Lsf.UpdHT_EOM_Stat[s] = !Lsf.UpdHT_EOM_Stat[s];
      // Switching EOM on centres it on the data span. Example: start 1000, step 0.01, size 200
      // give 1000 + 0.01 * 200 / 2 = 1001.
      if (Lsf.UpdHT_EOM_Stat[s]) Lsf.UpdHT_EOM_CtrFrq[s] = Dsp.Init_FrqAbs + Dsp.Frq_Stp[3] * Lsf.Seq_Sz / 2.0;
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV2_EOM_CTR:
      if (EditDone(dlg, id, code) && !FitRefuseWhileRunning(dlg, s, kSharedRefused))
        DlgReadDouble(dlg, id, &Lsf.UpdHT_EOM_CtrFrq[s]);
      return TRUE;
    case IDC_LV2_ADDLN:
      if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return TRUE;
      Lsf.UpdHT_AddLn_Stat[s] = !Lsf.UpdHT_AddLn_Stat[s];
      // Switching adding off can clear the lines. Only the total is set to 0, and the arrays are
      // kept.
      if (!Lsf.UpdHT_AddLn_Stat[s] && Lsf.UpdHT_AddLn_Tot[s] > 0 &&
          ShellMessage(L"Question", L"VOIGT ADD LINE\n\nCLEAR ALL ADDED LINES [YES] | SKIP [NO]?") == IDYES)
        Lsf.UpdHT_AddLn_Tot[s] = 0;
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV2_ADDLN_FRQ:
    case IDC_LV2_ADDLN_ITN:
      if (code == EN_KILLFOCUS) AddedLine(dlg, s);
      return TRUE;
    case IDC_LV2_PRES:
    case IDC_LV2_TEMP:
    case IDC_LV2_PATH:
      // The row index is the offset from IDC_LV2_PRES, so 0 is pressure, 1 is temperature and 2 is
      // path.
      if (code == BN_CLICKED) LogCommand(dlg, s, id - IDC_LV2_PRES, TRUE);
      return TRUE;
    case IDC_LV2_PRES_FLNM:
    case IDC_LV2_TEMP_FLNM:
    case IDC_LV2_PATH_FLNM:
      if (EditDone(dlg, id, code)) LogCommand(dlg, s, id - IDC_LV2_PRES_FLNM, FALSE);
      return TRUE;
    case IDC_LV2_PATH_SCL:
      // A scale edit opens the path log while it is closed, and the open reads the scale. While
      // the log is open, the edit is not read.
      if (EditDone(dlg, id, code) && !Lsf.UpdHT_Path_Stat[s]) LogCommand(dlg, s, 2, TRUE);
      return TRUE;
    case IDC_LV2_BINS:
      if (code == BN_CLICKED) RangeBins(dlg, s);
      return TRUE;
    case IDC_LV2_AVE:
    case IDC_LV2_BINS_TOT:
    case IDC_LV2_PRES_LO:
    case IDC_LV2_PRES_HI:
    case IDC_LV2_TEMP_LO:
    case IDC_LV2_TEMP_HI:
      if (code == EN_KILLFOCUS) RangeFields(dlg, s);
      return TRUE;
    case IDC_LV2_UPDSIM:
      if (code != BN_CLICKED || FitRefuseWhileRunning(dlg, s, kSharedRefused)) return TRUE;
      if (FitLink.SimHT2VXSUpd)
        FitLink.SimHT2VXSUpd(s);
      else
        FitNotAvailable(L"HITRAN UPDATE");
      FitRepaintMain(L"CB_0P");
      RefreshPanel();
      FitRefresh(dlg);
      return TRUE;
    case IDC_LV2_DEFSIM:
      if (code == BN_CLICKED) DefineSim(dlg, s);
      return TRUE;
    case IDC_LV2_READ:
    case IDC_LV2_WRITE:
      if (code == BN_CLICKED) ParameterFile(dlg, s, id == IDC_LV2_READ ? 0 : 1);
      return TRUE;
    case IDCANCEL:
      // IDCANCEL only hides the dialog. Open logs and the set's settings stay as they are.
      Lsf.Voigt2Dialog_Stat[s] = LsfVoigt2Dialog(s, FALSE, Win.Parent_Hwnd);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL LsfVoigt2Dialog(short sim_set, BOOL show_stat, HWND hwnd) {
  return FitDialogShow(&voigt2_kind, sim_set, show_stat, hwnd);
}

INT_PTR LsfVoigt2Proc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  short s;
  INT_PTR result;
  // When the entry step declines the message, result holds the answer, which is FALSE or the
  // colour bar's brush.
  if (!FitVoigtDialogEntry(&voigt2_kind, hwndDlg, message, lParam, &s, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Refresh(hwndDlg, s);
      return TRUE;
    case WM_VSCROLL: {
      const int code = LOWORD(wParam);
      // Scroll codes other than a line step are left to the default handling.
      if (code != SB_LINEUP && code != SB_LINEDOWN) return FALSE;
      Scroll(hwndDlg, s, GetDlgCtrlID((HWND)lParam), code);
      return TRUE;
    }
    case WM_COMMAND:
      return Command(hwndDlg, s, wParam);
  }
  return FALSE;
}
