// Pieces the assignment dialogs share: the main plot's key commands they run,
// who owns the selection the keys act on, the row selectors, the focus, the
// number formats of their columns, and the creator of the dialogs whose
// template follows the set's F/M labels.
#pragma once

#include "platform/types.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/simulation/gui/dialog_common.h"

// Runs a key command of the main plot as if typed there: "j" searches, "k"
// assigns the cursor frequency, "K" clears.
void AsnPlotKey(TCHAR key);

// Makes set s the active set and one list the source of the selection that
// "k" and "K" act on.
enum ASNSOURCE { ASN_FROM_QN, ASN_FROM_CD, ASN_FROM_QUAD };
void AsnTakeSelection(short s, ASNSOURCE source);

// The row (0-4) whose selector 810 + row is marked, -1 when none.
int AsnMarkedRow(HWND dlg);
// Marks the selector of `row` and clears the others; -1 clears all.
void AsnMarkRow(HWND dlg, int row);

// Parks the keyboard focus on the colour strip; AsnFocusMain gives it to the
// main window, so that typed keys reach the main plot.
void AsnFocusStrip(HWND dlg);
void AsnFocusMain(void);
// Makes edit field id editable or read-only.
void AsnReadOnly(HWND dlg, int id, BOOL read_only);

// The arrow of scroll bar 20 that a WM_VSCROLL reports (SB_LINEUP or
// SB_LINEDOWN); -1 for another control or code.
int AsnScrollArrow(WPARAM wParam, HWND control);
// Moves the selection of a five-row list of tot entries one entry up or down
// (`arrow`). An empty list parks the focus on the main window and returns FALSE.
BOOL AsnScrollStep(HWND dlg, int arrow, LONG tot, LONG *sel, LONG *beg);

// Drops the combination-difference lists 0-2 of set s and the dialog's claim
// on the selection.
void AsnCombDiffDrop(short s);

// Intensities: "%.6f" from 0.001 to 1000, else "%.4e"; uncertainties: "%.4f"
// from 0.001 to 100, else "%.2e" (both bounds included).
extern const DLGNUMFMT AsnItnFmt;
extern const DLGNUMFMT AsnUncFmt;

// The creator of a dialog with a plain layout (templ_plain) and one with F/M
// labels (templ_fm), chosen by the set's FI_FM_Stat (any other value: nothing
// done, show_stat returned). A show for the other layout than the window was
// built for destroys the window and builds it anew; *fm keeps the layout of
// each set's window.
BOOL AsnFMCreatorRun(SIMCREATOR *c, BOOL *fm, int templ_plain, int templ_fm, short s, BOOL show_stat, HWND hwnd,
                     const TCHAR *err_plain, const TCHAR *err_fm);
