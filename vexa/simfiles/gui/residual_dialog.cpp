// Dialog 9001 "RESIDUALS", one per simulation set: how the main paint draws
// the residual of the set (simulation minus data) and which moments of it it
// computes, over the whole channel or between the main plot's marks, and the
// request to write the residual to a file at the next paint. The dialog
// computes nothing; the paint shows the moments here after each computation.
#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/picker_links.h"
#include "vexa/records/cnv.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/gui/asn_dialog_common.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"

namespace {

const TCHAR *const kTag = L"ResidualDialogProc()";

LONG &Lo(void) { return Win.Mark_LAry[0][0]; }
LONG &Hi(void) { return Win.Mark_LAry[0][1]; }

void ShowMarks(HWND dlg) {
  DlgShowLong(dlg, IDC_RES_LO, Lo());
  DlgShowLong(dlg, IDC_RES_HI, Hi());
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_ASN_SWATCH);
  DlgShowDoubleAs(dlg, IDC_RES_SCALAR, L"%.6lf", Sim.Res_Mult[s]);
  DlgShowDoubleAs(dlg, IDC_RES_OFFSET, L"%.6lf", Sim.Res_OffSet[s]);
  ShowMarks(dlg);
  DlgShowCheck(dlg, IDC_RES_LIMIT, Cnv.Limit_Stat[0]);
  AsnReadOnly(dlg, IDC_RES_LO, !Cnv.Limit_Stat[0]);
  AsnReadOnly(dlg, IDC_RES_HI, !Cnv.Limit_Stat[0]);
  DlgShowCheck(dlg, IDC_RES_1ST, Sim.Res_1Mom_Stat[s]);
  DlgShowCheck(dlg, IDC_RES_AVE, Sim.Res_1MomAve_Stat[s]);
  DlgShowCheck(dlg, IDC_RES_2ND, Sim.Res_2Mom_Stat[s]);
  DlgShowCheck(dlg, IDC_RES_RMS, Sim.Res_2MomAve_Stat[s]);
  DlgShowDoubleAs(dlg, IDC_RES_1MOM, L"%.8le", Sim.Res_1Mom[s]);
  DlgShowDoubleAs(dlg, IDC_RES_2MOM, L"%.8le", Sim.Res_2Mom[s]);
}

// Scale and offset: a field is read only when the user changed it, so a value
// shown rounded is never written back over its member.
void ScaleOffset(HWND dlg, short s) {
  BOOL changed = FALSE;
  if (DlgTakeModified(dlg, IDC_RES_SCALAR)) changed |= DlgReadDouble(dlg, IDC_RES_SCALAR, &Sim.Res_Mult[s]);
  if (DlgTakeModified(dlg, IDC_RES_OFFSET)) changed |= DlgReadDouble(dlg, IDC_RES_OFFSET, &Sim.Res_OffSet[s]);
  if (changed) SimRefresh(dlg);
}

// A typed mark: the other one follows when they would cross, and equal marks
// clear the interval.
void MarkEdit(HWND dlg, int id) {
  if (!DlgTakeModified(dlg, id)) return;
  if (id == IDC_RES_LO && DlgReadLong(dlg, id, &Lo())) {
    if (Hi() < Lo())
      Hi() = Lo();
    else if (Hi() == Lo())
      Lo() = Hi() = 0;
  } else if (id == IDC_RES_HI && DlgReadLong(dlg, id, &Hi())) {
    if (Hi() < Lo())
      Lo() = Hi();
    else if (Hi() == Lo())
      Lo() = Hi() = 0;
  }
  ShowMarks(dlg);
}

// WRITE BIN: the residual file is requested only when a name was chosen.
void WriteBin(short s) {
  if (FilePickerLink.SimFIWriteWin95 == nullptr || !FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 0, s)) return;
  Sim.Res_Bin_WtStat[s] = 1;
  SimRepaint(kTag);
}

void Command(HWND dlg, short s, int id, int code) {
  if (code == EN_KILLFOCUS) {
    if (id == IDC_RES_SCALAR || id == IDC_RES_OFFSET)
      ScaleOffset(dlg, s);
    else if (id == IDC_RES_LO || id == IDC_RES_HI)
      MarkEdit(dlg, id);
    return;
  }
  if (code != BN_CLICKED) return;
  BOOL *box = nullptr;
  switch (id) {
    case IDC_RES_LIMIT: box = &Cnv.Limit_Stat[0]; break;
    case IDC_RES_1ST: box = &Sim.Res_1Mom_Stat[s]; break;
    case IDC_RES_AVE: box = &Sim.Res_1MomAve_Stat[s]; break;
    case IDC_RES_2ND: box = &Sim.Res_2Mom_Stat[s]; break;
    case IDC_RES_RMS: box = &Sim.Res_2MomAve_Stat[s]; break;
    case IDC_RES_WRITE: WriteBin(s); return;
    case IDCANCEL:
      Sim.Res_Stat[s] = ResidualDialog(s, FALSE, Win.Parent_Hwnd);
      SimRefreshPanel();
      return;
    default: return;
  }
  *box = DlgReadCheck(dlg, id);
  if (id == IDC_RES_LIMIT) {
    AsnReadOnly(dlg, IDC_RES_LO, !Cnv.Limit_Stat[0]);
    AsnReadOnly(dlg, IDC_RES_HI, !Cnv.Limit_Stat[0]);
  }
  SimRepaint(kTag);
}

void VScroll(HWND, short, WPARAM, HWND) {}

}  // namespace

INT_PTR ResidualDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.Res_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL ResidualDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_RESIDUALS, ResidualDialogProc, Sim.Res_Hwnd, nullptr, 0, {}};
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE RESIDUAL DIALOG");
}
