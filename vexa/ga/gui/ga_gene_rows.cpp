// Gene rows of the GA dialogs: showing a row and reading it back.
#include "vexa/ga/gui/ga_gui_internal.h"
#include "vexa/resources/dialog_fields.h"

void GaShowGeneRow(HWND dlg, const GAROWIDS &ids, const GAGENEROW &r, const TCHAR *bound_fmt, const TCHAR *val_fmt,
                   BOOL nonzero) {
  // With nonzero set, any status other than 0 checks the box. Without it, only status 1 does.
  // Example: status 2 shows checked with nonzero and unchecked without.
  DlgShowCheck(dlg, ids.stat, nonzero ? *r.stat != 0 : *r.stat == 1);
  DlgShowDoubleAs(dlg, ids.lo, bound_fmt, *r.lo);
  DlgShowDoubleAs(dlg, ids.hi, bound_fmt, *r.hi);
  DlgShowDoubleAs(dlg, ids.val, val_fmt, *r.val);
}

void GaReadChangedDouble(HWND dlg, int id, double *member) {
  // Reading only changed edits keeps the member's full precision instead of the rounded text shown
  // in the edit.
  if (DlgTakeModified(dlg, id)) DlgReadDouble(dlg, id, member);
}

void GaReadChangedLong(HWND dlg, int id, LONG *member) {
  if (DlgTakeModified(dlg, id)) DlgReadLong(dlg, id, member);
}

void GaReadChangedShort(HWND dlg, int id, short *member) {
  if (DlgTakeModified(dlg, id)) DlgReadShort(dlg, id, member);
}

void GaReadGeneRow(HWND dlg, const GAROWIDS &ids, const GAGENEROW &r, BOOL with_val) {
  *r.stat = DlgReadCheck(dlg, ids.stat) ? 1 : 0;
  GaReadChangedDouble(dlg, ids.lo, r.lo);
  GaReadChangedDouble(dlg, ids.hi, r.hi);
  if (with_val) GaReadChangedDouble(dlg, ids.val, r.val);
}
