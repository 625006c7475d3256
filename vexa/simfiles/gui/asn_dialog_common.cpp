// Shared pieces of the assignment dialogs.
#include "vexa/simfiles/gui/asn_dialog_common.h"

#include <cmath>
#include <limits>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/asn_list.h"

// The bounds sit one double step outside 0.001 and 1000, so a value of exactly 0.001 or 1000 still
// gets the fixed "%.6f" format; AsnUncFmt below does the same for 0.001 and 100.
const DLGNUMFMT AsnItnFmt = {L"%.6f", L"%.4e", std::nextafter(0.001, 0.0),
                             std::nextafter(1000.0, std::numeric_limits<double>::infinity())};
const DLGNUMFMT AsnUncFmt = {L"%.4f", L"%.2e", std::nextafter(0.001, 0.0),
                             std::nextafter(100.0, std::numeric_limits<double>::infinity())};

// Nothing happens when the main window has no key handler linked.
void AsnPlotKey(TCHAR key) {
  if (ShellLink.CaseKeyChar != nullptr) ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)key, 0);
}

// All three flags are written each time, so at most one list holds the selection and the others
// lose their claim.
void AsnTakeSelection(short s, ASNSOURCE source) {
  Sim.Act_ChnNo = s;
  Quad.QN_Sel_Stat[s] = source == ASN_FROM_QUAD;
  Sim.FI_QN_Sel_Stat[s] = source == ASN_FROM_QN;
  Sim.FI_CD_Sel_Stat[s] = source == ASN_FROM_CD;
}

// The topmost checked selector wins; -1 when no selector is checked.
int AsnMarkedRow(HWND dlg) {
  for (int r = 0; r < SIM_LIST_ROWS; r++)
    if (IsDlgButtonChecked(dlg, IDC_ASN_SEL + r) == BST_CHECKED) return r;
  return -1;
}

void AsnMarkRow(HWND dlg, int row) {
  for (int r = 0; r < SIM_LIST_ROWS; r++) DlgShowCheck(dlg, IDC_ASN_SEL + r, r == row);
}

void AsnFocusStrip(HWND dlg) { SetFocus(GetDlgItem(dlg, IDC_ASN_SWATCH)); }

void AsnFocusMain(void) {
  if (Win.Parent_Hwnd != nullptr) SetFocus(Win.Parent_Hwnd);
}

void AsnReadOnly(HWND dlg, int id, BOOL read_only) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, read_only, 0); }

// Page steps, thumb drags and other scroll bars give -1, so the dialogs ignore them.
int AsnScrollArrow(WPARAM wParam, HWND control) {
  const int code = LOWORD(wParam);
  if (GetDlgCtrlID(control) != IDC_ASN_SCROLL || (code != SB_LINEUP && code != SB_LINEDOWN)) return -1;
  return code;
}

BOOL AsnScrollStep(HWND dlg, int arrow, LONG tot, LONG *sel, LONG *beg) {
  // SimListKeep's FALSE leaves sel and beg unmoved; focus goes to the strip and then to the main
  // window.
  if (!SimListKeep(tot, sel, beg)) {
    AsnFocusStrip(dlg);
    AsnFocusMain();
    return FALSE;
  }
  if (arrow == SB_LINEUP)
    SimListLineUp(sel, beg);
  else
    SimListLineDown(tot, sel, beg);
  return TRUE;
}

void AsnCombDiffDrop(short s) {
  Sim.FI_CD_Sel_Stat[s] = FALSE;
  for (int k = 0; k < 3; k++) {
    Sim.FI_CD_List_Tot[s][k] = 0;
    LFree1Dim(&Sim.FI_CD_List_Ary[s][k]);
  }
}

namespace {

struct REBUILD {
  HWND *hwnd;
};

// The window slot is cleared even when the window is already gone, so the next show creates it
// anew.
void DestroyOnGui(void *arg) {
  HWND *w = static_cast<REBUILD *>(arg)->hwnd;
  if (*w != nullptr && IsWindow(*w)) DestroyWindow(*w);
  *w = nullptr;
}

}  // namespace

BOOL AsnFMCreatorRun(SIMCREATOR *c, BOOL *fm, int templ_plain, int templ_fm, short s, BOOL show_stat, HWND hwnd,
                     const TCHAR *err_plain, const TCHAR *err_fm) {
  if (s < 0 || s >= SIM_SETS) return FALSE;
  const BOOL want = Sim.FI_FM_Stat[s];
  // Only 0 and 1 pick a layout.
  if (want != 0 && want != 1) return show_stat;
  // Example: fm[s] = 0 and FI_FM_Stat[s] = 1 destroys the plain window; shown = FALSE then makes
  // SimCreatorRun build it from templ_fm.
  if (show_stat && !c->semaphore && fm[s] != want) {
    REBUILD r{&c->hwnd[s]};
    PlatformRunOnGuiThread(DestroyOnGui, &r);
    c->shown[s] = FALSE;
    fm[s] = want;
  }
  if (show_stat) c->templ = fm[s] ? templ_fm : templ_plain;
  return SimCreatorRun(c, s, show_stat, hwnd, fm[s] ? err_fm : err_plain);
}
