// What the per-set modeless dialogs of the rotor share: the creator (create on
// first show, refresh and show, or hide; a re-entry guard and the shown state
// per set), finding the set of a dialog by its handle, the colour bar, the
// close box, slider set-up and the repaint of the main window.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

// The private state of one kind of per-set dialog's creator.
struct ROTORSETDLGDEF {
  int template_id;
  DLGPROC proc;
  HWND *handles;          // the record's nine handles of this kind
  const TCHAR *fail_text; // shown under "Error" when creation fails
  BOOL semaphore;
  BOOL Show_Stat[9];
};

// Creates (first show), refreshes and shows, or hides the set's dialog;
// returns the resulting shown state. A nested call returns show_stat at once.
BOOL RotorSetDialogShow(ROTORSETDLGDEF &kind, short set, BOOL show_stat, HWND hwnd);
// The set whose stored handle is dlg, or -1.
short RotorSetOfDialog(HWND dlg, const HWND *handles);
// WM_CTLCOLORSTATIC: the set's brush for the colour bar (60), else FALSE.
INT_PTR RotorColourBar(short set, LPARAM lParam);
// The close box: hides through the creator, stores its result in the open
// flag and refreshes the simulation control panel when it is open.
void RotorSetDialogClose(ROTORSETDLGDEF &kind, short set, BOOL *open_flag);
// Range, page size, tick frequency and position of slider id.
void RotorSliderSetup(HWND dlg, int id, int lo, int hi, int page, int tic, int pos);
// WM_HSCROLL / WM_VSCROLL: TRUE while the slider moves (a step, a page or a
// drag); FALSE for the thumb position at the end and the end of a move.
BOOL RotorSliderMoving(WPARAM wParam);
// The index of slider tb among row[0..n-1], or -1.
int RotorSliderIndex(const HWND *row, int n, HWND tb);
// EN_KILLFOCUS of a step field: when the user changed it, reads it into
// *step (a step of exactly 0 takes `initial` again and shows it); TRUE when
// the field was read.
BOOL RotorStepEdit(HWND dlg, int id, double *step, double initial);
// Repaints the main window at once (the paint refreshes the open dialogs).
void RotorRepaint(const TCHAR *tag);
