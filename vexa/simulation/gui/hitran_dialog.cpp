// Dialog 1000 "HITRAN", one per HITRAN set. The three sliders are
// multiplicative (value / 2^e to value x 2^e); pressures are kept in atm and
// shown and typed in Torr while "TORR" is ticked. The partition-sum fields
// show Q(T) of the isotopologue of the selected line (or of the first line)
// and its ratio to Q(296 K); an isotopologue without sums gets no ratio and
// leaves the set's sums on, as the line calculation treats it.
#include "vexa/simulation/gui/hitran_dialog.h"

#include <cmath>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/hitran_ids.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simulation/gui/dialog_common.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/ht_units.h"
#include "vexa/simulation/tips.h"

namespace {

// Columns k: 0 self pressure, 1 air pressure, 2 temperature.
constexpr int kSelf = 0, kAir = 1, kTemp = 2;
// Indexed by column k, so their order must match kSelf, kAir and kTemp: entry 0 is the self
// pressure, 1 the air pressure and 2 the temperature.
const int kTbId[3] = {IDC_HT_SELF_TB, IDC_HT_AIR_TB, IDC_HT_TEMP_TB};
const int kHiId[3] = {IDC_HT_SELF_HI, IDC_HT_AIR_HI, IDC_HT_TEMP_HI};
const int kLoId[3] = {IDC_HT_SELF_LO, IDC_HT_AIR_LO, IDC_HT_TEMP_LO};
// Same shape as kSelfXFmt below: a fixed form, an exponent form and the two bounds that choose
// between them. SimColumnFormat and DlgShowDouble read it.
const DLGNUMFMT kPresFmt = {L"%.5lf", L"%.3le", 0.01, 100.0};
const DLGNUMFMT kPathFmt = {L"%.5lf", L"%.3le", 0.01, 100.0};
// The self-broadening factor with two places while they fit its field; its
// default, 1e10, and any other factor of 100000 or more in exponent form.
const DLGNUMFMT kSelfXFmt = {L"%.2lf", L"%.3le", -1.0, 100000.0};
// Every edit field whose modified flag Refresh clears after writing it. The kill-focus handlers in
// Command act only when DlgTakeModified reports a user edit, so a field left out would be read
// back as if typed.
const int kEdits[] = {IDC_HT_SELF,  IDC_HT_SELF_HI, IDC_HT_SELF_LO, IDC_HT_AIR,    IDC_HT_AIR_HI, IDC_HT_AIR_LO,
                      IDC_HT_TEMP,  IDC_HT_TEMP_HI, IDC_HT_TEMP_LO, IDC_HT_PATH,   IDC_HT_DENSITY, IDC_HT_HICUT,
                      IDC_HT_SELFX, IDC_HT_MASS};

// Per-set state, indexed by set 0..8. Range_Stat FALSE makes the next Refresh recentre each
// column's slider range on its current value; Refresh sets it back to TRUE.
BOOL Range_Stat[9];
// The factor per column that SimRangeCentreMul centres the range with. Fresh sets it to 2.0, and
// the X2 and D2 buttons double or halve it.
double self_pres_range[9], air_pres_range[9], air_temp_range[9];
// The slider handles returned by SimSliderSetUp in Refresh. VScroll matches the control that moved
// against these to find its column.
HWND Tmp_Hwnd[9][3];
// The display offset saved when transmission is ticked, put back when it is unticked.
double ofs_save[9];

// Passed to SimCreatorRun as the set's reset. Range_Stat is cleared so the first Refresh centres
// every range, and the slider handles are cleared until Refresh stores new ones.
void Fresh(short s) {
  Range_Stat[s] = FALSE;
  self_pres_range[s] = air_pres_range[s] = air_temp_range[s] = 2.0;
  ofs_save[s] = 0.0;
  for (HWND &h : Tmp_Hwnd[s]) h = nullptr;
}

// A reference into the Sim record, so writes change the simulation directly. Any k other than
// kSelf or kAir gives the temperature.
double &Value(short s, int k) {
  return k == kSelf ? Sim.HT_Self_Pres[s] : k == kAir ? Sim.HT_Air_Pres[s] : Sim.HT_Air_Temp[s];
}
// The record's two-element range of column k, [0] low and [1] high, in the same units as Value
// (atm for pressures).
double (&Range(short s, int k))[2] {
  return k == kSelf ? Sim.HT_Self_Pres_Range[s] : k == kAir ? Sim.HT_Air_Pres_Range[s] : Sim.HT_Air_Temp_Range[s];
}
double &Exponent(short s, int k) {
  return k == kSelf ? self_pres_range[s] : k == kAir ? air_pres_range[s] : air_temp_range[s];
}
// Pressures shown in Torr while TORR is ticked.
double Shown(short s, int k) { return k != kTemp && Sim.HT_Torr_Stat[s] ? HT_TORR_PER_ATM : 1.0; }

// EM_SETREADONLY with on TRUE locks the edit field and FALSE unlocks it.
void ReadOnly(HWND dlg, int id, BOOL on) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, on, 0); }

// Stored bounds are multiplied by Shown for display, and TypedBound divides typed bounds by the
// same factor, so the record stays in atm whatever the TORR box says.
void ShowColumns(HWND dlg, short s) {
  for (int k = 0; k < 3; k++) {
    const double u = Shown(s, k);
    // Temperature bounds get two places; pressure bounds get six so small partial pressures stay
    // readable.
    const TCHAR *bound_fmt = k == kTemp ? L"%.2lf" : L"%.6lf";
    DlgShowDoubleAs(dlg, kHiId[k], bound_fmt, Range(s, k)[1] * u);
    DlgShowDoubleAs(dlg, kLoId[k], bound_fmt, Range(s, k)[0] * u);
  }
  // The value fields: the band by the pressure in atm, the number as shown.
  const double self_shown = Sim.HT_PPM_Stat[s] ? Sim.HT_Pres_PPM[s] : Sim.HT_Self_Pres[s] * Shown(s, kSelf);
  DlgShowDoubleAs(dlg, IDC_HT_SELF, SimColumnFormat(Sim.HT_Self_Pres[s], kPresFmt), self_shown);
  DlgShowDoubleAs(dlg, IDC_HT_AIR, SimColumnFormat(Sim.HT_Air_Pres[s], kPresFmt), Sim.HT_Air_Pres[s] * Shown(s, kAir));
  DlgShowDoubleAs(dlg, IDC_HT_TEMP, L"%.2lf", Sim.HT_Air_Temp[s]);
}

// The molecule and isotopologue of the line the partition sums are shown
// for, and that line; mol and iso 0 when there is none.
void LookedAt(short s, LONG *ln, short *mol, short *iso) {
  *ln = 0;
  *mol = *iso = 0;
  // With no assignment list, the first line stands in: its label gives the molecule and the
  // isotopologue is taken as 1. Nothing is chosen when the set has no lines or no labels.
  if (Sim.FI_QN_List_Tot[s] < 1) {
    if (Sim.FI_Lines[s] < 1 || Sim.HT_Mol_Lbl[s] == nullptr) return;
    *mol = HtLabelMol(Sim.HT_Mol_Lbl[s][0]);
    *iso = 1;
    return;
  }
  // An out-of-range selection or a missing list array gives -1, which the check below rejects.
  const LONG sel = Sim.FI_QN_List_Sel[s];
  *ln = (Sim.FI_QN_List_Ary[s] && sel >= 0 && sel < Sim.FI_QN_List_Tot[s]) ? Sim.FI_QN_List_Ary[s][sel] : -1;
  // A bad selection is reported, and the list total is set to 0 so later calls take the first-line
  // path. mol and iso stay 0, which ShowPartitionSums treats as invalid.
  if (*ln < 0 || *ln >= Sim.FI_Lines[s] || Sim.HT_Mol_Lbl[s] == nullptr) {
    ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nSIM LINE SELECTION NOT VALID [%ld]\n\nMAX=[%ld]", Sim.Chn_Lbl_TList[s],
                 Sim.Dsp_TFlnm[s], (long)*ln, (long)Sim.FI_Lines[s]);
    Sim.FI_QN_List_Tot[s] = 0;
    return;
  }
  const short lbl = Sim.HT_Mol_Lbl[s][*ln];
  *mol = HtLabelMol(lbl);
  *iso = HtLabelIso(lbl);
}

// With sums off, Q and the ratio both show 1 and the mass field is editable from the set's own
// mass. With sums on and a valid isotopologue, the mass comes from the sum table and is locked.
void ShowPartitionSums(HWND dlg, short s) {
  for (int id : {IDC_HT_QT, IDC_HT_QT_RATIO, IDC_HT_ISONAME}) ReadOnly(dlg, id, TRUE);
  if (!Sim.HT_Tip_Stat[s]) {
    DlgShowDoubleAs(dlg, IDC_HT_QT, L"%.4le", 1.0);
    DlgShowDoubleAs(dlg, IDC_HT_QT_RATIO, L"%.4le", 1.0);
    DlgShowDoubleAs(dlg, IDC_HT_MASS, L"%.6lf", Sim.HT_MolMass[s]);
    ReadOnly(dlg, IDC_HT_MASS, FALSE);
    return;
  }
  LONG ln;
  short mol, iso;
  LookedAt(s, &ln, &mol, &iso);
  // Also bounds mol-1 and iso-1 as indices into HT_Tip_IsoMass and HT_Tip_MolNm below, and checks
  // iso against the isotopologue count of that molecule.
  const bool valid = mol >= 1 && mol <= HT_TIP_MOLS && iso >= 1 && iso <= HT_TIP_ISOS && iso <= Sim.HT_Tip_IsoTot[mol - 1];
  // ref starts at 0 so that a failed 296 K lookup also fails the ref <= 0.0 test.
  double q = 1.0, ref = 0.0;
  double ratio = 1.0;
  if (!valid) {
    ShellStatus(3, L"[%ls] SIM [%ls] - INVALID ISOTOPE: LN=[%ld] MOL NUM=[%d] ISO=[%d] QT=1", Sim.Chn_Lbl_TList[s],
                Sim.Dsp_TFlnm[s], (long)ln, (int)mol, (int)iso);
  } else if (!HTTipFuncSet(s, mol, Sim.HT_Air_Temp[s], iso, &q) || !HTTipFunc(mol, 296.0, iso, &ref) || ref <= 0.0) {
    // No sums for this isotopologue: its lines get no ratio; the set keeps its sums.
    q = 1.0;
    ShellStatus(3, L"[%ls] SIM [%ls] - TIP FUNCTION INVALID | NOT FOUND: LN=[%ld] MOL NUM=[%d] ISO=[%d] - NO QT RATIO",
                Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (long)ln, (int)mol, (int)iso);
  } else if (q != 0.0) {
    // ratio is Q(296)/Q(T). For example, q = 2.0 × ref at a higher temperature gives 0.5. If q is
    // 0 the ratio is left at 1.
    ratio = ref / q;  // the line's own molecule, as the line calculation takes it
  }
  DlgShowDoubleAs(dlg, IDC_HT_QT, L"%.4le", q);
  DlgShowDoubleAs(dlg, IDC_HT_QT_RATIO, L"%.4le", ratio);
  // For an invalid isotopologue the mass and name fields keep whatever they last showed.
  if (!valid) return;
  DlgShowDoubleAs(dlg, IDC_HT_MASS, L"%.6lf", Sim.HT_Tip_IsoMass[mol - 1][iso - 1]);
  DlgShowText(dlg, IDC_HT_ISONAME, Sim.HT_Tip_MolNm[mol - 1][iso - 1]);
  ReadOnly(dlg, IDC_HT_MASS, TRUE);
}

// The order of steps matters. Ranges are recentred before they are widened. The ppm self pressure
// is recomputed before ranges and fields use it. Modified flags are cleared after every write.
// Sliders are set up last, from the final ranges.
void Refresh(HWND dlg, short s) {
  SimSwatchRefresh(dlg, IDC_SIM_SWATCH);
  const struct {
    int id;
    BOOL on;
  } boxes[] = {{IDC_HT_TRANS, Sim.HT_Trans_Stat[s]},    {IDC_HT_TORR, Sim.HT_Torr_Stat[s]},
               {IDC_HT_PPM, Sim.HT_PPM_Stat[s]},        {IDC_HT_TIPS, Sim.HT_Tip_Stat[s]},
               {IDC_HT_DOPP, Sim.HT_Doppler_Stat[s]},   {IDC_HT_OD, Sim.HT_OD_Stat[s]},
               {IDC_HT_HICUT_STAT, Sim.HT_HiFrqCut_Stat[s]}};
  for (const auto &b : boxes) DlgShowCheck(dlg, b.id, b.on);
  // A range is recentred once per Range_Stat reset. Zero values are skipped because a
  // multiplicative range around 0 would collapse to 0..0.
  if (!Range_Stat[s]) {
    Range_Stat[s] = TRUE;
    for (int k = 0; k < 3; k++)
      if (Value(s, k) != 0.0) SimRangeCentreMul(Value(s, k), Exponent(s, k), &Range(s, k)[0], &Range(s, k)[1]);
  }
  // In ppm mode the self pressure follows the air pressure. For example, 400 ppm at 1 atm of air
  // gives 4e-4 atm.
  if (Sim.HT_PPM_Stat[s]) Sim.HT_Self_Pres[s] = Sim.HT_Air_Pres[s] * Sim.HT_Pres_PPM[s] * 1e-6;
  // SimRangeWiden gets to adjust each pair of bounds against the current value before they are
  // shown and handed to the sliders.
  for (int k = 0; k < 3; k++) SimRangeWiden(Value(s, k), &Range(s, k)[0], &Range(s, k)[1]);
  ShowColumns(dlg, s);
  DlgShowDouble(dlg, IDC_HT_PATH, Sim.HT_PathLength[s], kPathFmt);
  // The shown density is HT_NoDensity scaled by the self pressure. It is not the stored value
  // itself.
  DlgShowDoubleAs(dlg, IDC_HT_DENSITY, L"%.6le", Sim.HT_NoDensity[s] * Sim.HT_Self_Pres[s]);
  DlgShowDoubleAs(dlg, IDC_HT_HICUT, L"%.2le", Sim.HT_HiFrqCut[s]);
  // The high-frequency cut can be edited only while its box is ticked.
  ReadOnly(dlg, IDC_HT_HICUT, !Sim.HT_HiFrqCut_Stat[s]);
  DlgShowDouble(dlg, IDC_HT_SELFX, Sim.HT_SelfScalar[s], kSelfXFmt);
  DlgShowLong(dlg, IDC_HT_LNS, Sim.HT_SelfFixLines[s]);
  // The line count is for display only.
  ReadOnly(dlg, IDC_HT_LNS, TRUE);
  ShowPartitionSums(dlg, s);
  for (int id : kEdits) DlgClearModified(dlg, id);
  // The handles are kept so VScroll can tell which column's slider moved.
  for (int k = 0; k < 3; k++) Tmp_Hwnd[s][k] = SimSliderSetUp(dlg, kTbId[k], Value(s, k), Range(s, k)[0], Range(s, k)[1]);
}

// Replaces HT_NoDensity with the reference density scaled inversely with temperature; at twice
// HT_TEMP_REF it is halved. A zero temperature leaves it unchanged.
void DensityAtTemperature(short s) {
  if (Sim.HT_Air_Temp[s] != 0.0) Sim.HT_NoDensity[s] = HT_NO_DENSITY_296 * HT_TEMP_REF / Sim.HT_Air_Temp[s];
}

// The typed bound id of column k into the record.
void TypedBound(HWND dlg, short s, int id) {
  // Only the column whose high or low id matches is touched. Any other id does nothing.
  for (int k = 0; k < 3; k++) {
    if (id != kHiId[k] && id != kLoId[k]) continue;
    double v;
    // A failed read leaves the bound as it was. Otherwise the shown value is divided back to atm;
    // [1] is the high bound, [0] the low one.
    if (DlgReadDouble(dlg, id, &v)) Range(s, k)[id == kHiId[k] ? 1 : 0] = v / Shown(s, k);
  }
}

// A failed read changes nothing. Any id other than IDC_HT_SELF or IDC_HT_AIR is taken as the
// temperature.
void TypedValue(HWND dlg, short s, int id) {
  double v;
  if (!DlgReadDouble(dlg, id, &v)) return;
  // In ppm mode the self field holds a mixing ratio. Typing 400 with 2 atm of air stores 400 ppm
  // and 8e-4 atm.
  if (id == IDC_HT_SELF && Sim.HT_PPM_Stat[s]) {
    Sim.HT_Pres_PPM[s] = v;
    Sim.HT_Self_Pres[s] = v * 1e-6 * Sim.HT_Air_Pres[s];
  } else if (id == IDC_HT_SELF) {
    Sim.HT_Self_Pres[s] = v / Shown(s, kSelf);
  } else if (id == IDC_HT_AIR) {
    Sim.HT_Air_Pres[s] = v / Shown(s, kAir);
  } else {
    Sim.HT_Air_Temp[s] = v;
  }
}

// Ticking negates the display scalar, saves the offset, fixes it and sets it to -1. Unticking
// restores the saved offset and negates the scalar again, so two clicks return its sign.
void Transmission(HWND dlg, short s) {
  Sim.HT_Trans_Stat[s] = DlgReadCheck(dlg, IDC_HT_TRANS);
  if (Sim.HT_Trans_Stat[s]) {
    Sim.Dsp_Scalar[s] = -Sim.Dsp_Scalar[s];
    ofs_save[s] = Sim.Dsp_OffSet[s];
    Sim.Dsp_FixOffSet_Stat[s] = TRUE;
    Sim.Dsp_OffSet[s] = -1.0;
  } else {
    Sim.Dsp_OffSet[s] = ofs_save[s];
    Sim.Dsp_Scalar[s] = -Sim.Dsp_Scalar[s];
  }
}

// With zero air pressure the click is ignored and the flag is unchanged, which avoids dividing by
// zero below.
void MixingRatio(HWND dlg, short s) {
  if (Sim.HT_Air_Pres[s] == 0.0) return;
  Sim.HT_PPM_Stat[s] = DlgReadCheck(dlg, IDC_HT_PPM);
  // Ticking derives ppm from the current pressures (4e-4 atm self over 1 atm air gives 400).
  // Unticking keeps the stored ppm and recomputes the self pressure from it.
  if (Sim.HT_PPM_Stat[s])
    Sim.HT_Pres_PPM[s] = Sim.HT_Self_Pres[s] / Sim.HT_Air_Pres[s] * 1e6;
  else
    Sim.HT_Self_Pres[s] = Sim.HT_Pres_PPM[s] * Sim.HT_Air_Pres[s] * 1e-6;
}

// Sums stay on only when the set has lines and labels, the first line's molecule is in
// 1..HT_TIP_MOLS, and HTTipFuncSet succeeds at the air temperature for isotopologue 1. Every
// failure leaves the flag FALSE.
void PartitionSums(HWND dlg, short s) {
  Sim.HT_Tip_Stat[s] = DlgReadCheck(dlg, IDC_HT_TIPS);
  if (!Sim.HT_Tip_Stat[s] || Sim.FI_Lines[s] < 1 || Sim.HT_Mol_Lbl[s] == nullptr) {
    Sim.HT_Tip_Stat[s] = FALSE;
    return;
  }
  const short mol = HtLabelMol(Sim.HT_Mol_Lbl[s][0]);
  if (mol < 1 || mol > HT_TIP_MOLS) {
    ShellStatus(3, L"[%ls] SIM [%ls] - INVALID MOLECULE: MOL NUM=[%d]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], (int)mol);
    Sim.HT_Tip_Stat[s] = FALSE;
    return;
  }
  double q;
  Sim.HT_Tip_Stat[s] = HTTipFuncSet(s, mol, Sim.HT_Air_Temp[s], 1, &q);
  if (!Sim.HT_Tip_Stat[s])
    ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nTIP FUNCTION INVALID | NOT FOUND\n\nDIABLING TIP CALCULATION",
                 Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
}

// Edit fields act only on losing focus after a real edit, and buttons only on BN_CLICKED. Every
// other notification is ignored.
void Command(HWND dlg, short s, int id, int code) {
  const bool killfocus = code == EN_KILLFOCUS, clicked = code == BN_CLICKED;
  switch (id) {
    case IDCANCEL:
      // Hides the dialog through its creator; the returned shown state goes into the set's display
      // flag, and the panel is refreshed.
      Sim.Dsp_Stat[s] = SimHitranDialog(s, FALSE, Win.Parent_Hwnd);
      SimRefreshPanel();
      return;
    case IDC_HT_SELF_LO:
    case IDC_HT_SELF_HI:
    case IDC_HT_AIR_LO:
    case IDC_HT_AIR_HI:
    case IDC_HT_TEMP_LO:
    case IDC_HT_TEMP_HI:
      // A typed bound is stored and redrawn without clearing Range_Stat, so Refresh keeps it
      // instead of recentring it away.
      if (!killfocus || !DlgTakeModified(dlg, id)) return;
      TypedBound(dlg, s, id);
      SimRefresh(dlg);
      return;
    case IDC_HT_SELF:
    case IDC_HT_AIR:
    case IDC_HT_TEMP:
      if (!killfocus || !DlgTakeModified(dlg, id)) return;
      TypedValue(dlg, s, id);
      // A new value clears Range_Stat so the ranges recentre on it at the next Refresh.
      Range_Stat[s] = FALSE;
      SimRepaint(L"CB2_80P");
      return;
    case IDC_HT_SELF_X2:
    case IDC_HT_SELF_D2:
    case IDC_HT_AIR_X2:
    case IDC_HT_AIR_D2:
    case IDC_HT_TEMP_X2:
    case IDC_HT_TEMP_D2: {
      if (!clicked) return;
      // Assumes the six ids run consecutively from IDC_HT_SELF_X2 as X2, D2 for each column in
      // turn. The column is offset / 2, an even offset doubles and an odd one halves.
      // IDC_HT_AIR_D2 (offset 3) halves the air factor.
      double &e = Exponent(s, (id - IDC_HT_SELF_X2) / 2);
      e = (id - IDC_HT_SELF_X2) % 2 == 0 ? e * 2.0 : e / 2.0;
      Range_Stat[s] = FALSE;
      SimRefresh(dlg);
      return;
    }
    // Recentres every range on the current values.
    case IDC_SIM_CENTER:
      if (!clicked) return;
      Range_Stat[s] = FALSE;
      SimRefresh(dlg);
      return;
    case IDC_HT_HICUT:
    case IDC_HT_SELFX:
    case IDC_HT_PATH:
    case IDC_HT_MASS: {
      if (!killfocus || !DlgTakeModified(dlg, id)) return;
      // These four fields go straight into their record members without any further derivation.
      double *m = id == IDC_HT_HICUT   ? &Sim.HT_HiFrqCut[s]
                  : id == IDC_HT_SELFX ? &Sim.HT_SelfScalar[s]
                  : id == IDC_HT_PATH  ? &Sim.HT_PathLength[s]
                                       : &Sim.HT_MolMass[s];
      DlgReadDouble(dlg, id, m);
      SimRepaint(L"CB2_81P");
      return;
    }
    case IDC_HT_DENSITY:
      if (!killfocus || !DlgTakeModified(dlg, id)) return;
      DlgReadDouble(dlg, id, &Sim.HT_NoDensity[s]);
      DensityAtTemperature(s);
      SimRepaint(L"CB2_81P");
      return;
    case IDC_HT_TRANS:
      if (!clicked) return;
      Transmission(dlg, s);
      SimRepaint(L"CB2_79P");
      return;
    case IDC_HT_OD:
    case IDC_HT_TORR:
    case IDC_HT_DOPP:
    case IDC_HT_HICUT_STAT: {
      if (!clicked) return;
      BOOL *m = id == IDC_HT_OD     ? &Sim.HT_OD_Stat[s]
                : id == IDC_HT_TORR ? &Sim.HT_Torr_Stat[s]
                : id == IDC_HT_DOPP ? &Sim.HT_Doppler_Stat[s]
                                    : &Sim.HT_HiFrqCut_Stat[s];
      *m = DlgReadCheck(dlg, id);
      // The high-cut box repaints with its own tag; the other three share one.
      SimRepaint(id == IDC_HT_HICUT_STAT ? L"CB2_80P" : L"CB2_79P");
      return;
    }
    case IDC_HT_PPM:
      if (!clicked) return;
      MixingRatio(dlg, s);
      SimRepaint(L"CB2_79P");
      return;
    case IDC_HT_SCAN:
      // The scan runs on click only.
      if (clicked) SimHTScanProc(s);
      return;
    case IDC_HT_TIPS:
      if (!clicked) return;
      // PartitionSums may turn the flag back off, so SimRefresh redraws the boxes and sum fields
      // from the record before the repaint.
      PartitionSums(dlg, s);
      SimRefresh(dlg);
      SimRepaint(L"CB2_79P");
      return;
    default:
      return;
  }
}

// Only moves accepted by SimSliderMoves count. A temperature move also recomputes the number
// density. The repaint happens even when no stored handle matches.
void VScroll(HWND, short s, WPARAM wParam, HWND control) {
  if (!SimSliderMoves(wParam)) return;
  for (int k = 0; k < 3; k++) {
    if (control != Tmp_Hwnd[s][k]) continue;
    Value(s, k) = SimSliderValue(control, Range(s, k)[0], Range(s, k)[1]);
    if (k == kTemp) DensityAtTemperature(s);
  }
  SimRepaint(L"CB2_82P");
}

}  // namespace

INT_PTR SimHitranProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Built once on the first message. It binds this file's Refresh, Command and VScroll, with the
  // set's slider-dialog handles, to the shared SimSetDialogProc.
  static const SIMSETDLGDEF def{Sim.HT_TrackBar_Hwnd, Refresh, Command, VScroll};
  return SimSetDialogProc(def, hwndDlg, message, wParam, lParam);
}

BOOL SimHitranDialog(short sim_set, BOOL show_stat, HWND hwnd) {
  // Static, so one creator serves all sets. Fresh runs through it to reset a set's state.
  static SIMCREATOR creator{IDD_SIM_HITRAN, SimHitranProc, Sim.HT_TrackBar_Hwnd, Fresh, 0, {}};
  return SimCreatorRun(&creator, sim_set, show_stat, hwnd, L"FAILED TO CREATE SIM HITRAN DIALOG");
}
