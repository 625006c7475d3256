// The analysis options dialog 101: the working set of channels (file,
// display, digital flag, scale, offset, colour, active channel), the length
// and type of the reduced views, line width, background and point marks, the
// frequency axis, the work's date, time and comment, and the per-channel
// time-to-frequency transform.
//
// Numbers are read back only from fields the user changed, so a value shown
// rounded is never written over its member. Names and words are read as their
// first word and refused when they do not fit their member.
#include <cmath>
#include <cwchar>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/views.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/display_ids.h"
#include "vexa/simfiles/sim_hooks.h"

// VIEW_NONE is the view type that keeps a view undrawn, so TypeChosen skips it when it picks
// Win.X_View; VIEW_AVE is the type a typed page count turns such a view into.
#define VIEW_NONE 2
#define VIEW_AVE 1

namespace {

// Scale and offset: fixed form strictly between 0.001 and 1000.
const DLGNUMFMT kScaleFmt = {L"%.8lf", L"%.8le", 0.001, 1000.0};

// The "x" field is writable only after the comment field was left.
BOOL x_unlock = FALSE;

void StatusNotAvailable(const TCHAR *what) { ShellStatus(3, L"%ls NOT AVAILABLE IN THIS BUILD", what); }

void ShowPages(HWND dlg) {
  // Pages are stored unscaled and shown times Dsp.X_Scalar, and TakePages divides by it again;
  // only the first three fields are read back, so only their modified flags are cleared.
  for (int v = 0; v < 3; v++) DlgShowDoubleAs(dlg, IDC_AN_PAGES + v, L"%.3lf", Win.X_Pages[v] * Dsp.X_Scalar);
  TCHAR text[40];
  TStrPrintf(text, 40, L"%.3lf", Win.X_Pages[3] * Dsp.X_Scalar);
  SetDlgItemText(dlg, IDC_AN_PAGES + 3, text);
  for (int v = 0; v < 3; v++) DlgClearModified(dlg, IDC_AN_PAGES + v);
}

// Selects the entry of a one-row word list equal to `word`; -1 when none.
int FindWord(const TCHAR (*tlist)[25], int rows, const TCHAR *word) {
  // The scan stops at the "EOL" entry or after rows entries, whichever comes first.
  for (int i = 0; i < rows && wcscmp(tlist[i], L"EOL") != 0; i++)
    if (wcscmp(tlist[i], word) == 0) return i;
  return -1;
}

void ShowChannel(HWND dlg, short i) {
  SetDlgItemText(dlg, IDC_AN_SWATCH + i, L"");
  DlgShowCheck(dlg, IDC_AN_DSP + i, Dsp.Dsp_Stat[i]);
  DlgShowCheck(dlg, IDC_AN_T2F + i, Exp.Trans_TrackBar_Stat[i]);
  DlgShowText(dlg, IDC_AN_FILENAME + i, Dsp.TFlnm[i]);
  DlgShowCheck(dlg, IDC_AN_DIG + i, Dsp.Dig_Stat[i]);
  DlgShowLong(dlg, IDC_AN_SIZE + i, (long long)Dsp.Fl_Sz[3][i]);
  DlgShowDouble(dlg, IDC_AN_SCALAR + i, Dsp.Mult[i], kScaleFmt);
  DlgShowDouble(dlg, IDC_AN_OFFSET + i, Dsp.OffSet[i], kScaleFmt);
  // Clearing the modified flags after showing means Apply reads only fields the user edits
  // afterwards.
  DlgClearModified(dlg, IDC_AN_FILENAME + i);
  DlgClearModified(dlg, IDC_AN_SCALAR + i);
  DlgClearModified(dlg, IDC_AN_OFFSET + i);
}

void InitDialog(HWND dlg) {
  Dsp.Analysis_Hwnd = dlg;
  // The view setup runs on the first opening only, because Mti.FuncThread_Stat[0] stays 1
  // afterwards.
  if (!Mti.FuncThread_Stat[0]) {
    Mti.FuncThread_Stat[0] = 1;
    Win.View_TypeChg_Stat = 0;
    Win.View_Prep_Stat = 0;
    DisplayVxiVxoSetup();
  }
  for (short i = 0; i < 9; i++) ShowChannel(dlg, i);
  DlgShowCheck(dlg, IDC_AN_TB, Dsp.SO_TrackBar_Stat);
  DlgShowDoubleAs(dlg, IDC_AN_INITFRQ, L"%lf", Dsp.Init_FrqAbs);
  DlgShowLong(dlg, IDC_AN_PTSFSR, Dsp.Pts_FSR);
  // A points-per-FSR value of 0 is shown as 0 but stored as 1, so later divisions by it are never
  // by zero.
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  DlgShowDoubleAs(dlg, IDC_AN_FSR, L"%.10le", Dsp.Fsr);
  DlgShowText(dlg, IDC_AN_DATE, Dsp.Date_TStr);
  DlgShowText(dlg, IDC_AN_TIME, Dsp.Time_TStr);
  if (Dsp.Comment_TStr[0] == 0) TStrSet(Dsp.Comment_TStr, L"NO COMMENT");
  DlgShowText(dlg, IDC_AN_COMMENT, Dsp.Comment_TStr);
  DlgShowText(dlg, IDC_AN_PWD, Dsp.Dir_Path);
  // A stored unit word that is not in the list leaves the old index as it is.
  int u = FindWord(Dsp.Abs_Units_TList, 4, Dsp.Abs_Units_TStr);
  if (u >= 0) Dsp.Abs_Units = Dsp.Dsp_Units = (short)u;
  DlgSpinnerFill(dlg, IDC_AN_UNITS, Dsp.Abs_Units_TList, Dsp.Abs_Units);
  int h = FindWord(Dsp.Abs_Harmonic_TList, 5, Dsp.Abs_Harmonic_TStr);
  if (h >= 0) Dsp.Abs_Harmonic = Dsp.Dsp_Harmonic = (short)h;
  DlgSpinnerFill(dlg, IDC_AN_HARM, Dsp.Abs_Harmonic_TList, Dsp.Abs_Harmonic);
  // An active channel outside 0..9 is read as 9, so the view types then come from column 9.
  short a = Win.Act_ChnNo >= 0 && Win.Act_ChnNo <= 9 ? Win.Act_ChnNo : 9;
  for (int v = 0; v < 3; v++) {
    short t = Win.View_Type[v][a];
    if (t >= 0 && t < 3) TStrSet(Win.View_Type_TStr[v][a], Win.View_Type_TList[t]);
    DlgSpinnerFill(dlg, IDC_AN_TYPE + v, Win.View_Type_TList, t);
  }
  ShowPages(dlg);
  // With no active channel (9), every radio button is unchecked.
  if (a <= 8)
    CheckRadioButton(dlg, IDC_AN_ACT, IDC_AN_ACT + 8, IDC_AN_ACT + a);
  else
    for (int i = 0; i < 9; i++) DlgShowCheck(dlg, IDC_AN_ACT + i, FALSE);
  DlgShowCheck(dlg, IDC_AN_ALL, Win.View_TypeAll_Stat);
  DlgSpinnerFill(dlg, IDC_AN_SEL, Win.Chn_Lbl_TList, Win.Sel_ChnNo);
  DlgShowDoubleAs(dlg, IDC_AN_XSCALAR, L"%.3lf", Dsp.X_Scalar);
  // The x field stays read-only until the comment field has lost focus once during this opening.
  SendDlgItemMessage(dlg, IDC_AN_XSCALAR, EM_SETREADONLY, x_unlock ? FALSE : TRUE, 0);
  DlgClearModified(dlg, IDC_AN_XSCALAR);
  DlgShowLong(dlg, IDC_AN_LINEWIDTH, Dsp.Line_Width);
  DlgShowCheck(dlg, IDC_AN_WHITE, Dsp.White_Bkg_Stat);
  DlgShowCheck(dlg, IDC_AN_PTS, Dsp.DrawPts_Stat);
  DlgShowText(dlg, IDC_AN_EXT, Cnv.OutFlnmExt_TStr);
  DlgShowCheck(dlg, IDC_AN_FIX, Dsp.FixOffSetAll_Stat);
  for (int id : {IDC_AN_INITFRQ, IDC_AN_PTSFSR, IDC_AN_FSR, IDC_AN_DATE, IDC_AN_TIME, IDC_AN_COMMENT,
                 IDC_AN_LINEWIDTH, IDC_AN_EXT})
    DlgClearModified(dlg, id);
}

// This reruns InitDialog, which reshows every field from its member and clears the modified flags.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

BOOL IsBlankName(const TCHAR *name) {
  return wcscmp(name, L"blank") == 0 || wcscmp(name, L"Blank") == 0 || wcscmp(name, L"BLANK") == 0;
}

// A scale typed for channel i; without FIX the offset keeps its place on the
// screen.
void TakeScale(HWND dlg, short i) {
  double old_scale = Dsp.Mult[i];
  if (!DlgReadDouble(dlg, IDC_AN_SCALAR + i, &Dsp.Mult[i])) return;
  // Without FIX the offset is multiplied by old over new scale, so scale times offset stays the
  // same: scale 2 and offset 3 become scale 4 and offset 1.5; a new scale of 0 leaves the offset
  // as it was.
  if (Dsp.FixOffSetAll_Stat == 0 && Dsp.Mult[i] != 0.0) Dsp.OffSet[i] *= old_scale / Dsp.Mult[i];
}

void TakePages(HWND dlg, int v) {
  double p = 0.0;
  if (!DlgReadDouble(dlg, IDC_AN_PAGES + v, &p)) return;
  // An X_Scalar of 0 is read as 1, and the page count is stored as a magnitude.
  double x = Dsp.X_Scalar != 0.0 ? Dsp.X_Scalar : 1.0;
  Win.X_Pages[v] = std::fabs(p / x);
}

void ApplySteps(HWND dlg) {
  ShellStatus(2, L"");
  ShellStatus(3, L"");
  for (short i = 0; i < 9; i++) {
    if (DlgReadCheck(dlg, IDC_AN_ACT + i)) DisplayActiveChannelSet(i);
    Dsp.Dsp_Stat[i] = DlgReadCheck(dlg, IDC_AN_DSP + i);
    DlgReadWord(dlg, IDC_AN_FILENAME + i, Dsp.TFlnm[i], L"CHANNEL FILE NAME");
    DlgClearModified(dlg, IDC_AN_FILENAME + i);
    if (IsBlankName(Dsp.TFlnm[i])) ShellStatus(3, L"[%ld] ASSUMING FILE [%ls] AMP IS ALL ZEROS", (long)i, Dsp.TFlnm[i]);
    Dsp.Dig_Stat[i] = DlgReadCheck(dlg, IDC_AN_DIG + i);
    if (DlgTakeModified(dlg, IDC_AN_SCALAR + i)) DlgReadDouble(dlg, IDC_AN_SCALAR + i, &Dsp.Mult[i]);
    if (DlgTakeModified(dlg, IDC_AN_OFFSET + i)) DlgReadDouble(dlg, IDC_AN_OFFSET + i, &Dsp.OffSet[i]);
  }
  Win.Sel_ChnNo = (short)DlgSpinnerValue(dlg, IDC_AN_SEL);
  if (DlgTakeModified(dlg, IDC_AN_INITFRQ)) DlgReadDouble(dlg, IDC_AN_INITFRQ, &Dsp.Init_FrqAbs);
  if (DlgTakeModified(dlg, IDC_AN_PTSFSR)) DlgReadLong(dlg, IDC_AN_PTSFSR, &Dsp.Pts_FSR);
  // A value of 0 is raised to 1 before the division on the next line; for example, Fsr 1e9 and
  // Pts_FSR 1000 give Frq_Stp[3] 1e6 and FFT_WinSz 100.
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  if (DlgTakeModified(dlg, IDC_AN_FSR)) DlgReadDouble(dlg, IDC_AN_FSR, &Dsp.Fsr);
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  Win.FFT_WinSz = (float)(Dsp.Pts_FSR / 10.0);
  DlgReadWord(dlg, IDC_AN_DATE, Dsp.Date_TStr, L"DATE");
  DlgReadWord(dlg, IDC_AN_TIME, Dsp.Time_TStr, L"TIME");
  DlgReadText(dlg, IDC_AN_COMMENT, Dsp.Comment_TStr, L"COMMENT");
  for (int v = 0; v < 3; v++)
    if (DlgTakeModified(dlg, IDC_AN_PAGES + v)) TakePages(dlg, v);
  short a = Win.Act_ChnNo;
  // View types are stored only for an active channel from 0 to 8.
  if (a >= 0 && a <= 8)
    for (int v = 0; v < 3; v++) Win.View_Type[v][a] = (short)DlgSpinnerValue(dlg, IDC_AN_TYPE + v);
  Win.View_TypeAll_Stat = DlgReadCheck(dlg, IDC_AN_ALL);
  if (ShellLink.WinPensBrushes != nullptr) ShellLink.WinPensBrushes(FALSE, FALSE, TRUE, FALSE, FALSE);
}

void RefreshScalarOffset(void) {
  if (Dsp.SO_TrackBar_Stat && Dsp.SO_TrackBar_Hwnd != nullptr) {
    // The scalar/offset dialog is refreshed with SO_Init_Stat first set to 0.
    Dsp.SO_Init_Stat = 0;
    SendMessage(Dsp.SO_TrackBar_Hwnd, WM_INITDIALOG, 0, 0);
  }
}

void CloseDialog(HWND dlg, WPARAM wParam) {
  // The x field is locked again for the next opening, and Dsp.Analysis_Hwnd is cleared before the
  // dialog ends.
  x_unlock = FALSE;
  RefreshScalarOffset();
  Dsp.Analysis_Hwnd = nullptr;
  EndDialog(dlg, (INT_PTR)wParam);
}

void ColourStep(HWND dlg, short i, int code) {
  short bkg = Win.BKGFillBrush_Color_No, c = Dsp.Color_No[i];
  if (code == SB_LINEUP && c > 0) {
    // Stepping skips the background colour: with background 4, colour 5 goes up to 3; a step that
    // would leave 0..10 leaves the colour as it is.
    short n = (short)(c - 1 == bkg ? c - 2 : c - 1);
    if (n >= 0) Dsp.Color_No[i] = n;
  } else if (code == SB_LINEDOWN && c < 10) {
    short n = (short)(c + 1 == bkg ? c + 2 : c + 1);
    if (n <= 10) Dsp.Color_No[i] = n;
  } else {
    return;
  }
  // The swatch and the colour control (60) of any open scalar/offset and transform dialogs are
  // repainted with the new colour.
  InvalidateRect(GetDlgItem(dlg, IDC_AN_SWATCH + i), nullptr, TRUE);
  if (Dsp.SO_TrackBar_Stat && Dsp.SO_TrackBar_Hwnd != nullptr)
    InvalidateRect(GetDlgItem(Dsp.SO_TrackBar_Hwnd, 60), nullptr, TRUE);
  if (Exp.Trans_TrackBar_Stat[i] && Exp.Trans_TrackBar_Hwnd[i] != nullptr)
    InvalidateRect(GetDlgItem(Exp.Trans_TrackBar_Hwnd[i], 60), nullptr, TRUE);
}

void OpenFile(HWND dlg) {
  short c = (short)DlgSpinnerValue(dlg, IDC_AN_SEL);
  if (c < 0 || c > 8) {
    ShellMessage(L"Warning", L"SELECT A VALID CHANNEL FIRST\n\nABORTING");
    return;
  }
  if (FilePickerLink.DspFileWin95 == nullptr) {
    StatusNotAvailable(L"CHANNEL FILE PICKER");
    return;
  }
  // The view thread is stopped before the picker may write a new name into Dsp.TFlnm[c].
  DisplayStopViewThread();
  if (!FilePickerLink.DspFileWin95(0, Dsp.TFlnm[c], dlg)) return;
  Dsp.Fl_Sz[3][c] = GetFileStat(-1, Dsp.TFlnm[c]);
  // A size of 0 unchecks the display box; Dsp.Dsp_Stat changes only when Apply reads the box.
  if (Dsp.Fl_Sz[3][c] != 0) {
    DlgShowText(dlg, IDC_AN_FILENAME + c, Dsp.TFlnm[c]);
    DlgClearModified(dlg, IDC_AN_FILENAME + c);
    DlgShowCheck(dlg, IDC_AN_DSP + c, TRUE);
  } else {
    DlgShowCheck(dlg, IDC_AN_DSP + c, FALSE);
  }
}

void TakeFileName(HWND dlg, short i) {
  DisplayStopViewThread();
  DlgReadWord(dlg, IDC_AN_FILENAME + i, Dsp.TFlnm[i], L"CHANNEL FILE NAME");
  Dsp.Fl_Sz[3][i] = GetFileStat(-1, Dsp.TFlnm[i]);
  DlgShowLong(dlg, IDC_AN_SIZE + i, (long long)Dsp.Fl_Sz[3][i]);
  // A file that reads as size 0 unchecks the channel's display box.
  if (Dsp.Fl_Sz[3][i] == 0) DlgShowCheck(dlg, IDC_AN_DSP + i, FALSE);
}

void PagesTyped(HWND dlg, int v) {
  DisplayStopViewThread();
  TakePages(dlg, v);
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8) {
    ShellStatus(0, L"NO DISPLAY CHN");
    return;
  }
  // Typing pages for an undrawn view of the active channel turns that view on, averaged, and shows
  // the channel.
  if (Win.View_Type[v][a] == VIEW_NONE) {
    Dsp.Dsp_Stat[a] = 1;
    Win.View_Type[v][a] = VIEW_AVE;
    DlgSpinnerShow(dlg, IDC_AN_TYPE + v, VIEW_AVE);
  }
  DisplayStartViewThread(TRUE, FALSE);
}

void TypeChosen(HWND dlg, int v) {
  DisplayStopViewThread();
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8) {
    // With no active channel, the types column 9 is set to none.
    Win.View_Type[v][9] = VIEW_NONE;
    DlgSpinnerShow(dlg, IDC_AN_TYPE + v, VIEW_NONE);
    return;
  }
  Win.View_Type[v][a] = (short)DlgSpinnerValue(dlg, IDC_AN_TYPE + v);
  Win.View_TypeAll_Stat = DlgReadCheck(dlg, IDC_AN_ALL);
  // With ALL checked, each displayed channel whose type differs takes the active channel's type
  // and is marked for a view update.
  if (Win.View_TypeAll_Stat) {
    for (short c = 0; c < 9; c++) {
      if (!Dsp.Dsp_Stat[c] || Win.View_Type[v][c] == Win.View_Type[v][a]) continue;
      Win.View_Type[v][c] = Win.View_Type[v][a];
      Dsp.VxiVxo_Upd_Stat[c] = 1;
    }
  }
  // X_View becomes the first view the active channel draws, or 3 when it draws none.
  Win.X_View = 3;
  for (short w = 0; w < 3; w++) {
    if (Win.View_Type[w][a] != VIEW_NONE) {
      Win.X_View = w;
      break;
    }
  }
  DisplayStartViewThread(TRUE, FALSE);
}

void ScalarTyped(HWND dlg, int id) {
  double x = Dsp.X_Scalar;
  if (!DlgReadDouble(dlg, id, &x)) return;
  x = std::fabs(x);
  // The scalar is kept as a magnitude, and 0 becomes 1; any value other than 1 brings up the
  // information box.
  Dsp.X_Scalar = x == 0.0 ? 1.0 : x;
  if (Dsp.X_Scalar != 1.0)
    ShellMessage(L"Info",
                 L"TO INCREASE HORIZONTAL RESOLUTION, USE\n\nManipulation/Conversion/CONVERT Bin2Ascii\n\nTHEN\n\n'File/"
                 L"Ascii Input'");
}

void LineWidthTyped(HWND dlg) {
  if (!DlgReadInt(dlg, IDC_AN_LINEWIDTH, &Dsp.Line_Width)) return;
  // A negative width becomes 1, while 0 is kept.
  if (Dsp.Line_Width < 0) Dsp.Line_Width = 1;
  if (ShellLink.WinPensBrushes != nullptr) ShellLink.WinPensBrushes(FALSE, FALSE, FALSE, TRUE, FALSE);
}

void Renumber(HWND dlg) {
  if (DisplayLink.CnvFlnmNumSub == nullptr) {
    StatusNotAvailable(L"FILE NAME RENUMBERING");
    return;
  }
  DisplayStopViewThread();
  for (short i = 0; i < 9; i++)
    if (!DisplayLink.CnvFlnmNumSub(Dsp.TFlnm[i], Dsp.TFlnm[i], Cnv.OutFlnmExt_TStr)) break;
  Refresh(dlg);
}

// Child windows of a channel's window set follow the transform's records.
void TransformWindows(short i, BOOL open) {
  BOOL want[3] = {Exp.Trans_Time_Stat[i], Exp.Trans_Freq_Stat[i], Exp.Trans_FFTMChn_Stat[i]};
  // Each child window of set i is open only when its record's flag is set and open is TRUE.
  for (short k = 0; k < 3; k++)
    Win.Child_Stat[i][k] = ShellChildWindowOpenClose(open && want[k], i, k);
}

void TransformStep(HWND dlg, short i) {
  if (DisplayLink.ExpTransformPrmDialog == nullptr) {
    DlgShowCheck(dlg, IDC_AN_T2F + i, FALSE);
    StatusNotAvailable(L"TIME/FREQUENCY TRANSFORM");
    return;
  }
  Exp.Trans_TrackBar_Stat[i] = DlgReadCheck(dlg, IDC_AN_T2F + i);
  // On first use the transform's time file takes the channel file's name, and its zero-pad size
  // takes that file's size.
  if (Exp.Trans_Time_TFlnm[i][0] == 0) {
    TStrSet(Exp.Trans_Time_TFlnm[i], Dsp.TFlnm[i]);
    Exp.Trans_FFTZPad_USz[i] = Dsp.Fl_Sz[3][i];
  }
  if (Exp.Trans_TrackBar_Stat[i]) {
    // The link returns the dialog's shown state, and that state is stored.
    Exp.Trans_TrackBar_Stat[i] = DisplayLink.ExpTransformPrmDialog(i, TRUE, Win.Parent_Hwnd);
    if (Exp.Trans_Time_Stat[i] == 1) {
      Cnl.C_Child_BinDsp_Stat[i][0] = 1;
      Cnl.C_Child_DataUpd_Stat[i][0] = 1;
      // An available time record marks child window [i][0] for binary display and a data update,
      // with data type 4.
      Cnl.C_Child_Data_Type[i][0] = 4;
    }
    TransformWindows(i, TRUE);
  } else {
    DisplayLink.ExpTransformPrmDialog(i, FALSE, Win.Parent_Hwnd);
    TransformWindows(i, FALSE);
  }
}

void ShowSel(HWND dlg, short i) { DlgSpinnerShow(dlg, IDC_AN_SEL, i); }

BOOL Command(HWND dlg, WPARAM wParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  // Edit fields are read only when they lose focus and their modified flag is taken, so merely
  // tabbing through changes nothing.
  BOOL lost = code == EN_KILLFOCUS;
  if (id >= IDC_AN_ACT && id <= IDC_AN_ACT + 8 && code == BN_CLICKED) {
    short i = (short)(id - IDC_AN_ACT);
    DisplayStopViewThread();
    CheckRadioButton(dlg, IDC_AN_ACT, IDC_AN_ACT + 8, id);
    ShowSel(dlg, i);
    // Choosing the active channel also turns its display on and moves the selection spinner to it.
    Dsp.Dsp_Stat[i] = 1;
    DlgShowCheck(dlg, IDC_AN_DSP + i, TRUE);
    return TRUE;
  }
  if (id >= IDC_AN_DSP && id <= IDC_AN_DSP + 8 && code == BN_CLICKED) {
    short i = (short)(id - IDC_AN_DSP);
    DisplayStopViewThread();
    ShowSel(dlg, i);
    Dsp.Dsp_Stat[i] = Dsp.Dsp_Stat[i] ? 0 : 1;
    DlgShowCheck(dlg, id, Dsp.Dsp_Stat[i]);
    return TRUE;
  }
  if (id >= IDC_AN_T2F && id <= IDC_AN_T2F + 8 && code == BN_CLICKED) {
    TransformStep(dlg, (short)(id - IDC_AN_T2F));
    return TRUE;
  }
  if (id >= IDC_AN_FILENAME && id <= IDC_AN_FILENAME + 8) {
    if (lost && DlgTakeModified(dlg, id)) TakeFileName(dlg, (short)(id - IDC_AN_FILENAME));
    return TRUE;
  }
  if (id >= IDC_AN_SCALAR && id <= IDC_AN_SCALAR + 8) {
    if (lost && DlgTakeModified(dlg, id)) {
      TakeScale(dlg, (short)(id - IDC_AN_SCALAR));
      Refresh(dlg);
    }
    return TRUE;
  }
  if (id >= IDC_AN_OFFSET && id <= IDC_AN_OFFSET + 8) {
    if (lost && DlgTakeModified(dlg, id)) {
      // An offset typed directly is stored as it is, without the scale step.
      DlgReadDouble(dlg, id, &Dsp.OffSet[id - IDC_AN_OFFSET]);
      Refresh(dlg);
    }
    return TRUE;
  }
  if (id >= IDC_AN_PAGES && id <= IDC_AN_PAGES + 2) {
    if (lost && DlgTakeModified(dlg, id)) PagesTyped(dlg, id - IDC_AN_PAGES);
    return TRUE;
  }
  if (id >= IDC_AN_TYPE && id <= IDC_AN_TYPE + 2) {
    if (code == LBN_SELCHANGE) TypeChosen(dlg, id - IDC_AN_TYPE);
    return TRUE;
  }
  switch (id) {
    case IDOK:
    case IDC_AN_APPLY:
      // OK and Apply share these steps, and OK then closes the dialog.
      ApplySteps(dlg);
      DisplayStartViewThread(FALSE, TRUE);
      RefreshScalarOffset();
      DisplayRepaintMain(L"ANALYSIS");
      if (id == IDOK) CloseDialog(dlg, wParam);
      return TRUE;
    case IDCANCEL:
      CloseDialog(dlg, wParam);
      return TRUE;
    case IDC_AN_ALL:
      if (code == BN_CLICKED) {
        // Checking ALL applies the whole dialog first, then reshows it.
        ApplySteps(dlg);
        Refresh(dlg);
      }
      return TRUE;
    case IDC_AN_TB:
      if (code == BN_CLICKED) {
        Dsp.SO_TrackBar_Stat = Dsp.SO_TrackBar_Stat ? 0 : 1;
        // The box is toggled, then replaced by the state the scalar/offset dialog reports.
        Dsp.SO_TrackBar_Stat = DspScalarOffSetDialog(Dsp.SO_TrackBar_Stat, Win.Parent_Hwnd);
        DlgShowCheck(dlg, IDC_AN_TB, Dsp.SO_TrackBar_Stat);
      }
      return TRUE;
    case IDC_AN_UNITS:
      if (code == LBN_SELCHANGE) {
        int u = DlgSpinnerValue(dlg, id);
        Dsp.Abs_Units = Dsp.Dsp_Units = (short)u;
        // The unit word is taken from the list entry at the chosen index, and the simulation hook
        // is told of the change.
        TStrSet(Dsp.Abs_Units_TStr, Dsp.Abs_Units_TList[u]);
        if (SimHooks.SimHTUnitsChange != nullptr) SimHooks.SimHTUnitsChange(-1, FALSE);
      }
      return TRUE;
    case IDC_AN_HARM:
      if (code == LBN_SELCHANGE) {
        int h = DlgSpinnerValue(dlg, id);
        Dsp.Abs_Harmonic = Dsp.Dsp_Harmonic = (short)h;
        TStrSet(Dsp.Abs_Harmonic_TStr, Dsp.Abs_Harmonic_TList[h]);
      }
      return TRUE;
    case IDC_AN_FIX:
      Dsp.FixOffSetAll_Stat = DlgReadCheck(dlg, id);
      return TRUE;
    case IDC_AN_COMMENT:
      if (lost) {
        x_unlock = TRUE;
        SendDlgItemMessage(dlg, IDC_AN_XSCALAR, EM_SETREADONLY, FALSE, 0);
      }
      return TRUE;
    case IDC_AN_XSCALAR:
      if (lost && DlgTakeModified(dlg, id)) ScalarTyped(dlg, id);
      return TRUE;
    case IDC_AN_WHITE:
      Dsp.White_Bkg_Stat = DlgReadCheck(dlg, id);
      return TRUE;
    case IDC_AN_PTS:
      Dsp.DrawPts_Stat = DlgReadCheck(dlg, id);
      return TRUE;
    case IDC_AN_LINEWIDTH:
      if (lost && DlgTakeModified(dlg, id)) LineWidthTyped(dlg);
      return TRUE;
    case IDC_AN_OPEN:
      if (code == BN_CLICKED) OpenFile(dlg);
      return TRUE;
    case IDC_AN_EXT:
      if (lost && DlgTakeModified(dlg, id)) {
        BOOL empty = FALSE;
        // An extension field left empty clears the extension; any other rejected word keeps the
        // old one.
        if (!DlgReadWord(dlg, id, Cnv.OutFlnmExt_TStr, L"EXTENSION", &empty) && empty) Cnv.OutFlnmExt_TStr[0] = 0;
        Refresh(dlg);
      }
      return TRUE;
    case IDC_AN_NUM:
      if (code == BN_CLICKED) Renumber(dlg);
      return TRUE;
    case IDC_AN_SAVEVXW:
      if (ShellLink.WorkFileWin95 != nullptr)
        ShellLink.WorkFileWin95(1, dlg);
      else
        StatusNotAvailable(L"WORKING FILE SAVE");
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace

INT_PTR AnalysisProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(hwndDlg);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      int id = GetDlgCtrlID((HWND)lParam);
      if (id >= IDC_AN_SWATCH && id <= IDC_AN_SWATCH + 8) {
        short k = Dsp.Color_No[id - IDC_AN_SWATCH];
        // A swatch whose colour index lies outside 0..10 gets a null brush.
        return (INT_PTR)(k >= 0 && k < 11 ? Dsp.Brush_Colors[k] : nullptr);
      }
      // The other static controls return FALSE and keep their default colouring.
      return FALSE;
    }
    case WM_VSCROLL: {
      int id = GetDlgCtrlID((HWND)lParam);
      // Only the nine colour scroll controls step a colour; the scroll code picks the direction.
      if (id >= IDC_AN_COLOR && id <= IDC_AN_COLOR + 8) ColourStep(hwndDlg, (short)(id - IDC_AN_COLOR), LOWORD(wParam));
      return TRUE;
    }
    case WM_COMMAND:
      return Command(hwndDlg, wParam);
    default:
      return FALSE;
  }
}
