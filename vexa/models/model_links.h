// What the model dialogs ask of units above the models: the back-end path
// file. vexa's connect.cpp fills the members; a member left null makes its
// button say "NOT AVAILABLE" in the status bar instead of acting. The
// input-file and text-file pickers of the shell come from FilePickerLink
// (vexa/core/picker_links.h) and behave the same when empty.
#pragma once

#include "platform/types.h"

struct MODELLINKSDEF {
  // Reads (TRUE) or rewrites (FALSE) the back-end path file "Vexa.dir".
  BOOL (*ExeResourceFile)(BOOL rd_stat);
};

extern MODELLINKSDEF ModelLinks;
