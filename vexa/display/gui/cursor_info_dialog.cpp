// The cursor window information dialog 1330: the raw data of one channel under
// the cursor window, taken as a low and a high sample (average and RMS
// deviation), their difference and combined deviation, the edge frequencies
// of the window and its centre or width, and the switches of the cursor
// window. Every paint of the main plot refreshes it.
#include <cmath>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/gui/keys.h"
#include "vexa/display/views.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/display_ids.h"

namespace {

// Statistics: fixed strictly between 1 and 100000 in magnitude; frequencies:
// fixed above 1.
const DLGNUMFMT kStatFmt = {L"%.8lf", L"%.6le", 1.0, 100000.0};
// With HUGE_VAL as the upper bound, no finite frequency is too large for fixed form; an edge of
// 2.5e6 prints as 2500000.00000000.
const DLGNUMFMT kFrqFmt = {L"%.8lf", L"%.6le", 1.0, HUGE_VAL};

// The channel whose statistics are shown.
short top_chn = 0;

// Making the field read-only again on every init does no harm when WM_INITDIALOG is sent a second
// time.
void ShowReadOnly(HWND dlg, int id, double v, const DLGNUMFMT &fmt) {
  DlgShowDouble(dlg, id, v, fmt);
  SendDlgItemMessage(dlg, id, EM_SETREADONLY, TRUE, 0);
}

// offset is in screen positions from Win.X_Cursor; InitDialog passes minus and plus CW_X_Width to
// get the two edges of the cursor window.
double EdgeFrequency(LONG offset) {
  return Units2Dsp(ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor + offset), -Win.RelFrq_Anchor);
}

void InitDialog(HWND dlg) {
  // The active channel becomes top_chn only on the first init after an opening; IDCANCEL clears
  // the flag again.
  if (Win.CursorInfo_Init_Stat == 0) {
    Win.CursorInfo_Init_Stat = 1;
    if (Win.Act_ChnNo >= 0 && Win.Act_ChnNo <= 8) top_chn = Win.Act_ChnNo;
  }
  SetDlgItemText(dlg, IDC_CI_SWATCH, L"");
  DlgSpinnerFill(dlg, IDC_CI_CHN, Win.Chn_Lbl_TList, top_chn);
  // When the shown channel is not the active one, the list selection is cleared (-1 means none).
  if (top_chn != Win.Act_ChnNo) SendDlgItemMessage(dlg, IDC_CI_CHN, LB_SETCURSEL, (WPARAM)-1, 0);
  short c = top_chn;
  ShowReadOnly(dlg, IDC_CI_LOAVE, Win.CW_LoAve[c], kStatFmt);
  ShowReadOnly(dlg, IDC_CI_LODEV, Win.CW_LoStdDev[c], kStatFmt);
  ShowReadOnly(dlg, IDC_CI_HIAVE, Win.CW_HiAve[c], kStatFmt);
  ShowReadOnly(dlg, IDC_CI_HIDEV, Win.CW_HiStdDev[c], kStatFmt);
  ShowReadOnly(dlg, IDC_CI_DIFF, Win.CW_DiffAve[c], kStatFmt);
  ShowReadOnly(dlg, IDC_CI_SUMDEV, Win.CW_DiffStdDev[c], kStatFmt);
  DlgShowCheck(dlg, IDC_CI_ADJ, Win.CW_Adj_Stat == 1);
  DlgShowCheck(dlg, IDC_CI_INTG, Win.CW_Intg_Stat == 1);
  double lo = EdgeFrequency(-Win.CW_X_Width), hi = EdgeFrequency(Win.CW_X_Width);
  ShowReadOnly(dlg, IDC_CI_LOFRQ, lo, kFrqFmt);
  ShowReadOnly(dlg, IDC_CI_HIFRQ, hi, kFrqFmt);
  DlgShowCheck(dlg, IDC_CI_CTR, Win.CW_XFrq_Ctr_Stat == 1);
  // With centring on, this shows the mean of the two edges (edges at 100 and 200 give 150);
  // otherwise it shows the stored CW_XFrq_Diff.
  ShowReadOnly(dlg, IDC_CI_CTRFRQ, Win.CW_XFrq_Ctr_Stat == 1 ? (lo + hi) / 2.0 : Win.CW_XFrq_Diff, kFrqFmt);
}

// Clearing SO_Init_Stat before the resent WM_INITDIALOG makes the scalar-offset trackbar read its
// values again.
void RefreshScalarOffset(void) {
  if (Dsp.SO_TrackBar_Stat == 1 && Dsp.SO_TrackBar_Hwnd != nullptr) {
    Dsp.SO_Init_Stat = 0;
    SendMessage(Dsp.SO_TrackBar_Hwnd, WM_INITDIALOG, 0, 0);
  }
}

void Measure(BOOL low) {
  if (!Dsp.Dsp_Stat[top_chn]) {
    ShellMessage(L"Warning", L"DISPLAY FILE=[%ls] FIRST FOR CHN=[%ld]\n\nABORTING", Dsp.TFlnm[top_chn],
                 (long)top_chn);
    return;
  }
  if (Win.Act_ChnNo >= 0 && Win.Act_ChnNo <= 8) top_chn = Win.Act_ChnNo;
  // The low or high sample is the average over the file positions of the cursor window's edges, at
  // cursor minus and plus CW_X_Width. The repaint of the main plot then refreshes this dialog.
  FileGetAveValue(top_chn, low, Dsp.TFlnm[top_chn], CurPos2FilePos(Win.X_View, Win.X_Cursor - Win.CW_X_Width),
                  CurPos2FilePos(Win.X_View, Win.X_Cursor + Win.CW_X_Width));
  DisplayRepaintMain(L"CURSOR_INFO");
}

void Command(HWND dlg, WPARAM wParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDCANCEL:
      // Clearing both flags makes the next opening take top_chn from the active channel again.
      Win.CursorInfo_Stat = 0;
      Win.CursorInfo_Init_Stat = 0;
      WinCursorInfoDialog(FALSE, Win.Parent_Hwnd);
      break;
    case IDC_CI_CHN:
      // Focus changes are ignored; any other list notification selects top_chn.
      if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS) break;
      if (Dsp.SO_TrackBar_Stat == 1) Dsp.SO_Init_Stat = 0;
      // Acts as if the digit key of the channel were pressed; for example channel 3 sends '3'.
      CaseKeyChar(Win.Parent_Hwnd, (WPARAM)(L'0' + top_chn), 0);
      DisplayRepaintMain(L"CURSOR_INFO");
      SetFocus(Win.Parent_Hwnd);
      break;
    case IDC_CI_LOW:
    case IDC_CI_HIGH:
      if (code == BN_CLICKED) Measure(id == IDC_CI_LOW);
      break;
    case IDC_CI_ADJ:
      if (code != BN_CLICKED) break;
      Win.CW_Adj_Stat = DlgReadCheck(dlg, id);
      // Turning a switch on also sets CW_Stat; turning it off leaves CW_Stat unchanged.
      if (Win.CW_Adj_Stat) Win.CW_Stat = 1;
      break;
    case IDC_CI_INTG:
      if (code != BN_CLICKED) break;
      Win.CW_Intg_Stat = DlgReadCheck(dlg, id);
      if (Win.CW_Intg_Stat) Win.CW_Stat = 1;
      break;
    case IDC_CI_CTR:
      if (code != BN_CLICKED) break;
      Win.CW_XFrq_Ctr_Stat = DlgReadCheck(dlg, id);
      DisplayRepaintMain(L"CURSOR_INFO");
      break;
    default:
      break;
  }
}

void ChannelScroll(HWND dlg, int code) {
  // Codes from 8 upward and the thumb position are ignored. Only the line and page codes go on.
  if (code >= 8 || code == SB_THUMBPOSITION) return;
  top_chn = (short)DlgSpinnerValue(dlg, IDC_CI_CHN);
  if (code == SB_LINEUP && top_chn > 0) top_chn--;
  // Stepping stays within channels 0 to 8.
  if (code == SB_LINEDOWN && top_chn < 8) top_chn++;
  // Only a channel that has a displayed file becomes the active channel.
  if (top_chn <= 8 && Dsp.Dsp_Stat[top_chn]) DisplayActiveChannelSet(top_chn);
  // Resending WM_INITDIALOG refills every field for the new channel.
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  RefreshScalarOffset();
  ShellStatus(0, L"[%hd] [%ls] LEN=[%lu]", top_chn, Dsp.TFlnm[top_chn], (unsigned long)Dsp.Fl_Sz[3][top_chn]);
}

}  // namespace

INT_PTR WinCursorInfoProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(hwndDlg);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      short a = Win.Act_ChnNo;
      // Only the colour swatch gets a brush. Every other static returns 0 and keeps its default
      // colours.
      if (GetDlgCtrlID((HWND)lParam) != IDC_CI_SWATCH || a < 0 || a > 8) return 0;
      short k = Dsp.Color_No[a];
      // The swatch takes the brush of the active channel's colour number; a number outside 0 to 10
      // gives no brush.
      return (INT_PTR)(k >= 0 && k < 11 ? Dsp.Brush_Colors[k] : nullptr);
    }
    case WM_COMMAND:
      Command(hwndDlg, wParam);
      return TRUE;
    case WM_VSCROLL:
      if (GetDlgCtrlID((HWND)lParam) == IDC_CI_SPIN) ChannelScroll(hwndDlg, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL WinCursorInfoDialog(BOOL show_stat, HWND hwnd) {
  return DisplayModelessShow(&Win.CursorInfo_Hwnd, IDD_CURSOR_INFO, WinCursorInfoProc, show_stat, hwnd,
                             L"FAILED TO CREATE CURSOR INFO DIALOG");
}
