// Dialog 20004 "GENETIC ALGORITHM RIGID ROTOR OPTIONS DIALOG": status, range
// and value of the rigid-rotor genes of GA set 0 (rotational constants,
// inertial defect, band origin, transition moment, temperatures, widths and
// the scaling of data and simulation) and a few settings of the calculation.
// Leaving an edit reads the whole dialog back; a field the user did not
// change keeps its member's full value.
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "vexa/core/report.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/ga/gui/ga_gui_internal.h"
#include "vexa/records/qor.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/rotor/frames.h"

namespace {

// MHz times amu times square angstrom; the same per cm-1.
const double kInertiaMHz = 505379.0765;
const double kInertiaCm = 16.857631438480016;

// One gene row of the dialog: its gene (row of GaGeneRows), controls and formats.
struct RRRow {
  int gene;
  GAROWIDS ids;
  const TCHAR *bound_fmt;
  const TCHAR *val_fmt;
  BOOL abs_bounds;  // corrected ranges are taken as absolute values
};

const RRRow kRows[] = {
    {0, {20100, 20200, 20300, 20400}, L"%lf", L"%lf", FALSE},
    {1, {20101, 20201, 20301, 20401}, L"%lf", L"%lf", FALSE},
    {2, {20102, 20202, 20302, 20402}, L"%lf", L"%lf", FALSE},
    {15, {20115, 20215, 20315, 20415}, L"%lf", L"%lf", FALSE},
    {16, {20116, 20216, 20316, 20416}, L"%lf", L"%lf", FALSE},
    {17, {20117, 20217, 20317, 20417}, L"%lf", L"%lf", FALSE},
    {30, {20500, 20501, 20502, 20504}, L"%lf", L"%lf", FALSE},
    {42, {20072, 20075, 20078, 20081}, L"%lf", L"%lf", FALSE},
    {43, {20073, 20076, 20079, 20082}, L"%lf", L"%lf", FALSE},
    {39, {20050, 20052, 20054, 20056}, L"%lf", L"%lf", TRUE},
    {40, {20051, 20053, 20055, 20057}, L"%lf", L"%lf", TRUE},
    {41, {20058, 20059, 20060, 20061}, L"%lf", L"%lf", TRUE},
    {44, {20062, 20063, 20064, 20065}, L"%lf", L"%lf", TRUE},
    {45, {20066, 20067, 20068, 20069}, L"%lf", L"%lf", TRUE},
    {46, {20606, 20608, 20609, 20607}, L"%le", L"%le", FALSE},
    {47, {20610, 20612, 20613, 20611}, L"%le", L"%le", FALSE},
    {48, {20614, 20616, 20617, 20615}, L"%le", L"%.9lf", FALSE},
    {49, {20618, 20620, 20621, 20619}, L"%le", L"%le", FALSE},
};
// The inertial-defect rows (not range-checked).
const RRRow kDefectRows[2] = {{31, {20510, 20512, 20514, 20516}, L"%lf", L"%lf", FALSE},
                              {32, {20511, 20513, 20515, 20517}, L"%lf", L"%lf", FALSE}};
const int kPercent[3] = {20083, 20084, 20085};
const int kAngleValue[2] = {20081, 20082};

GADEF &G(void) { return Ga[0]; }

const RRRow *RowOf(int gene) {
  for (const RRRow &r : kRows)
    if (r.gene == gene) return &r;
  return nullptr;
}

void ShowRow(HWND dlg, const GAGENEROW *rows, const RRRow &r) {
  GaShowGeneRow(dlg, r.ids, rows[r.gene], r.bound_fmt, r.val_fmt, r.gene == 49);
}

void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

BOOL InitDialog(HWND dlg) {
  GADEF &g = G();
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  DlgShowLong(dlg, 20600, g.J_Max);
  DlgShowLong(dlg, 20601, g.DK_Order);
  DlgShowDoubleAs(dlg, 20602, L"%lf", g.Itn_Cut);
  DlgShowCheck(dlg, 20605, g.OneState_Stat == 1);
  for (int i = 0; i < 4; i++) DlgShowLong(dlg, 8631 + i, g.NSpin_Wt[i]);
  int unit = 0;
  for (int i = 0; i < 3 && wcscmp(g.Erg_Units_TList[i], L"EOL") != 0; i++)
    if (wcscmp(g.Erg_Units_TList[i], g.Erg_Units_TStr) == 0) unit = i;
  DlgSpinnerFill(dlg, 8614, g.Erg_Units_TList, unit);
  for (int gene : {0, 1, 2, 15, 16, 17, 30}) ShowRow(dlg, rows, *RowOf(gene));
  DlgShowDoubleAs(dlg, 20505, L"%lf", g.Origin);
  for (const RRRow &r : kDefectRows) ShowRow(dlg, rows, r);
  DlgShowCheck(dlg, 8163, g.BpCBmC_Stat == 1);
  for (int gene : {39, 40, 41}) ShowRow(dlg, rows, *RowOf(gene));
  TransMomentConvert(g.TDM_Method, g.TDM_Ang, g.TDM_Pc);
  for (int i = 0; i < 3; i++) DlgShowDoubleAs(dlg, kPercent[i], L"%lf", g.TDM_Pc[i]);
  for (int gene : {42, 43, 44, 45}) ShowRow(dlg, rows, *RowOf(gene));
  DlgShowLong(dlg, 20070, g.LS_NumLWs);
  for (int gene : {46, 47, 48, 49}) ShowRow(dlg, rows, *RowOf(gene));
  return TRUE;
}

// The whole dialog back into the set: every status box, and every edit the
// user changed, but the B+C/B-C box, the unit list, the two angle values and
// the percentages, which have handlers of their own.
void ReadBack(HWND dlg) {
  GADEF &g = G();
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  GaReadChangedLong(dlg, 20600, &g.J_Max);
  GaReadChangedLong(dlg, 20601, &g.DK_Order);
  GaReadChangedDouble(dlg, 20602, &g.Itn_Cut);
  g.OneState_Stat = DlgReadCheck(dlg, 20605) ? 1 : 0;
  for (int i = 0; i < 4; i++) GaReadChangedLong(dlg, 8631 + i, &g.NSpin_Wt[i]);
  for (int gene : {0, 1, 2}) GaReadGeneRow(dlg, RowOf(gene)->ids, rows[gene]);
  if (g.BpCBmC_Stat == 1 && g.RC_Prm_Lo[0][2] < 0.0)
    ShellMessage(L"Warning", L"NEG B-C IN [%ls] STATE WILL CAUSE AXIS INTERCHANGE", Qor.St_TStr[0]);
  for (const RRRow &r : kRows)
    if (r.gene > 2) GaReadGeneRow(dlg, r.ids, rows[r.gene], r.gene != 42 && r.gene != 43);
  for (const RRRow &r : kDefectRows) GaReadGeneRow(dlg, r.ids, rows[r.gene]);
  GaReadChangedDouble(dlg, 20505, &g.Origin);
  GaReadChangedShort(dlg, 20070, &g.LS_NumLWs);
}

// Edits whose loss of focus reads the whole dialog back.
BOOL ReadBackEdit(int id) {
  if (id == 20600 || id == 20601 || id == 20602 || id == 20505 || id == 20070) return TRUE;
  if (id == kAngleValue[0] || id == kAngleValue[1]) return FALSE;
  for (const RRRow &r : kRows)
    if (id == r.ids.lo || id == r.ids.hi || id == r.ids.val) return TRUE;
  for (const RRRow &r : kDefectRows)
    if (id == r.ids.lo || id == r.ids.hi || id == r.ids.val) return TRUE;
  return FALSE;
}

void SwitchSumDifference(HWND dlg) {
  GADEF &g = G();
  BOOL on = g.BpCBmC_Stat != 1;
  g.BpCBmC_Stat = on ? 1 : 0;
  for (int st = 0; st < 2; st++) {
    double a = g.RC_Prm[st][1], b = g.RC_Prm[st][2];
    g.RC_Prm[st][1] = on ? a + b : (a + b) / 2.0;
    g.RC_Prm[st][2] = on ? a - b : (a - b) / 2.0;
  }
  if (on && g.RC_Prm[0][2] < 0.0) ShellMessage(L"Warning", L"NEG B-C VALS WILL CAUSE AXIS INTERCHANGE EFFECTS");
  Refresh(dlg);
}

// The unit word from the list and the inertial defects of both states
// recomputed from the rotational constants (slots 1 and 2 taken as B and C).
void EnergyUnit(HWND dlg) {
  GADEF &g = G();
  int sel = DlgSpinnerValue(dlg, 8614);
  if (sel < 0 || sel > 1) return;
  g.Erg_Units = (short)sel;
  wcscpy(g.Erg_Units_TStr, g.Erg_Units_TList[sel]);
  double f = wcscmp(g.Erg_Units_TStr, L"MHz") == 0 ? kInertiaMHz : kInertiaCm;
  const double *c0 = g.RC_Prm[0], *c1 = g.RC_Prm[1];
  g.DeltaI[0] = (c0[0] == 0.0 || c0[1] == 0.0 || c0[2] == 0.0) ? 0.0 : f * (1.0 / c0[2] - 1.0 / c0[1] - 1.0 / c0[0]);
  double A = c0[0] + c1[0], B = c0[1] + c1[1], C = c0[2] + c1[2];
  g.DeltaI[1] = (A == 0.0 || B == 0.0 || C == 0.0) ? 0.0 : f * (1.0 / C - 1.0 / B - 1.0 / A) - g.DeltaI[0];
  Refresh(dlg);
}

// The percentage edits (method 1) or the two angle values (method 0) become
// the form entered; the other form is shown read-only.
void MomentForm(HWND dlg, short method) {
  G().TDM_Method = method;
  for (int id : kPercent) SendDlgItemMessage(dlg, id, EM_SETREADONLY, method == 1 ? FALSE : TRUE, 0);
  for (int id : kAngleValue) SendDlgItemMessage(dlg, id, EM_SETREADONLY, method == 0 ? FALSE : TRUE, 0);
}

void MomentEdit(HWND dlg, int id, int code) {
  GADEF &g = G();
  BOOL percent = id == kPercent[0] || id == kPercent[1] || id == kPercent[2];
  MomentForm(dlg, percent ? 1 : 0);
  if (code != EN_KILLFOCUS) return;
  if (percent)
    for (int i = 0; i < 3; i++) GaReadChangedDouble(dlg, kPercent[i], &g.TDM_Pc[i]);
  else
    for (int i = 0; i < 2; i++) GaReadChangedDouble(dlg, kAngleValue[i], &g.TDM_Ang[1 + i]);
  Refresh(dlg);
}

// The checks run by OK and CANCEL before the dialog closes.
void CloseChecks(void) {
  GADEF &g = G();
  for (int st = 0; st < 2; st++)
    if (g.RC_Stat[st][0] == 1 && g.RC_Stat[st][1] == 1 && g.RC_Stat[st][2] == 1 && g.DeltaI_Stat[st] == 1) {
      g.DeltaI_Stat[st] = 0;
      ShellMessage(L"Info", L"ALL ROTATIONAL CONSTANTS VARIED IN [%ls] STATE\n\nINERTIAL DEFECT VAR STAT DISABLED",
                   Qor.St_TStr[st]);
    }
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  BOOL correct_all = FALSE;
  int disabled = 0;
  for (const RRRow &r : kRows) {
    const GAGENEROW &row = rows[r.gene];
    if (*row.stat != 1 || (*row.val >= *row.lo && *row.val <= *row.hi)) continue;
    if (!correct_all)
      correct_all = ShellMessage(L"Question", L"RANGE CONDITION OF LO<=PRM<=HI REQUIRED FOR ALL PRMS\n\nCORRECT ALL "
                                              L"RANGES?") == IDYES;
    if (!correct_all) {
      *row.stat = 0;
      disabled++;
      continue;
    }
    double v = *row.val, d = std::fabs(0.05 * v);
    *row.lo = r.abs_bounds ? std::fabs(v - d) : v - d;
    *row.hi = r.abs_bounds ? std::fabs(v + d) : v + d;
  }
  if (disabled != 0)
    ShellMessage(L"Warning", L"RANGE PRMS CORRECTED FOR [%d] PRMS TO ENSURE LO<=PRM<=HI", disabled);
}

void Command(HWND dlg, WPARAM wParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kPercent[0] || id == kPercent[1] || id == kPercent[2] || id == kAngleValue[0] || id == kAngleValue[1]) {
    MomentEdit(dlg, id, code);
    return;
  }
  if (ReadBackEdit(id)) {
    if (code == EN_KILLFOCUS) ReadBack(dlg);
    return;
  }
  switch (id) {
    case 8163:
      if (code == BN_CLICKED) SwitchSumDifference(dlg);
      return;
    case 8614:
      if (code == LBN_SELCHANGE) EnergyUnit(dlg);
      return;
    case 20614:
      if (code == BN_CLICKED) ShellMessage(L"Info", L"USE ONLY WHEN GND STATE CONSTANTS FIXED");
      return;
    case 20618:
      if (code == BN_CLICKED) ShellMessage(L"Info", L"USE ONLY FOR SECOND (THIRD, ETC) SET IN MULTI-SET GA RUN");
      return;
    case IDOK:
    case IDCANCEL:
      if (id == IDOK) ReadBack(dlg);
      CloseChecks();
      EndDialog(dlg, id);
      return;
  }
}

}  // namespace

INT_PTR GaRRPrmsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return InitDialog(dlg);
    case WM_COMMAND:
      Command(dlg, wParam);
      return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL;
  }
  return FALSE;
}
