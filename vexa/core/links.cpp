// The link record of the main window's services, empty until connected.
#include "vexa/core/links.h"

#include "vexa/core/report.h"

SHELLLINKDEF ShellLink = {};

BOOL ShellChildWindowOpenClose(BOOL open_stat, short win_set, short win_type) {
  if (ShellLink.ChildWindowOpenClose) return ShellLink.ChildWindowOpenClose(open_stat, win_set, win_type);
  if (open_stat) ShellStatus(3, L"CHILD WINDOW [%d][%d] NOT AVAILABLE IN THIS BUILD", (int)win_set, (int)win_type);
  return FALSE;
}
