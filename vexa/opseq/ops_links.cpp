// The link slots of the file operations, empty until the program fills them.
#include "vexa/opseq/ops_links.h"

#include "vexa/core/report.h"

OPSLINKSDEF OpsLinks = {};

BOOL OpsNotAvailable(const TCHAR *what) {
  ShellMessage(L"Warning", L"%ls NOT AVAILABLE\n\nABORTING", what);
  return FALSE;
}
