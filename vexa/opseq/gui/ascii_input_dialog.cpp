// Dialog 103: filling the controls from the A2B_ members of Cnv, reading them
// back with the questions about existing outputs, the scans of the import
// after every change, and the conversion, which runs on a thread of its own
// while dialog 104 shows its progress and can stop it.
#include "vexa/opseq/gui/ascii_input_dialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <string>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/opseq_dialogs.h"
#include "vexa/resources/resources.h"

namespace {

// State of the procedure for the program run.
TCHAR in_flnm[CNV_PATH] = L"";  // file part of the text file's path as last shown
// Built from in_flnm with "_Ord" appended by Sort.
TCHAR out_flnm[CNV_PATH] = L""; // name of the sorted file
BOOL init_stat = FALSE;         // the channel names were copied into the outputs

// Display formats of the numeric fields; the range, scale and step fields each use their own.
const DLGNUMFMT kRangeFmt = {L"%.8lf", L"%.10le", 1e-5, 100000.0};
const DLGNUMFMT kScaleFmt = {L"%.8lf", L"%.10le", 0.001, 1000.0};
const DLGNUMFMT kStepFmt = {L"%.6lf", L"%.8le", 1e-5, 100000.0};

void SetReadOnly(HWND dlg, int id, BOOL ro) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, ro ? TRUE : FALSE, 0); }

// Radio ids: the X group is XCOL0 + column, and each Y output has five consecutive ids (NONE and
// columns 1 to 4). For example, output 2, column 3 is IDC_A2B_YCOL1 + 8.
int XRadio(int col) { return IDC_A2B_XCOL0 + col; }
int YRadio(int k, int col) { return IDC_A2B_YCOL1 + 5 * (k - 1) + col; }
int GroupRadio(int group, int col) { return group == 0 ? XRadio(col) : YRadio(group, col); }

// The file part of a path (after its last folder separator).
const TCHAR *FilePart(const TCHAR *path) {
  // "C:\data\run.txt" gives "run.txt"; a path without a separator is returned whole.
  const TCHAR *part = path;
  for (const TCHAR *p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/') part = p + 1;
  return part;
}

// Scans the text file again, when the import is linked.
void Scan(short pre_stat, BOOL open_stat) {
  if (OpsLinks.CnvA2BFile) OpsLinks.CnvA2BFile(pre_stat, open_stat, TRUE);
}

// The count of output points from low to high at the output resolution, both ends included. The +
// 1.5 rounds the interval count: L 100, H 110 and res 0.5 give 20 + 1.5, so 21. A zero resolution,
// or a count of 2e9 or more, gives 0.
LONG OutputPoints() {
  if (Cnv.A2B_OutDig_Res == 0.0) return 0;
  const double n = std::fabs((Cnv.A2B_OutFrq_H - Cnv.A2B_OutFrq_L) / Cnv.A2B_OutDig_Res) + 1.5;
  return n < 2e9 ? (LONG)n : 0;
}

void ShowLineText(HWND dlg, int id, const TCHAR *text) {
  const size_t len = std::wcslen(text);
  // The same skip applies to the first and the last line. A skip at or past the text's length
  // shows an empty field.
  DlgShowText(dlg, id, (size_t)Cnv.A2B_ChrSkip < len ? text + Cnv.A2B_ChrSkip : L"");
}

void Fill(HWND dlg) {
  // The three output names start from the display's file names once per program run; later fills
  // keep what the user typed.
  if (!init_stat) {
    for (int k = 1; k <= 3; ++k) TStrCopy(Cnv.A2B_Bin_TFlnm[k], CNV_FLNM, Dsp.TFlnm[k]);
    init_stat = TRUE;
  }
  // Sizes are taken from the disk at every fill, so they follow files written by a conversion.
  for (int k = 1; k <= 3; ++k) Cnv.A2B_Fl_Sz[k] = (LONG)GetFileStat(-1, Cnv.A2B_Bin_TFlnm[k]);
  TStrCopyCut(in_flnm, CNV_PATH, FilePart(Cnv.A2B_Ascii_Path));
  DlgShowText(dlg, IDC_A2B_ASCIIFLNM, in_flnm);
  for (int g = 0; g <= 3; ++g) {
    // A stored column outside 0 to 4 shows as the NONE radio.
    const int col = Cnv.A2B_Cnv_Chn[g] >= 0 && Cnv.A2B_Cnv_Chn[g] <= 4 ? Cnv.A2B_Cnv_Chn[g] : 0;
    CheckRadioButton(dlg, GroupRadio(g, 0), GroupRadio(g, 4), GroupRadio(g, col));
  }
  for (int k = 1; k <= 3; ++k) {
    DlgShowText(dlg, IDC_A2B_BINFLNM0 + k, Cnv.A2B_Bin_TFlnm[k]);
    DlgShowLong(dlg, IDC_A2B_BINSIZE0 + k, Cnv.A2B_Fl_Sz[k]);
    DlgShowCheck(dlg, IDC_A2B_ADD0 + k, Cnv.A2B_FlAppend_Stat[k]);
  }
  // The skip is clamped by the shorter of the two sample lines. For example, with head "abc" and
  // tail "ab", a skip of 5 becomes 3 and then 2.
  const short head = (short)std::wcslen(Cnv.A2B_Header_TStr), tail = (short)std::wcslen(Cnv.A2B_Tailer_TStr);
  if (Cnv.A2B_ChrSkip > head - 1) Cnv.A2B_ChrSkip = head;
  if (Cnv.A2B_ChrSkip > tail - 1) Cnv.A2B_ChrSkip = tail;
  if (Cnv.A2B_ChrSkip < 0) Cnv.A2B_ChrSkip = 0;
  DlgShowLong(dlg, IDC_A2B_FIRST, Cnv.A2B_Header_Lns);
  DlgShowLong(dlg, IDC_A2B_LAST, Cnv.A2B_Tailer_Lns);
  ShowLineText(dlg, IDC_A2B_FIRSTTEXT, Cnv.A2B_Header_TStr);
  ShowLineText(dlg, IDC_A2B_LASTTEXT, Cnv.A2B_Tailer_TStr);
  DlgShowLong(dlg, IDC_A2B_ACCEPTED, Cnv.A2B_Valid_Lns);
  DlgShowCheck(dlg, IDC_A2B_CREATEEMPTY, Cnv.A2B_BlankSpace_Stat);
  for (int id : {IDC_A2B_ASCIIFLNM, IDC_A2B_FIRST, IDC_A2B_LAST}) SetReadOnly(dlg, id, Cnv.A2B_BlankSpace_Stat);
  DlgShowDouble(dlg, IDC_A2B_INFRQLO, Cnv.A2B_InFrq_L + Cnv.A2B_Frq_Ofs, kRangeFmt);
  DlgShowDouble(dlg, IDC_A2B_INFRQHI, Cnv.A2B_InFrq_H + Cnv.A2B_Frq_Ofs, kRangeFmt);
  DlgShowDoubleAs(dlg, IDC_A2B_INRES, L"%.10le", Cnv.A2B_InDig_Res);
  DlgShowLong(dlg, IDC_A2B_CHRSKIP, Cnv.A2B_ChrSkip);
  // A zero output resolution is replaced before the point count is computed.
  if (Cnv.A2B_OutDig_Res == 0.0) Cnv.A2B_OutDig_Res = 1.0;
  DlgShowDoubleAs(dlg, IDC_A2B_OUTRES, L"%.10le", Cnv.A2B_OutDig_Res);
  DlgShowDouble(dlg, IDC_A2B_OUTFRQLO, Cnv.A2B_OutFrq_L, kRangeFmt);
  DlgShowDouble(dlg, IDC_A2B_OUTFRQHI, Cnv.A2B_OutFrq_H, kRangeFmt);
  DlgShowDouble(dlg, IDC_A2B_FRQSCL, Cnv.A2B_Frq_Scalar, kScaleFmt);
  DlgShowDouble(dlg, IDC_A2B_FRQOFS, Cnv.A2B_Frq_Ofs, kScaleFmt);
  DlgShowDouble(dlg, IDC_A2B_ITNSCL, Cnv.A2B_Itn_Scl, kScaleFmt);
  DlgShowDouble(dlg, IDC_A2B_ITNOFS, Cnv.A2B_Itn_Ofs, kScaleFmt);
  DlgShowCheck(dlg, IDC_A2B_INVERT, Cnv.A2B_ItnInv_Stat);
  DlgShowDouble(dlg, IDC_A2B_MINSTEP, Cnv.A2B_Min_FrqSp, kStepFmt);
  DlgShowDouble(dlg, IDC_A2B_MAXSTEP, Cnv.A2B_Max_FrqSp, kStepFmt);
  SetReadOnly(dlg, IDC_A2B_MINSTEP, Cnv.A2B_Stick_Stat);
  SetReadOnly(dlg, IDC_A2B_MAXSTEP, Cnv.A2B_Stick_Stat);
  DlgShowLong(dlg, IDC_A2B_LINESREMOVED, Cnv.A2B_Min_FrqLns);
  DlgShowLong(dlg, IDC_A2B_GAPSZEROED, Cnv.A2B_Max_FrqLns);
  DlgShowLong(dlg, IDC_MARK_LO, Win.Mark_LAry[0][0]);
  DlgShowLong(dlg, IDC_MARK_HI, Win.Mark_LAry[0][1]);
  DlgShowDoubleAs(dlg, IDC_A2B_FRQREGLO, L"%.8lf", FilePos2AbsFrq(3, Win.Mark_LAry[0][0]));
  DlgShowDoubleAs(dlg, IDC_A2B_FRQREGHI, L"%.8lf", FilePos2AbsFrq(3, Win.Mark_LAry[0][1]));
  DlgShowCheck(dlg, IDC_A2B_DATASUB, Cnv.A2B_LimitSet_Stat);
  for (int id : {IDC_MARK_LO, IDC_MARK_HI, IDC_A2B_FRQREGLO, IDC_A2B_FRQREGHI}) SetReadOnly(dlg, id, !Cnv.A2B_LimitSet_Stat);
  DlgShowCheck(dlg, IDC_A2B_STICK, Cnv.A2B_Stick_Stat);
  const LONG pts = OutputPoints();
  DlgShowLong(dlg, IDC_A2B_OUTSIZE, pts);
  // Estimated megabytes: 4 bytes times (output points + 6 × accepted lines), truncated. For
  // example, 1,000,000 points and 100,000 lines give 6.4e6 / 1048576, so 6.
  Cnv.A2B_MemSz = (LONG)(4.0 * ((double)pts + 6.0 * (double)Cnv.A2B_Valid_Lns) / 1048576.0);
  DlgShowLong(dlg, IDC_A2B_MEMREQ, Cnv.A2B_MemSz);
  // Clears the modified flags that the writes above set, so a later EN_KILLFOCUS reads back only
  // fields the user changed.
  for (int id = IDC_A2B_ASCIIFLNM; id <= IDC_A2B_CHRSKIP; ++id) DlgClearModified(dlg, id);
  DlgClearModified(dlg, IDC_MARK_LO);
  DlgClearModified(dlg, IDC_MARK_HI);
}

// The four column groups: the first checked radio; a column already taken by
// another output makes this one NONE, in the order X, Y1, Y2, Y3.
void ReadColumns(HWND dlg) {
  // Groups already read in this pass hold their new column, later groups their previous one.
  for (int g = 0; g <= 3; ++g) {
    short col = 0;
    for (int c = 0; c <= 4; ++c)
      if (DlgReadCheck(dlg, GroupRadio(g, c))) {
        col = (short)c;
        break;
      }
    for (int o = 0; o <= 3; ++o)
      if (o != g && col != 0 && Cnv.A2B_Cnv_Chn[o] == col) col = 0;
    Cnv.A2B_Cnv_Chn[g] = col;
  }
}

// The output that a command came from (name field or a column radio other
// than NONE), or 0.
int OutputOfCommand(int id) {
  // The NONE radio of an output does not count (id > YRadio(k, 0)).
  for (int k = 1; k <= 3; ++k) {
    if (id == IDC_A2B_BINFLNM0 + k) return k;
    if (id > YRadio(k, 0) && id <= YRadio(k, 4)) return k;
  }
  return 0;
}

// Existing or missing output k: whether to add to it, and the output range.
void AskAboutOutput(int k) {
  const TCHAR *name = Cnv.A2B_Bin_TFlnm[k];
  // A size of 0 and a missing file count as a new output.
  if (Cnv.A2B_Fl_Sz[k] == 0 && GetFileStat(-1, name) == 0) {
    if (Cnv.A2B_BlankSpace_Stat) return;
    if ((Cnv.A2B_OutFrq_L != Cnv.A2B_InFrq_L || Cnv.A2B_OutFrq_H != Cnv.A2B_InFrq_H) &&
        ShellMessage(L"Question", L"FILE [%ls] DOES NOT EXIST\n\nSET OUTPUT RANGE & RESOLUTION TO INPUT VALUES [YES] | [NO]?",
                     name) == IDYES) {
      // Output limits 0 to 0 with the input resolution.
      Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
      Cnv.A2B_OutDig_Res = Cnv.A2B_InDig_Res;
    }
    Cnv.A2B_FlAppend_Stat[k] = FALSE;
    return;
  }
  int ans = IDYES;
  // An output already marked for adding is taken as YES without asking.
  if (!Cnv.A2B_FlAppend_Stat[k])
    ans = OpsAskYesNoCancel(L"FILE [%ls] EXISTS\n\nADD TO [YES] | OVERWRITE [NO] | ABORT [CANCEL]", name);
  if (ans == IDYES) {
    // The new data continue the existing file on the display axis.
    Cnv.A2B_FlAppend_Stat[k] = TRUE;
    // Example: Init_FrqAbs 1000, Fsr 50 and Pts_FSR 100 give step 0.5; a size of 201 then gives a
    // range of 1000 to 1100 with resolution 0.5.
    const double step = Dsp.Pts_FSR != 0 ? Dsp.Fsr / Dsp.Pts_FSR : 0.0;
    Cnv.A2B_OutFrq_L = Dsp.Init_FrqAbs;
    Cnv.A2B_OutFrq_H = Dsp.Init_FrqAbs + step * (double)(Cnv.A2B_Fl_Sz[k] - 1);
    Cnv.A2B_OutDig_Res = std::fabs(step);
  } else if (ans == IDNO) {
    Cnv.A2B_FlAppend_Stat[k] = FALSE;
  } else {
    // CANCEL unselects the output's column rather than ending the dialog.
    Cnv.A2B_Cnv_Chn[k] = 0;
  }
}

// A mark from its point field (when the command came from it) or its frequency field.
void ReadMark(HWND dlg, int cmd, int point_id, int frq_id, LONG *mark) {
  // The current mark's frequency is the fallback when a field cannot be read. Positions are read
  // as channel 3 but converted back for the active channel, and the mark keeps its value when no
  // channel 0 to 8 is active.
  double frq = FilePos2AbsFrq(3, *mark);
  if (cmd == point_id) {
    LONG pt = *mark;
    if (DlgReadLong(dlg, point_id, &pt)) frq = FilePos2AbsFrq(3, pt);
  } else {
    DlgReadDouble(dlg, frq_id, &frq);
  }
  if (Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 9) *mark = (LONG)AbsFrq2FilePos(Win.Act_ChnNo, frq);
}

void ReadBack(HWND dlg, int cmd) {
  DlgReadShort(dlg, IDC_A2B_CHRSKIP, &Cnv.A2B_ChrSkip);
  DlgReadDouble(dlg, IDC_A2B_OUTRES, &Cnv.A2B_OutDig_Res);
  DlgReadDouble(dlg, IDC_A2B_OUTFRQLO, &Cnv.A2B_OutFrq_L);
  DlgReadDouble(dlg, IDC_A2B_OUTFRQHI, &Cnv.A2B_OutFrq_H);
  Cnv.A2B_ItnInv_Stat = DlgReadCheck(dlg, IDC_A2B_INVERT);
  DlgReadDouble(dlg, IDC_A2B_FRQSCL, &Cnv.A2B_Frq_Scalar);
  DlgReadDouble(dlg, IDC_A2B_FRQOFS, &Cnv.A2B_Frq_Ofs);
  DlgReadDouble(dlg, IDC_A2B_ITNSCL, &Cnv.A2B_Itn_Scl);
  DlgReadDouble(dlg, IDC_A2B_ITNOFS, &Cnv.A2B_Itn_Ofs);
  // Columns are read before the file sizes, and both before AskAboutOutput, which needs the
  // output's column and refreshed size.
  ReadColumns(dlg);
  for (int k = 1; k <= 3; ++k) {
    DlgReadText(dlg, IDC_A2B_BINFLNM0 + k, Cnv.A2B_Bin_TFlnm[k], L"BINARY FLNM");
    Cnv.A2B_Fl_Sz[k] = (LONG)GetFileStat(-1, Cnv.A2B_Bin_TFlnm[k]);
  }
  const int k = OutputOfCommand(cmd);
  // The question comes only for the output whose name field or column radio sent the command.
  if (k > 0 && Cnv.A2B_Cnv_Chn[k] != 0) AskAboutOutput(k);
  Cnv.A2B_LimitSet_Stat = DlgReadCheck(dlg, IDC_A2B_DATASUB);
  ReadMark(dlg, cmd, IDC_MARK_LO, IDC_A2B_FRQREGLO, &Win.Mark_LAry[0][0]);
  ReadMark(dlg, cmd, IDC_MARK_HI, IDC_A2B_FRQREGHI, &Win.Mark_LAry[0][1]);
  Cnv.A2B_Stick_Stat = DlgReadCheck(dlg, IDC_A2B_STICK);
  DlgReadDouble(dlg, IDC_A2B_MINSTEP, &Cnv.A2B_Min_FrqSp);
  DlgReadDouble(dlg, IDC_A2B_MAXSTEP, &Cnv.A2B_Max_FrqSp);
  if (Dsp.Pts_FSR != 0) Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
}

// Views of a freshly converted channel by its length n.
void SetViews(int k, ULONG n) {
  // Pages and view types by length: 5000 points give pages 1, 5 and 50 with types 0, 1 and 1. Up
  // to 100 points only page 0 is set; the others keep their values.
  short type[3] = {0, 2, 2};
  Win.X_Pages[0] = 1.0;
  if (n <= 100) {
  } else if (n <= 1000) {
    Win.X_Pages[1] = 5.0;
    type[1] = 1;
  } else if (n <= 10000) {
    Win.X_Pages[1] = 5.0;
    type[1] = 1;
    Win.X_Pages[2] = 50.0;
    type[2] = 1;
  } else if (n <= 100000) {
    Win.X_Pages[1] = 10.0;
    type[1] = 0;
    Win.X_Pages[2] = 100.0;
    type[2] = 1;
  } else {
    Win.X_Pages[1] = 100.0;
    type[1] = 0;
    Win.X_Pages[2] = 1000.0;
    type[2] = 0;
  }
  for (int level = 0; level < 3; ++level) {
    Win.View_Type[level][k] = type[level];
    TStrCopy(Win.View_Type_TStr[level][k], 25, Win.View_Type_TList[type[level]]);
  }
}

// The conversion of the dialog on a thread of its own, while dialog 104
// shows how far it got and offers to stop it: the window stays alive during
// a long conversion, and a stop leaves every output as it was.
struct A2BWORK {
  // Atomic because the worker writes progress and reads stop while the dialog's timer does the
  // reverse.
  std::atomic<double> done{0.0}, total{0.0};
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
  // Written by the worker before it sets ended, and read only after the thread has been waited
  // for.
  BOOL result = FALSE;
  HANDLE thread = nullptr;
};

const UINT_PTR kProgressTimer = 1;
const UINT kProgressMs = 100;

// Called by the conversion with its progress; returning FALSE asks it to stop.
BOOL WorkProgress(void *ctx, double done, double total) {
  A2BWORK *w = (A2BWORK *)ctx;
  w->done = done;
  w->total = total;
  return w->stop ? FALSE : TRUE;
}

DWORD WorkThread(LPVOID param) {
  A2BWORK *w = (A2BWORK *)param;
  w->result = OpsLinks.CnvA2BFileProgress(2, FALSE, TRUE, WorkProgress, w);
  // Set last, so a timer that sees ended also finds result written.
  w->ended = true;
  return 0;
}

void ShowProgress(HWND dlg, const A2BWORK *w) {
  const double total = w->total, done = w->done;
  TCHAR text[200];
  if (w->stop)
    TStrPrintf(text, 200, L"STOPPING THE CONVERSION");
  else if (total > 0.0)
    TStrPrintf(text, 200, L"CONVERTING: [%.0lf] %% DONE", 100.0 * std::min(done, total) / total);
  else
    TStrPrintf(text, 200, L"CONVERTING");
  DlgShowText(dlg, IDC_A2B_PROGRESSTEXT, text);
}

INT_PTR A2BProgressProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_INITDIALOG stores the pointer, hence the checks in the other messages.
  A2BWORK *w = (A2BWORK *)GetWindowLongPtr(dlg, GWLP_USERDATA);
  switch (message) {
  case WM_INITDIALOG:
    w = (A2BWORK *)lParam;
    SetWindowLongPtr(dlg, GWLP_USERDATA, (LONG_PTR)w);
    w->thread = CreateThread(nullptr, 0, WorkThread, w, 0, nullptr);
    // Without a thread the dialog ends at once and w->thread stays null.
    if (w->thread == nullptr) {
      ShellMessage(L"Warning", L"ASCII CONVERSION\n\nTHREAD NOT CREATED\n\nABORTING");
      EndDialog(dlg, FALSE);
      return TRUE;
    }
    ShowProgress(dlg, w);
    SetTimer(dlg, kProgressTimer, kProgressMs, nullptr);
    return TRUE;
  case WM_TIMER:
    if (w == nullptr) return FALSE;
    ShowProgress(dlg, w);
    // The dialog ends only after the worker has finished, so w stays valid for the thread's whole
    // life.
    if (w->ended) {
      KillTimer(dlg, kProgressTimer);
      WaitForSingleObject(w->thread, INFINITE);
      EndDialog(dlg, TRUE);
    }
    return TRUE;
  case WM_COMMAND:
    // CANCEL, Esc and the close box ask the thread to stop; the dialog ends
    // when it has.
    if (LOWORD(wParam) == IDCANCEL && w != nullptr) {
      w->stop = true;
      // Disabled so that a stop is requested once; the dialog stays open until the timer sees the
      // thread end.
      EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
      ShowProgress(dlg, w);
      return TRUE;
    }
    return FALSE;
  default: return FALSE;
  }
}

// Runs the conversion with its progress dialog; TRUE when it converted.
BOOL ConvertWithProgress(HWND dlg) {
  if (!OpsLinks.CnvA2BFileProgress) {
    OpsNotAvailable(L"CONVERT\n\nASCII SPECTRUM IMPORT");
    return FALSE;
  }
  // Lives on this stack for the whole modal dialog; the wait below makes sure the thread is done
  // before w goes away.
  A2BWORK w;
  DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_A2B_PROGRESS), dlg, A2BProgressProc, (LPARAM)&w);
  if (w.thread != nullptr) {
    WaitForSingleObject(w.thread, INFINITE);
    CloseHandle(w.thread);
  }
  // The message appears only when the stop came before a successful result.
  if (w.stop && !w.result)
    ShellMessage(L"Info", L"ASCII CONVERSION STOPPED\n\nNO OUTPUT FILE WAS CHANGED");
  return w.result;
}

void Convert(HWND dlg) {
  if (!Cnv.A2B_BlankSpace_Stat && !Cnv.A2B_Filestat) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", Cnv.A2B_Ascii_Path);
    return;
  }
  int k = 0;
  // The first Y output with a column chosen is the one used for a blank file and for the
  // resolution check.
  for (int j = 1; j <= 3 && !k; ++j)
    if (Cnv.A2B_Cnv_Chn[j] != 0) k = j;
  if (!k) {
    ShellMessage(L"Warning", L"SELECT AT LEAST ONE COLUMN FOR Y OUTPUT\n\nABORTING");
    return;
  }
  if (Cnv.A2B_BlankSpace_Stat) {
    if (OSIFile(0, k, OSI_BLANK_SPACE, nullptr, Cnv.A2B_Bin_TFlnm[k], 0, FALSE, FALSE))
      MessageBox(Win.Parent_Hwnd, L"BLANK FILE CREATED", L"Info", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const double in = Cnv.A2B_InDig_Res, out = Cnv.A2B_OutDig_Res;
  // Asked only for a fresh output without stick mode: input 0.1 and output 1.0 give a ratio of 10,
  // which exceeds 5 and asks.
  if (!Cnv.A2B_Stick_Stat && !Cnv.A2B_FlAppend_Stat[k] && in != 0.0 && out != 0.0 &&
      (std::fabs(out / in) > 5.0 || std::fabs(in / out) > 5.0)) {
    const int ans = OpsAskYesNoCancel(L"INPUT & OUTPUT RESOLUTIONS DIFFER BY MORE THAN FIVE FOLD\n\nCONTINUE [YES] | USE "
                                      L"INPUT RES [NO] | ABORT [CANCEL]?");
    if (ans == IDCANCEL) return;
    if (ans == IDNO) Cnv.A2B_OutDig_Res = in;
  }
  if (!ConvertWithProgress(dlg)) return;
  for (int j = 1; j <= 3; ++j) {
    if (Cnv.A2B_Cnv_Chn[j] == 0) continue;
    const ULONG n = GetFileStat(-1, Cnv.A2B_Bin_TFlnm[j]);
    // Outputs left empty are skipped.
    if (n == 0) continue;
    TStrCopy(Dsp.TFlnm[j], CNV_FLNM, Cnv.A2B_Bin_TFlnm[j]);
    DisplayActiveChannelSet((short)j);
    SetViews(j, n);
    // A fresh output resets the view level. Adding is then turned on, so a further conversion
    // continues the file unless the user turns it off.
    if (!Cnv.A2B_FlAppend_Stat[j]) Win.X_View = 0;
    Cnv.A2B_FlAppend_Stat[j] = TRUE;
  }
  DisplayViewBuildStart(TRUE, FALSE);
  if (OpsLinks.DspSetCurrentDir) OpsLinks.DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE);
  ShellStatus(2, L"ASCII FILE CONVERTED");
  ShellStatus(3, L"REJ LINES: CNV ERR:MAX STP:MIN STP=[%ld]:[%ld]:[%ld]", (long)Cnv.A2B_Cnv_FrqLns,
              (long)Cnv.A2B_Max_FrqLns, (long)Cnv.A2B_Min_FrqLns);
  (void)dlg;
}

void Open(HWND dlg) {
  if (!FilePickerLink.CnvA2BReadWin95) {
    OpsNotAvailable(L"OPEN\n\nTEXT FILE PICKER");
    return;
  }
  if (!FilePickerLink.CnvA2BReadWin95(dlg)) return;
  Cnv.A2B_Header_Lns = 1;
  Cnv.A2B_Tailer_Lns = 0;
  Cnv.A2B_Min_FrqSp = Cnv.A2B_Max_FrqSp = 0.0;
  DlgShowDoubleAs(dlg, IDC_A2B_MINSTEP, L"%.8lf", 0.0);
  DlgShowDoubleAs(dlg, IDC_A2B_MAXSTEP, L"%.8lf", 0.0);
  // Called with IDC_A2B_OPEN, which belongs to no output and so asks no question about an output.
  ReadBack(dlg, IDC_A2B_OPEN);
  if (!OpsLinks.CnvA2BFile) {
    OpsNotAvailable(L"OPEN\n\nASCII SPECTRUM IMPORT");
  } else {
    // A table that cannot be opened is named, with its cause, by the import.
    OpsLinks.CnvA2BFile(1, TRUE, TRUE);
  }
  Fill(dlg);
}

void ShowRegion(HWND dlg) {
  if (Win.Act_ChnNo < 0 || Win.Act_ChnNo >= 9) return;
  // The input range with the offset, put in order, becomes the marked region of the active
  // channel.
  double lo = Cnv.A2B_InFrq_L + Cnv.A2B_Frq_Ofs, hi = Cnv.A2B_InFrq_H + Cnv.A2B_Frq_Ofs;
  if (lo > hi) std::swap(lo, hi);
  Win.Mark_LAry[0][0] = (LONG)AbsFrq2FilePos(Win.Act_ChnNo, lo);
  Win.Mark_LAry[0][1] = (LONG)AbsFrq2FilePos(Win.Act_ChnNo, hi);
  Fill(dlg);
  // View 3 goes back to 0; any other view is switched by sending the 'x' key to the main window.
  if (Win.X_View == 3)
    Win.X_View = 0;
  else if (ShellLink.CaseKeyChar)
    ShellLink.CaseKeyChar(Win.Parent_Hwnd, (WPARAM)L'x', 0);
  if (Win.Mark_LAry[0][1] != 0) {
    const short v = Win.X_View >= 0 && Win.X_View < 4 ? Win.X_View : 0;
    // Centers the marks in the data width: marks 1000 and 3000, width 800 and 2 points per pixel
    // give 2000 − 800 + 0.5, so 1200. A negative start becomes 0.
    const double start =
        (double)((Win.Mark_LAry[0][0] + Win.Mark_LAry[0][1]) / 2) - (double)(Win.X_Data_Sz / 2) * Dsp.Pts_Pxl[v] + 0.5;
    Win.X_Data_Init = start > 0.0 ? (LONG)start : 0;
  }
  OpsRepaint(L"ManA2BConvProc()");
}

void Sort(HWND dlg) {
  if (!TStrPrintf(out_flnm, CNV_PATH, L"%ls_Ord", in_flnm)) return;
  if (ManAsciiFileSort(in_flnm, out_flnm, 1, 2)) {
    std::wstring path = Cnv.A2B_Ascii_Path;
    // The sorted file takes the place of the text file in its folder.
    path.resize((size_t)(FilePart(Cnv.A2B_Ascii_Path) - Cnv.A2B_Ascii_Path));
    path += out_flnm;
    TStrCopyMsg(Cnv.A2B_Ascii_Path, CNV_PATH, path.c_str(), L"ASCII FLNM");
  }
  Fill(dlg);
}

void AddBox(HWND dlg, int k) {
  const TCHAR *name = Cnv.A2B_Bin_TFlnm[k];
  const BOOL exists = GetFileStat(-1, name) != 0;
  // Adding to a missing file is refused and its box is unchecked.
  if (!Cnv.A2B_FlAppend_Stat[k] && !exists) {
    DlgShowCheck(dlg, IDC_A2B_ADD0 + k, FALSE);
    ShellMessage(L"Warning", L"FILE [%ls] DOES NOT EXIST\n\nADD STAT DISABLED", name);
  } else {
    Cnv.A2B_FlAppend_Stat[k] = DlgReadCheck(dlg, IDC_A2B_ADD0 + k);
    if (Cnv.A2B_Cnv_Chn[k] != 0) {
      if (!Cnv.A2B_FlAppend_Stat[k] && exists)
        ShellMessage(L"Warning", L"ALL DATA IN FILE [%ls] WILL BE OVERWRITTEN", name);
      else
        Cnv.A2B_OutDig_Res = Dsp.Frq_Stp[3];
    }
    Scan(0, FALSE);
  }
  Fill(dlg);
}

bool IsReadBackEdit(int id) {
  // The INFRQLO to FRQOFS range takes every id between the two, so their resource order matters.
  return id == IDC_A2B_ASCIIFLNM || (id >= IDC_A2B_BINFLNM0 + 1 && id <= IDC_A2B_BINFLNM0 + 3) ||
         (id >= IDC_A2B_INFRQLO && id <= IDC_A2B_FRQOFS) || id == IDC_A2B_FIRSTTEXT || id == IDC_A2B_LASTTEXT ||
         id == IDC_A2B_ITNSCL || id == IDC_A2B_ITNOFS || id == IDC_A2B_CHRSKIP || id == IDC_MARK_LO ||
         id == IDC_MARK_HI;
}

// The edits, the Y radios, CONVERT, OK and APPLY after their read-back.
void AfterReadBack(HWND dlg, int id) {
  if (id == IDC_A2B_CONVERT) {
    Convert(dlg);
    Fill(dlg);
    return;
  }
  Scan(0, FALSE);
  if (id == IDC_APPLY || id == IDOK) {
    DisplayViewBuildStart(FALSE, TRUE);
    OpsRepaint(L"ManA2BConvProc()");
  }
  if (id == IDOK) {
    EndDialog(dlg, IDOK);
    return;
  }
  Fill(dlg);
}

BOOL Command(HWND dlg, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (IsReadBackEdit(id)) {
    // Edits are read back when focus leaves them, and only after a change.
    if (code == EN_KILLFOCUS && DlgTakeModified(dlg, id)) {
      if (id == IDC_A2B_ASCIIFLNM) DlgReadText(dlg, id, Cnv.A2B_Ascii_Path, L"ASCII FLNM");
      ReadBack(dlg, id);
      AfterReadBack(dlg, id);
    }
    return FALSE;
  }
  if (id >= YRadio(1, 0) && id <= YRadio(3, 4)) {
    if (code == BN_CLICKED) {
      ReadBack(dlg, id);
      AfterReadBack(dlg, id);
    }
    return FALSE;
  }
  if (id >= XRadio(0) && id <= XRadio(4)) {
    if (code == BN_CLICKED) {
      ReadColumns(dlg);
      Cnv.A2B_Min_FrqSp = Cnv.A2B_Max_FrqSp = 0.0;
      Scan(1, FALSE);
      Fill(dlg);
    }
    return FALSE;
  }
  if (id >= IDC_A2B_ADD0 + 1 && id <= IDC_A2B_ADD0 + 3) {
    if (code == BN_CLICKED) AddBox(dlg, id - IDC_A2B_ADD0);
    return FALSE;
  }
  switch (id) {
  case IDC_A2B_FIRST:
  case IDC_A2B_LAST:
    if (code == EN_KILLFOCUS) {
      DlgReadLong(dlg, IDC_A2B_FIRST, &Cnv.A2B_Header_Lns);
      DlgReadLong(dlg, IDC_A2B_LAST, &Cnv.A2B_Tailer_Lns);
      Scan(1, FALSE);
      Fill(dlg);
    }
    return FALSE;
  case IDC_A2B_MINSTEP:
  case IDC_A2B_MAXSTEP:
  case IDC_A2B_LINESREMOVED:
  case IDC_A2B_GAPSZEROED:
    if (code == EN_KILLFOCUS) {
      DlgReadDouble(dlg, IDC_A2B_MINSTEP, &Cnv.A2B_Min_FrqSp);
      DlgReadDouble(dlg, IDC_A2B_MAXSTEP, &Cnv.A2B_Max_FrqSp);
      Scan(1, FALSE);
      Fill(dlg);
    }
    return FALSE;
  case IDC_A2B_STICK:
  case IDC_A2B_DATASUB:
    if (code == BN_CLICKED) {
      Cnv.A2B_Stick_Stat = DlgReadCheck(dlg, IDC_A2B_STICK);
      Cnv.A2B_LimitSet_Stat = DlgReadCheck(dlg, IDC_A2B_DATASUB);
      Fill(dlg);
    }
    return FALSE;
  case IDC_A2B_CREATEEMPTY:
    if (code == BN_CLICKED) {
      Cnv.A2B_BlankSpace_Stat = DlgReadCheck(dlg, IDC_A2B_CREATEEMPTY);
      Fill(dlg);
    }
    return FALSE;
  case IDC_A2B_OPEN: Open(dlg); return FALSE;
  case IDC_A2B_SHOWREGION: ShowRegion(dlg); return FALSE;
  case IDC_A2B_SORT: Sort(dlg); return FALSE;
  case IDM_SPECIAL_INPUT:
    if (ShellLink.FTMWProc)
      DialogBox(Win.HInstance, MAKEINTRESOURCE(210), dlg, ShellLink.FTMWProc);
    else
      OpsNotAvailable(L"FTMW INPUT\n\nFTMW CONVERSION DIALOG");
    return FALSE;
  case IDC_A2B_CONVERT:
  case IDC_APPLY:
  case IDOK:
    ReadBack(dlg, id);
    AfterReadBack(dlg, id);
    // Only OK reports the message as handled, after the dialog has ended.
    return id == IDOK;
  case IDCANCEL:
    DisplayViewBuildStart(FALSE, TRUE);
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  default: return FALSE;
  }
}

void Scroll(HWND dlg, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID((HWND)lParam);
  const int code = LOWORD(wParam);
  // The up arrow adds one and the down arrow subtracts one; other scroll codes move nothing but
  // still rescan.
  const int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
  switch (id) {
  case IDC_A2B_FIRSTSCROLL:
    // The header line stays between 1 and the tail line, and the tail line never drops to or below
    // it.
    if (step > 0 && Cnv.A2B_Header_Lns < Cnv.A2B_Tailer_Lns) ++Cnv.A2B_Header_Lns;
    if (step < 0 && Cnv.A2B_Header_Lns > 1) --Cnv.A2B_Header_Lns;
    break;
  case IDC_A2B_LASTSCROLL:
    if (step > 0) ++Cnv.A2B_Tailer_Lns;
    if (step < 0 && Cnv.A2B_Header_Lns < Cnv.A2B_Tailer_Lns) --Cnv.A2B_Tailer_Lns;
    break;
  case IDC_A2B_MARKLOSCROLL:
  case IDC_A2B_MARKHISCROLL:
    if (step != 0) {
      Win.Mark_LAry[0][id == IDC_A2B_MARKLOSCROLL ? 0 : 1] += step;
      OpsRepaint(L"ManA2BConvProc()");
    }
    break;
  default: break;
  }
  Scan(1, FALSE);
  Fill(dlg);
}

} // namespace

INT_PTR ManA2BConvProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  // Returns FALSE so that focus is left to the dialog manager.
  case WM_INITDIALOG: Fill(hwndDlg); return FALSE;
  case WM_VSCROLL: Scroll(hwndDlg, wParam, lParam); return FALSE;
  case WM_COMMAND: return Command(hwndDlg, wParam);
  default: return FALSE;
  }
}
