// Dialog template of the strip-chart printer: 113 "SCROLL PRINTER (EPSON
// IMPACT ONLY)" with the raw point range, the points averaged per dot row,
// the dot density, the page count and the printed comment.
#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/resources/print_ids.h"
#include "vexa/resources/tables.h"

#define CHILD (WS_CHILD | WS_VISIBLE)
// Every control gets CHILD. LABEL makes 9-unit statics with id -1, EDIT makes 12-unit bordered
// edits, and BUTTON makes 14-unit push buttons, the same height as the OK button.
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 9, 0}
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 12, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 14, 0}

// Labels sit at x 8 and fields at x 86, 16 units apart per row, with each label 2 lower than its
// field. DOT DENSITY is a list box only 12 units high. NUMBER OF PAGES is read-only and has no
// WS_TABSTOP, so tabbing passes over it.
static const DLGITEMDEF scroll_print_items[] = {
    LABEL(8, 9, 70, L"START POINT"),
    EDIT(IDC_PRT_START, 86, 7, 70),
    LABEL(8, 25, 70, L"END POINT"),
    EDIT(IDC_PRT_END, 86, 23, 70),
    LABEL(8, 41, 70, L"AVERAGE PTS"),
    EDIT(IDC_PRT_AVERAGE, 86, 39, 70),
    LABEL(8, 57, 76, L"DOT DENSITY (NOT RES)"),
    {IDC_PRT_DENSITY, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | CHILD, 86, 55, 70, 12, 0},
    LABEL(8, 73, 70, L"NUMBER OF PAGES"),
    {IDC_PRT_PAGES, WC_EDIT, L"", ES_LEFT | ES_READONLY | WS_BORDER | CHILD, 86, 71, 70, 12, 0},
    LABEL(8, 89, 76, L"PRINTED COMMENT"),
    EDIT(IDC_PRT_COMMENT, 8, 100, 228),
    BUTTON(IDC_PRT_UPDATE, 170, 7, 66, L"UPDATE"),
    BUTTON(IDC_PRT_ADVANCE, 170, 25, 66, L"ADVANCE"),
    BUTTON(IDC_PRT_RETRACT, 170, 43, 66, L"RETRACT"),
    BUTTON(IDC_PRT_PRINT, 170, 69, 66, L"PRINT"),
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | CHILD, 52, 120, 50, 14, 0},
    BUTTON(IDCANCEL, 142, 120, 50, L"CANCEL"),
};

// The dialog is 244 x 142 units at (80, 40). Its lowest controls, OK and CANCEL at y 120, end at
// 134.
const DLGTEMPLATEDEF VexaPrintDialogs[] = {
    {IDD_SCROLL_PRINT, nullptr, L"SCROLL PRINTER (EPSON IMPACT ONLY)",
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 80, 40, 244, 142, L"MS Sans Serif", 8,
     scroll_print_items, (int)(sizeof(scroll_print_items) / sizeof(scroll_print_items[0]))},
};
// This is 1.
const int VexaPrintDialogCount = (int)(sizeof(VexaPrintDialogs) / sizeof(VexaPrintDialogs[0]));
