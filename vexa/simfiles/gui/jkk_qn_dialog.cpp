// Dialog 800 "JKK QN DIALOG" (801 "JKK F/M QN DIALOG" for a set with F/M
// labels), one per simulation set: five entries of the set's candidate list
// (the lines near the cursor, or the assigned lines) with band type, quantum
// numbers, intensity, calculated and observed frequency and uncertainty. A
// field edited in place is written straight back into the line; the buttons
// run the main plot's search, assign and clear keys on the selected entry.
//
// Every field shows what it stores, or is read back so that it stores what it
// shows: the observed frequency shown as observed - calculated is stored as
// typed + calculated, a HITRAN frequency shown with its pressure shift is
// stored without it, the drawn intensity is stored divided by the line's
// weighting. Fields that show another quantity (the lower-level energy and the
// line index of an unassigned HITRAN line, an intensity that does not follow
// the stored one) are read-only.
#include <climits>
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/rotor/backend.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/gui/asn_dialog_common.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"
#include "vexa/simfiles/line_edits.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simulation/line_intensity.h"
#include "vexa/core/text.h"

namespace {

constexpr short kDebugAsnRead = 123;
constexpr short kDebugAsnEdit = 131;
const TCHAR *const kTag = L"JkkQNDialogProc()";

bool Hitran(short s) { return Sim.HT_Global_Stat[s] == 1 && Sim.HT_Mol_Lbl[s] != nullptr; }
bool BlankEntry(short s, LONG k) { return Sim.VXS_Edit_Stat[s] == 1 && k == 0; }

// The pressure shift of a HITRAN line, with which its frequency is drawn and shown.
double Shift(short s, LONG L) {
  if (Sim.HT_Global_Stat[s] != 1 || Sim.HT_Air_Delta[s] == nullptr) return 0.0;
  return Sim.HT_Air_Delta[s][L] * Sim.HT_Air_Pres[s];
}

// The lower-level energy of a HITRAN line; FALSE when the set has none for it.
BOOL LowerEnergy(short s, LONG L, double *e) {
  const double *vec = Sim.FI_HamErg_Vector[s][0];
  const LONG *idx = Sim.FI_Erg_Idx[s][0];
  if (vec == nullptr || idx == nullptr) return FALSE;
  const LONG k = idx[L];
  if (k < 0 || k >= Sim.FI_Erg_Sz[s]) return FALSE;
  *e = vec[k];
  return TRUE;
}

// The weighting from stored to drawn intensity; 0 when the drawn intensity
// cannot be typed (the field is then read-only).
double Weight(short s, LONG L) {
  if (Sim.FI_Sim_Itn[s] == nullptr) return 0.0;
  const double w = SimFIItnWeight(s, L);
  return std::isfinite(w) ? w : 0.0;
}

void SetShown(HWND dlg, int id, const TCHAR *text, BOOL read_only) {
  DlgShowText(dlg, id, text);
  AsnReadOnly(dlg, id, read_only);
}

void ClearRow(HWND dlg, short s, int r) {
  SetShown(dlg, IDC_ASN_BAND + r, L"", FALSE);
  for (int q = 0; q < 6; q++) DlgShowText(dlg, IDC_ASN_QN + 6 * r + q, L"");
  if (Sim.FI_FM_Stat[s] == 1)
    for (int c = 0; c < 2; c++) DlgShowText(dlg, IDC_ASN_FM + 2 * r + c, L"");
  for (int id : {IDC_ASN_ITN, IDC_ASN_SIMFRQ, IDC_ASN_EXPFRQ, IDC_ASN_EXPUNC}) SetShown(dlg, id + r, L"", FALSE);
}

void ShowRow(HWND dlg, short s, int r, LONG L) {
  TCHAR buf[64];
  if (Hitran(s)) {
    const short lbl = Sim.HT_Mol_Lbl[s][L];
    TStrPrintf(buf, 64, L"%d", (int)HtLabelIso(lbl));
  } else {
    const char c = Sim.FI_BT_Lbl[s] != nullptr ? Sim.FI_BT_Lbl[s][L] : ' ';
    TStrPrintf(buf, 64, L"%lc", (wint_t)(unsigned char)c);
  }
  DlgShowText(dlg, IDC_ASN_BAND + r, buf);
  if (Sim.FI_Jkk_Lbl[s] != nullptr)
    for (int q = 0; q < 6; q++) DlgShowLong(dlg, IDC_ASN_QN + 6 * r + q, Sim.FI_Jkk_Lbl[s][6 * (size_t)L + q]);
  if (Sim.FI_FM_Stat[s] == 1 && Sim.FI_FM_Lbl[s] != nullptr)
    for (int c = 0; c < 2; c++) DlgShowDoubleAs(dlg, IDC_ASN_FM + 2 * r + c, L"%.1f", Sim.FI_FM_Lbl[s][2 * (size_t)L + c]);
  const float itn = (float)SimFIItnCalc(s, L);
  DlgFormatDouble(buf, 64, itn, AsnItnFmt);
  SetShown(dlg, IDC_ASN_ITN + r, buf, Weight(s, L) == 0.0);
  DlgShowDoubleAs(dlg, IDC_ASN_SIMFRQ + r, L"%.4lf", Sim.FI_Sim_Erg[s][L] + Shift(s, L));
  const double exp = Sim.FI_Exp_Erg[s] != nullptr ? Sim.FI_Exp_Erg[s][L] : 0.0;
  double e;
  if (exp != 0.0) {
    TStrPrintf(buf, 64, L"%.4lf", Sim.FI_OmC_Stat[s] ? exp - Sim.FI_Sim_Erg[s][L] : exp);
    SetShown(dlg, IDC_ASN_EXPFRQ + r, buf, FALSE);
  } else if (Hitran(s) && LowerEnergy(s, L, &e)) {
    TStrPrintf(buf, 64, L"%.4le", e);
    SetShown(dlg, IDC_ASN_EXPFRQ + r, buf, TRUE);
  } else {
    SetShown(dlg, IDC_ASN_EXPFRQ + r, L"", FALSE);
  }
  const float unc = Sim.FI_Exp_Unc[s] != nullptr ? Sim.FI_Exp_Unc[s][L] : 0.0f;
  if (unc != 0.0f) {
    DlgFormatDouble(buf, 64, unc, AsnUncFmt);
    SetShown(dlg, IDC_ASN_EXPUNC + r, buf, FALSE);
  } else if (Hitran(s)) {
    TStrPrintf(buf, 64, L"%ld", (long)L);
    SetShown(dlg, IDC_ASN_EXPUNC + r, buf, TRUE);
  } else {
    SetShown(dlg, IDC_ASN_EXPUNC + r, L"", FALSE);
  }
  DebugArea(kDebugAsnRead, L"QN MOL LBLLBL=%d %d\n", (int)L, Hitran(s) ? (int)Sim.HT_Mol_Lbl[s][L] : 0);
}

void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_ASN_SWATCH);
  if (Sim.FI_QN_Flag[s] == 1) {
    const LONG beg = Sim.FI_QN_List_Beg[s], sel = Sim.FI_QN_List_Sel[s], tot = Sim.FI_QN_List_Tot[s];
    AsnMarkRow(dlg, sel >= beg && sel < beg + SIM_LIST_ROWS ? (int)(sel - beg) : -1);
    for (int r = 0; r < SIM_LIST_ROWS; r++) {
      const LONG k = beg + r;
      const LONG L = k < tot && !BlankEntry(s, k) ? SimQNListLine(s, k) : -1;
      if (L >= 0 && Sim.FI_Sim_Erg[s] != nullptr)
        ShowRow(dlg, s, r, L);
      else
        ClearRow(dlg, s, r);
    }
  }
  DlgShowCheck(dlg, IDC_JKK_ITNORDER, Sim.FI_QN_ItnOrder_Stat[s]);
  DlgShowCheck(dlg, IDC_ASN_OMC, Sim.FI_OmC_Stat[s]);
  DlgShowCheck(dlg, IDC_JKK_AUTOCTR, Sim.FI_AutoCtr_Stat);
  DlgShowCheck(dlg, IDC_JKK_ASNLIST, Sim.FI_AsnList_Stat[s]);
  DlgShowCheck(dlg, IDC_JKK_CD, Sim.CD_Stat[s]);
  DlgShowDoubleAs(dlg, IDC_ASN_UNC, L"%.4f", Sim.FI_Std_Unc[s]);
  AsnFocusMain();
}

void Changed(void) {
  Sim.FI_Jkk_Update_Stat = 1;
  SimRepaint(kTag);
}

// Row r picked for an action: takes the selection of this list and selects
// the row's entry (the last entry for a row below it). FALSE for an empty list.
BOOL PickRow(short s, int r) {
  AsnTakeSelection(s, ASN_FROM_QN);
  return SimListPickRow(Sim.FI_QN_List_Tot[s], &Sim.FI_QN_List_Sel[s], &Sim.FI_QN_List_Beg[s], r);
}

// The F/M offer of the blank entry's BAND field; TRUE when the labels were added.
BOOL OfferFMLabels(short s) {
  if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nADD 4TH (F/M) LABEL TO SIM LINES [YES] | ABORT [NO]?",
                   Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]) != IDYES)
    return FALSE;
  SimFMLabelsAdd(s);
  return Sim.FI_FM_Stat[s] == 1;
}

// An edit of the blank entry, which has no line yet.
void BlankEdit(short s, BOOL band) {
  if (band && Sim.FI_FM_Stat[s] == 0) {
    if (OfferFMLabels(s)) return;
    ShellMessage(L"Warning", L"ENTRY DISCARDED\n\nADD LINE FIRST BY ENTERING SIM FRQ | USING [ASSIGN] BUTTON");
  } else if (band) {
    ShellMessage(L"Warning", L"ENTRY DISCARDED\n\nADD LINE FIRST BY ENTERING SIM FRQ | USING ASSIGN BUTTON");
  } else {
    ShellMessage(L"Warning", L"ENTRY DISCARDED\n\nADD LINE FIRST BY ENTERING SIM FRQ | USING [ASSIGN] BUTTON");
  }
}

// BAND: the band letter, or for a HITRAN set the label: one digit replaces the
// isotopologue (1 to 9), 10 and more is the whole label.
BOOL ReadBand(HWND dlg, short s, int id, LONG L) {
  if (Hitran(s)) {
    LONG v;
    if (!DlgReadLong(dlg, id, &v) || v < 0 || v > SHRT_MAX) return FALSE;
    short &lbl = Sim.HT_Mol_Lbl[s][L];
    lbl = v < 10 ? HtLabel(HtLabelMol(lbl), (short)v) : (short)v;
    return TRUE;
  }
  TCHAR text[256];
  BOOL empty = FALSE;
  if (Sim.FI_BT_Lbl[s] == nullptr || !DlgReadWord(dlg, id, text, L"BAND", &empty)) return FALSE;
  if (text[0] > 0x7E || text[0] < 0x21) return FALSE;
  Sim.FI_BT_Lbl[s][L] = (char)text[0];
  return TRUE;
}

// SIM ITN: the drawn intensity typed, stored divided by the line's weighting.
BOOL ReadIntensity(HWND dlg, short s, int id, LONG L) {
  const double w = Weight(s, L);
  double v;
  if (w == 0.0 || !DlgReadDouble(dlg, id, &v)) return FALSE;
  const double stored = v / w;
  if (!std::isfinite(stored) || std::fabs(stored) > 3.4e38) return FALSE;
  SimSetLineItn(s, L, stored);
  DebugArea(kDebugAsnEdit, L"EDIT LINE - ITN - LST_CT=%ld SIM_LN=%ld ITN=%f\n", (long)Sim.FI_QN_List_Sel[s], (long)L,
            (double)Sim.FI_Sim_Itn[s][L]);
  return TRUE;
}

// EXPT FREQ: the observed frequency, typed as observed - calculated while O-C is on.
BOOL ReadObserved(HWND dlg, short s, int id, LONG L) {
  double v;
  if (Sim.FI_Exp_Erg[s] == nullptr || !DlgReadDouble(dlg, id, &v)) return FALSE;
  Sim.FI_Exp_Erg[s][L] = Sim.FI_OmC_Stat[s] ? v + Sim.FI_Sim_Erg[s][L] : v;
  SimFIAsnCalc(s, FALSE, FALSE);
  return TRUE;
}

BOOL ReadField(HWND dlg, short s, int id, LONG L) {
  if (id < IDC_ASN_QN) return ReadBand(dlg, s, id, L);
  if (id < IDC_ASN_FM) return Sim.FI_Jkk_Lbl[s] != nullptr &&
                              DlgReadShort(dlg, id, &Sim.FI_Jkk_Lbl[s][6 * (size_t)L + (id - IDC_ASN_QN) % 6]);
  if (id < IDC_ASN_ITN) return Sim.FI_FM_Stat[s] == 1 && Sim.FI_FM_Lbl[s] != nullptr &&
                               DlgReadFloat(dlg, id, &Sim.FI_FM_Lbl[s][2 * (size_t)L + (id - IDC_ASN_FM) % 2]);
  if (id < IDC_ASN_SIMFRQ) return ReadIntensity(dlg, s, id, L);
  if (id < IDC_ASN_EXPUNC) return ReadObserved(dlg, s, id, L);
  return Sim.FI_Exp_Unc[s] != nullptr && DlgReadFloat(dlg, id, &Sim.FI_Exp_Unc[s][L]);
}

bool InRun(int id, int first, int n) { return id >= first && id < first + n; }

// The row of a row field. The one-per-row runs (BAND, SIM ITN, EXPT FREQ,
// EXPT UNC) start at multiples of five from BAND.
int RowOf(int id) {
  if (InRun(id, IDC_ASN_QN, 6 * SIM_LIST_ROWS)) return (id - IDC_ASN_QN) / 6;
  if (InRun(id, IDC_ASN_FM, 2 * SIM_LIST_ROWS)) return (id - IDC_ASN_FM) / 2;
  return (id - IDC_ASN_BAND) % SIM_LIST_ROWS;
}

// The edit fields of a row other than SIM FREQ: BAND to SIM ITN, EXPT FREQ, EXPT UNC.
bool RowField(int id) {
  return InRun(id, IDC_ASN_BAND, IDC_ASN_ITN + SIM_LIST_ROWS - IDC_ASN_BAND) || InRun(id, IDC_ASN_EXPFRQ, SIM_LIST_ROWS) ||
         InRun(id, IDC_ASN_EXPUNC, SIM_LIST_ROWS);
}

// An edit of a row field other than SIM FREQ.
void RowEdit(HWND dlg, short s, int id) {
  if (!PickRow(s, RowOf(id))) return;
  const LONG sel = Sim.FI_QN_List_Sel[s];
  if (BlankEntry(s, sel)) {
    BlankEdit(s, id < IDC_ASN_QN);
  } else {
    const LONG L = SimQNListLine(s, sel);
    if (L >= 0 && ReadField(dlg, s, id, L)) {
      Sim.FI_VXSMod_Stat[s] = 1;
      const bool itn = id >= IDC_ASN_ITN && id < IDC_ASN_SIMFRQ;
      if (!itn && Sim.FI_Exp_Erg[s] != nullptr && Sim.FI_Exp_Erg[s][L] != 0.0) Sim.FI_AsnMod_Stat[s] = 1;
    }
  }
  Changed();
}

// A new line at frequency f for the blank entry: intensity 1 and the labels
// of a listed line at the same frequency. -1 when it could not be added.
LONG DefineLine(short s, double f) {
  Sim.Dsp_Stat[s] = SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, TRUE);
  if (!Sim.Dsp_Stat[s]) return -1;
  const LONG L = Sim.FI_Lines[s] - 1;
  SimSetLineItn(s, L, 1.0);
  DebugArea(kDebugAsnEdit, L"DEFINE LINE - FI_LNS[%hd]=%ld SIM_LN=%ld\n", s, (long)Sim.FI_Lines[s], (long)L);
  const LONG m = SimQNListMatch(s, f, Sim.FI_QN_List_Tot[s] - 1, L);
  if (m >= 0) {
    SimFICopyLine(s, m, L);
    DebugArea(kDebugAsnEdit, L"COPY LINE(2) - FI_LINES[%hd]=%ld MATCH\n", s, (long)Sim.FI_Lines[s]);
  }
  return L;
}

// SIM FREQ: moves the row's line to the typed frequency, or defines a new
// line from the blank entry; the plot is centred there and searched again.
void FrequencyEdit(HWND dlg, short s, int id) {
  if (!PickRow(s, id - IDC_ASN_SIMFRQ)) return;
  double f;
  if (!DlgReadDouble(dlg, id, &f)) {
    Changed();
    return;
  }
  DebugArea(kDebugAsnEdit, L"GET LINE - FRQ=%lf\n", f);
  if (!AbsFrq2ScreenCtr(Win.X_View, Win.Act_ChnNo, f, &Win.X_Data_Init, &Win.X_Cursor)) {
    ShellMessage(L"Warning", L"FRQ [%.6lf] NOT IN EXPT DATA RANGE\n\nDISCARDING", f);
  } else {
    const LONG sel = Sim.FI_QN_List_Sel[s];
    const LONG L = BlankEntry(s, sel) ? DefineLine(s, f) : SimQNListLine(s, sel);
    if (BlankEntry(s, sel) && L < 0) return;
    if (L >= 0) {
      Sim.FI_Sim_Erg[s][L] = f - Shift(s, L);
      SimFISort(s, &Sim);
      Sim.FI_VXSMod_Stat[s] = 1;
      Sim.FI_AutoCtr_Stat = 1;
    }
  }
  AsnPlotKey(L'j');
  SimRepaint(kTag);
}

void AsnListBox(short s) {
  Sim.Act_ChnNo = s;
  Sim.FI_AsnList_Stat[s] = !Sim.FI_AsnList_Stat[s];
  if (Sim.FI_AsnList_Stat[s]) Sim.FI_AsnList_Stat[s] = SimAsnListCreate(s);
  if (!Sim.FI_AsnList_Stat[s] && !Sim.FI_QN_Match_Stat[s] && !Sim.FI_DJ_Match_Stat[s])
    Sim.AsnList_LastLn[s] = Sim.FI_QN_List_Sel[s];
  AsnPlotKey(L'j');
  SimRepaint(kTag);
}

void CombDiffBox(short s) {
  if (!Sim.CD_Stat[s]) {
    AsnTakeSelection(s, ASN_FROM_QN);
    Sim.VXS_Edit_Stat[s] = 0;
    Sim.FI_AutoCtr_Stat = 1;
    Sim.CD_Stat[s] = JkkCombDiffDialog(s, TRUE, Win.Parent_Hwnd);
  } else {
    Sim.CD_Stat[s] = JkkCombDiffDialog(s, FALSE, Win.Parent_Hwnd);
    AsnCombDiffDrop(s);
  }
  Changed();
}

void UncertaintyEdit(HWND dlg, short s) {
  Sim.Act_ChnNo = s;
  DlgReadFloat(dlg, IDC_ASN_UNC, &Sim.FI_Std_Unc[s]);
  if (Sim.FI_AsnList_Stat[s] &&
      ShellMessage(L"Question",
                   L"[%ls] SIM [%ls]\n\nASN SAME UNCERTAINTY TO ALL LINES [YES] | ABORT [NO]?\n\nUNCHECK [NRM] IN RIGID "
                   L"ROTOR DIALOG TO USE UNCERTAINTIES",
                   Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]) == IDYES) {
    for (LONG i = 0; i < Sim.FI_Lines[s] && Sim.FI_Exp_Erg[s] != nullptr && Sim.FI_Exp_Unc[s] != nullptr; i++)
      if (Sim.FI_Exp_Erg[s][i] != 0.0) Sim.FI_Exp_Unc[s][i] = Sim.FI_Std_Unc[s];
  }
  Sim.FI_VXSMod_Stat[s] = 1;
  Sim.FI_AsnMod_Stat[s] = 1;
  Changed();
}

// ASSIGN and CLEAR: the marked row (else the entry selected before) through the plot's key.
void KeyOnRow(HWND dlg, short s, TCHAR key) {
  AsnTakeSelection(s, ASN_FROM_QN);
  if (Sim.FI_QN_List_Tot[s] == 0) return;
  const int r = AsnMarkedRow(dlg);
  if (r >= 0) SimListPickRow(Sim.FI_QN_List_Tot[s], &Sim.FI_QN_List_Sel[s], &Sim.FI_QN_List_Beg[s], r);
  AsnPlotKey(key);
  SimRepaint(kTag);
}

void Close(short s) {
  Sim.Jkk_QN_Stat[s] = JkkQNDialog(s, FALSE, Win.Parent_Hwnd);
  Sim.QC1st_QN_Stat[s] = Quad1stQNDialog(s, FALSE, Win.Parent_Hwnd);
  Sim.CD_Stat[s] = JkkCombDiffDialog(s, FALSE, Win.Parent_Hwnd);
  SimRefreshPanel();
}

void Command(HWND dlg, short s, int id, int code) {
  if (code == EN_KILLFOCUS) {
    if (!DlgTakeModified(dlg, id)) return;
    if (InRun(id, IDC_ASN_SIMFRQ, SIM_LIST_ROWS))
      FrequencyEdit(dlg, s, id);
    else if (id == IDC_ASN_UNC)
      UncertaintyEdit(dlg, s);
    else if (RowField(id))
      RowEdit(dlg, s, id);
    return;
  }
  if (code != BN_CLICKED) return;
  if (InRun(id, IDC_ASN_SEL, SIM_LIST_ROWS)) {
    if (!PickRow(s, id - IDC_ASN_SEL)) return;
    Sim.FI_Jkk_Update_Stat = 1;
    AsnFocusStrip(dlg);
    SimRepaint(kTag);
    return;
  }
  switch (id) {
    case IDC_JKK_ITNORDER:
    case IDC_ASN_OMC:
      Sim.Act_ChnNo = s;
      (id == IDC_ASN_OMC ? Sim.FI_OmC_Stat : Sim.FI_QN_ItnOrder_Stat)[s] = DlgReadCheck(dlg, id);
      AsnPlotKey(L'j');
      SimRepaint(kTag);
      break;
    case IDC_JKK_AUTOCTR:
      Sim.Act_ChnNo = s;
      Sim.FI_AutoCtr_Stat = IsDlgButtonChecked(dlg, id) != BST_UNCHECKED;
      break;
    case IDC_JKK_ASNLIST: AsnListBox(s); break;
    case IDC_JKK_CD: CombDiffBox(s); break;
    case IDC_ASN_CALL:
      AsnTakeSelection(s, ASN_FROM_QN);
      AsnPlotKey(L'j');
      SimRepaint(kTag);
      break;
    case IDC_ASN_ASSIGN: KeyOnRow(dlg, s, L'k'); break;
    case IDC_ASN_CLEAR: KeyOnRow(dlg, s, L'K'); break;
    case IDC_JKK_CALC:
      SimRefresh(Sim.QorCalc_Hwnd);
      if (QorRunTrackBarCalculation(s, TRUE)) SimRepaint(kTag);
      break;
    case IDCANCEL: Close(s); break;
    default: break;
  }
}

void VScroll(HWND dlg, short s, WPARAM wParam, HWND control) {
  const int arrow = AsnScrollArrow(wParam, control);
  if (arrow < 0) return;
  AsnTakeSelection(s, ASN_FROM_QN);
  if (!AsnScrollStep(dlg, arrow, Sim.FI_QN_List_Tot[s], &Sim.FI_QN_List_Sel[s], &Sim.FI_QN_List_Beg[s])) return;
  Sim.FI_Jkk_Update_Stat = 1;
  if (Sim.QC1st_QN_Stat[s]) SimRefresh(Sim.QC1st_QN_Hwnd[s]);
  SimRepaint(kTag);
}

}  // namespace

INT_PTR JkkQNDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static const SIMSETDLGDEF def{Sim.Jkk_QN_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL JkkQNDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  static SIMCREATOR creator{IDD_JKK_QN, JkkQNDialogProc, Sim.Jkk_QN_Hwnd, nullptr, 0, {}};
  static BOOL fm[SIM_SETS];
  return AsnFMCreatorRun(&creator, fm, IDD_JKK_QN, IDD_JKK_FM_QN, sim_set, show_stat, hwnd,
                         L"FAILED TO CREATE JKK QN DIALOG", L"FAILED TO CREATE F/M JKK QN DIALOG");
}
