// The simulation control panel 11500: two simulation sets side by side (sets
// Sim.Set_Ofs and Sim.Set_Ofs + 1), each with its display switch, file, line
// counts, sum, scaling against a channel, line shape, shift and scale, and
// one box per per-set dialog. The panel owns no data: it moves values between
// its controls and Sim (and the dialog flags of Lsf and W36) and asks for a
// repaint, during which the synthesis reads them.
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/ga.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/w36.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simulation/gui/control_panel.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/core/text.h"

namespace {

const DLGNUMFMT kExpo8 = {nullptr, L"%.8le", 0.0, 0.0};
const DLGNUMFMT kExpo9 = {nullptr, L"%.9le", 0.0, 0.0};

// Maps column 0 or 1 to its set. Fill and SetScroll keep Set_Ofs within 0..7, so the two columns
// reach sets 0..8; for example, Set_Ofs 3 and column 1 give set 4.
short SetOf(int column) { return (short)(column + Sim.Set_Ofs); }

// The dialog boxes of a column and the flags they stand for.
struct TOGGLE {
  // Id of the left column's box; the right column's box is id + 1, so a table row serves both
  // columns as t.id + i.
  int id;
  // Returns the address of set s's flag, so the same row both shows the flag (FillColumn) and
  // stores it (DialogToggle).
  BOOL *(*flag)(short s);
};
// FillColumn, DialogToggle and ToggleColumn all walk this table, so a dialog box with its flag is
// added as one row here.
const TOGGLE kToggles[] = {
    {IDC_SC_JKK, [](short s) { return &Sim.Jkk_QN_Stat[s]; }},
    {IDC_SC_FILTER, [](short s) { return &Sim.JKK_Filter_Stat[s]; }},
    {IDC_SC_ABC, [](short s) { return &Sim.ABC_TrackBar_Stat[s]; }},
    {IDC_SC_COR, [](short s) { return &Sim.Cor_TrackBar_Stat[s]; }},
    {IDC_SC_CROSS, [](short s) { return &Sim.Cross_TrackBar_Stat[s]; }},
    {IDC_SC_WDD, [](short s) { return &Sim.WDD_TrackBar_Stat[s]; }},
    {IDC_SC_TDM, [](short s) { return &Sim.TDM_TrackBar_Stat[s]; }},
    {IDC_SC_TEMP, [](short s) { return &Sim.Temp_TrackBar_Stat[s]; }},
    {IDC_SC_QUADDSP, [](short s) { return (BOOL *)&Sim.Quad_Global_Stat[s]; }},
    {IDC_SC_QUADTB, [](short s) { return &Sim.QC1st_TrackBar_Stat[s]; }},
    {IDC_SC_QUADQN, [](short s) { return &Sim.QC1st_QN_Stat[s]; }},
    {IDC_SC_RES, [](short s) { return &Sim.Res_Stat[s]; }},
    {IDC_SC_SOS, [](short s) { return &Sim.SOS_TrackBar_Stat[s]; }},
    {IDC_SC_SINE, [](short s) { return &Sim.Sine_TrackBar_Stat[s]; }},
    {IDC_SC_CHEBY, [](short s) { return &Sim.Cheby_TrackBar_Stat[s]; }},
    {IDC_SC_LS, [](short s) { return &Sim.LS_TrackBar_Stat[s]; }},
    {IDC_SC_VOIGT, [](short s) { return &Lsf.VoigtDialog_Stat[s]; }},
    {IDC_SC_RDF, [](short s) { return &Lsf.RdfDialog_Stat[s]; }},
    {IDC_SC_V3, [](short s) { return &W36.TrackBar_Stat[s]; }},
};

// The numeric fields a column reads back, with the way each is shown.
struct FIELD {
  int id;
  // Returns the address of set s's value, which FillColumn shows and ReadColumn overwrites.
  double *(*member)(short s);
  const DLGNUMFMT *fmt;
};
// Every ReadColumn reads all of these fields back, whichever control triggered it. The intercept
// is shown with one digit more than the others.
const FIELD kFields[] = {
    {IDC_SC_SCALAR, [](short s) { return &Sim.Dsp_Scalar[s]; }, &kExpo8},
    {IDC_SC_SLOPE, [](short s) { return &Sim.Dsp_Slope[s]; }, &kExpo8},
    {IDC_SC_OFFSET, [](short s) { return &Sim.Dsp_OffSet[s]; }, &kExpo8},
    {IDC_SC_INTERCEPT, [](short s) { return &Sim.Dsp_Intercept[s]; }, &kExpo9},
    {IDC_SC_LOR, [](short s) { return &Sim.LS_Lor_FWHM[s]; }, &kExpo8},
    {IDC_SC_GAU, [](short s) { return &Sim.LS_Gau_FWHM[s]; }, &kExpo8},
};

// The line count, the assigned-line count and OmC of set s are output only; FillColumn makes these
// fields read-only.
void ShowCounts(HWND dlg, int i, short s) {
  DlgShowLong(dlg, IDC_SC_LINES + i, Sim.FI_Lines[s]);
  DlgShowLong(dlg, IDC_SC_ASNLNS + i, Sim.FI_AsnLns[s]);
  DlgShowDoubleAs(dlg, IDC_SC_OMC + i, L"%f", Sim.FI_OmC[s]);
}

void ReadOnly(HWND dlg, int id, BOOL on) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, on, 0); }

// The shift of a set as the field shows it: the difference of the display
// values of the anchored and the shifted frequency.
double ShiftShown(short s) {
  return Units2Dsp(Sim.FI_Shift_Old[s] + Sim.FI_Shift_New[s], -Sim.FI_Shift_Old[s]);
}

// The absolute shift n whose display form (as ShiftShown) is `shown`, with
// the anchor `old`: exact for units that convert linearly, a secant search
// for wavelengths.
double ShiftFromShown(double shown, double old) {
  // The display form of shift n with anchor old, computed exactly as ShiftShown does, so the
  // search below inverts that function.
  auto g = [old](double n) { return Units2Dsp(old + n, -old); };
  // With equal absolute and display units and harmonics, the shown value is returned unchanged as
  // the shift.
  if (Dsp.Abs_Units == Dsp.Dsp_Units && Dsp.Abs_Harmonic == Dsp.Dsp_Harmonic) return shown;
  double n0 = 0.0, g0 = g(n0);
  // Secant start points: 0 and a small step scaled to the anchor. For example, old 15000 gives n1
  // = 0.015 + 0.001 = 0.016.
  double n1 = std::fabs(old) * 1e-6 + 1e-3, g1 = g(n1);
  // At most 60 steps; it also stops when g1 equals g0, because the next step would divide by zero.
  for (int k = 0; k < 60 && g1 != g0; k++) {
    double n2 = n1 + (shown - g1) * (n1 - n0) / (g1 - g0);
    n0 = n1;
    g0 = g1;
    n1 = n2;
    g1 = g(n1);
    // Relative tolerance: shown 2.0 accepts an error up to 3e-12.
    if (std::fabs(g1 - shown) <= 1e-12 * (1.0 + std::fabs(shown))) break;
  }
  // The last iterate is returned even if the loop ended without meeting the tolerance.
  return n1;
}

// Writes set s's values into column i. The last step clears the edit fields' modified flags, so
// Command's EN_KILLFOCUS handling reads back only what the user typed after this fill.
void FillColumn(HWND dlg, int i) {
  const short s = SetOf(i);
  SimSwatchRefresh(dlg, IDC_SC_SWATCH + i);
  // Checked only in the column whose set is the active one; Command's IDC_SC_ACTIVE branch refills
  // both columns to move this check.
  DlgShowCheck(dlg, IDC_SC_ACTIVE + i, s == Sim.Act_ChnNo);
  DlgShowText(dlg, IDC_SC_SETLBL + i, Sim.Chn_Lbl_TList[s]);
  DlgShowCheck(dlg, IDC_SC_DSP + i, Sim.Dsp_Stat[s]);
  DlgSpinnerFill(dlg, IDC_SC_EXPCHN + i, &Win.Chn_Lbl_TList[0][0], 5, 10, Sim.Dsp_Assoc_Chn[s]);
  DlgShowText(dlg, IDC_SC_FLNM + i, Sim.Dsp_TFlnm[s]);
  ShowCounts(dlg, i, s);
  for (int id : {IDC_SC_LINES, IDC_SC_ASNLNS, IDC_SC_OMC}) ReadOnly(dlg, id + i, TRUE);
  DlgShowCheck(dlg, IDC_SC_SUM + i, Sim.Sum_Stat[s]);
  for (const FIELD &f : kFields) DlgShowDouble(dlg, f.id + i, *f.member(s), *f.fmt);
  DlgShowCheck(dlg, IDC_SC_IDV + i, Sim.FI_LS_IdvWidth_Stat[s]);
  // With individual widths on, the per-line arrays of IndividualWidths take the widths, so the LOR
  // and GAU fields are locked.
  ReadOnly(dlg, IDC_SC_GAU + i, Sim.FI_LS_IdvWidth_Stat[s] == 1);
  ReadOnly(dlg, IDC_SC_LOR + i, Sim.FI_LS_IdvWidth_Stat[s] == 1);
  DlgSpinnerFill(dlg, IDC_SC_FUNC + i, Sim.LS_Func_TList, Sim.LS_Func_Sel[s]);
  DlgShowCheck(dlg, IDC_SC_SHIFT_STAT + i, Sim.FI_Shift_Stat[s]);
  DlgShowDoubleAs(dlg, IDC_SC_SHIFT + i, L"%lf", ShiftShown(s));
  DlgShowDoubleAs(dlg, IDC_SC_FRQSCALAR + i, L"%lf", Sim.FI_Scalar[s]);
  // A box is checked only when its flag is exactly 1.
  for (const TOGGLE &t : kToggles) DlgShowCheck(dlg, t.id + i, *t.flag(s) == 1);
  DlgShowCheck(dlg, IDC_SC_EDIT + i, Sim.VXS_Edit_Stat[s] == 1);
  DlgShowCheck(dlg, IDC_SC_NUM + i, Sim.LS_NumLWs_Stat[s]);
  // The width field holds an integer count when NUM is on, else a frequency width. ReadColumn
  // reads it under the same choice.
  if (Sim.LS_NumLWs_Stat[s] == 1)
    DlgShowLong(dlg, IDC_SC_WIDTH + i, Sim.LS_NumLWs[s]);
  else
    DlgShowDoubleAs(dlg, IDC_SC_WIDTH + i, L"%f", Sim.LS_FrqLWs[s]);
  for (int id : {IDC_SC_FLNM, IDC_SC_SCALAR, IDC_SC_OFFSET, IDC_SC_SLOPE, IDC_SC_INTERCEPT, IDC_SC_LOR, IDC_SC_GAU,
                 IDC_SC_WIDTH, IDC_SC_SHIFT, IDC_SC_FRQSCALAR})
    DlgClearModified(dlg, id + i);
}

void Fill(HWND dlg) {
  // Clamps the offset so SetOf stays within sets 0..8 before any column is filled.
  if (Sim.Set_Ofs < 0 || Sim.Set_Ofs > 7) Sim.Set_Ofs = 0;
  FillColumn(dlg, 0);
  FillColumn(dlg, 1);
  DlgShowCheck(dlg, IDC_SC_LBL, Sim.Lbl_Stat);
  DlgShowCheck(dlg, IDC_SC_LBLASN, Sim.Lbl_Asn_Stat);
}

int ListSelection(HWND dlg, int id) {
  // LB_GETCURSEL gives a negative value when nothing is selected, and then the spinner's own value
  // is used.
  int sel = (int)SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0);
  return sel >= 0 ? sel : DlgSpinnerValue(dlg, id);
}

void ReadColumn(HWND dlg, int i, int from_id) {
  const short s = SetOf(i);
  int chn = DlgSpinnerValue(dlg, IDC_SC_EXPCHN + i);
  // Channels outside 0..9 become 9; for example, -1 stores 9.
  Sim.Dsp_Assoc_Chn[s] = (short)(chn >= 0 && chn <= 9 ? chn : 9);
  int func = ListSelection(dlg, IDC_SC_FUNC + i);
  // A selection outside 0..2 keeps the previous line shape.
  if (func >= 0 && func < 3) Sim.LS_Func_Sel[s] = (short)func;
  if (from_id == IDC_SC_FUNC) {
    TCHAR text[300];
    TStrPrintf(text, 300, L"LINESHAPE=[%ls-%ls]", Sim.LS_Func_TList[Sim.LS_Func_Sel[s]],
             Sim.LS_DblPrec == 1 ? L" DOUBLE (8-BYTE) PRECISION" : L" FLOAT (4-BYTE) PRECISION");
    // Any shape other than index 0 forces normalization on for the set.
    if (Sim.LS_Func_Sel[s] != 0) {
      Sim.LS_Nrm_Stat[s] = TRUE;
      wcscat(text, L" GAUSIAN WIDTH IGNORED & LINESHAPE NORMALIZED");
    }
    ShellStatus(3, L"%ls", text);
  }
  if (Sim.LS_NumLWs_Stat[s] == 1) {
    DlgReadShort(dlg, IDC_SC_WIDTH + i, &Sim.LS_NumLWs[s]);
    // In count mode the search points of every view are reset to 100. Only view 3's change is
    // reported, and recording it in _Old keeps the message from repeating.
    for (int v = 0; v < SIM_VIEWS; v++) Sim.LS_SearchPts[s][v] = 100;
    if (Sim.LS_SearchPts[s][3] != Sim.LS_SearchPts_Old[s][3]) {
      ShellStatus(2, L"[%ls] CTRL [%d] SEARCH PTS=[%ld]", Sim.Chn_Lbl_TList[s], 3, (long)Sim.LS_SearchPts[s][3]);
      Sim.LS_SearchPts_Old[s][3] = Sim.LS_SearchPts[s][3];
    }
  } else {
    DlgReadFloat(dlg, IDC_SC_WIDTH + i, &Sim.LS_FrqLWs[s]);
  }
  Sim.LS_NumLWs_Stat[s] = DlgReadCheck(dlg, IDC_SC_NUM + i);
  for (const FIELD &f : kFields) DlgReadDouble(dlg, f.id + i, f.member(s));
  // The SOS dialog is refreshed only while its flag says it is shown.
  if (Sim.SOS_TrackBar_Stat[s] == 1) SimRefresh(Sim.SOS_TrackBar_Hwnd[s]);
  SimRepaint(L"SimControlDialogProc()");
}

// Sizes the per-line width arrays to the set's line count. Both are allocated if either is
// missing, else both are reallocated. A failure only raises a message, and the column is read back
// either way.
void IndividualWidths(HWND dlg, int i) {
  const short s = SetOf(i);
  Sim.FI_LS_IdvWidth_Stat[s] = DlgReadCheck(dlg, IDC_SC_IDV + i);
  if (Sim.FI_LS_IdvWidth_Stat[s] == 1) {
    const LONG n = Sim.FI_Lines[s];
    BOOL ok;
    if (Sim.FI_Gau_FWHM[s] == nullptr || Sim.FI_Lor_FWHM[s] == nullptr)
      ok = FAlloc1Dim(&Sim.FI_Gau_FWHM[s], n) == 1 && FAlloc1Dim(&Sim.FI_Lor_FWHM[s], n) == 1;
    else
      ok = FReAlloc1Dim(&Sim.FI_Gau_FWHM[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Lor_FWHM[s], n) == 1;
    if (!ok) ShellMessage(L"Error", L"SimControlDialogProc()/FI_Gau_FWHM/FI_Lor_FWHM - CORE ALLOCATION ERROR");
  }
  ReadColumn(dlg, i, IDC_SC_IDV);
}

// A key command of the main plot, as if typed there.
void PlotKey(TCHAR key) {
  // Does nothing when no key hook is linked.
  if (ShellLink.CaseKeyChar != nullptr) ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)key, 0);
}

// Turning edit mode on clears the assignment-list and CD flags and forces display on.
// SimPanelDisplayUpdate then keeps an empty set shown because edit mode is on.
void EditMode(HWND dlg, int i) {
  const short s = SetOf(i);
  Sim.VXS_Edit_Stat[s] = DlgReadCheck(dlg, IDC_SC_EDIT + i);
  if (Sim.VXS_Edit_Stat[s] == 1) {
    Sim.FI_AsnList_Stat[s] = Sim.CD_Stat[s] = FALSE;
    Sim.Dsp_Stat[s] = TRUE;
  }
  PlotKey(L'j');
  SimPanelDisplayUpdate(dlg, i);
}

void ShiftField(HWND dlg, int i) {
  const short s = SetOf(i);
  double shown;
  // An unparsable field leaves the shift unchanged.
  if (!DlgReadDouble(dlg, IDC_SC_SHIFT + i, &shown)) return;
  if (Sim.FI_Shift_Stat[s]) {
    double cursor = ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor);
    Sim.FI_Shift_New[s] = ShiftFromShown(shown, Sim.FI_Shift_Old[s]);
    Sim.FI_Shift_Old[s] = cursor - Sim.FI_Shift_New[s];
  } else {
    Sim.FI_Shift_Old[s] = 0.0;
    // Without the shift switch the anchor is 0 and New is the absolute shift.
    Sim.FI_Shift_New[s] = ShiftFromShown(shown, 0.0);
  }
  SimRepaint(L"SimControlDialogProc()");
}

void DialogToggle(HWND dlg, int i) {
  const short s = SetOf(i);
  // Reads every dialog box of the column, not only the clicked one, then lets the set's dialogs
  // open or close to match.
  for (const TOGGLE &t : kToggles) *t.flag(s) = DlgReadCheck(dlg, t.id + i);
  SimModelessDialogUpdate(s, TRUE);
}

void Close(void) {
  // Hiding returns FALSE, and storing it stops SimRefreshPanel from refreshing the panel.
  // SimRefresh skips any of the three other dialogs that has no window.
  Sim.Control_Stat = SimControlDialog(FALSE, Win.Parent_Hwnd);
  SimRefresh(Sim.QorCalc_Hwnd);
  SimRefresh(Ga[0].Dialog_Hwnd);
  SimRefresh(Sim.FgCalc_Hwnd);
}

// The column of a dialog box, or -1 for any other control.
int ToggleColumn(int id) {
  // Matching the row's id gives column 0, and id + 1 gives column 1.
  for (const TOGGLE &t : kToggles)
    if (id == t.id || id == t.id + 1) return id - t.id;
  return -1;
}

// The left column's id of a paired control and its column, for the pairs
// that start at one of `bases`.
bool Pair(int id, int base, int *column) {
  // For example, base 2000 and id 2001 give column 1.
  if (id != base && id != base + 1) return false;
  *column = id - base;
  return true;
}

// The first matching branch wins. Edit fields act only on EN_KILLFOCUS and only when
// DlgTakeModified reports a change, so text put there by a fill is never read back.
INT_PTR Command(HWND dlg, int id, int code) {
  int i = 0;
  if (id == IDCANCEL) {
    Close();
    return TRUE;
  }
  if (Pair(id, IDC_SC_DSP, &i)) {
    Sim.Dsp_Stat[SetOf(i)] = DlgReadCheck(dlg, id);
    SimPanelDisplayUpdate(dlg, i);
    return TRUE;
  }
  if (Pair(id, IDC_SC_EDIT, &i)) {
    EditMode(dlg, i);
    return TRUE;
  }
  if (Pair(id, IDC_SC_SUM, &i)) {
    // Flips the stored flag instead of reading the box.
    Sim.Sum_Stat[SetOf(i)] = !Sim.Sum_Stat[SetOf(i)];
    ShellStatus(2, L"OFFSET USED FROM FIRST SIM ONLY");
    SimRepaint(L"SimControlDialogProc()");
    return TRUE;
  }
  if (Pair(id, IDC_SC_ACTIVE, &i)) {
    Sim.Act_ChnNo = SetOf(i);
    // Refills both columns so that only one active box stays checked.
    Fill(dlg);
    return TRUE;
  }
  if (id == IDC_SC_LBL || id == IDC_SC_LBLASN) {
    Sim.Lbl_Stat = DlgReadCheck(dlg, IDC_SC_LBL);
    Sim.Lbl_Asn_Stat = DlgReadCheck(dlg, IDC_SC_LBLASN);
    SimRepaint(L"SimControlDialogProc()");
    return TRUE;
  }
  if (Pair(id, IDC_SC_SHIFT_STAT, &i)) {
    // Makes the set active and passes the shift command to the plot as key R; the switch's box
    // itself is not read here.
    Sim.Act_ChnNo = SetOf(i);
    PlotKey(L'R');
    return TRUE;
  }
  if (Pair(id, IDC_SC_IDV, &i)) {
    IndividualWidths(dlg, i);
    return TRUE;
  }
  if (ToggleColumn(id) >= 0) {
    DialogToggle(dlg, ToggleColumn(id));
    return TRUE;
  }
  if (Pair(id, IDC_SC_NUM, &i)) {
    ReadColumn(dlg, i, IDC_SC_NUM);
    return TRUE;
  }
  if (Pair(id, IDC_SC_FUNC, &i)) {
    // Only a selection change reads the column.
    if (code == LBN_SELCHANGE) ReadColumn(dlg, i, IDC_SC_FUNC);
    return TRUE;
  }
  if (Pair(id, IDC_SC_EXPCHN, &i)) {
    ReadColumn(dlg, i, IDC_SC_EXPCHN);
    return TRUE;
  }
  if (code == EN_KILLFOCUS) {
    for (int base : {IDC_SC_SCALAR, IDC_SC_OFFSET, IDC_SC_SLOPE, IDC_SC_INTERCEPT, IDC_SC_LOR, IDC_SC_GAU,
                     IDC_SC_WIDTH}) {
      if (!Pair(id, base, &i)) continue;
      if (DlgTakeModified(dlg, id)) ReadColumn(dlg, i, base);
      return TRUE;
    }
    if (Pair(id, IDC_SC_SHIFT, &i)) {
      if (DlgTakeModified(dlg, id)) ShiftField(dlg, i);
      return TRUE;
    }
    if (Pair(id, IDC_SC_FRQSCALAR, &i)) {
      // Repaints only when the typed scalar parses.
      if (DlgTakeModified(dlg, id) && DlgReadDouble(dlg, id, &Sim.FI_Scalar[SetOf(i)]))
        SimRepaint(L"SimControlDialogProc()");
      return TRUE;
    }
  }
  INT_PTR result = TRUE;
  for (int base : {IDC_SC_OPEN, IDC_SC_RDQOR, IDC_SC_FLNM, IDC_SC_RDSIM, IDC_SC_RDASN, IDC_SC_WRT, IDC_SC_CLR,
                   IDC_SC_PUB, IDC_SC_BIN, IDC_SC_VXS, IDC_SC_QOR, IDC_SC_ZERO})
    if (Pair(id, base, &i)) return SimPanelButton(dlg, base, i, code, &result) ? result : FALSE;
  return FALSE;
}

void SetScroll(HWND dlg, int code) {
  // Only the arrow steps move the offset; other scroll codes are ignored.
  if (code != SB_LINELEFT && code != SB_LINERIGHT) return;
  SetFocus(Win.Parent_Hwnd);
  if (code == SB_LINELEFT && Sim.Set_Ofs > 0) Sim.Set_Ofs--;
  // The offset stays within 0..7. At 7 a right step leaves the columns on sets 7 and 8.
  if (code == SB_LINERIGHT && Sim.Set_Ofs < 7) Sim.Set_Ofs++;
  Fill(dlg);
}

void ColourScroll(HWND dlg, int i, int code) {
  // Codes other than a line step leave the colour alone.
  if (!SimColorStep(SetOf(i), code)) return;
  SimSwatchRefresh(dlg, IDC_SC_SWATCH + i);
  SimColorUpdate((short)i, Sim.Set_Ofs);
}

}  // namespace

void SimPanelDisplayUpdate(HWND dlg, int i) {
  const short s = SetOf(i);
  // Runs after both the display box and the edit box change, and re-shows the box because an empty
  // set may have been switched off here.
  if (Sim.Dsp_Stat[s] == 1) {
    if (Sim.FI_Lines[s] == 0 && !Sim.VXS_Edit_Stat[s])
      Sim.Dsp_Stat[s] = FALSE;
    else
      Sim.Act_ChnNo = s;
  }
  DlgShowCheck(dlg, IDC_SC_DSP + i, Sim.Dsp_Stat[s]);
  ShowCounts(dlg, i, s);
  SimModelessDialogUpdate(s, TRUE);
  SimRepaint(L"SimControlDialogProc()");
}

INT_PTR SimControlDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(hwndDlg);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      int id = GetDlgCtrlID((HWND)lParam);
      // Only the two swatches get the set's brush; other statics return FALSE and are coloured by
      // default.
      if (id == IDC_SC_SWATCH || id == IDC_SC_SWATCH + 1) return SimSwatchBrush(SetOf(id - IDC_SC_SWATCH));
      return FALSE;
    }
    case WM_HSCROLL:
      if (GetDlgCtrlID((HWND)lParam) != IDC_SC_SETSCROLL) return FALSE;
      SetScroll(hwndDlg, LOWORD(wParam));
      return TRUE;
    case WM_VSCROLL: {
      int id = GetDlgCtrlID((HWND)lParam);
      // The column is the offset of the scroll bar's id from IDC_SC_RGB.
      if (id != IDC_SC_RGB && id != IDC_SC_RGB + 1) return FALSE;
      ColourScroll(hwndDlg, id - IDC_SC_RGB, LOWORD(wParam));
      return TRUE;
    }
    case WM_COMMAND:
      return Command(hwndDlg, LOWORD(wParam), HIWORD(wParam));
    default:
      return FALSE;
  }
}

// Returns the panel's new shown state, which Close stores in Sim.Control_Stat. The creator is
// static, so its guard and shown state last between calls. No per-set setup runs on creation,
// since fresh is null.
BOOL SimControlDialog(BOOL show_stat, HWND hwnd) {
  // One panel: the window of "set" 0 is Sim.Control_Hwnd.
  static SIMCREATOR creator{IDD_SIM_CONTROL, SimControlDialogProc, &Sim.Control_Hwnd, nullptr, 0, {}};
  return SimCreatorRun(&creator, 0, show_stat, hwnd, L"FAILED TO CREATE SIM CONTROL DIALOG");
}
