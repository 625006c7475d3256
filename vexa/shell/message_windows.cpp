// Message and error windows, list printer and input dialog.
#include "vexa/shell/message_windows.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/main_window.h"

// Character capacity handed to TStrCopyCut and TStrAppend for the shown text. An append that would
// pass it makes the text start anew instead of growing.
#define POSTKILL_FULL_SZ 2500

// What distinguishes the message window from the error window.
struct POSTKILLWIN {
  TCHAR *line;           // next line to append (500)
  TCHAR *full;           // shown text (2500)
  // Counts the lines in the shown text since it last started anew. PostKillShow compares it with
  // MSG_WINDOW_MAX_LINES.
  short *line_tot;
  BOOL *stat;
  // Set by OK and cleared by Cancel or close. While it is set, a request to hide the window is
  // ignored.
  BOOL *keep_stat;
  // Created on the first show and reused after that. Hiding keeps the window, so this handle stays
  // valid.
  HWND *hwnd;
  BOOL shown_here;       // shown by the show function since it last hid it
  BOOL pause;            // wait a second before starting anew
  const TCHAR *create_failed;
  DLGPROC proc;
};

// The fields point into Dsp, so other code sees the same state. Only the message window pauses a
// second before it starts its text anew.
static POSTKILLWIN msg_win = {Dsp.MsgPostKill_DspStr, Dsp.MsgPostKill_DspFullStr, &Dsp.MsgPostKill_LineTot,
                              &Dsp.MsgPostKill_Stat,  &Dsp.MsgPostKill_Keep_Stat, &Dsp.MsgPostKill_Hwnd,
                              FALSE,                  TRUE, L"FAILED TO CREATE DSP MSG DIALOG", DspMsgPostKillProc};
static POSTKILLWIN err_win = {Dsp.ErrPostKill_DspStr, Dsp.ErrPostKill_DspFullStr, &Dsp.ErrPostKill_LineTot,
                              &Dsp.ErrPostKill_Stat,  &Dsp.ErrPostKill_Keep_Stat, &Dsp.ErrPostKill_Hwnd,
                              FALSE,                  FALSE, L"FAILED TO CREATE DSP ERR DIALOG", DspErrPostKillProc};

// Starts the shown text anew with the pending line.
static void PostKillRestart(POSTKILLWIN *w) {
  TStrCopyCut(w->full, POSTKILL_FULL_SZ, w->line);
  *w->line_tot = 1;
}

static BOOL PostKillShow(POSTKILLWIN *w, BOOL show_stat, HWND hwnd) {
  if (!show_stat) {
    if (!*w->keep_stat) {
      if (*w->hwnd != nullptr) ShowWindow(*w->hwnd, SW_HIDE);
      w->shown_here = FALSE;
      *w->stat = FALSE;
      if (w == &err_win) StatusBarText(1, L"ERROR POSTKILL MODELESS DIALOG EXIT");
    }
    return FALSE;
  }
  // A show that follows a hide starts the text anew with the pending line instead of appending to
  // stale lines.
  BOOL was_shown = w->shown_here;
  if (!was_shown) {
    PostKillRestart(w);
  } else {
    (*w->line_tot)++;
    // A text of more than 50 lines, or one the next line would overflow,
    // starts anew with that line.
    if (*w->line_tot > MSG_WINDOW_MAX_LINES || !TStrAppend(w->full, POSTKILL_FULL_SZ, w->line)) {
      // Sleep blocks the calling thread. The window keeps showing the old text until WM_INITDIALOG
      // reloads it below.
      if (w->pause) Sleep(1000);
      PostKillRestart(w);
    }
  }
  if (*w->hwnd == nullptr) {
    *w->hwnd = CreateDialogParam(Win.HInstance, MAKEINTRESOURCE(IDD_INFO), hwnd, w->proc, 0);
    // shown_here is cleared so that the next successful show starts the text anew and calls
    // ShowWindow.
    if (*w->hwnd == nullptr) {
      w->shown_here = FALSE;
      MessageBox(Win.Parent_Hwnd, w->create_failed, L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
      return FALSE;
    }
  }
  // Only a window that is not yet visible is shown. Later calls just raise it to the top of the
  // z-order.
  if (!was_shown) ShowWindow(*w->hwnd, SW_SHOW);
  SetWindowPos(*w->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The proc's WM_INITDIALOG handler copies full into the text control, so this refreshes the
  // shown text.
  SendMessage(*w->hwnd, WM_INITDIALOG, 0, 0);
  w->shown_here = TRUE;
  return TRUE;
}

BOOL DspMsgPostKillDialog(BOOL show_stat, HWND hwnd) { return PostKillShow(&msg_win, show_stat, hwnd); }
BOOL DspErrPostKillDialog(BOOL show_stat, HWND hwnd) { return PostKillShow(&err_win, show_stat, hwnd); }

static INT_PTR PostKillProc(POSTKILLWIN *w, HWND hwndDlg, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(hwndDlg, IDC_INFO_TEXT, w->full);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // With Debug.Msg_Stat at 1, the message window replaces its text by Debug.Msg_FullStr. The
        // error window appends it, and replaces when it would not fit.
        case IDOK:
          *w->keep_stat = 1;
          if (Debug.Msg_Stat == 1) {
            if (w == &msg_win)
              TStrCopyCut(w->full, POSTKILL_FULL_SZ, Debug.Msg_FullStr);
            else if (!TStrAppend(w->full, POSTKILL_FULL_SZ, Debug.Msg_FullStr))
              TStrCopyCut(w->full, POSTKILL_FULL_SZ, Debug.Msg_FullStr);
            SetDlgItemText(hwndDlg, IDC_INFO_TEXT, w->full);
          }
          return TRUE;
        // Control 30 is consumed with no action.
        case 30:
          return TRUE;
        // keep_stat is cleared first, so the hide request below passes the check in PostKillShow
        // and actually hides the window.
        case IDCANCEL:
          *w->keep_stat = 0;
          *w->stat = 0;
          PostKillShow(w, FALSE, Win.Parent_Hwnd);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      *w->keep_stat = 0;
      *w->stat = 0;
      PostKillShow(w, FALSE, Win.Parent_Hwnd);
      return TRUE;
  }
  return FALSE;
}

INT_PTR DspMsgPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  return PostKillProc(&msg_win, hwndDlg, message, wParam);
}

INT_PTR DspErrPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  return PostKillProc(&err_win, hwndDlg, message, wParam);
}

BOOL DspListPostKill(BOOL prt_stat, const TCHAR *header_str, LONG col_sz, LONG page_sz, LONG ary_sz,
                     const float *prt_fary, const double *prt_dary, BOOL e_stat, double scalar) {
  if (!prt_stat || (prt_fary == nullptr && prt_dary == nullptr)) return TRUE;
  // Both sizes are raised to at least 1, which keeps the division below from dividing by zero.
  if (page_sz < 1) page_sz = 1;
  if (col_sz < 1) col_sz = 1;
  // Entries run column by column. With page_sz 10 and col_sz 3, rows is 4: row 0 shows 0, 4, 8,
  // row 1 shows 1, 5, 9, and row 2 shows 2 and 6, with 10 skipped because it reaches page_end.
  LONG rows = page_sz / col_sz + 1;
  // The product is taken in long long so the loop test itself cannot overflow LONG.
  for (LONG p = 0; (long long)p * page_sz < ary_sz; p++) {
    LONG first = p * page_sz;
    LONG page_end = first + page_sz;
    TCHAR entry[160];
    TStrPrintf(entry, 160, L"[%ld] ", (long)(p + 1));
    std::wstring text = entry;
    if (header_str) text += header_str;
    for (LONG k = 0; k < rows; k++) {
      for (LONG c = 0; c < col_sz; c++) {
        LONG n = first + k + c * rows;
        if (n >= page_end || n >= ary_sz) continue;
        // When both arrays are given, each entry shows the double value first, then the float
        // value.
        if (prt_fary && prt_dary)
          TStrPrintf(entry, 160, e_stat ? L"%3ld  %15.6le %15.6e  " : L"%3ld  %15.6lf %15.6f  ", (long)n,
                     prt_dary[n] / scalar, (double)(prt_fary[n] / scalar));
        else if (prt_fary)
          TStrPrintf(entry, 160, e_stat ? L"%3ld  %15.6e  " : L"%3ld  %15.6f  ", (long)n,
                     (double)(prt_fary[n] / scalar));
        else
          TStrPrintf(entry, 160, e_stat ? L"%3ld  %15.6le  " : L"%3ld  %15.6lf  ", (long)n, prt_dary[n] / scalar);
        text += entry;
      }
      text += L"\n";
    }
    // One system-modal box per page. Each must be dismissed before the next page is built.
    MessageBox(Win.Parent_Hwnd, text.c_str(), L"Info", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
  }
  return TRUE;
}

BOOL DspEditPostKillDialog(void) {
  // DialogBox returns the id given to EndDialog, so only OK yields TRUE; a failed DialogBox yields
  // FALSE too.
  INT_PTR r = DialogBox(Win.HInstance, MAKEINTRESOURCE(IDD_INPUT), Win.Parent_Hwnd, DspEditPostKillProc);
  WindowUpdate(L"EDIT_POSTKILL", Win.Parent_Hwnd, TRUE);
  return r == IDOK;
}

// Takes the first blank-delimited word of the edit field as the answer; an
// empty field keeps the answer there was.
static void EditPostKillTakeWord(HWND hwndDlg) {
  TCHAR text[2000];
  GetDlgItemText(hwndDlg, IDC_INPUT_EDIT, text, 2000);
  const TCHAR *p = text;
  while (*p && iswspace(*p)) p++;
  size_t n = 0;
  while (p[n] && !iswspace(p[n]) && n < 499) n++;
  // A blank or empty field leaves the previous answer in place.
  if (n == 0) return;
  wmemcpy(Dsp.EditPostKill_InputStr, p, n);
  Dsp.EditPostKill_InputStr[n] = 0;
}

INT_PTR DspEditPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(hwndDlg, IDC_INPUT_PROMPT, Dsp.EditPostKill_DspStr);
      SetDlgItemText(hwndDlg, IDC_INPUT_EDIT, Dsp.EditPostKill_InputStr);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // The word is taken whenever the field loses focus. So a word typed before Cancel may
      // already have replaced the answer.
      if (id == IDC_INPUT_EDIT && HIWORD(wParam) == EN_KILLFOCUS) {
        EditPostKillTakeWord(hwndDlg);
        return TRUE;
      }
      if (id == 30) {
        EditPostKillTakeWord(hwndDlg);
        return TRUE;
      }
      // Cancel closes without reading the field itself.
      if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK) EditPostKillTakeWord(hwndDlg);
        StatusBarText(1, L"EDIT POSTKILL MODAL DIALOG EXIT");
        EndDialog(hwndDlg, id);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
