// The file pickers of the shell, reached by every subsystem whose dialogs let
// the user choose a file. Each proposes a name from the record that holds it,
// runs the open (io_cmd 0) or save (1) picker of its file kind, stores the
// answer back and runs the reader or writer of the kind. The shell fills the
// members when it is linked; a member left empty means the program has no
// shell (a test), and its caller then treats the pick as cancelled.
#pragma once

#include "platform/types.h"

struct FILEPICKERLINKDEF {
  // Back-end input files of kind "QOR", "QUAD", "GA" or "FG".
  BOOL (*InputFileWin95)(short io_cmd, const TCHAR *filetype, HWND hwnd);
  // Assignment files ("QOR", "QUAD"), fit logs ("NLF") and publication tables
  // ("FORMAT") of a simulation set; asn_flnm (200 characters) is the proposed
  // name and receives the picked file part.
  BOOL (*AsnFileWin95)(short io_cmd, short sim_set, const TCHAR *filetype, TCHAR *asn_flnm, HWND hwnd);
  // Loads a simulation file (form 0) or imports an outside line list (1) into a set.
  BOOL (*SimFIReadWin95)(HWND hwnd, short form, short sim_set);
  // Saves a set as simulation file (form 2), its spectrum (1) or names the
  // residual file (0; FALSE when cancelled).
  BOOL (*SimFIWriteWin95)(HWND hwnd, short form, short sim_set);
  // The ASCII spectrum and the FTMW spectrometer file to import (full paths).
  BOOL (*CnvA2BReadWin95)(HWND hwnd);
  BOOL (*CnvFTMWReadWin95)(HWND hwnd);
  // A channel data file named by dsp_flnm (200 characters); TRUE when picked.
  BOOL (*DspFileWin95)(short io_cmd, TCHAR *dsp_flnm, HWND hwnd);
  // A text file shown in the user's text editor.
  BOOL (*WordPadFileWin95)(HWND hwnd);
};

extern FILEPICKERLINKDEF FilePickerLink;
