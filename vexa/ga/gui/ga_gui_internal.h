// Shared pieces of the GA dialogs: the gene row (a status box and the LOW,
// HIGH and VALUE edits) shown from and read back into a set's members, and
// the hidden window of the GUI-thread calls.
#pragma once

#include "platform/types.h"
#include "vexa/ga/ga_file.h"

// Control ids of one gene row.
struct GAROWIDS {
  int stat;
  int lo;
  int hi;
  int val;
};

// Shows a row: the box is checked when the status is 1 (any status but 0
// with `nonzero`), the bounds in bound_fmt and the value in val_fmt.
void GaShowGeneRow(HWND dlg, const GAROWIDS &ids, const GAGENEROW &r, const TCHAR *bound_fmt, const TCHAR *val_fmt,
                   BOOL nonzero = FALSE);
// Reads a row back: the status from its box (checked 1, else 0) and each
// edit that the user changed since it was filled (with_val FALSE: not the
// value edit). A field left alone keeps its member's full value; a text that
// is not a number keeps the member.
void GaReadGeneRow(HWND dlg, const GAROWIDS &ids, const GAGENEROW &r, BOOL with_val = TRUE);
// Reads an edit the user changed into a double, LONG or short member.
void GaReadChangedDouble(HWND dlg, int id, double *member);
void GaReadChangedLong(HWND dlg, int id, LONG *member);
void GaReadChangedShort(HWND dlg, int id, short *member);

// Makes the hidden window of GaGuiThreadCall (on the GUI thread, once).
void GaGuiCallWindow(void);
