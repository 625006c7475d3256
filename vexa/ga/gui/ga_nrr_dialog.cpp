// Dialog 20005 "GENETIC ALGORITHM NON-RIGID ROTOR OPTIONS DIALOG": status,
// range and value of the axis-projection, cross, distortion and cubic terms
// of both states of GA set 0, the A-reduction switch per state and the
// reorientation angles of the inertial axes. It never refreshes itself while
// open; leaving an edit reads the whole dialog back, a field the user did not
// change keeping its member's full value.
#include "vexa/core/report.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/ga/gui/ga_gui_internal.h"
#include "vexa/resources/dialog_fields.h"

namespace {

// The ids of rotor slot k of state st: 20100 + 15 st + k (STAT), 20200 (LOW),
// 20300 (HIGH), 20400 (VALUE).
const int kReduction[2] = {20603, 20604};

GAROWIDS ConstantIds(int st, int k) {
  int o = 15 * st + k;
  return {20100 + o, 20200 + o, 20300 + o, 20400 + o};
}

// Angle a (0 PHI, 1 THE, 2 CHI) of state st: its gene row and control ids.
int AngleGene(int st, int a) { return 33 + 3 * st + a; }
GAROWIDS AngleIds(int st, int a) {
  int b = 20550 + 8 * a + st;
  return {b, b + 2, b + 4, b + 6};
}

BOOL IsDistortion(int k) { return k >= 9 && k <= 13; }

BOOL InitDialog(HWND dlg) {
  GADEF &g = Ga[0];
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  for (int st = 0; st < 2; st++) {
    for (int k = 3; k <= 14; k++) {
      const TCHAR *f = IsDistortion(k) ? L"%le" : L"%lf";
      GaShowGeneRow(dlg, ConstantIds(st, k), rows[15 * st + k], f, f);
    }
    for (int a = 0; a < 3; a++) GaShowGeneRow(dlg, AngleIds(st, a), rows[AngleGene(st, a)], L"%lf", L"%lf", TRUE);
    BOOL own = g.AReduction_Stat == (st == 0 ? 2 : 3);
    DlgShowCheck(dlg, kReduction[st], g.AReduction_Stat == 1 || own);
  }
  return TRUE;
}

void ReadBack(HWND dlg) {
  GADEF &g = Ga[0];
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  for (int st = 0; st < 2; st++) {
    for (int k = 3; k <= 14; k++) GaReadGeneRow(dlg, ConstantIds(st, k), rows[15 * st + k]);
    for (int a = 0; a < 3; a++) GaReadGeneRow(dlg, AngleIds(st, a), rows[AngleGene(st, a)]);
  }
  BOOL ground = DlgReadCheck(dlg, kReduction[0]), excited = DlgReadCheck(dlg, kReduction[1]);
  g.AReduction_Stat = ground && excited ? 1 : ground ? 2 : excited ? 3 : 0;
}

// A varied gene whose low bound is not below its high bound is fixed.
void CloseCheck(void) {
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&Ga[0], rows);
  int disabled = 0;
  auto check = [&](const GAGENEROW &r) {
    if (*r.stat == 1 && !(*r.lo < *r.hi)) {
      *r.stat = 0;
      disabled++;
    }
  };
  for (int st = 0; st < 2; st++)
    for (int k = 3; k <= 14; k++) check(rows[15 * st + k]);
  for (int st = 0; st < 2; st++)
    for (int a = 0; a < 3; a++) check(rows[AngleGene(st, a)]);
  if (disabled != 0)
    ShellMessage(L"Warning", L"VAR STAT DISABLED FOR [%d] PRMS BECAUSE RANGE ORDER LO<HI NOT MET", disabled);
}

// What a notification of control id does: 1 reads the whole dialog back.
BOOL ReadsBack(int id, int code) {
  for (int st = 0; st < 2; st++) {
    for (int k = 3; k <= 14; k++) {
      GAROWIDS ids = ConstantIds(st, k);
      if (id == ids.lo || id == ids.hi || id == ids.val) return code == EN_KILLFOCUS;
    }
    for (int a = 0; a < 3; a++) {
      GAROWIDS ids = AngleIds(st, a);
      if (id == ids.stat) return TRUE;
      if (id == ids.lo || id == ids.hi || id == ids.val) return code == EN_KILLFOCUS;
    }
  }
  return FALSE;
}

}  // namespace

INT_PTR GaNRRPrmsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return InitDialog(dlg);
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK) ReadBack(dlg);
        CloseCheck();
        EndDialog(dlg, id);
        return TRUE;
      }
      if (ReadsBack(id, HIWORD(wParam))) ReadBack(dlg);
      return FALSE;
    }
  }
  return FALSE;
}
