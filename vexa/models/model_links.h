// What the model dialogs ask of units above the models or of later issues:
// the back-end path file, the input-file and text-file pickers of the shell.
// vexa's connect.cpp fills the members; a member left null makes its button
// say "NOT AVAILABLE" in the status bar instead of acting.
#pragma once

#include "platform/types.h"

struct MODELLINKSDEF {
  // Reads (TRUE) or rewrites (FALSE) the back-end path file "Vexa.dir".
  BOOL (*ExeResourceFile)(BOOL rd_stat);
  // Open (io_cmd 0) or save (1) dialog for the input file of kind filetype
  // ("QUAD", "FG"), then its reader or writer; FALSE when cancelled or failed.
  BOOL (*InputFileWin95)(short io_cmd, const TCHAR *filetype, HWND hwnd);
  // Picks a text output and opens it in the text editor.
  BOOL (*WordPadFileWin95)(HWND hwnd);
};

extern MODELLINKSDEF ModelLinks;
