// The push buttons and the file-name field of the simulation control panel:
// loading a set from a simulation file, an imported line list or the result
// the rotor program has just computed; writing the set's simulation file,
// synthesised spectrum, assignment file and publication table; reading and
// clearing assignments; copying the set's fitted constants to the rotor
// options; replacing channel data under the set's lines.
#include <fcntl.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/rotor/backend.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/legacy_set.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/gui/control_panel.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/set_dialogs.h"

namespace {

const TCHAR *Lbl(short s) { return Sim.Chn_Lbl_TList[s]; }
const TCHAR *Nm(short s) { return Sim.Dsp_TFlnm[s]; }

// The lines of a question about a modified set.
void ModifiedLines(short s, TCHAR *text, size_t sz) {
  if (Sim.FI_VXSMod_Stat[s]) TStrAppend(text, sz, L"SIM PRMS HAVE BEEN MODIFIED\n\n");
  if (Sim.FI_AsnMod_Stat[s]) TStrAppend(text, sz, L"SIM ASNS HAVE BEEN MODIFIED\n\n");
}

// Asks before a modified set is replaced; FALSE when the user keeps it.
BOOL ReplaceQuestion(short s) {
  if (!Sim.FI_VXSMod_Stat[s] && !Sim.FI_AsnMod_Stat[s]) return TRUE;
  TCHAR text[1000];
  TStrPrintf(text, 1000, L"[%ls] SIM [%ls]\n\n", Lbl(s), Nm(s));
  ModifiedLines(s, text, 1000);
  TStrAppend(text, 1000, L"OVERWRITE [YES] | ABORT [NO]?");
  if (ShellMessage(L"Question", L"%ls", text) != IDYES) return FALSE;
  Sim.FI_VXSMod_Stat[s] = Sim.FI_AsnMod_Stat[s] = FALSE;
  return TRUE;
}

// The first word of the column's file-name field as the set's name. An empty
// field keeps the name; a word that is no bare file name of at most 199
// characters is refused with a Warning. FALSE when refused.
BOOL NameFromField(HWND dlg, int i, short s) {
  // Room for the whole text: a word of any length is judged below.
  std::vector<TCHAR> whole((size_t)GetWindowTextLength(GetDlgItem(dlg, IDC_SC_FLNM + i)) + 1, L'\0');
  const TCHAR *word = whole.data();
  if (!DlgReadWord(dlg, IDC_SC_FLNM + i, whole.data(), whole.size(), L"SIM NAME")) return TRUE;
  if (wcslen(word) > 199 || !SimBareName(word)) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nSIM NAME [%.60ls] MUST BE A FILE NAME WITHOUT FOLDER OF AT MOST 199 "
                             L"CHARACTERS\n\nABORTING",
                 Lbl(s), Nm(s), word);
    return FALSE;
  }
  TStrSet(Sim.Dsp_TFlnm[s], word);
  return TRUE;
}

void ShowName(HWND dlg, int i, short s) {
  DlgShowText(dlg, IDC_SC_FLNM + i, Sim.Dsp_TFlnm[s]);
  DlgClearModified(dlg, IDC_SC_FLNM + i);
}

// "OPEN" (form 0, a simulation file) and "READ ASCII" "SIM" (form 1, a line
// list): the chooser of the shell loads the set; a cancelled chooser shows
// the set that was there.
void LoadPicked(HWND dlg, int i, short s, short form) {
  if (!ReplaceQuestion(s)) return;
  BOOL loaded = FilePickerLink.SimFIReadWin95 == nullptr  // no picker: as cancelled
                    ? TRUE
                    : FilePickerLink.SimFIReadWin95(Win.Parent_Hwnd, form, s);
  if (loaded) Sim.Dsp_Stat[s] = TRUE;
  ShowName(dlg, i, s);
  SimPanelDisplayUpdate(dlg, i);
}

void ReadQor(HWND dlg, int i, short s) {
  if (wcscmp(Qor.Sim_TFlnm, L"NO_SIM") == 0) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO FIND OUTPUT FILES\n\nRUN Qor FROM RIGID ROTOR DIALOG FIRST",
                 Lbl(s), Nm(s));
    return;
  }
  if (!NameFromField(dlg, i, s)) return;
  TCHAR vxs[220];
  TStrPrintf(vxs, 220, L"%ls.VXS", Nm(s));
  if (PlatformFileExists(vxs)) {
    TCHAR text[1000];
    TStrPrintf(text, 1000, L"[%ls] SIM [%ls]\n\nSIM EXISTS\n\n", Lbl(s), Nm(s));
    ModifiedLines(s, text, 1000);
    TStrAppend(text, 1000, L"OVERWRITE [YES] | ABORT [NO]?");
    if (ShellMessage(L"Question", L"%ls", text) != IDYES) return;
    Sim.FI_VXSMod_Stat[s] = Sim.FI_AsnMod_Stat[s] = FALSE;
  }
  QorRenameFiles(s);
  SimReadOutcome outcome = SIM_READ_FAILED;
  if (!SimFIReadVXSEx(s, &Sim, TRUE, FALSE, &outcome)) {
    TStrSet(Sim.Dsp_TFlnm[s], L"NoName");
    Sim.Dsp_Stat[s] = FALSE;
  } else if (outcome == SIM_READ_LOADED) {
    // The rotor program writes the older layout: keep the set in the current one.
    SimFIWriteVXS(s, &Sim);
    Sim.Dsp_Stat[s] = TRUE;
  }
  TStrSet(Qor.Sim_TFlnm, L"NO_SIM");
  Qor.Sim_AsnLns = Qor.Sim_Lines = 0;
  Qor.Sim_OmC = 0.0;
  SimRefresh(Sim.QorCalc_Hwnd);
  ShowName(dlg, i, s);
  SimPanelDisplayUpdate(dlg, i);
}

void NameField(HWND dlg, int i, short s) {
  if (!ReplaceQuestion(s)) return;
  if (!NameFromField(dlg, i, s)) {
    ShowName(dlg, i, s);
    return;
  }
  // Emptying the set ends edit mode; a set being edited stays in it, so that
  // a name without a file gives an empty set ready for lines added by hand.
  const BOOL edit = Sim.VXS_Edit_Stat[s];
  SimFIFreeVXS(s, &Sim, TRUE);
  if (!SimFI2VXS(Sim.Dsp_TFlnm[s]) || !SimFIReadVXS(s, &Sim, FALSE, TRUE)) {
    Sim.VXS_Edit_Stat[s] = edit;
    Sim.Dsp_Stat[s] = TRUE;
  }
  SimPanelDisplayUpdate(dlg, i);
}

void ReadAsciiAsn(HWND dlg, int i, short s) {
  if (Sim.FI_AsnMod_Stat[s] &&
      ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM ASNS HAVE BEEN MODIFIED\n\nOVERWRITE [YES] | ABORT [NO]?", Lbl(s),
                   Nm(s)) != IDYES)
    return;
  Sim.FI_AsnMod_Stat[s] = FALSE;
  if (!SimFIAsnRead(s, &Sim)) return;
  if (ShellLink.CaseKeyChar != nullptr) ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)L'j', 0);
  SimPanelDisplayUpdate(dlg, i);
}

BOOL AsnPicker(short s, const TCHAR *kind, TCHAR *name, HWND dlg) {
  if (FilePickerLink.AsnFileWin95 == nullptr) return FALSE;
  return FilePickerLink.AsnFileWin95(1, s, kind, name, dlg);
}

void WriteAsn(HWND dlg, short s) {
  if (AsnPicker(s, L"QOR", Sim.Asn_TFlnm[s], dlg)) TStrSet(Qor.Asn_TFlnm, Sim.Asn_TFlnm[s]);
  SimRefresh(Sim.QorCalc_Hwnd);
}

void PublicationTable(HWND dlg, short s) {
  TCHAR name[200];
  TStrSet(name, Sim.Asn_TFlnm[s]);
  TCHAR *dot = wcsrchr(name, L'.');
  if (dot != nullptr) *dot = L'\0';
  if (!TStrAppend(name, 200, L".aso")) return;
  AsnPicker(s, L"FORMAT", name, dlg);
}

void WriteBin(short s) {
  if (FilePickerLink.SimFIWriteWin95 != nullptr) FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 1, s);
  if (!Mti.FuncThread_Stat[0]) DisplayViewBuildStart(FALSE, TRUE);
}

// The header of the set's simulation file as text beside it.
void HeaderDump(short s) {
  TCHAR name[220];
  TStrPrintf(name, 220, L"%ls.VXS", Nm(s));
  // A regular file only, checked again before its dump replaces an older one.
  CheckedInput in;
  if (!in.Open(name)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN SIM FLNM=[%ls]\n\nTHE FILE %ls", name, in.OpenFault().c_str());
    return;
  }
  QORSIMDEF hdr = QorSim;
  static unsigned char buf[VXS_HDR_SIZE];
  const size_t got = in.ReadBytes(buf, VXS_HDR_SIZE);
  BOOL ok = got > 16;
  if (!ok) {
    ShellMessage(L"Warning", L"SIM FLNM=[%ls] HOLDS NO HEADER ([%lld] BYTES)\n\nABORTING", name, in.Bytes());
    return;
  }
  char version[17] = {};
  std::memcpy(version, buf, 16);
  if (VxsVersionPacked(version))
    ok = SimFIWinCnvVXS(name, in.Fd(), &hdr, FALSE);
  else
    VxsHeaderDecode(buf, got, FALSE, &hdr);
  if (ok && SimFIPrntHeaderVXS(name, &hdr, &in)) ShellMessage(L"Warning", L"SIM STRUCT FILE CREATED [%ls]", name);
}

BOOL WriteVxs(HWND dlg, short s) {
  if (Sim.HT_Global_Stat[s] == 1) {
    int a = MessageBox(Win.Parent_Hwnd,
                       L"SIM WRITE VXS\n\nWRITE HITRAN VXS FILE [YES] |\n\nCONVERT HITRAN FILE TO VXS FILE [NO] "
                       L"|\n\nABORT [CANCEL]?",
                       L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
    if (a == IDCANCEL) return TRUE;
    if (a == IDNO) {
      if (SimDialogLink.SimHT2VXSSum == nullptr) {
        ShellStatus(3, L"HITRAN CONVERSION NOT AVAILABLE IN THIS BUILD");
        return FALSE;
      }
      if (!SimDialogLink.SimHT2VXSSum(s, TRUE, 0, 0)) return FALSE;
    }
    if (a == IDYES && FilePickerLink.SimFIWriteWin95 != nullptr) FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 2, s);
  } else if (FilePickerLink.SimFIWriteWin95 != nullptr) {
    FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 2, s);
  }
  if (ShellMessage(L"Question", L"SIM WRITE VXS\n\nWRITE ASCII VXS HEADER FILE [YES] | SKIP [NO]?") == IDYES)
    HeaderDump(s);
  SimRefresh(dlg);
  return TRUE;
}

// The fitted constants of the set into the rotor options, with deviations
// from the covariance matrix when the set has one. FALSE when the matrix does
// not fit the fitted constants.
BOOL CopyToRotor(short s) {
  const short fit = Sim.Fit_State[s];
  Qor.Fit_State = fit;
  Qor.OneState_Stat = Sim.OneState_Stat[s];
  for (int st = 0; st < 2; st++) {
    for (int k = 0; k < 22; k++) {
      Qor.RC_Prm_A[st][k] = Sim.FI_Prm[s][st][k];
      if (fit == 1 || st == 0) {
        Qor.RC_StdDev[st][k] = Sim.FI_SD[s][st][k];
        Qor.RC_StdDev_Del[st][k] = 0.0;
      } else if (fit == 2) {
        Qor.RC_StdDev_Del[1][k] = Sim.FI_SD[s][1][k];
        Qor.RC_StdDev[1][k] = 0.0;
      }
    }
  }
  Qor.RC_Prm_A[1][22] = Sim.FI_Prm[s][1][22];
  Qor.RC_StdDev[1][22] = Sim.FI_SD[s][1][22];
  const double *cov = Sim.FI_CovMat[s];
  if (Sim.FI_CovSz[s] > 0 && cov != nullptr) {
    const LONG n = (LONG)std::sqrt((double)Sim.FI_CovSz[s]);
    LONG num[2][23], count = 0;
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < 23; k++) {
        num[st][k] = -1;
        if ((st == 1 || k < 22) && Sim.FI_SD[s][st][k] != 0.0) num[st][k] = count++;
      }
    if (count != n) {
      ShellMessage(L"Error", L"ERROR IN COVARIANCE MATRIX");
      SimRefresh(Sim.QorCalc_Hwnd);
      return FALSE;
    }
    auto c = [cov, n](LONG a, LONG b) { return cov[(size_t)a * n + b]; };
    for (int k = 0; k < 23; k++) {
      const LONG m0 = num[0][k], m1 = num[1][k];
      if (m0 >= 0 && m0 < n) Qor.RC_StdDev[0][k] = std::sqrt(c(m0, m0));
      if (m1 < 0 || m1 >= n) continue;
      if (k == 22) {
        Qor.RC_StdDev[1][22] = std::sqrt(c(m1, m1));
      } else if (fit == 1) {
        Qor.RC_StdDev[1][k] = std::sqrt(c(m1, m1));
        Qor.RC_StdDev_Del[1][k] = m0 >= 0 && m0 < n ? std::sqrt(c(m0, m0) + c(m1, m1) - 2.0 * c(m0, m1)) : 0.0;
      } else if (fit == 2) {
        Qor.RC_StdDev_Del[1][k] = std::sqrt(c(m1, m1));
        Qor.RC_StdDev[1][k] = m0 >= 0 && m0 < n ? std::sqrt(c(m0, m0) + c(m1, m1) + 2.0 * c(m0, m1)) : 0.0;
      }
    }
  }
  SimRefresh(Sim.QorCalc_Hwnd);
  return TRUE;
}

void ReplaceData(short s) {
  const short a = Sim.Dsp_Assoc_Chn[s];
  if (a < 0 || a > 8) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nASSOCIATED EXPT CHN [%ls] MUST BE DEFINED\n\nABORTING", Lbl(s), Nm(s),
                 Win.Chn_Lbl_TList[9]);
    return;
  }
  if (!Dsp.Dsp_Stat[a]) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nASSOCIATED EXPT CHN [%d] FILE [%ls] MUST BE DISPLAYED\n\nABORTING",
                 Lbl(s), Nm(s), (int)a, Dsp.TFlnm[a]);
    return;
  }
  DisplayActiveChannelSet(a);
  if (ShellLink.CnvReplaceFile == nullptr) {
    ShellStatus(3, L"DATA REPLACEMENT NOT AVAILABLE IN THIS BUILD");
    return;
  }
  ShellLink.CnvReplaceFile(0, 3, s, nullptr, nullptr, 1024, 0, 0, 0, TRUE);
}

}  // namespace

BOOL SimPanelButton(HWND dlg, int id, int i, int code, INT_PTR *result) {
  const short s = (short)(i + Sim.Set_Ofs);
  *result = TRUE;
  if (id == IDC_SC_FLNM) {
    if (code == EN_KILLFOCUS && DlgTakeModified(dlg, IDC_SC_FLNM + i)) NameField(dlg, i, s);
    return TRUE;
  }
  if (code != BN_CLICKED) return TRUE;
  switch (id) {
    case IDC_SC_OPEN: LoadPicked(dlg, i, s, 0); break;
    case IDC_SC_RDQOR: ReadQor(dlg, i, s); break;
    case IDC_SC_RDSIM: LoadPicked(dlg, i, s, 1); break;
    case IDC_SC_RDASN: ReadAsciiAsn(dlg, i, s); break;
    case IDC_SC_WRT: WriteAsn(dlg, s); break;
    case IDC_SC_CLR:
      SimFIAsnCalc(s, TRUE, TRUE);
      SimRefresh(Sim.QorCalc_Hwnd);
      break;
    case IDC_SC_PUB: PublicationTable(dlg, s); break;
    case IDC_SC_BIN: WriteBin(s); break;
    case IDC_SC_VXS: *result = WriteVxs(dlg, s); break;
    case IDC_SC_QOR: *result = CopyToRotor(s); break;
    case IDC_SC_ZERO: ReplaceData(s); break;
    default: return FALSE;
  }
  return TRUE;
}
