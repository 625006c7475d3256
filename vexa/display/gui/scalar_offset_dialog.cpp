// The display scalar/offset dialog 1200: scale and offset of one channel on
// two vertical trackbars between editable limits (the scale limits are
// scale x 2^w and scale / 2^w, the offset limits offset +- w), with the
// channel's file, colour, display switch and automatic scaling.
//
// A trackbar runs from -10000 at its top (the upper limit) to 0 at its bottom
// (the lower limit).
#include <cmath>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/gui/keys.h"
#include "vexa/display/views.h"
#include "vexa/numerics/auto_scale.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/display_ids.h"

// Dsp.SO_Range[c] is indexed [limit][quantity]: the first index is SO_UPPER or SO_LOWER, the
// second SO_SCALE or SO_OFFSET, which is also the index k of the control-id tables below and of
// Value.
#define SO_UPPER 0
#define SO_LOWER 1
#define SO_SCALE 0
#define SO_OFFSET 1
// A value v between lo and hi sits at trackbar position -(v - lo) / (hi - lo) * TB_SPAN, and
// TrackbarMoved inverts that.
#define TB_SPAN 10000.0

namespace {

// The channel shown, whether its limits are set, and the half-widths of the
// limits per channel.
short top_chn = 0;
// A FALSE entry makes the next InitDialog centre that channel's limits on its current scale and
// offset. A changed value, file, half-width, centre request or automatic scaling clears it.
BOOL Range_Stat[10] = {};
// The scale half-width is an exponent of 2. With w = 1 and scale 3, the limits are 6 and 1.5. The
// X2 and D2 buttons double or halve w.
double scalar_range[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// With w = 1 and offset 5, the limits are 6 and 4.
double offset_range[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

const int kHiId[2] = {IDC_SO_SCALAR_HI, IDC_SO_OFFSET_HI};
const int kLoId[2] = {IDC_SO_SCALAR_LO, IDC_SO_OFFSET_LO};
const int kValId[2] = {IDC_SO_SCALAR, IDC_SO_OFFSET};
const int kTbId[2] = {IDC_SO_SCALAR_TB, IDC_SO_OFFSET_TB};

// Returns the live display field itself, so a write through the pointer changes the channel's
// display scale or offset.
double *Value(short c, int k) { return k == SO_SCALE ? &Dsp.Mult[c] : &Dsp.OffSet[c]; }

void ShowQuantity(HWND dlg, short c, int k) {
  double hi = Dsp.SO_Range[c][SO_UPPER][k], lo = Dsp.SO_Range[c][SO_LOWER][k], v = *Value(c, k);
  // Any limit at or below 0.01 or at or above 100 in magnitude switches all three texts to
  // exponent form. A limit of 0 counts, while the value itself does not decide.
  BOOL expo = std::fabs(hi) <= 0.01 || std::fabs(hi) >= 100.0 || std::fabs(lo) <= 0.01 || std::fabs(lo) >= 100.0;
  const TCHAR *fmt = expo ? L"%.3le" : L"%.5lf";
  DlgShowDoubleAs(dlg, kHiId[k], fmt, hi);
  DlgShowDoubleAs(dlg, kLoId[k], fmt, lo);
  DlgShowDoubleAs(dlg, kValId[k], fmt, v);
  // The shown texts are marked unmodified so that EditLeft, which acts only on modified edits,
  // does not read them back as input when focus leaves.
  for (int id : {kHiId[k], kLoId[k], kValId[k]}) DlgClearModified(dlg, id);
  HWND tb = GetDlgItem(dlg, kTbId[k]);
  SendMessage(tb, TBM_SETRANGEMIN, FALSE, (LPARAM)-10000);
  SendMessage(tb, TBM_SETRANGEMAX, FALSE, 0);
  SendMessage(tb, TBM_SETPAGESIZE, 0, 100);
  SendMessage(tb, TBM_SETTICFREQ, 5000, 0);
  // Example: lo 1, hi 4, v 2 gives -3333.3, set as -3333.
  double pos = hi == lo ? hi * -TB_SPAN : (v - lo) / (hi - lo) * -TB_SPAN;
  // The negated test also sends a NaN position to the top.
  if (!(pos > -TB_SPAN)) pos = -TB_SPAN;
  if (pos > 0.0) pos = 0.0;
  SendMessage(tb, TBM_SETPOS, TRUE, (LPARAM)(LONG)std::trunc(pos));
}

void InitDialog(HWND dlg) {
  // SO_Init_Stat is 0 after a trackbar move, a colour change or a cancel. The first init after
  // that shows the active channel if it is 0-8.
  if (Dsp.SO_Init_Stat == 0) {
    Dsp.SO_Init_Stat = 1;
    if (Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 9) top_chn = Win.Act_ChnNo;
  }
  short c = top_chn;
  SetDlgItemText(dlg, IDC_SO_SWATCH, L"");
  DlgShowText(dlg, IDC_SO_FLNM, Dsp.TFlnm[c]);
  DlgClearModified(dlg, IDC_SO_FLNM);
  DlgSpinnerFill(dlg, IDC_SO_CHN, Win.Chn_Lbl_TList, c);
  // A shown channel that is not the active one leaves no selection in the list.
  if (c != Win.Act_ChnNo) SendDlgItemMessage(dlg, IDC_SO_CHN, LB_SETCURSEL, (WPARAM)-1, 0);
  DlgShowCheck(dlg, IDC_SO_FIX, Dsp.FixOffSet_Stat[c]);
  if (Dsp.Mult[c] == 0.0) Dsp.Mult[c] = 1.0;
  double(*r)[2] = Dsp.SO_Range[c];
  // Offset limits within 1e-15 of zero become exactly 0, so that near-equal tiny limits pass the
  // equality test below.
  for (int i = 0; i < 2; i++)
    if (std::fabs(r[i][SO_OFFSET]) < 1e-15) r[i][SO_OFFSET] = 0.0;
  // Equal offset limits, such as both 0, cannot place the trackbar, so they force re-centring.
  if (r[SO_UPPER][SO_OFFSET] == r[SO_LOWER][SO_OFFSET]) Range_Stat[c] = FALSE;
  if (!Range_Stat[c]) {
    Range_Stat[c] = TRUE;
    double f = std::pow(2.0, scalar_range[c]);
    r[SO_UPPER][SO_SCALE] = Dsp.Mult[c] * f;
    r[SO_LOWER][SO_SCALE] = Dsp.Mult[c] / f;
    r[SO_UPPER][SO_OFFSET] = Dsp.OffSet[c] + offset_range[c];
    r[SO_LOWER][SO_OFFSET] = Dsp.OffSet[c] - offset_range[c];
  }
  for (int k = 0; k < 2; k++) {
    // A negative scale centres reversed. For scale -3 and w = 1, upper -6 and lower -1.5 swap to
    // -1.5 and -6.
    if (r[SO_UPPER][k] < r[SO_LOWER][k]) {
      double t = r[SO_UPPER][k];
      r[SO_UPPER][k] = r[SO_LOWER][k];
      r[SO_LOWER][k] = t;
    }
    double v = *Value(c, k);
    // The limits widen to take in the current value, so the trackbar position stays between them.
    if (v > r[SO_UPPER][k]) r[SO_UPPER][k] = v;
    if (v < r[SO_LOWER][k]) r[SO_LOWER][k] = v;
    ShowQuantity(dlg, c, k);
  }
  if (Dsp.Analysis_Hwnd != nullptr) SendMessage(Dsp.Analysis_Hwnd, WM_INITDIALOG, 0, 0);
}

// Re-runs InitDialog through the dialog procedure, with the same re-centring and widening as the
// first show.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

void RefreshCursorInfo(void) {
  if (Win.CursorInfo_Hwnd == nullptr) return;
  Win.CursorInfo_Init_Stat = 0;
  SendMessage(Win.CursorInfo_Hwnd, WM_INITDIALOG, 0, 0);
}

// Passes the channel's digit, '0' to '8' for channels 0-8, as a key character to the main window's
// key handler.
void ChannelKey(short c) { CaseKeyChar(Win.Parent_Hwnd, (WPARAM)(L'0' + c), 0); }

// The limit and value edits act on the active channel.
void FollowActive(void) {
  if (Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 9) top_chn = Win.Act_ChnNo;
}

// Acts on the active channel, not on the one the dialog shows. Channels outside 0-8 are ignored.
void TrackbarMoved(HWND dlg, int k) {
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8) return;
  LONG p = (LONG)SendDlgItemMessage(dlg, kTbId[k], TBM_GETPOS, 0, 0);
  double lo = Dsp.SO_Range[a][SO_LOWER][k], hi = Dsp.SO_Range[a][SO_UPPER][k];
  // Example: p -3333, lo 1, hi 4 gives 1 + 0.3333 × 3, about 2.0.
  double v = lo + (-p / TB_SPAN) * (hi - lo);
  if (k == SO_SCALE) {
    double old_scale = Dsp.Mult[a];
    Dsp.Mult[a] = v;
    // Unless the offset is fixed, the offset is scaled by old / new so that Mult × OffSet stays
    // the same. For example, scale 2 to 4 turns offset 6 into 3, and the trace's baseline row (my
    // × OffSet in the readout) stays put.
    if (!Dsp.FixOffSet_Stat[a] && v != 0.0) Dsp.OffSet[a] *= old_scale / v;
  } else {
    Dsp.OffSet[a] = v;
  }
  DlgShowDoubleAs(dlg, kValId[k], L"%.4lf", v);
  // The next init then takes the active channel.
  Dsp.SO_Init_Stat = 0;
  DisplayRepaintMain(L"SO_TRACKBAR");
}

void ChannelScroll(HWND dlg, int code) {
  short c = (short)DlgSpinnerValue(dlg, IDC_SO_CHN);
  // A step past channel 0 or 8 keeps c but still refreshes. Codes other than the two line steps do
  // nothing.
  if (code == SB_LINEUP && c >= 1) c--;
  else if (code == SB_LINEDOWN && c < 8) c++;
  else if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  top_chn = c;
  // Only a channel whose display is on becomes the active channel.
  if (Dsp.Dsp_Stat[c]) DisplayActiveChannelSet(c);
  Refresh(dlg);
  RefreshCursorInfo();
  ShellStatus(0, L"[%hd] [%ls] LEN=[%lu]", c, Dsp.TFlnm[c], (unsigned long)Dsp.Fl_Sz[3][c]);
}

void ColourScroll(int code) {
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8) return;
  short bkg = Win.BKGFillBrush_Color_No, c = Dsp.Color_No[a], n = c;
  // The background colour number is stepped over. With c 3 and background 2, a step up gives 1.
  // With c 1 and background 0, the result -1 is dropped below.
  if (code == SB_LINEUP && c > 0) n = (short)(c - 1 == bkg ? c - 2 : c - 1);
  else if (code == SB_LINEDOWN && c < 10) n = (short)(c + 1 == bkg ? c + 2 : c + 1);
  else return;
  if (n < 0 || n > 10) return;
  Dsp.Color_No[a] = n;
  Dsp.SO_Init_Stat = 0;
  DisplayRepaintMain(L"SO_COLOUR");
}

void EditLeft(HWND dlg, int id) {
  // Acts only when the edit was modified since it was last shown.
  if (!DlgTakeModified(dlg, id)) return;
  // The file name goes to the shown channel, while the other edits first switch to the active
  // channel.
  if (id == IDC_SO_FLNM) {
    short c = top_chn;
    if (!DlgReadWord(dlg, id, Dsp.TFlnm[c], L"CHANNEL FILE NAME")) return;
    Dsp.Dsp_Stat[c] = 0;
    ChannelKey(c);
    DisplayRepaintMain(L"SO_FLNM");
    return;
  }
  FollowActive();
  short c = top_chn;
  for (int k = 0; k < 2; k++) {
    if (id == kHiId[k] || id == kLoId[k]) {
      // A typed limit replaces the stored one as it is. Refresh then reorders it or widens it to
      // take in the value.
      DlgReadDouble(dlg, id, &Dsp.SO_Range[c][id == kHiId[k] ? SO_UPPER : SO_LOWER][k]);
      Refresh(dlg);
      return;
    }
  }
  if (id == IDC_SO_SCALAR) {
    double old_scale = Dsp.Mult[c];
    if (!DlgReadDouble(dlg, id, &Dsp.Mult[c])) return;
    // The same offset compensation as a trackbar move.
    if (!Dsp.FixOffSet_Stat[c] && Dsp.Mult[c] != 0.0) Dsp.OffSet[c] *= old_scale / Dsp.Mult[c];
  } else if (!DlgReadDouble(dlg, id, &Dsp.OffSet[c])) {
    return;
  }
  // A typed value re-centres the limits at the next refresh.
  Range_Stat[c] = FALSE;
  DisplayRepaintMain(L"SO_VALUE");
}

void OpenFile(HWND dlg) {
  short c = top_chn;
  if (FilePickerLink.DspFileWin95 == nullptr) {
    ShellStatus(3, L"CHANNEL FILE PICKER NOT AVAILABLE IN THIS BUILD");
    return;
  }
  BOOL was_shown = Dsp.Dsp_Stat[c];
  // The picker starts from the channel's current name. A cancel leaves name and display unchanged.
  TCHAR name[200];
  TStrSet(name, Dsp.TFlnm[c]);
  if (!FilePickerLink.DspFileWin95(0, name, dlg)) return;
  if (was_shown) ChannelKey(c);
  TStrSet(Dsp.TFlnm[c], name);
  Range_Stat[c] = FALSE;
  ChannelKey(c);
  DisplayRepaintMain(L"SO_OPEN");
}

void Command(HWND dlg, WPARAM wParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  // Buttons act on the channel the dialog shows, which may differ from the active one.
  short c = top_chn;
  switch (id) {
    case IDC_SO_FLNM:
    case IDC_SO_SCALAR_HI:
    case IDC_SO_OFFSET_HI:
    case IDC_SO_SCALAR_LO:
    case IDC_SO_OFFSET_LO:
    case IDC_SO_SCALAR:
    case IDC_SO_OFFSET:
      // Edits are read only when focus leaves them.
      if (code == EN_KILLFOCUS) EditLeft(dlg, id);
      break;
    case IDC_SO_OPEN:
      if (code == BN_CLICKED) OpenFile(dlg);
      break;
    case IDC_SO_SCALAR_X2:
    case IDC_SO_SCALAR_D2:
      // Example: w 1 to 2 with scale 3 moves the limits from 6 and 1.5 to 12 and 0.75.
      scalar_range[c] *= id == IDC_SO_SCALAR_X2 ? 2.0 : 0.5;
      Range_Stat[c] = FALSE;
      Refresh(dlg);
      break;
    case IDC_SO_OFFSET_X2:
    case IDC_SO_OFFSET_D2:
      offset_range[c] *= id == IDC_SO_OFFSET_X2 ? 2.0 : 0.5;
      Range_Stat[c] = FALSE;
      Refresh(dlg);
      break;
    // Re-centres the limits on the current values without changing their half-widths.
    case IDC_SO_CENTER:
      Range_Stat[c] = FALSE;
      Refresh(dlg);
      break;
    // Refreshes without clearing Range_Stat, so the limits are kept apart from reordering and
    // widening.
    case IDC_SO_FOLLOW:
      Refresh(dlg);
      break;
    case IDC_SO_AUTO:
      if (!Dsp.Dsp_Stat[c]) {
        ShellMessage(L"Warning", L"DISPLAY FILE=[%ls] FIRST FOR CHN=[%ld]\n\nABORTING", Dsp.TFlnm[c], (long)c);
        break;
      }
      CnvAutoScalarOffSetChn(c);
      Range_Stat[c] = FALSE;
      Refresh(dlg);
      break;
    case IDC_SO_FIX:
      Dsp.FixOffSet_Stat[c] = DlgReadCheck(dlg, id);
      break;
    case IDC_SO_CHN:
      // Focus notifications are ignored. After a channel key, focus returns to the main window so
      // that the next keys go there.
      if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS) break;
      if (Win.CursorInfo_Stat) Win.CursorInfo_Init_Stat = 0;
      ChannelKey(c);
      DisplayRepaintMain(L"SO_CHN");
      SetFocus(Win.Parent_Hwnd);
      break;
    case IDCANCEL:
      Dsp.SO_TrackBar_Stat = 0;
      Dsp.SO_Init_Stat = 0;
      if (Dsp.Analysis_Hwnd != nullptr) SendMessage(Dsp.Analysis_Hwnd, WM_INITDIALOG, 0, 0);
      // Hides the dialog, which DisplayModelessShow does without destroying it.
      DspScalarOffSetDialog(FALSE, Win.Parent_Hwnd);
      break;
    default:
      break;
  }
}

}  // namespace

INT_PTR DspScalarOffSetProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(hwndDlg);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      short a = Win.Act_ChnNo;
      // The swatch gets the active channel's brush. Colours outside 0-10 give no brush.
      if (GetDlgCtrlID((HWND)lParam) != IDC_SO_SWATCH || a < 0 || a > 8) return FALSE;
      short k = Dsp.Color_No[a];
      return (INT_PTR)(k >= 0 && k < 11 ? Dsp.Brush_Colors[k] : nullptr);
    }
    case WM_VSCROLL: {
      int id = GetDlgCtrlID((HWND)lParam), code = LOWORD(wParam);
      if (id == IDC_SO_SCALAR_TB || id == IDC_SO_OFFSET_TB) {
        // Positions are read on track, line and page codes. SB_THUMBPOSITION and SB_ENDSCROLL are
        // skipped.
        if (code != SB_THUMBPOSITION && code != SB_ENDSCROLL) TrackbarMoved(hwndDlg, id == IDC_SO_SCALAR_TB ? 0 : 1);
      } else if (id == IDC_SO_CHNSPIN) {
        ChannelScroll(hwndDlg, code);
      } else if (id == IDC_SO_CLRSPIN) {
        ColourScroll(code);
      }
      return TRUE;
    }
    case WM_COMMAND:
      Command(hwndDlg, wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

// Creates the dialog once, re-sends WM_INITDIALOG and shows it, or only hides it when show_stat is
// FALSE.
BOOL DspScalarOffSetDialog(BOOL show_stat, HWND hwnd) {
  return DisplayModelessShow(&Dsp.SO_TrackBar_Hwnd, IDD_SCALAR_OFFSET, DspScalarOffSetProc, show_stat, hwnd,
                             L"FAILED TO CREATE DSP SCALE/OFFSET DIALOG");
}
