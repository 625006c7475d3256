// The services of later subsystems that the main window calls: the keys and
// painting of the main plot, the working-file save, the dialogs behind the
// menu, the right-click commands. Each is one member here, filled in by
// ShellConnect (the program's connect.cpp) when the subsystem is linked; a
// member left null means the subsystem is not part of this build, and its
// command says so in the status bar instead of acting.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

struct SHELLLINKDEF {
  // Keyboard command language of the main plot; TRUE asks for a repaint.
  BOOL (*CaseKeyChar)(HWND hwnd, WPARAM wParam, LPARAM lParam);
  BOOL (*CaseKeyVirtual)(short mouse_stat, HWND hwnd, WPARAM wParam, LPARAM lParam);
  // Paints the main window (paint 2) or a printer page (paint 3, on
  // paper_hDc); start-up runs inside its first screen paint.
  BOOL (*PaintParentWindowPaper)(short paint, HWND hwnd, HWND toolbar_hwnd, HDC paper_hDc);
  // Start-up of the run, called once by the first screen paint (the paint
  // sets Dsp.WorkingFileRead_Stat first, so it is never run again).
  BOOL (*VexaInitialize)(void);
  // TRUE while start-up has made every shared drawing array and the pens (a
  // paint may draw); after a failed start-up the paints show the background.
  BOOL (*VexaDrawingReady)(void);
  // The palette steps of the shell (default palette, delete, new pens and
  // brushes, background colours, pen width), run in that order.
  void (*WinPensBrushes)(BOOL new_stat, BOOL delete_stat, BOOL bkgcolor_stat, BOOL width_stat, BOOL default_stat);
  // Working-file open (0) and save (1) with their dialogs; the save offers the
  // simulation update first. FALSE when the save was refused or failed.
  BOOL (*WorkFileWin95)(short io_cmd, HWND hwnd);
  // Offers the modified simulations and assignment lists for saving; FALSE
  // when the user returns to the program.
  BOOL (*SimFIUpdateVXS)(void);
  // The print command: the main plot, or the strip chart on the strip printer.
  void (*PrintMainPlot)(HWND hwnd);
  // Dialog procedures of the modal dialogs behind the menu.
  DLGPROC AnalysisProc;       // 101
  DLGPROC ManA2BConvProc;     // 103
  DLGPROC ManConvProc;        // 211
  DLGPROC ManAOMCalProc;      // 110
  DLGPROC ManCalNrmLinProc;   // 112
  DLGPROC QorCalcProc;        // 200
  DLGPROC FgCalcProc;         // 30000
  DLGPROC FTMWProc;           // 210
  DLGPROC GaDialogProc;       // 20001
  DLGPROC Quad2ndOrderProc;   // 8000, opened by "QUAD PRMS" of the rigid rotor dialog
  // Show functions of the modeless dialogs; each returns the new shown state.
  BOOL (*DspScalarOffSetDialog)(BOOL show_stat, HWND hwnd);
  BOOL (*SimControlDialog)(BOOL show_stat, HWND hwnd);
  BOOL (*WinCursorInfoDialog)(BOOL show_stat, HWND hwnd);
  BOOL (*Quad1stQNDialog)(short sim_set, BOOL show_stat, HWND hwnd);
  // Opens (open_stat TRUE) or closes child plot window win_type (0 TIME,
  // 1 FREQ, 2 DATA) of window set win_set (0-9); returns the window's open
  // state after the call.
  BOOL (*ChildWindowOpenClose)(BOOL open_stat, short win_set, short win_type);
  // Zeroing or replacing a section of a channel file (right-click menu).
  BOOL (*CnvReplaceFile)(short proc_set, short cmd_id, short sim_set, TCHAR *iflnm, TCHAR *oflnm, LONG seg_no,
                         LONG seq_sz, LONG lo_pos, LONG hi_pos, BOOL msg_stat);
};

extern SHELLLINKDEF ShellLink;

// Fills ShellLink with the subsystems linked into the program.
void ShellConnect(void);

// Opens or closes a child plot window through ShellLink; without child
// windows in the build it says so in status-bar part 3 and returns FALSE.
BOOL ShellChildWindowOpenClose(BOOL open_stat, short win_set, short win_type);
